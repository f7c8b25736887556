// The updater's core: minisign signatures as Debian's minisign writes them, the strict release
// manifest and version order, and whole runs of the download against a scripted HTTPS release
// server, one row per way a run can end.
//
// tests/fixtures/release holds the test-only key pair and a manifest signed by minisign itself:
//   minisign -S -W -s test-only-release.key -m sample-manifest.json -t "timestamp:1765612800 file:sample-manifest.json hashed"
//   minisign -S -l -W -s test-only-release.key -m sample-manifest.json -x sample-manifest.json.legacy.minisig -t legacy
#include "InstallSystem.h"
#include "MinisignSignature.h"
#include "ReleaseDownload.h"
#include "ReleaseInstall.h"
#include "ReleaseManifest.h"
#include "ReleaseSigner.h"
#include "ReleaseVersion.h"
#include "ScriptedServer.h"
#include "TestSupport.h"
#include "TrustedKeys.h"
#include "UpdaterTexts.h"
#include "service/HttpTransport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quillon;
using QuillonTest::ScriptedAnswer;
using QuillonTest::ScriptedServer;

namespace {

// Fixtures are found under the source tree named by QUILLON_SOURCE_DIR, so every fixture path
// depends on that variable being set for the test run.
QString fixture(const QString& name) { return qEnvironmentVariable("QUILLON_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name; }

QByteArray readFixture(const QString& name)
{
    QFile f(fixture(name));
    // An unreadable fixture comes back empty rather than failing here; minisignFiles checks for
    // that, and other callers simply get empty input.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The public key fixture is read as Latin-1 text and parsed as it is, so every test that trusts a
// key trusts exactly this file's key.
MinisignPublicKey testKey() { return *MinisignPublicKey::parse(QString::fromLatin1(readFixture(QStringLiteral("release/test-only-release.pub")))); }

// A fixed clock passed to every download as settings.now, so whether a manifest has expired
// depends only on expiresInDays and never on the machine's time.
const QDateTime kNow = QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC);
// The version the simulated installation already has; releases are judged newer, equal or older
// against it.
const QString kInstalled = QStringLiteral("1405/09/22.3");

// 64 KiB that differ from byte to byte, so a misplaced resumed part changes the hash.
QByteArray installerBytes()
{
    // The formula gives i=0 → 0, i=1 → 7 and i=251 → 222, and the i/251 term keeps the pattern
    // from repeating every 256 bytes. Byte k and byte k+32768 differ by 130, so a resumed half
    // written at the wrong offset cannot produce the same hash.
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QByteArray manifestJson(const QString& product, const QString& channel, const QString& version, qint64 size,
                        const QByteArray& sha256, int expiresInDays)
{
    // buildDate is the version's first ten characters, e.g. "1405/10/01.1" gives "1405/10/01".
    // expires is kNow shifted by expiresInDays. QByteArray::toHex writes lowercase hex, which the
    // manifest parser requires (see "hash in capitals").
    return QStringLiteral(R"({"product":"%1","channel":"%2","version":"%3","buildDate":"%4","installer":"Quillon-Setup.exe",)"
                          R"("size":%5,"sha256":"%6","released":"2026-12-13T08:00:00Z","expires":"%7"})")
        .arg(product, channel, version, version.left(10), QString::number(size), QString::fromLatin1(sha256.toHex()),
             kNow.addDays(expiresInDays).toString(Qt::ISODate))
        .toUtf8();
}

// One scripted HTTP answer with an octet-stream body; status defaults to 200 and callers add
// headers, delays or cuts to the returned copy.
ScriptedAnswer file(const QByteArray& body, int status = 200)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.contentType = QByteArrayLiteral("application/octet-stream");
    return a;
}

} // namespace

// Each private slot is a Qt Test case; slots with a _data twin run once per row that the twin
// adds.
class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void minisignFiles_data();
    void minisignFiles();
    void versionOrder();
    void manifestRefusals_data();
    void manifestRefusals();

    void releaseRun_data();
    void releaseRun();
    void cancelDuringTransfer();

    void releaseScript();

    void install_data();
    void install();
    void elevationRefused();

private:
    // A member, so it exists for the whole life of the test object and every slot runs with it in
    // place.
    QuillonTest::TempSettingsHome m_home;
};

void TestUpdater::initTestCase()
{
    // Adds the test CA, so the loopback server's certificate is accepted; the self-signed pair
    // used by the "certificate not trusted" row is expected to fail against it.
    QVERIFY(Quillon::SetExtraCaCertificates(fixture(QStringLiteral("tls/ca.pem"))));
}

// Signatures made by minisign itself, so the verifier agrees with the tool that signs releases
// and not only with the test's own signer.
void TestUpdater::minisignFiles_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QByteArray>("messageEdit");   // appended to the message
    QTest::addColumn<QByteArray>("commentEdit");   // replaces the trusted comment when set
    QTest::addColumn<bool>("trustKey");
    QTest::addColumn<int>("expected");
    const QString hashed = QStringLiteral("release/sample-manifest.json.minisig");
    const QString legacy = QStringLiteral("release/sample-manifest.json.legacy.minisig");
    // The default signature file is prehashed; the one made with -l is the legacy kind, so both of
    // minisign's signature algorithms are checked.
    QTest::newRow("prehashed (ED), as signed") << hashed << QByteArray() << QByteArray() << true << int(SignatureCheck::Valid);
    QTest::newRow("legacy (Ed), as signed") << legacy << QByteArray() << QByteArray() << true << int(SignatureCheck::Valid);
    QTest::newRow("prehashed, one byte more") << hashed << QByteArray(" ") << QByteArray() << true << int(SignatureCheck::BadSignature);
    QTest::newRow("legacy, one byte more") << legacy << QByteArray(" ") << QByteArray() << true << int(SignatureCheck::BadSignature);
    // Only the trusted comment line is replaced. It is covered by the global signature, so the
    // verifier must reject the file even though the message is untouched.
    QTest::newRow("trusted comment changed") << hashed << QByteArray() << QByteArray("timestamp:1765612800 file:other.json hashed")
                                             << true << int(SignatureCheck::BadSignature);
    // With no keys at all, the result must be NoTrustedKey rather than BadSignature, so a build
    // without keys is reported as such.
    QTest::newRow("no trusted key") << hashed << QByteArray() << QByteArray() << false << int(SignatureCheck::NoTrustedKey);
}

