// The order-code page driven for real, offscreen, against the in-process sandbox: lookup of a
// reserved order by its code, acceptance, rejection, empty answers and codes holding
// characters that must not leak into the query.
#include "ShopPageArea.h"
#include "app/widgets/ActionButton.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/widgets/AmountEntry.h"
#include "app/ErrorReport.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"
#include "pages/orders/OrderTexts.h"
#include "pages/orders/RezerveNewForm.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace QuillonTest;
using namespace Quillon::OrderTexts;

// One ShopPageArea serves every slot: it is started once in initTestCase, and init clears its
// sandbox before each slot. m_codes is a pool of reserved codes. freshCode takes codes from its
// back, and a test that leaves a code still reserved puts it back at the front.
class TestRezerve : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startState();
    void lookupAndAccept();
    void rejectionKeepsEverything();
    void editedCodeHidesTheOrder();
    void failedSecondLookupLeavesNoOrder_data();
    void failedSecondLookupLeavesNoOrder();
    void emptyAcceptanceAnswer();
    void emptyCodeSendsNothing();
    void codeSentAsOneValue_data();
    void codeSentAsOneValue();
    void secondLookups();
    void escapeReturnsHome();

private:
    TRezerveNewForm* openPage();
    // Object names of the tabs of PageControl1 that VisibleTabs reports, compared against
    // TabSheet3 (the order) and TabSheet4 (the blank page with the code box).
    QStringList visibleTabs(const TRezerveNewForm* page) const { return VisibleTabs(page->PageControl1); }
    QString activeTab(const TRezerveNewForm* page) const { return page->PageControl1->currentWidget()->objectName(); }
    // The sandbox's record of one operation, one entry per query in the form "METHOD body", e.g.
    // "GET acceptCode=AB12cd".
    QStringList queriesOf(const std::string& operation) const { return m_area->shopQueries(operation); }
    // Setting the text alone does not look anything up (editedCodeHidesTheOrder relies on that);
    // the Return key in the code box starts the lookup.
    void lookup(TRezerveNewForm* page, const QString& code);
    // Reserved order codes of the demo shop not used by an earlier test.
    QString freshCode();

    // Destroyed explicitly in cleanupTestCase, after the last slot has run.
    std::unique_ptr<ShopPageArea> m_area;
    // Filled once from the sandbox. Only two codes are accepted for good over the run, in
    // lookupAndAccept and as B in editedCodeHidesTheOrder; the other slots hand theirs back.
    std::vector<std::string> m_codes;
};

void TestRezerve::initTestCase()
{
    m_area = std::make_unique<ShopPageArea>();
    const QString error = m_area->start();
    // start reports failure as a non-empty error text, which is printed with the failed check.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_codes = m_area->session.sandbox.reservedOrderCodes();
    QVERIFY(m_codes.size() >= 6);
}

void TestRezerve::init()
{
    // Faults queued by failNext and the request log would otherwise carry over, and queriesOf
    // would count an earlier slot's queries.
    m_area->session.sandbox.clearFaults();
    m_area->session.sandbox.clearRequests();
}

void TestRezerve::cleanupTestCase()
{
    m_area.reset();
}

TRezerveNewForm* TestRezerve::openPage()
{
    auto* page = TLib::Show<TRezerveNewForm>();
    // Lets the events queued by showing the page run, so the checks see the page's settled
    // starting state.
    QCoreApplication::processEvents();
    return page;
}


void TestRezerve::lookup(TRezerveNewForm* page, const QString& code)
{
    page->checkCodeEdit->setText(code);
    QTest::keyClick(page->checkCodeEdit, Qt::Key_Return);
}

QString TestRezerve::freshCode()
{
    // An empty pool yields an empty code, which the page answers with WrongCode and sends nothing
    // (see emptyCodeSendsNothing).
    if (m_codes.empty())
        return QString();
    const std::string code = m_codes.back();
    m_codes.pop_back();
    return QString::fromStdString(code);
}

// ---------------------------------------------------------------------------------------------

void TestRezerve::startState()
{
    TRezerveNewForm* page = openPage();
    // The host's tab carries the page title; inside the page, the order tab comes first and the
    // blank tab second, without a caption.
    QCOMPARE(m_area->host.tabText(0), RezerveTitle());
    QCOMPARE(page->PageControl1->widget(0), page->TabSheet3);
    QCOMPARE(page->PageControl1->widget(1), page->TabSheet4);
    QCOMPARE(page->PageControl1->tabText(0), OrderTabCaption());
    QCOMPARE(page->PageControl1->tabText(1), QString());
    // At start only the blank tab is shown, and it is the active one.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet4"));
    QCOMPARE(page->aSearchOrderCode->text(), SearchOrderCaption());
    QCOMPARE(page->aCheckOrder->text(), OrderTabCaption());
    QCOMPARE(page->returnButton(), page->ReturnButton);
    // The code box takes any text.
    page->checkCodeEdit->setText(QStringLiteral("a b&c=1"));
    // The box keeps blanks, '&' and '=' as typed; codeSentAsOneValue checks how such text is sent.
    QCOMPARE(page->checkCodeEdit->text(), QStringLiteral("a b&c=1"));
}

