/*
 * Turns a day report into workbook sheets and suggests a file name for them. DayReportSheets
 * builds four sheets in a fixed order: the totals as title and value pairs, the per-product and
 * per-organisation sums through the shared groupSheet layout, and the order counts per hour or per
 * day. When the report is incomplete, the reason from Incomplete becomes the note of every sheet,
 * and DayReportXlsxName adds a partial mark to the name.
 */
#include "pages/dayreport/DayReportSheets.h"

#include "app/export/GridExport.h"
#include "pages/dayreport/DayReportDocument.h"

namespace Quillon {

namespace {

// Each group becomes one row whose cells follow the six columns in order: name, order count,
// invoice, shop's share, paid at the shop and remaining. An empty group list gives a sheet with
// headings only.
Sheet groupSheet(const QString& name, const QString& nameColumn, const QList<DayReportGroup>& groups)
{
    Sheet sheet;
    sheet.name = name;
    sheet.columns = {{nameColumn, SheetColumnKind::Text},
                     {DayReportTexts::CountColumn(), SheetColumnKind::Number},
                     {QStringLiteral("مبلغ فاکتور"), SheetColumnKind::Amount},
                     {QStringLiteral("دریافتی سرویس دهنده"), SheetColumnKind::Amount},
                     {QStringLiteral("پرداخت در محل"), SheetColumnKind::Amount},
                     {QStringLiteral("مانده سرویس دهنده"), SheetColumnKind::Amount}};
    for (const DayReportGroup& g : groups)
        sheet.rows.push_back({g.name, qint64(g.sums.orders), g.sums.invoice, g.sums.shopShare, g.sums.paidAtShop,
                              g.sums.remaining});
    return sheet;
}

} // namespace

std::vector<Sheet> DayReportSheets(const DayReport& report)
{
    using namespace DayReportTexts;
    std::vector<Sheet> sheets;

    Sheet totals;
    totals.name = QStringLiteral("جمع کل");
    totals.columns = {{QStringLiteral("عنوان"), SheetColumnKind::Text}, {QStringLiteral("مقدار"), SheetColumnKind::Amount}};
    totals.rows = {{Title(), Range(report)},
                   {OrderCount(), qint64(report.total.orders)},
                   {InvoiceSum(), report.total.invoice},
                   {ShopShareSum(), report.total.shopShare},
                   {PaidAtShopSum(), report.total.paidAtShop},
                   {RemainingSum(), report.total.remaining},
                   {QStringLiteral("تعداد دریافت‌های نقدی"), qint64(report.cashReceipts)},
                   {QStringLiteral("جمع دریافت‌های نقدی"), report.cashSum}};
    // The notes row is added only when Notes gives text, so a report without notes has no empty
    // row.
    const QString notes = Notes(report);
    if (!notes.isEmpty())
        totals.rows.push_back({QStringLiteral("توضیح"), notes});
    sheets.push_back(std::move(totals));
    sheets.push_back(groupSheet(QStringLiteral("به تفکیک خدمت"), ProductColumn(), report.byProduct));
    sheets.push_back(groupSheet(QStringLiteral("به تفکیک سازمان"), OrganisationColumn(), report.byOrganisation));

    Sheet buckets;
    // The per-hour flag picks both the sheet name and the heading of its label column, so the two
    // always agree.
    buckets.name = report.perHour ? QStringLiteral("به تفکیک ساعت") : QStringLiteral("به تفکیک روز");
    buckets.columns = {{report.perHour ? QStringLiteral("ساعت") : QStringLiteral("تاریخ"), SheetColumnKind::Text},
                       {QStringLiteral("تعداد سفارش"), SheetColumnKind::Number}};
    for (const DayReportBucket& b : report.buckets)
        buckets.rows.push_back({b.label, qint64(b.orders)});
    sheets.push_back(std::move(buckets));

    // This runs after all four sheets are built, so the totals, group and bucket sheets carry the
    // same note.
    if (!report.complete)
        for (Sheet& sheet : sheets)
            sheet.note = Incomplete(report);
    return sheets;
}

QString DayReportXlsxName(const DayReport& report)
{
    QString from = report.fromDate;
    QString to = report.toDate;
    // Slashes cannot stand in file names, so 1405/09/21 becomes 1405-09-21. A single day names one
    // date, and a range names both dates joined by the word between them.
    from.replace(QLatin1Char('/'), QLatin1Char('-'));
    to.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString name = DayReportTexts::Title() + QLatin1Char(' ') + from;
    if (from != to)
        name += QStringLiteral(" تا ") + to;
    if (!report.complete)
        name += QLatin1Char(' ') + PartialFileNameMark();
    return name;
}

} // namespace Quillon
