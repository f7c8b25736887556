/*
 * Fetches a release in three stages: the manifest, its minisign signature, then the installer the
 * manifest names. start() requests the manifest, and onFinished moves on stage by stage.
 * checkRelease verifies the signature and asks DecideRelease whether to install. The installer
 * streams into a ".part" file that resumes after cut transfers and across runs, and is renamed to
 * its final name only when its size and SHA-256 match the manifest. Each path ends in finish(),
 * which stores the outcome and message in m_result and emits finished. Only the reply held in
 * m_reply has its signals handled.
 */
#include "ReleaseDownload.h"

#include "MinisignSignature.h"
#include "UpdaterTexts.h"
#include "service/ExtraAuthority.h"
#include "service/HttpTransport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcRelease, "quillon.updater.download", QtInfoMsg)

namespace Quillon {

namespace {
// Qt holds at most this much of an answer before it stops reading from the socket, so the
// installer passes through memory in small pieces.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Without an HTTP answer (no connection, TLS failure) the attribute is invalid and this yields 0.
int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// The first byte position of "Content-Range: bytes 100-199/200"; -1 when unreadable.
qint64 rangeStart(const QByteArray& header)
{
    // Only the start position is captured and compared; the end and the total, which may be "*",
    // are not checked here.
    static const QRegularExpression pattern(QStringLiteral("^bytes ([0-9]+)-[0-9]+/([0-9]+|\\*)$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(header.trimmed()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

ReleaseDownload::ReleaseDownload(ReleaseDownloadSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_manager(new QNetworkAccessManager(this))
{
    // Trailing slashes are removed so installerUrl joins the origin with a single slash; an empty
    // folder falls back to the cache location.
    while (m_settings.origin.endsWith(QLatin1Char('/')))
        m_settings.origin.chop(1);
    if (m_settings.folder.isEmpty())
        m_settings.folder = DefaultFolder();
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &ReleaseDownload::onInactive);
}

ReleaseDownload::~ReleaseDownload()
{
    // Disconnecting first keeps the finished signal of the abort from reaching a destroyed object.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString ReleaseDownload::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("updates"));
}

QUrl ReleaseDownload::installerUrl(const QString& installer) const
{
    // The manifest, its signature and the installer all sit in the same product and channel folder
    // under the origin.
    return QUrl(m_settings.origin + QStringLiteral("/app/Halvora/") + m_settings.target.product + QLatin1Char('/') +
                m_settings.target.channel + QLatin1Char('/') + installer);
}

QUrl ReleaseDownload::manifestUrl() const { return installerUrl(QStringLiteral("release.json")); }
QUrl ReleaseDownload::signatureUrl() const { return installerUrl(QStringLiteral("release.json.minisig")); }

QString ReleaseDownload::installerPath(const QString& installer) const
{
    return QDir(m_settings.folder).filePath(installer);
}

QString ReleaseDownload::partPath(const QString& installer) const { return installerPath(installer) + QStringLiteral(".part"); }

void ReleaseDownload::start()
{
    // Calls while running or after any finish are ignored, so one object runs at most once.
    if (m_running || m_stage == Stage::Done)
        return;
    m_running = true;
    // A build without a key would refuse whatever it fetched: it asks for nothing.
    if (m_settings.trustedKeys.isEmpty()) {
        finish(ReleaseOutcome::NoTrustedKey, UpdaterTexts::NoTrustedKey());
        return;
    }
    m_stage = Stage::Manifest;
    emit stepChanged(UpdaterTexts::FetchingManifest());
    send(manifestUrl(), 0);
}

void ReleaseDownload::cancel()
{
    if (!m_running)
        return;
    m_canceled = true;
    if (m_reply) {
        // The reply is dropped before it is aborted, so its finished signal is not handled; cancel
        // reports Canceled itself.
        QNetworkReply* reply = m_reply;
        dropReply();
        reply->abort();
    }
    if (m_part.isOpen())
        m_part.close();   // the part file stays: a later run resumes it
    finish(ReleaseOutcome::Canceled, UpdaterTexts::Canceled());
}

// Each attempt resets its own flags, body and counters; m_resumes and m_runBytes carry over across
// attempts in one run.
void ReleaseDownload::send(const QUrl& url, qint64 resumeFrom, int redirects)
{
    QNetworkRequest request(url);
    // The same rules as Quillon's own requests: HTTP/1.1, and redirects only within the origin,
    // followed here one fresh request each (Qt's own following was seen under Wine to end a
    // request in an error instead of following).
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Byte positions of a resumed transfer count in the file itself, never in a compressed form.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    if (resumeFrom > 0)
        request.setRawHeader(QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(resumeFrom) + '-');

    m_timedOut = m_tooLarge = m_diskError = false;
    m_writing = false;
    m_body.clear();
    m_resumeFrom = resumeFrom;
    m_attemptBytes = 0;
    m_redirects = redirects;

    // Each handler captures its own reply and compares it with m_reply, so signals from a dropped
    // or replaced reply do nothing.
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply == m_reply)
            onMetaData();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply)
            onReadyRead();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply)
            onFinished();
    });
    // TLS errors are ignored only when the extra authorities complete the peer's chain; otherwise
    // the handshake fails and onFinished reports TlsRefused.
    connect(reply, &QNetworkReply::sslErrors, this, [reply](const QList<QSslError>& errors) {
        if (ExtraAuthorityCompletesChain(errors, reply->sslConfiguration().peerCertificateChain(), ExtraCaCertificates()))
            reply->ignoreSslErrors(errors);
    });
    // The timer restarts on metadata and on each read; when it fires, onInactive aborts and the
    // run ends as TimedOut.
    m_inactivity.start(m_settings.inactivityMs);
}