void TestRezerve::lookupAndAccept()
{
    const QString code = freshCode();
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    lookup(page, code);
    // A successful lookup raises no dialog, sends exactly one GET carrying the code, and swaps the
    // blank tab for the order tab.
    QVERIFY(answerer.answered().isEmpty());
    QCOMPARE(queriesOf("CheckTicket"), QStringList{QStringLiteral("GET acceptCode=") + code});
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));

    // The twelve boxes: texts as received, amounts grouped.
    const Quillon::ResultTable* t = page->OrderQuery;
    QCOMPARE(t->RecordCount(), 1);
    // Reads row 0 of the lookup's result by column name, as text.
    auto field = [t](const char* name) { return t->ValueOf(0, QString::fromLatin1(name)).toString(); };
    const std::pair<QLineEdit*, QString> asReceived[] = {
        {page->Order.SefareshDahandeh2Edit, field("personFullName")}, {page->Order.ShopName2Edit, field("shopName")},
        {page->Order.Product2Edit, field("productName")},            {page->Order.OrderDate2Edit, field("orderShamsiDate")},
        {page->Order.NumberEdit, field("orderNumber")},
    };
    for (const auto& [box, text] : asReceived) {
        // A non-empty received value keeps the comparison from passing on two empty strings.
        QVERIFY(!text.isEmpty());
        QCOMPARE(box->text(), text);
    }
    const std::pair<QLineEdit*, const char*> grouped[] = {
        {page->Order.PriceEdit, "productPrice"},  {page->Order.SumPriceEdit, "sumPrice"},
        {page->Order.OffUseEdit, "offUse"},       {page->Order.OffPriceEdit, "offPrice"},
        {page->Order.VamPriceEdit, "vamPrice"},   {page->Order.walletPriceEdit, "walletPrice"},
        {page->Order.RemainPriceEdit, "remainPrice"},
    };
    // Each amount box shows the raw value grouped by StringToPrice, e.g. 1500000 as 1, 500 and 000
    // joined by the group separator.
    for (const auto& [box, name] : grouped)
        QCOMPARE(box->text(), TLib::StringToPrice(field(name)));
    QVERIFY(page->Order.SumPriceEdit->text().contains(QLatin1Char(',')));
    // Kept for the acceptance message checked below.
    const QString orderId = field("orderId");

    // Enter in the code box looks up again; it never accepts.
    QTest::keyClick(page->checkCodeEdit, Qt::Key_Return);
    // The second Return makes a second CheckTicket query, while AcceptTicket stays at zero.
    QCOMPARE(queriesOf("CheckTicket").size(), 2);
    QVERIFY(queriesOf("AcceptTicket").isEmpty());

    // Acceptance: the service's message as an Information, then the blank tab with the code
    // box empty and focused.
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CheckOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("AcceptTicket"), QStringList{QStringLiteral("POST acceptCode=") + code});
    // The message is the order id from the lookup, set between fixed words.
    QCOMPARE(answerer.texts(), QStringList{QString::fromUtf8("سفارش شماره ") + orderId + QString::fromUtf8(" تایید شد")});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Information"));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QVERIFY(page->checkCodeEdit->text().isEmpty());
    // After acceptance the page is ready for the next code: blank tab, empty box, focus in the
    // box.
    QCOMPARE(page->window()->focusWidget(), page->checkCodeEdit);

    // The accepted order is no longer reserved: a lookup finds no row.
    answerer.answer(QStringLiteral("bitbtn1"));
    lookup(page, code);
    // value(1) is the second dialog of this slot; the first came from the acceptance.
    QCOMPARE(answerer.texts().value(1), ApiProblem());
    QCOMPARE(answerer.answered()[1].kind, QStringLiteral("Error"));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
}

