#pragma once
// Solar Hijri (Persian) calendar: arithmetic conversion on the 33-year cycle, the Solar date
// string ("yyyy/mm/dd" with the user's date separator) and helpers for date pickers.
// QtCore only; never uses QCalendar's Jalali system, which disagrees with the 33-year rule.

#include <QtGlobal>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace SolarUtl {

enum class CalendarKind { Solar = 0, Gregorian = 1 };

bool YearIsLeap(CalendarKind kind, quint16 year);
// Days in the month; 0 for year 0 or a month outside 1..12.
quint16 MonthLength(CalendarKind kind, quint16 year, quint16 month);
bool IsValidYmd(CalendarKind kind, quint16 year, quint16 month, quint16 day);

// Replaces a Gregorian date by its Solar date; leaves the arguments alone and returns false
// when the input is not a valid Gregorian date.
bool GregorianToSolarYmd(quint16& year, quint16& month, quint16& day);
// The inverse: replaces a valid Solar date by its Gregorian date; false (arguments unchanged)
// for an invalid Solar date or one whose Gregorian year falls outside 1..9999.
bool SolarToGregorianYmd(quint16& year, quint16& month, quint16& day);

struct SolarYmd {
    quint16 year = 0;
    quint16 month = 0;
    quint16 day = 0;
    bool ok = false;
};
// Solar year, month and day of the moment's calendar date.
SolarYmd DecodeSolarYmd(const QDateTime& moment);
SolarYmd DecodeSolarYmd(const QDate& date);

// Day of the week of a Solar date, 1 = Sunday .. 7 = Saturday; 0 when the date is invalid.
int SolarDayOfWeek(quint16 year, quint16 month, quint16 day);
// The Gregorian date of a Solar date, or an invalid QDate.
QDate SolarToDate(quint16 year, quint16 month, quint16 day);

// Ten characters: year, separator, month, separator, day; empty for an invalid Solar date.
QString SolarYmdToString(quint16 year, quint16 month, quint16 day);
QString SolarYmdToString(quint16 year, quint16 month, quint16 day, QChar separator);
QString SolarDateString(const QDateTime& moment);

// The date separator of the user's regional settings, read once from the default locale's
// short date format; tests may set it.
QChar DateSeparator();
void SetDateSeparator(QChar separator);
// Forget a separator set by a test and derive it from the locale again.
void ResetDateSeparator();

// True for the characters a date typed or read as text may use between its parts: "/", "-",
// "." and the regional date separator. Letters, digits and blanks never divide a date.
bool IsDateDivider(QChar c);

// Reads "yyyy<sep>mm<sep>dd" with one divider (IsDateDivider) used twice, ASCII digits, blanks
// around it ignored; ok is false unless it is a valid Solar date. With shortParts, month and day
// may also have one digit ("1405/9/1").
SolarYmd ParseSolarDate(const QString& text, bool shortParts = false);

} // namespace SolarUtl
