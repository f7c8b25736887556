// The new-order page driven for real, offscreen, against the in-process sandbox: lookup,
// product kinds, invoice preview and acceptance code, registration, cash question, payment,
// deletion and the reset, with the exact requests the service receives.
#include "ShopPageArea.h"
#include "app/widgets/ActionButton.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/widgets/AmountEntry.h"
#include "app/MessageDialog.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"
#include "calendar/SolarUtl.h"
#include "pages/orders/LostRegistration.h"
#include "pages/orders/OrderNewForm.h"
#include "pages/orders/OrderTexts.h"
#include "service/AccountApi.h"
#include "service/ApiClient.h"
#include "service/HttpTransport.h"
#include "service/ResultTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace QuillonTest;
using namespace Quillon::OrderTexts;
namespace sb = halvora::sandbox;

namespace {

// Builds a QString from a UTF-8 literal; used for the non-ASCII texts the page shows.
QString q(const char* s) { return QString::fromUtf8(s); }

// Error reports carry the application title, while the page's own messages do not. Tests compare
// titles against this to tell the two kinds of dialog apart.
QString errorReportTitle() { return Quillon::ApplicationTitle(); }

} // namespace

// One shop page area is started for the whole run and its sandbox keeps state, such as registered
// orders, across tests. init() clears only the injected faults and the request log, and each test
// opens a fresh order page.
class TestOrderNew : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startState();
    void mobileValidation_data();
    void mobileValidation();
    void lookupWithoutSingleBuyer();
    void failedLookupKeepsTab();
    void productKindSwitch();
    void shopWithoutProducts();
    void nothingToPreview();
    void fullOrder_data();
    void fullOrder();
    void wrongCodeSendsNothing_data();
    void wrongCodeSendsNothing();
    void acceptCodeAnswers_data();
    void acceptCodeAnswers();
    void previewWithoutRow();
    void registrationFailures();
    void finishAnswers_data();
    void finishAnswers();
    void deletion();
    void escapeReturnsHomeAndCodeSurvives();
    void repeatedEnterConfirmsNothing_data();
    void repeatedEnterConfirmsNothing();
    void nextBuyerStartsEmpty();
    void mistypedNumberOrdersForNobody_data();
    void mistypedNumberOrdersForNobody();
    void lostRegistrationIsSettled_data();
    void lostRegistrationIsSettled();
    void lostRegistrationMatching_data();
    void lostRegistrationMatching();

private:
    TOrderNewForm* openPage();
    // Names of the tabs currently shown; the page shows one tab at a time, so the list has a
    // single name in every check here.
    QStringList visibleTabs(const TOrderNewForm* page) const { return VisibleTabs(page->PageControl1); }
    // The active tab, identified by its object name.
    QString activeTab(const TOrderNewForm* page) const { return page->PageControl1->currentWidget()->objectName(); }
    // The requests the sandbox logged for one operation, each as method and query, for example
    // "GET mobile=" followed by the number.
    QStringList queriesOf(const std::string& operation) const { return m_area->shopQueries(operation); }
    // Puts the number in the mobile box and presses Return there, which is what starts a lookup.
    void lookup(TOrderNewForm* page, const QString& mobile);
    void pickProduct(TOrderNewForm* page, int index);
    // From a fresh page to the invoice tab: lookup of mobile, the first fixed product with a
    // count of two, the code sent and its message answered.
    TOrderNewForm* reachInvoice(const QString& mobile, int countIndex = 1);
    // Goes one step past reachInvoice by registering with the code the page expects, and warns if
    // the order tab is not reached.
    TOrderNewForm* reachOrderTab(const QString& mobile);
    // The id and product of the reserved order with the highest id; empty texts with none.
    std::pair<QString, QString> newestReservedOrder();

    // Created in initTestCase and released in cleanupTestCase, so every test shares the same
    // signed-in area.
    std::unique_ptr<ShopPageArea> m_area;
};

void TestOrderNew::initTestCase()
{
    // start() returns an error text; an empty text means the area is ready.
    m_area = std::make_unique<ShopPageArea>();
    const QString error = m_area->start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOrderNew::init()
{
    // A fault injected with failNext but left unused by one test must not hit the next test's
    // request.
    m_area->session.sandbox.clearFaults();
    // Clearing the log means queriesOf counts only the requests of the test that reads it.
    m_area->session.sandbox.clearRequests();
}

void TestOrderNew::cleanupTestCase()
{
    m_area.reset();
}

TOrderNewForm* TestOrderNew::openPage()
{
    // Showing a page replaces the host's current page, so each test gets a page with no state from
    // an earlier one.
    auto* page = TLib::Show<TOrderNewForm>();
    QCoreApplication::processEvents(); // the previous page is destroyed now
    return page;
}


void TestOrderNew::lookup(TOrderNewForm* page, const QString& mobile)
{
    // setText is filtered like typing: a pasted "a4-2۳ 7" is kept as "427" in startState.
    page->mobileEdit->setText(mobile);
    QTest::keyClick(page->mobileEdit, Qt::Key_Return);
}

void TestOrderNew::pickProduct(TOrderNewForm* page, int index)
{
    // As the user does it: the list's current item changes and it reports the choice.
    page->ProductCombo->setCurrentIndex(index);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is emitted
    // by hand to run the page's handler for a choice.
    emit page->ProductCombo->activated(index);
}

// Count index 1 means two, since item i carries i + 1. The one queued answer closes the code-sent
// message.
TOrderNewForm* TestOrderNew::reachInvoice(const QString& mobile, int countIndex)
{
    TOrderNewForm* page = openPage();
    lookup(page, mobile);
    pickProduct(page, 0);
    page->NumberCombo->setCurrentIndex(countIndex);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    // A helper that returns a pointer cannot use QVERIFY, which returns void, so it warns and
    // leaves the tab checks to the caller.
    if (activeTab(page) != QLatin1String("TabSheet2") || answerer.texts() != QStringList{AcceptCodeSent()})
        qWarning() << "invoice tab not reached" << answerer.texts();
    return page;
}

TOrderNewForm* TestOrderNew::reachOrderTab(const QString& mobile)
{
    TOrderNewForm* page = reachInvoice(mobile);
    // ExpectedAcceptCode holds the code the page stored from the code request, so typing it back
    // registers the order.
    page->CheckCodeEdit->setText(QString::number(Quillon::ExpectedAcceptCode()));
    QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
    if (activeTab(page) != QLatin1String("TabSheet3"))
        qWarning() << "order tab not reached";
    return page;
}

// ---------------------------------------------------------------------------------------------

void TestOrderNew::startState()
{
    TOrderNewForm* page = openPage();
    QCOMPARE(m_area->host.tabText(0), NewOrderTitle());
    // A fresh page shows only the blank tab.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet4"));
    // Page order and captions of the four tabs.
    const QStringList order = {QStringLiteral("TabSheet4"), QStringLiteral("TabSheet1"), QStringLiteral("TabSheet2"),
                               QStringLiteral("TabSheet3")};
    // The blank first tab has an empty caption; the other three have their own texts.
    const QStringList captions = {QString(), BuyerTabCaption(), InvoiceTabCaption(), OrderTabCaption()};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(page->PageControl1->widget(i)->objectName(), order[i]);
        QCOMPARE(page->PageControl1->tabText(i), captions[i]);
    }
    // The tab bar sits at the bottom of the page.
    QCOMPARE(page->PageControl1->tabPosition(), QTabWidget::South);
    // The amount box is the one shown at first; the count list is hidden with nothing picked.
    QVERIFY(page->AmountEdit->isVisibleTo(page->TabSheet1));
    QVERIFY(page->AmountEdit->text().isEmpty());
    QVERIFY(!page->NumberCombo->isVisibleTo(page->TabSheet1));
    QCOMPARE(page->NumberCombo->currentIndex(), -1);
    QCOMPARE(page->Label5->text(), AmountLabel());
    // Ten items whose data runs from "1" to "10", so index 2 orders three and index 9 orders ten.
    QCOMPARE(page->NumberCombo->count(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(page->NumberCombo->itemText(i), CountWords()[i]);
        QCOMPARE(page->NumberCombo->itemData(i).toString(), QString::number(i + 1));
    }
    // Neither list accepts typed text, only a choice among its items.
    QVERIFY(!page->ProductCombo->isEditable());
    QVERIFY(!page->NumberCombo->isEditable());
    QCOMPARE(page->aCreatePreOrder->text(), PreOrderCaption());
    QCOMPARE(page->returnButton(), page->ReturnButton);
    // Every control is found by its name.
    for (const char* name : {"mobileEdit", "PersonEdit", "SazmanEdit", "ProductCombo", "AmountEdit", "NumberCombo",
                             "SefareshdahandehEdit", "ShopNameEdit", "ProductEdit", "OrderDateEdit", "OrderPriceEdit",
                             "CheckCodeEdit", "SefareshDahandeh2Edit", "ShopName2Edit", "Product2Edit", "OrderDate2Edit",
                             "NumberEdit", "PriceEdit", "SumPriceEdit", "OffUseEdit", "OffPriceEdit", "VamPriceEdit",
                             "walletPriceEdit", "RemainPriceEdit"})
        QVERIFY2(page->findChild<QWidget*>(QString::fromLatin1(name)), name);
    // The code box keeps ASCII digits alone, like the mobile box.
    page->CheckCodeEdit->setText(q("a4-2۳ 7"));
    // Only ASCII digits are kept: the letter, the dash, the blank and the Persian digit are
    // dropped, not converted.
    QCOMPARE(page->CheckCodeEdit->text(), QStringLiteral("427"));
}

void TestOrderNew::mobileValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    // Ten and twelve digits are refused, so exactly eleven are needed.
    QTest::newRow("10 digits") << QStringLiteral("0912100000") << false;
    QTest::newRow("12 digits") << QStringLiteral("091210000011") << false;
    // Only ASCII digits reach the box: a number pasted with dashes, blanks and a Persian digit
    // keeps its 11 ASCII digits.
    QTest::newRow("pasted with dashes") << q("0912-100 0001۵") << true;
}