void TestUpdater::minisignFiles()
{
    QFETCH(QString, signature);
    QFETCH(QByteArray, messageEdit);
    QFETCH(QByteArray, commentEdit);
    QFETCH(bool, trustKey);
    QFETCH(int, expected);
    QByteArray sig = readFixture(signature);
    QVERIFY(!sig.isEmpty());
    // A minisign signature file has four lines: untrusted comment, signature, trusted comment,
    // global signature. Index 2 is therefore the trusted comment.
    if (!commentEdit.isEmpty()) {
        QList<QByteArray> lines = sig.split('\n');
        lines[2] = "trusted comment: " + commentEdit;
        sig = lines.join('\n');
    }
    const QByteArray message = readFixture(QStringLiteral("release/sample-manifest.json")) + messageEdit;
    const QList<MinisignPublicKey> keys = trustKey ? QList<MinisignPublicKey>{testKey()} : QList<MinisignPublicKey>{};
    // SignatureCheck is compared as int so that QCOMPARE can print mismatches for data rows stored
    // as int.
    QCOMPARE(int(VerifyMinisign(message, sig, keys)), expected);
    if (trustKey)
        QCOMPARE(testKey().keyIdText(), QStringLiteral("55745E02A78607C1"));   // as minisign printed it
}

void TestUpdater::versionOrder()
{
    // parse returns an optional, so bad strings are tested by its emptiness and good ones are
    // dereferenced directly.
    const auto v = [](const char* text) { return ReleaseVersion::parse(QString::fromLatin1(text)); };
    // Build numbers compare as numbers, dates before build numbers.
    QVERIFY(*v("1405/09/22.10") > *v("1405/09/22.9"));
    QVERIFY(*v("1405/09/23.1") > *v("1405/09/22.9"));
    QVERIFY(*v("1406/01/01.1") > *v("1405/12/29.7"));
    QCOMPARE(v("1405/09/22.3")->toString(), QStringLiteral("1405/09/22.3"));
    // fromBuildDate takes the hyphenated date form plus a build number and must equal the slashed
    // text form.
    QCOMPARE(ReleaseVersion::fromBuildDate(QStringLiteral("1405-09-22"), 3), v("1405/09/22.3"));
    // Each string must be refused: no build, build zero, a leading zero in the build, a one-digit
    // month, month 13, day 31 in month 07, non-ASCII digits, a leading space, and hyphens in place
    // of slashes.
    for (const char* bad : {"1405/09/22", "1405/09/22.0", "1405/09/22.03", "1405/9/22.1", "1405/13/01.1",
                            "1405/07/31.1", "۱۴۰۵/09/22.1", " 1405/09/22.1", "1405-09-22.1"})
        QVERIFY2(!v(bad), bad);
}