void TestRezerve::rejectionKeepsEverything()
{
    const QString code = freshCode();
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    lookup(page, code);
    const QString shown = page->Order.SefareshDahandeh2Edit->text();
    // Only the next AcceptTicket gets this answer: HTTP 200, but status false and a message, which
    // the page shows as an Error.
    m_area->session.sandbox.failNext("AcceptTicket", 200, {}, R"({"status":false,"message":"این سفارش قبلا تایید شده است"})");
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CheckOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("AcceptTicket"), QStringList{QStringLiteral("POST acceptCode=") + code});
    QCOMPARE(answerer.texts(), QStringList{QString::fromUtf8("این سفارش قبلا تایید شده است")});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Error"));
    // Everything stays, so the shop can try again.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    QCOMPARE(page->checkCodeEdit->text(), code);
    QCOMPARE(page->Order.SefareshDahandeh2Edit->text(), shown);
    // The acceptance failed, so the code is still reserved and goes back to the pool.
    m_codes.insert(m_codes.begin(), code.toStdString());
}

void TestRezerve::editedCodeHidesTheOrder()
{
    // Order A on screen; the cashier types B. The order tab goes at once, and the acceptance
    // (were it triggered, by its shortcut say) sends nothing: it would accept B unseen.
    const QString a = freshCode();
    const QString b = freshCode();
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    lookup(page, a);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    // setText without Return is enough to take the order tab away.
    page->checkCodeEdit->setText(b);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    answerer.answer(QStringLiteral("bitbtn1"));
    // The action is triggered directly, as a shortcut would trigger it, instead of by clicking the
    // button.
    page->aCheckOrder->trigger();
    QVERIFY(queriesOf("AcceptTicket").isEmpty());
    // value(0) yields an empty entry instead of failing when no dialog appeared, so the check
    // fails cleanly.
    QCOMPARE(answerer.answered().value(0).kind, QStringLiteral("Error"));

    // Typing A back does not bring the order back without a lookup; a lookup of B shows B and
    // the acceptance sends B, the code of the order on screen.
    page->checkCodeEdit->setText(a);
    // The order shown belongs to the last lookup, not to the text in the box, so matching text
    // alone restores nothing.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    lookup(page, b);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CheckOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("AcceptTicket"), QStringList{QStringLiteral("POST acceptCode=") + b});
    // A was never accepted and returns to the pool; B was accepted and is gone.
    m_codes.insert(m_codes.begin(), a.toStdString());
}

void TestRezerve::failedSecondLookupLeavesNoOrder_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A server error with an empty body.
    QTest::newRow("server error") << 500 << QByteArray();
    // HTTP 200 with an empty array: no order found.
    QTest::newRow("empty answer") << 200 << QByteArray("[]");
    // The boxes are filled one after the other; an amount that is no number stops the filling.
    QTest::newRow("broken while filling")
        << 200
        << QByteArray(R"({"orderId":9,"personFullName":"p","shopName":"s","productName":"n",)"
                      R"("orderShamsiDate":"1404/01/01","orderNumber":4,"productPrice":1000,)"
                      R"("sumPrice":"","offUse":0,"offPrice":0,"vamPrice":0,"walletPrice":0,"remainPrice":0})");
}

void TestRezerve::failedSecondLookupLeavesNoOrder()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QString a = freshCode();
    const QString b = freshCode();
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    lookup(page, a);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});

    // The fault applies to the next CheckTicket only, so A's lookup succeeded and only B's fails.
    m_area->session.sandbox.failNext("CheckTicket", status, {}, body.toStdString());
    answerer.answer(QStringLiteral("Enter"));
    lookup(page, b);
    // Each failure raises exactly one dialog, answered with Enter.
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    // No box keeps a value of either order.
    for (QLineEdit* box : page->TabSheet3->findChildren<QLineEdit*>())
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName() + QStringLiteral(": ") + box->text()));

    answerer.answer(QStringLiteral("bitbtn1"));
    // With no order on screen, the acceptance sends nothing.
    page->aCheckOrder->trigger();
    QVERIFY(queriesOf("AcceptTicket").isEmpty());
    // Neither order was accepted, so both codes return to the pool.
    m_codes.insert(m_codes.begin(), {a.toStdString(), b.toStdString()});
}

void TestRezerve::emptyAcceptanceAnswer()
{
    const QString code = freshCode();
    TRezerveNewForm* page = openPage();
    lookup(page, code);
    // An empty array as the acceptance answer.
    m_area->session.sandbox.failNext("AcceptTicket", 200, {}, "[]");
    DialogAnswerer answerer;
    QTest::mouseClick(page->CheckOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("AcceptTicket").size(), 1);
    // That answer raises no dialog and changes nothing: the order tab and the code stay as they
    // were.
    QVERIFY(answerer.answered().isEmpty());
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    QCOMPARE(page->checkCodeEdit->text(), code);
    m_codes.insert(m_codes.begin(), code.toStdString()); // still reserved
}

