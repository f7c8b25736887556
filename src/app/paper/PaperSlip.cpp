#include "app/paper/PaperSlip.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace Quillon {

namespace {

// Sizes of one layout, in millimetres and points.
struct Metrics {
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
    if (layout == PaperLayout::Roll80)
        return {80, 4, 4, 72, 5.6, 8, 3, 9, 12, 7};
    // A4: a block of 150 mm centred, with a frame.
    return {210, 30, 20, 150, 8.5, 12, 4, 12, 17, 9};
}

constexpr double kInnerPad = 1;  // mm inside a line's band, left and right
constexpr double kGap = 2;       // mm between a label and its value

// Lines are broken on a device of fixed resolution, so the page's length is known before any
// printer exists and the printer, the preview and the PDF break every text at the same words.
// Widths in points scale with the resolution; at 1200 dpi hinting no longer moves them.
const QPaintDevice& measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = qRound(1200 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double pxPerMm() { return measuringDevice().logicalDpiX() / 25.4; }

double widthMm(const QString& text, const QFont& font)
{
    return QFontMetricsF(font, &measuringDevice()).horizontalAdvance(text) / pxPerMm();
}

double lineSpacingMm(const QFont& font)
{
    return QFontMetricsF(font, &measuringDevice()).lineSpacing() / pxPerMm();
}

// text broken into lines no wider than width millimetres, at word boundaries where it can be
// (a word longer than the line is broken inside). Never empty: an empty text is one empty line.
QStringList wrapped(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(&measuringDevice()));
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width * pxPerMm()));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    lines.removeAll(QString());
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// A row as it goes on paper: its lines after wrapping and its height, in millimetres.
struct PlacedRow {
    const SlipRow* row = nullptr;
    QFont labelFont, valueFont;
    QStringList labelLines; // Line and Amount: the label with its colon
    QStringList valueLines; // the value, or the centred text of the other kinds
    double valueWidth = 0;  // Line and Amount: the value's column at the left
    bool stacked = false;   // Line and Amount: the value under its label
    double spacing = 0;     // height of one wrapped line
    double height = 0;
};

QFont labelFontOf(const SlipRow& row, const Metrics& m) { return PaperFont(m.bodyPt, row.emphasised); }
QFont valueFontOf(const SlipRow& row, const Metrics& m)
{
    switch (row.kind) {
    case SlipRow::Heading:
        return PaperFont(m.titlePt, true);
    case SlipRow::Title:
        return PaperFont(m.titlePt - 2, true);
    case SlipRow::Footer:
        return PaperFont(m.smallPt, false);
    default:
        return PaperFont(m.bodyPt, row.emphasised || row.kind == SlipRow::Amount);
    }
}

// The first line keeps the height a one-line row has always had; each further line adds the
// font's line spacing.
double grown(double base, double spacing, qsizetype lines) { return base + spacing * double(std::max<qsizetype>(0, lines - 1)); }

PlacedRow place(const SlipRow& row, const Metrics& m)
{
    PlacedRow p;
    p.row = &row;
    p.valueFont = valueFontOf(row, m);
    p.labelFont = labelFontOf(row, m);
    p.spacing = lineSpacingMm(p.valueFont);
    const double inner = m.contentWidth - 2 * kInnerPad;
    switch (row.kind) {
    case SlipRow::Rule:
        p.height = m.rule;
        return p;
    case SlipRow::Heading:
    case SlipRow::Title:
        p.valueLines = wrapped(row.text, p.valueFont, inner);
        p.height = grown(m.titleHeight, p.spacing, p.valueLines.size());
        return p;
    case SlipRow::Footer:
        p.valueLines = wrapped(row.text, p.valueFont, inner);
        p.height = grown(m.lineHeight, p.spacing, p.valueLines.size());
        return p;
    case SlipRow::Line:
    case SlipRow::Amount:
        break;
    }
    // Right to left: the label at the right, its value at the left edge, when both fit on one
    // line. Otherwise the value goes under its label and each wraps across the whole width (a
    // long buyer's or service's name, an organisation's name as the label of its count), so a
    // name's lines follow one another on the paper.
    const QString label = row.label + u':';
    const double labelNatural = widthMm(label, p.labelFont);
    const double valueNatural = widthMm(row.text, p.valueFont);
    p.spacing = std::max(p.spacing, lineSpacingMm(p.labelFont));
    const double base = row.kind == SlipRow::Amount && row.emphasised ? m.lineHeight * 1.3 : m.lineHeight;
    // A hair of room, so that a text measured to fit is never broken by rounding.
    if (labelNatural + kGap + valueNatural + 0.3 <= inner) {
        p.labelLines = {label};
        p.valueLines = {row.text};
        p.valueWidth = valueNatural + 0.3;
        p.height = base;
        return p;
    }
    p.stacked = true;
    p.labelLines = wrapped(label, p.labelFont, inner);
    p.valueLines = wrapped(row.text, p.valueFont, inner);
    p.valueWidth = inner;
    p.height = grown(base, p.spacing, p.labelLines.size() + p.valueLines.size());
    return p;
}

QList<PlacedRow> placeAll(const QList<SlipRow>& rows, const Metrics& m)
{
    QList<PlacedRow> placed;
    placed.reserve(rows.size());
    for (const SlipRow& row : rows)
        placed.append(place(row, m));
    return placed;
}

