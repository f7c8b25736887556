#pragma once
// One run of the updater's download: fetch the release manifest and its minisign signature
// from the release origin over HTTPS, verify the signature with the trusted keys, decide on
// the release (UpdateDecision.h), then stream the installer into a ".part" file beside its
// final name and check its size and SHA-256 against the manifest before it gets that name.
//
//   <origin>/app/Halvora/<product>/<channel>/release.json
//   <origin>/app/Halvora/<product>/<channel>/release.json.minisig
//   <origin>/app/Halvora/<product>/<channel>/<installer>
//
// The requests follow Quillon's TLS rules: certificates verified, the build's extra authority
// trusted (SetExtraCaCertificates), redirects followed only within the same origin. No request
// has a total time limit (an installer on a slow line takes long); each ends when no byte
// arrives for inactivityMs. A transfer cut after some bytes is resumed at once with a Range
// request (a few times); its ".part" file also survives the run, so a later run resumes it.
// Cancel works at any moment. Everything runs on the calling thread's event loop.
#include "MinisignPublicKey.h"
#include "ReleaseManifest.h"
#include "UpdateDecision.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace Quillon {

inline constexpr int kReleaseInactivityMs = 30000;
// The manifest and its signature are a few hundred bytes; anything much larger is refused.
inline constexpr qint64 kMaxReleaseFileBytes = 16 * 1024;
// Resume attempts after a cut, within one run.
inline constexpr int kMaxResumes = 3;
// Redirects followed for one file, each within the release origin.
inline constexpr int kMaxReleaseRedirects = 5;

struct ReleaseDownloadSettings {
    QString origin;                         // "https://host[:port]", no trailing slash needed
    UpdateTarget target;
    QList<MinisignPublicKey> trustedKeys;   // BuiltInTrustedKeys() in the program
    QString folder;                         // where the installer goes; empty: <cache>/updates
    int inactivityMs = kReleaseInactivityMs;
    QDateTime now;                          // invalid: the system clock
};

enum class ReleaseOutcome {
    Ready,              // installer downloaded and verified: installerPath
    AlreadyInstalled,
    Canceled,
    NoTrustedKey,
    BadSignature,
    UnknownKey,
    ManifestInvalid,
    OtherProduct,
    OtherChannel,
    Rollback,
    Expired,
    NotFound,
    ServerError,
    TimedOut,
    TlsRefused,
    RedirectRefused,
    NoConnection,
    ConnectionCut,
    TooLarge,
    SizeMismatch,
    HashMismatch,
    DiskError
};

struct ReleaseResult {
    ReleaseOutcome outcome = ReleaseOutcome::Canceled;
    QString message;                          // Persian, from UpdaterTexts
    QString installerPath;                    // set for Ready
    std::optional<ReleaseManifest> manifest;  // once verified and parsed
};

class ReleaseDownload : public QObject {
    Q_OBJECT
public:
    explicit ReleaseDownload(ReleaseDownloadSettings settings, QObject* parent = nullptr);
    ~ReleaseDownload() override;

    // The folder the program keeps downloaded installers in (<cache location>/updates).
    static QString DefaultFolder();

    void start();
    // Stops the run at once; finished() follows with Canceled. Without effect once finished.
    void cancel();
    bool isRunning() const { return m_running; }
    const ReleaseResult& result() const { return m_result; }

    QUrl manifestUrl() const;
    QUrl signatureUrl() const;
    QUrl installerUrl(const QString& installer) const;
    // The installer's final and partial paths in the folder.
    QString installerPath(const QString& installer) const;
    QString partPath(const QString& installer) const;

signals:
    void stepChanged(const QString& text);
    // Installer bytes on disk (resumed ones included) of total; bytesPerSecond over this run.
    void progress(qint64 received, qint64 total, qint64 bytesPerSecond);
    void finished();

private:
    enum class Stage { Idle, Manifest, Signature, Installer, Done };

    void send(const QUrl& url, qint64 resumeFrom, int redirects = 0);
    bool followRedirect(QNetworkReply* reply, int status);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onInactive();
    void checkRelease(const QByteArray& signatureFile);
    void startInstaller();
    void verifyInstaller();
    void finish(ReleaseOutcome outcome, const QString& message);
    void dropReply();

    ReleaseDownloadSettings m_settings;
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_inactivity;
    QElapsedTimer m_clock;
    Stage m_stage = Stage::Idle;
    bool m_running = false;
    bool m_canceled = false;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_diskError = false;

    QByteArray m_body;           // manifest or signature as it arrives
    QByteArray m_manifestBytes;
    ReleaseManifest m_manifest;

    QFile m_part;
    qint64 m_resumeFrom = 0;     // bytes already on disk when the current request went out
    bool m_writing = false;      // the current answer's body goes to the part file
    qint64 m_runBytes = 0;       // installer bytes received in this run
    qint64 m_attemptBytes = 0;   // and in the current request
    int m_resumes = 0;
    int m_redirects = 0;         // followed for the current file

    ReleaseResult m_result;
};

} // namespace Quillon