void TestOrderNew::mobileValidation()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    TOrderNewForm* page = openPage();
    DialogAnswerer answerer;
    // Only an invalid number is expected to raise the warning, so only then is its answer queued.
    if (!valid)
        answerer.answer(QStringLiteral("bitbtn1"));
    page->mobileEdit->setText(typed);
    QTest::keyClick(page->mobileEdit, Qt::Key_Return);
    // Valid or not, the buyer tab becomes the one tab shown.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet1")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
    if (valid) {
        // The filtered paste ends up equal to the rich buyer's number, so it is looked up like the
        // typed number would be.
        QCOMPARE(page->mobileEdit->text(), QString::fromLatin1(sb::kRichBuyerMobile));
        QVERIFY(answerer.answered().isEmpty());
        // One lookup with the number, then one product request without parameters, hence "GET "
        // alone.
        QCOMPARE(queriesOf("GetPersonByMobile"),
                 QStringList{QStringLiteral("GET mobile=") + QString::fromLatin1(sb::kRichBuyerMobile)});
        QCOMPARE(queriesOf("GetShopProduct"), QStringList{QStringLiteral("GET ")});
        QVERIFY(!page->PersonEdit->text().isEmpty());
        QVERIFY(!page->SazmanEdit->text().isEmpty());
    } else {
        // An invalid number gives one warning and no lookup, so the buyer box and the product list
        // stay empty.
        QCOMPARE(answerer.texts(), QStringList{MobileWarning()});
        QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Warning"));
        QVERIFY(queriesOf("GetPersonByMobile").isEmpty());
        QVERIFY(page->PersonEdit->text().isEmpty());
        QCOMPARE(page->ProductCombo->count(), 0);
    }
}

void TestOrderNew::lookupWithoutSingleBuyer()
{
    TOrderNewForm* page = openPage();
    // A fresh page: nobody found, no message, the empty buyer tab.
    lookup(page, QStringLiteral("09129999999"));
    // An unknown number still switches to the buyer tab, but it fills nothing and requests no
    // products.
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
    QVERIFY(page->PersonEdit->text().isEmpty());
    QVERIFY(queriesOf("GetShopProduct").isEmpty());

    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    const QString buyer = page->PersonEdit->text();
    QVERIFY(!buyer.isEmpty());
    // The rich buyer's shop offers eight products.
    QCOMPARE(page->ProductCombo->count(), 8);

    // Two rows for one number: no message, the earlier buyer stays on screen...
    m_area->session.sandbox.failNext(
        "GetPersonByMobile", 200, {},
        R"([{"personId":1,"name":"a","family":"b","sazmanName":"c","sazmanGroupId":1},)"
        R"({"personId":2,"name":"d","family":"e","sazmanName":"f","sazmanGroupId":1}])");
    // The injected answer holds two people for one number; the page keeps the earlier buyer on
    // screen.
    DialogAnswerer answerer;
    lookup(page, QString::fromLatin1(sb::kPoorBuyerMobile));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
    QCOMPARE(page->PersonEdit->text(), buyer);
    QVERIFY(answerer.answered().isEmpty());
    // ...but no invoice is asked for anyone: neither the buyer on screen nor the first row.
    page->NumberCombo->setCurrentIndex(0);
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QVERIFY(queriesOf("DetailsPreOrder").isEmpty());
    QVERIFY(answerer.answered().isEmpty());

    // A number nobody has, after a successful lookup: the same.
    lookup(page, QStringLiteral("09129999999"));
    // The unknown number leaves the previous buyer on screen, yet the preview still sends nothing
    // and shows nothing.
    QCOMPARE(page->PersonEdit->text(), buyer);
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QVERIFY(queriesOf("DetailsPreOrder").isEmpty());
    QVERIFY(answerer.answered().isEmpty());
}

void TestOrderNew::failedLookupKeepsTab()
{
    // A 500 on the person lookup is shown as an error report, which closes with Enter rather than
    // a named button.
    TOrderNewForm* page = openPage();
    m_area->session.sandbox.failNext("GetPersonByMobile", 500);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Enter"));
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(answerer.answered()[0].title, errorReportTitle());
    QCOMPARE(answerer.texts()[0], QStringLiteral("API Error 500 - Internal Server Error."));
    // Unlike an invalid number, a failed lookup leaves the blank tab shown, with no person row and
    // no product request.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QCOMPARE(page->PersonQuery->RecordCount(), 0);
    QVERIFY(queriesOf("GetShopProduct").isEmpty());
}

