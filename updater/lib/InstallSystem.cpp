/*
 * Platform side of an update install: it tells whether Quillon's program is still running, runs
 * the installer with a time limit, and reads which version is installed, behind the InstallSystem
 * interface that PlatformInstallSystem picks at compile time. On Windows, processes are found
 * through a Toolhelp snapshot and matched by image path, the installer is started with
 * ShellExecuteEx and elevated through the "runas" verb, and the version comes from the program's
 * version resource. Elsewhere, /proc exe links are matched, QProcess runs the installer, and
 * elevation is not offered. Both fall back to ReadVersionFile, the version file in the
 * installation folder.
 */
#include "InstallSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#else
#include <QDirIterator>
#include <QProcess>
#endif

namespace Quillon {

// The program's file name differs by platform; process detection and the tests both rely on this
// path.
QString QuillonProgramPath(const QString& programDir)
{
#ifdef Q_OS_WIN
    return QDir(programDir).filePath(QStringLiteral("Quillon.exe"));
#else
    return QDir(programDir).filePath(QStringLiteral("quillon"));
#endif
}

// A missing file or text that is not a version gives nullopt.
std::optional<ReleaseVersion> ReadVersionFile(const QString& programDir)
{
    QFile file(QDir(programDir).filePath(QString::fromLatin1(kVersionFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 64 bytes are read, and surrounding whitespace such as the trailing newline is
    // trimmed before parsing.
    return ReleaseVersion::parse(QString::fromLatin1(file.read(64)).trimmed());
}

namespace {

#ifdef Q_OS_WIN

// Absolute, cleaned and case-folded, so two spellings of one path compare equal regardless of case
// or "." and ".." parts.
QString normalised(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toCaseFolded(); }

class WindowsInstallSystem final : public InstallSystem {
public:
    // Matching by executable name is cheap and comes first; the full image path then tells Quillon
    // apart from another program with the same name.
    bool programRunning(const QString& programPath) override
    {
        const QString wanted = normalised(programPath);
        const QString name = QFileInfo(programPath).fileName().toCaseFolded();
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return false;
        bool running = false;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        // The loop stops at the first match, so running stays true once set.
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !running; more = Process32NextW(snapshot, &entry)) {
            if (QString::fromWCharArray(entry.szExeFile).toCaseFolded() != name)
                continue;
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
            if (!process) {
                running = true;   // one of that name we may not look into: assume it is ours
                continue;
            }
            wchar_t buffer[MAX_PATH * 2];
            DWORD size = DWORD(std::size(buffer));
            // size goes in as the buffer length and comes back as the number of characters
            // written, which bounds the string taken from the buffer.
            if (QueryFullProcessImageNameW(process, 0, buffer, &size))
                running = normalised(QString::fromWCharArray(buffer, int(size))) == wanted;
            else
                running = true;
            CloseHandle(process);
        }
        CloseHandle(snapshot);
        return running;
    }

    // SEE_MASK_NOCLOSEPROCESS makes ShellExecuteExW hand back the process handle that the wait
    // below needs; SEE_MASK_FLAG_NO_UI suppresses its error dialogs.
    InstallerRun runInstaller(const QString& installer, const QStringList& arguments, bool elevate, int timeoutMs) override
    {
        InstallerRun run;
        const std::wstring file = QDir::toNativeSeparators(installer).toStdWString();
        const std::wstring parameters = arguments.join(QLatin1Char(' ')).toStdWString();
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = elevate ? L"runas" : L"open";
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_HIDE;
        if (!ShellExecuteExW(&info)) {
            // ERROR_CANCELLED is what ShellExecuteExW reports when the user declines the
            // administrator prompt; any other failure means the installer did not start.
            run.status = GetLastError() == ERROR_CANCELLED ? InstallerRun::Status::ElevationRefused
                                                           : InstallerRun::Status::NotStarted;
            return run;
        }
        // Without a process handle there is nothing to wait on, so run is returned unchanged.
        if (!info.hProcess)
            return run;
        // A run past timeoutMs is terminated, then given up to 5 s to end before TimedOut is
        // reported.
        if (WaitForSingleObject(info.hProcess, DWORD(timeoutMs)) == WAIT_TIMEOUT) {
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
            run.status = InstallerRun::Status::TimedOut;
        } else {
            // If GetExitCodeProcess fails, code keeps 1 and the run reads as a failed installer.
            DWORD code = 1;
            GetExitCodeProcess(info.hProcess, &code);
            run.status = InstallerRun::Status::Finished;
            run.exitCode = int(code);
        }
        CloseHandle(info.hProcess);
        return run;
    }

    // The numbers of the fixed file version (year, month, day, build); the version file is
    // the fallback for an installation made before programs carried the resource.
    std::optional<ReleaseVersion> installedVersion(const QString& programDir) override
    {
        const std::wstring file = QDir::toNativeSeparators(QuillonProgramPath(programDir)).toStdWString();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        if (size > 0) {
            std::vector<char> data(size);
            VS_FIXEDFILEINFO* fixed = nullptr;
            UINT length = 0;
            if (GetFileVersionInfoW(file.c_str(), 0, size, data.data())
                && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed
                && length >= sizeof *fixed) {
                // Each part is zero-padded to the width the parser requires. For example, a file
                // version of 1405.9.22.3 gives "1405/09/22.3", while unpadded "1405/9/22.3" would
                // be refused.
                const QString text = QStringLiteral("%1/%2/%3.%4")
                                         .arg(HIWORD(fixed->dwFileVersionMS), 4, 10, QLatin1Char('0'))
                                         .arg(LOWORD(fixed->dwFileVersionMS), 2, 10, QLatin1Char('0'))
                                         .arg(HIWORD(fixed->dwFileVersionLS), 2, 10, QLatin1Char('0'))
                                         .arg(LOWORD(fixed->dwFileVersionLS));
                if (auto version = ReleaseVersion::parse(text))
                    return version;
            }
        }
        return ReadVersionFile(programDir);
    }
};

#else

class PosixInstallSystem final : public InstallSystem {
public:
    bool programRunning(const QString& programPath) override
    {
        // canonicalFilePath is empty when the program does not exist, and then nothing can be
        // running from it.
        const QString wanted = QFileInfo(programPath).canonicalFilePath();
        if (wanted.isEmpty())
            return false;
        // Only numeric entries in /proc are processes; each one's exe link points at its program's
        // resolved path, which is compared with the canonical path.
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            bool number = false;
            it.fileName().toLongLong(&number);
            if (number && QFileInfo(it.filePath() + QStringLiteral("/exe")).symLinkTarget() == wanted)
                return true;
        }
        return false;
    }

    InstallerRun runInstaller(const QString& installer, const QStringList& arguments, bool elevate, int timeoutMs) override
    {
        InstallerRun run;
        if (elevate)
            return run;   // no elevation outside Windows: a per-machine installation is not updated here
        QProcess process;
        process.start(installer, arguments);
        // Failing to start within 10 s returns run unchanged, without a Finished status.
        if (!process.waitForStarted(10000))
            return run;
        // A run past timeoutMs is killed and given up to 5 s to end before TimedOut is reported.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            run.status = InstallerRun::Status::TimedOut;
            return run;
        }
        run.status = InstallerRun::Status::Finished;
        // A crashed installer reports exit code -1 instead of whatever exitCode() holds.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return run;
    }

    std::optional<ReleaseVersion> installedVersion(const QString& programDir) override
    {
        return ReadVersionFile(programDir);
    }
};

#endif

} // namespace

// The system is chosen at compile time; callers own the returned object.
std::unique_ptr<InstallSystem> PlatformInstallSystem()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsInstallSystem>();
#else
    return std::make_unique<PosixInstallSystem>();
#endif
}

} // namespace Quillon