void TestUpdater::manifestRefusals_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("reason");   // start of the refusal, empty when accepted
    // An empty from means the fixture is parsed unedited and must be accepted.
    QTest::newRow("as published") << QByteArray() << QByteArray() << QString();
    QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[") << QStringLiteral("not valid JSON");
    // Replacing the key "size" inserts a "url" field just before it, so the manifest gains one
    // unknown field; the error starts with that field's name.
    QTest::newRow("unknown field") << QByteArray(R"("size")") << QByteArray(R"("url":"x","size")") << QStringLiteral("url:");
    // Replacing this text with nothing removes the channel entry. That only works while the
    // fixture's spacing matches exactly, which the contains check below guards.
    QTest::newRow("missing field") << QByteArray(R"("channel": "stable",)") << QByteArray() << QStringLiteral("channel: missing");
    // The buildDate must be the date part of the version; a day earlier is refused.
    QTest::newRow("build date of another day") << QByteArray(R"("buildDate": "1405/09/22")") << QByteArray(R"("buildDate": "1405/09/21")")
                                               << QStringLiteral("buildDate:");
    // The installer name must be a bare file name; any folder part is refused.
    QTest::newRow("installer with a folder") << QByteArray("Quillon-Setup-1405") << QByteArray("../Quillon-Setup-1405")
                                             << QStringLiteral("installer:");
    QTest::newRow("size as text") << QByteArray(R"("size": 11)") << QByteArray(R"("size": "11")") << QStringLiteral("size:");
    QTest::newRow("size zero") << QByteArray(R"("size": 11)") << QByteArray(R"("size": 0)") << QStringLiteral("size:");
    // Only the hash's first bytes are edited, which is enough to make the hex uppercase.
    QTest::newRow("hash in capitals") << QByteArray("b94d27b9934d") << QByteArray("B94D27B9934D") << QStringLiteral("sha256:");
    // Times must be in UTC with a trailing Z; an offset is refused even when it names the same
    // instant.
    QTest::newRow("local time") << QByteArray("2027-03-13T08:00:00Z") << QByteArray("2027-03-13T08:00:00+03:30")
                                << QStringLiteral("expires:");
    // Moves expires to before released, so the error names the ordering.
    QTest::newRow("expires before release") << QByteArray("2027-03-13") << QByteArray("2025-03-13") << QStringLiteral("expires: not after");
}

void TestUpdater::manifestRefusals()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, reason);
    QByteArray json = readFixture(QStringLiteral("release/sample-manifest.json"));
    if (!from.isEmpty()) {
        // Confirms the edit applied, so a row cannot pass against an unchanged manifest.
        QVERIFY(json.contains(from));
        json.replace(from, to);
    }
    const ManifestParse parsed = ParseReleaseManifest(json);
    if (reason.isEmpty()) {
        QVERIFY2(parsed.manifest, qPrintable(parsed.error));
        // The fixture describes the 11 bytes of "hello world"; these checks show that numbers, hex
        // and times were decoded and not only accepted.
        QCOMPARE(parsed.manifest->size, 11);
        QCOMPARE(parsed.manifest->sha256, QCryptographicHash::hash("hello world", QCryptographicHash::Sha256));
        QCOMPARE(parsed.manifest->expires, QDateTime(QDate(2027, 3, 13), QTime(8, 0), Qt::UTC));
    } else {
        QVERIFY(!parsed.manifest);
        QVERIFY2(parsed.error.startsWith(reason), qPrintable(parsed.error));
    }
}

// TestKey signs the served manifest. OtherKey signs it with a key the download does not trust.
// Tampered signs the manifest but serves an edited copy.
enum Signer { TestKey, OtherKey, Tampered };
// The ways the scripted server answers the manifest and installer requests; releaseRun turns each
// into a queue of answers.
enum Serving { Normal, RedirectAway, RedirectWithin, CutThenResume, CutThenWhole, NotFound, UntrustedTls, Silent };

