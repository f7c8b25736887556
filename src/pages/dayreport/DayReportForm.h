#pragma once
// The day's closing report page ("گزارش روز"): pick a Solar day (today at first) or a range,
// and see the final orders' count and sums (invoice, shop's share, paid at the shop, remaining)
// as a whole, per product and per organisation, the recorded cash receipts, and a chart of
// orders per hour or per day. Printable, savable as PDF and exportable to XLSX. A report the
// fetch could not complete says so in red, with the reason.
#include "app/PageHost.h"
#include "pages/dayreport/DayReport.h"

#include <optional>

class QAction;
class QLabel;
class QTableWidget;

namespace Quillon {
class DayReportChartView;
class SolarDatePicker;
} // namespace Quillon

class TDayReportForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TDayReportForm(QWidget* parent = nullptr);
    ~TDayReportForm() override;

    QAction* aRefresh = nullptr;   // "نمایش"
    QAction* aPrint = nullptr;     // "چاپ", Ctrl+P
    QAction* aSavePdf = nullptr;   // "ذخیره PDF"
    QAction* aSaveXlsx = nullptr;  // "خروجی اکسل": the report's tables as a workbook
    QAction* aCloseDrawer = nullptr; // "بستن صندوق", on today's report of one day
    QAction* aReturn = nullptr;
    Quillon::SolarDatePicker* DateEdit1 = nullptr;
    Quillon::SolarDatePicker* DateEdit2 = nullptr;
    QLabel* OrderCountLabel = nullptr;
    QLabel* InvoiceSumLabel = nullptr;
    QLabel* ShopShareSumLabel = nullptr;
    QLabel* PaidAtShopSumLabel = nullptr;
    QLabel* RemainingSumLabel = nullptr;
    QLabel* CashReceiptsLabel = nullptr;
    QLabel* NotesLabel = nullptr;
    QLabel* IncompleteLabel = nullptr;   // red, with the reason, when the report is incomplete
    QTableWidget* ProductTable = nullptr;
    QTableWidget* SazmanTable = nullptr;
    Quillon::DayReportChartView* ChartView = nullptr;

    // The report shown, if any.
    const std::optional<Quillon::DayReport>& report() const { return m_report; }

    void aRefreshExecute();
    void aPrintExecute();
    void aSavePdfExecute();
    void aSaveXlsxExecute();
    void aCloseDrawerExecute();
    void aReturnExecute();

    // Texts of the range checks, shared with the tests.
    static QString InvalidRangeText();
    static QString RangeTooLongText();

protected:
    void FormShow() override;

private:
    void showReport(const Quillon::DayReport& report);
    void clear();
    std::optional<Quillon::DayReport> m_report;
};
