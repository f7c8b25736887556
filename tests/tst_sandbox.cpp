// Contract tests of halvora-sandbox over HTTP: an in-process sandbox on a free port, driven with
// cpp-httplib's client the way the program's requests look on the wire.

#include "Sandbox.h"

#include "calendar/SolarUtl.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTime>
#include <QTest>

#include <atomic>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

using json = nlohmann::ordered_json;
namespace sb = halvora::sandbox;

// QCOMPARE cannot print nlohmann values; compare and show both dumps on failure.
#define JSON_COMPARE(actual, expected)                                                                     \
    do {                                                                                                   \
        const json m_a = (actual), m_e = (expected);                                                         \
        QVERIFY2(m_a == m_e, (m_a.dump() + " != " + m_e.dump()).c_str());                                      \
    } while (false)

namespace {

// One HTTP exchange as the tests see it. A status of 0 means no response arrived at all, as with a
// dropped connection; the body is kept as raw text for exact comparisons, and value holds it
// parsed, or a discarded value when the body is not JSON.
struct Answer {
    int status = 0;
    std::string body;
    json value;
};

// Talks to one sandbox as one signed-in user.
class Api {
public:
    // Opens a cpp-httplib client on the loopback address at the sandbox's main port. The sandbox
    // is held by reference and must outlive the Api, since signIn reads codes from it directly.
    // Connecting gives up after 5 seconds and reading after 10, so a service that stops answering
    // fails a test instead of hanging it.
    explicit Api(const sb::Sandbox& sandbox) : m_cli("127.0.0.1", sandbox.port()), m_sandbox(sandbox)
    {
        m_cli.set_connection_timeout(5, 0);
        m_cli.set_read_timeout(10, 0);
    }

    // The Authorization header follows three cases: an explicit auth value is sent exactly as
    // given, even when empty; without one, a stored token goes as "Bearer " plus the token; with
    // neither, no header is sent. For example signIn passes an empty string, so its login POST
    // carries an empty header and never a leftover access token. Any method other than "GET" is
    // sent as a POST.
    Answer call(const std::string& method, const std::string& target, const std::string& body = {},
                std::optional<std::string> auth = std::nullopt)
    {
        httplib::Headers headers;
        const std::string header = auth ? *auth : (token.empty() ? std::string() : "Bearer " + token);
        if (!header.empty() || auth)
            headers.emplace("Authorization", header);
        // Every POST goes with the application/json content type, even with an empty body; for a
        // GET the body argument is dropped.
        httplib::Result r = method == "GET" ? m_cli.Get(target.c_str(), headers)
                                            : m_cli.Post(target.c_str(), headers, body, "application/json");
        Answer a;
        // No response: the Answer keeps status 0, an empty body and a null value.
        if (!r)
            return a;
        a.status = r->status;
        a.body = r->body;
        // Parsing with exceptions turned off keeps a non-JSON body, such as the "boom" of a fault,
        // from throwing here; tests that need JSON check the value themselves.
        a.value = json::parse(a.body, nullptr, false);
        return a;
    }
    // GET with the stored access token, if there is one.
    Answer get(const std::string& target) { return call("GET", target); }
    // POST with the stored access token, if there is one.
    Answer post(const std::string& target, const std::string& body = {}) { return call("POST", target, body); }

    // The whole sign-in: one-time code, refresh token, access token.
    bool signIn(const std::string& mobile)
    {
        // Each of the three steps must answer 200, or signIn returns false at once; refreshToken
        // may already be set when the last step fails, while token is set only on full success.
        if (get("/Panel/api/AccountApi/Login?mobile=" + mobile).status != 200)
            return false;
        // The one-time code is read from the sandbox object in this process through lastCodeFor,
        // not from any message.
        const json login{{"mobile", mobile}, {"activeCode", m_sandbox.lastCodeFor(mobile)}};
        // The empty explicit auth suppresses the Bearer header, so a second signIn on the same Api
        // does not send its old access token with the login.
        const Answer r = call("POST", "/Panel/api/AccountApi/Login", login.dump(), std::string());
        if (r.status != 200)
            return false;
        // get<std::string>() throws when the member is missing or not a string, so a malformed
        // success answer ends the test function with an exception rather than a false return.
        refreshToken = r.value["refreshToken"].get<std::string>();
        // The refresh token is presented as a Bearer credential in exchange for the access token.
        const Answer a = call("POST", "/Panel/api/AccountApi/GetAccessToken", {}, "Bearer " + refreshToken);
        if (a.status != 200)
            return false;
        token = a.value["accessToken"].get<std::string>();
        return true;
    }

    // While empty, get and post send no Authorization header; tests also assign it directly to
    // reuse one sign-in, as concurrentClients does across threads.
    std::string token;
    std::string refreshToken;

private:
    httplib::Client m_cli;
    const sb::Sandbox& m_sandbox;
};

// Builds the path of a ShopApi operation; op may carry its own query string.
std::string shop(const std::string& op)
{
    return "/Panel/api/ShopApi/" + op;
}

// Today's date as solar year, month and day joined by '/', the text the tests expect in
// orderShamsiDate and shamsiDate; the tests compare such texts as strings, both for equality and
// for ranges.
std::string todaySolar()
{
    const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate());
    return SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/')).toStdString();
}

// The same text for the day `days` before today; the subtraction is done on the Gregorian QDate
// before conversion, so month and year boundaries need no handling here.
std::string solarDaysAgo(int days)
{
    const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate().addDays(-days));
    return SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/')).toStdString();
}

// Percent-encodes only '/' as %2F and copies every other character, so "a/b" becomes "a%2Fb";
// enough for dates joined by '/' in a query or a JSON body.
std::string encoded(std::string date)
{
    std::string out;
    for (char c : date)
        out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

// Sort and paging parameters shared by the list queries. Callers append it right after "?" or
// after a filter that already ends in "&", so the query keeps one separator between parts.
const char* kTail = "sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100";

// The rows of a list answer are its "data" member; anything else, including a refusal, a
// non-object answer or a transport failure, counts as no rows. The contains check comes first
// because the const lookup needs the key to exist.
json rowsOf(const Answer& a)
{
    return a.value.is_object() && a.value.contains("data") ? a.value["data"] : json::array();
}

// One POST /sandbox/faults and what it must answer: its status and, when accepted, the size of
// the queue after it.
struct FaultPost {
    // The JSON text sent as the request body.
    std::string body;
    // The status the post must answer; only a 200 leads to the queued check.
    int status = 200;
    // The queue size the accepted post must report in "queued", which counts repetitions, so one
    // fault with count 5 adds 5.
    int queued = 0;
};
using FaultPosts = std::vector<FaultPost>;

// A fault for GetAllSazman, `count` times, with a body of `bodyBytes` letters.
json sazmanFault(int count, std::size_t bodyBytes = 0)
{
    // Each fault answers 503 to requests whose path contains GetAllSazman, `count` times; a body
    // member is added only when bodyBytes is non-zero.
    json f{{"path", "GetAllSazman"}, {"status", 503}, {"count", count}};
    if (bodyBytes)
        f["body"] = std::string(bodyBytes, 'x');
    return f;
}

// What a log entry costs of the log's byte limit.
std::size_t loggedBytes(const sb::LoggedRequest& entry)
{
    // Only method, path, query and body count; headers and the authorization flag add nothing, so
    // the sum can be held against requestLogBytes directly.
    return entry.method.size() + entry.path.size() + entry.query.size() + entry.body.size();
}

} // namespace

// Registers FaultPosts with Qt's meta-type system, which QTest::addColumn needs for a data column
// of that type.
Q_DECLARE_METATYPE(FaultPosts)

class TestSandbox : public QObject {
    Q_OBJECT

private:
    // init builds a new sandbox before each test function and each data row, and cleanup destroys
    // it, so no test sees another's orders, tokens, faults or log; tests that need other options
    // reset it and build their own.
    std::unique_ptr<sb::Sandbox> m_sandbox;

    // Runs one new order up to registration; returns the CreateOrder answer.
    Answer createOrder(Api& api, const std::string& mobile, std::int64_t productId, const std::string& number,
                       const std::string& price)
    {
        // Walks the steps of a registration: find the buyer, preview the order, ask for the
        // acceptance code, create the order. The answer of the first step that does not go as
        // expected is returned, so callers can show where it stopped. Order number and price for
        // CreateOrder are taken from the preview's answer, not from the caller's arguments.
        const Answer person = api.get(shop("GetPersonByMobile?mobile=" + mobile));
        const std::string personId = std::to_string(person.value["personId"].get<std::int64_t>());
        const std::string group = std::to_string(person.value["sazmanGroupId"].get<std::int64_t>());
        const Answer pre = api.get(shop("DetailsPreOrder?personId=" + personId + "&sazmanGroupId=" + group + "&filterProductId="
                                        + std::to_string(productId) + "&filterNumber=" + number + "&filterProductPrice=" + price));
        // A preview without personId is a refusal, for instance of a product this shop does not
        // sell, and is handed back unchanged.
        if (pre.status != 200 || !pre.value.contains("personId"))
            return pre;
        const Answer code = api.post(shop("GetAcceptCode?personId=" + personId));
        // The code answer must carry status true and, as its message, the very code the sandbox
        // recorded for this buyer; value("status", false) reads a missing status as false.
        if (!code.value.value("status", false) || code.value["message"].get<std::string>() != m_sandbox->lastAcceptCodeFor(mobile))
            return code;
        return api.post(shop("CreateOrder?personId=" + personId + "&productId=" + std::to_string(productId) + "&orderNumber="
                             + std::to_string(pre.value["orderNumber"].get<std::int64_t>()) + "&productPrice="
                             + std::to_string(pre.value["productPrice"].get<std::int64_t>())));
    }

private slots:
    void init()
    {
        sb::Options options;
        // Port 0 lets the sandbox pick a free port for the version file when it starts; the checks
        // below confirm both ports were picked. versionFile expects publishedBuild back as the
        // file's text.
        options.versionPort = 0;
        options.publishedBuild = "1405/02/23";
        m_sandbox = std::make_unique<sb::Sandbox>(options);
        m_sandbox->start();
        QVERIFY(m_sandbox->port() > 0);
        QVERIFY(m_sandbox->versionPort() > 0);
    }

