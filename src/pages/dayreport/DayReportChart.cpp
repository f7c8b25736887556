/*
 * Draws the report's bar chart with plain QPainter calls. PaintDayReportChart lays a title, a left
 * count axis with grid lines and one bar per bucket into any rectangle, and the widget calls it
 * from its paint event over a white fill, so the paper document can reuse the same drawing. The
 * widget keeps its own copy of the report and font family in a heap-held Shown record: setReport
 * creates it on first use, clear and the destructor delete it, and bars() reads the counts back
 * from it.
 */
#include "pages/dayreport/DayReportChart.h"

#include "core/PersianNumbers.h"
#include "pages/dayreport/DayReport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace Quillon {

namespace {

const QColor kBar(0x3B, 0x8F, 0x9B);
const QColor kBarEdge(0x2C, 0x6E, 0x78);
const QColor kGrid(0xDD, 0xDD, 0xDD);
const QColor kAxis(0x55, 0x55, 0x55);

// A tick step of 1, 2 or 5 times a power of ten that gives at most eight steps up to most.
int tickStep(int most)
{
    // Tries 1, 2, 5, 10, 20, 50… and takes the first step where most / step (integer division) is
    // at most eight. Example: most 37 gives 37, 18, then 7 at step 5, so 5.
    int step = 1;
    for (int scale = 1;; scale *= 10) {
        for (int m : {1, 2, 5}) {
            step = m * scale;
            if (most / step <= 8)
                return step;
        }
    }
}

} // namespace

QString DayReportChartTitle(const DayReport& report)
{
    return report.perHour ? QStringLiteral("تعداد سفارش‌ها در هر ساعت") : QStringLiteral("تعداد سفارش‌ها در هر روز");
}

