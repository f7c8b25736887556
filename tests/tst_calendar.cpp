// Solar calendar: conversion, validity, formatting and the long form, checked against the
// dates people know and, for every day from 1700 to 2100, against a table of Nowruz dates that
// ICU's Persian calendar confirms (where ICU is at hand: the Windows build has none).
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "service/BuildInfo.h"
#include "TestSupport.h"

#include <QFile>
#include <QMap>
#include <QtTest>
#if QUILLON_HAVE_ICU
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#endif
#include <memory>

namespace {

// Solar year -> the Gregorian date of its 1 Farvardin, from tests/fixtures/nowruz.txt.
QMap<int, QDate> nowruzTable()
{
    // Returns an empty map when the fixture cannot be opened; the caller's size check then fails,
    // so a missing file does not pass quietly.
    QMap<int, QDate> table;
    // The fixture is found through the QUILLON_SOURCE_DIR environment variable, so the test must
    // be run with it set to the source tree.
    QFile file(qEnvironmentVariable("QUILLON_SOURCE_DIR") + QStringLiteral("/tests/fixtures/nowruz.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        // Blank lines and lines starting with '#' are skipped; every other line is expected to
        // read "year YYYY-MM-DD".
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        // A missing year field becomes 0 and a malformed date becomes an invalid QDate; a repeated
        // year replaces the earlier entry, because QMap::insert overwrites.
        table.insert(parts.value(0).toInt(), QDate::fromString(parts.value(1), Qt::ISODate));
    }
    return table;
}

} // namespace

using namespace SolarUtl;

// Qt Test runs each private slot as a test, and a slot ending in _data feeds rows to the slot of
// the same name.
class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so the '.' that separatorFromRegionalSettings sets does not
    // reach later tests.
    void init() { SetDateSeparator(QLatin1Char('/')); }
    // Runs once after the last test, giving the separator back to whatever ResetDateSeparator
    // restores.
    void cleanupTestCase() { ResetDateSeparator(); }

    void gregorianToSolar_data()
    {
        QTest::addColumn<QDate>("gregorian");
        QTest::addColumn<QString>("solar");
        // These rows trace a leap year: 1403 gets Esfand 30 on 2025-03-20, so 1404 starts a day
        // later in March than 1403 did, and non-leap 1404 ends on Esfand 29.
        QTest::newRow("last day of 1402") << QDate(2024, 3, 19) << u"1402/12/29"_qs;
        QTest::newRow("new year 1403") << QDate(2024, 3, 20) << u"1403/01/01"_qs;
        QTest::newRow("leap 1403 has day 30 of Esfand") << QDate(2025, 3, 20) << u"1403/12/30"_qs;
        QTest::newRow("new year 1404") << QDate(2025, 3, 21) << u"1404/01/01"_qs;
        QTest::newRow("1404 is not leap") << QDate(2026, 3, 20) << u"1404/12/29"_qs;
        QTest::newRow("new year 1405") << QDate(2026, 3, 21) << u"1405/01/01"_qs;
        QTest::newRow("millennium") << QDate(2000, 1, 1) << u"1378/10/11"_qs;
        QTest::newRow("Thursday 10 December 2026") << QDate(2026, 12, 10) << u"1405/09/19"_qs;
        QTest::newRow("first day of the era") << QDate(622, 3, 21) << u"0001/01/01"_qs;
        // A date before 0001/01/01 cannot be converted, and SolarDateString gives an empty string
        // for it.
        QTest::newRow("before the era") << QDate(622, 3, 20) << QString();
        QTest::newRow("Mehr starts the 30-day months") << QDate(2026, 9, 23) << u"1405/07/01"_qs;
        QTest::newRow("last day of Shahrivar") << QDate(2026, 9, 22) << u"1405/06/31"_qs;
    }
    void gregorianToSolar()
    {
        QFETCH(QDate, gregorian);
        QFETCH(QString, solar);
        // 23:59 checks that a late hour still gives the same calendar day.
        QCOMPARE(SolarDateString(QDateTime(gregorian, QTime(23, 59))), solar);
    }

