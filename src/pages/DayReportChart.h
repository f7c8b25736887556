#pragma once
// The chart of the day's report: orders per hour for one day, per day for a range, as bars.
// The same chart is shown on the page and painted on paper.
#include <QString>

class QChart;

namespace Quillon {

struct DayReport;

// A new chart (the caller owns it) with Persian-digit labels in the given font family.
QChart* BuildDayReportChart(const DayReport& report, const QString& fontFamily);
// Its title: "سفارش‌ها در هر ساعت" or "سفارش‌ها در هر روز".
QString DayReportChartTitle(const DayReport& report);

} // namespace Quillon
