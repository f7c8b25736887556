/*
 * Turns a receipt into a flat list of rows (optional shop name, title, dashed rules, label/value
 * lines, amounts, currency footer) and paints them top to bottom with one of two metric sets, 80
 * mm roll or A4. Each row's height depends only on its kind, so the same sum gives both the roll
 * page's height and the A4 frame's height. title and fileName build strings from the receipt's
 * order-number and date lines.
 */
#include "app/ReceiptDocument.h"

#include "app/PersianNumbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>

namespace Quillon {

namespace {

// Sizes of one layout, in millimetres and points.
struct Metrics {
    // Lengths are in millimetres, turned into device units at paint time; the three Pt fields are
    // font point sizes.
    double pageWidth;
    double margin;     // left and right of the content on the page
    double top;
    double contentWidth;
    double lineHeight;
    double titleHeight;
    double rule;       // height of a separating rule
    int bodyPt;
    int titlePt;
    int smallPt;
};

Metrics metricsFor(PaperLayout layout)
{
    // In field order for the roll: 80 mm page, 4 mm margins and top, 72 mm content, 5.6 mm lines,
    // 8 mm titles, 3 mm rules, 9/12/7 pt fonts.
    if (layout == PaperLayout::Roll80)
        return {80, 4, 4, 72, 5.6, 8, 3, 9, 12, 7};
    // A4: a block of 150 mm centred, with a frame.
    return {210, 30, 20, 150, 8.5, 12, 4, 12, 17, 9};
}

enum class RowKind { Shop, Title, Rule, Line, Amount, Footer };

struct Row {
    RowKind kind;
    QString label;
    QString text;
    bool emphasised = false;
};

// The title, two rules and the footer always appear. The shop row appears only for a non-empty
// name, and the amount rule and rows only when there are amounts.
QList<Row> rowsOf(const Receipt& receipt)
{
    QList<Row> rows;
    if (!receipt.shopName.isEmpty())
        rows.append({RowKind::Shop, {}, receipt.shopName});
    rows.append({RowKind::Title, {}, ReceiptLabels::Title()});
    rows.append({RowKind::Rule, {}, {}});
    for (const ReceiptLine& line : receipt.lines)
        rows.append({RowKind::Line, line.label, PersianDigits(line.text)});
    if (!receipt.amounts.isEmpty()) {
        rows.append({RowKind::Rule, {}, {}});
        for (const ReceiptAmount& amount : receipt.amounts)
            rows.append({RowKind::Amount, amount.label, PersianAmount(amount.value), amount.emphasised});
    }
    rows.append({RowKind::Rule, {}, {}});
    rows.append({RowKind::Footer, {}, ReceiptLabels::Currency()});
    return rows;
}

double rowHeight(const Row& row, const Metrics& m)
{
    switch (row.kind) {
    case RowKind::Shop:
    case RowKind::Title:
        return m.titleHeight;
    case RowKind::Rule:
        return m.rule;
    case RowKind::Amount:
        // An emphasised amount is 1.3 times taller, e.g. 5.6 × 1.3 = 7.28 mm on the roll, leaving
        // room for its box.
        return row.emphasised ? m.lineHeight * 1.3 : m.lineHeight;
    case RowKind::Line:
    case RowKind::Footer:
        return m.lineHeight;
    }
    return m.lineHeight;
}

double contentHeight(const QList<Row>& rows, const Metrics& m)
{
    double h = 0;
    for (const Row& row : rows)
        h += rowHeight(row, m);
    return h;
}

} // namespace

QString ReceiptDocument::title() const
{
    const QString number = receipt_.lineText(ReceiptLabels::OrderNumber());
    return number.isEmpty() ? ReceiptLabels::Title() : ReceiptLabels::Title() + QLatin1Char(' ') + number;
}

QString ReceiptDocument::fileName() const
{
    const QString number = receipt_.lineText(ReceiptLabels::OrderNumber());
    QString date = receipt_.lineText(ReceiptLabels::Date());
    // Slashes cannot stand in a file name, so a date line becomes dash-separated; an empty number
    // or date is simply left out.
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString name = QStringLiteral("receipt");
    if (!number.isEmpty())
        name += QLatin1Char('-') + number;
    if (!date.isEmpty())
        name += QLatin1Char('-') + date;
    return name + QStringLiteral(".pdf");
}

QPageSize ReceiptDocument::pageSize(PaperLayout layout) const
{
    // A4 is always the standard sheet whatever the content; only the roll's length follows the
    // rows.
    if (layout == PaperLayout::A4)
        return QPageSize(QPageSize::A4);
    const Metrics m = metricsFor(layout);
    // Example without shop or amounts and with two lines: 8 + 3 + 5.6 + 5.6 + 3 + 5.6 = 30.8 mm of
    // rows plus 2 × 4 mm gives a 38.8 mm page.
    const double height = m.top * 2 + contentHeight(rowsOf(receipt_), m);
    return QPageSize(QSizeF(m.pageWidth, height), QPageSize::Millimeter, QStringLiteral("Roll 80 mm"),
                     QPageSize::ExactMatch);
}

void ReceiptDocument::paint(QPainter& painter, QPrinter&, PaperLayout layout) const
{
    const Metrics m = metricsFor(layout);
    const QList<Row> rows = rowsOf(receipt_);
    auto mm = [&painter](double v) { return MmToDevice(painter, v); };
    const auto font = PaperFont;

    const double left = mm(m.margin);
    const double width = mm(m.contentWidth);
    // 45% of the content goes to labels, e.g. 0.45 × 72 = 32.4 mm on the roll.
    const double labelWidth = width * 0.45;
    double y = mm(m.top);
    painter.setPen(Qt::black);

    if (layout == PaperLayout::A4) {
        painter.save();
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), mm(0.3)));
        // The frame stands 4 mm outside the content on every side, so its height is the rows'
        // height plus 8 mm.
        painter.drawRect(QRectF(left - mm(4), y - mm(4), width + mm(8), mm(contentHeight(rows, m) + 8)));
        painter.restore();
    }

    for (const Row& row : rows) {
        const double h = mm(rowHeight(row, m));
        const QRectF band(left, y, width, h);
        switch (row.kind) {
        case RowKind::Shop:
            painter.setFont(font(m.titlePt, true));
            painter.drawText(band, row.text, PaperLine(Qt::AlignHCenter));
            break;
        case RowKind::Title:
            painter.setFont(font(m.titlePt - 2, true));
            painter.drawText(band, row.text, PaperLine(Qt::AlignHCenter));
            break;
        case RowKind::Rule: {
            painter.save();
            QPen pen(Qt::black, mm(0.25), Qt::DashLine);
            painter.setPen(pen);
            // The dashed rule is drawn through the vertical middle of its band.
            painter.drawLine(QPointF(left, y + h / 2), QPointF(left + width, y + h / 2));
            painter.restore();
            break;
        }
        case RowKind::Line:
        case RowKind::Amount: {
            const bool bold = row.emphasised;
            if (bold) {
                painter.save();
                painter.setPen(QPen(Qt::black, mm(0.35)));
                painter.drawRect(band.adjusted(0, mm(0.4), 0, -mm(0.4)));
                painter.restore();
            }
            const QRectF inner = band.adjusted(mm(1), 0, -mm(1), 0);
            // Right to left: the label at the right, its value at the left edge.
            const QRectF labelRect(inner.right() - labelWidth, inner.top(), labelWidth, inner.height());
            // On the roll the inner band is 70 mm, so the value gets 70 − 32.4 − 1 = 36.6 mm, with
            // a 1 mm gap from the label.
            const QRectF valueRect(inner.left(), inner.top(), inner.width() - labelWidth - mm(1), inner.height());
            painter.setFont(font(m.bodyPt, bold));
            // AlignAbsolute makes Right mean the physical right edge whatever the painter's layout
            // direction.
            painter.drawText(labelRect, row.label + QStringLiteral(":"), PaperLine(Qt::AlignRight | Qt::AlignAbsolute));
            // Amount values are always bold; line values are bold only when emphasised, which
            // rowsOf never sets for lines.
            painter.setFont(font(m.bodyPt, bold || row.kind == RowKind::Amount));
            // A value wider than its rectangle is cut at the right with an ellipsis, so it stays
            // on one line.
            const QString value = QFontMetricsF(painter.font(), painter.device())
                                      .elidedText(row.text, Qt::ElideRight, valueRect.width());
            painter.drawText(valueRect, value, PaperLine(Qt::AlignLeft | Qt::AlignAbsolute));
            break;
        }
        case RowKind::Footer:
            painter.setFont(font(m.smallPt, false));
            painter.drawText(band, row.text, PaperLine(Qt::AlignHCenter));
            break;
        }
        y += h;
    }
}

} // namespace Quillon