void TestOrderNew::productKindSwitch()
{
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    QCOMPARE(page->ProductCombo->count(), 8);
    QCOMPARE(page->ProductCombo->currentIndex(), 0);
    // The first item carries product id 101 and shows the product's name from the product query.
    QCOMPARE(page->ProductCombo->itemData(0).toString(), QStringLiteral("101"));
    QCOMPARE(page->ProductCombo->itemText(0), page->ProductQuery->ValueOf(0, QStringLiteral("productName")).toString());
    // The first product is a fixed-amount one: the count list replaces the amount box.
    QCOMPARE(page->Label5->text(), CountLabel());
    QVERIFY(!page->AmountEdit->isVisibleTo(page->TabSheet1));
    QVERIFY(page->NumberCombo->isVisibleTo(page->TabSheet1));

    // A second lookup does not list the products twice.
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    // A repeated lookup still gives eight items, not sixteen.
    QCOMPARE(page->ProductCombo->count(), 8);

    // Percentage product: the amount box comes back and the count list loses its choice.
    page->NumberCombo->setCurrentIndex(2);
    // Index 4 is a percentage product, which shows the amount box instead of the count list.
    pickProduct(page, 4);
    QCOMPARE(page->Label5->text(), AmountLabel());
    QVERIFY(page->AmountEdit->isVisibleTo(page->TabSheet1));
    QVERIFY(!page->NumberCombo->isVisibleTo(page->TabSheet1));
    QCOMPARE(page->NumberCombo->currentIndex(), -1);

    // Back to a fixed-amount product: the typed amount is emptied, the count list shown.
    QTest::keyClicks(page->AmountEdit, QStringLiteral("25 "));
    // Each typed blank adds a group of three zeros: "25" becomes "25,000" in the default locale.
    QCOMPARE(page->AmountEdit->text(), QStringLiteral("25,000"));
    // Index 7 is a fixed-amount product again, which empties the typed amount as well.
    pickProduct(page, 7);
    QCOMPARE(page->Label5->text(), CountLabel());
    QVERIFY(page->AmountEdit->text().isEmpty());
    QVERIFY(!page->AmountEdit->isVisibleTo(page->TabSheet1));
    QVERIFY(page->NumberCombo->isVisibleTo(page->TabSheet1));
    QCOMPARE(page->NumberCombo->currentIndex(), -1);
}

void TestOrderNew::shopWithoutProducts()
{
    TOrderNewForm* page = openPage();
    // The shop answers with an empty product list, so no product is ever chosen.
    m_area->session.sandbox.failNext("GetShopProduct", 200, {}, R"({"data":[],"totalCount":0})");
    DialogAnswerer answerer;
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    QVERIFY(!page->PersonEdit->text().isEmpty());
    QCOMPARE(page->ProductCombo->count(), 0);
    QTest::keyClicks(page->AmountEdit, QStringLiteral("5 "));
    // With no product, Enter after an amount sends no preview and shows no message.
    QTest::keyClick(page->AmountEdit, Qt::Key_Return);
    QVERIFY(queriesOf("DetailsPreOrder").isEmpty());
    QVERIFY(answerer.answered().isEmpty());
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
}

void TestOrderNew::nothingToPreview()
{
    // Neither an amount nor a count: "ثبت فاکتور " does nothing at all.
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    DialogAnswerer answerer;
    // The button is pressed before any choice, then Enter is pressed on an empty amount after
    // choosing a percentage product; neither sends a preview.
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    pickProduct(page, 5);
    QTest::keyClick(page->AmountEdit, Qt::Key_Return);
    QVERIFY(queriesOf("DetailsPreOrder").isEmpty());
    QVERIFY(answerer.answered().isEmpty());
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
}

// Each row takes one buyer through the whole flow. A row uses the amount box when count is -1 and
// the count list otherwise, and asks says whether the cash question is expected before the
// payment.
void TestOrderNew::fullOrder_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("product");       // index in the product list
    QTest::addColumn<QString>("amountKeys"); // typed into the amount box (percentage product)
    QTest::addColumn<int>("count");         // index picked in the count list (fixed amount)
    QTest::addColumn<QString>("amountShown");
    QTest::addColumn<QString>("filterTail"); // the preview query after filterProductId
    QTest::addColumn<QString>("orderTail");  // the registration query after productId
    QTest::addColumn<QString>("priceShown"); // the order tab's grouped service price
    QTest::addColumn<bool>("asks");          // a cash remainder, so the question comes

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // "15" then two blanks gives two groups of zeros: 15,000,000, sent as 15000000.
    QTest::newRow("percentage, blanks as thousands")
        << QString::fromLatin1(sb::kPoorBuyerMobile) << us << 4 << QStringLiteral("15  ") << -1
        << QStringLiteral("15,000,000") << QStringLiteral("105&filterNumber=1&filterProductPrice=15000000")
        << QStringLiteral("105&orderNumber=1&productPrice=15000000") << QStringLiteral("15,000,000") << true;
    // Under the German locale "2" and a blank give "2.000"; the following "500" is appended as
    // digits to make 2000500, shown as "2.000.500".
    QTest::newRow("percentage, dot as thousands separator")
        << QString::fromLatin1(sb::kNoCreditBuyerMobile) << de << 6 << QStringLiteral("2 500") << -1
        << QStringLiteral("2.000.500") << QStringLiteral("107&filterNumber=1&filterProductPrice=2000500")
        << QStringLiteral("107&orderNumber=1&productPrice=2000500") << QStringLiteral("2.000.500") << true;
    // For a fixed-amount product the preview sends price 0; registration sends count times unit
    // price, 3 × 1,500,000 = 4500000, while the order tab shows the unit price.
    QTest::newRow("fixed amount, three picked")
        << QString::fromLatin1(sb::kNoCreditBuyerMobile) << us << 0 << QString() << 2 << QString()
        << QStringLiteral("101&filterNumber=3&filterProductPrice=0")
        << QStringLiteral("101&orderNumber=3&productPrice=4500000") << QStringLiteral("1,500,000") << true;
    // The rich buyer owes nothing in cash, so no question comes before the payment.
    QTest::newRow("fixed amount, nothing to pay in cash")
        << QString::fromLatin1(sb::kRichBuyerMobile) << us << 0 << QString() << 0 << QString()
        << QStringLiteral("101&filterNumber=1&filterProductPrice=0")
        << QStringLiteral("101&orderNumber=1&productPrice=1500000") << QStringLiteral("1,500,000") << false;
}

