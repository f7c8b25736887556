#pragma once
#include <QDateTime>
#include <QString>

namespace TLib {
// The long written form of a moment's date: weekday name, day, month name, year, e.g.
// "پنج‌شنبه 19 آذر 1405" (no leading zeros).
QString DateToStringDate(const QDateTime& moment);
}

namespace SolarUtl {
// Month name with its surrounding blanks (" فروردين "), month 1..12; empty otherwise.
QString MonthName(int month);
// Weekday name with its trailing blank ("شنبه "), 1 = Sunday .. 7 = Saturday; empty otherwise.
QString WeekdayName(int dayOfWeek);
}
