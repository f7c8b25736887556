/*
 * Turns a Gregorian "today" into Solar from and to strings for each preset, using SolarUtl
 * conversions and always '/' as the separator. Day presets convert both Gregorian ends, while
 * month presets compute the Solar month and its length directly. If either end cannot be
 * converted, the whole range is empty.
 */
#include "calendar/DatePresets.h"

#include "calendar/SolarUtl.h"

namespace SolarUtl {

namespace {

QString pickerText(const QDate& date)
{
    const SolarYmd ymd = DecodeSolarYmd(date);
    return ymd.ok ? SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/')) : QString();
}

SolarRange rangeOf(const QDate& from, const QDate& to)
{
    SolarRange range{pickerText(from), pickerText(to)};
    // One unconvertible end empties both texts, so callers see a single empty state.
    if (range.from.isEmpty() || range.to.isEmpty())
        return {};
    return range;
}

// The whole Solar month `monthsBack` months before the month of `today`.
SolarRange monthRange(const QDate& today, int monthsBack)
{
    const SolarYmd ymd = DecodeSolarYmd(today);
    if (!ymd.ok)
        return {};
    int year = ymd.year;
    int month = ymd.month - monthsBack;
    // Only monthsBack 0 and 1 are passed, so at most one wrap happens: month 0 becomes month 12 of
    // the previous year.
    while (month < 1) {
        month += 12;
        --year;
    }
    // Year 0 cannot be written as a Solar date.
    if (year < 1)
        return {};
    const auto y = static_cast<quint16>(year);
    const auto m = static_cast<quint16>(month);
    return {SolarYmdToString(y, m, 1, QLatin1Char('/')),
            SolarYmdToString(y, m, MonthLength(CalendarKind::Solar, y, m), QLatin1Char('/'))};
}

} // namespace

SolarRange PresetRange(DatePreset preset, const QDate& today)
{
    if (!DecodeSolarYmd(today).ok)
        return {};
    switch (preset) {
    case DatePreset::Today:
        return rangeOf(today, today);
    case DatePreset::Yesterday:
        return rangeOf(today.addDays(-1), today.addDays(-1));
    case DatePreset::ThisWeek: {
        // The Persian week starts on Saturday (Qt: Monday 1 .. Sunday 7, Saturday 6).
        const int sinceSaturday = (today.dayOfWeek() + 1) % 7;
        // Example: a Qt Sunday (7) gives (7 + 1) % 7 = 1, so the week starts the day before; a
        // Saturday gives 0.
        const QDate saturday = today.addDays(-sinceSaturday);
        return rangeOf(saturday, saturday.addDays(6));
    }
    case DatePreset::ThisMonth:
        return monthRange(today, 0);
    case DatePreset::LastMonth:
        return monthRange(today, 1);
    }
    return {};
}

} // namespace SolarUtl
