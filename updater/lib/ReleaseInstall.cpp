/*
 * Installs a downloaded release in blocking steps: wait for Quillon to leave programDir, run the
 * silent installer with the installation's scope, then compare the version the folder reports with
 * the expected one. Run does all of this through an InstallSystem, which checks for the process,
 * launches the installer and reads the version. ReleaseInstall runs Run once on a thread of its
 * own and posts each step text and the result back to the object's thread as queued calls.
 */
#include "ReleaseInstall.h"
#include "UpdaterTexts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace Quillon {

bool IsPerMachineInstallation(const QString& programDir)
{
    return QFile::exists(QDir(programDir).filePath(QString::fromLatin1(kMachineScopeFileName)));
}

QStringList SilentInstallerArguments(const QString& programDir, bool perMachine)
{
    // For "C:/Program Files/Quillon/" per machine this gives /S, /ALLUSERS, /D=C:\Program
    // Files\Quillon on Windows; cleanPath drops the trailing slash, and the path stays unquoted
    // despite the space.
    QStringList arguments{QStringLiteral("/S")};
    if (perMachine)
        arguments << QStringLiteral("/ALLUSERS");
    // NSIS reads the folder from "/D=" to the end of the line, unquoted: it must come last.
    arguments << QStringLiteral("/D=") + QDir::toNativeSeparators(QDir::cleanPath(programDir));
    return arguments;
}

InstallResult ReleaseInstall::Run(const ReleaseInstallSettings& settings, InstallSystem& system,
                                  const std::function<void(const QString&)>& step)
{
    auto say = [&](const QString& text) {
        if (step)
            step(text);
    };
    InstallResult result;
    // Worked out before any step, so every result reports the scope, early failures included.
    result.perMachine = IsPerMachineInstallation(settings.programDir);
    // Fills the shared result and returns a copy, so each exit keeps perMachine and, once they are
    // set, the arguments.
    auto end = [&](InstallOutcome outcome, const QString& message) {
        result.outcome = outcome;
        result.message = message;
        return result;
    };

    // Quillon closes itself after starting the updater; its files cannot be replaced before.
    say(UpdaterTexts::WaitingForQuillon());
    const QString program = QuillonProgramPath(settings.programDir);
    QDeadlineTimer exitDeadline(settings.exitWaitMs);
    // The program is checked before the deadline, so one that exits during the last poll still
    // lets the installation go on; an exitWaitMs of 0 fails at once if Quillon runs.
    while (system.programRunning(program)) {
        if (exitDeadline.hasExpired())
            return end(InstallOutcome::QuillonStillRunning, UpdaterTexts::QuillonStillRunning());
        QThread::msleep(kRunningPollMs);
    }

    say(result.perMachine ? UpdaterTexts::InstallingElevated() : UpdaterTexts::Installing());
    result.arguments = SilentInstallerArguments(settings.programDir, result.perMachine);
    const InstallerRun run = system.runInstaller(settings.installerPath, result.arguments, result.perMachine,
                                                 settings.installerWaitMs);
    switch (run.status) {
    case InstallerRun::Status::NotStarted:
        return end(InstallOutcome::InstallerNotStarted, UpdaterTexts::InstallerNotStarted());
    case InstallerRun::Status::ElevationRefused:
        return end(InstallOutcome::ElevationRefused, UpdaterTexts::ElevationRefused());
    case InstallerRun::Status::TimedOut:
        // Rounds the wait up to whole minutes: 600000 ms gives 10, and 90000 ms gives 2.
        return end(InstallOutcome::InstallerTimedOut, UpdaterTexts::InstallerTimedOut((settings.installerWaitMs + 59999) / 60000));
    case InstallerRun::Status::Finished:
        break;
    }
    if (run.exitCode != 0)
        return end(InstallOutcome::InstallerFailed, UpdaterTexts::InstallerFailed(run.exitCode));

    // The installer's own word is not enough: the files in the folder must be the new release.
    const auto installed = system.installedVersion(settings.programDir);
    // A version that cannot be read counts as wrong and is shown as "?".
    if (!installed || *installed != settings.expected)
        return end(InstallOutcome::WrongVersion,
                   UpdaterTexts::WrongVersion(installed ? installed->toString() : QStringLiteral("?"),
                                              settings.expected.toString()));
    return end(InstallOutcome::Installed, UpdaterTexts::Installed(settings.expected.toString()));
}

ReleaseInstall::ReleaseInstall(ReleaseInstallSettings settings, std::shared_ptr<InstallSystem> system, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_system(std::move(system))
{
}

ReleaseInstall::~ReleaseInstall()
{
    // Blocks until Run returns, which can take the exit wait plus the installer wait, because the
    // thread's callbacks use this object.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ReleaseInstall::start()
{
    // m_thread stays set after the run, so each object installs at most once.
    if (m_running || m_thread)
        return;
    m_running = true;
    // The thread works on its own copies, and the shared pointer keeps the InstallSystem alive for
    // the whole run.
    const ReleaseInstallSettings settings = m_settings;
    const std::shared_ptr<InstallSystem> system = m_system;
    m_thread = QThread::create([this, settings, system] {
        const InstallResult result = Run(settings, *system, [this](const QString& text) {
            QMetaObject::invokeMethod(this, [this, text] { emit stepChanged(text); }, Qt::QueuedConnection);
        });
        // The result is stored and m_running cleared before finished() is emitted, so slots that
        // read result() or isRunning() see the end state.
        QMetaObject::invokeMethod(this, [this, result] {
            m_result = result;
            m_running = false;
            emit finished();
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

} // namespace Quillon