void TestOrderNew::fullOrder()
{
    QFETCH(QString, mobile);
    QFETCH(QLocale, locale);
    QFETCH(int, product);
    QFETCH(QString, amountKeys);
    QFETCH(int, count);
    QFETCH(QString, amountShown);
    QFETCH(QString, filterTail);
    QFETCH(QString, orderTail);
    QFETCH(QString, priceShown);
    QFETCH(bool, asks);
    // Pins the default locale for this row, so the group separators typed and shown follow it.
    LocalePin pin(locale);

    TOrderNewForm* page = openPage();
    lookup(page, mobile);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
    // The person id and group id come from the lookup row and reappear in the preview query.
    const QString personId = page->PersonQuery->ValueOf(0, QStringLiteral("personId")).toString();
    const QString groupId = page->PersonQuery->ValueOf(0, QStringLiteral("sazmanGroupId")).toString();
    QVERIFY(!personId.isEmpty());

    pickProduct(page, product);
    if (count < 0) {
        QTest::keyClicks(page->AmountEdit, amountKeys);
        QCOMPARE(page->AmountEdit->text(), amountShown);
    } else {
        page->NumberCombo->setCurrentIndex(count);
    }

    // Invoice preview and acceptance code.
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    // Enter in whichever box the product kind shows is what asks for the preview and the code.
    if (count < 0)
        QTest::keyClick(page->AmountEdit, Qt::Key_Return);
    else
        QTest::keyClick(page->NumberCombo, Qt::Key_Return);
    QCOMPARE(answerer.texts(), QStringList{AcceptCodeSent()});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Information"));
    // The preview query carries the person, the group and the product, followed by the row's count
    // and price.
    QCOMPARE(queriesOf("DetailsPreOrder"),
             QStringList{QStringLiteral("GET personId=%1&sazmanGroupId=%2&filterProductId=").arg(personId, groupId)
                         + filterTail});
    QCOMPARE(queriesOf("GetAcceptCode"), QStringList{QStringLiteral("POST personId=") + personId});
    // The code the sandbox sent to the buyer equals the one the page stored.
    const QString code = QString::fromStdString(m_area->session.sandbox.lastAcceptCodeFor(mobile.toStdString()));
    QCOMPARE(QString::number(Quillon::ExpectedAcceptCode()), code);
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    QCOMPARE(page->ShopNameEdit->text(), page->PreOrderQuery->ValueOf(0, QStringLiteral("shopName")).toString());
    QVERIFY(!page->SefareshdahandehEdit->text().isEmpty());
    QVERIFY(!page->OrderDateEdit->text().isEmpty());
    // The invoice price as received: plain digits.
    QCOMPARE(page->OrderPriceEdit->text(), page->PreOrderQuery->ValueOf(0, QStringLiteral("productPrice")).toString());
    // The invoice price is shown as received, without the pinned locale's group separator.
    QVERIFY(!page->OrderPriceEdit->text().contains(locale.groupSeparator()));

    // Registration with the code the buyer received.
    QTest::keyClicks(page->CheckCodeEdit, code);
    QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
    // Registration shows no dialog, so only the code-sent message has been answered so far.
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(queriesOf("CreateOrder"), QStringList{QStringLiteral("POST personId=%1&productId=").arg(personId) + orderTail});
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
    QCOMPARE(page->Order.PriceEdit->text(), priceShown);
    QCOMPARE(page->Order.NumberEdit->text(), page->OrderQuery->ValueOf(0, QStringLiteral("orderNumber")).toString());
    QCOMPARE(page->Order.SumPriceEdit->text(),
             TLib::StringToPrice(page->OrderQuery->ValueOf(0, QStringLiteral("sumPrice")).toString()));
    const QString remain = page->Order.RemainPriceEdit->text();
    QCOMPARE(remain, TLib::StringToPrice(page->OrderQuery->ValueOf(0, QStringLiteral("remainPrice")).toString()));
    // A remainder of exactly "0" is what decides that no question is asked.
    QCOMPARE(remain == QStringLiteral("0"), !asks);
    // Any remainder longer than three characters is grouped with the pinned locale's separator.
    if (asks && remain.size() > 3)
        QVERIFY(remain.contains(locale.groupSeparator()));
    const QString orderId = page->OrderQuery->ValueOf(0, QStringLiteral("orderId")).toString();

    // Cash question: No keeps the order tab and sends nothing; Yes sends the payment.
    const QString question = CashQuestionStart() + remain + CashQuestionMiddle() + QChar(u'\r') + CashQuestionEnd();
    if (asks) {
        // bitbtn1 answers No to the question, so nothing is paid and the order tab stays.
        answerer.answer(QStringLiteral("bitbtn1"));
        QTest::mouseClick(page->PayOrderButton, Qt::LeftButton);
        QCOMPARE(answerer.answered().size(), 2);
        QCOMPARE(answerer.answered()[1].message, question); // a carriage return alone breaks the line
        QCOMPARE(answerer.answered()[1].kind, QStringLiteral("Warning"));
        QVERIFY(queriesOf("PayOrder").isEmpty());
        QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet3")});
        // The answers are queued in order: bitbtn2 says Yes to the second question, then the next
        // bitbtn1 closes the success message.
        answerer.answer(QStringLiteral("bitbtn2"));
    }
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PayOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("PayOrder"), QStringList{QStringLiteral("POST orderId=") + orderId});
    const auto& last = answerer.answered().back();
    QCOMPARE(last.kind, QStringLiteral("Information"));
    QCOMPARE(last.text, q("سفارش شماره ") + orderId + q(" با موفقیت نهایی شد"));
    // With the question there are four dialogs: code sent, question No, question Yes, success.
    // Without it there are two.
    QCOMPARE(answerer.answered().size(), asks ? 4 : 2);
    QCOMPARE(answerer.unexpected(), 0);

    // Reset: the blank tab, the mobile box empty and focused for the next buyer.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet4"));
    QVERIFY(page->mobileEdit->text().isEmpty());
    QCOMPARE(page->window()->focusWidget(), page->mobileEdit);
    // The order's boxes keep their contents, hidden.
    QCOMPARE(page->Order.RemainPriceEdit->text(), remain);
}

void TestOrderNew::wrongCodeSendsNothing_data()
{
    // The typed code is built from the expected one: empty, with a leading zero added, or with an
    // extra digit.
    QTest::addColumn<QString>("how"); // what is typed, built from the expected code
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("leading zero") << QStringLiteral("zero");
    QTest::newRow("one digit more") << QStringLiteral("more");
}

void TestOrderNew::wrongCodeSendsNothing()
{
    QFETCH(QString, how);
    TOrderNewForm* page = reachInvoice(QString::fromLatin1(sb::kRichBuyerMobile));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    const QString code = QString::number(Quillon::ExpectedAcceptCode());
    // The leading-zero case has the same numeric value and is still refused, so the check is not a
    // plain numeric comparison.
    const QString typed = how == QLatin1String("empty") ? QString()
                          : how == QLatin1String("zero") ? QStringLiteral("0") + code
                                                         : code + QStringLiteral("1");
    page->CheckCodeEdit->setText(typed);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    // The registration button with a wrong code shows one error and sends no CreateOrder.
    QTest::mouseClick(page->CreateOrderButton, Qt::LeftButton);
    QCOMPARE(answerer.texts(), QStringList{WrongCode()});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Error"));
    QVERIFY(queriesOf("CreateOrder").isEmpty());
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});
}

