// The request executor against a scripted server on 127.0.0.1: statuses and the single
// repetition, answer checks, bodies, the time limit, the please-wait window, the table after
// failures, input during a request; plus query encoding and compact JSON writing.
#include <QElapsedTimer>
#include <QtTest>

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "service/AccountApi.h"
#include "service/ApiClient.h"
#include "service/JsonMapping.h"
#include "service/JsonWriter.h"
#include "service/PleaseWaitHook.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

using Quillon::Json;
using QuillonTest::ScriptedServer;

namespace {

// Counts input events that reach it.
class InputCounter : public QObject {
public:
    // Number of KeyPress events delivered to this object.
    int keys = 0;
    // Number of QEvent::User events delivered, used as a control that ordinary posted events still
    // arrive.
    int users = 0;

protected:
    // Counts by type before handing the event to QObject::event, so normal handling and the return
    // value stay as they were.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        else if (e->type() == QEvent::User)
            ++users;
        return QObject::event(e);
    }
};

} // namespace

// Each slot runs between init and cleanup, so every case gets a fresh scripted server, table,
// session and hook counters, and none depends on another case's queue of answers.
class TestExecutor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void retryAfter401Succeeds();
    void retryRepeatsTheBody();
    void failingStatuses_data();
    void failingStatuses();
    void answersThatAreNoTable_data();
    void answersThatAreNoTable();
    void bodyOnEveryMethod_data();
    void bodyOnEveryMethod();
    void requestWithoutBodyOrToken();
    void arrayFieldIsPassedOn();
    void timeLimitEndsSlowAnswer();
    void refusedConnection();
    void oversizedAnswerIsRefused();
    void undecodableAnswerIsANetworkError_data();
    void undecodableAnswerIsANetworkError();
    void mappingFailureLeavesNoRows();
    void nestedCallIsRefused_data();
    void nestedCallIsRefused();
    void inputDuringRequestIsDropped();

    void encodeParameter_data();
    void encodeParameter();
    void compactJson_data();
    void compactJson();

private:
    void prefill();   // puts two rows into m_table, so a failure can be seen to close it

    QuillonTest::TempSettingsHome m_home;   // no stored refresh token
    // Recreated for each case; refusedConnection destroys it early so that its port is closed.
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<Quillon::ResultTable> m_table;
    // Times the show hook and the hide hook ran; a call whose window is shown is expected to end
    // with both at one, on success or failure.
    int m_shows = 0;
    int m_hides = 0;
    // Server request count captured inside the hooks, showing when the window appeared and
    // vanished relative to the traffic; -1 means the hook never ran.
    int m_requestsAtShow = -1;
    int m_requestsAtHide = -1;
};

void TestExecutor::init()
{
    // The session is reset first so no token or address from an earlier case leaks in, then
    // pointed at this case's server with a known access token that the Authorization checks
    // compare against.
    ResetSession();
    m_server = std::make_unique<ScriptedServer>();
    QVERIFY(m_server->isRunning());
    Session().BaseUrl = m_server->baseUrl();
    Session().AccessToken = u"tok-123.abc"_qs;
    m_table = std::make_unique<Quillon::ResultTable>();
    m_shows = m_hides = 0;
    m_requestsAtShow = m_requestsAtHide = -1;
    // These hooks read m_server, so they are valid only while the server lives; refusedConnection
    // replaces them for that reason.
    Quillon::SetPleaseWaitHooks([this] { ++m_shows; m_requestsAtShow = m_server->requestCount(); },
                             [this] { ++m_hides; m_requestsAtHide = m_server->requestCount(); });
    // A generous limit, so only timeLimitEndsSlowAnswer, which lowers it to 300 ms, ever runs into
    // it.
    Quillon::SetApiTimeoutMs(5000);
}

void TestExecutor::cleanup()
{
    // Clears the hooks before the server is destroyed, since the installed lambdas capture this
    // and m_server.
    Quillon::SetPleaseWaitHooks({}, {});
    Quillon::SetApiTimeoutMs(0);
    m_server.reset();
    m_table.reset();
}

