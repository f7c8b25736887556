#pragma once
// The day's report on paper. On A4: the range, the totals (the cash that should be in the
// drawer stands out), the chart, and the sums per product and per organisation in two tables.
// On an 80 mm roll: the same figures as a slip, without the chart.
#include "app/paper/PaperDocument.h"
#include "pages/dayreport/DayReport.h"

namespace Quillon {

class DayReportDocument : public PaperDocument {
public:
    DayReportDocument(DayReport report, QString shopName) : m_report(std::move(report)), m_shopName(std::move(shopName)) {}

    QString title() const override;
    QString fileName() const override;
    QList<PaperLayout> layouts() const override { return {PaperLayout::A4, PaperLayout::Roll80}; }
    QPageSize pageSize(PaperLayout layout) const override;
    void paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const override;

private:
    DayReport m_report;
    QString m_shopName;
};

// Texts of the report, shared by the page, the paper and the tests.
namespace DayReportTexts {
QString Title();              // "گزارش روز"
QString Range(const DayReport& report);   // "۱۴۰۵/۰۹/۲۱" or "از ... تا ..."
QString OrderCount();
QString InvoiceSum();
QString ShopShareSum();
QString PaidAtShopSum();
QString RemainingSum();
QString CashReceipts();
QString ProductColumn();
QString OrganisationColumn();
QString CountColumn();
// A note under the totals, empty when there is nothing to say: orders without a time or date
// for the chart, orders with an amount missing, or cash receipts that differ from the cash
// the orders say was paid at the shop.
QString Notes(const DayReport& report);
// "گزارش ناقص است: <reason>" for a report the fetch did not complete; empty for a whole one.
QString Incomplete(const DayReport& report);
} // namespace DayReportTexts

} // namespace Quillon
