// The list pages and the settlement request driven through the real main window against the
// sandbox service: the requests each page sends (query strings, JSON bodies), what the grids
// show, the failures, and the settlement request's outcomes.
#include "SignInFixture.h"
#include "app/widgets/ActionButton.h"
#include "app/widgets/ValueComboBox.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/widgets/DataGrid.h"
#include "app/widgets/DatePresetButton.h"
#include "app/MainForm.h"
#include "app/widgets/ResultTableModel.h"
#include "app/widgets/SolarDatePicker.h"
#include "app/Startup.h"
#include "calendar/SolarUtl.h"
#include "pages/lists/CashListForm.h"
#include "pages/HomeForm.h"
#include "pages/lists/OrderListForm.h"
#include "pages/lists/ProductListForm.h"
#include "pages/lists/RezerveListForm.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

using namespace QuillonTest;
namespace sb = halvora::sandbox;

namespace {

// Fixed tail of every order-list query, placed after any filter keys, which each end with '&'.
// When no filter is set, the query is this tail alone, as on the reserved page when its pickers
// are empty.
const QString kTail = u"sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100"_qs;
// Closing members of the cash-list JSON body, including the closing brace. Every value is a JSON
// string, even the page numbers. Expected bodies are built as a head plus this tail, so a head
// ends with "{" or with a trailing comma.
const std::string kCashTail = R"("sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})";

// Titles of the visible order-grid columns in model order. Both the final and the reserved order
// pages use them.
const QStringList kOrderTitles = {u"ش پرسنل"_qs,      u"نام پرسنل"_qs,   u"سازمان"_qs,
                                  u"خدمت"_qs,         u"جنسیت"_qs,       u"تاریخ سفارش"_qs,
                                  u"تعداد"_qs,        u"مبلغ فاکتور"_qs, u"دریافتی سرویس دهنده"_qs,
                                  u"پرداخت در محل"_qs, u"مانده سرویس دهنده"_qs};
// Titles of the visible cash-receipts grid columns, in model order.
const QStringList kCashTitles = {u"ش تراکنش"_qs, u"نام پرسنل"_qs, u"سازمان"_qs,  u"تاریخ"_qs,
                                 u"زمان"_qs,     u"توضیحات"_qs,  u"مبلغ تراکنش"_qs};
// Titles of the visible product grid columns, in model order.
const QStringList kProductTitles = {u"شماره"_qs, u"نام محصول"_qs, u"نوع تخفیف"_qs,
                                    u"جنسیت"_qs, u"قیمت"_qs,      u"قیمت با تخفیف"_qs};

// Texts the product grid shows in its derived darsadOrPriceText column: kPercent when
// darsadOrPrice is true, kFixedAmount for false, null or missing.
const QString kPercent = u"درصدی"_qs;
const QString kFixedAmount = u"مبلغ مشخص"_qs;

// Dialog texts of the settlement request: the question, then one of three outcomes. They are
// compared whole, except for the field-not-found case.
const QString kPayQuestion = u"درخواست تسویه حساب ثبت شود ؟"_qs;
const QString kPayEmpty = u"پاسخی از سرور دریافت نشد"_qs;
const QString kPayDone = u"درخواست تسویه با موفقیت ثبت شد"_qs;
const QString kPayFailed = u"در ثبت درخواست خطایی بوجودآمده است"_qs;
// Title expected on the error-report dialogs, as opposed to the page's own message boxes.
const QString kAppTitle = u"مديريت Halvora"_qs;

// Header titles of the columns the view does not hide. They are taken in model order, so a column
// dragged elsewhere keeps its place in the list.
QStringList columnTitles(const Quillon::DataGrid* grid)
{
    QStringList titles;
    const QAbstractItemModel* model = grid->view()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->view()->isColumnHidden(c))
            titles << model->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Display text of a grid row for a named field. It relies on the grid model's column number being
// the same as the table's field index.
QString cell(const Quillon::DataGrid* grid, int row, const QString& field)
{
    const Quillon::ResultTable* table = grid->table();
    const int column = table->FieldIndex(field);
    return grid->view()->model()->index(row, column).data().toString();
}

// Text alignment of a field's cell in the first row, so the grid must hold at least one row.
Qt::Alignment alignment(const Quillon::DataGrid* grid, const QString& field)
{
    const int column = grid->table()->FieldIndex(field);
    return Qt::Alignment(grid->view()->model()->index(0, column).data(Qt::TextAlignmentRole).toInt());
}

} // namespace

