#pragma once
// Installing a downloaded and verified release over the installation in programDir: wait (with
// a time limit) until Quillon no longer runs from it, run the installer silently with the same
// scope as the installation ("/S", "/ALLUSERS" for a per-machine one, which asks Windows for
// elevation, and "/D=" the folder), wait for it, then read the installed version back: it must
// be the manifest's. Any other end leaves the previous version in place (the installer swaps in
// the new files only once they are all written) and is reported with its own message.
//
// The steps block, so they run on a thread of their own; finished() comes back on the caller's.
#include "InstallSystem.h"
#include "ReleaseVersion.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Quillon {

inline constexpr int kQuillonExitWaitMs = 60 * 1000;
inline constexpr int kInstallerWaitMs = 10 * 60 * 1000;
inline constexpr int kRunningPollMs = 200;

struct ReleaseInstallSettings {
    QString programDir;         // the installation to update
    QString installerPath;      // verified
    ReleaseVersion expected;    // the manifest's version
    int exitWaitMs = kQuillonExitWaitMs;
    int installerWaitMs = kInstallerWaitMs;
};

enum class InstallOutcome {
    Installed,
    QuillonStillRunning,
    ElevationRefused,
    InstallerNotStarted,
    InstallerFailed,
    InstallerTimedOut,
    WrongVersion
};

struct InstallResult {
    InstallOutcome outcome = InstallOutcome::InstallerNotStarted;
    QString message;            // Persian, from UpdaterTexts
    bool perMachine = false;
    QStringList arguments;      // as the installer was given them
};

// Whether the installation in programDir was made for all users (its installer leaves a
// marker file beside the program).
bool IsPerMachineInstallation(const QString& programDir);
// The installer's arguments for a silent installation into programDir.
QStringList SilentInstallerArguments(const QString& programDir, bool perMachine);

class ReleaseInstall : public QObject {
    Q_OBJECT
public:
    ReleaseInstall(ReleaseInstallSettings settings, std::shared_ptr<InstallSystem> system, QObject* parent = nullptr);
    ~ReleaseInstall() override;

    void start();
    bool isRunning() const { return m_running; }
    const InstallResult& result() const { return m_result; }

    // The whole installation on the calling thread (start() runs this on a thread of its own).
    // step is told each step's text as it begins.
    static InstallResult Run(const ReleaseInstallSettings& settings, InstallSystem& system,
                             const std::function<void(const QString&)>& step = {});

signals:
    void stepChanged(const QString& text);
    void finished();

private:
    ReleaseInstallSettings m_settings;
    std::shared_ptr<InstallSystem> m_system;
    class QThread* m_thread = nullptr;
    bool m_running = false;
    InstallResult m_result;
};

} // namespace Quillon