void TestOrderNew::acceptCodeAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("kinds");   // dialogs shown, in order
    // -1 means the 777 set before the click must survive.
    QTest::addColumn<qint64>("expected");     // ExpectedAcceptCode afterwards; -1: unchanged
    QTest::addColumn<bool>("invoice");        // the invoice tab comes up

    const QStringList sent{QStringLiteral("Information")};
    const QStringList error{QStringLiteral("Error")};
    // A text code with leading zeros is read as the number 42.
    QTest::newRow("text with leading zeros") << QByteArray(R"({"status":true,"message":"0042"})") << sent << qint64(42) << true;
    QTest::newRow("number") << QByteArray(R"({"status":true,"message":42})") << sent << qint64(42) << true;
    // The lowest 32-bit value is accepted, while one past the top, 2147483648, and larger numbers
    // are refused.
    QTest::newRow("lowest 32-bit") << QByteArray(R"({"status":true,"message":"-2147483648"})") << sent
                                   << qint64(-2147483648LL) << true;
    QTest::newRow("empty code") << QByteArray(R"({"status":true,"message":""})") << error << qint64(-1) << false;
    QTest::newRow("beyond 32 bits") << QByteArray(R"({"status":true,"message":"2147483648"})") << error << qint64(-1)
                                    << false;
    QTest::newRow("beyond 32 bits as number") << QByteArray(R"({"status":true,"message":99999999999})") << error
                                              << qint64(-1) << false;
    QTest::newRow("status false") << QByteArray(R"({"status":false,"message":"x"})") << error << qint64(-1) << false;
    // An answer with no row shows no dialog at all and leaves the code unchanged.
    QTest::newRow("no row") << QByteArray("[]") << QStringList() << qint64(-1) << false;
    // Not a number at all: the message was shown, then the conversion error is reported.
    QTest::newRow("not a number") << QByteArray(R"({"status":true,"message":"12a"})")
                                  << QStringList{QStringLiteral("Information"), QStringLiteral("Error")} << qint64(-1)
                                  << false;
}

void TestOrderNew::acceptCodeAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, kinds);
    QFETCH(qint64, expected);
    QFETCH(bool, invoice);

    // The code is seeded with a known value, so a refused answer can be seen to leave it
    // unchanged.
    Quillon::ExpectedAcceptCode() = 777;
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    page->NumberCombo->setCurrentIndex(0);
    // Only the code answer is injected; the lookup and the preview before it are real.
    m_area->session.sandbox.failNext("GetAcceptCode", 200, {}, answer.toStdString());
    DialogAnswerer answerer;
    // The message dialog is closed with its button, the error report with Enter.
    for (int i = 0; i < kinds.size(); ++i)
        answerer.answer(i == 0 ? QStringLiteral("bitbtn1") : QStringLiteral("Enter"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);

    QStringList shown;
    for (const auto& d : answerer.answered())
        shown << d.kind;
    QCOMPARE(shown, kinds);
    if (kinds.value(0) == QLatin1String("Information"))
        QCOMPARE(answerer.texts()[0], AcceptCodeSent());
    else if (!kinds.isEmpty())
        QCOMPARE(answerer.texts()[0], AcceptCodeError());
    if (kinds.size() == 2)
        QCOMPARE(answerer.answered()[1].title, errorReportTitle());
    QCOMPARE(qint64(Quillon::ExpectedAcceptCode()), expected == -1 ? 777 : expected);
    // The invoice tab comes up only when the code was stored; in every other case the buyer tab
    // stays active.
    QCOMPARE(activeTab(page), invoice ? QStringLiteral("TabSheet2") : QStringLiteral("TabSheet1"));
    // The preview is on the invoice tab in every case.
    QVERIFY(!page->SefareshdahandehEdit->text().isEmpty());
    QVERIFY(!page->OrderPriceEdit->text().isEmpty());
}

void TestOrderNew::previewWithoutRow()
{
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    page->NumberCombo->setCurrentIndex(0);
    // A preview answer with an empty data list stops the flow before any code is requested.
    m_area->session.sandbox.failNext("DetailsPreOrder", 200, {}, R"({"status":false,"message":"x","data":[]})");
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QCOMPARE(answerer.texts(), QStringList{AcceptCodeError()});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Error"));
    QVERIFY(queriesOf("GetAcceptCode").isEmpty());
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
}

void TestOrderNew::registrationFailures()
{
    // Three registration attempts run on the same page, so the dialogs pile up at indexes 0, 1 and
    // 2.
    TOrderNewForm* page = reachInvoice(QString::fromLatin1(sb::kRichBuyerMobile));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    page->CheckCodeEdit->setText(QString::number(Quillon::ExpectedAcceptCode()));

    // The service fails: the error report shows it, the invoice tab stays, no order is held.
    m_area->session.sandbox.failNext("CreateOrder", 500);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Enter"));
    QTest::mouseClick(page->CreateOrderButton, Qt::LeftButton);
    QCOMPARE(answerer.answered().size(), 1);
    QCOMPARE(answerer.answered()[0].title, errorReportTitle());
    QCOMPARE(answerer.texts()[0], QStringLiteral("API Error 500 - Internal Server Error."));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});
    // After a failed registration the page holds no order row.
    QCOMPARE(page->OrderQuery->RecordCount(), 0);

    // An answer without a row.
    m_area->session.sandbox.failNext("CreateOrder", 200, {}, R"({"status":false,"message":"x","data":[]})");
    // An answer without a row gives a message dialog, not an error report, so its button is
    // pressed.
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CreateOrderButton, Qt::LeftButton);
    QCOMPARE(answerer.texts().value(1), ApiProblem());
    QCOMPARE(answerer.answered()[1].kind, QStringLiteral("Error"));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});

    // An amount that is no number: the boxes before it are filled, the tab does not change.
    m_area->session.sandbox.failNext(
        "CreateOrder", 200, {},
        R"({"orderId":9,"personFullName":"p","shopName":"s","productName":"n",)"
        R"("orderShamsiDate":"1404/01/01","orderNumber":1,"productPrice":1000,)"
        R"("sumPrice":"abc","offUse":0,"offPrice":0,"vamPrice":0,"walletPrice":0,"remainPrice":0})");
    answerer.answer(QStringLiteral("Enter"));
    QTest::mouseClick(page->CreateOrderButton, Qt::LeftButton);
    QCOMPARE(answerer.answered().size(), 3);
    QCOMPARE(answerer.answered()[2].title, errorReportTitle());
    // The fields are filled in order until the bad sum: the price is grouped as "1,000" and the
    // count is set, while the sum stays empty.
    QCOMPARE(page->Order.PriceEdit->text(), QStringLiteral("1,000"));
    QCOMPARE(page->Order.NumberEdit->text(), QStringLiteral("1"));
    QVERIFY(page->Order.SumPriceEdit->text().isEmpty());
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});
    // Each of the three clicks sent one CreateOrder; none of them was held back.
    QCOMPARE(queriesOf("CreateOrder").size(), 3);
}

void TestOrderNew::finishAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reset");
    // Both operations get the same three answers. A missing row keeps the order tab; a refusal or
    // a success resets the page and shows the service's own message.
    for (const char* op : {"PayOrder", "DeleteOrder"}) {
        const QString name = QString::fromLatin1(op);
        QTest::addRow("%s, no row", op) << name << QByteArray("[]") << QStringLiteral("Error") << AcceptCodeError()
                                         << false;
        QTest::addRow("%s, refused", op) << name << QByteArray(R"({"status":false,"message":"رد شد"})")
                                          << QStringLiteral("Error") << q("رد شد") << true;
        QTest::addRow("%s, done", op) << name << QByteArray(R"({"status":true,"message":"انجام شد"})")
                                       << QStringLiteral("Information") << q("انجام شد") << true;
    }
}