// All slots share one signed-in main window and one sandbox session, built once in initTestCase.
// init clears the sandbox's logged requests and scripted faults, so each slot sees only its own
// traffic.
class TestLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void finalOrdersOpenAtToday();
    void reservedOrdersSendTheTailAlone();
    void orderFilters_data();
    void orderFilters();
    void todayWithAnotherDateSeparator();
    void cashListBodies_data();
    void cashListBodies();
    void cashOrderNumberKeepsDigits();
    void cashGridContents();
    void totalsAndPresetsOfThePages();
    void productDiscountKind();
    void productKindWithoutValue();
    void organisationFailureStopsTheShowStep_data();
    void organisationFailureStopsTheShowStep();
    void escReturnsHome_data();
    void escReturnsHome();
    void settlement_data();
    void settlement();
    void settlementFiledTwice();

private:
    // Opens a page through its menu action and returns it as T. The result is null when the
    // current page has another type, which every caller checks with QVERIFY.
    template <class T>
    T* open(QAction* action)
    {
        action->trigger();
        QCoreApplication::processEvents(); // the replaced page goes now
        return qobject_cast<T*>(Quillon::PageHost::instance().currentPage());
    }
    // Requests to the shop operations since the last clear.
    std::vector<sb::LoggedRequest> shopRequests() const
    {
        // Only paths under the shop API prefix count, so other calls made by the session are left
        // out. A find result of 0 is a starts-with test.
        std::vector<sb::LoggedRequest> out;
        for (const auto& r : m_session->sandbox.requests())
            if (r.path.find("/Panel/api/ShopApi/") == 0)
                out.push_back(r);
        return out;
    }
    // Raw query of the newest shop request, still percent-encoded as sent, or an empty string when
    // there is none.
    QString lastQuery() const
    {
        const auto r = shopRequests();
        return r.empty() ? QString() : QString::fromStdString(r.back().query);
    }
    // Body of the newest shop request, or an empty string when there is none.
    std::string lastBody() const
    {
        const auto r = shopRequests();
        return r.empty() ? std::string() : r.back().body;
    }

    // cleanupTestCase releases these in an explicit order: the main window before the session it
    // talks to, and the settings home last.
    std::unique_ptr<TempSettingsHome> m_home;
    std::unique_ptr<LocalePin> m_locale;
    std::unique_ptr<SandboxSession> m_session;
    std::unique_ptr<TMainForm> m_main;
};

// The refresh token is stored before the main window is built, because the window restores the
// stored session as it starts.
void TestLists::initTestCase()
{
    Quillon::ConfigureApplication();
    m_home = std::make_unique<TempSettingsHome>();
    m_locale = std::make_unique<LocalePin>(QLocale(QLocale::English, QLocale::UnitedStates));
    // Pins the solar date separator to '/', so the dates the pages format match the '/' form that
    // init builds.
    SolarUtl::SetDateSeparator(QLatin1Char('/'));
    m_session = std::make_unique<SandboxSession>();
    QVERIFY(m_session->storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));

    // The real main window restores the stored session and opens the home page.
    m_main = std::make_unique<TMainForm>();
    m_main->resize(1200, 760);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // Signing in against the sandbox is asynchronous. The slot waits up to 15 s for the home page
    // to become the current page.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TMainMenuForm*>(Quillon::PageHost::instance().currentPage()), 15000);
    QVERIFY(m_main->isSignedInView());
    QVERIFY(m_main->aCashList->isEnabled());
}

// Today's date is rebuilt with '/' before every slot, because todayWithAnotherDateSeparator leaves
// it set with other separators. Clearing the faults drops any failNext script a slot did not use.
void TestLists::init()
{
    const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate());
    Session().TodayDate = SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/'));
    m_session->sandbox.clearFaults();
    m_session->sandbox.clearRequests();
    // Shortcuts and focus need the main window active; a closed dialog may leave none active.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

// Runs pending events, such as deferred deletions and closing dialogs, so they do not spill into
// the next slot.
void TestLists::cleanup() { QCoreApplication::processEvents(); }

void TestLists::cleanupTestCase()
{
    // The window goes before the session, and the date separator is reset before the locale pin is
    // undone.
    m_main.reset();
    m_session.reset();
    SolarUtl::ResetDateSeparator();
    m_locale.reset();
    m_home.reset();
}