    // 2025 is not a Gregorian leap year, so 2025-02-29 is rejected; year 0 is rejected too, and in
    // both cases the arguments passed by reference keep their values.
    void invalidInputLeavesArgumentsAlone()
    {
        quint16 y = 2025, m = 2, d = 29;
        QVERIFY(!GregorianToSolarYmd(y, m, d));
        QCOMPARE(y, quint16(2025));
        QCOMPARE(m, quint16(2));
        QCOMPARE(d, quint16(29));
        y = 0; m = 1; d = 1;
        QVERIFY(!GregorianToSolarYmd(y, m, d));
        QCOMPARE(y, quint16(0));
    }

    void leapYearsAndMonthLengths_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        // The kinds are stored as int in the data table and cast back to CalendarKind when
        // MonthLength is called.
        const int S = int(CalendarKind::Solar), G = int(CalendarKind::Gregorian);
        // Remainders: 1403 = 42*33 + 17, 1417 = 42*33 + 31, 1419 = 43*33 + 0 and 1416 = 42*33 +
        // 30. So remainders 17 and 30 give a 30-day Esfand, and 0, 31 and 32 give 29.
        QTest::newRow("1403 mod 33 = 17, leap") << S << 1403 << 12 << 30;
        QTest::newRow("remainder 32 not leap") << S << 32 << 12 << 29;
        QTest::newRow("remainder 31 not leap") << S << 1417 << 12 << 29; // 1417 mod 33 = 31
        QTest::newRow("remainder 0 not leap") << S << 1419 << 12 << 29;
        QTest::newRow("remainder 30 leap") << S << 1416 << 12 << 30;
        QTest::newRow("Solar Mehr") << S << 1405 << 7 << 30;
        QTest::newRow("Solar Farvardin") << S << 1405 << 1 << 31;
        QTest::newRow("Gregorian 1900 not leap") << G << 1900 << 2 << 28;
        QTest::newRow("Gregorian 2000 leap") << G << 2000 << 2 << 29;
        // An out-of-range year or month gives length 0 instead of failing.
        QTest::newRow("year 0") << S << 0 << 1 << 0;
        QTest::newRow("month 13") << G << 2000 << 13 << 0;
        QTest::newRow("month 0") << S << 1400 << 0 << 0;
    }
    void leapYearsAndMonthLengths()
    {
        QFETCH(int, kind);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(int(MonthLength(CalendarKind(kind), quint16(year), quint16(month))), days);
    }

    void validity()
    {
        QVERIFY(IsValidYmd(CalendarKind::Solar, 1403, 12, 30));
        QVERIFY(!IsValidYmd(CalendarKind::Solar, 1404, 12, 30));
        // Years past four digits are invalid, which keeps the formatted year at four characters.
        QVERIFY(!IsValidYmd(CalendarKind::Solar, 10000, 1, 1));
        QVERIFY(!IsValidYmd(CalendarKind::Solar, 1400, 1, 0));
        QCOMPARE(SolarYmdToString(1404, 12, 30), QString());
        // The year is zero-padded to four digits and the month and day to two.
        QCOMPARE(SolarYmdToString(5, 1, 9), u"0005/01/09"_qs);
    }

    void separatorFromRegionalSettings()
    {
        SetDateSeparator(QLatin1Char('.'));
        // The separator is checked at fixed offsets 4 and 7, so the string is always yyyy?mm?dd.
        const QString s = SolarDateString(QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
        QCOMPARE(s, u"1405.09.19"_qs);
        QCOMPARE(s.mid(0, 4), u"1405"_qs);
        QCOMPARE(s.mid(5, 2), u"09"_qs);
        QCOMPARE(s.mid(8, 2), u"19"_qs);

        // Derived from the locale's short date format when no test sets it.
        QuillonTest::LocalePin pin{QLocale(QLocale::German, QLocale::Germany)};
        QCOMPARE(DateSeparator(), QLatin1Char('.'));
        QuillonTest::LocalePin pin2{QLocale(QLocale::English, QLocale::UnitedStates)};
        QCOMPARE(DateSeparator(), QLatin1Char('/'));
    }

    void longForm_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // Weekday names keep the zero-width non-joiner U+200C between their parts, Sunday uses an
        // ordinary space, and the day of the month has no leading zero.
        QTest::newRow("Thursday, ZWNJ inside") << QDate(2026, 12, 10) << u"پنج\u200Cشنبه 19 آذر 1405"_qs;
        QTest::newRow("Wednesday, no leading zero") << QDate(2026, 3, 25) << u"چهار\u200Cشنبه 5 فروردين 1405"_qs;
        QTest::newRow("Sunday keeps a blank") << QDate(2026, 12, 13) << u"يک شنبه 22 آذر 1405"_qs;
        QTest::newRow("Monday") << QDate(2026, 12, 14) << u"دو\u200Cشنبه 23 آذر 1405"_qs;
        QTest::newRow("Tuesday") << QDate(2026, 12, 15) << u"سه\u200Cشنبه 24 آذر 1405"_qs;
        QTest::newRow("Friday, Dey with Arabic yeh") << QDate(2027, 1, 1) << u"جمعه 11 دي 1405"_qs;
        QTest::newRow("Saturday") << QDate(2026, 12, 12) << u"شنبه 21 آذر 1405"_qs;
    }
    void longForm()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        // Noon keeps the time of day well away from both ends of the date.
        QCOMPARE(TLib::DateToStringDate(QDateTime(date, QTime(12, 0))), text);
    }

    void buildDateFromEpoch()
    {
        // 2026-12-10 23:59:59 UTC is still 1405/09/19: no time-zone shift.
        QCOMPARE(Quillon::DateBuildFromEpoch(QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch()),
                 u"1405/09/19"_qs);
        // Ten characters is the length of yyyy/mm/dd.
        QCOMPARE(TLib::getDateBuild().size(), 10);
    }

    void inverseAndWeekdayRoundTrip()
    {
        // Every day from 1300 to 1500 (Solar) back and forth, and its weekday.
        for (QDate d(1921, 3, 21); d < QDate(2121, 3, 21); d = d.addDays(1)) {
            const SolarYmd s = DecodeSolarYmd(d);
            QVERIFY(s.ok);
            QCOMPARE(SolarToDate(s.year, s.month, s.day), d);
            // Qt numbers Monday 1 to Sunday 7. Adding one to the value mod 7 gives Sunday 1,
            // Monday 2 and so on to Saturday 7, the numbering SolarDayOfWeek must match.
            QCOMPARE(SolarDayOfWeek(s.year, s.month, s.day), d.dayOfWeek() % 7 + 1);
        }
        quint16 y = 1403, m = 12, dd = 30;
        QVERIFY(SolarToGregorianYmd(y, m, dd));
        QCOMPARE(QDate(y, m, dd), QDate(2025, 3, 20));
        y = 1404; m = 12; dd = 30;
        // 1404 has no Esfand 30, so the conversion fails and the arguments keep their values.
        QVERIFY(!SolarToGregorianYmd(y, m, dd));
        QCOMPARE(y, quint16(1404));
    }

    void parseSolarDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // By default each part must have full width (4, 2 and 2 digits), only ASCII digits count,
        // and both separators must be the same.
        QTest::newRow("slashes") << u"1403/12/30"_qs << true;
        QTest::newRow("dots") << u"1403.01.05"_qs << true;
        QTest::newRow("not leap") << u"1404/12/30"_qs << false;
        QTest::newRow("mixed separators") << u"1403/01-05"_qs << false;
        QTest::newRow("short") << u"1403/1/5"_qs << false;
        QTest::newRow("letters") << u"14a3/01/05"_qs << false;
        QTest::newRow("Persian digits") << u"۱۴۰۳/۰۱/۰۵"_qs << false;
        QTest::newRow("empty") << QString() << false;
        // Only "/", "-", "." or the regional separator divide a date; letters and blanks do not.
        QTest::newRow("letter dividers") << u"1405x03x01"_qs << false;
        QTest::newRow("blank dividers") << u"1405 03 01"_qs << false;
        QTest::newRow("Arabic letter dividers") << u"1405ب03ب01"_qs << false;
        QTest::newRow("dashes") << u"1405-03-01"_qs << true;
    }
    void parseSolarDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(ParseSolarDate(text).ok, ok);
    }

    void parseSolarDateWithShortParts()
    {
        // With the second argument true, surrounding blanks are trimmed and month and day may have
        // one digit. The year must still have four digits, the separators must still match, and
        // every part must be present.
        const SolarYmd d = ParseSolarDate(u" 1405/9/1 "_qs, true);
        QVERIFY(d.ok);
        QCOMPARE((QList<int>{d.year, d.month, d.day}), (QList<int>{1405, 9, 1}));
        QVERIFY(ParseSolarDate(u"1405-09-21"_qs, true).ok);
        for (const QString& bad : {u"1405/9-1"_qs, u"1405/123/1"_qs, u"14051/9/1"_qs, u"1404/12/30"_qs, u"1405//1"_qs,
                                   u"1405x9x1"_qs})
            QVERIFY2(!ParseSolarDate(bad, true).ok, qPrintable(bad));
    }

    void agreesWithTheNowruzTableFrom1700To2100()
    {
        const QMap<int, QDate> nowruz = nowruzTable();
        QVERIFY(nowruz.size() > 400);
        int mismatches = 0;
        QString first;
        // The iterator only moves forward, so the whole 401-year walk is linear in the number of
        // days.
        auto year = nowruz.begin(); // the Solar year d falls in; d only grows
        for (QDate d(1700, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
            // Moves to the last table year whose Nowruz is on or before d, which is the Solar year
            // that d belongs to.
            while (std::next(year) != nowruz.end() && std::next(year).value() <= d)
                ++year;
            // Six months of 31 days, five of 30, then Esfand.
            const qint64 dayOfYear = year.value().daysTo(d);
            // Worked values: dayOfYear 185 gives month 6, day 31 (31 Shahrivar); 186 gives month
            // 7, day 1; 365 gives (365-186)/30 + 7 = 12, day 30, the leap Esfand 30. qMin stops a
            // day past the year's end from reaching month 13.
            const int month = dayOfYear < 186 ? int(dayOfYear / 31) + 1 : qMin(12, int((dayOfYear - 186) / 30) + 7);
            const int day = int(dayOfYear < 186 ? dayOfYear % 31 : dayOfYear - 186 - (month - 7) * 30) + 1;
            const SolarYmd s = DecodeSolarYmd(d);
            if (s.year != year.key() || s.month != month || s.day != day) {
                // Every mismatch is counted, but only the first date is kept for the failure
                // message.
                if (mismatches++ == 0)
                    first = d.toString(Qt::ISODate);
            }
        }
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 days differ, first %2").arg(mismatches).arg(first)));
    }

#if QUILLON_HAVE_ICU
    void nowruzTableAgreesWithIcu()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> persian(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("fa_IR@calendar=persian"), status));
        QVERIFY(U_SUCCESS(status));
        const QMap<int, QDate> nowruz = nowruzTable();
        for (auto it = nowruz.begin(); it != nowruz.end(); ++it) {
            // Noon UTC keeps the instant clear of any day boundary.
            persian->setTime(double(QDateTime(it.value(), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()), status);
            const int y = persian->get(UCAL_YEAR, status);
            // ICU numbers months from 0, so Farvardin comes back as 0 and the +1 lines it up with
            // the table's 1.
            const int m = persian->get(UCAL_MONTH, status) + 1;
            const int day = persian->get(UCAL_DATE, status);
            QVERIFY2(y == it.key() && m == 1 && day == 1, qPrintable(it.value().toString(Qt::ISODate)));
        }
        // ICU calls leave an error in status, so one check after the loop covers every setTime and
        // get.
        QVERIFY(U_SUCCESS(status));
    }

    void agreesWithIcuFrom1700To2100()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> persian(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("fa_IR@calendar=persian"), status));
        QVERIFY(U_SUCCESS(status));
        int mismatches = 0;
        QString first;
        for (QDate d(1700, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
            // Each Gregorian day is checked at its UTC noon, for the same reason as in
            // nowruzTableAgreesWithIcu.
            const UDate noon = (double(QDateTime(d, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()));
            persian->setTime(noon, status);
            const int y = persian->get(UCAL_YEAR, status);
            const int m = persian->get(UCAL_MONTH, status) + 1;
            const int day = persian->get(UCAL_DATE, status);
            const SolarYmd s = DecodeSolarYmd(d);
            if (s.year != y || s.month != m || s.day != day) {
                if (mismatches++ == 0)
                    first = d.toString(Qt::ISODate);
            }
        }
        QVERIFY(U_SUCCESS(status));
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 days differ, first %2").arg(mismatches).arg(first)));
    }
#endif
};

// Builds a QCoreApplication with no GUI and runs every test slot of TestCalendar in declaration
// order.
QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