void TestExecutor::prefill()
{
    // Two rows with fields a and b; failure cases later check that the rows are gone while the two
    // columns stay.
    m_server->enqueue(200, R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])");
    // The false argument keeps the hooks from running, so m_shows and m_hides stay zero for the
    // case's own call.
    TLib::Api_Execute(u"/Panel/api/ShopApi/Prefill"_qs, ApiMethod::GET, m_table.get(), false);
    QCOMPARE(m_table->RecordCount(), 2);
    // Forgets the prefill request so request counts in the case start from zero.
    m_server->clearRequests();
}

void TestExecutor::retryAfter401Succeeds()
{
    // A 401 followed by a 200: the executor repeats the request once, and the second answer fills
    // the table.
    m_server->enqueue(401, R"({"message":"expired"})");
    m_server->enqueue(200, R"([{"productId":5,"productName":"خدمت"}])");
    TLib::Api_Execute(u"/Panel/api/ShopApi/GetShopProduct"_qs, ApiMethod::GET, m_table.get(), true);

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].header("Authorization"), QByteArray("Bearer tok-123.abc"));
    // With no stored refresh token, the repeat carries the same token as the first try.
    QCOMPARE(requests[1].header("Authorization"), requests[0].header("Authorization"));
    QCOMPARE(requests[1].method, QByteArray("GET"));
    QCOMPARE(m_table->RecordCount(), 1);
    // After loading, the table sits on its first row.
    QCOMPARE(m_table->CurrentRow(), 0);
    QCOMPARE(m_table->FieldByName(u"productName"_qs).AsString(), u"خدمت"_qs);
    QCOMPARE(m_shows, 1);
    QCOMPARE(m_hides, 1);
    QCOMPARE(m_requestsAtShow, 0);   // shown before the request went out
    // Hidden only after the second answer, so one window covers both tries.
    QCOMPARE(m_requestsAtHide, 2);
}

void TestExecutor::retryRepeatsTheBody()
{
    Json body = Json::object();
    body["fromDate"] = "1403/01/05";
    body["name"] = "سلام";
    m_server->enqueue(401, R"({"message":"expired"})");
    m_server->enqueue(200, R"({"status":true})");
    TLib::Api_Execute(u"/Panel/api/ShopApi/X"_qs, ApiMethod::POST, m_table.get(), false, body);

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].body, QByteArray(R"({"fromDate":"1403\/01\/05","name":"سلام"})"));
    QCOMPARE(requests[1].body, requests[0].body);
    for (const auto& r : requests) {
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123.abc"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    }
    // An object answer becomes a single row.
    QCOMPARE(m_table->RecordCount(), 1);
}

void TestExecutor::failingStatuses_data()
{
    // Each row gives the scripted statuses in order, the number of requests the executor should
    // send, and the error text it raises.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("text");
    // 401 and 403 both earn one repeat, so two answers are consumed; the text names the last
    // status.
    QTest::newRow("two 403") << QList<int>{403, 403} << 2 << u"API Error 403 - Forbidden"_qs;
    QTest::newRow("two 401") << QList<int>{401, 401} << 2 << u"API Error 401 - Unauthorized"_qs;
    QTest::newRow("401 then 500") << QList<int>{401, 500} << 2 << u"API Error 500 - Internal Server Error"_qs;
    // 404 and 500 end the call at once, with no repeat.
    QTest::newRow("404 at once") << QList<int>{404} << 1 << u"API Error 404 - Not Found"_qs;
    QTest::newRow("500 at once") << QList<int>{500} << 1 << u"API Error 500 - Internal Server Error"_qs;
    // Only 200 counts as success; 201 fails even with a valid table body.
    QTest::newRow("201 is no success") << QList<int>{201} << 1 << u"API Error 201 - Created"_qs;
}

void TestExecutor::failingStatuses()
{
    QFETCH(QList<int>, statuses);
    prefill();
    for (int s : statuses)
        m_server->enqueue(s, R"([{"a":9}])");
    // FailureOf runs the call and returns the text of the error it throws, or "<no error>" when
    // none is thrown.
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/Panel/api/ShopApi/X"_qs, ApiMethod::POST, m_table.get(), true);
    });
    QTEST(text, "text");
    QTEST(m_server->requestCount(), "requests");
    // The failure empties and closes the prefilled table but keeps its two field definitions.
    QCOMPARE(m_table->RecordCount(), 0);
    QVERIFY(!m_table->Active());
    QCOMPARE(m_table->FieldCount(), 2);   // column set left as it was
    // One window for the whole call, repeat included.
    QCOMPARE(m_shows, 1);
    QCOMPARE(m_hides, 1);
}