void TestOrderNew::finishAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, answer);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, reset);
    // The rich buyer owes no cash, so the payment click goes straight to the request with no
    // question in between.
    TOrderNewForm* page = reachOrderTab(QString::fromLatin1(sb::kRichBuyerMobile));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));
    QCOMPARE(page->Order.RemainPriceEdit->text(), QStringLiteral("0")); // no question
    // Replaces the sandbox's answer for this one operation with the row's body.
    m_area->session.sandbox.failNext(operation.toStdString(), 200, {}, answer.toStdString());
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(operation == QLatin1String("PayOrder") ? page->PayOrderButton : page->DeleteOrderButton,
                      Qt::LeftButton);
    QCOMPARE(answerer.texts(), QStringList{text});
    QCOMPARE(answerer.answered()[0].kind, kind);
    QCOMPARE(activeTab(page), reset ? QStringLiteral("TabSheet4") : QStringLiteral("TabSheet3"));
    // The mobile box is emptied exactly when the page resets.
    QCOMPARE(page->mobileEdit->text().isEmpty(), reset);
}

void TestOrderNew::deletion()
{
    // A cash remainder, yet deleting asks nothing.
    TOrderNewForm* page = reachOrderTab(QString::fromLatin1(sb::kNoCreditBuyerMobile));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));
    QVERIFY(page->Order.RemainPriceEdit->text() != QStringLiteral("0"));
    const QString orderId = page->OrderQuery->ValueOf(0, QStringLiteral("orderId")).toString();
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->DeleteOrderButton, Qt::LeftButton);
    // The deletion carries the order id alone, and no payment is sent with it.
    QCOMPARE(queriesOf("DeleteOrder"), QStringList{QStringLiteral("POST orderId=") + orderId});
    QVERIFY(queriesOf("PayOrder").isEmpty());
    QCOMPARE(answerer.texts(), QStringList{q("سفارش شماره ") + orderId + q(" حذف شد")});
    QCOMPARE(answerer.answered()[0].kind, QStringLiteral("Information"));
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet4")});
    QVERIFY(page->mobileEdit->text().isEmpty());
    QCOMPARE(page->window()->focusWidget(), page->mobileEdit);

    // The next buyer straight away: type the number and press Enter.
    QTest::keyClicks(page->mobileEdit, QString::fromLatin1(sb::kRichBuyerMobile));
    QTest::keyClick(page->mobileEdit, Qt::Key_Return);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet1"));
}

void TestOrderNew::escapeReturnsHomeAndCodeSurvives()
{
    TOrderNewForm* page = reachOrderTab(QString::fromLatin1(sb::kRichBuyerMobile));
    // The code in effect after registration, kept to compare once the page is gone.
    const qint32 code = Quillon::ExpectedAcceptCode();
    QVERIFY(code != 0);
    // Cleared so the checks below cover only what leaving the page sends.
    m_area->session.sandbox.clearRequests();
    // The dialogs of the way here took the activation; the shortcut needs the page's window.
    m_area->host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_area->host));
    // Esc is sent to a field of the order tab, with the host window active.
    QTest::keyClick(page->Order.SumPriceEdit, Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<TMainMenuForm*>(Quillon::PageHost::instance().currentPage()));
    // Leaving sends nothing for the registered order and asks nothing.
    QVERIFY(queriesOf("PayOrder").isEmpty());
    QVERIFY(queriesOf("DeleteOrder").isEmpty());
    // The code outlives the page.
    TOrderNewForm* again = openPage();
    // Neither leaving the page nor opening a new one resets the stored code.
    QCOMPARE(Quillon::ExpectedAcceptCode(), code);
    QCOMPARE(visibleTabs(again), QStringList{QStringLiteral("TabSheet4")});
    QVERIFY(again->mobileEdit->text().isEmpty());
}

void TestOrderNew::repeatedEnterConfirmsNothing_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::newRow("nothing left to pay") << QString::fromLatin1(sb::kRichBuyerMobile);
    QTest::newRow("cash remainder") << QString::fromLatin1(sb::kNoCreditBuyerMobile);
}

void TestOrderNew::repeatedEnterConfirmsNothing()
{
    // The cashier registers with Enter in the code box and, out of habit, presses Enter twice
    // more: neither the payment nor the cash question may come of it.
    QFETCH(QString, mobile);
    // Both rows are run, so the repeated Enter is checked with and without a cash question
    // pending.
    TOrderNewForm* page = reachInvoice(mobile);
    m_area->host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_area->host));
    page->CheckCodeEdit->setFocus();
    page->CheckCodeEdit->setText(QString::number(Quillon::ExpectedAcceptCode()));
    DialogAnswerer answerer;
    QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));
    // After registration the focus lands on the remainder box, which is where the cashier's next
    // Enter goes.
    QCOMPARE(QApplication::focusWidget(), page->Order.RemainPriceEdit);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter on the buttons themselves, reached with Tab, does nothing either.
    for (QWidget* button : {static_cast<QWidget*>(page->PayOrderButton), static_cast<QWidget*>(page->DeleteOrderButton)}) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
    }
    // A short wait lets any reaction queued by those key presses run before the checks.
    QTest::qWait(50);
    QVERIFY(answerer.answered().isEmpty());
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(queriesOf("PayOrder").isEmpty());
    QVERIFY(queriesOf("DeleteOrder").isEmpty());
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));

    // Space on the focused button still pays: the cash question (if any) is asked as before.
    const bool asks = page->Order.RemainPriceEdit->text() != QStringLiteral("0");
    if (asks)
        answerer.answer(QStringLiteral("bitbtn2")); // Yes
    answerer.answer(QStringLiteral("bitbtn1"));
    page->PayOrderButton->setFocus();
    QTest::keyClick(page->PayOrderButton, Qt::Key_Space);
    // Polled, because the payment triggered by Space may complete through the event loop.
    QTRY_COMPARE(queriesOf("PayOrder").size(), 1);
    QTRY_COMPARE(activeTab(page), QStringLiteral("TabSheet4"));
}