double contentHeight(const QList<PlacedRow>& rows)
{
    double h = 0;
    for (const PlacedRow& row : rows)
        h += row.height;
    return h;
}

// Lines stacked from the top of band, the block centred in the band's height; each line is
// drawn unwrapped, aligned as asked.
void drawLines(QPainter& painter, const QRectF& band, const QStringList& lines, double spacing, Qt::Alignment alignment)
{
    const double blockHeight = spacing * double(lines.size());
    double y = band.top() + (band.height() - blockHeight) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRectF(band.left(), y, band.width(), spacing), PaperRtl(line), PaperLine(alignment));
        y += spacing;
    }
}

} // namespace

QPageSize SlipPageSize(const QList<SlipRow>& rows, PaperLayout layout)
{
    if (layout == PaperLayout::A4)
        return QPageSize(QPageSize::A4);
    const Metrics m = metricsFor(layout);
    const double height = m.top * 2 + contentHeight(placeAll(rows, m));
    return QPageSize(QSizeF(m.pageWidth, height), QPageSize::Millimeter, QStringLiteral("Roll 80 mm"),
                     QPageSize::ExactMatch);
}

void PaintSlip(QPainter& painter, const QList<SlipRow>& rows, PaperLayout layout)
{
    const Metrics m = metricsFor(layout);
    auto mm = [&painter](double v) { return MmToDevice(painter, v); };
    const QList<PlacedRow> placed = placeAll(rows, m);

    const double left = mm(m.margin);
    const double width = mm(m.contentWidth);
    double y = mm(m.top);
    painter.setPen(Qt::black);

    if (layout == PaperLayout::A4) {
        painter.save();
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), mm(0.3)));
        painter.drawRect(QRectF(left - mm(4), y - mm(4), width + mm(8), mm(contentHeight(placed) + 8)));
        painter.restore();
    }

    for (const PlacedRow& p : placed) {
        const SlipRow& row = *p.row;
        const double h = mm(p.height);
        const double spacing = mm(p.spacing);
        const QRectF band(left, y, width, h);
        painter.setPen(row.colour.isValid() ? row.colour : QColor(Qt::black));
        switch (row.kind) {
        case SlipRow::Heading:
        case SlipRow::Title:
        case SlipRow::Footer:
            if (row.kind == SlipRow::Title && row.emphasised) {
                // A frame around the text alone, centred.
                double textWidth = 0;
                for (const QString& line : p.valueLines)
                    textWidth = std::max(textWidth, widthMm(line, p.valueFont));
                const double frameWidth = std::min(mm(textWidth + 6), width);
                painter.save();
                painter.setPen(QPen(Qt::black, mm(0.4)));
                painter.drawRect(QRectF(left + (width - frameWidth) / 2, y + mm(0.8), frameWidth, h - mm(1.6)));
                painter.restore();
            }
            painter.setFont(p.valueFont);
            drawLines(painter, band, p.valueLines, spacing, Qt::AlignHCenter);
            break;
        case SlipRow::Rule: {
            painter.save();
            QPen pen(Qt::black, mm(0.25), Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(left, y + h / 2), QPointF(left + width, y + h / 2));
            painter.restore();
            break;
        }
        case SlipRow::Line:
        case SlipRow::Amount: {
            if (row.emphasised) {
                painter.save();
                painter.setPen(QPen(Qt::black, mm(0.35)));
                painter.drawRect(band.adjusted(0, mm(0.4), 0, -mm(0.4)));
                painter.restore();
            }
            const QRectF inner = band.adjusted(mm(kInnerPad), 0, -mm(kInnerPad), 0);
            if (p.stacked) {
                // The label's lines, then the value's: one block centred in the band. A value of
                // one line keeps to the left edge as amounts do; a wrapped one reads from the right.
                const qsizetype labelCount = p.labelLines.size();
                const double block = spacing * double(labelCount + p.valueLines.size());
                const double top = inner.top() + (inner.height() - block) / 2;
                painter.setFont(p.labelFont);
                drawLines(painter, QRectF(inner.left(), top, inner.width(), spacing * double(labelCount)), p.labelLines,
                          spacing, Qt::AlignRight | Qt::AlignAbsolute);
                painter.setFont(p.valueFont);
                drawLines(painter,
                          QRectF(inner.left(), top + spacing * double(labelCount), inner.width(),
                                 spacing * double(p.valueLines.size())),
                          p.valueLines, spacing, (p.valueLines.size() > 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
                break;
            }
            const double valueWidth = mm(p.valueWidth);
            const QRectF valueRect(inner.left(), inner.top(), valueWidth, inner.height());
            const QRectF labelRect(inner.left() + valueWidth + mm(kGap), inner.top(),
                                   inner.width() - valueWidth - mm(kGap), inner.height());
            painter.setFont(p.labelFont);
            drawLines(painter, labelRect, p.labelLines, spacing, Qt::AlignRight | Qt::AlignAbsolute);
            painter.setFont(p.valueFont);
            drawLines(painter, valueRect, p.valueLines, spacing, Qt::AlignLeft | Qt::AlignAbsolute);
            break;
        }
        }
        y += h;
    }
}

} // namespace Quillon