void TestExecutor::answersThatAreNoTable_data()
{
    // Bodies that are not a JSON object or array, or do not parse at all, each sent with status
    // 200.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("string") << QByteArray(R"("ok")");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("true") << QByteArray("true");
    QTest::newRow("broken") << QByteArray(R"([{"a":1})");
    QTest::newRow("html") << QByteArray("<html></html>");
}

void TestExecutor::answersThatAreNoTable()
{
    QFETCH(QByteArray, body);
    prefill();
    m_server->enqueue(200, body);
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/Panel/api/ShopApi/X"_qs, ApiMethod::GET, m_table.get(), true);
    });
    // Every one of these bodies ends with the same message.
    QCOMPARE(text, u"Invalid JSON response format"_qs);
    // A 200 with an unusable body is not repeated.
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_table->RecordCount(), 0);
    QCOMPARE(m_hides, 1);
}

void TestExecutor::bodyOnEveryMethod_data()
{
    // The enum travels as an int and is cast back to ApiMethod at the call.
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("verb");
    QTest::newRow("POST") << int(ApiMethod::POST) << QByteArray("POST");
    QTest::newRow("PUT") << int(ApiMethod::PUT) << QByteArray("PUT");
    QTest::newRow("GET") << int(ApiMethod::GET) << QByteArray("GET");
    QTest::newRow("DELETE") << int(ApiMethod::DELETE) << QByteArray("DELETE");
    QTest::newRow("PATCH") << int(ApiMethod::PATCH) << QByteArray("PATCH");
}

// The JSON body goes out with every verb, GET and DELETE included, with Content-Type set and a
// Content-Length that matches the compact UTF-8 text.
void TestExecutor::bodyOnEveryMethod()
{
    QFETCH(int, method);
    QFETCH(QByteArray, verb);
    Json body = Json::object();
    body["fromDate"] = "1403/01/05";
    body["name"] = "سلام";
    body["page"] = 1;
    // Copy kept to prove the executor sends the caller's object without changing it.
    const Json before = body;
    // Content-Length counts bytes: each of the four Persian letters takes two bytes in UTF-8, so
    // the length exceeds the character count by four.
    const QByteArray expected = QByteArray(R"({"fromDate":"1403\/01\/05","name":"سلام","page":1})");

    m_server->enqueue(200, R"({"status":true,"message":"done"})");
    TLib::Api_Execute(u"/Panel/api/ShopApi/TransactionNaghdiListFilterByData"_qs, ApiMethod(method), m_table.get(),
                      true, body);
    QVERIFY(body == before);   // the caller's body is untouched
    const auto r = m_server->requests().value(0);
    QCOMPARE(r.method, verb);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // Checked for GET as well, where the body itself cannot be read back.
    QCOMPARE(r.header("Content-Length"), QByteArray::number(expected.size()));
    if (verb != "GET")   // the test server does not read GET bodies
        QCOMPARE(r.body, expected);
    // The object answer loads as one row, with its message field readable by name.
    QCOMPARE(m_table->FieldByName(u"message"_qs).AsString(), u"done"_qs);
}

void TestExecutor::requestWithoutBodyOrToken()
{
    // With no access token the header still goes out, as the word Bearer alone.
    Session().AccessToken.clear();
    m_server->enqueue(200, R"([{"a":1}])");
    // Api_EncodeParameter turns the slashes into %2F and the blank into +, and the executor keeps
    // the endpoint text as given.
    const QString endpoint = u"/Panel/api/ShopApi/OrderListFilterByData?fromDate="_qs
        + TLib::Api_EncodeParameter(u"1403/01/05"_qs) + u"&q="_qs + TLib::Api_EncodeParameter(u"a b"_qs);
    TLib::Api_Execute(endpoint, ApiMethod::POST, m_table.get(), false);
    const auto r = m_server->requests().value(0);
    QVERIFY(r.hasHeader("Authorization"));
    // Trimmed since the empty token may leave a blank after the word.
    QCOMPARE(r.header("Authorization").trimmed(), QByteArray("Bearer"));
    // Without a body no Content-Type is sent, even for POST.
    QVERIFY(!r.hasHeader("Content-Type"));
    QVERIFY(r.body.isEmpty());
    QCOMPARE(r.path, QByteArray("/Panel/api/ShopApi/OrderListFilterByData"));
    QCOMPARE(r.query, QByteArray("fromDate=1403%2F01%2F05&q=a+b"));   // appended unchanged
    // The window never shows when the fourth argument is false.
    QCOMPARE(m_shows, 0);
    QCOMPARE(m_hides, 0);
}