// The final-orders page starts both pickers at today's date and sends it as both bounds, after
// the organisation list; the grid shows today's orders under the field titles, numbers as
// plain digits at the left edge.
void TestLists::finalOrdersOpenAtToday()
{
    // No answers are queued, so any dialog would appear in answered(). The last line demands there
    // were none.
    DialogAnswerer dialogs;
    auto* page = open<TOrderListForm>(m_main->aOrderList);
    QVERIFY(page);
    QCOMPARE(m_main->MainControl->tabText(0), u"لیست سفارشات قطعی"_qs);
    const QString today = Session().TodayDate;
    QCOMPARE(page->DateEdit1->text(), today);
    QCOMPARE(page->DateEdit2->text(), today);

    const auto requests = shopRequests();
    // Exactly two requests at opening: the organisation list first, then the order list.
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(requests[0].method, std::string("GET"));
    QCOMPARE(requests[0].path, std::string("/Panel/api/ShopApi/GetAllSazman"));
    QCOMPARE(requests[1].method, std::string("GET"));
    QCOMPARE(requests[1].path, std::string("/Panel/api/ShopApi/OrderListFilterByData"));
    // Today's date holds only digits and '/'. Replacing '/' with %2F therefore gives the expected
    // encoded form.
    QString encoded = today;
    encoded.replace(QLatin1Char('/'), u"%2F"_qs);
    // The same date goes out as both fromDate and toDate, followed by the fixed tail.
    QCOMPARE(QString::fromStdString(requests[1].query), u"fromDate=%1&toDate=%1&"_qs.arg(encoded) + kTail);
    // The list request is a GET, so its filters travel only in the query and the body stays empty.
    QVERIFY(requests[1].body.empty());

    // Three organisations in answer order, none chosen, the filter out of sight.
    QCOMPARE(page->sazmanCombo->count(), 3);
    // Index -1 means no organisation is chosen. The value is then empty and no filterSazmanId key
    // is sent.
    QCOMPARE(page->sazmanCombo->currentIndex(), -1);
    QCOMPARE(page->sazmanCombo->value(), QString());
    // Item data holds the organisation id from the answer. orderFilters picks index 1 and expects
    // id 2 in the query.
    QCOMPARE(page->sazmanCombo->itemData(0).toString(), u"1"_qs);
    QVERIFY(!page->sazmanCombo->isVisible());
    QVERIFY(!page->sazmanCombo->isEditable());

    // The sandbox seeds the demo shop's final orders of today.
    QCOMPARE(columnTitles(page->DBGrid1), kOrderTitles);
    QCOMPARE(page->DBGrid1->visibleRowCount(), halvora::sandbox::kDemoShopOrdersToday);
    // Digits only: no grouping separators, signs or decimals may appear in the id and amount
    // cells.
    const QRegularExpression digits(u"^[0-9]+$"_qs);
    for (int row = 0; row < halvora::sandbox::kDemoShopOrdersToday; ++row) {
        QCOMPARE(cell(page->DBGrid1, row, u"orderShamsiDate"_qs), today);
        for (const QString& f : {u"personId"_qs, u"orderNumber"_qs, u"sumProductPrice"_qs, u"sumMyPrice"_qs,
                                 u"payInShop"_qs, u"notPayInShop"_qs})
            QVERIFY2(digits.match(cell(page->DBGrid1, row, f)).hasMatch(), qPrintable(cell(page->DBGrid1, row, f)));
    }
    // Amounts are left-aligned with AlignAbsolute, so the right-to-left layout does not mirror
    // them. Text cells stay direction-relative.
    QVERIFY(alignment(page->DBGrid1, u"sumProductPrice"_qs) & Qt::AlignLeft);
    QVERIFY(alignment(page->DBGrid1, u"sumProductPrice"_qs) & Qt::AlignAbsolute);
    QVERIFY(!(alignment(page->DBGrid1, u"personFullName"_qs) & Qt::AlignAbsolute));
    QVERIFY(dialogs.answered().isEmpty());
}

// The reserved page opens with both pickers empty, so its list request carries the tail with no
// date keys.
void TestLists::reservedOrdersSendTheTailAlone()
{
    DialogAnswerer dialogs;
    auto* page = open<TRezerveListForm>(m_main->aRezerveList);
    QVERIFY(page);
    QCOMPARE(m_main->MainControl->tabText(0), u"لیست سفارشات رزرو و غیر قطعی"_qs);
    QCOMPARE(page->DateEdit1->text(), QString());
    QCOMPARE(page->DateEdit2->text(), QString());
    const auto requests = shopRequests();
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(requests[1].path, std::string("/Panel/api/ShopApi/ReserveListFilterByData"));
    QCOMPARE(QString::fromStdString(requests[1].query), kTail);
    // All fifteen reserved orders of the demo shop.
    QCOMPARE(page->DBGrid1->visibleRowCount(), 15);
    QCOMPARE(columnTitles(page->DBGrid1), kOrderTitles);
    QVERIFY(dialogs.answered().isEmpty());
}

