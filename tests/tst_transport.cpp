// What the network layer lets through, against scripted servers on 127.0.0.1: redirects are
// followed only within the service's own origin (our raw Authorization header must never reach
// another host), and TLS refuses certificates this build does not trust or that name another
// host, without ever falling back to plain HTTP. The executor, the account calls and the update
// check all go through the same layer, so each is tried.
#include <QtTest>

#include "ScriptedServer.h"
#include "TestSupport.h"
#include "service/AccountApi.h"
#include "service/ApiClient.h"
#include "service/HttpTransport.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"
#include "service/UpdateCheck.h"

using QuillonTest::ScriptedAnswer;
using QuillonTest::ScriptedServer;

namespace {

// Builds one scripted reply; the JSON content type is the default so that a body such as a
// one-record array can be read into a ResultTable.
ScriptedAnswer answerOf(int status, const QByteArray& body, const QByteArray& contentType = "application/json")
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = contentType;
    return a;
}

// Builds a redirect reply whose Location header holds the target as UTF-8. The target can be a
// bare path on the same server or a full URL on another one. The status is 302 unless another is
// given.
ScriptedAnswer redirectTo(const QString& location, int status = 302)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = "{}";
    a.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
    return a;
}

// The chains tests/tls/make-chains.sh made before the test (see tests/CMakeLists.txt).
QString chain(const QString& name)
{
    // Joins the folder named by QUILLON_TLS_CHAINS with the file name, so "good-chain.pem" becomes
    // "<folder>/good-chain.pem"; if the variable is unset the result is "/good-chain.pem".
    return qEnvironmentVariable("QUILLON_TLS_CHAINS") + QLatin1Char('/') + name;
}

QString fixture(const char* name)
{
    // Fixture certificates are read from the source tree under tests/fixtures/tls, located through
    // QUILLON_SOURCE_DIR.
    return qEnvironmentVariable("QUILLON_SOURCE_DIR") + QStringLiteral("/tests/fixtures/tls/") + QLatin1String(name);
}

} // namespace

// Every case sets up its own ScriptedServer instances on loopback and points Session().BaseUrl (or
// the update origin) at them. init gives each case the same access token and calls
// ResetNetworkManager, so the Authorization checks always compare against "Bearer secret-access".
class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void redirectWithinTheServiceIsFollowed();
    void redirectAfterPost();
    void endlessRedirectsEnd();
    void redirectElsewhereSendsNothingThere_data();
    void redirectElsewhereSendsNothingThere();
    void accountCallRedirectedElsewhere();
    void updateCheckRedirectedElsewhere();

    void trustedCertificateIsAccepted();
    void refusedCertificates_data();
    void refusedCertificates();
    void chainThroughIntermediateIsAccepted();
    void refusedChains_data();
    void refusedChains();

private:
    // This is a member, so the temporary settings home is in place for the object's whole
    // lifetime, and therefore for every case, including the ones that save a refresh token.
    QuillonTest::TempSettingsHome m_home;
};

void TestTransport::initTestCase()
{
    // Both authorities are registered once, before any case, because every TLS case depends on
    // them. Each SetExtraCaCertificates call must return true.
    QVERIFY(QFileInfo::exists(fixture("ca.pem")));
    // The test authority is trusted like the demo's: besides the system's own.
    QVERIFY(Quillon::SetExtraCaCertificates(fixture("ca.pem")));
    // A single "done" marker is checked rather than each chain file, and the message says which
    // script has to be run.
    QVERIFY2(QFileInfo::exists(chain(QStringLiteral("done"))), "tests/tls/make-chains.sh has not run");
    QVERIFY(Quillon::SetExtraCaCertificates(chain(QStringLiteral("authority.pem"))));
}

void TestTransport::init()
{
    // Each case starts with the same known token and no expiry value left over from an earlier
    // case.
    Session().AccessToken = QStringLiteral("secret-access");
    Session().AccessTokenExpiry.clear();
    Quillon::ResetNetworkManager();
}

