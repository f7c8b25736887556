// The updater's download of a large installer on the loopback: peak memory of the process while
// ReleaseDownload streams a 100 MB installer to disk and verifies it (the goal is under 40 MB),
// and its throughput beside curl's on the same file from the same server (halvora-sandbox over
// HTTPS, serving a release folder), in one run.
//   bench_updater [megabytes=100]
#include "MinisignPublicKey.h"
#include "ReleaseDownload.h"
#include "ReleaseSigner.h"
#include "ReleaseVersion.h"
#include "UpdaterTexts.h"
#include "service/HttpTransport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace Quillon;

namespace {

// The process's resident memory now and at its peak, in KiB (Linux /proc).
std::pair<long, long> residentKiB()
{
    // Reads lines such as "VmRSS:  51200 kB" from /proc/self/status; if the file cannot be opened,
    // both values stay 0.
    QFile status(QStringLiteral("/proc/self/status"));
    long now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // Both labels are six characters long, so mid(6) leaves the padded number and unit,
            // and the first space-separated token after trimming is the count in KiB.
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').first().toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {now, peak};
}

// Decimal megabytes per second. For example, 104,857,600 bytes in 1,000 ms gives about 104.9. Zero
// or negative milliseconds give 0 instead of a division by zero.
double mbPerSecond(qint64 bytes, qint64 ms) { return ms > 0 ? bytes / 1e6 / (ms / 1000.0) : 0; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QByteArray::toLongLong yields 0 for a non-numeric argument, which gives an empty installer.
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const QString source = QStringLiteral(QUILLON_SOURCE_DIR);
    const QString fixtures = source + QStringLiteral("/tests/fixtures/");
    SetExtraCaCertificates(fixtures + QStringLiteral("tls/ca.pem"));

    // The release: an installer of pseudo-random bytes, its manifest signed with the test key.
    QTemporaryDir dir;
    const QString releaseDir = dir.filePath(QStringLiteral("release"));
    QDir().mkpath(releaseDir);
    const QString installerName = QStringLiteral("Quillon-Setup-1405-10-01.1.exe");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        QFile out(QDir(releaseDir).filePath(installerName));
        out.open(QIODevice::WriteOnly);
        // One 1 MiB buffer is reused for every block, so writing the installer never holds more
        // than that. Its size is a multiple of 4, so each 4-byte copy stays inside it.
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (qint64 i = 0; i < megabytes; ++i) {
            for (qsizetype j = 0; j < block.size(); j += 4) {
                // The generator state advances once per 4 bytes from a fixed seed, so every run
                // writes the same bytes.
                x = x * 1664525u + 1013904223u;
                std::memcpy(block.data() + j, &x, 4);
            }
            out.write(block);
            // Hashing each block as it is written gives the manifest's SHA-256 without reading the
            // file back.
            hash.addData(block);
        }
    }
    // This matches the bytes written above: 100 blocks of 1 << 20 give 104,857,600.
    const qint64 size = megabytes << 20;
    const QByteArray manifest = QStringLiteral(R"({"product":"Quillon","channel":"stable","version":"1405/10/01.1","buildDate":"1405/10/01",)"
                                               R"("installer":"%1","size":%2,"sha256":"%3","released":"2026-12-13T08:00:00Z",)"
                                               R"("expires":"2099-01-01T00:00:00Z"})")
                                    .arg(installerName, QString::number(size), QString::fromLatin1(hash.result().toHex()))
                                    .toUtf8();
    // The signature is written beside the manifest as release.json.minisig. The download checks it
    // against the public key read at the trusted-keys step, which pairs with this secret key.
    const auto signer = QuillonTest::ReleaseSigner::fromSecretKeyFile(fixtures + QStringLiteral("release/test-only-release.key"));
    QFile m(QDir(releaseDir).filePath(QStringLiteral("release.json")));
    m.open(QIODevice::WriteOnly);
    m.write(manifest);
    m.close();
    QFile sig(QDir(releaseDir).filePath(QStringLiteral("release.json.minisig")));
    sig.open(QIODevice::WriteOnly);
    sig.write(signer.sign(manifest));
    sig.close();