// The filter button on the final-orders page: each picker adds its key only when it holds
// text, the text goes encoded whatever it is, the organisation value goes unchanged.
void TestLists::orderFilters_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("organisation");   // item index, -1 for none
    QTest::addColumn<QString>("query");      // before the fixed tail
    QTest::addColumn<bool>("rejected");      // the sandbox refuses the dates

    // Cleared pickers and no organisation leave only the fixed tail.
    QTest::newRow("both cleared") << QString() << QString() << -1 << QString() << false;
    QTest::newRow("from only") << u"1405/09/01"_qs << QString() << -1 << u"fromDate=1405%2F09%2F01&"_qs << false;
    QTest::newRow("to only") << QString() << u"1405/09/19"_qs << -1 << u"toDate=1405%2F09%2F19&"_qs << false;
    QTest::newRow("range") << u"1405/09/01"_qs << u"1405/09/19"_qs << -1
                           << u"fromDate=1405%2F09%2F01&toDate=1405%2F09%2F19&"_qs << false;
    // Index 1 carries id 2, which goes into filterSazmanId unchanged.
    QTest::newRow("organisation") << QString() << QString() << 1 << u"filterSazmanId=2&"_qs << false;
    // Typed text is not checked before sending: the space is encoded as '+' and the letters are
    // kept. The sandbox then answers 400.
    QTest::newRow("typed invalid date") << u"14o5/13/4 x"_qs << QString() << -1 << u"fromDate=14o5%2F13%2F4+x&"_qs
                                        << true;
    // Persian digits are not turned into ASCII digits. They go out as percent-encoded UTF-8 bytes,
    // and the sandbox rejects them.
    QTest::newRow("persian text") << u"۱۴۰۵"_qs << QString() << -1 << u"fromDate=%DB%B1%DB%B4%DB%B0%DB%B5&"_qs
                                  << true;
}

void TestLists::orderFilters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, organisation);
    QFETCH(QString, query);
    QFETCH(bool, rejected);

    auto* page = open<TOrderListForm>(m_main->aOrderList);
    QVERIFY(page);
    // The page opens with today's orders loaded. An empty grid after a rejection therefore shows
    // the old rows were dropped, not merely never loaded.
    QVERIFY(page->FDMemTable1->RecordCount() > 0);
    page->DateEdit1->setText(from);
    page->DateEdit2->setText(to);
    page->sazmanCombo->setCurrentIndex(organisation);
    // Cleared after the pickers are filled, so the page's opening requests do not count.
    m_session->sandbox.clearRequests();

    DialogAnswerer dialogs;
    // The OK answer is queued before the click that raises the error report.
    if (rejected)
        dialogs.answer(u"OK"_qs);
    QTest::mouseClick(page->Button2, Qt::LeftButton);
    // One click sends exactly one request.
    QCOMPARE(shopRequests().size(), size_t(1));
    QCOMPARE(lastQuery(), query + kTail);
    if (rejected) {
        // The service refuses the text; the error report shows it and the grid is left empty.
        QTRY_COMPARE(dialogs.answered().size(), 1);
        QCOMPARE(dialogs.answered()[0].kind, u"Error"_qs);
        QCOMPARE(dialogs.answered()[0].title, kAppTitle);
        QVERIFY2(dialogs.answered()[0].text.startsWith(u"API Error 400"_qs), qPrintable(dialogs.answered()[0].text));
        QCOMPARE(page->FDMemTable1->RecordCount(), 0);
        QCOMPARE(page->DBGrid1->visibleRowCount(), 0);
    } else {
        QVERIFY(dialogs.answered().isEmpty());
    }
    QCOMPARE(dialogs.unexpected(), 0);
}

// Where the regional date separator is not "/", the page starts with that separator and sends
// it, encoded.
void TestLists::todayWithAnotherDateSeparator()
{
    const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate());
    // The solar day is the same in each pass; only the separator changes.
    for (const QChar separator : {QLatin1Char('-'), QLatin1Char(':')}) {
        Session().TodayDate = SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, separator);
        m_session->sandbox.clearRequests();
        auto* page = open<TOrderListForm>(m_main->aOrderList);
        QVERIFY(page);
        QCOMPARE(page->DateEdit1->text(), Session().TodayDate);
        // The expected encoding comes from the application's own encoder. The check below proves
        // ':' is encoded as %3A while '-' yields no %3A.
        const QString encoded = TLib::Api_EncodeParameter(Session().TodayDate);
        QCOMPARE(lastQuery(), u"fromDate=%1&toDate=%1&"_qs.arg(encoded) + kTail);
        QCOMPARE(encoded.contains(u"%3A"_qs), separator == QLatin1Char(':'));
        QCOMPARE(page->DBGrid1->visibleRowCount(), halvora::sandbox::kDemoShopOrdersToday);
    }
}

