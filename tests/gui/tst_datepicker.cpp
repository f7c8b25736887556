// The Solar date picker: picking days, navigation across month and year ends, the typed text
// kept as typed, the invalid-date message, and weekday columns against src/calendar.
#include <QtTest>

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "app/MessageDialog.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

using Quillon::SolarCalendarPopup;
using Quillon::SolarDatePicker;
using Quillon::SolarDay;
using Quillon::SolarMonthView;

class TestDatePicker : public QObject {
    Q_OBJECT

private:
    // Runs one step of a pick script on an open picker: "dbl:<day>" double-clicks a day,
    // "click:<day>" clicks it, "key:<name>" presses a key, "menu:<month>" chooses a month
    // from the month menu, "button:<name>" presses a navigation button.
    static void runStep(SolarDatePicker& picker, const QString& step)
    {
        // Every step works on an open picker; with no popup the step fails here.
        SolarCalendarPopup* popup = picker.popup();
        QVERIFY(popup);
        SolarMonthView* view = popup->monthView();
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        // section with start 1 and no end takes everything after the first colon.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (kind == u"dbl" || kind == u"click") {
            // A day outside the shown month has an empty rect, so a step naming a wrong day fails
            // here instead of clicking somewhere else.
            const QRect r = view->dayRect(arg.toInt());
            QVERIFY2(!r.isEmpty(), qPrintable(step));
            if (kind == u"dbl")
                QTest::mouseDClick(view, Qt::LeftButton, {}, r.center());
            else
                QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
        } else if (kind == u"key") {
            // Step key names mapped to Qt keys; an unknown name fails the step below.
            static const QHash<QString, Qt::Key> keys = {
                {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("End"), Qt::Key_End},
                {QStringLiteral("Home"), Qt::Key_Home}, {QStringLiteral("Left"), Qt::Key_Left},
                {QStringLiteral("Right"), Qt::Key_Right}, {QStringLiteral("Up"), Qt::Key_Up},
                {QStringLiteral("Down"), Qt::Key_Down}, {QStringLiteral("PageDown"), Qt::Key_PageDown},
                {QStringLiteral("PageUp"), Qt::Key_PageUp}};
            QVERIFY2(keys.contains(arg), qPrintable(step));
            QTest::keyClick(view, keys.value(arg));
        } else if (kind == u"menu") {
            const QList<QAction*> actions = popup->monthMenu()->actions();
            // The menu must hold the twelve months in order: entry n is at index n - 1 and carries
            // that month's trimmed name.
            QCOMPARE(actions.size(), 12);
            QAction* action = actions.at(arg.toInt() - 1);
            QCOMPARE(action->text(), SolarUtl::MonthName(arg.toInt()).trimmed());
            action->trigger();
        } else if (kind == u"button") {
            // Buttons are found by object name, such as nextYearButton, so renaming one breaks the
            // pick scripts.
            auto* button = popup->findChild<QToolButton*>(arg);
            QVERIFY2(button, qPrintable(step));
            button->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private slots:
    void initTestCase()
    {
        // The whole application is right to left, which the arrow-key rows and the weekday column
        // order rely on.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void cleanup()
    {
        // Restoring the real today after every row keeps one row's pinned date from leaking into
        // the next test.
        SolarDatePicker::SetTodaySource({});
    }

    void picksDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("initialText");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shownAtOpen"); // the day selected when the calendar opens
        QTest::addColumn<QString>("expected");

        const QDate leapEnd(2025, 3, 20); // 1403/12/30, the 30th day of a leap Esfand
        const QString s1403 = QStringLiteral("1403/12/30");
        QTest::newRow("empty opens today, double click picks it")
            << leapEnd << QString() << QStringList{QStringLiteral("dbl:30")} << s1403 << s1403;
        QTest::newRow("double click another day of the leap Esfand")
            << leapEnd << QString() << QStringList{QStringLiteral("dbl:1")} << s1403 << QStringLiteral("1403/12/01");
        QTest::newRow("click then Enter")
            << leapEnd << QString() << QStringList{QStringLiteral("click:17"), QStringLiteral("key:Enter")} << s1403
            << QStringLiteral("1403/12/17");
        QTest::newRow("leap Esfand ends on 30")
            << leapEnd << QStringLiteral("1403/12/05") << QStringList{QStringLiteral("key:End"), QStringLiteral("key:Enter")}
            << QStringLiteral("1403/12/05") << s1403;
        QTest::newRow("non-leap Esfand ends on 29")
            << leapEnd << QStringLiteral("1404/12/05") << QStringList{QStringLiteral("key:End"), QStringLiteral("key:Enter")}
            << QStringLiteral("1404/12/05") << QStringLiteral("1404/12/29");
        QTest::newRow("non-leap Esfand double click")
            << QDate(2026, 3, 20) << QString() << QStringList{QStringLiteral("dbl:29")} << QStringLiteral("1404/12/29")
            << QStringLiteral("1404/12/29");
        // In right-to-left Left moves to the next day, from 1403/12/30 across the year end to
        // 1404/01/01.
        QTest::newRow("left arrow goes forward over the year end")
            << leapEnd << QString() << QStringList{QStringLiteral("key:Left"), QStringLiteral("key:Enter")} << s1403
            << QStringLiteral("1404/01/01");
        QTest::newRow("right arrow goes back")
            << leapEnd << QStringLiteral("1404/01/01") << QStringList{QStringLiteral("key:Right"), QStringLiteral("key:Enter")}
            << QStringLiteral("1404/01/01") << s1403;
        // Down adds seven days: from day 30 of a 30-day Esfand that is 1404/01/07.
        QTest::newRow("down arrow is a week")
            << leapEnd << QString() << QStringList{QStringLiteral("key:Down"), QStringLiteral("key:Enter")} << s1403
            << QStringLiteral("1404/01/07");
        // Mehr has 30 days, so the 31st of the month before is clamped to 1403/07/30.
        QTest::newRow("page down keeps the day within the month")
            << leapEnd << QStringLiteral("1403/06/31") << QStringList{QStringLiteral("key:PageDown"), QStringLiteral("key:Enter")}
            << QStringLiteral("1403/06/31") << QStringLiteral("1403/07/30");
        QTest::newRow("month from the menu")
            << leapEnd << QStringLiteral("1403/01/15") << QStringList{QStringLiteral("menu:7"), QStringLiteral("dbl:3")}
            << QStringLiteral("1403/01/15") << QStringLiteral("1403/07/03");
        // One year on from 30 Esfand 1403 lands in a common year whose Esfand ends on the 29th.
        QTest::newRow("next year from leap 30 Esfand")
            << leapEnd << QString() << QStringList{QStringLiteral("button:nextYearButton"), QStringLiteral("key:Enter")} << s1403
            << QStringLiteral("1404/12/29");
        // The previous year from 1403/01/10 gives 1402/01/10, then the previous month crosses back
        // into 1401/12/10.
        QTest::newRow("previous year and month")
            << leapEnd << QStringLiteral("1403/01/10")
            << QStringList{QStringLiteral("button:prevYearButton"), QStringLiteral("button:prevMonthButton"), QStringLiteral("key:Enter")}
            << QStringLiteral("1403/01/10") << QStringLiteral("1401/12/10");
        // A short typed date is read and written back padded to four, two and two digits.
        QTest::newRow("short typed date opens at that day")
            << leapEnd << QStringLiteral("1403/1/5") << QStringList{QStringLiteral("key:Enter")} << QStringLiteral("1403/01/05")
            << QStringLiteral("1403/01/05");
        // Persian digits and dots are read; the picked date is written with ASCII digits and
        // slashes.
        QTest::newRow("regional separator and Persian digits are read")
            << leapEnd << QStringLiteral("۱۴۰۵.۰۹.۱۹") << QStringList{QStringLiteral("key:Enter")} << QStringLiteral("1405/09/19")
            << QStringLiteral("1405/09/19");
    }

    void picksDay()
    {
        QFETCH(QDate, today);
        QFETCH(QString, initialText);
        QFETCH(QStringList, steps);
        QFETCH(QString, shownAtOpen);
        QFETCH(QString, expected);

        SolarDatePicker::SetTodaySource([today] { return today; });
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* picker = new SolarDatePicker(&window);
        picker->setText(initialText);
        window.resize(300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy is attached before the calendar opens, so exactly the one pick made by the steps
        // is counted.
        QSignalSpy picked(picker, &SolarDatePicker::datePicked);

        QTest::mouseClick(picker->calendarButton(), Qt::LeftButton);
        QTRY_VERIFY(picker->isPopupVisible());
        SolarMonthView* view = picker->popup()->monthView();
        const SolarDay open = view->selectedDay();
        QCOMPARE(SolarUtl::SolarYmdToString(quint16(open.year), quint16(open.month), quint16(open.day), QLatin1Char('/')), shownAtOpen);
        const SolarUtl::SolarYmd t = SolarUtl::DecodeSolarYmd(today);
        // The view's today must be the pinned date decoded through SolarUtl, so the view takes
        // today from the injected source.
        QCOMPARE(view->today(), (SolarDay{t.year, t.month, t.day}));
        // The month button and year label follow the shown month.
        QCOMPARE(picker->popup()->monthButton()->text(), SolarUtl::MonthName(open.month).trimmed());

        for (const QString& step : steps) {
            runStep(*picker, step);
            // A failing QVERIFY inside runStep returns only from runStep, so the loop has to check
            // and stop here.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(picker->text(), expected);
        QVERIFY(!picker->isPopupVisible());
        // The pick must emit datePicked once, carrying the same text the box now shows.
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), expected);
    }

    void escapeLeavesText()
    {
        QWidget window;
        auto* picker = new SolarDatePicker(&window);
        picker->setText(QStringLiteral("1403/05/06"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->showCalendar();
        QTRY_VERIFY(picker->isPopupVisible());
        // Down moves the selection first, so Escape is shown to discard a changed selection rather
        // than an untouched one.
        QTest::keyClick(picker->popup()->monthView(), Qt::Key_Down);
        QTest::keyClick(picker->popup()->monthView(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isPopupVisible());
        QCOMPARE(picker->text(), QStringLiteral("1403/05/06"));
    }

    void invalidTextShowsMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("month 13") << QStringLiteral("1403/13/01");
        QTest::newRow("30 Esfand of a common year") << QStringLiteral("1404/12/30");
        QTest::newRow("day 0") << QStringLiteral("1403/05/00");
        QTest::newRow("letters") << QStringLiteral("abc");
        // Only a four-digit year with one divider used throughout and nothing before or after the
        // date is read; each row breaks one of those rules.
        QTest::newRow("two-digit year") << QStringLiteral("03/12/30");
        QTest::newRow("mixed separators") << QStringLiteral("1403/12-01");
        QTest::newRow("trailing text") << QStringLiteral("1403/12/01x");
        QTest::newRow("digits without dividers") << QStringLiteral("14031201");
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("blank before a date") << QStringLiteral(" 1403/12/01");
        QTest::newRow("letters as dividers") << QStringLiteral("1403x12x01");
        QTest::newRow("blanks as dividers") << QStringLiteral("1403 12 01");
    }

    void invalidTextShowsMessage()
    {
        QFETCH(QString, text);
        QWidget window;
        auto* picker = new SolarDatePicker(&window);
        picker->setText(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QuillonTest::DialogAnswerer answerer;
        // Set up before the click so the message is answered when it appears; the check after the
        // click requires its unexpected count to stay 0.
        answerer.answer(QStringLiteral("bitbtn1"));
        QTest::mouseClick(picker->calendarButton(), Qt::LeftButton);
        QCOMPARE(answerer.unexpected(), 0);
        // The exact message text is compared, so any change to its wording fails this test.
        QCOMPARE(answerer.texts(), QStringList{QStringLiteral(".تاريخ وارد شده معتبر نمیباشد، لطفاً تاريخ صحيح را وارد نمائيد")});
        QVERIFY(!picker->isPopupVisible());
        QCOMPARE(picker->text(), text); // left as typed
    }

    void typedTextIsKeptAndYearSelectedOnFocus()
    {
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* picker = new SolarDatePicker(&window);
        picker->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The text box stays left to right although the application is right to left, so typed
        // dates read with the year first at the left.
        QCOMPARE(picker->lineEdit()->layoutDirection(), Qt::LeftToRight);
        QVERIFY(picker->text().isEmpty());

        // No mask, no dividers added, nothing completed or checked on leaving.
        picker->setFocus();
        // Seven digits with no dividers are neither masked nor completed, and leaving the box does
        // not change them.
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("1403125"));
        QCOMPARE(picker->text(), QStringLiteral("1403125"));
        other->setFocus();
        QCOMPARE(picker->text(), QStringLiteral("1403125"));

        picker->setText(QStringLiteral("1405/09/19"));
        // Entering by Tab selects the year part of the date.
        picker->lineEdit()->setFocus(Qt::TabFocusReason);
        QCOMPARE(picker->lineEdit()->selectedText(), QStringLiteral("1405"));
        other->setFocus();
        // A click near the right end, away from the year, must also end with the year selected;
        // QTRY_COMPARE waits for that.
        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton, {}, QPoint(picker->lineEdit()->width() - 4, 8));
        QTRY_COMPARE(picker->lineEdit()->selectedText(), QStringLiteral("1405"));
    }

    // Every day of two whole years sits under the column of its weekday, in order, and the
    // column's title is the first letter of that weekday's name.
    void weekdayColumnsAgreeWithCalendar()
    {
        SolarMonthView view;
        view.setLayoutDirection(Qt::RightToLeft);
        // The size hint gives every day cell a non-empty rect, which dayRect and dayAt below
        // depend on.
        view.resize(view.sizeHint());
        // 1 Farvardin 1403 (20 March 2024) was a Wednesday.
        QCOMPARE(SolarUtl::SolarDayOfWeek(1403, 1, 1), 4);
        for (int year : {1403, 1404}) {
            for (int month = 1; month <= 12; ++month) {
                view.setSelectedDay({year, month, 1});
                const int length = SolarUtl::MonthLength(SolarUtl::CalendarKind::Solar, quint16(year), quint16(month));
                // The day after a month's last day has no cell, so month lengths in the view match
                // SolarUtl.
                QVERIFY(view.dayRect(length + 1).isEmpty());
                int previousRow = 0, previousColumn = -1;
                for (int day = 1; day <= length; ++day) {
                    const QString where = QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(day);
                    int row = -1, column = -1;
                    QVERIFY2(view.cellOfDay(day, &row, &column), qPrintable(where));
                    const int dayOfWeek = SolarUtl::SolarDayOfWeek(quint16(year), quint16(month), quint16(day));
                    QVERIFY2(SolarMonthView::weekdayOfColumn(column) == dayOfWeek, qPrintable(where));
                    QVERIFY2(SolarMonthView::columnTitle(column) == SolarUtl::WeekdayName(dayOfWeek).left(1), qPrintable(where));
                    // Consecutive days fill a row and wrap to the next one after Friday.
                    if (day > 1)
                        QVERIFY2(column == (previousColumn + 1) % 7 && row == previousRow + (column == 0 ? 1 : 0), qPrintable(where));
                    previousRow = row;
                    previousColumn = column;
                    // What is painted there is what a click there selects; Saturday is at the right.
                    const QRect r = view.dayRect(day);
                    QVERIFY2(view.dayAt(r.center()) == day, qPrintable(where));
                    // Within a row an earlier day lies further right, so its left edge is greater.
                    if (column > 0 && day > 1)
                        QVERIFY2(view.dayRect(day - 1).left() > r.left(), qPrintable(where));
                }
            }
        }
    }
};

QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
