/*
 * Lays the report out for paper in two forms. For the 80 mm roll, slipOf turns the figures into
 * slip rows, and both pageSize and paint hand those same rows to the shared slip code, so the page
 * length matches what is printed. For A4, paint draws directly. It keeps a running y in device
 * units from the top margin and starts a new page when a chart or table row would pass the bottom
 * margin. The DayReportTexts functions supply the labels, range text, notes and incomplete mark
 * used here and on the page.
 */
#include "pages/dayreport/DayReportDocument.h"

#include "app/paper/PaperSlip.h"
#include "core/PersianNumbers.h"
#include "pages/dayreport/DayReportChart.h"

#include <QPainter>
#include <QPrinter>
#include <QTextOption>

#include <algorithm>


namespace Quillon {

namespace DayReportTexts {
QString Title() { return QStringLiteral("گزارش روز"); }
QString Range(const DayReport& report)
{
    // A single day shows one date. A range shows both dates joined by the Persian "from … to"
    // words.
    if (report.fromDate == report.toDate)
        return PersianDigits(report.fromDate);
    return QStringLiteral("از ") + PersianDigits(report.fromDate) + QStringLiteral(" تا ") + PersianDigits(report.toDate);
}
QString OrderCount() { return QStringLiteral("تعداد سفارش"); }
QString InvoiceSum() { return QStringLiteral("جمع مبلغ فاکتور"); }
QString ShopShareSum() { return QStringLiteral("جمع دریافتی سرویس دهنده"); }
QString PaidAtShopSum() { return QStringLiteral("پرداخت در محل (نقد صندوق)"); }
QString RemainingSum() { return QStringLiteral("جمع مانده سرویس دهنده"); }
QString CashReceipts() { return QStringLiteral("دریافت‌های نقدی ثبت شده"); }
QString ProductColumn() { return QStringLiteral("خدمت"); }
QString OrganisationColumn() { return QStringLiteral("سازمان"); }
QString CountColumn() { return QStringLiteral("تعداد"); }
QString Notes(const DayReport& report)
{
    QStringList notes;
    // Three independent conditions, each adding one sentence. They are joined with a Persian
    // semicolon, and an empty list yields the empty string callers test for. The unplaced wording
    // follows perHour, because one day places orders by hour and a range places them by date.
    if (report.unplaced > 0)
        notes << PersianDigits(QString::number(report.unplaced))
                     + (report.perHour ? QStringLiteral(" سفارش بدون ساعت در نمودار نیامده است")
                                       : QStringLiteral(" سفارش بدون تاریخ معتبر در نمودار نیامده است"));
    if (report.incompleteRows > 0)
        notes << PersianDigits(QString::number(report.incompleteRows))
                     + QStringLiteral(" سفارش مبلغ ناقص داشت؛ مبلغ ناموجود صفر حساب شده است");
    // Any difference counts, in either direction. When both sums are zero, no note is added.
    if (report.cashSum != report.total.paidAtShop)
        notes << QStringLiteral("جمع دریافت‌های نقدی ثبت شده با جمع پرداخت در محل برابر نیست");
    return notes.join(QStringLiteral("؛ "));
}
QString Incomplete(const DayReport& report)
{
    // A complete report gives an empty string, so callers can show the mark only when it has text.
    if (report.complete)
        return {};
    return QStringLiteral("گزارش ناقص است: ") + report.incompleteReason;
}
} // namespace DayReportTexts

QString DayReportDocument::title() const { return DayReportTexts::Title() + QLatin1Char(' ') + DayReportTexts::Range(m_report); }

QString DayReportDocument::fileName() const
{
    QString from = m_report.fromDate;
    QString to = m_report.toDate;
    from.replace(QLatin1Char('/'), QLatin1Char('-'));
    to.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Slashes become dashes so the date can stand in a file name. Example: one day "1405/09/21"
    // gives "day-report-1405-09-21.pdf". A range adds "-to-" and the end date.
    return QStringLiteral("day-report-") + from + (from == to ? QString() : QStringLiteral("-to-") + to)
           + QStringLiteral(".pdf");
}

namespace {

// The roll's slip: totals, then each product's and each organisation's figures in turn.
QList<SlipRow> slipOf(const DayReport& report, const QString& shopName)
{
    using namespace DayReportTexts;
    QList<SlipRow> rows;
    // The shop heading appears only when a name is given.
    if (!shopName.isEmpty())
        rows.append({SlipRow::Heading, {}, shopName});
    rows.append({SlipRow::Title, {}, Title() + QLatin1Char(' ') + Range(report)});
    if (!report.complete) {
        // A roll prints in one colour: the mark stands as a title of its own, the reason under it.
        rows.append({SlipRow::Title, {}, QStringLiteral("*** گزارش ناقص است ***")});
        rows.append({SlipRow::Footer, {}, report.incompleteReason});
    }
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Line, OrderCount(), PersianDigits(QString::number(report.total.orders))});
    rows.append({SlipRow::Amount, InvoiceSum(), PersianAmount(report.total.invoice)});
    rows.append({SlipRow::Amount, ShopShareSum(), PersianAmount(report.total.shopShare)});
    // Only this row, the drawer's cash, passes the extra true flag.
    rows.append({SlipRow::Amount, PaidAtShopSum(), PersianAmount(report.total.paidAtShop), true});
    rows.append({SlipRow::Amount, RemainingSum(), PersianAmount(report.total.remaining)});
    rows.append({SlipRow::Line, CashReceipts(),
                 PersianDigits(QString::number(report.cashReceipts)) + QStringLiteral(" مورد، ")
                     + PersianAmount(report.cashSum)});
    // Pointers to the report's lists avoid copies. Both sections print the same five rows per
    // group, in the report's order.
    const std::pair<QString, const QList<DayReportGroup>*> sections[] = {
        {QStringLiteral("به تفکیک خدمت"), &report.byProduct},
        {QStringLiteral("به تفکیک سازمان"), &report.byOrganisation}};
    for (const auto& [heading, groups] : sections) {
        rows.append({SlipRow::Rule, {}, {}});
        rows.append({SlipRow::Title, {}, heading});
        for (const DayReportGroup& g : *groups) {
            rows.append({SlipRow::Line, g.name, PersianDigits(QString::number(g.sums.orders)) + QStringLiteral(" سفارش")});
            rows.append({SlipRow::Amount, QStringLiteral("مبلغ فاکتور"), PersianAmount(g.sums.invoice)});
            rows.append({SlipRow::Amount, QStringLiteral("دریافتی سرویس دهنده"), PersianAmount(g.sums.shopShare)});
            rows.append({SlipRow::Amount, QStringLiteral("پرداخت در محل"), PersianAmount(g.sums.paidAtShop)});
            rows.append({SlipRow::Amount, QStringLiteral("مانده سرویس دهنده"), PersianAmount(g.sums.remaining)});
        }
    }
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Footer, {}, QStringLiteral("مبالغ به ریال")});
    // Notes go last, under the note that amounts are in rials, and only when there is something to
    // say.
    const QString notes = Notes(report);
    if (!notes.isEmpty())
        rows.append({SlipRow::Footer, {}, notes});
    return rows;
}

} // namespace

