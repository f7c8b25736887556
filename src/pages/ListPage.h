#pragma once
// Pieces shared by the list pages (final and reserved orders, cash receipts, products): the
// page frame (header, bottom bar with the return button), the organisation combo box and its
// loading, the query string and request body of the filters, and the twin order-list page.
#include "app/PageHost.h"

#include <QComboBox>
#include <QString>

#include "service/Json.h"

class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;
class ResultTable;

namespace Quillon {
class DataGrid;
class DatePresetButton;
class SolarDatePicker;

// A combo box whose items carry a value beside their caption. Its value is the value of the
// first item whose caption equals the box's text; when no item matches, or that item's value
// is empty, it is the box's text itself.
class ValueComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ValueComboBox(QWidget* parent = nullptr);
    void addValueItem(const QString& caption, const QString& value);
    QString value() const;
};

// Fetches the organisations into a table made for this one call and adds one item per
// organisation (caption "sazmanName", value "sazmanId", in answer order) to the box, leaving
// no item selected. The request's failure propagates; the box is then left as it was.
void LoadOrganisations(ValueComboBox* combo);

// The filters of the order lists. Empty texts add no key; the dates are encoded, the
// organisation value is sent as it is; the fixed paging tail always ends the query.
struct OrderListFilter {
    QString fromDate;
    QString toDate;
    QString sazmanId;
};
QString OrderListQuery(const OrderListFilter& filter);

// The filters of the cash receipts list, sent as a JSON body of strings. Texts are not trimmed:
// a text of blanks is sent.
struct CashListFilter {
    QString fromDate;
    QString toDate;
    QString sazmanId;
    QString orderId;
    QString personFamily;
};
Json CashListBody(const CashListFilter& filter);

// The page frame: a header band with an icon and the title, a middle area the page fills, and
// a bottom bar holding the return button of aReturn (the page's cancel button).
struct ListPageFrame {
    QLabel* title = nullptr;
    QFrame* middle = nullptr;
    QVBoxLayout* middleLayout = nullptr;
    ActionButton* returnButton = nullptr;
};
ListPageFrame BuildListPageFrame(TPageForm* page, QAction* aReturn, const QString& title);

// The order grid's table fields and titles, in column order.
void DeclareOrderFields(ResultTable* table);

// A label for a filter bar.
QLabel* FilterLabel(const QString& text, QWidget* parent, const char* name);

// The money fields of the order grid: summed under the grid and exported as grouped numbers.
QStringList OrderAmountFields();

// A list's date range in its export file's name, as far as it is given ("1405-01-01 تا
// 1405-01-31", "از 1405-01-01", "تا 1405-01-31", or nothing); slashes become "-".
QString ListRangeText(const QString& fromDate, const QString& toDate);

// Gives a list grid its remembered layout (under the page's object name) and its export name
// (the page's title and the pickers' range, when it has pickers).
void SetUpListGrid(DataGrid* grid, TPageForm* page, SolarDatePicker* from = nullptr, SolarDatePicker* to = nullptr);

} // namespace Quillon

// The common body of the final-orders and reserved-orders pages: a date range, a hidden
// organisation filter, the "فیلتر" button and the order grid. The subclasses choose the
// caption, the endpoint and whether the pickers start at today's date.
class TOrderListBaseForm : public TPageForm {
    Q_OBJECT
public:
    QAction* aRefresh = nullptr;
    QAction* aReturn = nullptr;
    Quillon::SolarDatePicker* DateEdit1 = nullptr;
    Quillon::SolarDatePicker* DateEdit2 = nullptr;
    QLabel* sazmanLabel = nullptr;
    Quillon::ValueComboBox* sazmanCombo = nullptr;
    Quillon::ActionButton* Button2 = nullptr;   // "فیلتر"
    Quillon::ActionButton* Button1 = nullptr;   // "بازگشت"
    Quillon::DatePresetButton* RangeButton = nullptr;
    Quillon::DataGrid* DBGrid1 = nullptr;
    ResultTable* FDMemTable1 = nullptr;

    QString endpoint() const { return endpoint_; }

    void aRefreshExecute();
    void aReturnExecute();

protected:
    TOrderListBaseForm(QWidget* parent, const QString& caption, const QString& endpoint,
                       bool startAtToday, const char* objectName);
    void FormShow() override;

private:
    QString endpoint_;
    bool startAtToday_ = false;
};