void TestTransport::redirectWithinTheServiceIsFollowed()
{
    ScriptedServer service;
    // The first answer moves the call to another path on the same server, and the second answer
    // serves the moved request.
    service.enqueue(redirectTo(QStringLiteral("/Panel/api/ShopApi/Moved")));
    service.enqueue(200, R"([{"a":1}])");
    Session().BaseUrl = service.baseUrl();
    Quillon::ResultTable table;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/Old"), ApiMethod::GET, &table, false);
    QCOMPARE(table.RecordCount(), 1);
    QCOMPARE(service.requestCount(), 2);
    // The second request shows that the redirect was followed within the same origin and still
    // carried the bearer token.
    QCOMPARE(service.requests()[1].path, QByteArray("/Panel/api/ShopApi/Moved"));
    QCOMPARE(service.requests()[1].header("Authorization"), QByteArray("Bearer secret-access"));
}

void TestTransport::redirectAfterPost()
{
    // 303 asks for the new address with GET and no body; 307 repeats the POST with its body.
    ScriptedServer service;
    // The four answers are used in order across the two POST calls: the first two serve the 303
    // call and the last two serve the 307 call.
    service.enqueue(redirectTo(QStringLiteral("/Panel/api/ShopApi/Done"), 303));
    service.enqueue(200, R"([{"a":1}])");
    service.enqueue(redirectTo(QStringLiteral("/Panel/api/ShopApi/Again"), 307));
    service.enqueue(200, R"([{"a":2}])");
    Session().BaseUrl = service.baseUrl();
    Quillon::ResultTable table;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/Add"), ApiMethod::POST, &table, false, QStringLiteral(R"({"x":1})"));
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/Add"), ApiMethod::POST, &table, false, QStringLiteral(R"({"x":2})"));
    const auto requests = service.requests();
    // Four requests means two calls, each followed once. Index 1 is the 303 follow-up, now a GET;
    // index 3 is the 307 follow-up, still a POST with the second call's body {"x":2}.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[1].method, QByteArray("GET"));
    QCOMPARE(requests[1].path, QByteArray("/Panel/api/ShopApi/Done"));
    QCOMPARE(requests[3].method, QByteArray("POST"));
    QCOMPARE(requests[3].path, QByteArray("/Panel/api/ShopApi/Again"));
    QCOMPARE(requests[3].body, QByteArray(R"({"x":2})"));
}

void TestTransport::endlessRedirectsEnd()
{
    ScriptedServer service;
    // The fallback answers every request with another redirect to the same path, so only the
    // client's own limit ends the loop.
    service.setFallback(redirectTo(QStringLiteral("/Panel/api/ShopApi/Loop")));
    Session().BaseUrl = service.baseUrl();
    Quillon::ResultTable table;
    // FailureOf runs the call and returns its error text, or "<no error>" when the call completes.
    const QString error = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/Loop"), ApiMethod::GET, &table, false);
    });
    QVERIFY2(error.contains(QStringLiteral("هدایت")), qPrintable(error));
    QCOMPARE(service.requestCount(), 6); // the request and five redirects
}

void TestTransport::redirectElsewhereSendsNothingThere_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("samePortOtherHost"); // same port, another host name
    QTest::newRow("302 to another port") << 302 << false;
    QTest::newRow("307 to another port") << 307 << false;
    // 301 to "localhost" on the service's own port: the same server, reached under a different
    // host name from 127.0.0.1.
    QTest::newRow("301 to localhost (another host)") << 301 << true;
}