    void cleanup()
    {
        // Destroys the sandbox before the next init builds another.
        m_sandbox.reset();
    }

    void signIn()
    {
        Api api(*m_sandbox);
        // Unknown and malformed numbers: a non-empty body either way, no code sent.
        QCOMPARE(api.get("/Panel/api/AccountApi/Login?mobile=09129999999").status, 404);
        QCOMPARE(api.get("/Panel/api/AccountApi/Login?mobile=0912").status, 400);
        QVERIFY(!api.get("/Panel/api/AccountApi/Login?mobile=0912").body.empty());
        QCOMPARE(m_sandbox->lastCodeFor("09129999999"), std::string());

        const Answer sent = api.get("/Panel/api/AccountApi/Login?mobile=" + std::string(sb::kShopUserMobile));
        QCOMPARE(sent.status, 200);
        QVERIFY(!sent.body.empty());
        const std::string code = m_sandbox->lastCodeFor(sb::kShopUserMobile);
        // The code has six characters.
        QCOMPARE(code.size(), size_t(6));

        // The outbox over HTTP gives the same code.
        QCOMPARE(api.get("/sandbox/outbox?mobile=" + std::string(sb::kShopUserMobile)).value["code"].get<std::string>(), code);

        // A wrong code that surely differs from the real one: "111111", or "222222" when the real
        // code is "111111".
        const std::string wrong = code == "111111" ? "222222" : "111111";
        const json bad{{"mobile", sb::kShopUserMobile}, {"activeCode", wrong}};
        // api.token is still empty here, so these login POSTs go without an Authorization header.
        QCOMPARE(api.post("/Panel/api/AccountApi/Login", bad.dump()).status, 401);
        const json good{{"mobile", sb::kShopUserMobile}, {"activeCode", code}};
        const Answer login = api.post("/Panel/api/AccountApi/Login", good.dump());
        QCOMPARE(login.status, 200);
        const std::string refresh = login.value["refreshToken"].get<std::string>();
        QVERIFY(!refresh.empty());
        // A used code cannot be used again.
        QCOMPARE(api.post("/Panel/api/AccountApi/Login", good.dump()).status, 401);

        // GetAccessToken accepts the refresh token only with the "Bearer " prefix.
        QCOMPARE(api.call("POST", "/Panel/api/AccountApi/GetAccessToken", {}, "Bearer nonsense").status, 401);
        QCOMPARE(api.call("POST", "/Panel/api/AccountApi/GetAccessToken", {}, refresh).status, 401); // no "Bearer "
        const Answer access = api.call("POST", "/Panel/api/AccountApi/GetAccessToken", {}, "Bearer " + refresh);
        QCOMPARE(access.status, 200);
        // Storing the access token makes the following get and post calls carry it.
        api.token = access.value["accessToken"].get<std::string>();

        const Answer info = api.post("/Panel/api/AccountApi/GetUserInfo");
        QCOMPARE(info.status, 200);
        JSON_COMPARE(info.value["shop"], json(true));
        QCOMPARE(info.value["name"].get<std::string>(), std::string("علی رضایی"));
        QCOMPARE(info.value["shopName"].get<std::string>(), std::string("فروشگاه نمونه هالورا"));
        QCOMPARE(info.value["phoneNumber"].get<std::string>(), std::string(sb::kShopUserMobile));
        QVERIFY(info.value["userId"].is_number_integer());
        QVERIFY(info.value["shopId"].is_number_integer());
        // The refresh token does not pass as an access token for GetUserInfo.
        QCOMPARE(api.call("POST", "/Panel/api/AccountApi/GetUserInfo", {}, "Bearer " + refresh).status, 401);

        // The tokens never reach the request log's path or query.
        for (const auto& r : m_sandbox->requests())
            QVERIFY(r.query.find(api.token) == std::string::npos);
    }

    void signInCodeLimits()
    {
        Api api(*m_sandbox);
        const std::string mobile = sb::kShopUserMobile;
        QCOMPARE(api.get("/Panel/api/AccountApi/Login?mobile=" + mobile).status, 200);
        const std::string code = m_sandbox->lastCodeFor(mobile);
        const std::string wrong = code == "111111" ? "222222" : "111111";
        // Five wrong codes in a row, each answered 401, before the right one is tried.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(api.post("/Panel/api/AccountApi/Login", json{{"mobile", mobile}, {"activeCode", wrong}}.dump()).status, 401);
        // After five wrong tries even the right code is refused.
        QCOMPARE(api.post("/Panel/api/AccountApi/Login", json{{"mobile", mobile}, {"activeCode", code}}.dump()).status, 401);
    }

    void nonShopUser()
    {
        Api api(*m_sandbox);
        // The user without a shop signs in like any other and GetUserInfo answers 200 with shop
        // false; the shop operations then answer 403, not 401, so a valid token without rights is
        // told apart from a missing one.
        QVERIFY(api.signIn(sb::kNonShopUserMobile));
        const Answer info = api.post("/Panel/api/AccountApi/GetUserInfo");
        QCOMPARE(info.status, 200);
        JSON_COMPARE(info.value["shop"], json(false));
        QCOMPARE(api.get(shop("GetShopProduct")).status, 403);
    }