void PaintDayReportChart(QPainter& painter, const QRectF& area, const DayReport& report, const QString& fontFamily)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Time runs left to right whatever the page's direction; the labels are Persian digits.
    painter.setLayoutDirection(Qt::LeftToRight);

    QFont titleFont(fontFamily);
    titleFont.setPointSizeF(10);
    titleFont.setBold(true);
    QFont axisFont(fontFamily);
    // Twelve hour labels have room to be read at a glance; a month's day labels stand closer.
    axisFont.setPointSizeF(report.perHour ? 9 : 8);
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    const QFontMetricsF axisMetrics(axisFont, painter.device());

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRectF titleBox(area.left(), area.top(), area.width(), titleMetrics.height() * 1.4);
    painter.drawText(titleBox, Qt::AlignCenter, DayReportChartTitle(report));

    int most = 0;
    for (const DayReportBucket& b : report.buckets)
        most = std::max(most, b.orders);
    // A floor of 4 gives an empty or near-empty chart an axis of 0..4 and keeps top above zero for
    // the divisions below. Example: most 37 gives step 5 and top ceil(7.4)*5 = 40.
    const int step = tickStep(std::max(most, 4));
    const int top = int(std::ceil(double(std::max(most, 4)) / step)) * step;

    // More than 31 buckets means a range longer than a month; its day labels are then drawn
    // rotated.
    const bool turned = report.buckets.size() > 31; // long ranges: day labels stand upright
    // The axis label column is sized by the widest count label, which is top's.
    const double labelWidth = axisMetrics.horizontalAdvance(PersianDigits(QString::number(top))) + axisMetrics.height() * 0.5;
    // A rotated label needs vertical room for a "mm/dd" text; an upright one needs only a line.
    const double labelHeight = turned ? axisMetrics.horizontalAdvance(QStringLiteral("00/00")) + 4 : axisMetrics.height() * 1.3;
    // Width and height are kept at least 1 so a very small area still gives a valid plot
    // rectangle.
    const QRectF plot(area.left() + labelWidth, titleBox.bottom() + axisMetrics.height() * 0.5,
                      std::max(1.0, area.width() - labelWidth - 4),
                      std::max(1.0, area.bottom() - titleBox.bottom() - axisMetrics.height() * 0.5 - labelHeight));

    // Grid lines and counts on the left axis.
    painter.setFont(axisFont);
    for (int v = 0; v <= top; v += step) {
        // v maps linearly from the plot's bottom (0) to its top (top). The zero line gets the axis
        // colour as the baseline.
        const double y = plot.bottom() - plot.height() * v / top;
        painter.setPen(v == 0 ? kAxis : kGrid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(kAxis);
        painter.drawText(QRectF(area.left(), y - axisMetrics.height() / 2, labelWidth - 3, axisMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, PersianDigits(QString::number(v)));
    }
    painter.drawLine(plot.topLeft(), plot.bottomLeft());

    // One bar per bucket; every second hour's label, and every seventh day's for a long range.
    const int n = int(report.buckets.size());
    if (n > 0) {
        // Each bucket gets an equal slot; the bar fills its middle 80 %.
        const double slot = plot.width() / n;
        // Example: 24 hour buckets label i = 0, 2, …, 22; a 60-day range labels every seventh day.
        const int labelStep = report.perHour ? 2 : n > 31 ? 7 : 1;
        for (int i = 0; i < n; ++i) {
            const DayReportBucket& bucket = report.buckets[i];
            const double h = plot.height() * bucket.orders / top;
            const QRectF bar(plot.left() + slot * i + slot * 0.1, plot.bottom() - h, slot * 0.8, h);
            // A bucket with no orders draws no rectangle at all.
            if (bucket.orders > 0) {
                painter.setPen(kBarEdge);
                painter.setBrush(kBar);
                painter.drawRect(bar);
            }
            if (i % labelStep != 0)
                continue;
            painter.setPen(kAxis);
            // Day labels drop the first five characters, so "1405/09/21" shows as "09/21".
            const QString label = PersianDigits(report.perHour ? bucket.label : bucket.label.mid(5));
            if (turned) {
                painter.save();
                // The origin moves under the slot's centre and turns a quarter left. The
                // negative-x box then lies below the axis, and right alignment ends the text next
                // to the axis.
                painter.translate(plot.left() + slot * (i + 0.5), plot.bottom() + 2);
                painter.rotate(-90);
                painter.drawText(QRectF(-labelHeight, -axisMetrics.height() / 2, labelHeight - 2, axisMetrics.height()),
                                 Qt::AlignRight | Qt::AlignVCenter, label);
                painter.restore();
            } else {
                // An upright label box is at least as wide as the slots it stands for, and wider
                // when the text needs it.
                const double w = std::max(slot * labelStep, axisMetrics.horizontalAdvance(label) + 2);
                painter.drawText(QRectF(plot.left() + slot * (i + 0.5) - w / 2, plot.bottom() + 1, w, labelHeight),
                                 Qt::AlignHCenter | Qt::AlignTop, label);
            }
        }
    }
    // Pairs with the save at the top, so the caller's font, pen, direction and render hint come
    // back unchanged.
    painter.restore();
}

struct DayReportChartView::Shown {
    DayReport report;
    QString fontFamily;
};

DayReportChartView::DayReportChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartView"));
    // The paint event fills the whole rectangle white, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DayReportChartView::~DayReportChartView() { delete m_shown; }

void DayReportChartView::setReport(const DayReport& report, const QString& fontFamily)
{
    // Allocated on first use. Later calls overwrite the same record.
    if (!m_shown)
        m_shown = new Shown;
    m_shown->report = report;
    m_shown->fontFamily = fontFamily;
    update();
}

void DayReportChartView::clear()
{
    // After this, painting shows only white and bars() returns an empty list.
    delete m_shown;
    m_shown = nullptr;
    update();
}

QList<int> DayReportChartView::bars() const
{
    QList<int> counts;
    if (m_shown)
        for (const DayReportBucket& b : m_shown->report.buckets)
            counts << b.orders;
    return counts;
}

void DayReportChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_shown)
        PaintDayReportChart(painter, QRectF(rect()).adjusted(6, 4, -6, -4), m_shown->report, m_shown->fontFamily);
}

} // namespace Quillon