void TestOrderNew::nextBuyerStartsEmpty()
{
    // A paid order of "سه" of a fixed-amount product, then the next buyer: nothing of the first
    // order may reach the second's invoice or code box.
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    pickProduct(page, 0);
    QVERIFY(page->NumberCombo->isVisibleTo(page->TabSheet1));
    // Index 2 is a count of three. The rich buyer owes no cash, so the payment below asks no
    // question.
    page->NumberCombo->setCurrentIndex(2);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    const QString firstCode = QString::number(Quillon::ExpectedAcceptCode());
    page->CheckCodeEdit->setText(firstCode);
    QTest::keyClick(page->CheckCodeEdit, Qt::Key_Return);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet3"));
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PayOrderButton, Qt::LeftButton);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet4"));
    // After the payment the amount, the count choice and the code box are all empty.
    QVERIFY(page->AmountEdit->text().isEmpty());
    QCOMPARE(page->NumberCombo->currentIndex(), -1);
    QVERIFY(page->CheckCodeEdit->text().isEmpty());

    // The next buyer picks nothing: no invoice goes out with the earlier count.
    lookup(page, QString::fromLatin1(sb::kPoorBuyerMobile));
    // A product is picked but no count, so the preview count stays at the first buyer's one
    // request.
    pickProduct(page, 0);
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("DetailsPreOrder").size(), 1);

    // With a count picked, the invoice goes out and the code box waits empty for the new code,
    // even when something was typed there meanwhile.
    page->CheckCodeEdit->setText(firstCode);
    // Index 0 is a count of one, which the second preview query carries as filterNumber=1.
    page->NumberCombo->setCurrentIndex(0);
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("DetailsPreOrder").size(), 2);
    QVERIFY(queriesOf("DetailsPreOrder").value(1).contains(QStringLiteral("filterNumber=1&")));
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    // The code typed meanwhile is cleared once the new invoice arrives.
    QVERIFY(page->CheckCodeEdit->text().isEmpty());
}

void TestOrderNew::mistypedNumberOrdersForNobody_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressEnter");
    // Numbers of the wrong length are looked up and refused; a valid but different number is only
    // typed, never looked up.
    QTest::newRow("too short, looked up") << QStringLiteral("0912100000") << true;
    QTest::newRow("too long, looked up") << QStringLiteral("091210000011") << true;
    QTest::newRow("another number, not looked up") << QString::fromLatin1(sb::kPoorBuyerMobile) << false;
}

void TestOrderNew::mistypedNumberOrdersForNobody()
{
    // The previous buyer still shows on the buyer tab; "ثبت فاکتور " must not text an acceptance
    // code to that buyer for a number the cashier has since typed.
    QFETCH(QString, typed);
    QFETCH(bool, pressEnter);
    TOrderNewForm* page = openPage();
    lookup(page, QString::fromLatin1(sb::kRichBuyerMobile));
    const QString buyer = page->PersonEdit->text();
    pickProduct(page, 0);
    page->NumberCombo->setCurrentIndex(1);
    page->mobileEdit->setText(typed);
    DialogAnswerer answerer;
    // Only a looked-up invalid number raises the warning; the typed-only row sees no dialog.
    if (pressEnter) {
        answerer.answer(QStringLiteral("bitbtn1"));
        QTest::keyClick(page->mobileEdit, Qt::Key_Return);
        QCOMPARE(answerer.texts(), QStringList{MobileWarning()});
    }
    // In every row the earlier buyer stays on screen while the box no longer holds that buyer's
    // number.
    QCOMPARE(page->PersonEdit->text(), buyer);
    // With that mismatch neither the preview nor the code request goes out.
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QVERIFY(queriesOf("DetailsPreOrder").isEmpty());
    QVERIFY(queriesOf("GetAcceptCode").isEmpty());

    // Back to the number that was looked up: the invoice goes out again.
    page->mobileEdit->setText(QString::fromLatin1(sb::kRichBuyerMobile));
    QTest::keyClick(page->mobileEdit, Qt::Key_Return);
    // The count is picked again after the lookup before the preview is asked for.
    page->NumberCombo->setCurrentIndex(1);
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->PreOrderButton, Qt::LeftButton);
    QCOMPARE(queriesOf("GetAcceptCode").size(), 1);
}

void TestOrderNew::lostRegistrationIsSettled_data()
{
    // Four kinds of loss are set up: the answer dropped after the order was made, the request
    // dropped, a truncated body, and an answer delayed past the time limit.
    QTest::addColumn<QString>("lost");           // what happens to CreateOrder
    QTest::addColumn<bool>("checkFails");        // the reserved list cannot be read either
    QTest::addColumn<QString>("kind");           // the message's kind
    QTest::addColumn<QString>("verdict");        // "registered", "not registered", "not yet", "unknown"
    QTest::newRow("registered, answer dropped") << "answer dropped" << false << "Warning" << "registered";
    QTest::newRow("request dropped") << "request dropped" << false << "Information" << "not registered";
    QTest::newRow("damaged answer, nothing registered") << "damaged" << false << "Information" << "not registered";
    QTest::newRow("check fails too") << "answer dropped" << true << "Warning" << "unknown";
    // The service registers the order after the time limit ended the wait: nothing is listed
    // yet, and the cashier is not told that another try is safe.
    QTest::newRow("time limit") << "late" << false << "Warning" << "not yet";
}

void TestOrderNew::lostRegistrationIsSettled()
{
    QFETCH(QString, lost);
    QFETCH(bool, checkFails);
    QFETCH(QString, kind);
    QFETCH(QString, verdict);
    // A count of ten, which no other test orders: the orders the others register today do not
    // match this one.
    TOrderNewForm* page = reachInvoice(QString::fromLatin1(sb::kPoorBuyerMobile), 9);
    QCOMPARE(activeTab(page), QStringLiteral("TabSheet2"));
    page->CheckCodeEdit->setText(QString::number(Quillon::ExpectedAcceptCode()));
    // Built field by field so each kind of loss sets its own status, drop flags, body or delay.
    sb::Fault fault;
    fault.pathContains = "CreateOrder";
    if (lost == QLatin1String("answer dropped")) {
        fault.status = 0;
        fault.dropAnswer = true;
    } else if (lost == QLatin1String("request dropped")) {
        fault.status = 200;
        fault.drop = true;
    } else if (lost == QLatin1String("damaged")) {
        fault.status = 200;
        // A body cut off after the first key cannot be parsed, while nothing was registered.
        fault.body = "{\"orderId\":";
    } else {
        fault.status = 0;
        // The delay of 1500 exceeds the 500 limit set just below, so the page stops waiting before
        // the answer arrives.
        fault.delayMs = 1500;
    }
    // Read before the attempt; a different newest id afterwards shows that the attempt created an
    // order.
    const QString before = newestReservedOrder().first;
    // Cleared after that read, so the one ReserveListFilterByData counted below is the page's own
    // check.
    m_area->session.sandbox.clearRequests();
    m_area->session.sandbox.addFault(fault);
    // A failing reserved list also stops the final-order list from being asked, as the count below
    // shows.
    if (checkFails)
        m_area->session.sandbox.failNext("ReserveListFilterByData", 500);
    // The short limit applies only to the late row and is set back to 0 right after the click, so
    // the requests that follow run under the same setting as the other tests.
    Quillon::SetApiTimeoutMs(lost == QLatin1String("late") ? 500 : 0);
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("bitbtn1"));
    QTest::mouseClick(page->CreateOrderButton, Qt::LeftButton);
    Quillon::SetApiTimeoutMs(0);
    QCOMPARE(answerer.answered().size(), 1);
    const AnsweredDialog shown = answerer.answered()[0];
    QCOMPARE(shown.kind, kind);
    QVERIFY2(shown.message.startsWith(q("پاسخ ثبت سفارش از سرور دریافت نشد (")), qPrintable(shown.message));
    // The page stays on the invoice with nothing registered as far as it knows.
    QCOMPARE(visibleTabs(page), QStringList{QStringLiteral("TabSheet2")});
    QCOMPARE(page->OrderQuery->RecordCount(), 0);
    QCOMPARE(queriesOf("CreateOrder").size(), 1);
    // Today's reserved and final orders were asked for (the reserved first; a failure stops).
    QCOMPARE(queriesOf("ReserveListFilterByData").size(), 1);
    QCOMPARE(queriesOf("OrderListFilterByData").size(), checkFails ? 0 : 1);

    // The message's second line, after the reason.
    const QString said = shown.message.section(QLatin1Char('\n'), 1);
    // The second line is compared with the message built for an empty reason, so the reason part
    // does not matter.
    if (verdict == QLatin1String("unknown"))
        QCOMPARE(said, RegistrationAnswerLost(QString()).section(QLatin1Char('\n'), 1));
    if (verdict == QLatin1String("not registered")) {
        QCOMPARE(said, LostAnswerNotRegistered(QString()).section(QLatin1Char('\n'), 1));
    } else if (verdict == QLatin1String("not yet")) {
        QCOMPARE(said, LostAnswerNotRegisteredYet(QString()).section(QLatin1Char('\n'), 1));
        // The wait lets the delayed registration land, so the newest-order check below finds it.
        QTest::qWait(1500); // the late registration lands; the warning was right
    }
    // A new reserved order is the one this page registered, if any: the buyer's, with the
    // product the page showed.
    const auto [newest, product] = newestReservedOrder();
    if (verdict == QLatin1String("registered"))
        QCOMPARE(said, LostAnswerRegistered(QString(), newest).section(QLatin1Char('\n'), 1));
    // Only the "not registered" rows end without a new reserved order; every other verdict,
    // "unknown" and "not yet" included, finds one.
    QCOMPARE(newest != before, verdict != QLatin1String("not registered"));
    if (newest != before) {
        // The new order carries the product the page showed on its invoice.
        QCOMPARE(product, page->ProductEdit->text());
        // Deleted again, so that the next case's order matches nothing of this one.
        Quillon::ResultTable answer;
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/DeleteOrder?orderId=") + newest, ApiMethod::POST, &answer, false);
    }
}