void TestUpdater::releaseRun_data()
{
    QTest::addColumn<bool>("trustKey");
    QTest::addColumn<int>("signer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("expiresInDays");
    QTest::addColumn<int>("sizeDelta");      // manifest size minus the served installer's
    QTest::addColumn<bool>("hashOfOther");   // the manifest's hash is of other bytes
    QTest::addColumn<int>("serving");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");

    const QString q = QStringLiteral("Quillon"), st = QStringLiteral("stable"), next = QStringLiteral("1405/10/01.1");
    // Adds one row; enums go in as int because the columns are int.
    auto row = [&](const char* name, bool trust, Signer s, const QString& product, const QString& channel, const QString& version,
                   int expires, int sizeDelta, bool hashOfOther, Serving serving, ReleaseOutcome outcome, const QString& message) {
        QTest::newRow(name) << trust << int(s) << product << channel << version << expires << sizeDelta << hashOfOther
                            << int(serving) << int(outcome) << message;
    };
    row("good release", true, TestKey, q, st, next, 30, 0, false, Normal, ReleaseOutcome::Ready, UpdaterTexts::Ready());
    row("build without keys", false, TestKey, q, st, next, 30, 0, false, Normal, ReleaseOutcome::NoTrustedKey, UpdaterTexts::NoTrustedKey());
    row("bad signature", true, Tampered, q, st, next, 30, 0, false, Normal, ReleaseOutcome::BadSignature, UpdaterTexts::BadSignature());
    row("unknown key", true, OtherKey, q, st, next, 30, 0, false, Normal, ReleaseOutcome::UnknownKey, UpdaterTexts::UnknownKey());
    row("another product", true, TestKey, QStringLiteral("Ledger"), st, next, 30, 0, false, Normal, ReleaseOutcome::OtherProduct,
        UpdaterTexts::OtherProduct());
    row("another channel", true, TestKey, q, QStringLiteral("beta"), next, 30, 0, false, Normal, ReleaseOutcome::OtherChannel,
        UpdaterTexts::OtherChannel());
    // Build 2 of the installed build's date is older than the installed .3, so it is refused as a
    // rollback, and the message names both versions.
    row("rollback", true, TestKey, q, st, QStringLiteral("1405/09/22.2"), 30, 0, false, Normal, ReleaseOutcome::Rollback,
        UpdaterTexts::Rollback(QStringLiteral("1405/09/22.2"), kInstalled));
    row("installed version", true, TestKey, q, st, kInstalled, 30, 0, false, Normal, ReleaseOutcome::AlreadyInstalled,
        UpdaterTexts::AlreadyInstalled());
    // The manifest expired one day before kNow.
    row("expired manifest", true, TestKey, q, st, next, -1, 0, false, Normal, ReleaseOutcome::Expired, UpdaterTexts::Expired());
    // A positive sizeDelta announces one byte more than is served, so the download comes up short;
    // the next row announces one byte fewer.
    row("installer shorter than announced", true, TestKey, q, st, next, 30, 1, false, Normal, ReleaseOutcome::SizeMismatch,
        UpdaterTexts::SizeMismatch());
    row("installer longer than announced", true, TestKey, q, st, next, 30, -1, false, Normal, ReleaseOutcome::SizeMismatch,
        UpdaterTexts::SizeMismatch());
    row("hash mismatch", true, TestKey, q, st, next, 30, 0, true, Normal, ReleaseOutcome::HashMismatch, UpdaterTexts::HashMismatch());
    row("redirect to another origin", true, TestKey, q, st, next, 30, 0, false, RedirectAway, ReleaseOutcome::RedirectRefused,
        UpdaterTexts::RedirectRefused());
    row("installer moved within the origin", true, TestKey, q, st, next, 30, 0, false, RedirectWithin, ReleaseOutcome::Ready,
        UpdaterTexts::Ready());
    row("cut halfway, resumed with Range", true, TestKey, q, st, next, 30, 0, false, CutThenResume, ReleaseOutcome::Ready,
        UpdaterTexts::Ready());
    row("cut halfway, server sends it all again", true, TestKey, q, st, next, 30, 0, false, CutThenWhole, ReleaseOutcome::Ready,
        UpdaterTexts::Ready());
    row("404", true, TestKey, q, st, next, 30, 0, false, NotFound, ReleaseOutcome::NotFound, UpdaterTexts::NotFound());
    row("certificate not trusted", true, TestKey, q, st, next, 30, 0, false, UntrustedTls, ReleaseOutcome::TlsRefused,
        UpdaterTexts::TlsRefused());
    row("server silent", true, TestKey, q, st, next, 30, 0, false, Silent, ReleaseOutcome::TimedOut, UpdaterTexts::TimedOut(1));
}

void TestUpdater::releaseRun()
{
    QFETCH(bool, trustKey);
    QFETCH(int, signer);
    QFETCH(QString, product);
    QFETCH(QString, channel);
    QFETCH(QString, version);
    QFETCH(int, expiresInDays);
    QFETCH(int, sizeDelta);
    QFETCH(bool, hashOfOther);
    QFETCH(int, serving);
    QFETCH(int, outcome);
    QFETCH(QString, message);

    const QByteArray installer = installerBytes();
    // Hashing the installer plus one extra byte gives a manifest hash that no served file can
    // match.
    const QByteArray hash = QCryptographicHash::hash(hashOfOther ? installer + "x" : installer, QCryptographicHash::Sha256);
    const QByteArray manifest = manifestJson(product, channel, version, installer.size() + sizeDelta, hash, expiresInDays);
    const auto key = QuillonTest::ReleaseSigner::fromSecretKeyFile(fixture(QStringLiteral("release/test-only-release.key")));
    QVERIFY(key.isValid());
    // The secret-key signer must produce the second line of the public key fixture, i.e. the key
    // itself after its untrusted comment. This ties the test's signer to the key the download
    // trusts.
    QCOMPARE(key.publicKeyLine(), QString::fromLatin1(readFixture(QStringLiteral("release/test-only-release.pub")).split('\n')[1]));
    // OtherKey uses a freshly generated key, so the signature is well formed but its key id is
    // unknown.
    QByteArray signature = (signer == OtherKey ? QuillonTest::ReleaseSigner::generated() : key).sign(manifest);
    // Tampered serves a manifest with a bumped version under a signature made over the original,
    // so verification must fail.
    const QByteArray served = signer == Tampered ? QByteArray(manifest).replace("1405/10/01.1", "1405/10/02.1") : manifest;

    const bool untrusted = serving == UntrustedTls;
    // Only the untrusted row serves the self-signed pair; every other row uses the certificate the
    // test CA signs.
    ScriptedServer server(fixture(untrusted ? QStringLiteral("tls/selfsigned.pem") : QStringLiteral("tls/loopback.pem")),
                          fixture(untrusted ? QStringLiteral("tls/selfsigned.key") : QStringLiteral("tls/loopback.key")));
    // A second origin that must never be contacted; the redirect-away row points at it and the
    // final check counts its requests.
    ScriptedServer elsewhere(fixture(QStringLiteral("tls/loopback.pem")), fixture(QStringLiteral("tls/loopback.key")));
    QVERIFY(server.isRunning() && elsewhere.isRunning());
    // 65536 / 2 = 32768, the offset where the cut rows stop and resume.
    const qsizetype half = installer.size() / 2;
    // The very first request, for the manifest, gets the 404.
    if (serving == NotFound) {
        server.enqueue(file("not found", 404));
    } else if (serving == RedirectAway) {
        ScriptedAnswer away = file({}, 302);
        away.headers.append({"Location", (elsewhere.baseUrl() + QStringLiteral("/release.json")).toUtf8()});
        server.enqueue(away);
    } else {
        // Answers are queued in the order the download asks: manifest, signature, then the
        // installer and any redirect or retry before it.
        server.enqueue(file(served));
        server.enqueue(file(signature));
        ScriptedAnswer whole = file(installer);
        // The 302 sits in the queue before the installer, so the installer request is the one that
        // gets moved to a path on the same origin.
        if (serving == RedirectWithin) {
            ScriptedAnswer moved = file("moved", 302);
            moved.headers.append({"Location", QByteArray("/files/1405/Quillon-Setup.exe")});
            server.enqueue(moved);
        }
        // The 4000 ms delay far exceeds the silent row's 800 ms inactivity limit.
        if (serving == Silent)
            whole.delayMs = 4000;
        // The first installer answer stops after 32768 bytes, so the download has to make a second
        // request.
        if (serving == CutThenResume || serving == CutThenWhole) {
            ScriptedAnswer cut = whole;
            cut.cutAfterBytes = half;
            server.enqueue(cut);
        }
        // A 206 with the second half and "bytes 32768-65535/65536" answers the Range request.
        if (serving == CutThenResume) {
            ScriptedAnswer rest = file(installer.mid(half), 206);
            rest.headers.append({"Content-Range", QStringLiteral("bytes %1-%2/%3").arg(half).arg(installer.size() - 1)
                                                       .arg(installer.size()).toUtf8()});
            server.enqueue(rest);
        } else {
            // For CutThenWhole the retry gets a full 200 answer, so the download must drop its
            // partial file and start over instead of appending.
            server.enqueue(whole);
        }
    }

    QTemporaryDir folder;
    ReleaseDownloadSettings settings;
    settings.origin = server.baseUrl();
    // The simulated installation is Quillon on stable at kInstalled; product, channel and version
    // in the manifest are judged against this.
    settings.target = {QStringLiteral("Quillon"), QStringLiteral("stable"), *ReleaseVersion::parse(kInstalled)};
    if (trustKey)
        settings.trustedKeys = {testKey()};
    settings.folder = folder.path();
    // Short only where the silence is the case: a TLS handshake under Wine on a busy machine
    // takes longer than the silent row's limit.
    settings.inactivityMs = serving == Silent ? 800 : 20000;
    settings.now = kNow;
    ReleaseDownload download(settings);
    QSignalSpy finished(&download, &ReleaseDownload::finished);
    download.start();
    // finished may already have fired inside start(), e.g. when no key is trusted, so the count is
    // checked before waiting.
    QVERIFY(finished.count() == 1 || finished.wait(60000));
    QCOMPARE(finished.count(), 1);

    const ReleaseResult& result = download.result();
    QCOMPARE(result.message, message);
    QCOMPARE(int(result.outcome), outcome);
    const QString finalPath = download.installerPath(QStringLiteral("Quillon-Setup.exe"));
    const bool ready = result.outcome == ReleaseOutcome::Ready;
    // The final installer file must exist exactly when the outcome is Ready, and must hold the
    // served bytes.
    QCOMPARE(QFile::exists(finalPath), ready);
    if (ready) {
        QCOMPARE(result.installerPath, finalPath);
        QFile f(finalPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), installer);
    }
    // A part that failed its checks is gone; only a cut or a stall may leave one to resume.
    if (result.outcome == ReleaseOutcome::SizeMismatch || result.outcome == ReleaseOutcome::HashMismatch || ready)
        QVERIFY(!QFile::exists(download.partPath(QStringLiteral("Quillon-Setup.exe"))));

    const QList<QuillonTest::RecordedRequest> seen = server.requests();
    // Without a key nothing is fetched; with an untrusted certificate nothing passes the
    // handshake, so the server records no request either way.
    if (!trustKey || untrusted) {
        QCOMPARE(server.requestCount(), 0);   // nothing asked, or nothing got through TLS
    } else if (serving != NotFound && serving != RedirectAway) {
        // The manifest and its signature are fetched first, from paths built from the product and
        // channel.
        QCOMPARE(seen.value(0).path, QByteArray("/app/Halvora/Quillon/stable/release.json"));
        QCOMPARE(seen.value(1).path, QByteArray("/app/Halvora/Quillon/stable/release.json.minisig"));
    }
    QCOMPARE(elsewhere.requestCount(), 0);
    // Four requests: manifest, signature, the cut transfer without Range, then a retry asking from
    // byte 32768 ("bytes=32768-"). The retry asks for the rest even in the row where the server
    // ignores that and sends everything.
    if (serving == CutThenResume || serving == CutThenWhole) {
        QCOMPARE(seen.size(), 4);
        QVERIFY(!seen[2].hasHeader("Range"));
        QCOMPARE(seen[3].header("Range"), QByteArray("bytes=") + QByteArray::number(half) + '-');
    }
    // Manifest, signature, the redirected request, then the followed request at the new path.
    if (serving == RedirectWithin) {
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[3].path, QByteArray("/files/1405/Quillon-Setup.exe"));
    }
}

