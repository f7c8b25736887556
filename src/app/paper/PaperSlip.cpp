#include "app/paper/PaperSlip.h"

#include <QFontMetricsF>
#include <QPainter>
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

double rowHeight(const SlipRow& row, const Metrics& m)
{
    switch (row.kind) {
    case SlipRow::Heading:
    case SlipRow::Title:
        return m.titleHeight;
    case SlipRow::Rule:
        return m.rule;
    case SlipRow::Amount:
        return row.emphasised ? m.lineHeight * 1.3 : m.lineHeight;
    case SlipRow::Footer: {
        // A long note wraps; about seven small characters fit in ten millimetres.
        const int perLine = std::max(20, int(m.contentWidth * 0.6));
        return m.lineHeight * std::max<qsizetype>(1, (row.text.size() + perLine - 1) / perLine);
    }
    case SlipRow::Line:
        return m.lineHeight;
    }
    return m.lineHeight;
}

double contentHeight(const QList<SlipRow>& rows, const Metrics& m)
{
    double h = 0;
    for (const SlipRow& row : rows)
        h += rowHeight(row, m);
    return h;
}

} // namespace

QPageSize SlipPageSize(const QList<SlipRow>& rows, PaperLayout layout)
{
    if (layout == PaperLayout::A4)
        return QPageSize(QPageSize::A4);
    const Metrics m = metricsFor(layout);
    const double height = m.top * 2 + contentHeight(rows, m);
    return QPageSize(QSizeF(m.pageWidth, height), QPageSize::Millimeter, QStringLiteral("Roll 80 mm"),
                     QPageSize::ExactMatch);
}

void PaintSlip(QPainter& painter, const QList<SlipRow>& rows, PaperLayout layout)
{
    const Metrics m = metricsFor(layout);
    auto mm = [&painter](double v) { return MmToDevice(painter, v); };
    const auto font = PaperFont;

    const double left = mm(m.margin);
    const double width = mm(m.contentWidth);
    const double labelWidth = width * 0.45;
    double y = mm(m.top);
    painter.setPen(Qt::black);

    if (layout == PaperLayout::A4) {
        painter.save();
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), mm(0.3)));
        painter.drawRect(QRectF(left - mm(4), y - mm(4), width + mm(8), mm(contentHeight(rows, m) + 8)));
        painter.restore();
    }

    for (const SlipRow& row : rows) {
        const double h = mm(rowHeight(row, m));
        const QRectF band(left, y, width, h);
        painter.setPen(row.colour.isValid() ? row.colour : QColor(Qt::black));
        switch (row.kind) {
        case SlipRow::Heading:
            painter.setFont(font(m.titlePt, true));
            painter.drawText(band, PaperRtl(row.text), PaperLine(Qt::AlignHCenter));
            break;
        case SlipRow::Title:
            painter.setFont(font(m.titlePt - 2, true));
            painter.drawText(band, PaperRtl(row.text), PaperLine(Qt::AlignHCenter));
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
            const bool bold = row.emphasised;
            if (bold) {
                painter.save();
                painter.setPen(QPen(Qt::black, mm(0.35)));
                painter.drawRect(band.adjusted(0, mm(0.4), 0, -mm(0.4)));
                painter.restore();
            }
            const QRectF inner = band.adjusted(mm(1), 0, -mm(1), 0);
            // Right to left: the label at the right, its value at the left edge. The value keeps
            // the room it needs up to half the line (amounts are short); the label has the rest,
            // at least labelWidth, and either is shortened with an ellipsis only when both
            // cannot fit.
            const QFont labelFont = font(m.bodyPt, bold);
            const QFont valueFont = font(m.bodyPt, bold || row.kind == SlipRow::Amount);
            const QFontMetricsF labelMetrics(labelFont, painter.device());
            const QFontMetricsF valueMetrics(valueFont, painter.device());
            const double gap = mm(2);
            const double valueWidth =
                std::min(valueMetrics.horizontalAdvance(row.text), std::max(inner.width() - labelWidth - gap, inner.width() / 2));
            const double labelRoom = inner.width() - valueWidth - gap;
            const QRectF labelRect(inner.right() - labelRoom, inner.top(), labelRoom, inner.height());
            const QRectF valueRect(inner.left(), inner.top(), valueWidth + mm(0.5), inner.height());
            painter.setFont(labelFont);
            painter.drawText(labelRect, labelMetrics.elidedText(PaperLabel(row.label), Qt::ElideLeft, labelRoom),
                             PaperLine(Qt::AlignRight | Qt::AlignAbsolute));
            painter.setFont(valueFont);
            const QString value = valueMetrics.elidedText(row.text, Qt::ElideRight, valueRect.width());
            painter.drawText(valueRect, PaperRtl(value), PaperLine(Qt::AlignLeft | Qt::AlignAbsolute));
            break;
        }
        case SlipRow::Footer: {
            painter.setFont(font(m.smallPt, false));
            QTextOption wrap = PaperLine(Qt::AlignHCenter);
            wrap.setWrapMode(QTextOption::WordWrap);
            painter.drawText(band, PaperRtl(row.text), wrap);
            break;
        }
        }
        y += h;
    }
}

} // namespace Quillon
