// Closing the cash drawer: the figures (over, short, exact, and amounts past the 64-bit range
// refused), the closing number counting up per shop in one settings home, the dialog as the
// cashier uses it, its slip saved as PDF and read back with pdftotext, and the day report's
// "بستن صندوق" button, which only today's report of one day carries.
//
// Expected paper texts are spelled out as literals ("۱٬۲۵۰٬۰۰۰") rather than built with the
// program's own helpers, so a wrong digit or separator there fails here too.
#include "DialogAnswerer.h"
#include "ScriptedServer.h"
#include "PdfText.h"
#include "TestSupport.h"

#include "app/PageHost.h"
#include "app/Startup.h"
#include "app/paper/PaperDocument.h"
#include "core/AmountFormat.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/SolarUtl.h"
#include "pages/dayreport/DayReportForm.h"
#include "pages/dayreport/DrawerClose.h"
#include "pages/dayreport/DrawerCloseDocument.h"
#include "pages/dayreport/DrawerCloseForm.h"
#include "service/QuillonError.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QtTest>

#include <limits>

using namespace QuillonTest;
using namespace Quillon;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

QByteArray dayPage(const QByteArray& rows) { return "{\"data\":[" + rows + "]}"; }

// One final order of the day with 1,250,000 paid at the shop, and two cash receipts.
const QByteArray kOrders =
    dayPage(R"({"orderId":7,"productName":"عینک","sazmanName":"آب","orderShamsiDate":"1405/09/21",
  "orderTime":"10:00","sumProductPrice":2000000,"sumMyPrice":1800000,"payInShop":1250000,"notPayInShop":550000})");
const QByteArray kCash = dayPage(R"({"transactionId":1,"orderId":7,"amount":1000000,"time":"10:01"},
  {"transactionId":2,"orderId":7,"amount":250000,"time":"10:02"})");

} // namespace