void TestUpdater::cancelDuringTransfer()
{
    const QByteArray installer = installerBytes();
    const QByteArray manifest = manifestJson(QStringLiteral("Quillon"), QStringLiteral("stable"), QStringLiteral("1405/10/01.1"),
                                             installer.size(), QCryptographicHash::hash(installer, QCryptographicHash::Sha256), 30);
    const auto key = QuillonTest::ReleaseSigner::fromSecretKeyFile(fixture(QStringLiteral("release/test-only-release.key")));
    ScriptedServer server(fixture(QStringLiteral("tls/loopback.pem")), fixture(QStringLiteral("tls/loopback.key")));
    server.enqueue(file(manifest));
    server.enqueue(file(key.sign(manifest)));
    ScriptedAnswer slow = file(installer);
    // The installer answer is held back for 8 s, so the transfer is still pending when cancel is
    // called.
    slow.delayMs = 8000;
    server.enqueue(slow);

    QTemporaryDir folder;
    ReleaseDownloadSettings settings;
    settings.origin = server.baseUrl();
    settings.target = {QStringLiteral("Quillon"), QStringLiteral("stable"), *ReleaseVersion::parse(kInstalled)};
    settings.trustedKeys = {testKey()};
    settings.folder = folder.path();
    // A long inactivity limit, so only the cancel can end the run.
    settings.inactivityMs = 20000;
    settings.now = kNow;
    ReleaseDownload download(settings);
    QSignalSpy finished(&download, &ReleaseDownload::finished);
    download.start();
    // The third request is the installer's, so the run is past verification and waiting on the
    // transfer.
    QVERIFY(QuillonTest::WaitFor([&] { return server.requestCount() == 3; }));
    QElapsedTimer clock;
    clock.start();
    download.cancel();
    // finished must already have fired when cancel returns, well inside the 8 s the server is
    // still holding the answer.
    QCOMPARE(finished.count(), 1);
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(int(download.result().outcome), int(ReleaseOutcome::Canceled));
    QCOMPARE(download.result().message, UpdaterTexts::Canceled());
    QVERIFY(!download.isRunning());
}