void TestRezerve::emptyCodeSendsNothing()
{
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    // An empty code is refused before any query: a WrongCode error, and the count below shows no
    // CheckTicket for it.
    lookup(page, QString());
    QCOMPARE(answerer.texts(), QStringList{WrongCode()});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Error"));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});

    // Emptying the box takes the order off the screen; nothing can be accepted then.
    const QString code = freshCode();
    lookup(page, code);
    // Clearing the box hides the order, as editing it does.
    page->checkCodeEdit->clear();
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    answerer.answer(QStringLiteral("bitbtn1"));
    page->aCheckOrder->trigger();
    // The acceptance then reports EmptyOrderCode rather than sending the last looked-up code.
    QCOMPARE(answerer.texts().value(1), EmptyOrderCode());
    QCOMPARE(answerer.answered()[1].kind, QStringLiteral("Error"));
    // The single CheckTicket is the lookup of code; the empty lookup sent nothing.
    QCOMPARE(queriesOf("CheckTicket").size(), 1);
    QVERIFY(queriesOf("AcceptTicket").isEmpty());
    m_codes.insert(m_codes.begin(), code.toStdString());
}

void TestRezerve::codeSentAsOneValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("letters and digits") << QStringLiteral("AB12cd") << QStringLiteral("acceptCode=AB12cd");
    // Form encoding keeps the text one value: '&' becomes %26, '=' becomes %3D and the blank
    // becomes '+', so "orderId=5" cannot turn into a second parameter.
    QTest::newRow("ampersand, equals, blank") << QStringLiteral("12&orderId=5 x")
                                              << QStringLiteral("acceptCode=12%26orderId%3D5+x");
    // Non-Latin letters travel as percent-encoded bytes in the same single value.
    QTest::newRow("persian") << QString::fromUtf8("کد۱") << QStringLiteral("acceptCode=%DA%A9%D8%AF%DB%B1");
}

void TestRezerve::codeSentAsOneValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    TRezerveNewForm* page = openPage();
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    lookup(page, typed);
    // None of these texts is a reserved code, so the sandbox's answer shows as ApiProblem.
    QCOMPARE(queriesOf("CheckTicket"), QStringList{QStringLiteral("GET ") + sent});
    QCOMPARE(answerer.texts(), QStringList{ApiProblem()});

    // The acceptance sends the code of the order found the same way.
    m_area->session.sandbox.failNext(
        "CheckTicket", 200, {},
        R"({"orderId":9,"personFullName":"p","shopName":"s","productName":"n","orderShamsiDate":"1404/01/01",)"
        R"("orderNumber":1,"productPrice":1000,"sumPrice":1000,"offUse":0,"offPrice":0,"vamPrice":0,"walletPrice":0,"remainPrice":0})");
    lookup(page, typed);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CheckOrderButton, Qt::LeftButton);
    // The POST body uses the same encoding as the lookup.
    QCOMPARE(queriesOf("AcceptTicket"), QStringList{QStringLiteral("POST ") + sent});
    // The service read one acceptCode holding the whole text, and found no such order.
    QCOMPARE(answerer.texts().value(1), QString::fromUtf8("سفارشی با این کد یافت نشد"));
}

void TestRezerve::secondLookups()
{
    const QString first = freshCode();
    const QString second = freshCode();
    TRezerveNewForm* page = openPage();
    lookup(page, first);
    lookup(page, second);
    // All twelve boxes now show the second order.
    QCOMPARE(page->Order.SefareshDahandeh2Edit->text(),
             page->OrderQuery->ValueOf(0, QStringLiteral("personFullName")).toString());
    QCOMPARE(page->Order.RemainPriceEdit->text(),
             TLib::StringToPrice(page->OrderQuery->ValueOf(0, QStringLiteral("remainPrice")).toString()));
    // Neither code was accepted.
    m_codes.insert(m_codes.begin(), {first.toStdString(), second.toStdString()});
}

void TestRezerve::escapeReturnsHome()
{
    TRezerveNewForm* page = openPage();
    // The front code is looked up without being taken from the pool.
    lookup(page, QString::fromStdString(m_codes.front()));
    // The host must be the active window for the key event to reach the code box.
    m_area->host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_area->host));
    // Only the requests caused by Escape are checked.
    m_area->session.sandbox.clearRequests();
    QTest::keyClick(page->checkCodeEdit, Qt::Key_Escape);
    // Polled until the host's current page is the main menu, since the switch may not happen at
    // once.
    QTRY_VERIFY(qobject_cast<TMainMenuForm*>(Quillon::PageHost::instance().currentPage()));
    QVERIFY(queriesOf("AcceptTicket").isEmpty());
}

QTEST_MAIN(TestRezerve)
#include "tst_rezerve.moc"
