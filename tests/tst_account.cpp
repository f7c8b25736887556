// The account calls against the sandbox service: requests sent, answers read, every message
// text, the renewal bound and the expiry by full date and time.
#include "ScriptedServer.h"
#include "SignInFixture.h"
#include "TestSupport.h"
#include "service/ApiClient.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

#include <QElapsedTimer>
#include <QtTest>

#include <httplib.h>

#include <mutex>
#include <thread>

using QuillonTest::SandboxSession;
namespace sb = halvora::sandbox;

namespace {
// The shop user's mobile as text, used by most tests to request codes and sign in.
const QString kShopUser = QString::fromLatin1(sb::kShopUserMobile);

// The refresh token as stored: the "token" setting passed through TLib::Decode, since tests store
// it with TLib::Code.
QString storedToken() { return TLib::Decode(TLib::GetSetting(u"token"_qs)); }

// Builds a moment on a given day of one fixed month; for example at(1, 23, 55) is day 1 at
// 23:55:00.
QDateTime at(int day, int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s)); }
} // namespace

// Each test gets a fresh sandbox session from init(), while the temporary settings home lives as
// long as the object, so every test shares it.
class TestAccount : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;
    std::unique_ptr<SandboxSession> m_s;

private slots:
    void init()
    {
        // Clears the refresh token a previous test stored, since m_home is shared by all tests.
        TLib::SaveSetting(u"token"_qs, QString());
        m_s = std::make_unique<SandboxSession>();
    }
    // Destroying the session stops the sandbox and resets the forced network state, the account
    // clock and the update origin.
    void cleanup() { m_s.reset(); }

    void networkQuery()
    {
        // A loopback service counts as reachable whatever the interfaces say.
        QVERIFY(Quillon::QueryNetworkState(u"https://127.0.0.1:8765"_qs));
        QVERIFY(Quillon::QueryNetworkState(u"http://localhost"_qs));
        // A forced state overrides the real query in both directions.
        Quillon::ForceNetworkState(false);
        QVERIFY(!TLib::CheckInternetConnection());
        Quillon::ForceNetworkState(true);
        QVERIFY(TLib::CheckInternetConnection());
    }

    void noNetworkSendsNothing()
    {
        // With the network forced off, each account call fails before sending, each with its own
        // expected text; accountRequests() shows nothing reached the service.
        Quillon::ForceNetworkState(false);
        bool ok = true;
        QCOMPARE(TLib::Api_GetActiveCode(kShopUser, ok), u"امکان اتصال به اینترنت وجود ندارد"_qs);
        QVERIFY(!ok);
        QString error;
        QVERIFY(!TLib::Api_GetRefreshToken(kShopUser, u"123456"_qs, error));
        QCOMPARE(error, u"اتصال اینترنت برقرار نیست"_qs);
        // Stored so the access-token call fails on the network state and not on a missing token,
        // as accessTokenWithoutStoredToken shows it would.
        TLib::SaveSetting(u"token"_qs, TLib::Code(u"some-refresh-token"_qs));
        QVERIFY(!TLib::Api_GetAccessToken(error));
        QCOMPARE(error, u"اتصال اینترنت برقرار نیست."_qs);
        QVERIFY(!TLib::Api_GetUserInfo(error));
        QCOMPARE(error, u"اتصال اینترنت برقرار نیست."_qs);
        QCOMPARE(m_s->accountRequests(), 0);
    }

    void activeCodeSuccess()
    {
        bool ok = false;
        const QString body = TLib::Api_GetActiveCode(kShopUser, ok);
        QVERIFY(ok);
        QVERIFY(!body.isEmpty());
        QVERIFY(!m_s->sandbox.lastCodeFor(sb::kShopUserMobile).empty());
        // The code request is a single GET with the mobile in its query and no Authorization
        // header, and the sandbox keeps the code it sent.
        const auto log = m_s->sandbox.requests();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log[0].method, std::string("GET"));
        QCOMPARE(log[0].query, std::string("mobile=") + sb::kShopUserMobile);
        QVERIFY(!log[0].hasAuthorization);
    }

    void activeCodeFailures_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // An error page is not a sent code, whatever its length (a failure reported as success).
        QTest::newRow("500 with an error page") << kShopUser << 500 << u"<html>Server Error</html>"_qs;
        QTest::newRow("200 with an empty body") << kShopUser << 200 << QString();
        // Status 0 skips failNext, so the sandbox answers the unknown number itself.
        QTest::newRow("unknown number (404 with a message)") << u"09129999999"_qs << 0 << QString();
    }
    void activeCodeFailures()
    {
        QFETCH(QString, mobile);
        QFETCH(int, status);
        QFETCH(QString, body);
        if (status)
            m_s->sandbox.failNext("AccountApi/Login", status, {}, body.toStdString());
        bool ok = true;
        QCOMPARE(TLib::Api_GetActiveCode(mobile, ok), u"خطایی بوجود آمده است"_qs);
        QVERIFY(!ok);
    }

    // A whole sign-in with every quillon category on: the log names the mobile by its last four
    // digits only and never carries the code, a token, the Authorization header or a body.
    void logsKeepSignInSecretsOut()
    {
        // Turns on every quillon category so nothing is filtered before LogCapture; the scope
        // guard restores the default rules even when a check fails.
        QLoggingCategory::setFilterRules(u"quillon.*=true"_qs);
        const auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QuillonTest::LogCapture log;
        bool ok = false;
        TLib::Api_GetActiveCode(kShopUser, ok);
        QVERIFY(ok);
        const QString code = QString::fromStdString(m_s->sandbox.lastCodeFor(sb::kShopUserMobile));
        QString error;
        // A wrong code is tried first so the refused sign-in is logged and checked as well.
        QVERIFY(!TLib::Api_GetRefreshToken(kShopUser, u"7654321"_qs, error));
        QVERIFY(TLib::Api_GetRefreshToken(kShopUser, code, error));
        QVERIFY(TLib::Api_GetAccessToken(error));
        QVERIFY(TLib::Api_GetUserInfo(error));
        // A failing code request adds an HTML error body that must not appear in the log either.
        m_s->sandbox.failNext("AccountApi/Login", 500, {}, "<html>page of the failure</html>");
        TLib::Api_GetActiveCode(kShopUser, ok);
        QVERIFY(!ok);

        const QStringList secrets = {kShopUser, code, u"7654321"_qs, storedToken(), Session().AccessToken,
                                     u"Bearer"_qs, u"page of the failure"_qs};
        // An empty secret would be found in every message, so each is checked to be non-empty
        // first.
        for (const QString& secret : secrets)
            QVERIFY(!secret.isEmpty());
        for (const QuillonTest::LoggedMessage& m : log.messages()) {
            for (const QString& secret : secrets)
                QVERIFY2(!m.text.contains(secret), qPrintable(m.category + u": "_qs + m.text));
        }
        // Stars replace all but the last four characters: a mobile of n characters gives n - 4
        // stars, then its last four.
        const QString masked = QString(kShopUser.size() - 4, u'*') + kShopUser.right(4);
        // The refused code, the refused sign-in and the sign-in each name the masked number.
        QCOMPARE(log.texts(u"quillon.account"_qs).filter(masked).size(), 3);
        QVERIFY(!log.texts(u"quillon.transport"_qs).isEmpty());
    }

    void activeCodeConnectionFailure()
    {
        // Points the session at a loopback port where the test expects no listener, so the call
        // fails while connecting.
        Session().BaseUrl = u"http://127.0.0.1:1"_qs;
        bool ok = true;
        const QString text = TLib::Api_GetActiveCode(kShopUser, ok);
        QVERIFY(!ok);
        // The text is a fixed line, a carriage return (QChar 13), then some detail of the failure,
        // which must not be empty.
        const QString prefix = u"در ارتباط با api خطایی بوجود آمده است"_qs + QChar(13);
        QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size(), qPrintable(text));
    }

    void refreshToken_data()
    {
        QTest::addColumn<int>("status");   // 0: the sandbox answers itself
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code"); // empty: the code the sandbox sent
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString previous = u"previous-token"_qs;
        QTest::newRow("right code") << 0 << QString() << QString() << true << QString() << QString();
        QTest::newRow("wrong code") << 0 << QString() << u"1234567"_qs << false
                                    << u"خطای سرور: 401 - Unauthorized"_qs << previous;
        QTest::newRow("null token") << 200 << u"{\"refreshToken\":null}"_qs << QString() << false
                                    << u"refreshToken خالی دریافت شد"_qs << previous;
        QTest::newRow("empty token") << 200 << u"{\"refreshToken\":\"\"}"_qs << QString() << false
                                     << u"refreshToken خالی دریافت شد"_qs << previous;
        QTest::newRow("no token") << 200 << u"{\"refresh\":\"x\"}"_qs << QString() << false
                                  << u"refreshToken در پاسخ سرور وجود ندارد"_qs << previous;
        QTest::newRow("object token") << 200 << u"{\"refreshToken\":{\"a\":1}}"_qs << QString() << false
                                      << u"refreshToken در پاسخ سرور وجود ندارد"_qs << previous;
        QTest::newRow("not JSON") << 200 << u"<html/>"_qs << QString() << false
                                  << u"پاسخ سرور JSON معتبر نیست"_qs << previous;
        // A numeric token is accepted and stored as its written digits.
        QTest::newRow("number token, as written") << 200 << u"{\"refreshToken\":12345}"_qs << QString() << true
                                                  << QString() << u"12345"_qs;
        QTest::newRow("server error") << 503 << u"{}"_qs << QString() << false
                                      << u"خطای سرور: 503 - Service Unavailable"_qs << previous;
    }
    void refreshToken()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, code);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // A previous token is stored first, so failing rows can show it stays untouched.
        TLib::SaveSetting(u"token"_qs, TLib::Code(u"previous-token"_qs));
        bool ok = false;
        TLib::Api_GetActiveCode(kShopUser, ok);
        QVERIFY(ok);
        const QString sent = QString::fromStdString(m_s->sandbox.lastCodeFor(sb::kShopUserMobile));
        if (code.isEmpty())
            code = sent;
        // failNext is armed after the code request, so it meets the POST sign-in, not the GET that
        // sent the code.
        if (status)
            m_s->sandbox.failNext("AccountApi/Login", status, {}, body.toStdString());
        // error starts as "stale" to show that successful rows clear it to empty.
        QString error = u"stale"_qs;
        QCOMPARE(TLib::Api_GetRefreshToken(kShopUser, code, error), result);
        QCOMPARE(error, message);
        if (stored.isEmpty()) {
            QVERIFY(!storedToken().isEmpty());
            QVERIFY(storedToken() != u"previous-token"_qs);
            // The stored value is scrambled, not the token itself.
            QVERIFY(TLib::GetSetting(u"token"_qs) != storedToken());
        } else {
            QCOMPARE(storedToken(), stored);
        }
        // Exactly one POST to Login per row: a failure is not retried.
        QCOMPARE(m_s->count("POST", "Login"), 1);
    }

    void refreshTokenNotAnObject()
    {
        m_s->sandbox.failNext("AccountApi/Login", 200, {}, "[1,2]");
        QString error;
        // An array body throws instead of returning false.
        QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, TLib::Api_GetRefreshToken(kShopUser, u"1"_qs, error));
    }

    void accessTokenWithoutStoredToken()
    {
        QString error;
        QVERIFY(!TLib::Api_GetAccessToken(error));
        // With the zero-width non-joiner inside "ذخیره‌شده".
        QCOMPARE(error, u"توکن ذخیره\u200Cشده معتبر نیست یا خالی است."_qs);
        QCOMPARE(m_s->accountRequests(), 0);
    }

    void accessToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message"); // a prefix when it ends with ": "
        QTest::newRow("sandbox") << 0 << QString() << true << QString();
        QTest::newRow("null token is empty text") << 200 << u"{\"accessToken\":null}"_qs << true << QString();
        QTest::newRow("server error") << 500 << u"x"_qs << false << u"خطای سرور: کد 500 - Internal Server Error"_qs;
        QTest::newRow("no member") << 200 << u"{\"token\":\"a\"}"_qs << false << u"کلید accessToken در پاسخ JSON یافت نشد."_qs;
        QTest::newRow("array member") << 200 << u"{\"accessToken\":[1]}"_qs << false << u"کلید accessToken در پاسخ JSON یافت نشد."_qs;
        QTest::newRow("not JSON") << 200 << u"ok"_qs << false << u"کلید accessToken در پاسخ JSON یافت نشد."_qs;
        QTest::newRow("JSON but not an object") << 200 << u"[\"a\"]"_qs << false << u"خطا در دریافت توکن: "_qs;
    }
    void accessToken()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        // Pins the clock at 23:55, so the expiry, received time plus 900 s, is 00:10:00.
        Quillon::SetAccountClock([] { return at(1, 23, 55); });
        if (status)
            m_s->sandbox.failNext("GetAccessToken", status, {}, body.toStdString());
        QString error;
        QCOMPARE(TLib::Api_GetAccessToken(error), result);
        if (message.endsWith(u": "_qs))
            QVERIFY2(error.startsWith(message) && error.size() > message.size(), qPrintable(error));
        else
            QCOMPARE(error, message);
        if (result) {
            QCOMPARE(Session().AccessTokenExpiry, u"00:10:00"_qs);
            // The sandbox row receives a real token; the null row succeeds with an empty one.
            QCOMPARE(Session().AccessToken.isEmpty(), status != 0);
        } else {
            QVERIFY(Session().AccessToken.isEmpty());
        }
    }

    void accessTokenConnectionFailure()
    {
        TLib::SaveSetting(u"token"_qs, TLib::Code(u"abc"_qs));
        Session().BaseUrl = u"http://127.0.0.1:1"_qs;
        QString error;
        QVERIFY(!TLib::Api_GetAccessToken(error));
        QVERIFY2(error.startsWith(u"خطا در دریافت توکن: "_qs) && error.size() > 20, qPrintable(error));
    }

    void accountTimeLimit()
    {
        // The answer comes only after 5000 ms while the account timeout is 300 ms, so the call
        // must fail well under 3000 ms.
        QuillonTest::ScriptedServer slow;
        slow.enqueue(200, R"({"accessToken":"late"})", 5000);
        TLib::SaveSetting(u"token"_qs, TLib::Code(u"abc"_qs));
        Session().BaseUrl = slow.baseUrl();
        Quillon::SetAccountTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        QString error;
        const bool ok = TLib::Api_GetAccessToken(error);
        const qint64 elapsed = clock.elapsed();
        // Reset before the checks so a failing one does not leave the short timeout set; 0 brings
        // back the default, as the last comparison confirms.
        Quillon::SetAccountTimeoutMs(0);
        QVERIFY(!ok);
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        QVERIFY2(error.startsWith(u"خطا در دریافت توکن: سرور در زمان مقرر پاسخ نداد"_qs), qPrintable(error));
        QCOMPARE(Quillon::AccountTimeoutMs(), Quillon::kAccountTimeoutMs);
    }

    void userInfoSignsIn()
    {
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        QString error;
        QVERIFY(TLib::Api_GetUserInfo(error)); // renews first: no access token yet
        QCOMPARE(error, QString());
        QVERIFY(!Session().UserName.isEmpty());
        QVERIFY(!Session().ShopName.isEmpty());
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1);
        QCOMPARE(m_s->count("POST", "GetUserInfo"), 1);
        // A valid token is sent as it is.
        QVERIFY(TLib::Api_GetUserInfo(error));
        // The second call reuses the access token, so the count stays at one.
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1);
    }

    void userInfoAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        // The members after "shop", shared by every row; only the shop value and the status vary.
        const QString rest = u",\"name\":\"N\",\"shopName\":\"S\",\"userId\":7,\"phoneNumber\":\"0912\",\"shopId\":\"9\"}"_qs;
        const QString noShop = u"شماره وارد شده مربوط به کاربر هیچ فروشگاهی نیست"_qs;
        QTest::newRow("shop true") << 200 << u"{\"shop\":true"_qs + rest << true << QString();
        // Only JSON true or the exact string "true" counts as a shop; "True", 1, false and a
        // missing member get the no-shop text.
        QTest::newRow("shop \"true\"") << 200 << u"{\"shop\":\"true\""_qs + rest << true << QString();
        QTest::newRow("shop \"True\"") << 200 << u"{\"shop\":\"True\""_qs + rest << false << noShop;
        QTest::newRow("shop 1") << 200 << u"{\"shop\":1"_qs + rest << false << noShop;
        QTest::newRow("shop false") << 200 << u"{\"shop\":false"_qs + rest << false << noShop;
        QTest::newRow("shop missing") << 200 << u"{\"x\":0"_qs + rest << false << noShop;
        QTest::newRow("not JSON") << 200 << u"<html/>"_qs << false << u"Failed to parse user info JSON"_qs;
        QTest::newRow("server error") << 502 << u"{}"_qs << false << u"خطای سرور: کد 502 - Bad Gateway"_qs;
    }
    void userInfoAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        Session().UserName = u"before"_qs;
        Session().ShopName = u"before"_qs;
        Session().ShopId = u"before"_qs;
        // Every row goes through failNext, successful 200 rows included, so the body is exactly
        // the scripted one.
        m_s->sandbox.failNext("GetUserInfo", status, {}, body.toStdString());
        QString error;
        QCOMPARE(TLib::Api_GetUserInfo(error), result);
        QCOMPARE(error, message);
        // On failure the session fields keep their "before" values.
        QCOMPARE(Session().UserName, result ? u"N"_qs : u"before"_qs);
        QCOMPARE(Session().ShopName, result ? u"S"_qs : u"before"_qs);
        QCOMPARE(Session().ShopId, result ? u"9"_qs : u"before"_qs);   // the drawer's closings are kept by it
    }

    void userInfoConversionErrors_data()
    {
        QTest::addColumn<QString>("members");
        QTest::newRow("userId missing") << u"\"shopId\":1"_qs;
        QTest::newRow("userId empty") << u"\"userId\":\"\",\"shopId\":1"_qs;
        QTest::newRow("userId 12a") << u"\"userId\":\"12a\",\"shopId\":1"_qs;
        // 2147483648 is one past the largest 32-bit int, so the conversion fails.
        QTest::newRow("shopId beyond 32 bits") << u"\"userId\":1,\"shopId\":2147483648"_qs;
        QTest::newRow("shopId an object") << u"\"userId\":1,\"shopId\":{}"_qs;
        QTest::newRow("name an array") << u"\"userId\":1,\"shopId\":1,\"name\":[]"_qs;
    }
    void userInfoConversionErrors()
    {
        QFETCH(QString, members);
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        Session().UserName = u"before"_qs;
        m_s->sandbox.failNext("GetUserInfo", 200, {}, (u"{\"shop\":true,"_qs + members + u"}"_qs).toStdString());
        QString error;
        // Each bad member throws, and UserName staying "before" shows no field was assigned
        // partway.
        QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, TLib::Api_GetUserInfo(error));
        QCOMPARE(Session().UserName, u"before"_qs);
    }

    // The requests exactly as they go out: headers, bodies, bearer tokens.
    void requestsAsSent()
    {
        // A hand-built server keeps the raw fields of each request, independent of the sandbox.
        struct Seen {
            std::string method, path, query, body, accept, charset, encoding, contentType, authorization;
        };
        std::mutex mutex;
        std::vector<Seen> seen;
        httplib::Server server;
        server.set_keep_alive_max_count(1);
        auto record = [&](const httplib::Request& req) {
            // Handlers run on server threads, so seen is guarded.
            std::lock_guard lock(mutex);
            const auto q = req.target.find('?');
            seen.push_back({req.method, req.path, q == std::string::npos ? std::string() : req.target.substr(q + 1),
                            req.body, req.get_header_value("Accept"), req.get_header_value("Accept-Charset"),
                            req.get_header_value("Accept-Encoding"), req.get_header_value("Content-Type"),
                            req.get_header_value("Authorization")});
        };
        server.Get("/Panel/api/AccountApi/Login", [&](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("sent", "text/plain");
        });
        server.Post("/Panel/api/AccountApi/Login", [&](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"refreshToken":"R-1"})", "application/json");
        });
        server.Post("/Panel/api/AccountApi/GetAccessToken", [&](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"accessToken":"A-1"})", "application/json");
        });
        server.Post("/Panel/api/AccountApi/GetUserInfo", [&](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"shop":true,"name":"N","shopName":"S","userId":1,"phoneNumber":"0","shopId":2})",
                            "application/json");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { server.listen_after_bind(); });
        QVERIFY(QuillonTest::WaitFor([&] { return server.is_running(); }, 5000));
        Session().BaseUrl = u"http://127.0.0.1:"_qs + QString::number(port);

        bool ok = false;
        // The mobile "0912 +x" must be percent-encoded: the space becomes %20 and the plus %2B.
        QCOMPARE(TLib::Api_GetActiveCode(u"0912 +x"_qs, ok), u"sent"_qs);
        QString error;
        QVERIFY(TLib::Api_GetRefreshToken(u"09120000000"_qs, u"4321"_qs, error));
        QCOMPARE(storedToken(), u"R-1"_qs);
        // No access token exists yet, so this first renews, giving the GetAccessToken request
        // seen[2] with the refresh token as bearer.
        QVERIFY(TLib::Api_GetUserInfo(error));
        // Stopping and joining before the checks means no handler still writes to seen.
        server.stop();
        thread.join();

        QCOMPARE(seen.size(), size_t(4));
        QCOMPARE(seen[0].method, std::string("GET"));
        QCOMPARE(seen[0].query, std::string("mobile=0912%20%2Bx"));
        // Headers are compared character for character, the trailing comma in Accept included.
        QCOMPARE(seen[0].accept, std::string("application/json, text/plain; q=0.9, text/html;q=0.8,"));
        QCOMPARE(seen[0].charset, std::string("UTF-8, *;q=0.8"));
        QCOMPARE(seen[0].encoding, std::string("identity"));
        QCOMPARE(seen[0].authorization, std::string());
        QCOMPARE(seen[1].body, std::string(R"({"mobile":"09120000000","activeCode":"4321"})"));
        QCOMPARE(seen[1].contentType, std::string("application/json"));
        QCOMPARE(seen[1].authorization, std::string());
        QCOMPARE(seen[2].path, std::string("/Panel/api/AccountApi/GetAccessToken"));
        QCOMPARE(seen[2].authorization, std::string("Bearer R-1"));
        QCOMPARE(seen[2].body, std::string());
        QCOMPARE(seen[3].authorization, std::string("Bearer A-1"));
        QCOMPARE(Session().AccessToken, u"A-1"_qs);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        // Only plain ASCII decimal digits with an optional sign, within 32 bits, parse; spaces,
        // hex, fractions and Persian digits are refused.
        QTest::newRow("plain") << u"42"_qs << true << 42;
        QTest::newRow("signed") << u"-7"_qs << true << -7;
        QTest::newRow("plus") << u"+7"_qs << true << 7;
        QTest::newRow("max") << u"2147483647"_qs << true << 2147483647;
        QTest::newRow("min") << u"-2147483648"_qs << true << int(-2147483647 - 1);
        QTest::newRow("too big") << u"2147483648"_qs << false << 0;
        QTest::newRow("blank") << u" 1"_qs << false << 0;
        QTest::newRow("hex") << u"0x10"_qs << false << 0;
        QTest::newRow("sign only") << u"-"_qs << false << 0;
        QTest::newRow("decimal") << u"1.0"_qs << false << 0;
        QTest::newRow("Persian digits") << u"۱۲"_qs << false << 0;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto parsed = Quillon::ParseWholeNumber(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void refusedTokenIsRenewedAndRepeated()
    {
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        QString error;
        QVERIFY(TLib::Api_GetAccessToken(error));
        // Clearing the log counts only the requests after the first token.
        m_s->sandbox.clearRequests();
        // One 403 on GetUserInfo leads to one renewal and one repeat: a token request and two
        // user-info requests.
        m_s->sandbox.failNext("GetUserInfo", 403);
        QVERIFY(TLib::Api_GetUserInfo(error));
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1);
        QCOMPARE(m_s->count("POST", "GetUserInfo"), 2);
    }

    void serviceRefusingEveryTokenEnds()
    {
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        // The sandbox refuses every access token, so each user-info try is refused.
        m_s->sandbox.setRefuseAccessTokens(true);
        m_s->sandbox.clearRequests();
        Session().UserName = u"before"_qs;
        QString error;
        QVERIFY(!TLib::Api_GetUserInfo(error));
        QCOMPARE(error, u"Failed to obtain a valid Access Token."_qs);
        // One access token for the first try, then three renewals after refusals.
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1 + Quillon::kMaxTokenRenewals);
        QCOMPARE(m_s->count("POST", "GetUserInfo"), 1 + Quillon::kMaxTokenRenewals);
        QCOMPARE(Session().UserName, u"before"_qs);
    }

    void shopRequestRenewsAnExpiredToken()
    {
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        QString error;
        QVERIFY(TLib::Api_GetAccessToken(error));
        const QString first = Session().AccessToken;
        Quillon::ResultTable products;

        // Within the token's life the shop request goes out alone.
        m_s->sandbox.clearRequests();
        TLib::Api_Execute(u"/Panel/api/ShopApi/GetShopProduct"_qs, ApiMethod::GET, &products, false);
        // No account request: the token from the step above is still valid.
        QCOMPARE(m_s->accountRequests(), 0);

        // Sixteen minutes later the token is renewed first, and the request carries the new one.
        const QDateTime later = QDateTime::currentDateTime().addSecs(16 * 60);
        Quillon::SetAccountClock([later] { return later; });
        m_s->sandbox.clearRequests();
        TLib::Api_Execute(u"/Panel/api/ShopApi/GetShopProduct"_qs, ApiMethod::GET, &products, false);
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1);
        QCOMPARE(m_s->count("GET", "GetShopProduct"), 1);
        QVERIFY(Session().AccessToken != first);
        QVERIFY(products.RecordCount() > 0);

        // A renewal that fails is reported, and nothing is sent with the stale token.
        const QDateTime evenLater = later.addSecs(16 * 60);
        Quillon::SetAccountClock([evenLater] { return evenLater; });
        m_s->sandbox.failNext("GetAccessToken", 500, {}, "down");
        m_s->sandbox.clearRequests();
        // The throw comes from the renewal, and products ends with no records though the earlier
        // request had filled it.
        QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, TLib::Api_Execute(u"/Panel/api/ShopApi/GetShopProduct"_qs,
                                                                 ApiMethod::GET, &products, false));
        QCOMPARE(m_s->count("GET", "GetShopProduct"), 0);
        QCOMPARE(products.RecordCount(), 0);
    }

    void failedRenewalHasItsOwnText()
    {
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        // The renewal fails before any user-info request, so the general access-token text is
        // reported.
        m_s->sandbox.failNext("GetAccessToken", 500, {}, "down");
        QString error;
        QVERIFY(!TLib::Api_GetUserInfo(error));
        QCOMPARE(error, u"Failed to obtain a valid Access Token."_qs);
        QCOMPARE(m_s->count("POST", "GetUserInfo"), 0);
    }

    void expiryCountsTheDay_data()
    {
        QTest::addColumn<QDateTime>("received");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("renew");
        // 900 s is the token's life: 10:00 plus 900 s is 10:15:00, so 10:14:59 keeps it and
        // 10:15:01 renews.
        QTest::newRow("within 900 s") << at(1, 10, 0) << at(1, 10, 14, 59) << false;
        QTest::newRow("after 900 s") << at(1, 10, 0) << at(1, 10, 15, 1) << true;
        // The next day at an earlier time of day still renews, so the full date counts, not only
        // the time.
        QTest::newRow("next day, earlier time of day") << at(1, 10, 0) << at(2, 9, 0) << true;
        // 23:55 plus 900 s is 00:10:00 the next day; 23:58 is still valid, while 00:10:01 the next
        // day has expired.
        QTest::newRow("across midnight, still valid") << at(1, 23, 55) << at(1, 23, 58) << false;
        QTest::newRow("across midnight, expired") << at(1, 23, 55) << at(2, 0, 10, 1) << true;
    }
    void expiryCountsTheDay()
    {
        QFETCH(QDateTime, received);
        QFETCH(QDateTime, now);
        QFETCH(bool, renew);
        QVERIFY(m_s->storeRefreshToken(kShopUser));
        Quillon::SetAccountClock([received] { return received; });
        QString error;
        QVERIFY(TLib::Api_GetAccessToken(error));
        // The stored expiry is only the time of day, hh:mm:ss, of received plus 900 s.
        QCOMPARE(Session().AccessTokenExpiry, received.addSecs(900).toString(u"hh:mm:ss"_qs));
        Quillon::SetAccountClock([now] { return now; });
        QCOMPARE(Quillon::AccessTokenNeedsRenewal(), renew);
        m_s->sandbox.clearRequests();
        QVERIFY(TLib::Api_GetUserInfo(error));
        // A renewal shows as exactly one access-token request before the user-info call.
        QCOMPARE(m_s->count("POST", "GetAccessToken"), renew ? 1 : 0);
    }
};

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