// scripts/release, given a build's installer and version file and the test key, makes a manifest
// the updater's own parser and verifier accept, naming the installer it copied out.
void TestUpdater::releaseScript()
{
#ifdef Q_OS_WIN
    QSKIP("scripts/release is a shell script run on the build machine");
#else
    // The build folder the script expects: src/version.txt holding the version, and the installer
    // at the top level.
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("src"))));
    QFile version(dir.filePath(QStringLiteral("src/version.txt")));
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write("1405/09/22.2\n");
    version.close();
    const QByteArray installer = installerBytes();
    QFile setup(dir.filePath(QStringLiteral("Quillon-Setup.exe")));
    QVERIFY(setup.open(QIODevice::WriteOnly));
    setup.write(installer);
    setup.close();

    QProcess release;
    release.setProcessChannelMode(QProcess::ForwardedChannels);
    release.start(QStringLiteral("bash"), {qEnvironmentVariable("QUILLON_SOURCE_DIR") + QStringLiteral("/scripts/release"),
                                           QStringLiteral("--key"), fixture(QStringLiteral("release/test-only-release.key")),
                                           QStringLiteral("--build"), dir.path(), QStringLiteral("--days"), QStringLiteral("30"),
                                           QStringLiteral("--released"), QStringLiteral("2026-12-13T08:00:00Z")});
    // The script may take up to 30 s; a non-zero exit fails the test before any output is read.
    QVERIFY(release.waitForFinished(30000));
    QCOMPARE(release.exitCode(), 0);

    // The script writes the manifest, its signature, a version file and the renamed installer into
    // release/ under the build folder.
    const QDir out(dir.filePath(QStringLiteral("release")));
    QFile manifestFile(out.filePath(QStringLiteral("release.json")));
    QFile signatureFile(out.filePath(QStringLiteral("release.json.minisig")));
    QFile published(out.filePath(QStringLiteral("version.txt")));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly) && signatureFile.open(QIODevice::ReadOnly) && published.open(QIODevice::ReadOnly));
    const QByteArray manifestBytes = manifestFile.readAll();
    // The script must sign with the key file given by --key, so the fixture public key verifies
    // it.
    QCOMPARE(VerifyMinisign(manifestBytes, signatureFile.readAll(), {testKey()}), SignatureCheck::Valid);
    const ManifestParse parsed = ParseReleaseManifest(manifestBytes);
    QVERIFY2(parsed.manifest, qPrintable(parsed.error));
    const ReleaseManifest& m = *parsed.manifest;
    QCOMPARE(m.product, QStringLiteral("Quillon"));
    QCOMPARE(m.channel, QStringLiteral("stable"));
    QCOMPARE(m.version.toString(), QStringLiteral("1405/09/22.2"));
    QCOMPARE(m.buildDate, QStringLiteral("1405/09/22"));
    // The installer's copy is named after the version with slashes turned to hyphens:
    // "1405/09/22.2" gives "Quillon-Setup-1405-09-22.2.exe".
    QCOMPARE(m.installer, QStringLiteral("Quillon-Setup-1405-09-22.2.exe"));
    QCOMPARE(m.size, installer.size());
    QCOMPARE(m.sha256, QCryptographicHash::hash(installer, QCryptographicHash::Sha256));
    QCOMPARE(m.released, QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC));
    // expires is the --released time plus the 30 days given by --days.
    QCOMPARE(m.expires, QDateTime(QDate(2027, 1, 12), QTime(8, 0), Qt::UTC));
    QFile copied(out.filePath(m.installer));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), installer);
    // The version file announces the build date, as Quillon compares it with its own.
    QCOMPARE(published.readAll(), QByteArray("1405/09/22\n"));