// The cash receipts page's JSON bodies: only the four fixed members at opening, then each
// non-empty filter in its place, dates percent-encoded, texts as typed (blanks too).
void TestLists::cashListBodies_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("organisation");
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("head");   // the body before the fixed members

    // With no filter the head is only the opening brace, exactly as at page opening.
    QTest::newRow("no filter") << QString() << QString() << -1 << QString() << QString() << QByteArray("{");
    QTest::newRow("range") << u"1405/09/01"_qs << u"1405/09/19"_qs << -1 << QString() << QString()
                           << QByteArray(R"({"fromDate":"1405%2F09%2F01","toDate":"1405%2F09%2F19",)");
    // Blanks are sent as typed, not trimmed, and an all-blank value still adds its member.
    QTest::newRow("family of blanks") << QString() << QString() << -1 << QString() << u"   "_qs
                                      << QByteArray(R"({"filterPersonFamily":"   ",)");
    // Member order is fromDate, toDate, filterSazmanId, filterOrderId, filterPersonFamily. Index 2
    // sends id "3". The Persian family name goes as raw UTF-8, while dates are percent-encoded.
    QTest::newRow("every filter") << u"1404/01/01"_qs << u"1405/12/29"_qs << 2 << u"37"_qs << u"محمدی"_qs
                                  << QByteArray(R"({"fromDate":"1404%2F01%2F01","toDate":"1405%2F12%2F29",)"
                                                R"("filterSazmanId":"3","filterOrderId":"37",)")
                                         + u"\"filterPersonFamily\":\"محمدی\","_qs.toUtf8();
}

void TestLists::cashListBodies()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, organisation);
    QFETCH(QString, orderId);
    QFETCH(QString, family);
    QFETCH(QByteArray, head);

    DialogAnswerer dialogs;
    auto* page = open<TCashListForm>(m_main->aCashList);
    QVERIFY(page);
    QCOMPARE(m_main->MainControl->tabText(0), u"لیست دریافت های نقدی"_qs);
    // Opening: organisations, then the receipts with no filter at all.
    auto requests = shopRequests();
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(requests[0].path, std::string("/Panel/api/ShopApi/GetAllSazman"));
    QCOMPARE(requests[1].method, std::string("POST"));
    QCOMPARE(requests[1].path, std::string("/Panel/api/ShopApi/TransactionNaghdiListFilterByData"));
    // The cash list is a POST with an empty query; all its filters are in the JSON body.
    QCOMPARE(requests[1].query, std::string());
    QCOMPARE(QString::fromStdString(requests[1].body), QString::fromStdString("{" + kCashTail));
    QCOMPARE(page->DateEdit1->text(), QString());
    QCOMPARE(page->DateEdit2->text(), QString());
    QCOMPARE(page->sazmanCombo->count(), 3);

    page->DateEdit1->setText(from);
    page->DateEdit2->setText(to);
    page->sazmanCombo->setCurrentIndex(organisation);
    page->OrderIdEdit->setText(orderId);
    page->FamilyEdit->setText(family);
    // Cleared after the filters are set, so only the button's request remains.
    m_session->sandbox.clearRequests();
    QTest::mouseClick(page->Button2, Qt::LeftButton);
    requests = shopRequests();
    QCOMPARE(int(requests.size()), 1);
    // Compared byte for byte, so member order, quoting and spacing all matter.
    QCOMPARE(QByteArray::fromStdString(requests[0].body), head + QByteArray::fromStdString(kCashTail));
    QVERIFY(dialogs.answered().isEmpty());
}

// Letters and Persian digits typed into the order-number box vanish; Enter in the box runs the
// filter and the number goes as a JSON string of digits.
void TestLists::cashOrderNumberKeepsDigits()
{
    auto* page = open<TCashListForm>(m_main->aCashList);
    QVERIFY(page);
    page->OrderIdEdit->setFocus();
    QTRY_VERIFY(page->OrderIdEdit->hasFocus());
    // The 'a' between the digits is dropped.
    QTest::keyClicks(page->OrderIdEdit, u"1a2"_qs);
    // Key_unknown with explicit text delivers characters that have no Qt key code. Neither the
    // Persian digit nor the Persian letter may reach the box.
    QTest::sendKeyEvent(QTest::Click, page->OrderIdEdit, Qt::Key_unknown, u"۳"_qs, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, page->OrderIdEdit, Qt::Key_unknown, u"ب"_qs, Qt::NoModifier);
    QTest::keyClicks(page->OrderIdEdit, u"4"_qs);
    QCOMPARE(page->OrderIdEdit->text(), u"124"_qs);
    // The cursor stays at the end, so rejected characters do not displace it.
    QCOMPARE(page->OrderIdEdit->cursorPosition(), 3);
    m_session->sandbox.clearRequests();
    QTest::keyClick(page->OrderIdEdit, Qt::Key_Return);
    // Return alone runs the filter. The body carries only filterOrderId, as a JSON string, before
    // the fixed tail.
    QCOMPARE(lastBody(), R"({"filterOrderId":"124",)" + kCashTail);
}