void TestExecutor::arrayFieldIsPassedOn()
{
    m_server->enqueue(200, R"({"first":[{"a":1}],"rows":[{"b":2},{"b":3}]})");
    // nullptr sends no body; the last argument names the answer's array to load, so rows is used
    // and first is ignored.
    TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), false, nullptr, u"rows"_qs);
    QCOMPARE(m_table->RecordCount(), 2);
    // The table is on the first of the two rows, whose b is 2.
    QCOMPARE(m_table->FieldByName(u"b"_qs).AsLargeInt(), 2);
}

void TestExecutor::timeLimitEndsSlowAnswer()
{
    prefill();
    // Lowered to 300 ms while the server holds its answer for 5000 ms.
    Quillon::SetApiTimeoutMs(300);
    m_server->enqueue(200, R"([{"a":1}])", 5000);
    QElapsedTimer clock;
    clock.start();
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/Panel/api/ShopApi/Slow"_qs, ApiMethod::GET, m_table.get(), true);
    });
    // Well under the server's delay, so the limit and not the answer ended the call; the elapsed
    // time is printed on failure.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(text.startsWith(u"سرور در زمان مقرر پاسخ نداد"_qs), qPrintable(text));
    QCOMPARE(m_server->requestCount(), 1);   // a transport failure is not repeated
    // Even a transport failure empties the prefilled table.
    QCOMPARE(m_table->RecordCount(), 0);
    QCOMPARE(m_hides, 1);
}

void TestExecutor::refusedConnection()
{
    prefill();
    const int port = m_server->port();
    // Destroying the server closes its port, so a connection to the same address is refused.
    m_server.reset();
    Session().BaseUrl = u"http://127.0.0.1:"_qs + QString::number(port);
    // The hooks from init read m_server, which is now null, so these count without touching it.
    Quillon::SetPleaseWaitHooks([this] { ++m_shows; }, [this] { ++m_hides; });
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), true);
    });
    QVERIFY2(text.startsWith(u"اتصال به سرور برقرار نشد"_qs), qPrintable(text));
    QCOMPARE(m_table->RecordCount(), 0);
    // The window is hidden again even though no connection was made.
    QCOMPARE(m_hides, 1);
}

void TestExecutor::oversizedAnswerIsRefused()
{
    QuillonTest::ScriptedAnswer big;
    // kMaxAnswerBytes plus 16 blanks, framed as [ ]: a valid empty array, so only its size can
    // cause the refusal.
    big.body = QByteArray(int(Quillon::kMaxAnswerBytes) + 16, ' ');
    big.body[0] = '[';
    big.body[big.body.size() - 1] = ']';
    prefill();
    m_server->enqueue(big);
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), false);
    });
    QCOMPARE(text, u"پاسخ سرور بیش از حد بزرگ است"_qs);
    // The prefilled rows are gone after the refusal.
    QCOMPARE(m_table->RecordCount(), 0);
}

// An answer whose compressed body cannot be unpacked arrives with status 200 but is no answer:
// the cashier is told the answer was damaged, not that the service sent malformed JSON.
void TestExecutor::undecodableAnswerIsANetworkError_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("deflate") << QByteArray("deflate");
}

void TestExecutor::undecodableAnswerIsANetworkError()
{
    QFETCH(QByteArray, encoding);
    QuillonTest::ScriptedAnswer broken;
    // Plain text while the header claims compression, so unpacking fails.
    broken.body = QByteArray("[{\"a\":1}] these bytes are not compressed");
    broken.headers.append({QByteArray("Content-Encoding"), encoding});
    prefill();
    m_server->enqueue(broken);
    const QString text = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), false);
    });
    QVERIFY2(text.startsWith(u"پاسخ سرور ناقص یا خراب رسید"_qs), qPrintable(text));
    QCOMPARE(m_table->RecordCount(), 0);
}