#endif
}

// The installation step with a stand-in installer: a shell script given the installer's
// arguments, which writes the version file into the "/D=" folder, fails, or hangs. Quillon is a
// copy of sleep named as Quillon's program in the installation folder.
void TestUpdater::install_data()
{
    QTest::addColumn<QString>("script");          // what the stand-in installer does
    QTest::addColumn<int>("quillonRunsMs");       // Quillon still running for this long; 0 not at all
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("installedAfter");
    const QString next = QStringLiteral("1405/10/01.1");
    // $dir is set by the stub's argument loop from the /D= argument, so the version is written
    // into the installation folder only if the installer was given that folder.
    QTest::newRow("installs the release") << QStringLiteral(R"(printf '1405/10/01.1\n' > "$dir/version.txt")") << 0
                                          << int(InstallOutcome::Installed) << UpdaterTexts::Installed(next) << next;
    // The program exits after 600 ms, well within exitWaitMs of 3000, so the install waits for it
    // and then goes ahead.
    QTest::newRow("Quillon closes after a moment") << QStringLiteral(R"(printf '1405/10/01.1\n' > "$dir/version.txt")") << 600
                                                   << int(InstallOutcome::Installed) << UpdaterTexts::Installed(next) << next;
    // The program outlives the 3000 ms wait, so the installer is never run and the version stays
    // kInstalled.
    QTest::newRow("Quillon does not close") << QStringLiteral(R"(printf '1405/10/01.1\n' > "$dir/version.txt")") << 30000
                                            << int(InstallOutcome::QuillonStillRunning) << UpdaterTexts::QuillonStillRunning()
                                            << kInstalled;
    // The installer's exit code 3 reaches the message.
    QTest::newRow("installer fails") << QStringLiteral("exit 3") << 0 << int(InstallOutcome::InstallerFailed)
                                     << UpdaterTexts::InstallerFailed(3) << kInstalled;
    // The installer succeeds but writes a version other than expected; the run reports the
    // mismatch, and the version file keeps what was written.
    QTest::newRow("installer leaves another version") << QStringLiteral(R"(printf '1405/09/30.1\n' > "$dir/version.txt")") << 0
                                                      << int(InstallOutcome::WrongVersion)
                                                      << UpdaterTexts::WrongVersion(QStringLiteral("1405/09/30.1"), next)
                                                      << QStringLiteral("1405/09/30.1");
    // sleep 30 far outlasts installerWaitMs of 1500, so the installer is killed and reported as
    // timed out.
    QTest::newRow("installer never ends") << QStringLiteral("sleep 30") << 0 << int(InstallOutcome::InstallerTimedOut)
                                          << UpdaterTexts::InstallerTimedOut(1) << kInstalled;
}

