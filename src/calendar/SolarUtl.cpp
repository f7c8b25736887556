/*
 * Solar (33-year cycle) and Gregorian calendar arithmetic on quint16 parts. Conversions share one
 * day count: gregorianDayCount maps a Gregorian date to it, GregorianToSolarYmd splits it into
 * 33-year, 4-year and single-year cycles, and solarYearStart rebuilds it in the other direction.
 * QDate's Julian days bridge the count back to a Gregorian date. Formatting and parsing use a
 * separator read once from the locale's short date format, unless SetDateSeparator overrides it.
 */
#include "calendar/SolarUtl.h"

#include <QLocale>
#include <array>
#include <optional>

namespace SolarUtl {
namespace {

// Solar months: six of 31 days, five of 30, and a 29-day last month that gains a day in leap
// years.
constexpr std::array<quint16, 12> kSolarDays{31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};
constexpr std::array<quint16, 12> kGregorianDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Cumulative days before each Gregorian month in a common year; the leap day is added by
// gregorianDayCount.
constexpr std::array<int, 12> kDaysBeforeGregorianMonth{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Day number used by the conversion: Gregorian date to a count whose origin makes Solar
// year 1 start at 21 March 622 (see GregorianToSolarYmd).
constexpr int kSolarEpochOffset = 355666;

// Separator cache: filled lazily from the locale by DateSeparator, set by SetDateSeparator, and
// cleared by ResetDateSeparator so that the locale is read again.
std::optional<QChar> g_separatorOverride;

int gregorianDayCount(int year, int month, int day)
{
    // For months after February, the current year's own leap day is counted by evaluating the
    // leap-day terms as of year + 1.
    const int b = month > 2 ? year + 1 : year;
    return 365 * year + (b + 3) / 4 - (b + 99) / 100 + (b + 399) / 400 + day
           + kDaysBeforeGregorianMonth[month - 1];
}

// Days from the origin of the count to 1 Farvardin of the Solar year, the exact inverse of
// the year arithmetic in GregorianToSolarYmd.
int solarYearStart(int solarYear)
{
    const int y = solarYear + 1595;
    // A 33-year cycle has 12053 days (33 * 365 + 8 leap days), and a 4-year block has 1461.
    int days = 12053 * (y / 33);
    int rest = y % 33;
    days += 1461 * (rest / 4);
    rest %= 4;
    // The first year of each 4-year block has 366 days, hence the extra day once any whole year
    // follows it.
    if (rest > 0)
        days += 365 * rest + 1;
    return days - kSolarEpochOffset;
}

QChar separatorFromLocale()
{
    // Takes the first visible character of the short date format that is not a letter, quote or
    // blank; '/' when there is none.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : format) {
        // Skip invisible format marks too: some right-to-left formats carry U+200F beside the
        // separator.
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace() && c.category() != QChar::Other_Format)
            return c;
    }
    return QLatin1Char('/');
}

} // namespace