class TestDrawer : public QObject {
    Q_OBJECT
    TempSettingsHome m_home;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        ConfigureApplication();
        QVERIFY(m_dir.isValid());
        // Setup installs poppler-utils here; a Windows run without it skips the read-backs only.
#ifdef Q_OS_LINUX
        QVERIFY2(HavePdfText(), "pdftotext (poppler-utils) is needed");
#endif
    }

    void figures_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("counted");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("balance");
        QTest::addColumn<qint64>("gap");
        QTest::newRow("over") << qint64(1'250'000) << qint64(1'300'000) << true << int(DrawerBalance::Over)
                              << qint64(50'000);
        QTest::newRow("short") << qint64(1'250'000) << qint64(1'000'000) << true << int(DrawerBalance::Short)
                               << qint64(250'000);
        QTest::newRow("exact") << qint64(1'250'000) << qint64(1'250'000) << true << int(DrawerBalance::Exact)
                               << qint64(0);
        QTest::newRow("nothing expected") << qint64(0) << qint64(kMax) << true << int(DrawerBalance::Over) << kMax;
        QTest::newRow("negative expected") << qint64(-5) << qint64(0) << true << int(DrawerBalance::Over) << qint64(5);
        QTest::newRow("difference past the top") << qint64(-1) << kMax << false << 0 << qint64(0);
        QTest::newRow("difference at the bottom") << kMax << qint64(-1) << false << 0 << qint64(0);
        QTest::newRow("size of the minimum") << qint64(0) << kMin << false << 0 << qint64(0);
    }
    void figures()
    {
        QFETCH(qint64, expected);
        QFETCH(qint64, counted);
        QFETCH(bool, fits);
        if (!fits) {
            QCOMPARE(FailureOf([&] { DrawerFiguresOf(expected, counted, 3); }), DrawerTexts::AmountTooLarge());
            return;
        }
        QFETCH(int, balance);
        QFETCH(qint64, gap);
        const DrawerFigures f = DrawerFiguresOf(expected, counted, 3);
        QCOMPARE(int(f.balance()), balance);
        QCOMPARE(f.gap(), gap);
        QCOMPARE(f.difference, counted - expected);
        QCOMPARE(f.cashReceipts, 3);
    }

    void countedCash()
    {
        QCOMPARE(CountedCashOf(u"1,250,000"_qs), std::optional<qint64>(1'250'000));
        QCOMPARE(CountedCashOf(u"9,223,372,036,854,775,807"_qs), std::optional<qint64>(kMax));
        QCOMPARE(CountedCashOf(QString()), std::nullopt);
        QCOMPARE(FailureOf([] { CountedCashOf(u"9,223,372,036,854,775,808"_qs); }), DrawerTexts::AmountTooLarge());
    }

    // Two closings of one shop count 1, 2; another shop starts at 1; the last closing comes
    // back whole, amounts past 2^53 included.
    void closingNumberCountsUp()
    {
        TempSettingsHome home;
        const QString shopA = DrawerShopKey(u"12"_qs, u"کلینیک آوا"_qs);
        const QString shopB = DrawerShopKey(QString(), u"کلینیک آوا"_qs);
        QVERIFY(shopA != shopB);
        QVERIFY(!LastDrawerClosing(shopA));

        DrawerClosing first;
        first.at = QDateTime(QDate(2026, 12, 12), QTime(18, 30));
        first.cashier = u"رضا نوری"_qs;
        first.figures = DrawerFiguresOf(1'250'000, 1'250'000, 2);
        RecordDrawerClosing(shopA, first);
        QCOMPARE(first.number, 1);

        DrawerClosing second;
        second.at = QDateTime(QDate(2026, 12, 13), QTime(19, 5));
        second.cashier = u"رضا نوری"_qs;
        second.figures = DrawerFiguresOf(9'007'199'254'740'993, 9'007'199'254'740'000, 5);
        RecordDrawerClosing(shopA, second);
        QCOMPARE(second.number, 2);

        DrawerClosing other;
        other.at = second.at;
        other.figures = DrawerFiguresOf(0, 0, 0);
        RecordDrawerClosing(shopB, other);
        QCOMPARE(other.number, 1);

        const std::optional<DrawerClosing> last = LastDrawerClosing(shopA);
        QVERIFY(last);
        QCOMPARE(last->number, 2);
        QCOMPARE(last->at, second.at);
        QCOMPARE(last->cashier, second.cashier);
        QCOMPARE(last->figures.expected, 9'007'199'254'740'993);
        QCOMPARE(last->figures.counted, 9'007'199'254'740'000);
        QCOMPARE(last->figures.difference, -993);
        QCOMPARE(last->figures.cashReceipts, 5);

        // A record that cannot be read counts as none rather than stopping the close.
        TLib::SaveSetting(u"DrawerClose/"_qs + shopA, u"{broken"_qs);
        QVERIFY(!LastDrawerClosing(shopA));
    }

    // The dialog as the cashier uses it, then its slip on the roll and on A4, read back.
    void dialogAndSlip_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("difference"); // on the screen
        QTest::addColumn<QString>("colour"); // of the difference on the screen
        QTest::addColumn<QString>("paper"); // the difference on paper: its label|its amount
        QTest::addColumn<QString>("counted"); // on paper
        QTest::newRow("over") << u"1300 "_qs << u"50,000 (اضافه)"_qs << u"#1b7f2a"_qs << u"اضافه صندوق|۵۰٬۰۰۰"_qs
                              << u"۱٬۳۰۰٬۰۰۰"_qs;
        QTest::newRow("short") << u"1  "_qs << u"250,000 (کسری)"_qs << u"#c00000"_qs << u"کسری صندوق|۲۵۰٬۰۰۰"_qs
                               << u"۱٬۰۰۰٬۰۰۰"_qs;
        QTest::newRow("exact") << u"1250 "_qs << u"0 (برابر)"_qs << QString() << u"صندوق برابر است|۰"_qs
                               << u"۱٬۲۵۰٬۰۰۰"_qs;
    }
    void dialogAndSlip()
    {
        QFETCH(QString, typed);
        QFETCH(QString, difference);
        QFETCH(QString, colour);
        QFETCH(QString, paper);
        QFETCH(QString, counted);
        LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};
        TempSettingsHome home;
        const QString key = DrawerShopKey(u"12"_qs, QString());

        // A closing recorded before: its number goes on, and the dialog shows it.
        DrawerClosing before;
        before.at = QDateTime(QDate(2026, 12, 12), QTime(18, 30));
        before.figures = DrawerFiguresOf(100, 100, 1);
        RecordDrawerClosing(key, before);

        TDrawerCloseForm dialog(1'250'000, 2, key, u"کلینیک آوا"_qs, u"رضا نوری"_qs);
        QCOMPARE(dialog.ExpectedLabel->text(), u"1,250,000"_qs);
        QVERIFY2(dialog.LastClosingLabel->text().contains(u"شماره 1"_qs), qPrintable(dialog.LastClosingLabel->text()));
        QVERIFY(!dialog.aPrint->isEnabled());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Nothing typed: Enter is refused with one message, nothing recorded.
        {
            DialogAnswerer answerer;
            answerer.answer(u"bitbtn1"_qs);
            QTest::keyClick(dialog.CountedEdit, Qt::Key_Return);
            QCOMPARE(answerer.texts(), QStringList{DrawerTexts::CountedMissing()});
            QVERIFY(!dialog.closing());
        }
        QTest::keyClicks(dialog.CountedEdit, typed);
        QCOMPARE(dialog.DifferenceLabel->text(), difference);
        QCOMPARE(dialog.DifferenceLabel->styleSheet().contains(u"color"_qs), !colour.isEmpty());
        QVERIFY(dialog.DifferenceLabel->styleSheet().contains(colour));

        QTest::keyClick(dialog.CountedEdit, Qt::Key_Return);
        QVERIFY(dialog.closing());
        QVERIFY(dialog.isVisible());
        const DrawerClosing closing = *dialog.closing();
        QCOMPARE(closing.number, 2);
        QCOMPARE(closing.figures.expected, 1'250'000);
        QVERIFY(dialog.CountedEdit->isReadOnly());
        QVERIFY(dialog.aPrint->isEnabled());
        QVERIFY(!dialog.aRecord->isEnabled());
        QCOMPARE(LastDrawerClosing(key)->number, 2);
        QCOMPARE(LastDrawerClosing(key)->figures.counted, closing.figures.counted);

        for (const PaperLayout layout : {PaperLayout::Roll80, PaperLayout::A4}) {
            const QString pdf = m_dir.filePath(
                u"drawer-%1-%2.pdf"_qs.arg(QString::fromLatin1(QTest::currentDataTag())).arg(int(layout)));
            QVERIFY(SaveDocumentAsPdf(DrawerCloseDocument(closing), layout, pdf));
            if (!HavePdfText())
                continue;
            const QString text = PdfText(pdf);
            const QStringList difference = paper.split(u'|');
            for (const QString& expected : {u"۱٬۲۵۰٬۰۰۰"_qs, counted, difference[0], difference[1], u"رضا نوری"_qs,
                                            u"کلینیک آوا"_qs, u"بستن صندوق"_qs,
                                            // the Solar date and the time, in either order
                                            DrawerTexts::Moment(closing.at, true).section(u' ', 0, 0),
                                            DrawerTexts::Moment(closing.at, true).section(u' ', 1, 1)})
                QVERIFY2(text.contains(expected), qPrintable(expected + u"\n--- not in ---\n"_qs + text));
            // Only the balance that applies.
            for (const QString& other : {u"اضافه صندوق"_qs, u"کسری صندوق"_qs, u"صندوق برابر است"_qs})
                QCOMPARE(text.contains(other), other == difference[0]);
            // The number and the receipts' count, each on its own line.
            QVERIFY2(text.contains(QRegularExpression(u"(^|\\s)۲(\\s|$)"_qs)), qPrintable(text));
            QVERIFY2(text.contains(u"رایانه"_qs), qPrintable(text));
        }
    }

#ifndef Q_OS_WIN
    // Settings that cannot be written: the closing is refused with a message and no number is
    // used up; the cashier can try again.
    void closingThatCannotBeKept()
    {
        TempSettingsHome home;
        QFile blocker(home.path() + u"/Nurvexa"_qs); // a file where the settings folder must go
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TDrawerCloseForm dialog(1'000, 1, DrawerShopKey(u"3"_qs, QString()), QString(), QString());
        dialog.CountedEdit->setText(u"1000"_qs);
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        dialog.aRecord->trigger();
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(answerer.answered()[0].kind, u"Error"_qs);
        QVERIFY(!dialog.closing());
        QVERIFY(!dialog.CountedEdit->isReadOnly());
        QVERIFY(!dialog.aPrint->isEnabled());
        QVERIFY(dialog.aRecord->isEnabled());
    }
#endif

    // The report page offers the close on today's report of one day only; the close counts
    // against a fresh fetch, with the cash paid at the shop as what the drawer should hold.
    void dayReportButton()
    {
        ScriptedServer server;
        QVERIFY(server.isRunning());
        QTabWidget host;
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        PageHost::instance().setArea(&host, sheet);
        ResetSession();
        Session().BaseUrl = server.baseUrl();
        Session().AccessToken = u"tok"_qs;
        Session().TodayDate = u"1405/09/21"_qs;
        Session().ShopId = u"12"_qs;
        Session().ShopName = u"کلینیک آوا"_qs;
        Session().UserName = u"رضا نوری"_qs;
        SolarDatePicker::SetTodaySource([] { return SolarUtl::SolarToDate(1405, 9, 21); });

        server.enqueue(200, kOrders);
        server.enqueue(200, dayPage("")); // the report asks past a short page of its larger size
        server.enqueue(200, kCash);
        auto* form = TLib::Show<TDayReportForm>();
        QVERIFY(form->report());
        QVERIFY(form->aCloseDrawer->isVisible());

        // Opening the close fetches again: an order made since counts.
        server.enqueue(200, dayPage(R"({"orderId":7,"payInShop":1250000,"orderShamsiDate":"1405/09/21"},
                                        {"orderId":8,"payInShop":100000,"orderShamsiDate":"1405/09/21"})"));
        server.enqueue(200, dayPage(""));
        server.enqueue(200, kCash);
        QString expectedShown, receiptsShown;
        DialogAnswerer answerer;
        answerer.answer(u"Esc"_qs, [&](QWidget* w) {
            if (auto* dialog = qobject_cast<TDrawerCloseForm*>(w)) {
                expectedShown = dialog->ExpectedLabel->text();
                receiptsShown = dialog->CashReceiptsLabel->text();
                dialog->CountedEdit->setText(u"1350000"_qs);
                dialog->aRecord->trigger();
            }
        });
        form->aCloseDrawer->trigger();
        QVERIFY(WaitFor([&] { return answerer.idle(); }));
        QCOMPARE(expectedShown, TLib::StringToPrice(u"1350000"_qs)); // grouped with the user's separator
        QCOMPARE(receiptsShown, u"2"_qs);
        // Kept under the signed-in shop's id, with the cashier from the user information.
        const std::optional<DrawerClosing> kept = LastDrawerClosing(DrawerShopKey(u"12"_qs, QString()));
        QVERIFY(kept);
        QCOMPARE(kept->figures.expected, 1'350'000);
        QCOMPARE(kept->figures.difference, 0);
        QCOMPARE(kept->cashier, u"رضا نوری"_qs);
        QCOMPARE(kept->shopName, u"کلینیک آوا"_qs);

        // A range, or another day, has no close.
        form->DateEdit1->setText(u"1405/09/20"_qs);
        server.enqueue(200, kOrders);
        server.enqueue(200, dayPage(""));
        server.enqueue(200, kCash);
        form->aRefresh->trigger();
        QVERIFY(form->report());
        QVERIFY(!form->aCloseDrawer->isVisible());
        form->DateEdit2->setText(u"1405/09/20"_qs);
        server.enqueue(200, dayPage({}));
        server.enqueue(200, dayPage({}));
        form->aRefresh->trigger();
        QVERIFY(form->report());
        QVERIFY(!form->aCloseDrawer->isVisible());

        SolarDatePicker::SetTodaySource({});
        PageHost::instance().setArea(nullptr, nullptr);
    }
};

QTEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