// The receipts grid shows the answer's rows under the field titles; a null comment shows the
// text null, amounts plain digits.
void TestLists::cashGridContents()
{
    auto* page = open<TCashListForm>(m_main->aCashList);
    QVERIFY(page);
    QCOMPARE(columnTitles(page->DBGrid1), kCashTitles);
    QVERIFY(page->DBGrid1->visibleRowCount() > 0);

    // failNext with status 200 and a body scripts the next answer of that operation. Here it
    // supplies one known row instead of a failure.
    m_session->sandbox.failNext("TransactionNaghdiListFilterByData", 200, "OK",
                               R"({"data":[{"transactionId":9,"personFullName":"a b","sazmanName":"s",)"
                               R"("shamsiDate":"1405/09/01","time":"10:00:00","transactionCmnt":null,"amount":12500000}],)"
                               R"("totalCount":1})");
    QTest::mouseClick(page->Button2, Qt::LeftButton);
    QCOMPARE(page->DBGrid1->visibleRowCount(), 1);
    // A JSON null comment is shown as the text "null", not as an empty cell.
    QCOMPARE(cell(page->DBGrid1, 0, u"transactionCmnt"_qs), u"null"_qs);
    QCOMPARE(cell(page->DBGrid1, 0, u"amount"_qs), u"12500000"_qs);
    QCOMPARE(cell(page->DBGrid1, 0, u"transactionId"_qs), u"9"_qs);
    // The grid shows plain digits; the totals strip groups the sum.
    QCOMPARE(page->DBGrid1->totalsLabel()->text(), u"تعداد ردیف: 1     مبلغ تراکنش: 12,500,000"_qs);
}

// Which columns each list sums under its grid, and a range preset on a page that opens without
// dates: it fills both pickers and sends them.
void TestLists::totalsAndPresetsOfThePages()
{
    // Titles of the amounts a grid sums, in their order.
    auto titlesOf = [](const Quillon::GridTotals& totals) {
        QStringList titles;
        for (const auto& t : totals.amounts)
            titles << t.title;
        return titles;
    };
    auto* rezerve = open<TRezerveListForm>(m_main->aRezerveList);
    QVERIFY(rezerve);
    QCOMPARE(titlesOf(rezerve->DBGrid1->totals()),
             (QStringList{u"مبلغ فاکتور"_qs, u"دریافتی سرویس دهنده"_qs, u"پرداخت در محل"_qs, u"مانده سرویس دهنده"_qs}));
    const QDate today = QDate::currentDate();
    // Fixes the picker's today source to the date computed here, so the preset matches
    // Session().TodayDate even if the clock passes midnight.
    Quillon::SolarDatePicker::SetTodaySource([today] { return today; });
    m_session->sandbox.clearRequests();
    // The first action of the range menu is the today preset. It fills both pickers and sends them
    // at once.
    rezerve->RangeButton->menu()->actions().at(0)->trigger();   // today
    // Copied into a QString first, because replace changes its object and TodayDate must keep its
    // '/' form.
    const QString encoded = QString(Session().TodayDate).replace(u'/', u"%2F"_qs);
    QCOMPARE(lastQuery(), u"fromDate="_qs + encoded + u"&toDate="_qs + encoded + u"&"_qs + kTail);
    // An empty function restores the default today source for later slots.
    Quillon::SolarDatePicker::SetTodaySource({});

    auto* cash = open<TCashListForm>(m_main->aCashList);
    QVERIFY(cash);
    QCOMPARE(titlesOf(cash->DBGrid1->totals()), QStringList{u"مبلغ تراکنش"_qs});
    auto* products = open<TProductListForm>(m_main->aProductList);
    QVERIFY(products);
    // The product grid sums no amounts, but its totals still count the rows shown.
    QVERIFY(products->DBGrid1->totals().amounts.empty());
    QCOMPARE(products->DBGrid1->totals().rows, products->DBGrid1->visibleRowCount());
}

void TestLists::productDiscountKind()
{
    DialogAnswerer dialogs;
    auto* page = open<TProductListForm>(m_main->aProductList);
    QVERIFY(page);
    QCOMPARE(m_main->MainControl->tabText(0), u"لیست محصولات"_qs);
    const auto requests = shopRequests();
    // One request only: the product page fetches no organisation list.
    QCOMPARE(int(requests.size()), 1);
    QCOMPARE(requests[0].method, std::string("GET"));
    QCOMPARE(requests[0].path, std::string("/Panel/api/ShopApi/GetShopProduct"));
    QCOMPARE(requests[0].query, std::string());

    QCOMPARE(columnTitles(page->DBGrid1), kProductTitles);
    Quillon::ResultTable* table = page->FDMemTable1;
    QVERIFY(table->RecordCount() > 1);
    QSet<QString> kinds;
    for (int row = 0; row < table->RecordCount(); ++row) {
        // Compares the raw boolean in the table with the derived text the grid shows for the same
        // row.
        const bool percent = table->ValueOf(row, u"darsadOrPrice"_qs).toBool();
        const QString shown = cell(page->DBGrid1, row, u"darsadOrPriceText"_qs);
        QCOMPARE(shown, percent ? kPercent : kFixedAmount);
        kinds.insert(shown);
    }
    // The demo shop has products of both kinds.
    QCOMPARE(kinds, QSet<QString>({kPercent, kFixedAmount}));
    QVERIFY(dialogs.answered().isEmpty());
}

