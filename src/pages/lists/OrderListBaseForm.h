#pragma once
// The twin order-list page (final and reserved orders) and the order grid's fields.
#include "app/PageHost.h"

#include <QString>
#include <QStringList>

class QAction;
class QLabel;

namespace Quillon {

class ResultTable;

class ActionButton;
class DataGrid;
class DatePresetButton;
class SolarDatePicker;
class ValueComboBox;

// The order grid's table fields and titles, in column order.
void DeclareOrderFields(ResultTable* table);

// The money fields of the order grid: summed under the grid and exported as grouped numbers.
QStringList OrderAmountFields();


// The common body of the final-orders and reserved-orders pages: a date range, a hidden
// organisation filter, the "فیلتر" button and the order grid. The subclasses choose the
// caption, the endpoint and whether the pickers start at today's date.
class TOrderListBaseForm : public TPageForm {
    Q_OBJECT
public:
    QAction* aRefresh = nullptr;
    QAction* aReturn = nullptr;
    SolarDatePicker* DateEdit1 = nullptr;
    SolarDatePicker* DateEdit2 = nullptr;
    QLabel* sazmanLabel = nullptr;
    ValueComboBox* sazmanCombo = nullptr;
    ActionButton* Button2 = nullptr;   // "فیلتر"
    ActionButton* Button1 = nullptr;   // "بازگشت"
    DatePresetButton* RangeButton = nullptr;
    DataGrid* DBGrid1 = nullptr;
    ResultTable* FDMemTable1 = nullptr;

    QString endpoint() const { return m_endpoint; }

    void aRefreshExecute();
    void aReturnExecute();

protected:
    TOrderListBaseForm(QWidget* parent, const QString& caption, const QString& endpoint,
                       bool startAtToday, const char* objectName);
    void FormShow() override;

private:
    QString m_endpoint;
    bool m_startAtToday = false;
};

} // namespace Quillon