void TestTransport::redirectElsewhereSendsNothingThere()
{
    QFETCH(int, status);
    QFETCH(bool, samePortOtherHost);
    ScriptedServer service;
    ScriptedServer other;
    other.setFallback(answerOf(200, R"([{"stolen":1}])"));
    const QString target = samePortOtherHost
        ? QStringLiteral("http://localhost:%1/x").arg(service.port())
        : other.baseUrl() + QStringLiteral("/x");
    service.enqueue(redirectTo(target, status));
    // The service's fallback would answer a request that was followed to localhost on its own
    // port, so a request count of 1 below proves nothing was sent there.
    service.setFallback(answerOf(200, R"([{"stolen":1}])"));
    Session().BaseUrl = service.baseUrl();

    Quillon::ResultTable table;
    const QString error = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    // The error names the refused status, for example "307" for the second row.
    QVERIFY2(error.contains(QString::number(status)), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("هدایت")), qPrintable(error));
    QCOMPARE(other.requestCount(), 0);
    QCOMPARE(service.requestCount(), 1); // not sent again to "localhost" on the same port
    // Nothing from the refused redirect is loaded, so the table stays inactive.
    QVERIFY(!table.Active());
}

void TestTransport::accountCallRedirectedElsewhere()
{
    // The token request carries the refresh token: a redirect must not hand it over.
    ScriptedServer service;
    ScriptedServer other;
    other.setFallback(answerOf(200, R"({"accessToken":"theirs","refreshToken":"theirs"})"));
    // A 307 keeps the method and the body, so following it would deliver the refresh token to the
    // other server.
    service.enqueue(redirectTo(other.baseUrl() + QStringLiteral("/Panel/api/AccountApi/GetToken"), 307));
    Session().BaseUrl = service.baseUrl();
    // The refresh token is saved in coded form, as the token store keeps it, so the token request
    // has one to send.
    TLib::SaveSetting(QStringLiteral("token"), TLib::Code(QStringLiteral("refresh-secret")));
    QString error;
    QVERIFY(!TLib::Api_GetAccessToken(error));
    QVERIFY2(error.contains(QStringLiteral("307")), qPrintable(error));
    QCOMPARE(other.requestCount(), 0);
    // The other server's "theirs" token must not have become the session's access token.
    QVERIFY(Session().AccessToken != QStringLiteral("theirs"));
}

void TestTransport::updateCheckRedirectedElsewhere()
{
    ScriptedServer files;
    ScriptedServer other;
    // The other server would publish a version far later than any build, so following the redirect
    // would produce an update verdict.
    other.setFallback(answerOf(200, "1499/01/01", "text/plain"));
    // redirectTo defaults to 302, which is the status the error must name below.
    files.enqueue(redirectTo(other.baseUrl() + QStringLiteral("/version.txt")));
    Quillon::SetUpdateOrigin(files.baseUrl());
    const QString error = QuillonTest::FailureOf([] { Quillon::FetchUpdateVerdict(QStringLiteral("1400/01/01"), 5000); });
    // The origin is reset before the checks, so a failing QVERIFY cannot leave the test origin set
    // for later cases.
    Quillon::SetUpdateOrigin(QString());
    QVERIFY2(error.contains(QStringLiteral("302")), qPrintable(error));
    QCOMPARE(other.requestCount(), 0);
}

void TestTransport::trustedCertificateIsAccepted()
{
    // The loopback certificate is issued by the test authority that initTestCase trusted.
    ScriptedServer service(fixture("loopback.pem"), fixture("loopback.key"));
    QVERIFY(service.isRunning());
    service.enqueue(200, R"([{"a":1}])");
    Session().BaseUrl = service.baseUrl();
    Quillon::ResultTable table;
    const QString refusal = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    QCOMPARE(refusal, QStringLiteral("<no error>"));
    QCOMPARE(table.RecordCount(), 1);

    // A redirect from the secure service to plain HTTP is another origin: nothing goes there.
    ScriptedServer plain;
    plain.setFallback(answerOf(200, R"([{"stolen":1}])"));
    service.enqueue(redirectTo(plain.baseUrl() + QStringLiteral("/x")));
    const QString error = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    QVERIFY2(error.contains(QStringLiteral("302")), qPrintable(error));
    QCOMPARE(plain.requestCount(), 0);
    // The table held a record from the first call; after the refused redirect it is inactive.
    QVERIFY(!table.Active());
}

void TestTransport::refusedCertificates_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("key");
    QTest::newRow("authority not trusted") << fixture("selfsigned.pem") << fixture("selfsigned.key");
    QTest::newRow("issued for another host") << fixture("otherhost.pem") << fixture("otherhost.key");
}