void ReleaseDownload::onMetaData()
{
    m_inactivity.start(m_settings.inactivityMs);
    const int status = statusOf(m_reply);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // For the manifest and signature, a declared length over kMaxReleaseFileBytes aborts at once;
    // answers without a length are capped in onReadyRead.
    if (m_stage != Stage::Installer) {
        if (status == 200 && length.isValid() && length.toLongLong() > kMaxReleaseFileBytes) {
            m_tooLarge = true;
            m_reply->abort();
        }
        return;
    }
    // The part is opened once per reply; redirects and error answers leave m_writing false, so
    // their bodies are read and discarded.
    if (m_part.isOpen() || (status != 200 && status != 206))
        return;
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    // A resume from 1000 answered with 200 truncates the part and counts from 0 again.
    if (status == 200) {
        // The server sends the whole file (it ignored the range, or none was asked): start over.
        m_resumeFrom = 0;
        mode = QIODevice::WriteOnly | QIODevice::Truncate;
    } else if (m_resumeFrom == 0 || rangeStart(m_reply->rawHeader(QByteArrayLiteral("Content-Range"))) != m_resumeFrom) {
        // A part we did not ask for: nothing of it can be placed in the file.
        return;
    }
    // Content-Length counts only the bytes sent, so with a manifest size of 5000 a resume from
    // 1000 announcing 4001 bytes is aborted.
    if (length.isValid() && m_resumeFrom + length.toLongLong() > m_manifest.size) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    m_part.setFileName(partPath(m_manifest.installer));
    if (!m_part.open(mode)) {
        m_diskError = true;
        m_reply->abort();
        return;
    }
    m_writing = true;
}