void TestUpdater::install()
{
#ifdef Q_OS_WIN
    QSKIP("the stand-in installer is a shell script; Windows installs are shown by scripts/windows --demo");
#else
    QFETCH(QString, script);
    QFETCH(int, quillonRunsMs);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QString, installedAfter);

    // The installation folder starts with a version file at kInstalled.
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("Quillon"));
    QVERIFY(QDir().mkpath(programDir));
    QFile version(QDir(programDir).filePath(QStringLiteral("version.txt")));
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write(kInstalled.toLatin1() + '\n');
    version.close();
    // A copy of sleep at Quillon's program path, so the real programRunning finds it by the
    // program's path while it runs.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), QuillonProgramPath(programDir)));
    QProcess quillon;
    if (quillonRunsMs > 0) {
        // sleep takes seconds, so 600 ms is passed as "0.6".
        quillon.start(QuillonProgramPath(programDir), {QString::number(quillonRunsMs / 1000.0)});
        QVERIFY(quillon.waitForStarted());
    }

    const QString installer = dir.filePath(QStringLiteral("Quillon-Setup.sh"));
    QFile f(installer);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nfor a; do echo \"$a\" >> \"$0.args\"; case \"$a\" in /D=*) dir=\"${a#/D=}\" ;; esac; done\n");
    f.write(script.toUtf8() + '\n');
    f.close();
    // The file must be executable, because QProcess starts it directly through its #! line.
    f.setPermissions(f.permissions() | QFile::ExeOwner);

    ReleaseInstallSettings settings;
    settings.programDir = programDir;
    settings.installerPath = installer;
    settings.expected = *ReleaseVersion::parse(QStringLiteral("1405/10/01.1"));
    settings.exitWaitMs = 3000;
    settings.installerWaitMs = 1500;
    // The real platform system is used, so process detection and the installer run are exercised
    // for real.
    ReleaseInstall run(settings, PlatformInstallSystem());
    QSignalSpy steps(&run, &ReleaseInstall::stepChanged);
    QSignalSpy finished(&run, &ReleaseInstall::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    QCOMPARE(run.result().message, message);
    QCOMPARE(int(run.result().outcome), outcome);
    // The first step reported is always the wait for Quillon, whatever follows.
    QCOMPARE(steps.value(0).value(0).toString(), UpdaterTexts::WaitingForQuillon());
    if (outcome != int(InstallOutcome::QuillonStillRunning)) {
        QCOMPARE(steps.value(1).value(0).toString(), UpdaterTexts::Installing());
        // Silent, per user, into the installation's own folder.
        QFile args(installer + QStringLiteral(".args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Exactly /S then /D= with the folder, and no /ALLUSERS, since this installation has no
        // per-machine marker.
        QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("/S\n/D=%1\n").arg(programDir));
    } else {
        QVERIFY(!QFile::exists(installer + QStringLiteral(".args")));   // never run while Quillon runs
    }
    // A missing or unparsable version file becomes an empty version, whose text the row's
    // expectation must then match.
    QCOMPARE(ReadVersionFile(programDir).value_or(ReleaseVersion{}).toString(), installedAfter);
    quillon.kill();
    quillon.waitForFinished();
#endif
}

namespace {

// Asks for nothing of the system: Quillon is closed, and the installer run is refused when it
// needs elevation, as Windows does when the user says no to the administrator prompt.
class RefusingSystem final : public InstallSystem {
public:
    // Quillon always counts as closed, so the install goes straight to the installer.
    bool programRunning(const QString&) override { return false; }
    InstallerRun runInstaller(const QString&, const QStringList& arguments, bool elevate, int) override
    {
        seenArguments = arguments;
        askedElevation = elevate;
        InstallerRun run;
        // Only an elevated run is refused; a per-user run finishes at once with exit code 0.
        run.status = elevate ? InstallerRun::Status::ElevationRefused : InstallerRun::Status::Finished;
        run.exitCode = 0;
        return run;
    }
    // Always kInstalled, so a run that gets past the installer finds the old version and ends in
    // WrongVersion.
    std::optional<ReleaseVersion> installedVersion(const QString&) override { return ReleaseVersion::parse(kInstalled); }
    // Records the arguments and elevation flag of the last runInstaller call, for the test to
    // check.
    QStringList seenArguments;
    bool askedElevation = false;
};

} // namespace

// A per-machine installation is updated with the installer run as administrator; a refusal
// ends the update with its own message and the installed version untouched.
void TestUpdater::elevationRefused()
{
    QTemporaryDir dir;
    // An empty file with this name is enough to mark the folder as a per-machine installation.
    QFile marker(dir.filePath(QString::fromLatin1(kMachineScopeFileName)));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QVERIFY(IsPerMachineInstallation(dir.path()));
    ReleaseInstallSettings settings;
    settings.programDir = dir.path();
    settings.installerPath = dir.filePath(QStringLiteral("Quillon-Setup.exe"));
    settings.expected = *ReleaseVersion::parse(QStringLiteral("1405/10/01.1"));
    RefusingSystem system;
    // The static Run works through the given system and returns the result directly, without
    // signals.
    const InstallResult result = ReleaseInstall::Run(settings, system);
    QCOMPARE(int(result.outcome), int(InstallOutcome::ElevationRefused));
    QCOMPARE(result.message, UpdaterTexts::ElevationRefused());
    QVERIFY(system.askedElevation);
    // A per-machine run adds /ALLUSERS between /S and /D=, and the folder is given with native
    // separators.
    QCOMPARE(system.seenArguments, (QStringList{QStringLiteral("/S"), QStringLiteral("/ALLUSERS"),
                                                QStringLiteral("/D=") + QDir::toNativeSeparators(dir.path())}));
    QVERIFY(result.perMachine);

    // The same folder without the marker is a per-user installation: no elevation asked.
    QVERIFY(QFile::remove(marker.fileName()));
    RefusingSystem perUser;
    // Without the marker the installer runs unelevated and "succeeds", but the installed version
    // is still kInstalled, so the outcome is WrongVersion rather than ElevationRefused.
    QCOMPARE(int(ReleaseInstall::Run(settings, perUser).outcome), int(InstallOutcome::WrongVersion));
    QVERIFY(!perUser.askedElevation);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