void TestExecutor::mappingFailureLeavesNoRows()
{
    // Fields set up before the call, one of them calculated as 1 for every row; with this answer
    // the call throws QuillonError.
    m_table->AddField(u"a"_qs, Quillon::FieldKind::LargeInt);
    m_table->AddCalculatedField(u"total"_qs, Quillon::FieldKind::LargeInt, u"جمع"_qs, [](const Quillon::ResultTable&, int) { return QVariant(1); });
    m_server->enqueue(200, R"([{"a":1,"total":1},{"a":2}])");
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError,
                             TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), true));
    // The error leaves no rows behind, and the window is hidden again.
    QCOMPARE(m_table->RecordCount(), 0);
    QCOMPARE(m_hides, 1);
}

void TestExecutor::nestedCallIsRefused_data()
{
    QTest::addColumn<bool>("whileWindowAppears");   // else while the request is out
    QTest::addColumn<bool>("accountCall");          // else a request of the executor
    QTest::newRow("executor, while the window appears") << true << false;
    QTest::newRow("executor, during the request") << false << false;
    QTest::newRow("account call, while the window appears") << true << true;
    QTest::newRow("account call, during the request") << false << true;
}

// The outer call waits in an event loop; a timer fires inside that wait and tries a second call,
// which must be refused without disturbing the first.
void TestExecutor::nestedCallIsRefused()
{
    QFETCH(bool, whileWindowAppears);
    QFETCH(bool, accountCall);
    // Showing the please-wait window lets events through, as the real window does.
    bool shown = false;
    Quillon::SetPleaseWaitHooks(
        [&] {
            ++m_shows;
            shown = true;
            // Lets a zero-delay timer run inside the show hook, before the outer request is sent.
            QCoreApplication::processEvents();
        },
        [&] {
            ++m_hides;
            shown = false;
        });
    // With no delay the answer comes at once, so the inner call must happen while the window
    // appears; 400 ms keeps the request out when the 50 ms timer fires.
    m_server->enqueue(200, R"([{"a":1}])", whileWindowAppears ? 0 : 400);

    Quillon::ResultTable other;
    // A second table holding two rows, to prove the refused call leaves it alone.
    Quillon::LoadJsonIntoTable(Json::parse(R"([{"b":1},{"b":2}])"), {}, other);
    QString inner;
    bool shownAfterInner = false;
    QTimer::singleShot(whileWindowAppears ? 0 : 50, this, [&] {
        if (accountCall) {
            // The account call returns false and puts its error text in inner.
            QVERIFY(!TLib::Api_GetAccessToken(inner));
        } else {
            // The refused executor call throws, and its text is captured in the same variable.
            inner = QuillonTest::FailureOf([&] { TLib::Api_Execute(u"/inner"_qs, ApiMethod::GET, &other, true); });
        }
        // Records whether the outer window was still up when the refused call returned.
        shownAfterInner = shown;
    });
    QCOMPARE(QuillonTest::FailureOf([&] { TLib::Api_Execute(u"/outer"_qs, ApiMethod::GET, m_table.get(), true); }),
             u"<no error>"_qs);

    QVERIFY2(inner.contains(u"درخواست دیگری در جریان است"_qs), qPrintable(inner));
    QVERIFY(shownAfterInner);   // the outer call's window stayed up
    QCOMPARE(m_shows, 1);
    QCOMPARE(m_hides, 1);
    QVERIFY(!shown);
    // Only the outer request reached the server.
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_table->FieldByName(u"a"_qs).AsLargeInt(), 1);
    QCOMPARE(other.RecordCount(), 2);   // the refused call left its table alone
    // The refused account call did not change the stored token.
    QCOMPARE(Session().AccessToken, u"tok-123.abc"_qs);

    // Once the outer call is over, calls go through again.
    m_server->enqueue(200, R"([{"a":2}])");
    // The refusal lasts only while a call is in progress: a new call afterwards succeeds.
    TLib::Api_Execute(u"/after"_qs, ApiMethod::GET, m_table.get(), false);
    QCOMPARE(m_table->FieldByName(u"a"_qs).AsLargeInt(), 2);
}