void ReleaseDownload::onReadyRead()
{
    m_inactivity.start(m_settings.inactivityMs);
    if (m_tooLarge || m_diskError)
        return;
    if (m_stage != Stage::Installer) {
        // The cap is checked before reading, so the body never grows past kMaxReleaseFileBytes.
        if (m_body.size() + m_reply->bytesAvailable() > kMaxReleaseFileBytes) {
            m_tooLarge = true;
            m_reply->abort();
            return;
        }
        m_body += m_reply->readAll();
        return;
    }
    // Data is read even when it is thrown away, so the capped read buffer keeps draining.
    const QByteArray data = m_reply->readAll();
    if (!m_writing || data.isEmpty())
        return;   // the body of an error answer
    // More bytes than the manifest states make the part unusable; onFinished deletes it and
    // reports SizeMismatch.
    if (m_resumeFrom + m_attemptBytes + data.size() > m_manifest.size) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (m_part.write(data) != data.size()) {
        m_diskError = true;
        m_reply->abort();
        return;
    }
    m_attemptBytes += data.size();
    m_runBytes += data.size();
    // Speed counts only bytes fetched in this run, not those resumed from disk; elapsed is at
    // least 1 ms, so 500000 bytes in 2000 ms gives 250000 bytes per second.
    const qint64 elapsed = qMax<qint64>(1, m_clock.elapsed());
    emit progress(m_resumeFrom + m_attemptBytes, m_manifest.size, m_runBytes * 1000 / elapsed);
}

void ReleaseDownload::onInactive()
{
    if (!m_reply)
        return;
    m_timedOut = true;
    m_reply->abort();
}

void ReleaseDownload::onFinished()
{
    QNetworkReply* reply = m_reply;
    m_inactivity.stop();
    // Bytes left unread are taken in first, unless the reply was aborted by a local check.
    if (!m_timedOut && !m_tooLarge && !m_diskError && reply->bytesAvailable() > 0)
        onReadyRead();
    const int status = statusOf(reply);
    const QNetworkReply::NetworkError error = reply->error();
    qCInfo(lcRelease) << reply->url().path() << "->" << status << error << (m_timedOut ? "inactive too long" : "");
    dropReply();
    const bool installer = m_stage == Stage::Installer;
    const bool wasWriting = m_part.isOpen();
    // A failed flush counts as a disk error; the part file is kept, so a later run can resume it.
    if (wasWriting && (!m_part.flush() || m_part.error() != QFileDevice::NoError))
        m_diskError = true;
    m_part.close();

    // Local reasons for an abort are checked before the status, since an aborted reply carries
    // only an operation-canceled error.
    if (m_diskError) {
        finish(ReleaseOutcome::DiskError, UpdaterTexts::DiskError(m_part.errorString()));
        return;
    }
    if (m_timedOut) {
        // The limit is shown in whole seconds rounded up: 30500 ms gives 31.
        finish(ReleaseOutcome::TimedOut, UpdaterTexts::TimedOut((m_settings.inactivityMs + 999) / 1000));
        return;
    }
    if (m_tooLarge) {
        if (installer) {
            QFile::remove(partPath(m_manifest.installer));
            finish(ReleaseOutcome::SizeMismatch, UpdaterTexts::SizeMismatch());
        } else {
            finish(ReleaseOutcome::TooLarge, UpdaterTexts::TooLarge());
        }
        return;
    }
    // Redirects are followed before any error or status check, as a fresh request.
    if (IsRedirectStatus(status)) {
        if (!followRedirect(reply, status))
            finish(ReleaseOutcome::RedirectRefused, UpdaterTexts::RedirectRefused());
        return;
    }
    if (error == QNetworkReply::SslHandshakeFailedError) {
        finish(ReleaseOutcome::TlsRefused, UpdaterTexts::TlsRefused());
        return;
    }
    if (status == 404) {
        finish(ReleaseOutcome::NotFound, UpdaterTexts::NotFound());
        return;
    }
    // Status 0 means no HTTP answer at all; that case is left to the error check below.
    if (status != 0 && (status < 200 || status >= 300)) {
        finish(ReleaseOutcome::ServerError, UpdaterTexts::ServerError(status));
        return;
    }
    if (error != QNetworkReply::NoError) {
        // A cut installer transfer resumes only when this attempt brought bytes, at most
        // kMaxResumes times per run; a resume from 1000 that got 2000 bytes asks again from 3000.
        if (installer && m_attemptBytes > 0 && m_resumes < kMaxResumes) {
            ++m_resumes;
            qCInfo(lcRelease) << "transfer cut; resuming at" << m_resumeFrom + m_attemptBytes;
            send(installerUrl(m_manifest.installer), m_resumeFrom + m_attemptBytes);
            return;
        }
        // NoConnection is reported only when no HTTP status came and no installer bytes arrived in
        // this attempt; otherwise ConnectionCut.
        if (status == 0 && !(installer && m_attemptBytes > 0))
            finish(ReleaseOutcome::NoConnection, UpdaterTexts::NoConnection());
        else
            finish(ReleaseOutcome::ConnectionCut, UpdaterTexts::ConnectionCut());
        return;
    }

    switch (m_stage) {
    case Stage::Manifest:
        // The manifest bytes are kept unchanged, because the signature is checked over exactly
        // them.
        m_manifestBytes = m_body;
        m_stage = Stage::Signature;
        send(signatureUrl(), 0);
        return;
    case Stage::Signature:
        checkRelease(m_body);
        return;
    case Stage::Installer:
        // wasWriting is false when onMetaData never opened the part.
        if (!wasWriting) {
            // A success status without a usable body (a 206 that does not continue our part).
            finish(ReleaseOutcome::ServerError, UpdaterTexts::ServerError(status));
            return;
        }
        verifyInstaller();
        return;
    case Stage::Idle:
    case Stage::Done:
        return;
    }
}