// Sorted by descending order id with a page size of 1, so the one row returned is the newest; any
// other record count yields a pair of empty texts.
std::pair<QString, QString> TestOrderNew::newestReservedOrder()
{
    Quillon::ResultTable reserved;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/ReserveListFilterByData?sortDirection=DESC&sortField=OrderId&page=1&pageSize=1"),
                      ApiMethod::GET, &reserved, false);
    if (reserved.RecordCount() != 1)
        return {};
    return {reserved.FieldByName(QStringLiteral("orderId")).AsString(), reserved.FieldByName(QStringLiteral("productName")).AsString()};
}

void TestOrderNew::lostRegistrationMatching_data()
{
    // Each row is one listed order of the day; kind is the expected verdict, and orderId is the id
    // it names, empty when none is named.
    QTest::addColumn<QList<Quillon::ListedOrder>>("rows");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("orderId");
    // The request left at 10:00:00.4 on 1405/09/22 for buyer 7, "شستشو", 1500000 rials, count 2.
    const auto row = [](const char* person, const char* product, const char* amount, const char* id, const char* time,
                        const char* number = "2") {
        // The fields go in this order: person, product, amount, count, id, date, time; every row
        // is dated on the request's day.
        return Quillon::ListedOrder{QString::fromUtf8(person), QString::fromUtf8(product), QString::fromUtf8(amount),
                                    QString::fromUtf8(number), QString::fromUtf8(id),
                                    QStringLiteral("1405/09/22"), QString::fromUtf8(time)};
    };
    using V = Quillon::RegistrationVerdict;
    QTest::newRow("nothing today") << QList<Quillon::ListedOrder>{} << int(V::NotRegistered) << QString();
    // Only the second row matches the request in buyer, product, amount and count, so its id 41 is
    // named.
    QTest::newRow("one after the request: named")
        << QList{row("8", "شستشو", "1500000", "40", "10:00:01"), row("7", "شستشو", "1500000", "41", "10:00:02")}
        << int(V::Registered) << QStringLiteral("41");
    // Listed times are whole seconds, so 10:00:00 against a request at 10:00:00.4 still counts as
    // after it.
    QTest::newRow("same second counts") << QList{row("7", "شستشو", "1500000", "41", "10:00:00")} << int(V::Registered)
                                        << QStringLiteral("41");
    // Each row differs from the request in exactly one field, so none matches.
    QTest::newRow("other buyer, product, amount or count")
        << QList{row("8", "شستشو", "1500000", "40", "10:00:01"), row("7", "اتو", "1500000", "41", "10:00:01"),
                 row("7", "شستشو", "1500001", "42", "10:00:01"), row("7", "شستشو", "1500000", "43", "10:00:01", "3")}
        << int(V::NotRegistered) << QString();
    QTest::newRow("an earlier order of the morning") << QList{row("7", "شستشو", "1500000", "30", "08:15:00")}
                                                     << int(V::NotRegistered) << QString();
    // A match one minute before the request gives a possible verdict that names its id 39, unlike
    // the early-morning order.
    QTest::newRow("a minute before: the clocks may differ") << QList{row("7", "شستشو", "1500000", "39", "09:59:00")}
                                                            << int(V::PossiblyRegistered) << QStringLiteral("39");
    // A match with no id or time cannot be placed in time, so it stays possible and nothing is
    // named.
    QTest::newRow("no id or time: possible") << QList{row("7", "شستشو", "1500000", "", "")}
                                             << int(V::PossiblyRegistered) << QString();
    // Two matching orders after the request leave it unclear which one was registered, so neither
    // is named.
    QTest::newRow("two after the request: possible, none named")
        << QList{row("7", "شستشو", "1500000", "41", "10:00:02"), row("7", "شستشو", "1500000", "42", "10:00:05")}
        << int(V::PossiblyRegistered) << QString();
    // "1500000.0" matches the request's amount 1500000.
    QTest::newRow("amount written as a decimal") << QList{row("7", "شستشو", "1500000.0", "41", "10:00:03")}
                                                 << int(V::Registered) << QStringLiteral("41");
}

void TestOrderNew::lostRegistrationMatching()
{
    QFETCH(QList<Quillon::ListedOrder>, rows);
    QFETCH(int, kind);
    QFETCH(QString, orderId);
    // The request is dated by converting the solar date to a QDate, at 10:00:00.400.
    const Quillon::LostRegistration request{QStringLiteral("7"), q("شستشو"), QStringLiteral("1500000"), QStringLiteral("2"),
                                            QDateTime(SolarUtl::SolarToDate(1405, 9, 22), QTime(10, 0, 0, 400))};
    // The judgment is a plain function of the request and the listed rows; no page or sandbox is
    // involved.
    const Quillon::RegistrationVerdict verdict = Quillon::JudgeLostRegistration(request, rows);
    QCOMPARE(int(verdict.kind), kind);
    QCOMPARE(verdict.orderId, orderId);
}

// Creates the application and runs the declared slots in order, with init() before each test.
QTEST_MAIN(TestOrderNew)
#include "tst_ordernew.moc"