bool YearIsLeap(CalendarKind kind, quint16 year)
{
    if (kind == CalendarKind::Solar) {
        switch (year % 33) {
        // Eight leap years per 33-year cycle.
        case 1: case 5: case 9: case 13: case 17: case 22: case 26: case 30:
            return true;
        default:
            return false;
        }
    }
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

quint16 MonthLength(CalendarKind kind, quint16 year, quint16 month)
{
    // Returns 0 for year 0 or an out-of-range month, which makes IsValidYmd reject any day.
    if (year == 0 || month < 1 || month > 12)
        return 0;
    const auto& table = kind == CalendarKind::Solar ? kSolarDays : kGregorianDays;
    const quint16 leapMonth = kind == CalendarKind::Solar ? 12 : 2;
    quint16 days = table[month - 1];
    if (month == leapMonth && YearIsLeap(kind, year))
        ++days;
    return days;
}

bool IsValidYmd(CalendarKind kind, quint16 year, quint16 month, quint16 day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= MonthLength(kind, year, month);
}

bool GregorianToSolarYmd(quint16& year, quint16& month, quint16& day)
{
    if (!IsValidYmd(CalendarKind::Gregorian, year, month, day))
        return false;
    int days = gregorianDayCount(year, month, day) + kSolarEpochOffset;
    int solarYear = 33 * (days / 12053) - 1595;
    days %= 12053;
    solarYear += 4 * (days / 1461);
    days %= 1461;
    // Offsets 0..365 belong to the 366-day first year of the block; later offsets count 365-day
    // years after the extra day.
    if (days > 365) {
        solarYear += (days - 1) / 365;
        days = (days - 1) % 365;
    }
    int solarMonth, solarDay;
    // Offsets 0..185 fill the six 31-day months: offset 185 is month 6 day 31, and 186 is month 7
    // day 1.
    if (days < 186) {
        solarMonth = days / 31 + 1;
        solarDay = days % 31 + 1;
    } else {
        solarMonth = (days - 186) / 30 + 7;
        solarDay = (days - 186) % 30 + 1;
    }
    // A year before 1 wraps above 9999 as an unsigned 16-bit value and so fails validity later.
    year = static_cast<quint16>(solarYear);
    month = static_cast<quint16>(solarMonth);
    day = static_cast<quint16>(solarDay);
    return true;
}

bool SolarToGregorianYmd(quint16& year, quint16& month, quint16& day)
{
    const QDate date = SolarToDate(year, month, day);
    // On failure the arguments are left unchanged.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    year = static_cast<quint16>(date.year());
    month = static_cast<quint16>(date.month());
    day = static_cast<quint16>(date.day());
    return true;
}

QDate SolarToDate(quint16 year, quint16 month, quint16 day)
{
    if (!IsValidYmd(CalendarKind::Solar, year, month, day))
        return {};
    // Zero-based day of the year: month 8 day 1 gives 186 + 30 + 0 = 216.
    const int dayOfYear = month <= 7 ? (month - 1) * 31 + day - 1 : 186 + (month - 7) * 30 + day - 1;
    const int count = solarYearStart(year) + dayOfYear;
    // Gregorian 0001-01-01 has count gregorianDayCount(1,1,1); walk by Julian day from there.
    static const qint64 julianOfOrigin = QDate(1, 1, 1).toJulianDay() - gregorianDayCount(1, 1, 1);
    return QDate::fromJulianDay(julianOfOrigin + count);
}

SolarYmd DecodeSolarYmd(const QDate& date)
{
    SolarYmd r;
    // Dates outside Gregorian years 1..9999 return the default-constructed result without any
    // conversion.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return r;
    r.year = static_cast<quint16>(date.year());
    r.month = static_cast<quint16>(date.month());
    r.day = static_cast<quint16>(date.day());
    r.ok = GregorianToSolarYmd(r.year, r.month, r.day);
    return r;
}

SolarYmd DecodeSolarYmd(const QDateTime& moment)
{
    return DecodeSolarYmd(moment.date());
}

int SolarDayOfWeek(quint16 year, quint16 month, quint16 day)
{
    const QDate date = SolarToDate(year, month, day);
    // 0 when the Solar date is invalid; otherwise 1 = Sunday .. 7 = Saturday.
    return date.isValid() ? date.dayOfWeek() % 7 + 1 : 0; // Qt: Monday 1 .. Sunday 7
}

QString SolarYmdToString(quint16 year, quint16 month, quint16 day, QChar separator)
{
    QString result;
    if (!IsValidYmd(CalendarKind::Solar, year, month, day))
        return result;
    // Zero-padded: 1403, 1, 5 with '/' gives "1403/01/05".
    result += QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    result += separator;
    result += QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    result += separator;
    result += QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    return result;
}

QString SolarYmdToString(quint16 year, quint16 month, quint16 day)
{
    // Uses the locale-derived or overridden separator, so the output can differ from the picker's
    // '/' form.
    return SolarYmdToString(year, month, day, DateSeparator());
}

QString SolarDateString(const QDateTime& moment)
{
    const SolarYmd ymd = DecodeSolarYmd(moment);
    return SolarYmdToString(ymd.year, ymd.month, ymd.day);
}

QChar DateSeparator()
{
    if (!g_separatorOverride)
        g_separatorOverride = separatorFromLocale();
    return *g_separatorOverride;
}

void SetDateSeparator(QChar separator) { g_separatorOverride = separator; }

void ResetDateSeparator() { g_separatorOverride.reset(); }

bool IsDateDivider(QChar c)
{
    if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'))
        return true;
    const QChar regional = DateSeparator();
    // The regional separator counts only when it is not a letter, digit or blank.
    return c == regional && !c.isLetterOrNumber() && !c.isSpace();
}

SolarYmd ParseSolarDate(const QString& text, bool shortParts)
{
    SolarYmd r;
    // Surrounding blanks are trimmed, and only ASCII digits are accepted.
    const QString t = text.trimmed();
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype pos = 0;
    // Reads a run of ASCII digits of the allowed lengths at pos.
    const auto number = [&](int minDigits, int maxDigits, quint16* value) {
        const qsizetype start = pos;
        *value = 0;
        // Reading stops at maxDigits, and the check below then fails if another digit follows, so
        // a five-digit year is rejected instead of split.
        while (pos < t.size() && isDigit(t[pos]) && pos - start < maxDigits)
            *value = static_cast<quint16>(*value * 10 + (t[pos++].unicode() - u'0'));
        const qsizetype length = pos - start;
        return length >= minDigits && (pos == t.size() || !isDigit(t[pos]));
    };
    // shortParts allows "1403/1/5"; without it the month and day need two digits, as in
    // "1403/01/05".
    const int minPart = shortParts ? 1 : 2;
    if (!number(4, 4, &r.year) || pos >= t.size())
        return r;
    const QChar separator = t[pos++];
    if (!IsDateDivider(separator))
        return r;
    if (!number(minPart, 2, &r.month) || pos >= t.size() || t[pos++] != separator)
        return r;
    if (!number(minPart, 2, &r.day) || pos != t.size())
        return r;
    r.ok = IsValidYmd(CalendarKind::Solar, r.year, r.month, r.day);
    return r;
}

} // namespace SolarUtl
