#pragma once
// The product list page: the shop's products and services with their prices and discount kind,
// loaded once when the page opens.
#include "app/PageHost.h"

class QAction;
namespace Quillon {
class ResultTable;
class ActionButton;
class DataGrid;
} // namespace Quillon

class TProductListForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TProductListForm(QWidget* parent = nullptr);

    QAction* aReturn = nullptr;
    Quillon::ActionButton* Button1 = nullptr;   // "بازگشت"
    Quillon::DataGrid* DBGrid1 = nullptr;
    Quillon::ResultTable* FDMemTable1 = nullptr;

    static QString Endpoint();
    // The discount kind shown for a product: "درصدی" for a percentage product (darsadOrPrice
    // true), "مبلغ مشخص" otherwise (false or no value).
    static QString DiscountKindText(bool darsadOrPrice);

    void aReturnExecute();

protected:
    void FormShow() override;

private:
    // The calculated field darsadOrPriceText of one record.
    static QVariant FDMemTable1CalcFields(const Quillon::ResultTable& table, int row);
};