    void unauthorised_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        // Every ShopApi operation with its method and a target that would be valid with a token;
        // the row name is the target itself.
        const char* ops[][2] = {
            {"GET", "GetPersonByMobile?mobile=09121000001"},
            {"GET", "GetShopProduct"},
            {"GET", "DetailsPreOrder?personId=1&sazmanGroupId=11&filterProductId=101&filterNumber=1&filterProductPrice=0"},
            {"POST", "GetAcceptCode?personId=1"},
            {"POST", "CreateOrder?personId=1&productId=101&orderNumber=1&productPrice=1500000"},
            {"POST", "PayOrder?orderId=1"},
            {"POST", "DeleteOrder?orderId=1"},
            {"GET", "CheckTicket?acceptCode=123456"},
            {"POST", "AcceptTicket?acceptCode=123456"},
            {"GET", "GetAllSazman"},
            {"GET", "OrderListFilterByData?sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100"},
            {"GET", "ReserveListFilterByData?sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100"},
            {"POST", "TransactionNaghdiListFilterByData"},
            {"GET", "RequestPayShop"},
        };
        for (const auto& op : ops)
            QTest::newRow(op[1]) << QString::fromLatin1(op[0]) << QString::fromLatin1(op[1]);
    }

    void unauthorised()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        Api api(*m_sandbox);
        const std::string m = method.toStdString();
        const std::string path = shop(target.toStdString());
        // The body "{}" is passed with the GETs too, where Api::call drops it.
        QCOMPARE(api.call(m, path, "{}").status, 401);                          // no header
        QCOMPARE(api.call(m, path, "{}", "Bearer ").status, 401);               // empty token
        QCOMPARE(api.call(m, path, "{}", "Bearer not-a-token").status, 401);    // unknown token
        // Signing in fills token and refreshToken, yet each call below passes its own
        // Authorization value, so the stored token is never sent.
        QVERIFY(api.signIn(sb::kShopUserMobile));
        QCOMPARE(api.call(m, path, "{}", api.token).status, 401);               // token without "Bearer "
        QCOMPARE(api.call(m, path, "{}", "Bearer " + api.refreshToken).status, 401); // refresh token is no access token
        // A refusal still has a JSON body with status false and a non-empty message.
        const Answer refused = api.call(m, path, "{}", "Bearer x");
        JSON_COMPARE(refused.value["status"], json(false));
        QVERIFY(!refused.value["message"].get<std::string>().empty());
    }

    void expiredAndRefusedTokens()
    {
        // Replaces the default sandbox with one whose tokens live for one second.
        m_sandbox.reset();
        sb::Options options;
        options.tokenLifeSeconds = 1;
        m_sandbox = std::make_unique<sb::Sandbox>(options);
        m_sandbox->start();
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        QCOMPARE(api.post("/Panel/api/AccountApi/GetUserInfo").status, 200);
        // QTRY_COMPARE_WITH_TIMEOUT repeats the call until it answers 401, for up to 4 seconds;
        // the token obtained just before has then run out.
        QTRY_COMPARE_WITH_TIMEOUT(api.post("/Panel/api/AccountApi/GetUserInfo").status, 401, 4000);
        QCOMPARE(api.get(shop("GetShopProduct")).status, 401);

        // Refusing every fresh token: access tokens are issued but never accepted.
        m_sandbox->setRefuseAccessTokens(true);
        // signIn still succeeds, because GetAccessToken answers 200; only using the token is
        // refused.
        QVERIFY(api.signIn(sb::kShopUserMobile));
        QCOMPARE(api.post("/Panel/api/AccountApi/GetUserInfo").status, 401);
        m_sandbox->setRefuseAccessTokens(false);
        // api.token still holds the token issued while refusing, and it is accepted once refusing
        // is switched off.
        QCOMPARE(api.post("/Panel/api/AccountApi/GetUserInfo").status, 200);
    }

    void lookupAndProducts()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        const Answer person = api.get(shop("GetPersonByMobile?mobile=" + std::string(sb::kRichBuyerMobile)));
        QCOMPARE(person.status, 200);
        QVERIFY(person.value.is_object());
        // The lookup answer must carry these five members.
        for (const char* key : {"personId", "name", "family", "sazmanName", "sazmanGroupId"})
            QVERIFY2(person.value.contains(key), key);
        // One row for the client: no array member in the object.
        for (const auto& [key, value] : person.value.items())
            QVERIFY(!value.is_array());

        // No such member, even for a well-formed number outside "09...": no row (an empty first
        // array), with a message; the client shows no buyer.
        for (const char* unknown : {"09129999999", "08121000001", "00000000000"}) {
            // Unlike Login, which answers 404 for an unknown number, this lookup answers 200 with
            // status false and no rows.
            const Answer none = api.get(shop("GetPersonByMobile?mobile=" + std::string(unknown)));
            QCOMPARE(none.status, 200);
            QCOMPARE(rowsOf(none).size(), size_t(0));
            JSON_COMPARE(none.value["status"], json(false));
        }

        const Answer products = api.get(shop("GetShopProduct"));
        const json rows = rowsOf(products);
        // At least six products, each with integer prices, text names and a boolean darsadOrPrice;
        // the loop sets one of two flags through a conditional reference, and both must end up
        // set.
        QVERIFY(rows.size() >= 6);
        bool percent = false, fixed = false;
        for (const auto& p : rows) {
            QVERIFY(p["productId"].is_number_integer());
            QVERIFY(p["productPrice"].is_number_integer());
            QVERIFY(p["productOffPrice"].is_number_integer());
            QVERIFY(p["productName"].is_string());
            QVERIFY(p["genderTypeName"].is_string());
            QVERIFY(p["darsadOrPrice"].is_boolean());
            (p["darsadOrPrice"].get<bool>() ? percent : fixed) = true;
        }
        QVERIFY(percent && fixed);

        const json sazman = rowsOf(api.get(shop("GetAllSazman")));
        // Three sazman rows; the first is checked for an integer id and a text name.
        QCOMPARE(sazman.size(), size_t(3));
        QVERIFY(sazman[0]["sazmanId"].is_number_integer());
        QVERIFY(sazman[0]["sazmanName"].is_string());
    }

    // Breakdown of a registered order: the parts always add up to the sum, and credit covers
    // no more than the member has.
    void breakdown_data()
    {
        // The rows follow from the product prices: the rich buyer's three of product 101 make 3 ×
        // 1,500,000 = 4,500,000, with offUse 3 × (1,500,000 − 1,200,000) = 900,000 and credit for
        // the rest, so nothing remains. Product 105 takes 10 % of the price sent, 2,500,000 giving
        // 250,000; without credit 1,000,000 − 100,000 = 900,000 stays in cash. Product 101 is
        // previewed with price 0, product 105 with the price to take the percentage of.
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("price");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<qint64>("offUse");
        QTest::addColumn<qint64>("remain"); // -1: not checked
        // Product 101: 1,500,000 with 1,200,000 after discount; 105: percentage, 10 %.
        QTest::newRow("rich, fixed x3") << QString::fromLatin1(sb::kRichBuyerMobile) << qint64(101) << QStringLiteral("3") << QStringLiteral("0")
                                        << qint64(4500000) << qint64(900000) << qint64(0);
        QTest::newRow("rich, percentage") << QString::fromLatin1(sb::kRichBuyerMobile) << qint64(105) << QStringLiteral("1")
                                          << QStringLiteral("2500000") << qint64(2500000) << qint64(250000) << qint64(0);
        // Credit 1,000,000 + 500,000 + 200,000: 3,600,000 - 1,700,000 left in cash.
        QTest::newRow("poor, fixed x3") << QString::fromLatin1(sb::kPoorBuyerMobile) << qint64(101) << QStringLiteral("3") << QStringLiteral("0")
                                        << qint64(4500000) << qint64(900000) << qint64(1900000);
        QTest::newRow("no credit, percentage") << QString::fromLatin1(sb::kNoCreditBuyerMobile) << qint64(105) << QStringLiteral("1")
                                               << QStringLiteral("1000000") << qint64(1000000) << qint64(100000) << qint64(900000);
    }

    void breakdown()
    {
        QFETCH(QString, mobile);
        QFETCH(qint64, productId);
        QFETCH(QString, number);
        QFETCH(QString, price);
        QFETCH(qint64, sum);
        QFETCH(qint64, offUse);
        QFETCH(qint64, remain);
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // The shop user registers for each buyer; when a step fails, createOrder returns that
        // step's answer, whose body is printed below.
        const Answer order = createOrder(api, mobile.toStdString(), productId, number.toStdString(), price.toStdString());
        QCOMPARE(order.status, 200);
        const json& o = order.value;
        QVERIFY2(o.contains("orderId"), order.body.c_str());
        for (const char* key : {"personFullName", "shopName", "productName", "orderShamsiDate"})
            QVERIFY2(o[key].is_string(), key);
        for (const char* key : {"orderNumber", "productPrice", "sumPrice", "offUse", "offPrice", "vamPrice", "walletPrice", "remainPrice"})
            QVERIFY2(o[key].is_number_integer(), key);
        QCOMPARE(o["orderShamsiDate"].get<std::string>(), todaySolar());
        QCOMPARE(o["sumPrice"].get<qint64>(), sum);
        QCOMPARE(o["offUse"].get<qint64>(), offUse);
        // The five parts must add up to sumPrice, for example for the poor buyer 900,000 +
        // 1,700,000 of credit + 1,900,000 = 4,500,000.
        QCOMPARE(o["offUse"].get<qint64>() + o["offPrice"].get<qint64>() + o["vamPrice"].get<qint64>() + o["walletPrice"].get<qint64>()
                     + o["remainPrice"].get<qint64>(),
                 sum);
        // A remain of −1 skips this check.
        if (remain >= 0)
            QCOMPARE(o["remainPrice"].get<qint64>(), remain);
    }

    void newOrderPayAndDelete()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // Registration needs an acceptance code sent to the buyer first.
        const Answer noCode = api.post(shop("CreateOrder?personId=2&productId=101&orderNumber=1&productPrice=1500000"));
        QCOMPARE(noCode.status, 200);
        QCOMPARE(rowsOf(noCode).size(), size_t(0));

        // The poor buyer: the order holds all of the credit, so a second order is all cash.
        const Answer first = createOrder(api, sb::kPoorBuyerMobile, 101, "3", "0");
        const std::int64_t firstId = first.value["orderId"].get<std::int64_t>();
        QCOMPARE(first.value["remainPrice"].get<std::int64_t>(), 1900000);
        const Answer second = createOrder(api, sb::kPoorBuyerMobile, 101, "1", "0");
        QCOMPARE(second.value["remainPrice"].get<std::int64_t>(), 1200000);
        const std::int64_t secondId = second.value["orderId"].get<std::int64_t>();

        // Pending orders show in the reserved and not-final list, not among final orders.
        auto reserveIds = [&api] {
            std::set<std::int64_t> ids;
            for (const auto& r : rowsOf(api.get(shop("ReserveListFilterByData?") + kTail)))
                ids.insert(r["orderId"].get<std::int64_t>());
            return ids;
        };
        QVERIFY(reserveIds().count(firstId));

        // Paying takes the order out of the reserved list; paying or deleting it again answers
        // status false.
        const Answer paid = api.post(shop("PayOrder?orderId=" + std::to_string(firstId)));
        JSON_COMPARE(paid.value["status"], json(true));
        QVERIFY(!paid.value["message"].get<std::string>().empty());
        JSON_COMPARE(api.post(shop("PayOrder?orderId=" + std::to_string(firstId))).value["status"], json(false));
        JSON_COMPARE(api.post(shop("DeleteOrder?orderId=" + std::to_string(firstId))).value["status"], json(false));
        QVERIFY(!reserveIds().count(firstId));

        // Final today, with the cash receipt of its remainder.
        const std::string today = encoded(todaySolar());
        // Both ends of the date filter are today, percent-encoded.
        const json finals = rowsOf(api.get(shop("OrderListFilterByData?fromDate=" + today + "&toDate=" + today + "&") + kTail));
        bool found = false;
        for (const auto& r : finals) {
            if (r["orderId"].get<std::int64_t>() == firstId) {
                found = true;
                QCOMPARE(r["payInShop"].get<std::int64_t>(), 1900000);
                QCOMPARE(r["sumProductPrice"].get<std::int64_t>(), 4500000);
                // For each final order sumMyPrice must equal payInShop plus notPayInShop.
                QCOMPARE(r["sumMyPrice"].get<std::int64_t>(), r["payInShop"].get<std::int64_t>() + r["notPayInShop"].get<std::int64_t>());
            }
        }
        QVERIFY(found);
        // The cash list is a POST with its filters in a JSON body; filtering on the order id
        // leaves exactly one receipt, for the cash part, dated today.
        const json receipts = rowsOf(api.post(shop("TransactionNaghdiListFilterByData"),
                                              json{{"filterOrderId", std::to_string(firstId)}, {"sortDirection", "DESC"},
                                                   {"sortField", "TransactionId"}, {"page", "1"}, {"pageSize", "1000"}}.dump()));
        QCOMPARE(receipts.size(), size_t(1));
        QCOMPARE(receipts[0]["amount"].get<std::int64_t>(), 1900000);
        QCOMPARE(receipts[0]["shamsiDate"].get<std::string>(), todaySolar());

        // Deletion of a pending order; afterwards it can be neither paid nor deleted.
        const Answer deleted = api.post(shop("DeleteOrder?orderId=" + std::to_string(secondId)));
        JSON_COMPARE(deleted.value["status"], json(true));
        JSON_COMPARE(api.post(shop("PayOrder?orderId=" + std::to_string(secondId))).value["status"], json(false));
        QVERIFY(!reserveIds().count(secondId));

        // The buyer's credit was charged by the payment: a new order is all cash.
        const Answer third = createOrder(api, sb::kPoorBuyerMobile, 101, "1", "0");
        QCOMPARE(third.value["remainPrice"].get<std::int64_t>(), 1200000);
    }

    void reservedOrder()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // The sandbox seeds 15 reserved orders, whose acceptance codes are read in-process.
        const auto codes = m_sandbox->reservedOrderCodes();
        QCOMPARE(codes.size(), size_t(15));
        const Answer order = api.get(shop("CheckTicket?acceptCode=" + codes[0]));
        QCOMPARE(order.status, 200);
        for (const char* key : {"personFullName", "shopName", "productName", "orderShamsiDate"})
            QVERIFY2(order.value[key].is_string(), key);
        for (const char* key : {"orderNumber", "productPrice", "sumPrice", "offUse", "offPrice", "vamPrice", "walletPrice", "remainPrice"})
            QVERIFY2(order.value[key].is_number_integer(), key);

        // A code with spaces, percent-encoded, is answered with no rows, and an unknown code with
        // status false.
        QCOMPARE(rowsOf(api.get(shop("CheckTicket?acceptCode=no%20such%20code"))).size(), size_t(0));
        JSON_COMPARE(api.get(shop("CheckTicket?acceptCode=nosuch")).value["status"], json(false));

        // Acceptance works once: a second acceptance and a later check both answer status false,
        // as does accepting an unknown code.
        const Answer accepted = api.post(shop("AcceptTicket?acceptCode=" + codes[0]));
        JSON_COMPARE(accepted.value["status"], json(true));
        JSON_COMPARE(api.post(shop("AcceptTicket?acceptCode=" + codes[0])).value["status"], json(false));
        JSON_COMPARE(api.get(shop("CheckTicket?acceptCode=" + codes[0])).value["status"], json(false));
        JSON_COMPARE(api.post(shop("AcceptTicket?acceptCode=000000")).value["status"], json(false));

        // Another shop sees none of it.
        Api other(*m_sandbox);
        QVERIFY(other.signIn(sb::kOtherShopUserMobile));
        // codes[1] belongs to the first shop; the other shop's check and accept are refused, and
        // the owner still finds the order afterwards, so the refused accept changed nothing.
        JSON_COMPARE(other.get(shop("CheckTicket?acceptCode=" + codes[1])).value["status"], json(false));
        JSON_COMPARE(other.post(shop("AcceptTicket?acceptCode=" + codes[1])).value["status"], json(false));
        QCOMPARE(api.get(shop("CheckTicket?acceptCode=" + codes[1])).status, 200);
        QVERIFY(api.get(shop("CheckTicket?acceptCode=" + codes[1])).value.contains("orderId"));
    }

    // Each shop sees and changes only its own orders and products.
    void shopScoping()
    {
        // Two users of different shops, each with its own Api and token.
        Api mine(*m_sandbox);
        QVERIFY(mine.signIn(sb::kShopUserMobile));
        Api other(*m_sandbox);
        QVERIFY(other.signIn(sb::kOtherShopUserMobile));

        // Another shop can neither pay nor delete this shop's pending order; it stays pending.
        const Answer order = createOrder(mine, sb::kRichBuyerMobile, 101, "1", "0");
        QVERIFY2(order.value.contains("orderId"), order.body.c_str());
        const std::string orderId = std::to_string(order.value["orderId"].get<std::int64_t>());
        // The other shop's pay and delete answer 200 with status false; the owner's pay then
        // succeeds, so the order was still pending.
        for (const char* op : {"PayOrder", "DeleteOrder"}) {
            const Answer a = other.post(shop(std::string(op) + "?orderId=" + orderId));
            QCOMPARE(a.status, 200);
            JSON_COMPARE(a.value["status"], json(false));
        }
        JSON_COMPARE(mine.post(shop("PayOrder?orderId=" + orderId)).value["status"], json(true));

        // This shop's product is unknown to the other shop, in the preview and in registration;
        // its own product goes through.
        const Answer person = other.get(shop("GetPersonByMobile?mobile=" + std::string(sb::kRichBuyerMobile)));
        const std::string personId = std::to_string(person.value["personId"].get<std::int64_t>());
        const std::string group = std::to_string(person.value["sazmanGroupId"].get<std::int64_t>());
        auto preview = [&](const char* product) {
            return other.get(shop("DetailsPreOrder?personId=" + personId + "&sazmanGroupId=" + group + "&filterProductId=" + product
                                  + "&filterNumber=1&filterProductPrice=0"));
        };
        QCOMPARE(rowsOf(preview("101")).size(), size_t(0));
        JSON_COMPARE(preview("101").value["status"], json(false));
        QVERIFY(preview("201").value.contains("personId"));
        // A new acceptance code is asked for before each of the two registrations, the refused one
        // with product 101 and the accepted one with 201.
        JSON_COMPARE(other.post(shop("GetAcceptCode?personId=" + personId)).value["status"], json(true));
        const Answer foreign = other.post(shop("CreateOrder?personId=" + personId + "&productId=101&orderNumber=1&productPrice=1500000"));
        QCOMPARE(foreign.status, 200);
        QVERIFY2(!foreign.value.contains("orderId"), foreign.body.c_str());
        JSON_COMPARE(other.post(shop("GetAcceptCode?personId=" + personId)).value["status"], json(true));
        QVERIFY(other.post(shop("CreateOrder?personId=" + personId + "&productId=201&orderNumber=1&productPrice=3500000"))
                    .value.contains("orderId"));

        // The other shop's lists and products hold none of this shop's rows, and are not empty.
        const std::string cash = R"({"sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})";
        const std::string tail = "sortDirection=DESC&sortField=OrderDate&page=1&pageSize=1000";
        // Each entry names a list, fetches it through either Api, and gives the id member by which
        // rows are compared.
        const struct {
            const char* name;
            std::function<Answer(Api&)> call;
            const char* key;
        } lists[] = {
            {"final orders", [&](Api& a) { return a.get(shop("OrderListFilterByData?") + tail); }, "orderId"},
            {"reserved orders", [&](Api& a) { return a.get(shop("ReserveListFilterByData?") + tail); }, "orderId"},
            {"cash receipts", [&](Api& a) { return a.post(shop("TransactionNaghdiListFilterByData"), cash); }, "transactionId"},
            {"products", [&](Api& a) { return a.get(shop("GetShopProduct")); }, "productId"},
        };
        // Ids from the first shop's rows, then a check that the other shop's rows are non-empty
        // and share none of them.
        for (const auto& list : lists) {
            std::set<std::int64_t> ours;
            for (const auto& r : rowsOf(list.call(mine)))
                ours.insert(r[list.key].get<std::int64_t>());
            const json theirs = rowsOf(list.call(other));
            QVERIFY2(!ours.empty() && !theirs.empty(), list.name);
            for (const auto& r : theirs)
                QVERIFY2(!ours.count(r[list.key].get<std::int64_t>()), list.name);
        }
    }

    void orderLists()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        const std::string today = encoded(todaySolar());
        // Today's final orders, with both date ends set to today.
        const Answer todays = api.get(shop("OrderListFilterByData?fromDate=" + today + "&toDate=" + today + "&") + kTail);
        QCOMPARE(todays.status, 200);
        // The client takes the first array member: it must be the rows.
        QVERIFY(todays.value.begin().value().is_array());
        const json rows = rowsOf(todays);
        QVERIFY2(rows.size() >= 5, todays.body.c_str());
        static const char* members[] = {"personId", "personFullName", "sazmanName", "productName", "genderTypeName", "orderShamsiDate",
                                        "orderNumber", "sumProductPrice", "sumMyPrice", "payInShop", "notPayInShop"};
        for (const auto& r : rows) {
            QCOMPARE(r["orderShamsiDate"].get<std::string>(), todaySolar());
            for (const char* key : members)
                QVERIFY2(r.contains(key), key);
            QVERIFY(r["personId"].is_number_integer() && r["sumProductPrice"].is_number_integer());
            QVERIFY(r["personFullName"].is_string() && r["genderTypeName"].is_string());
        }

        // No dates: everything (more than a page of 100); a range: only dates inside it.
        QCOMPARE(rowsOf(api.get(shop("OrderListFilterByData?") + kTail)).size(), size_t(100));
        QVERIFY(api.get(shop("OrderListFilterByData?") + kTail).value["totalCount"].get<int>() >= 200);
        // A range from 30 to 10 days ago; every date must lie inside it, compared as strings.
        const std::string from = solarDaysAgo(30), to = solarDaysAgo(10);
        const json range = rowsOf(api.get(shop("OrderListFilterByData?fromDate=" + encoded(from) + "&toDate=" + encoded(to) + "&") + kTail));
        QVERIFY(!range.empty());
        // A start text above any real date, so the first row passes the newest-first check.
        std::string previous = "9999/99/99";
        for (const auto& r : range) {
            const std::string d = r["orderShamsiDate"].get<std::string>();
            QVERIFY2(d >= from && d <= to, d.c_str());
            QVERIFY(d <= previous); // newest first
            previous = d;
        }
        // A date with another separator is read the same way.
        std::string dashed = to;
        std::replace(dashed.begin(), dashed.end(), '/', '-');
        QCOMPARE(rowsOf(api.get(shop("OrderListFilterByData?fromDate=" + encoded(from) + "&toDate=" + dashed + "&") + kTail)).size(),
                 range.size());

        // Month and day of one digit are read as dates: every order lies after 1400/1/1.
        const auto now = SolarUtl::DecodeSolarYmd(QDate::currentDate());
        // Today's parts written without zero padding, for example month 3 as "3" rather than "03".
        const std::string todayShort = std::to_string(now.year) + "%2F" + std::to_string(now.month) + "%2F" + std::to_string(now.day);
        // total returns the totalCount member for a filter text, which must be empty or end in
        // "&".
        auto total = [&api](const std::string& query) { return api.get(shop("OrderListFilterByData?" + query) + kTail).value["totalCount"]; };
        // Counting from the early date up to today matches counting without dates, and counting up
        // to it finds none.
        JSON_COMPARE(total("fromDate=1400%2F1%2F1&toDate=" + todayShort + "&"), total(""));
        JSON_COMPARE(total("toDate=1400%2F1%2F1&"), json(0));

        // Organisation filter.
        const json sazman1 = rowsOf(api.get(shop("OrderListFilterByData?filterSazmanId=1&") + kTail));
        QVERIFY(!sazman1.empty());
        const std::string name1 = rowsOf(api.get(shop("GetAllSazman")))[0]["sazmanName"].get<std::string>();
        for (const auto& r : sazman1)
            QCOMPARE(r["sazmanName"].get<std::string>(), name1);

        // Reserved list: the fixed tail alone lists the 15 reserved orders.
        const json reserved = rowsOf(api.get(shop("ReserveListFilterByData?") + kTail));
        QCOMPARE(reserved.size(), size_t(15));
        const json reservedToday = rowsOf(api.get(shop("ReserveListFilterByData?fromDate=" + today + "&toDate=" + today + "&") + kTail));
        QVERIFY(reservedToday.size() < reserved.size());
    }

    void cashList()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // The fixed members are written without braces so filters can be put in front of them
        // inside one JSON object.
        const std::string fixed = "\"sortDirection\":\"DESC\",\"sortField\":\"TransactionId\",\"page\":\"1\",\"pageSize\":\"1000\"";
        const Answer all = api.post(shop("TransactionNaghdiListFilterByData"), "{" + fixed + "}");
        QCOMPARE(all.status, 200);
        const json rows = rowsOf(all);
        // More than 50 receipts, newest transactionId first; the first row is checked for every
        // member.
        QVERIFY(rows.size() > 50);
        for (const char* key : {"transactionId", "personFullName", "sazmanName", "shamsiDate", "time", "transactionCmnt", "amount"})
            QVERIFY2(rows[0].contains(key), key);
        QVERIFY(rows[0]["transactionId"].get<std::int64_t>() > rows[1]["transactionId"].get<std::int64_t>());

        // Percent-encoded dates inside the body.
        const std::string from = solarDaysAgo(20), to = solarDaysAgo(5);
        // The dates travel percent-encoded inside JSON strings; the range keeps fewer rows than
        // the whole list, all within it.
        const json range = rowsOf(api.post(shop("TransactionNaghdiListFilterByData"),
                                           "{\"fromDate\":\"" + encoded(from) + "\",\"toDate\":\"" + encoded(to) + "\"," + fixed + "}"));
        QVERIFY(!range.empty() && range.size() < rows.size());
        for (const auto& r : range)
            QVERIFY(r["shamsiDate"].get<std::string>() >= from && r["shamsiDate"].get<std::string>() <= to);

        // Short month and day inside the body too.
        QCOMPARE(rowsOf(api.post(shop("TransactionNaghdiListFilterByData"), "{\"toDate\":\"1400%2F1%2F1\"," + fixed + "}")).size(), size_t(0));
        QCOMPARE(rowsOf(api.post(shop("TransactionNaghdiListFilterByData"), "{\"fromDate\":\"1400%2F1%2F1\"," + fixed + "}")).size(),
                 rows.size());

        // Family name: typed with Arabic kaf and yeh it still matches the Persian spelling.
        const std::string family = "كريمي"; // Arabic kaf and yeh
        // The family filter is sent without sort members; each row's personFullName must contain
        // the spelling in the check.
        const json byFamily = rowsOf(api.post(shop("TransactionNaghdiListFilterByData"),
                                              json{{"filterPersonFamily", family}, {"page", "1"}, {"pageSize", "1000"}}.dump()));
        QVERIFY(!byFamily.empty());
        for (const auto& r : byFamily)
            QVERIFY(r["personFullName"].get<std::string>().find("کریمی") != std::string::npos);
    }

    // A second settlement request is refused while the first is open; each way of closing it
    // lets the next one through.
    void settlement_data()
    {
        // close picks how the open request is closed: in-process, over HTTP, or by letting
        // settleAfterSeconds run out.
        QTest::addColumn<QString>("close");
        QTest::newRow("in-process helper") << QStringLiteral("helper");
        QTest::newRow("over HTTP") << QStringLiteral("http");
        QTest::newRow("settle time") << QStringLiteral("time");
    }

    void settlement()
    {
        QFETCH(QString, close);
        // The time case needs a sandbox that settles after one second, so the default one is
        // replaced before signing in.
        if (close == u"time") {
            m_sandbox.reset();
            sb::Options options;
            options.settleAfterSeconds = 1;
            m_sandbox = std::make_unique<sb::Sandbox>(options);
            m_sandbox->start();
        }
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // success reads the success member, or null when it is missing, so an answer without it
        // matches neither true nor false. A successful call files a new request, so every call of
        // this lambda changes the state.
        auto success = [&api] { return api.get(shop("RequestPayShop")).value.value("success", json()); };
        const Answer first = api.get(shop("RequestPayShop"));
        QCOMPARE(first.status, 200);
        JSON_COMPARE(first.value["success"], json(true));
        // While the first request is open, the second is refused.
        JSON_COMPARE(success(), json(false));
        // Another shop has its own requests.
        Api other(*m_sandbox);
        QVERIFY(other.signIn(sb::kOtherShopUserMobile));
        // The other shop's first request succeeds, leaving that shop with an open request of its
        // own.
        JSON_COMPARE(other.get(shop("RequestPayShop")).value["success"], json(true));

        if (close == u"helper") {
            m_sandbox->closeSettlements();
        } else if (close == u"http") {
            const Answer closed = api.post("/sandbox/settlements/close");
            QCOMPARE(closed.status, 200);
            QCOMPARE(closed.value["closed"].get<int>(), 2); // both shops' requests
        } else {
            // Polled by hand: a successful call files a new request, so it must not be repeated.
            QDeadlineTimer deadline(5000);
            json answer = success();
            while (answer != json(true) && !deadline.hasExpired()) {
                QTest::qWait(100);
                answer = success();
            }
            JSON_COMPARE(answer, json(true));
            JSON_COMPARE(success(), json(false)); // the new request is open in its turn
            return;
        }
        // After closing, the next call succeeds and files a new request, so the one after it is
        // refused again.
        JSON_COMPARE(success(), json(true));
        JSON_COMPARE(success(), json(false));
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        // Each row gives a method, a ShopApi target and an optional body, empty by default.
        auto row = [](const char* name, const char* m, const char* t, const char* b = "") {
            QTest::newRow(name) << QString::fromLatin1(m) << QString::fromUtf8(t) << QString::fromUtf8(b);
        };
        row("mobile letters", "GET", "GetPersonByMobile?mobile=0912abc0000");
        row("mobile missing", "GET", "GetPersonByMobile");
        row("preorder number text", "GET", "DetailsPreOrder?personId=1&sazmanGroupId=11&filterProductId=101&filterNumber=x&filterProductPrice=0");
        row("preorder count 0", "GET", "DetailsPreOrder?personId=1&sazmanGroupId=11&filterProductId=101&filterNumber=0&filterProductPrice=0");
        row("preorder percent price 0", "GET", "DetailsPreOrder?personId=1&sazmanGroupId=11&filterProductId=105&filterNumber=1&filterProductPrice=0");
        // A personId of 20 digits, beyond 64 bits.
        row("preorder huge", "GET", "DetailsPreOrder?personId=99999999999999999999&sazmanGroupId=11&filterProductId=101&filterNumber=1&filterProductPrice=0");
        row("accept code personId", "POST", "GetAcceptCode?personId=-1");
        row("create missing price", "POST", "CreateOrder?personId=1&productId=101&orderNumber=1");
        row("pay orderId text", "POST", "PayOrder?orderId=abc");
        row("delete orderId empty", "POST", "DeleteOrder?orderId=");
        row("mobile short", "GET", "GetPersonByMobile?mobile=0912100000");
        row("mobile long", "GET", "GetPersonByMobile?mobile=091210000011");
        row("list date month 3 digits", "GET", "OrderListFilterByData?fromDate=1405%2F009%2F01");
        row("list date year 2 digits", "GET", "OrderListFilterByData?fromDate=05%2F09%2F01");
        row("list date empty day", "GET", "OrderListFilterByData?fromDate=1405%2F09%2F");
        row("list date two separators", "GET", "OrderListFilterByData?fromDate=1405%2F09-01");
        row("list date 31 in month 7", "GET", "OrderListFilterByData?toDate=1405%2F7%2F31");
        row("list bad date", "GET", "OrderListFilterByData?fromDate=1405%2F13%2F40&sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100");
        row("list text date", "GET", "OrderListFilterByData?toDate=yesterday&sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100");
        row("list page size", "GET", "OrderListFilterByData?sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100000");
        row("list sort field", "GET", "ReserveListFilterByData?sortDirection=DESC&sortField=Password&page=1&pageSize=100");
        row("list sort dir", "GET", "ReserveListFilterByData?sortDirection=UP&sortField=OrderDate&page=1&pageSize=100");
        row("list sazman", "GET", "OrderListFilterByData?filterSazmanId=x&sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100");
        // These rows put malformed values in the JSON body instead of the query.
        row("cash not json", "POST", "TransactionNaghdiListFilterByData", "{not json");
        row("cash array", "POST", "TransactionNaghdiListFilterByData", "[1,2]");
        // "%2" is an incomplete percent escape inside a date string.
        row("cash bad escape", "POST", "TransactionNaghdiListFilterByData", "{\"fromDate\":\"1405%2\"}");
        row("cash order id", "POST", "TransactionNaghdiListFilterByData", "{\"filterOrderId\":\"12a\"}");
        row("cash page object", "POST", "TransactionNaghdiListFilterByData", "{\"page\":{\"a\":1}}");
    }

    void badInput()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        Api api(*m_sandbox);
        // Signed in first, so the 400 comes from the input and not from a missing token; the body
        // is JSON with status false and a text message.
        QVERIFY(api.signIn(sb::kShopUserMobile));
        const Answer a = api.call(method.toStdString(), shop(target.toStdString()), body.toStdString());
        QCOMPARE(a.status, 400);
        JSON_COMPARE(a.value["status"], json(false));
        QVERIFY(a.value["message"].is_string());
        // The service goes on.
        QCOMPARE(api.get(shop("GetAllSazman")).status, 200);
    }

    void badAccountInput()
    {
        Api api(*m_sandbox);
        // No sign-in is needed: a non-JSON body, an array, a body without activeCode and a mobile
        // sent as a number each answer 400 with status false.
        for (const std::string& body : {std::string("not json"), std::string("[]"), std::string("{\"mobile\":\"09120000000\"}"),
                                       std::string("{\"mobile\":9120000000,\"activeCode\":\"1\"}")}) {
            const Answer a = api.post("/Panel/api/AccountApi/Login", body);
            QCOMPARE(a.status, 400);
            JSON_COMPARE(a.value["status"], json(false));
        }
    }

    void faultsAndLog()
    {
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // Clears the log so the count below starts after sign-in.
        m_sandbox->clearRequests();
        // failNext faults are used in the order queued: the first answers 500 with body "boom",
        // the second 401, and the third request gets the normal answer.
        m_sandbox->failNext("GetShopProduct", 500, {}, "boom");
        m_sandbox->failNext("GetShopProduct", 401);
        const Answer a = api.get(shop("GetShopProduct"));
        QCOMPARE(a.status, 500);
        QCOMPARE(a.body, std::string("boom"));
        QCOMPARE(api.get(shop("GetShopProduct")).status, 401);
        QCOMPARE(api.get(shop("GetShopProduct")).status, 200);

        // Faults queued over HTTP, including a dropped connection.
        QCOMPARE(api.post("/sandbox/faults", "[{\"path\":\"GetAllSazman\",\"status\":503},{\"path\":\"GetAllSazman\",\"drop\":true}]").status, 200);
        QCOMPARE(api.get(shop("GetAllSazman")).status, 503);
        QCOMPARE(api.get(shop("GetAllSazman")).status, 0); // transport failure
        QCOMPARE(api.get(shop("GetAllSazman")).status, 200);

        const auto log = m_sandbox->requests();
        // Six entries: three GetShopProduct calls and three GetAllSazman calls, the dropped one
        // included.
        QCOMPARE(log.size(), size_t(6)); // the /sandbox/ call is not logged
        QCOMPARE(log[0].method, std::string("GET"));
        QCOMPARE(log[0].path, shop("GetShopProduct"));
        // The log records that an Authorization header was present, not its value.
        QVERIFY(log[0].hasAuthorization);

        // The body of a POST is recorded once it has been read.
        const std::string cash = "{\"filterOrderId\":\"7\",\"page\":\"1\"}";
        QCOMPARE(api.post(shop("TransactionNaghdiListFilterByData"), cash).status, 200);
        // The body shows in the entry once the service has read it; after clearRequests the same
        // POST still makes one entry carrying its body.
        QCOMPARE(m_sandbox->requests().back().body, cash);
        m_sandbox->clearRequests();
        QCOMPARE(api.post(shop("TransactionNaghdiListFilterByData"), cash).status, 200);
        QCOMPARE(m_sandbox->requests().size(), size_t(1));
        QCOMPARE(m_sandbox->requests().back().body, cash);

        // The raw query string is recorded as sent.
        api.get(shop("OrderListFilterByData?fromDate=1405%2F09%2F01&") + kTail);
        // The query is logged undecoded, %2F included.
        QCOMPARE(m_sandbox->requests().back().query, std::string("fromDate=1405%2F09%2F01&") + kTail);
    }

    // The log keeps only the newest requests, so a long demo does not grow without bound; a body
    // read after older entries were pushed out still lands in its own entry.
    void requestLogKeepsTheNewest()
    {
        // A sandbox of its own with room for five entries; its requests carry no token and answer
        // 401 but are logged all the same, so eight of them leave n=4 to n=8.
        sb::Options options;
        options.requestLogLimit = 5;
        sb::Sandbox small(options);
        small.start();
        Api api(small);
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(api.get(shop("GetAllSazman?n=" + std::to_string(i))).status, 401);
        auto log = small.requests();
        QCOMPARE(log.size(), size_t(5));
        QCOMPARE(log.front().query, std::string("n=4"));
        QCOMPARE(log.back().query, std::string("n=8"));

        const std::string cash = R"({"page":"1"})";
        // The POST pushes out n=4, leaving n=5 as the oldest, and its body lands in the newest
        // entry.
        api.post(shop("TransactionNaghdiListFilterByData"), cash);
        log = small.requests();
        QCOMPARE(log.size(), size_t(5));
        QCOMPARE(log.front().query, std::string("n=5"));
        QCOMPARE(log.back().body, cash);
        small.clearRequests();
        QVERIFY(small.requests().empty());
    }

    // Besides the number of entries, the log caps the bytes of their text: large bodies push the
    // oldest entries out, the newest entry stays whole, and a body read later counts too.
    void requestLogCapsBytes()
    {
        sb::Options options;
        // A 100 KiB cap and 30 posts of 10 KiB bodies; without a token each answers 401 and is
        // still logged.
        options.requestLogBytes = 100 * 1024;
        sb::Sandbox small(options);
        small.start();
        Api api(small);
        constexpr int kPosts = 30;
        // Builds a body of exactly size bytes: for n = 1 the text before the padding is 16 bytes,
        // the padding 10240 − 16 − 2 = 10222 and the closing quote and brace 2 more, 10240 in all.
        // The number lets each entry be matched to its post.
        auto bodyNumber = [](int n, std::size_t size) {
            std::string body = "{\"n\":\"" + std::to_string(n) + "\",\"pad\":\"";
            body += std::string(size - body.size() - 2, 'x');
            return body + "\"}";
        };
        for (int n = 1; n <= kPosts; ++n)
            QCOMPARE(api.post(shop("TransactionNaghdiListFilterByData"), bodyNumber(n, 10 * 1024)).status, 401);
        auto log = small.requests();
        std::size_t bytes = 0;
        for (const auto& entry : log)
            bytes += loggedBytes(entry);
        // Ten entries would pass 102,400 bytes once method and path are added, so at most nine
        // fit, and at least eight must be kept.
        QVERIFY2(bytes <= options.requestLogBytes, std::to_string(bytes).c_str());
        QVERIFY2(log.size() >= 8 && log.size() < size_t(kPosts), std::to_string(log.size()).c_str());
        // The kept ones are the newest, in order, each with its whole body.
        for (std::size_t i = 0; i < log.size(); ++i)
            QCOMPARE(log[i].body, bodyNumber(kPosts - int(log.size() - 1 - i), 10 * 1024));

        // One body larger than the whole cap: it is kept alone, and goes with the next request.
        const std::string huge = bodyNumber(0, 200 * 1024);
        // A 200 KiB body exceeds the whole cap yet stays as the only entry, and the next request
        // replaces it.
        QCOMPARE(api.post(shop("TransactionNaghdiListFilterByData"), huge).status, 401);
        log = small.requests();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log.back().body, huge);
        QCOMPARE(api.get(shop("GetAllSazman?after=huge")).status, 401);
        log = small.requests();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log.back().query, std::string("after=huge"));

        // After clearing, the whole cap is free again.
        small.clearRequests();
        // After clearRequests five bodies of 10 KiB fit again.
        for (int n = 1; n <= 5; ++n)
            api.post(shop("TransactionNaghdiListFilterByData"), bodyNumber(n, 10 * 1024));
        QCOMPARE(small.requests().size(), size_t(5));
    }

    // The fault queue is capped by number and by bytes, and a request to the fault route by
    // size; a refused request queues nothing, and one that fits is still accepted afterwards.
    void faultQueueLimits_data()
    {
        QTest::addColumn<FaultPosts>("posts");
        // half is maxFaults / 2, rounded down.
        const std::size_t maxFaults = sb::kMaxQueuedFaults;
        const int half = int(maxFaults / 2);
        // One fault with count maxFaults fills the queue by itself, since the queue counts
        // repetitions rather than fault objects; one more is refused with 409.
        QTest::newRow("a full queue refuses one more")
            << FaultPosts{{sazmanFault(int(maxFaults)).dump(), 200, int(maxFaults)}, {sazmanFault(1).dump(), 409}};
        // First half; then an array of half + 1 that would pass the cap, refused as a whole; then
        // half − 1 + 1 = half more, which must bring the queue to maxFaults.
        QTest::newRow("one request beyond the cap queues nothing")
            << FaultPosts{{sazmanFault(half).dump(), 200, half},
                          {json::array({sazmanFault(half), sazmanFault(1)}).dump(), 409},
                          {json::array({sazmanFault(half - 1), sazmanFault(1)}).dump(), 200, int(maxFaults)}};
        // 100 bodies of 50 000 bytes are more than the queue's bytes; 10 fit.
        QTest::newRow("bodies beyond the byte cap")
            << FaultPosts{{sazmanFault(100, 50'000).dump(), 409}, {sazmanFault(10, 50'000).dump(), 200, 10}};
        // Two bodies of half the request limit, plus the JSON around them, exceed it and get 413;
        // one of them alone is accepted.
        QTest::newRow("a request beyond the size cap")
            << FaultPosts{{json::array({sazmanFault(1, sb::kMaxFaultRequestBytes / 2), sazmanFault(1, sb::kMaxFaultRequestBytes / 2)}).dump(), 413},
                          {sazmanFault(1, sb::kMaxFaultRequestBytes / 2).dump(), 200, 1}};
        // A count of 1001 in one fault is refused as bad input with 400, and a count of 1 is
        // queued afterwards.
        QTest::newRow("the count of one fault is still checked")
            << FaultPosts{{sazmanFault(1001).dump(), 400}, {sazmanFault(1).dump(), 200, 1}};
    }

    void faultQueueLimits()
    {
        QFETCH(FaultPosts, posts);
        Api api(*m_sandbox);
        // Each post must answer its status; refusals carry status false and a message.
        for (const FaultPost& post : posts) {
            const Answer a = api.post("/sandbox/faults", post.body);
            QCOMPARE(a.status, post.status);
            if (post.status == 200) {
                JSON_COMPARE(a.value["queued"], json(post.queued));
            } else {
                JSON_COMPARE(a.value["status"], json(false));
                QVERIFY(!a.value["message"].get<std::string>().empty());
            }
        }
        // The queued faults answer as scripted; clearing them empties the queue for good.
        QCOMPARE(api.get(shop("GetAllSazman")).status, 503);
        // Api offers no DELETE, so a bare client clears the queue.
        httplib::Client cli("127.0.0.1", m_sandbox->port());
        const auto cleared = cli.Delete("/sandbox/faults");
        QVERIFY(cleared);
        QCOMPARE(cleared->status, 200);
        // With the queue empty the request without a token meets normal handling.
        QCOMPARE(api.get(shop("GetAllSazman")).status, 401); // no token: normal service
        // After clearing, a full queue's worth is accepted again in one post.
        const Answer again = api.post("/sandbox/faults", sazmanFault(int(sb::kMaxQueuedFaults)).dump());
        QCOMPARE(again.status, 200);
        JSON_COMPARE(again.value["queued"], json(sb::kMaxQueuedFaults));
    }

    // In-process, the same cap: addFault and failNext throw once the queue is full, and the
    // queue counts faults from both sides.
    void faultQueueLimitInProcess()
    {
        Api api(*m_sandbox);
        // One fault over HTTP and kMaxQueuedFaults − 1 in-process faults fill the queue between
        // them.
        QCOMPARE(api.post("/sandbox/faults", sazmanFault(1).dump()).status, 200);
        sb::Fault fault;
        fault.pathContains = "GetShopProduct";
        for (std::size_t i = 1; i < sb::kMaxQueuedFaults; ++i)
            m_sandbox->addFault(fault);
        // At the cap both in-process calls throw std::length_error, and over HTTP the next fault
        // gets 409.
        QVERIFY_THROWS_EXCEPTION(std::length_error, m_sandbox->addFault(fault));
        QVERIFY_THROWS_EXCEPTION(std::length_error, m_sandbox->failNext("GetShopProduct", 502));
        QCOMPARE(api.post("/sandbox/faults", sazmanFault(1).dump()).status, 409);
        m_sandbox->clearFaults();
        // A single fault whose body alone is kMaxQueuedFaultBytes long is refused.
        fault.body = std::string(sb::kMaxQueuedFaultBytes, 'x');
        QVERIFY_THROWS_EXCEPTION(std::length_error, m_sandbox->addFault(fault));
        // After clearing, a fault queued by failNext answers as scripted.
        m_sandbox->failNext("GetShopProduct", 502);
        QCOMPARE(api.get(shop("GetShopProduct")).status, 502);
    }

    // A delay alone lets the normal answer through late; with a status it answers that status
    // late. Queued in-process and over HTTP alike.
    void faultDelay_data()
    {
        // A status of 0 in the data means no status, both in the HTTP fault and in the in-process
        // one.
        QTest::addColumn<bool>("overHttp");
        QTest::addColumn<int>("status"); // 0: no status
        QTest::newRow("delay only") << false << 0;
        QTest::newRow("delay and status") << false << 503;
        QTest::newRow("delay only, over HTTP") << true << 0;
        QTest::newRow("delay and status, over HTTP") << true << 503;
    }

    void faultDelay()
    {
        QFETCH(bool, overHttp);
        QFETCH(int, status);
        Api api(*m_sandbox);
        QVERIFY(api.signIn(sb::kShopUserMobile));
        // The normal body is kept to show that the late answer is the same one.
        const Answer normal = api.get(shop("GetShopProduct"));
        QCOMPARE(normal.status, 200);
        constexpr int delayMs = 400;
        if (overHttp) {
            // Over HTTP the status member is added only when the row gives one.
            json fault{{"path", "GetShopProduct"}, {"delayMs", delayMs}};
            if (status)
                fault["status"] = status;
            QCOMPARE(api.post("/sandbox/faults", fault.dump()).status, 200);
        } else {
            sb::Fault fault;
            fault.pathContains = "GetShopProduct";
            fault.status = status;
            fault.delayMs = delayMs;
            m_sandbox->addFault(fault);
        }
        QElapsedTimer timer;
        timer.start();
        const Answer late = api.get(shop("GetShopProduct"));
        // The answer takes at least the 400 ms delay.
        QVERIFY(timer.elapsed() >= delayMs);
        if (status) {
            QCOMPARE(late.status, status);
        } else {
            QCOMPARE(late.status, 200);
            QCOMPARE(late.body, normal.body);
        }
        timer.restart();
        // The fault is used up: the next call is normal and quicker than the delay.
        QCOMPARE(api.get(shop("GetShopProduct")).body, normal.body); // used once
        QVERIFY(timer.elapsed() < delayMs);
    }

    // A fault for one method leaves the other method of the same path alone.
    void faultMethod()
    {
        Api api(*m_sandbox);
        // The fault names POST and a part of the login path; the GET on the same path is answered
        // normally and records a code.
        QCOMPARE(api.post("/sandbox/faults", R"({"path":"AccountApi/Login","method":"POST","status":502})").status, 200);
        QCOMPARE(api.get("/Panel/api/AccountApi/Login?mobile=" + std::string(sb::kShopUserMobile)).status, 200);
        const json login{{"mobile", sb::kShopUserMobile}, {"activeCode", m_sandbox->lastCodeFor(sb::kShopUserMobile)}};
        // The faulted POST answers 502, and the same code then logs in, so the faulted request did
        // not use up the one-time code.
        QCOMPARE(api.post("/Panel/api/AccountApi/Login", login.dump()).status, 502);
        QCOMPARE(api.post("/Panel/api/AccountApi/Login", login.dump()).status, 200);
    }

    // The status line carries the standard reason phrase; a fault asking for another is refused
    // rather than sent with the standard one.
    void faultReason()
    {
        Api api(*m_sandbox);
        // A bare client without a token, so GetAllSazman answers 401 when no fault applies.
        httplib::Client cli("127.0.0.1", m_sandbox->port());
        // Every status from 200 to 599, queued with its standard reason, comes back with that
        // status and that reason phrase.
        for (int status = 200; status <= 599; ++status) {
            m_sandbox->failNext("GetAllSazman", status, sb::standardReason(status));
            const auto r = cli.Get("/Panel/api/ShopApi/GetAllSazman");
            QVERIFY(r);
            QCOMPARE(r->status, status);
            QCOMPARE(r->reason, sb::standardReason(status));
        }
        // A reason other than the standard one is refused in-process with std::invalid_argument
        // and over HTTP with 400; the standard reason of 404 is accepted, and that fault answers
        // once.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, m_sandbox->failNext("GetAllSazman", 500, "Custom Trouble"));
        const Answer refused = api.post("/sandbox/faults", R"({"path":"GetAllSazman","status":500,"reason":"Custom Trouble"})");
        QCOMPARE(refused.status, 400);
        JSON_COMPARE(refused.value["status"], json(false));
        QCOMPARE(api.post("/sandbox/faults", R"({"path":"GetAllSazman","status":404,"reason":"Not Found"})").status, 200);
        QCOMPARE(cli.Get("/Panel/api/ShopApi/GetAllSazman")->status, 404);
        QCOMPARE(cli.Get("/Panel/api/ShopApi/GetAllSazman")->status, 401); // no token: normal service again
    }

    // stop() does not wait out a long delay.
    void stopCutsDelayShort()
    {
        // A fault without status and with a 60-second delay, so the request would get the normal
        // answer a minute late.
        sb::Fault fault;
        fault.pathContains = "GetAllSazman";
        fault.status = 0;
        fault.delayMs = 60000;
        m_sandbox->addFault(fault);
        // The client's 90-second read timeout is longer than the delay, so the client returns
        // early only when the sandbox ends the connection.
        std::thread client([port = m_sandbox->port()] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_read_timeout(90, 0);
            cli.Get("/Panel/api/ShopApi/GetAllSazman");
        });
        // QTRY_COMPARE waits until the request is logged, so stop is timed while the delay is
        // under way.
        QTRY_COMPARE(m_sandbox->requests().size(), size_t(1));
        QElapsedTimer timer;
        timer.start();
        m_sandbox->stop();
        const qint64 stopMs = timer.elapsed();
        // The join comes after the timing, so stopMs measures stop alone.
        client.join();
        QVERIFY2(stopMs < 5000, QByteArray::number(stopMs).constData());
    }

    void versionFile()
    {
        // The version file is served on its own port with the build text set in init;
        // setPublishedBuild changes the next answer without a restart, and other paths answer 404.
        httplib::Client version("127.0.0.1", m_sandbox->versionPort());
        auto r = version.Get("/app/Halvora/Quillon/version.txt");
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        QCOMPARE(r->body, std::string("1405/02/23"));
        m_sandbox->setPublishedBuild("1405/03/01");
        QCOMPARE(version.Get("/app/Halvora/Quillon/version.txt")->body, std::string("1405/03/01"));
        QCOMPARE(version.Get("/app/other.txt")->status, 404);
    }

    // A second sandbox on a port that is taken fails to start instead of sharing the port.
    void portInUse()
    {
        // Two rounds: the taken port as the second sandbox's main port, then as its version port,
        // with the other port left to the system; start must throw std::runtime_error each time,
        // and the first sandbox keeps answering.
        for (bool versionPort : {false, true}) {
            sb::Options options;
            options.port = versionPort ? 0 : m_sandbox->port();
            options.versionPort = versionPort ? m_sandbox->port() : 0;
            sb::Sandbox second(options);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, second.start());
        }
        Api api(*m_sandbox);
        QCOMPARE(api.get("/sandbox/outbox?mobile=" + std::string(sb::kShopUserMobile)).status, 200);
    }

    void survivesRestart()
    {
        // The sandbox data goes to a file in a temporary directory, so a sandbox built later with
        // the same options reads it back.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        sb::Options options;
        options.dbPath = dir.filePath(QStringLiteral("sandbox.db")).toStdString();
        std::int64_t orderId = 0;
        std::string refresh;
        {
            sb::Sandbox first(options);
            first.start();
            Api api(first);
            QVERIFY(api.signIn(sb::kShopUserMobile));
            refresh = api.refreshToken;
            const Answer person = api.get(shop("GetPersonByMobile?mobile=" + std::string(sb::kRichBuyerMobile)));
            QCOMPARE(person.status, 200);
            // personId 1 and an order of 2 at 3,000,000 are sent as fixed values; the order is
            // paid, so it counts among final orders.
            api.post(shop("GetAcceptCode?personId=1"));
            const Answer order = api.post(shop("CreateOrder?personId=1&productId=101&orderNumber=2&productPrice=3000000"));
            orderId = order.value["orderId"].get<std::int64_t>();
            JSON_COMPARE(api.post(shop("PayOrder?orderId=" + std::to_string(orderId))).value["status"], json(true));
        }
        // hasOrder gives −1 when the stored refresh token is no longer accepted, 1 when the paid
        // order is on the first page of 100 final orders, and 0 otherwise.
        auto hasOrder = [&](sb::Sandbox& s) {
            Api api(s);
            const Answer access = api.call("POST", "/Panel/api/AccountApi/GetAccessToken", {}, "Bearer " + refresh);
            if (access.status != 200)
                return -1;
            api.token = access.value["accessToken"].get<std::string>();
            for (const auto& r : rowsOf(api.get(shop("OrderListFilterByData?") + kTail)))
                if (r["orderId"].get<std::int64_t>() == orderId)
                    return 1;
            return 0;
        };
        {
            sb::Sandbox second(options); // same file, no reset: the order and the sign-in survive
            second.start();
            QCOMPARE(hasOrder(second), 1);
        }
        // With reset the same file starts over: the refresh token is refused and the 15 reserved
        // orders are seeded anew.
        options.reset = true;
        sb::Sandbox third(options);
        third.start();
        QCOMPARE(hasOrder(third), -1); // reset: tokens and orders are gone
        QCOMPARE(third.reservedOrderCodes().size(), size_t(15));
    }

    void tls()
    {
        QTemporaryDir dir;
        // Certificate, key and CA files come from the source tree named by QUILLON_SOURCE_DIR.
        const QString fixtures = qEnvironmentVariable("QUILLON_SOURCE_DIR") + QStringLiteral("/tests/fixtures/tls/");
        const QString cert = fixtures + QStringLiteral("loopback.pem"), key = fixtures + QStringLiteral("loopback.key");
        sb::Options options;
        options.tlsCert = cert.toStdString();
        options.tlsKey = key.toStdString();
        sb::Sandbox secure(options);
        secure.start();
        QCOMPARE(secure.baseUrl(), "https://127.0.0.1:" + std::to_string(secure.port()));
        // Server certificate verification against the test CA is on, so the request succeeds only
        // if the sandbox serves the fixture certificate.
        httplib::SSLClient cli("127.0.0.1", secure.port());
        const std::string authority = (fixtures + QStringLiteral("ca.pem")).toStdString();
        cli.set_ca_cert_path(authority.c_str());
        cli.enable_server_certificate_verification(true);
        auto r = cli.Get("/Panel/api/AccountApi/Login?mobile=09120000000");
        QVERIFY(r);
        QCOMPARE(r->status, 200);
        // The login request has left a code for the shop user.
        QVERIFY(!secure.lastCodeFor(sb::kShopUserMobile).empty());

        // A copy of the options pointing at a certificate path in the temporary directory where no
        // file was written; start throws std::runtime_error.
        sb::Options broken = options;
        broken.tlsCert = dir.filePath(QStringLiteral("missing.pem")).toStdString();
        sb::Sandbox bad(broken);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bad.start());
    }

    void seedIsDeterministic()
    {
        // Two sandboxes built with default options and never started give the same demo data text;
        // the running one serves that same text at /sandbox/demo-data.
        sb::Sandbox a;
        sb::Sandbox b;
        QCOMPARE(a.demoDataText(), b.demoDataText());
        QVERIFY(a.demoDataText().find(sb::kShopUserMobile) != std::string::npos);
        // A running sandbox lists the same over HTTP.
        Api api(*m_sandbox);
        const Answer listed = api.get("/sandbox/demo-data");
        QCOMPARE(listed.status, 200);
        QCOMPARE(listed.body, a.demoDataText());
    }

    // The demo data gives a day report something to read: today's final orders spread over every
    // hour from 09:00 to 20:59, several products and all organisations, some paid in cash and
    // some wholly by credit, with cash receipts that add up to what was paid at the shop; and a
    // history over the last three months. Two resets on the same day, at different moments, seed
    // the same data.
    void demoDataForTheDayReport()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        sb::Options options;
        options.dbPath = dir.filePath(QStringLiteral("sandbox.db")).toStdString();
        const QDate day = QDate::currentDate();
        struct Lists {
            json finals, reserved, cash;
        };
        // lists signs in as the shop user and reads the three lists with a page size of 1000; if
        // sign-in fails, the members stay null.
        auto lists = [](sb::Sandbox& s) {
            Api api(s);
            Lists l;
            if (!api.signIn(sb::kShopUserMobile))
                return l;
            l.finals = api.get(shop("OrderListFilterByData?sortDirection=DESC&sortField=OrderDate&page=1&pageSize=1000")).value;
            l.reserved = api.get(shop("ReserveListFilterByData?sortDirection=DESC&sortField=OrderDate&page=1&pageSize=1000")).value;
            l.cash = api.post(shop("TransactionNaghdiListFilterByData"),
                              R"({"sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})").value;
            return l;
        };
        Lists first;
        {
            sb::Sandbox s(options);
            s.start();
            first = lists(s);
        }
        const json finals = first.finals["data"];
        // A full page of 1000 would mean rows were cut off, so the lists must stay below it.
        QVERIFY2(finals.size() < 1000 && first.cash["data"].size() < 1000, "the lists must fit one page");

        const std::string today = todaySolar();
        std::set<int> hours;
        std::set<std::string> products, organisations;
        std::int64_t paidAtShop = 0;
        int allCredit = 0, todays = 0;
        for (const auto& r : finals) {
            // Only today's orders count here.
            if (r["orderShamsiDate"].get<std::string>() != today)
                continue;
            ++todays;
            const std::string time = r["orderTime"].get<std::string>();
            // orderTime must be a valid HH:mm:ss time, and its first two characters give the hour.
            QVERIFY2(QTime::fromString(QString::fromStdString(time), QStringLiteral("HH:mm:ss")).isValid(), time.c_str());
            hours.insert(std::stoi(time.substr(0, 2)));
            products.insert(r["productName"].get<std::string>());
            organisations.insert(r["sazmanName"].get<std::string>());
            paidAtShop += r["payInShop"].get<std::int64_t>();
            // The comparison adds 1 for each order paid wholly by credit.
            allCredit += r["payInShop"].get<std::int64_t>() == 0;
        }
        QCOMPARE(todays, sb::kDemoShopOrdersToday);
        QCOMPARE(hours, (std::set<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        QVERIFY(products.size() >= 6);
        QCOMPARE(organisations.size(), size_t(3));
        QVERIFY(allCredit > 0 && paidAtShop > 0);
        std::int64_t receipts = 0;
        for (const auto& r : first.cash["data"])
            if (r["shamsiDate"].get<std::string>() == today)
                receipts += r["amount"].get<std::int64_t>();
        // Today's receipts must add up to today's payInShop.
        QCOMPARE(receipts, paidAtShop);

        // Every month of the last three has its share of orders, and nothing is older.
        int perMonth[3] = {0, 0, 0};
        // Bucket m holds dates after 31 + 30m days ago and no later than 1 + 30m days ago: 30 to 1
        // days ago, 60 to 31, and 90 to 61, compared as strings.
        for (const auto& r : finals) {
            const std::string date = r["orderShamsiDate"].get<std::string>();
            // Nothing may be older than 92 days.
            QVERIFY2(date >= solarDaysAgo(92), date.c_str());
            for (int m = 0; m < 3; ++m)
                perMonth[m] += date <= solarDaysAgo(1 + 30 * m) && date > solarDaysAgo(31 + 30 * m);
        }
        for (int m = 0; m < 3; ++m)
            QVERIFY2(perMonth[m] >= 30, QByteArray::number(m).constData());

        // Waits over a second so the reseed happens at a later moment of the same day.
        QTest::qWait(1100); // a later moment of the same day
        options.reset = true;
        sb::Sandbox again(options);
        again.start();
        const Lists second = lists(again);
        // If the day changed between the two seeds, the comparison is skipped.
        if (QDate::currentDate() != day)
            QSKIP("the day changed while the test ran");
        // Whole answers are compared, totals included.
        JSON_COMPARE(second.finals, first.finals);
        JSON_COMPARE(second.reserved, first.reserved);
        JSON_COMPARE(second.cash, first.cash);
    }

    // Clients that send their request a byte at a time hold a connection each, but not the
    // service: a normal request is answered at once meanwhile (the generous bound only shows it
    // was not kept waiting for them), and once they fall silent they are cut off.
    void slowClientsDoNotStarveOthers()
    {
        constexpr int kSlowClients = 40;
        // The header block is never ended: the X-Slow header has no line end and no blank line
        // follows, so each slow client stays unfinished to the service.
        const QByteArray request = "GET /Panel/api/AccountApi/Login?mobile=09120000000 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
                                   + QByteArray(200, 'a');
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        // 40 plain TCP connections, all connected before any byte is sent.
        for (int i = 0; i < kSlowClients; ++i) {
            slow.push_back(std::make_unique<QTcpSocket>());
            slow.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_sandbox->port()));
            QVERIFY(slow.back()->waitForConnected(5000));
        }
        std::atomic<bool> answered{false};
        std::atomic<int> status{0};
        std::atomic<qint64> answerMs{0};
        // The normal request runs on its own thread so the test thread can keep trickling bytes;
        // its results come back through atomics.
        std::thread normal([&] {
            Api api(*m_sandbox);
            QElapsedTimer timer;
            timer.start();
            status = api.get("/Panel/api/AccountApi/Login?mobile=" + std::string(sb::kShopUserMobile)).status;
            answerMs = timer.elapsed();
            answered = true;
        });
        // One byte from each slow client every 300 ms, until the normal request is answered
        // (or it plainly waits for them).
        QElapsedTimer trickle;
        trickle.start();
        // Each round sends the next byte on every slow socket and waits 300 ms; rounds stop when
        // the normal request is answered, after 15 seconds, or when the request text runs out.
        for (int at = 0; !answered && trickle.elapsed() < 15000 && at < request.size(); ++at) {
            for (auto& socket : slow) {
                socket->write(request.constData() + at, 1);
                socket->flush();
            }
            QTest::qWait(300);
        }
        normal.join();
        QCOMPARE(status.load(), 200);
        // The normal request must have taken under 5 seconds.
        QVERIFY2(answerMs < 5000, QByteArray::number(answerMs.load()).constData());
        // Silent now: the service closes every slow connection within its read time limit.
        const auto closed = [&] {
            return std::all_of(slow.begin(), slow.end(), [](const auto& socket) {
                return socket->state() == QAbstractSocket::UnconnectedState;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(closed(), 15000);
        // Once the slow clients are gone, a new request is still answered.
        Api api(*m_sandbox);
        QCOMPARE(api.get("/Panel/api/AccountApi/Login?mobile=" + std::string(sb::kShopUserMobile)).status, 200);
    }

    void concurrentClients()
    {
        // Sign in first (one code per mobile at a time), then hammer from four threads.
        std::vector<std::string> tokens;
        // Each mobile signs in once, from the test thread, before any worker starts.
        for (const char* mobile : {sb::kShopUserMobile, sb::kOtherShopUserMobile}) {
            Api api(*m_sandbox);
            QVERIFY(api.signIn(mobile));
            tokens.push_back(api.token);
        }
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Four threads, two per shop, each making 25 calls that cycle through products, a
            // final-order list and an acceptance code for personIds 6, 9 and so on up to 27. The
            // workers count failures instead of using QCOMPARE, and the test thread checks the
            // count after every join.
            threads.emplace_back([this, t, &tokens, &failures] {
                Api api(*m_sandbox);
                api.token = tokens[size_t(t % 2)];
                for (int i = 0; i < 25; ++i) {
                    const int status = (i % 3 == 0) ? api.get(shop("GetShopProduct")).status
                                     : (i % 3 == 1) ? api.get(shop("OrderListFilterByData?") + kTail).status
                                                    : api.post(shop("GetAcceptCode?personId=" + std::to_string(4 + i))).status;
                    if (status != 200)
                        ++failures;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
