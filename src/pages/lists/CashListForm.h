#pragma once
// The cash receipts page: the cash amounts the shop collected from buyers, filtered by a Solar
// date range, order number, buyer's family name and (hidden) organisation. The filters travel
// as a JSON body of a POST request.
#include "app/PageHost.h"

class QLabel;
class QAction;
namespace Quillon {
class ResultTable;
class ActionButton;
class DataGrid;
class DatePresetButton;
class SolarDatePicker;
class ValueComboBox;
} // namespace Quillon

class QLineEdit;

class TCashListForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TCashListForm(QWidget* parent = nullptr);

    QAction* aRefresh = nullptr;
    QAction* aReturn = nullptr;
    Quillon::SolarDatePicker* DateEdit1 = nullptr;
    Quillon::SolarDatePicker* DateEdit2 = nullptr;
    QLabel* sazmanLabel = nullptr;
    Quillon::ValueComboBox* sazmanCombo = nullptr;
    QLineEdit* OrderIdEdit = nullptr;
    QLineEdit* FamilyEdit = nullptr;
    Quillon::ActionButton* Button2 = nullptr;   // "فیلتر"
    Quillon::ActionButton* Button1 = nullptr;   // "بازگشت"
    Quillon::DatePresetButton* RangeButton = nullptr;
    Quillon::DataGrid* DBGrid1 = nullptr;
    Quillon::ResultTable* FDMemTable1 = nullptr;

    static QString Endpoint();

    void aRefreshExecute();
    void aReturnExecute();
    void OrderIdEditChange();

protected:
    void FormShow() override;
};