QPageSize DayReportDocument::pageSize(PaperLayout layout) const
{
    // The roll's length comes from the same rows paint prints. Every other layout is A4.
    if (layout == PaperLayout::Roll80)
        return SlipPageSize(slipOf(m_report, m_shopName), layout);
    return QPageSize(QPageSize::A4);
}

void DayReportDocument::paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const
{
    if (layout == PaperLayout::Roll80) {
        // The roll slip ends here and has no chart.
        PaintSlip(painter, slipOf(m_report, m_shopName), layout);
        return;
    }
    using namespace DayReportTexts;
    // Every size is given in millimetres and converted for the painter's device, so the layout
    // does not depend on the printer's resolution.
    auto mm = [&painter](double v) { return MmToDevice(painter, v); };
    const auto font = PaperFont;
    const QString family = PaperFont(9).family();
    const double left = mm(15);
    const double width = mm(180);
    // A 15 mm margin on each side of a 210 × 297 mm sheet gives the 180 mm width and this bottom.
    const double bottom = mm(297 - 15);
    double y = mm(15);
    const double line = mm(7);

    auto text = [&](const QRectF& r, const QString& t, Qt::Alignment a) { painter.drawText(r, PaperRtl(t), PaperLine(a)); };
    // The check runs only before the chart and before each table row. The title, range, frame,
    // totals and notes are drawn from the first page's top margin without it.
    auto newPageIfNeeded = [&](double needed) {
        if (y + needed > bottom) {
            printer.newPage();
            y = mm(15);
        }
    };

    // The title wraps onto further lines under a long shop name; it is never cut.
    painter.setFont(font(16, true));
    {
        const QString title = PaperRtl(Title() + (m_shopName.isEmpty() ? QString() : QStringLiteral(" — ") + m_shopName));
        QTextOption wrap = PaperLine(Qt::AlignHCenter);
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The title is measured in a 200 mm tall box so that every wrapped line counts. It is at
        // least 10 mm tall.
        const double height = std::max(mm(10), painter.boundingRect(QRectF(left, y, width, mm(200)), title, wrap).height());
        painter.drawText(QRectF(left, y, width, height), title, wrap);
        y += height;
    }
    painter.setFont(font(11, false));
    text(QRectF(left, y, width, line), Range(m_report), Qt::AlignHCenter);
    y += line + mm(3);

    // An incomplete report says so first, in red in a red frame, with the reason.
    if (!m_report.complete) {
        painter.save();
        painter.setFont(font(11, true));
        QTextOption wrap = PaperLine(Qt::AlignHCenter);
        wrap.setWrapMode(QTextOption::WordWrap);
        const QString mark = PaperRtl(Incomplete(m_report));
        const QRectF area(left + mm(3), y + mm(2), width - mm(6), mm(40));
        // The wrapped reason is measured first, so the red frame is 4 mm taller than the text it
        // holds.
        const QRectF used = painter.boundingRect(area, mark, wrap);
        const QRectF box(left, y, width, used.height() + mm(4));
        painter.setPen(QPen(QColor(0xC0, 0, 0), mm(0.6)));
        painter.drawRect(box);
        painter.drawText(QRectF(area.left(), area.top(), area.width(), used.height()), mark, wrap);
        painter.restore();
        y += box.height() + mm(3);
    }

    // Totals: label at the right, amount at the left; the drawer's cash framed.
    const std::pair<QString, QString> totals[] = {
        {OrderCount(), PersianDigits(QString::number(m_report.total.orders))},
        {InvoiceSum(), PersianAmount(m_report.total.invoice)},
        {ShopShareSum(), PersianAmount(m_report.total.shopShare)},
        {PaidAtShopSum(), PersianAmount(m_report.total.paidAtShop)},
        {RemainingSum(), PersianAmount(m_report.total.remaining)},
        {CashReceipts(), PersianDigits(QString::number(m_report.cashReceipts)) + QStringLiteral(" مورد، ")
                             + PersianAmount(m_report.cashSum)},
    };
    const double boxWidth = mm(120);
    const double boxLeft = left + (width - boxWidth) / 2;
    for (const auto& [label, value] : totals) {
        // The framed band is found by comparing label texts, so PaidAtShopSum's text must stay
        // different from the other labels.
        const bool drawer = label == PaidAtShopSum();
        const QRectF band(boxLeft, y, boxWidth, line);
        if (drawer) {
            painter.save();
            painter.setPen(QPen(Qt::black, mm(0.4)));
            painter.drawRect(band);
            painter.restore();
        }
        painter.setFont(font(11, drawer));
        // Label and value share one band: the label at the right, the value at the left.
        // AlignAbsolute keeps these sides fixed whatever the text direction.
        text(band.adjusted(mm(2), 0, -mm(2), 0), label + u':', Qt::AlignRight | Qt::AlignAbsolute);
        text(band.adjusted(mm(2), 0, -mm(2), 0), value, Qt::AlignLeft | Qt::AlignAbsolute);
        y += line;
    }
    painter.setFont(font(8, false));
    text(QRectF(left, y, width, mm(6)), QStringLiteral("مبالغ به ریال"), Qt::AlignHCenter);
    y += mm(6);
    const QString notes = Notes(m_report);
    if (!notes.isEmpty()) {
        QTextOption wrap = PaperLine(Qt::AlignRight | Qt::AlignAbsolute);
        wrap.setWrapMode(QTextOption::WordWrap);
        // The notes get a fixed 10 mm box, and y moves by that much whatever their length.
        painter.drawText(QRectF(left, y, width, mm(10)), PaperRtl(notes), wrap);
        y += mm(10);
    }

    // The chart, painted by the same routine as on the page, as vectors.
    {
        const double chartHeight = mm(80);
        // An 80 mm chart that would pass the bottom margin moves whole to a new page.
        newPageIfNeeded(chartHeight);
        PaintDayReportChart(painter, QRectF(left, y, width, chartHeight), m_report, family);
        y += chartHeight + mm(4);
    }

    // The two tables: name, count and the four sums per row.
    const double cols[] = {0.28, 0.08, 0.16, 0.16, 0.16, 0.16}; // shares of the width, right to left
    auto cellOption = [](int column) {
        // The name column is right-aligned; the figures are centred. Any cell may wrap, even
        // inside a word.
        QTextOption option = PaperLine(column == 0 ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    };
    auto drawRow = [&](const QStringList& cells, bool header) {
        painter.setFont(font(header ? 8 : 9, header));
        // A row grows to hold its longest cell (a long name wraps); header titles take two lines.
        double height = header ? line * 1.6 : line;
        {
            double right = left + width;
            for (int i = 0; i < cells.size(); ++i) {
                const double w = width * cols[i];
                // Each cell is measured in a 200 mm tall box. The row takes the tallest result
                // plus 2 mm.
                const QRectF cell = QRectF(right - w, y, w, mm(200)).adjusted(mm(1), 0, -mm(1), 0);
                height = std::max(height, painter.boundingRect(cell, PaperRtl(cells[i]), cellOption(i)).height() + mm(2));
                right -= w;
            }
        }
        // The page break comes after measuring and before drawing, so a row is never split across
        // pages.
        newPageIfNeeded(height);
        // Only the header row is shaded grey.
        if (header)
            painter.fillRect(QRectF(left, y, width, height), QColor(0xE4, 0xE4, 0xE4));
        double right = left + width;
        for (int i = 0; i < cells.size(); ++i) {
            const double w = width * cols[i];
            const QRectF cell = QRectF(right - w, y, w, height).adjusted(mm(1), 0, -mm(1), 0);
            painter.drawText(cell, PaperRtl(cells[i]), cellOption(i));
            right -= w;
        }
        painter.save();
        painter.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), mm(0.2)));
        // A thin grey rule closes each row.
        painter.drawLine(QPointF(left, y + height), QPointF(left + width, y + height));
        painter.restore();
        y += height;
    };
    // The header row is drawn once per table, not again after a page break. A 5 mm gap follows
    // each table.
    auto drawTable = [&](const QString& nameColumn, const QList<DayReportGroup>& groups) {
        drawRow({nameColumn, CountColumn(), QStringLiteral("مبلغ فاکتور"), QStringLiteral("دریافتی سرویس دهنده"),
                 QStringLiteral("پرداخت در محل"), QStringLiteral("مانده سرویس دهنده")},
                true);
        for (const DayReportGroup& g : groups)
            drawRow({g.name, PersianDigits(QString::number(g.sums.orders)), PersianAmount(g.sums.invoice),
                     PersianAmount(g.sums.shopShare), PersianAmount(g.sums.paidAtShop), PersianAmount(g.sums.remaining)},
                    false);
        y += mm(5);
    };
    // The products table comes first, then the organisations table, continuing from the chart's y.
    drawTable(ProductColumn(), m_report.byProduct);
    drawTable(OrganisationColumn(), m_report.byOrganisation);
}

} // namespace Quillon