// Sends the request again to the address a redirect names, when it stays within the release
// origin and the count allows; false when it is refused.
bool ReleaseDownload::followRedirect(QNetworkReply* reply, int status)
{
    // Location is resolved against the reply's address, so relative redirects work; it is refused
    // when empty, invalid, outside the origin or past kMaxReleaseRedirects.
    const QByteArray location = reply->rawHeader(QByteArrayLiteral("Location")).trimmed();
    const QUrl next = reply->url().resolved(QUrl::fromEncoded(location));
    if (location.isEmpty() || !next.isValid() || !SameOrigin(next, QUrl(m_settings.origin))
        || m_redirects >= kMaxReleaseRedirects) {
        qCWarning(lcRelease) << "redirect refused:" << status << next.host() << next.path();
        return false;
    }
    // The resume position is carried over, so a redirected installer request asks for the same
    // range.
    send(next, m_resumeFrom, m_redirects + 1);
    return true;
}

void ReleaseDownload::checkRelease(const QByteArray& signatureFile)
{
    // Malformed and BadSignature files are both reported as BadSignature.
    switch (VerifyMinisign(m_manifestBytes, signatureFile, m_settings.trustedKeys)) {
    case SignatureCheck::Valid:
        break;
    case SignatureCheck::NoTrustedKey:
        finish(ReleaseOutcome::NoTrustedKey, UpdaterTexts::NoTrustedKey());
        return;
    case SignatureCheck::UnknownKey:
        finish(ReleaseOutcome::UnknownKey, UpdaterTexts::UnknownKey());
        return;
    case SignatureCheck::Malformed:
    case SignatureCheck::BadSignature:
        finish(ReleaseOutcome::BadSignature, UpdaterTexts::BadSignature());
        return;
    }
    // The manifest is parsed only after its signature holds.
    const ManifestParse parsed = ParseReleaseManifest(m_manifestBytes);
    if (!parsed.manifest) {
        finish(ReleaseOutcome::ManifestInvalid, UpdaterTexts::ManifestInvalid(parsed.error));
        return;
    }
    m_manifest = *parsed.manifest;
    m_result.manifest = m_manifest;
    // A valid settings.now is used instead of the current UTC time in DecideRelease.
    const QDateTime now = m_settings.now.isValid() ? m_settings.now : QDateTime::currentDateTimeUtc();
    switch (DecideRelease(m_manifest, m_settings.target, now)) {
    case ReleaseVerdict::Install:
        startInstaller();
        return;
    case ReleaseVerdict::AlreadyInstalled:
        finish(ReleaseOutcome::AlreadyInstalled, UpdaterTexts::AlreadyInstalled());
        return;
    case ReleaseVerdict::OtherProduct:
        finish(ReleaseOutcome::OtherProduct, UpdaterTexts::OtherProduct());
        return;
    case ReleaseVerdict::OtherChannel:
        finish(ReleaseOutcome::OtherChannel, UpdaterTexts::OtherChannel());
        return;
    case ReleaseVerdict::Rollback:
        finish(ReleaseOutcome::Rollback,
               UpdaterTexts::Rollback(m_manifest.version.toString(), m_settings.target.installed.toString()));
        return;
    case ReleaseVerdict::Expired:
        finish(ReleaseOutcome::Expired, UpdaterTexts::Expired());
        return;
    }
}

