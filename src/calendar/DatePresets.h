#pragma once
// Date ranges the list pages offer beside their date pickers, in the Solar calendar: today,
// yesterday, this week (Saturday to Friday), this month and last month. Plain functions of a
// given Gregorian day, so they can be checked on any day of the year.
#include <QDate>
#include <QString>

namespace SolarUtl {

enum class DatePreset { Today, Yesterday, ThisWeek, ThisMonth, LastMonth };

// A range of two Solar date strings with "/" between the parts, as the date pickers write them.
struct SolarRange {
    QString from;
    QString to;
    bool operator==(const SolarRange&) const = default;
};

// The range of a preset seen from `today`; both texts are empty when `today` has no Solar date.
SolarRange PresetRange(DatePreset preset, const QDate& today);

} // namespace SolarUtl