void TestExecutor::inputDuringRequestIsDropped()
{
    InputCounter target;
    // The answer is held 300 ms so that the 50 ms timer posts its events while the request is out.
    m_server->enqueue(200, R"([{"a":1}])", 300);
    QTimer::singleShot(50, this, [&] {
        QCoreApplication::postEvent(&target, new QEvent(QEvent::KeyPress));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    });
    TLib::Api_Execute(u"/x"_qs, ApiMethod::GET, m_table.get(), false);
    // Delivers anything still queued after the call, so a key held back rather than dropped would
    // be counted.
    QCoreApplication::processEvents();
    QCOMPARE(target.users, 1);   // other events go on
    QCOMPARE(target.keys, 0);    // the key typed during the wait never arrives
}

void TestExecutor::encodeParameter_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Slash becomes %2F, with upper-case hex digits.
    QTest::newRow("solar date") << u"1403/01/05"_qs << u"1403%2F01%2F05"_qs;
    // A blank becomes + rather than %20.
    QTest::newRow("blank") << u"a b"_qs << u"a+b"_qs;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("persian") << u"سلام"_qs << u"%D8%B3%D9%84%D8%A7%D9%85"_qs;
    // Letters, digits and these ten marks pass through unchanged.
    QTest::newRow("kept marks") << u"AZaz09!$'()*-.@_"_qs << u"AZaz09!$'()*-.@_"_qs;
    // Every other printable ASCII mark is escaped, tilde and percent included.
    QTest::newRow("escaped marks") << u"\"#%&+,/:;<=>?[\\]^`{|}~"_qs
                                   << u"%22%23%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7E"_qs;
    QTest::newRow("controls") << QString::fromUtf8("\t\n\x7f") << u"%09%0A%7F"_qs;
    // A character outside the BMP becomes the four bytes of its UTF-8 form.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80") << u"%F0%9F%98%80"_qs;
}

void TestExecutor::encodeParameter()
{
    QFETCH(QString, in);
    QTEST(TLib::Api_EncodeParameter(in), "out");
}

void TestExecutor::compactJson_data()
{
    // Source text and the single-line form WriteCompactJson must produce from it.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("compact");
    // Blanks are dropped and keys keep their source order rather than being sorted.
    QTest::newRow("order kept, no blanks") << QByteArray(R"({ "z" : 1, "a" : [ true, false, null ] })")
                                           << QByteArray(R"({"z":1,"a":[true,false,null]})");
    // The slash gains a backslash; quote and backslash stay escaped.
    QTest::newRow("slash and quotes") << QByteArray(R"({"p":"a/b\"c\\d"})") << QByteArray(R"({"p":"a\/b\"c\\d"})");
    QTest::newRow("short escapes") << QByteArray(R"(["\b\t\n\f\r"])") << QByteArray(R"(["\b\t\n\f\r"])");
    QTest::newRow("other controls") << QByteArray(R"(["\u0001\u001f\u0000"])")
                                    << QByteArray(R"(["\u0001\u001f\u0000"])");
    QTest::newRow("non-ASCII unchanged") << QByteArray(R"({"n":"\u0633\u0644\u0627\u0645 ي"})")
                                         << QByteArray("{\"n\":\"سلام ي\"}");
    // 1e3 comes out as 1000.0, while the large integer stays exact.
    QTest::newRow("numbers") << QByteArray(R"([1,-2,1.5,1e3,12345678901234])")
                             << QByteArray(R"([1,-2,1.5,1000.0,12345678901234])");
    QTest::newRow("nested empty") << QByteArray(R"({"a":{},"b":[]})") << QByteArray(R"({"a":{},"b":[]})");
}

void TestExecutor::compactJson()
{
    QFETCH(QByteArray, json);
    const QByteArray compact = Quillon::WriteCompactJson(Json::parse(json.toStdString()));
    QTEST(compact, "compact");
    // Parsed again with exceptions off; a discarded result would mean the output is not valid
    // JSON.
    QVERIFY(!Json::parse(compact.toStdString(), nullptr, false).is_discarded());
}

QTEST_GUILESS_MAIN(TestExecutor)
#include "tst_executor.moc"