void TestTransport::refusedCertificates()
{
    QFETCH(QString, certificate);
    QFETCH(QString, key);
    // Each row serves its own certificate and key pair: one is self-signed, the other names a
    // different host.
    ScriptedServer service(certificate, key);
    QVERIFY(service.isRunning());
    service.setFallback(answerOf(200, R"([{"a":1}])"));
    Session().BaseUrl = service.baseUrl();

    Quillon::ResultTable table;
    const QString error = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    // The error must begin with the secure-connection refusal text itself, not merely contain it
    // somewhere.
    QVERIFY2(error.startsWith(QStringLiteral("ارتباط امن با سرور برقرار نشد")), qPrintable(error));
    QVERIFY(!table.Active());
    // Nothing reached the server, and the refusal is final: no second try in plain text.
    QCOMPARE(service.requestCount(), 0);

    // The account calls refuse it the same way.
    TLib::SaveSetting(QStringLiteral("token"), TLib::Code(QStringLiteral("refresh-secret")));
    QString accountError;
    QVERIFY(!TLib::Api_GetAccessToken(accountError));
    QVERIFY2(accountError.contains(QStringLiteral("ارتباط امن با سرور برقرار نشد")), qPrintable(accountError));
    // The count is still zero after both calls, so neither the executor nor the account call got
    // as far as sending a request.
    QCOMPARE(service.requestCount(), 0);
}

void TestTransport::chainThroughIntermediateIsAccepted()
{
    // The authority's chain through an intermediate the server sends: the refusals below are
    // about what each certificate lacks, not about the test's authority.
    ScriptedServer service(chain(QStringLiteral("good-chain.pem")), chain(QStringLiteral("good-chain.key")));
    QVERIFY(service.isRunning());
    service.enqueue(200, R"([{"a":1}])");
    Session().BaseUrl = service.baseUrl();
    Quillon::ResultTable table;
    const QString refusal = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    QCOMPARE(refusal, QStringLiteral("<no error>"));
    QCOMPARE(table.RecordCount(), 1);
}

void TestTransport::refusedChains_data()
{
    QTest::addColumn<QString>("name");
    // Each row name picks the pair <name>.pem and <name>.key from the chains folder.
    QTest::newRow("expired leaf") << QStringLiteral("expired");
    QTest::newRow("leaf for client authentication only") << QStringLiteral("client-only");
    QTest::newRow("forged authority of the same name, sent") << QStringLiteral("forged-sent");
    QTest::newRow("forged authority of the same name, not sent") << QStringLiteral("forged-unsent");
    QTest::newRow("intermediate not sent") << QStringLiteral("intermediate-unsent");
    QTest::newRow("issuer address on a closed port") << QStringLiteral("dead-issuer");
}

void TestTransport::refusedChains()
{
    QFETCH(QString, name);
    // For example, "expired" loads chain("expired.pem") and chain("expired.key").
    ScriptedServer service(chain(name + QStringLiteral(".pem")), chain(name + QStringLiteral(".key")));
    QVERIFY(service.isRunning());
    service.setFallback(answerOf(200, R"([{"a":1}])"));
    Session().BaseUrl = service.baseUrl();

    Quillon::ResultTable table;
    // The timer covers the whole call, handshake included, so the dead-issuer row can check that
    // the refusal came without waiting on that address.
    QElapsedTimer clock;
    clock.start();
    const QString error = QuillonTest::FailureOf([&] {
        TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/GetShopProduct"), ApiMethod::GET, &table, false);
    });
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(error.startsWith(QStringLiteral("ارتباط امن با سرور برقرار نشد")), qPrintable(error));
    QCOMPARE(service.requestCount(), 0);
    QVERIFY(!table.Active());
    // Nothing is fetched from an address the certificate names: no wait on a dead one.
    if (name == QLatin1String("dead-issuer"))
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("refused after %1 ms").arg(elapsed)));
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
