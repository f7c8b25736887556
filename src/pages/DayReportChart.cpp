#include "pages/DayReportChart.h"

#include "app/PersianNumbers.h"
#include "pages/DayReport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>

namespace Quillon {

QString DayReportChartTitle(const DayReport& report)
{
    return report.perHour ? QStringLiteral("تعداد سفارش‌ها در هر ساعت") : QStringLiteral("تعداد سفارش‌ها در هر روز");
}

QChart* BuildDayReportChart(const DayReport& report, const QString& fontFamily)
{
    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("DayReportChart"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    QFont titleFont(fontFamily);
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitle(DayReportChartTitle(report));

    auto* set = new QBarSet(QStringLiteral("سفارش"));
    set->setColor(QColor(0x3B, 0x8F, 0x9B));
    set->setBorderColor(QColor(0x2C, 0x6E, 0x78));
    QStringList categories;
    int most = 0;
    // Every third hour's label, and every seventh day's for a long range, so the labels stay
    // readable on a narrow chart.
    const int step = report.perHour ? 2 : report.buckets.size() > 31 ? 7 : 1;
    for (int i = 0; i < report.buckets.size(); ++i) {
        const DayReportBucket& bucket = report.buckets[i];
        *set << bucket.orders;
        most = std::max(most, bucket.orders);
        QString label = report.perHour ? bucket.label : bucket.label.mid(5); // "mm/dd" for days
        if (i % step != 0)
            label = QString(i, QChar(u'\u200C')); // distinct, invisible
        categories << PersianDigits(label);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);

    QFont axisFont(fontFamily);
    axisFont.setPointSize(report.buckets.size() >= 24 ? 7 : 8);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsFont(axisFont);
    x->setGridLineVisible(false);
    // Upright labels are cut short once a category is narrower than its label; turned labels
    // take the room below the bars instead.
    if (report.buckets.size() > 31)
        x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    // Few ticks, so their labels keep room on a low chart.
    y->setRange(0, std::max(most, 4));
    y->setTickCount(std::min(std::max(most, 4), 5) + 1);
    if (most > 5)
        y->applyNiceNumbers();
    y->setLabelsFont(axisFont);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

} // namespace Quillon