void ReleaseDownload::startInstaller()
{
    if (!QDir().mkpath(m_settings.folder)) {
        finish(ReleaseOutcome::DiskError, UpdaterTexts::DiskError(m_settings.folder));
        return;
    }
    const QString part = partPath(m_manifest.installer);
    // A part of 3000 bytes out of 5000 resumes from 3000; a part larger than the manifest size is
    // removed and the transfer starts at 0.
    qint64 onDisk = QFileInfo(part).isFile() ? QFileInfo(part).size() : 0;
    if (onDisk > m_manifest.size) {
        QFile::remove(part);
        onDisk = 0;
    }
    m_stage = Stage::Installer;
    // A part of exactly the right size needs no network; verifyInstaller decides whether it is
    // kept.
    if (onDisk == m_manifest.size) {
        verifyInstaller();   // complete from an earlier run; the checks decide
        return;
    }
    emit stepChanged(UpdaterTexts::Downloading());
    emit progress(onDisk, m_manifest.size, 0);
    // The clock starts only here, so the speed covers this run's transfer alone.
    m_clock.start();
    send(installerUrl(m_manifest.installer), onDisk);
}

void ReleaseDownload::verifyInstaller()
{
    emit stepChanged(UpdaterTexts::Verifying());
    const QString part = partPath(m_manifest.installer);
    QFile file(part);
    // A part of the wrong size is removed, so the next run starts over rather than resuming it.
    if (file.size() != m_manifest.size) {
        QFile::remove(part);
        finish(ReleaseOutcome::SizeMismatch, UpdaterTexts::SizeMismatch());
        return;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read failure leaves the part in place and reports a disk error.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        finish(ReleaseOutcome::DiskError, UpdaterTexts::DiskError(file.errorString()));
        return;
    }
    file.close();
    // A part whose hash differs is removed, so no later run resumes from bad bytes.
    if (hash.result() != m_manifest.sha256) {
        QFile::remove(part);
        finish(ReleaseOutcome::HashMismatch, UpdaterTexts::HashMismatch());
        return;
    }
    const QString finalPath = installerPath(m_manifest.installer);
    // Any earlier file with the final name is removed first, since QFile::rename does not replace
    // an existing file.
    QFile::remove(finalPath);
    if (!QFile::rename(part, finalPath)) {
        finish(ReleaseOutcome::DiskError, UpdaterTexts::DiskError(finalPath));
        return;
    }
    m_result.installerPath = finalPath;
    finish(ReleaseOutcome::Ready, UpdaterTexts::Ready());
}

void ReleaseDownload::dropReply()
{
    if (!m_reply)
        return;
    // Disconnecting before deleteLater keeps a reply that is still queued from calling back into
    // this object.
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
}

void ReleaseDownload::finish(ReleaseOutcome outcome, const QString& message)
{
    // Setting Done makes any later start() a no-op.
    m_stage = Stage::Done;
    m_running = false;
    m_inactivity.stop();
    m_result.outcome = outcome;
    m_result.message = message;
    qCInfo(lcRelease) << "finished:" << int(outcome);
    emit finished();
}

} // namespace Quillon
