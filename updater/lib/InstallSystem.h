#pragma once
// The few things the updater asks of the operating system to install a release: whether
// Quillon still runs from its folder, running the installer and waiting for it, and reading the
// version that is installed. PlatformInstallSystem() does them for real; the tests put in their
// own (an elevation refusal cannot be produced under Wine, which never asks).
#include "ReleaseVersion.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Quillon {

struct InstallerRun {
    enum class Status {
        Finished,           // exitCode is the installer's
        NotStarted,         // the file could not be run at all
        ElevationRefused,   // the user (or policy) said no to running it as administrator
        TimedOut            // still running at the time limit; it was stopped
    };
    Status status = Status::NotStarted;
    int exitCode = -1;
};

class InstallSystem {
public:
    virtual ~InstallSystem() = default;
    // True while a process runs the program file at this path.
    virtual bool programRunning(const QString& programPath) = 0;
    // Runs the installer with these arguments and waits for it, at most timeoutMs. With
    // elevate the system is asked to run it as administrator.
    virtual InstallerRun runInstaller(const QString& installer, const QStringList& arguments, bool elevate,
                                      int timeoutMs) = 0;
    // The release version of the Quillon installed in this folder, read from its files without
    // starting it: the version resource of Quillon.exe on Windows, the version file elsewhere.
    virtual std::optional<ReleaseVersion> installedVersion(const QString& programDir) = 0;
};

std::unique_ptr<InstallSystem> PlatformInstallSystem();

// The program file of Quillon in an installation folder.
QString QuillonProgramPath(const QString& programDir);
// The version file installed beside the program ("1405/09/22.1" and a line end).
inline constexpr auto kVersionFileName = "version.txt";
// Written by a per-machine installation beside the program; absent in a per-user one.
inline constexpr auto kMachineScopeFileName = "all-users";
std::optional<ReleaseVersion> ReadVersionFile(const QString& programDir);

} // namespace Quillon
