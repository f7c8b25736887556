// The log files: rotation by size with a fixed number of files, whole lines from many threads,
// the masked request addresses, and a real session against the sandbox (sign-in, an order, a
// failed request) read back from the file with none of its secrets in it.
#include "SignInFixture.h"
#include "TestSupport.h"
#include "service/ApiClient.h"
#include "service/LogFile.h"
#include "service/Logging.h"
#include "service/QuillonError.h"
#include "service/RequestLog.h"
#include "service/ResultTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace sb = halvora::sandbox;

namespace {

// Concatenates the given files in list order; a file that cannot be opened is skipped without
// notice.
QString readAll(const QStringList& files)
{
    QString text;
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Moves to the first row before reading, so it gives the first row's value whatever row the table
// was on.
QString field(Quillon::ResultTable& table, const char* name)
{
    table.First();
    return table.FieldByName(QString::fromLatin1(name)).AsString();
}

// Removes the file handler at the end of a case, whatever happens.
struct LogFileScope {
    // The defaults are the production size limit and file count.
    explicit LogFileScope(const QString& folder, qint64 bytes = Quillon::kLogFileBytes,
                          int count = Quillon::kLogFileCount)
    {
        // False when installing fails; each case checks it before writing.
        installed = Quillon::InstallLogFile(folder, bytes, count);
    }
    // Runs on every exit from the case, early QVERIFY returns included, so the next case starts
    // without a handler.
    ~LogFileScope() { Quillon::RemoveLogFile(); }
    bool installed = false;
};

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;

private slots:
    // 400 lines of roughly 100 bytes each, about 40 KB, against room for three files of 4096
    // bytes, so rotation must happen several times and drop the oldest lines.
    void rotatesAtItsSizeAndKeepsItsCount()
    {
        QTemporaryDir dir;
        {
            // Kept in its own block so the handler is removed, and its file closed, before the
            // files are read.
            LogFileScope scope(dir.path(), 4096, 3);
            QVERIFY(scope.installed);
            for (int i = 0; i < 400; ++i)
                qCWarning(lcSession) << "line" << i << QString(40, QLatin1Char('x'));
        }
        const QStringList files = Quillon::LogFiles(dir.path());
        QCOMPARE(files.size(), 3);
        QVERIFY(files.first().endsWith(QStringLiteral("/quillon.log")));
        // No file may grow past the limit, so rotation happens before a line would overflow it.
        for (const QString& path : files)
            QVERIFY2(QFileInfo(path).size() <= 4096, qPrintable(path));
        // The newest file ends with the last line, the oldest lines are gone.
        const QString all = readAll(files);
        // The trailing blank makes the number match whole.
        QVERIFY(readAll({files.first()}).contains(QStringLiteral("line 399 ")));
        QVERIFY(!all.contains(QStringLiteral("line 0 ")));
        // Every line must have the full shape: timestamp with milliseconds and offset, level,
        // category, then the message with its quoted string, so no line was cut at a rotation.
        const QRegularExpression shape(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} [+-]\\d\\d:\\d\\d WARNING "
                           "quillon\\.session: line \\d+ \"x{40}\"$"));
        for (const QString& line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }

    // Four threads write 200 lines each at the same time; each line must still match the whole
    // pattern, which interleaved writes would break.
    void linesFromManyThreadsStayWhole()
    {
        QTemporaryDir dir;
        {
            LogFileScope scope(dir.path());
            QList<QThread*> threads;
            for (int t = 0; t < 4; ++t) {
                threads << QThread::create([t] {
                    for (int i = 0; i < 200; ++i)
                        qCInfo(lcMapping) << "thread" << t << "message" << i;
                });
                threads.last()->start();
            }
            for (QThread* thread : threads) {
                thread->wait();
                // Deleted only after wait returns, so the thread object outlives its running
                // thread.
                delete thread;
            }
            // A text with line breaks stays one entry: its further lines start with a tab.
            qCWarning(lcMapping) << "first\nsecond";
        }
        const QStringList lines = readAll(Quillon::LogFiles(dir.path())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRegularExpression shape(QStringLiteral("INFO quillon\\.mapping: thread \\d message \\d+$"));
        // 4 × 200 = 800 whole lines.
        QCOMPARE(lines.filter(shape).size(), 800);
        QVERIFY(lines.contains(QStringLiteral("\tsecond")));
    }

    void addressesAreMasked_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        // Scheme and host are dropped and each query value becomes ***.
        QTest::newRow("query values") << u"http://h/Panel/api/AccountApi/Login?mobile=09121000001"_qs
                                      << u"/Panel/api/AccountApi/Login?mobile=***"_qs;
        // A parameter without a value is given =*** too.
        QTest::newRow("several") << u"http://h/api/CreateOrder?personId=7&acceptCode=4321&x"_qs
                                 << u"/api/CreateOrder?personId=***&acceptCode=***&x=***"_qs;
        // An eleven-digit number in the path keeps only its last four digits.
        QTest::newRow("mobile in the path")
            << u"http://h/api/Person/09121000001/orders"_qs << u"/api/Person/*******0001/orders"_qs;
        // A six-digit number in the path stays as it is.
        QTest::newRow("short numbers stay") << u"http://h/api/Order/123456"_qs << u"/api/Order/123456"_qs;
        // Percent-encoded values are masked without being decoded.
        QTest::newRow("encoded query") << u"http://h/a?name=%D8%B9%D9%84%DB%8C&code=1%262"_qs
                                       << u"/a?name=***&code=***"_qs;
    }
    void addressesAreMasked()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        QCOMPARE(Quillon::MaskedAddress(url), logged);
    }

    void secretsInAnyTextAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // The text after Bearer is cut, whatever it is.
        QTest::newRow("bearer") << u"header Authorization: Bearer abc.def"_qs << u"header Authorization: Bearer ***"_qs;
        // Addresses inside free text have their query values masked as in MaskedAddress.
        QTest::newRow("Qt's error text")
            << u"Error transferring http://h/api/Login?mobile=09121000001&x=1 - server replied: Not Found"_qs
            << u"Error transferring http://h/api/Login?mobile=***&x=*** - server replied: Not Found"_qs;
        QTest::newRow("mobile") << u"buyer 09121000001 found"_qs << u"buyer *******0001 found"_qs;
        // The +98 form is masked to the same seven stars and last four digits.
        QTest::newRow("mobile with country code") << u"to +989121000001."_qs << u"to *******0001."_qs;
        // Persian digits are recognised as a mobile number as well.
        QTest::newRow("Persian digits") << u"شماره ۰۹۱۲۱۰۰۰۰۰۱"_qs << u"شماره *******۰۰۰۱"_qs;
        // Numbers that are not mobile numbers stay.
        QTest::newRow("other numbers stay")
            << u"order 1234567 of 2026-12-13, 20 rows"_qs << u"order 1234567 of 2026-12-13, 20 rows"_qs;
    }
    void secretsInAnyTextAreCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        const QString line = Quillon::LogLine(QtWarningMsg, "quillon.account", text, {});
        // 17 is the length of "quillon.account: ", so mid keeps only the message.
        QCOMPARE(line.mid(line.indexOf(u"quillon.account: "_qs) + 17), logged);
    }

    // A full sign-in and order against the sandbox, then a forced failure, all logged to one
    // folder; the log must then hold each request line but none of the secrets used.
    void sessionIsLoggedWithoutSecrets()
    {
        QTemporaryDir dir;
        LogFileScope scope(dir.path());
        QVERIFY(scope.installed);
        QuillonTest::SandboxSession s;
        const QString shopUser = QString::fromLatin1(sb::kShopUserMobile);
        const QString buyer = QString::fromLatin1(sb::kRichBuyerMobile);
        const QString kApi = u"/Panel/api/ShopApi/"_qs;

        // Sign-in: code, refresh token, access token, user information.
        bool ok = false;
        TLib::Api_GetActiveCode(shopUser, ok);
        QVERIFY(ok);
        // The code the sandbox issued for this mobile is read back from it.
        const QString signInCode = QString::fromStdString(s.sandbox.lastCodeFor(shopUser.toStdString()));
        QString error;
        QVERIFY(TLib::Api_GetRefreshToken(shopUser, signInCode, error));
        QVERIFY(TLib::Api_GetAccessToken(error));
        QVERIFY(TLib::Api_GetUserInfo(error));

        // An order: buyer, products, invoice preview, acceptance code, registration.
        Quillon::ResultTable person, products, preOrder, codeAnswer, order;
        TLib::Api_Execute(kApi + u"GetPersonByMobile?mobile="_qs + buyer, ApiMethod::GET, &person, false);
        QCOMPARE(person.RecordCount(), 1);
        TLib::Api_Execute(kApi + u"GetShopProduct"_qs, ApiMethod::GET, &products, false);
        QVERIFY(products.RecordCount() > 0);
        products.First();
        // Skips products whose darsadOrPrice is true, taking the first one where it is false.
        while (!products.Eof() && products.FieldByName(u"darsadOrPrice"_qs).AsBoolean())
            products.Next();
        QVERIFY(!products.Eof());
        const QString productId = products.FieldByName(u"productId"_qs).AsString();
        TLib::Api_Execute(kApi + u"DetailsPreOrder?personId="_qs + field(person, "personId") + u"&sazmanGroupId="_qs
                              + field(person, "sazmanGroupId") + u"&filterProductId="_qs + productId
                              + u"&filterNumber=1&filterProductPrice=0"_qs,
                          ApiMethod::GET, &preOrder, false);
        QCOMPARE(preOrder.RecordCount(), 1);
        TLib::Api_Execute(kApi + u"GetAcceptCode?personId="_qs + field(preOrder, "personId"), ApiMethod::POST,
                          &codeAnswer, false);
        // The acceptance code is read from the sandbox, like the sign-in code, so it can be
        // searched for in the log.
        const QString acceptCode = QString::fromStdString(s.sandbox.lastAcceptCodeFor(buyer.toStdString()));
        QVERIFY(!acceptCode.isEmpty());
        TLib::Api_Execute(kApi + u"CreateOrder?personId="_qs + field(preOrder, "personId") + u"&productId="_qs
                              + field(preOrder, "productId") + u"&orderNumber="_qs + field(preOrder, "orderNumber")
                              + u"&productPrice="_qs + field(preOrder, "productPrice"),
                          ApiMethod::POST, &order, false);

        // A request that fails.
        s.sandbox.failNext("GetShopProduct", 500, {}, "<html>failure page</html>");
        QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError,
                                 TLib::Api_Execute(kApi + u"GetShopProduct"_qs, ApiMethod::GET, &products, false));

        const QString log = readAll(Quillon::LogFiles(dir.path()));
        // Kept for a look: build/test/test-output/logs/session.log.
        const QString kept = QuillonTest::OutputDir(u"logs"_qs) + u"/session.log"_qs;
        // QFile::copy does not overwrite, so any copy from an earlier run is removed first.
        QFile::remove(kept);
        // Only the current file, the first in the list, is kept.
        QFile::copy(Quillon::LogFiles(dir.path()).value(0), kept);
        // Each request is logged as one INFO line under the transport category.
        const QStringList requests = log.split(QLatin1Char('\n')).filter(u"INFO quillon.transport: "_qs);
        auto logged = [&](const QString& pattern) { return !requests.filter(QRegularExpression(pattern)).isEmpty(); };
        // The sign-in request shows its verb, masked address, status, time, bytes sent and a
        // nonzero count received; the whole log is printed on failure.
        QVERIFY2(
            logged(
                u"GET /Panel/api/AccountApi/Login\\?mobile=\\*\\*\\* -> 200 in \\d+ ms, sent 0 B, received [1-9]\\d* B: ok$"_qs),
            qPrintable(log));
        QVERIFY(logged(u"POST \\S+GetAccessToken\\S* -> 200 .*: ok$"_qs));
        QVERIFY(logged(u"GET /Panel/api/ShopApi/GetPersonByMobile\\?mobile=\\*\\*\\* -> 200 "_qs));
        QVERIFY(
            logged(u"POST /Panel/api/ShopApi/CreateOrder\\?personId=\\*\\*\\*&productId=\\*\\*\\*&orderNumber=\\*\\*\\*"
                   "&productPrice=\\*\\*\\* -> 200 .*: ok$"_qs));
        // A failed request logs the status name, not the page it returned.
        QVERIFY(logged(u"GET /Panel/api/ShopApi/GetShopProduct -> 500 in \\d+ ms, sent 0 B, received \\d+ B: "
                       "InternalServerError$"_qs));

        // Every value that must stay out of the log, including the stored token setting both raw
        // and after TLib::Decode.
        const QStringList secrets = {shopUser,
                                     buyer,
                                     signInCode,
                                     acceptCode,
                                     Session().AccessToken,
                                     TLib::Decode(TLib::GetSetting(u"token"_qs)),
                                     TLib::GetSetting(u"token"_qs),
                                     u"failure page"_qs};
        for (const QString& secret : secrets) {
            // An empty entry would prove nothing, so each must have been filled by the session.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        }
        // No header name appears, in any letter case.
        QVERIFY(!log.contains(u"Authorization"_qs, Qt::CaseInsensitive));
        // Nor does the start of the access token after the word Bearer.
        QVERIFY(!log.contains(u"Bearer "_qs + Session().AccessToken.left(8)));
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