    // The sandbox, a process of its own, serving that folder over HTTPS.
    const int port = 18797;
    QProcess sandbox;
    sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sandbox.start(QStringLiteral(QUILLON_SANDBOX), {QStringLiteral("--port"), QString::number(port), QStringLiteral("--version-port"),
                                                    QStringLiteral("0"), QStringLiteral("--db"), dir.filePath(QStringLiteral("s.db")),
                                                    QStringLiteral("--reset"), QStringLiteral("--release-dir"), releaseDir,
                                                    QStringLiteral("--tls-cert"), fixtures + QStringLiteral("tls/loopback.pem"),
                                                    QStringLiteral("--tls-key"), fixtures + QStringLiteral("tls/loopback.key")});
    // Waits for the sandbox to listen, with up to 100 tries of a 100 ms connect plus a 100 ms
    // sleep, about 20 s at most. If it never answers, the run still goes on, and the download's
    // failed outcome makes the exit code 1.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(100);
    }
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(port);

    // The updater's download.
    const auto [rssBefore, peakBefore] = residentKiB();
    ReleaseDownloadSettings settings;
    settings.origin = origin;
    settings.target = {QStringLiteral("Quillon"), QStringLiteral("stable"), *ReleaseVersion::parse(QStringLiteral("1405/09/22.1"))};
    settings.trustedKeys = {*MinisignPublicKey::parse(QString::fromLatin1([&] {
        QFile f(fixtures + QStringLiteral("release/test-only-release.pub"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()))};
    settings.folder = dir.filePath(QStringLiteral("cache"));
    ReleaseDownload download(settings);
    QEventLoop loop;
    QObject::connect(&download, &ReleaseDownload::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    qint64 verifyStartMs = 0;
    // The switch to the Verifying step splits the run into download and checksum time. If that
    // step never comes, verifyStartMs stays 0 and the download line shows 0 ms and 0 MB/s.
    QObject::connect(&download, &ReleaseDownload::stepChanged, &loop, [&](const QString& step) {
        if (step == UpdaterTexts::Verifying())
            verifyStartMs = clock.elapsed();
    });
    clock.start();
    download.start();
    loop.exec();
    const qint64 updaterMs = clock.elapsed();
    const auto [rssAfter, peakAfter] = residentKiB();
    // Only a Ready outcome counts as success; any other outcome prints the result's message
    // instead.
    const bool ok = download.result().outcome == ReleaseOutcome::Ready;

    // curl on the same file from the same server.
    QProcess curl;
    clock.restart();
    // Same CA file and same server path as the updater, so the two throughputs compare one file
    // over one TLS setup. This timing includes starting the curl process.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--cacert"), fixtures + QStringLiteral("tls/ca.pem"),
                                        QStringLiteral("-o"), dir.filePath(QStringLiteral("curl.bin")),
                                        origin + QStringLiteral("/app/Halvora/Quillon/stable/") + installerName});
    // Waits at most 600,000 ms, that is ten minutes.
    curl.waitForFinished(600000);
    const qint64 curlMs = clock.elapsed();
    // Throughput uses the bytes curl actually saved. A failed curl leaves no file, so the size is
    // 0 and the rate is 0.
    const qint64 curlBytes = QFileInfo(dir.filePath(QStringLiteral("curl.bin"))).size();
    // The sandbox is stopped only after both downloads, since curl needs the same server.
    sandbox.terminate();
    sandbox.waitForFinished(5000);

    std::printf("updater download of a %lld MB installer from halvora-sandbox over HTTPS on the loopback\n", megabytes);
    std::printf("  outcome                         %s\n", ok ? "Ready (size and SHA-256 verified)" : qPrintable(download.result().message));
    std::printf("  resident memory before          %.1f MB (peak so far %.1f MB)\n", rssBefore / 1024.0, peakBefore / 1024.0);
    std::printf("  peak resident memory (VmHWM)    %.1f MB  (goal: under 40 MB)\n", peakAfter / 1024.0);
    std::printf("  resident memory after           %.1f MB\n", rssAfter / 1024.0);
    std::printf("  updater, manifest and download  %6lld ms  %7.1f MB/s\n", verifyStartMs, mbPerSecond(size, verifyStartMs));
    std::printf("  updater, SHA-256 check after it %6lld ms\n", updaterMs - verifyStartMs);
    std::printf("  updater, whole run              %6lld ms  %7.1f MB/s\n", updaterMs, mbPerSecond(size, updaterMs));
    std::printf("  curl, download only             %6lld ms  %7.1f MB/s  (%lld bytes, exit %d)\n", curlMs,
                mbPerSecond(curlBytes, curlMs), curlBytes, curl.exitCode());
    // The limit is in KiB: 40 * 1024 KiB is 40 MiB. A run passes only if it ends Ready and its
    // whole-process peak stays under that.
    return ok && peakAfter < 40 * 1024 ? 0 : 1;
}