// A product whose darsadOrPrice is null or missing is a fixed-amount product.
void TestLists::productKindWithoutValue()
{
    // The scripted product answer is a bare array, not wrapped in a data member. Product 2 has a
    // null darsadOrPrice and product 3 has none.
    m_session->sandbox.failNext(
        "GetShopProduct", 200, "OK",
        R"([{"productId":1,"productName":"p1","genderTypeName":"g","productPrice":10,"productOffPrice":9,"darsadOrPrice":true},)"
        R"({"productId":2,"productName":"p2","genderTypeName":"g","productPrice":10,"productOffPrice":9,"darsadOrPrice":null},)"
        R"({"productId":3,"productName":"p3","genderTypeName":"g","productPrice":1000000,"productOffPrice":9},)"
        R"({"productId":4,"productName":"p4","genderTypeName":"g","productPrice":10,"productOffPrice":9,"darsadOrPrice":false}])");
    auto* page = open<TProductListForm>(m_main->aProductList);
    QVERIFY(page);
    QCOMPARE(page->DBGrid1->visibleRowCount(), 4);
    QCOMPARE(cell(page->DBGrid1, 0, u"darsadOrPriceText"_qs), kPercent);
    QCOMPARE(cell(page->DBGrid1, 1, u"darsadOrPriceText"_qs), kFixedAmount);
    QCOMPARE(cell(page->DBGrid1, 2, u"darsadOrPriceText"_qs), kFixedAmount);
    QCOMPARE(cell(page->DBGrid1, 3, u"darsadOrPriceText"_qs), kFixedAmount);
    // A million is shown as plain digits, with no grouping.
    QCOMPARE(cell(page->DBGrid1, 2, u"productPrice"_qs), u"1000000"_qs);
}

// A failed organisation call ends the show step: the error report shows it, no list request
// goes out, the combo box and the grid stay empty and the page stays on display.
void TestLists::organisationFailureStopsTheShowStep_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("final orders") << u"aOrderList"_qs;
    QTest::newRow("reserved orders") << u"aRezerveList"_qs;
    QTest::newRow("cash receipts") << u"aCashList"_qs;
}

void TestLists::organisationFailureStopsTheShowStep()
{
    QFETCH(QString, action);
    // A status-only failNext makes the organisation call answer 500.
    m_session->sandbox.failNext("GetAllSazman", 500);
    DialogAnswerer dialogs;
    dialogs.answer(u"OK"_qs);
    // The menu action is found by its object name, as given in the data row.
    m_main->findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.answered().size(), 1);
    QCOMPARE(dialogs.answered()[0].kind, u"Error"_qs);
    QCOMPARE(dialogs.answered()[0].text, u"API Error 500 - Internal Server Error."_qs);

    const auto requests = shopRequests();
    // Only the organisation request went out, so the failure stopped the list request.
    QCOMPARE(int(requests.size()), 1);
    QCOMPARE(requests[0].path, std::string("/Panel/api/ShopApi/GetAllSazman"));

    Quillon::TPageForm* page = Quillon::PageHost::instance().currentPage();
    QVERIFY(page);
    // The failed page stays current; it is not swapped back to the home page.
    QVERIFY(!qobject_cast<TMainMenuForm*>(page));
    auto* combo = page->findChild<Quillon::ValueComboBox*>(u"sazmanCombo"_qs);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 0);
    auto* grid = page->findChild<Quillon::DataGrid*>(u"DBGrid1"_qs);
    QVERIFY(grid);
    QCOMPARE(grid->visibleRowCount(), 0);
    QVERIFY(page->isVisible());
}

// Esc anywhere on a list page opens the home page.
void TestLists::escReturnsHome_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("final orders") << u"aOrderList"_qs;
    QTest::newRow("reserved orders") << u"aRezerveList"_qs;
    QTest::newRow("cash receipts") << u"aCashList"_qs;
    QTest::newRow("products") << u"aProductList"_qs;
}

void TestLists::escReturnsHome()
{
    QFETCH(QString, action);
    m_main->findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
    Quillon::TPageForm* page = Quillon::PageHost::instance().currentPage();
    auto* grid = page->findChild<Quillon::DataGrid*>(u"DBGrid1"_qs);
    QVERIFY(grid);
    // Focus goes to the grid's view so the Escape key arrives through it.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(qobject_cast<TMainMenuForm*>(Quillon::PageHost::instance().currentPage()));
}

// The settlement request of the menu: the question, then one request, then one outcome.
void TestLists::settlement_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("status");        // 0: the sandbox's own answer
    QTest::addColumn<QString>("body");      // scripted answer body
    QTest::addColumn<QString>("outcome");   // message after the question; empty: none
    QTest::addColumn<QString>("kind");

    // bitbtn1 declines the question. There is then one dialog and no request.
    QTest::newRow("answered no") << false << 0 << QString() << QString() << QString();
    // Status 0 leaves the sandbox to answer itself, which records a successful filing.
    QTest::newRow("success") << true << 0 << QString() << kPayDone << u"Information"_qs;
    QTest::newRow("success false") << true << 200 << u"{\"success\":false,\"message\":\"x\"}"_qs << kPayFailed
                                   << u"Error"_qs;
    // An empty array and an empty data member both end in kPayEmpty.
    QTest::newRow("empty array") << true << 200 << u"[]"_qs << kPayEmpty << u"Error"_qs;
    QTest::newRow("empty rows member") << true << 200 << u"{\"data\":[],\"success\":true}"_qs << kPayEmpty
                                       << u"Error"_qs;
    QTest::newRow("server error") << true << 500 << QString() << u"API Error 500 - Internal Server Error."_qs
                                  << u"Error"_qs;
    // With no success member, the table's field-not-found error report is shown. It is matched by
    // containing the field name.
    QTest::newRow("no success member") << true << 200 << u"{\"message\":\"ok\"}"_qs << u"success"_qs
                                       << u"Error"_qs;
}

void TestLists::settlement()
{
    QFETCH(bool, yes);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, outcome);
    QFETCH(QString, kind);

    // Closing open settlements first stops an earlier success from making the sandbox refuse this
    // filing.
    m_session->sandbox.closeSettlements();
    if (status != 0)
        m_session->sandbox.failNext("RequestPayShop", status, {}, body.toStdString());
    // Kept so the end can show the settlement request neither opens nor replaces a page.
    Quillon::TPageForm* before = Quillon::PageHost::instance().currentPage();

    DialogAnswerer dialogs;
    // bitbtn2 answers yes and bitbtn1 answers no to the question.
    dialogs.answer(yes ? u"bitbtn2"_qs : u"bitbtn1"_qs);
    // The outcome messages have an OK button; the error report with its OK button.
    const bool errorReport = status == 500 || outcome == u"success"_qs;
    if (!outcome.isEmpty())
        dialogs.answer(errorReport ? u"OK"_qs : u"bitbtn1"_qs);
    m_main->aPayRequest->trigger();
    QCoreApplication::processEvents();

    // Two dialogs when an outcome is expected, one when the question is declined.
    QCOMPARE(dialogs.answered().size(), outcome.isEmpty() ? 1 : 2);
    QCOMPARE(dialogs.answered()[0].text, kPayQuestion);
    QCOMPARE(dialogs.answered()[0].kind, u"Information"_qs);
    // The question offers two buttons; each outcome offers one.
    QCOMPARE(dialogs.answered()[0].buttons.size(), 2);
    if (!outcome.isEmpty()) {
        const AnsweredDialog& second = dialogs.answered()[1];
        if (outcome == u"success"_qs) // the table's field-not-found error names the field
            QVERIFY2(second.text.contains(outcome), qPrintable(second.text));
        else
            QCOMPARE(second.text, outcome);
        QCOMPARE(second.kind, kind);
        QCOMPARE(second.buttons.size(), 1);
        if (errorReport)
            QCOMPARE(second.title, kAppTitle);
    }
    const auto requests = shopRequests();
    // A single GET with no query goes out only after a yes.
    QCOMPARE(int(requests.size()), yes ? 1 : 0);
    if (yes) {
        QCOMPARE(requests[0].method, std::string("GET"));
        QCOMPARE(requests[0].path, std::string("/Panel/api/ShopApi/RequestPayShop"));
        QCOMPARE(requests[0].query, std::string());
    }
    // No page is opened or replaced.
    QCOMPARE(Quillon::PageHost::instance().currentPage(), before);
    QCOMPARE(dialogs.unexpected(), 0);
}

// Each filing sends its own request: the sandbox refuses the second while the first is open.
void TestLists::settlementFiledTwice()
{
    m_session->sandbox.closeSettlements();
    DialogAnswerer dialogs;
    // Four answers in turn: yes, OK on kPayDone, yes, OK on kPayFailed.
    dialogs.answer(u"bitbtn2"_qs).answer(u"bitbtn1"_qs).answer(u"bitbtn2"_qs).answer(u"bitbtn1"_qs);
    m_main->aPayRequest->trigger();
    // The second filing is made while the first is still open, so the sandbox refuses it.
    m_main->aPayRequest->trigger();
    QCOMPARE(dialogs.texts(), QStringList({kPayQuestion, kPayDone, kPayQuestion, kPayFailed}));
    // Both filings reach the sandbox, so the refusal came from the service and not from the window
    // holding back.
    QCOMPARE(m_session->count("GET", "RequestPayShop"), 2);
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
