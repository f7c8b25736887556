/*
 * Installs a process-wide crash reporter. InstallCrashHandler prunes old reports, picks a
 * crash-<local time>-<pid> base name, and fills static buffers with the report path and header
 * beforehand, so the handler itself builds nothing. On Windows, an unhandled-exception filter
 * writes a minidump and a text report with the exception and the module list, and SIGABRT is
 * turned into an exception so that aborts take the same path. Elsewhere, a handler on an alternate
 * stack writes the header, UTC time, signal, fault address and a backtrace, then re-raises the
 * signal. The listing helpers order reports by file name, which is chronological because of the
 * timestamp.
 */
#include "app/CrashHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h first: these two need its types.
#include <dbghelp.h>
#include <tlhelp32.h>

#include <csignal>
#include <cstdio>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace Quillon {

namespace {

// Prepared at installation; read by the handler only.
char g_header[1024];
// The report path in file-name encoding for the POSIX open, truncated to 2047 bytes so the
// terminator always fits.
char g_reportPathUtf8[2048];
// Empty until InstallCrashHandler runs, so CrashReportPath returns an empty string before
// installation.
QString g_reportPath;

// Built once at installation; "started" is the installation time in UTC. The bytes are cut to 1023
// so the terminator written after them stays inside g_header.
void prepareHeader(const QString& release)
{
    const QByteArray header =
        (QStringLiteral("Quillon crash report\nrelease: ") + release + QStringLiteral("\nstarted: ")
         + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral("\nprocess: ")
         + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n'))
            .toUtf8()
            .left(sizeof g_header - 1);
    std::memcpy(g_header, header.constData(), size_t(header.size()));
    g_header[header.size()] = '\0';
}

#ifdef Q_OS_WIN

// Globals start zeroed and wcsncpy copies at most 1023 characters, so the last element stays zero
// and each path is always terminated.
wchar_t g_reportPathWide[1024];
wchar_t g_dumpPathWide[1024];
constexpr DWORD kAbortCode = 0xE0000ABD; // an abort, raised as an exception so that it is reported

void writeText(HANDLE file, const char* text)
{
    DWORD written = 0;
    WriteFile(file, text, DWORD(std::strlen(text)), &written, nullptr);
}

// Only the first faulting thread writes anything; a second entry returns at once. The dump is
// written before the text report, so it survives even when the report file can't be created.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers)
{
    static volatile LONG entered = 0;
    if (InterlockedExchange(&entered, 1) != 0)
        return EXCEPTION_EXECUTE_HANDLER;

    HANDLE dump = CreateFileW(g_dumpPathWide, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (dump != INVALID_HANDLE_VALUE) {
        // FALSE because the exception pointers belong to this same process.
        MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), pointers, FALSE};
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal,
                          pointers ? &exception : nullptr, nullptr, nullptr);
        CloseHandle(dump);
    }

    HANDLE report =
        CreateFileW(g_reportPathWide, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (report == INVALID_HANDLE_VALUE)
        return EXCEPTION_EXECUTE_HANDLER;
    // A module line holds two numbers plus a path of at most MAX_PATH*3 bytes (780), which fits in
    // 1200.
    char line[1200];
    writeText(report, g_header);
    SYSTEMTIME now;
    GetSystemTime(&now);
    // GetSystemTime gives UTC, hence the trailing Z.
    std::snprintf(line, sizeof line, "time: %04u-%02u-%02uT%02u:%02u:%02uZ\n", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    writeText(report, line);
    if (pointers && pointers->ExceptionRecord) {
        const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
        std::snprintf(line, sizeof line, "exception: 0x%08lX%s\naddress: %p\n",
                      static_cast<unsigned long>(record->ExceptionCode),
                      record->ExceptionCode == kAbortCode ? " (abort)" : "", record->ExceptionAddress);
        writeText(report, line);
    }
    writeText(report, "modules:\n");
    // Base address and size of each loaded module let the reported exception address be placed
    // inside a module.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot != INVALID_HANDLE_VALUE) {
        MODULEENTRY32W module;
        module.dwSize = sizeof module;
        for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
            char path[MAX_PATH * 3];
            if (WideCharToMultiByte(CP_UTF8, 0, module.szExePath, -1, path, sizeof path, nullptr, nullptr) <= 0)
                path[0] = '\0';
            std::snprintf(line, sizeof line, "  %p %8lu %s\n", static_cast<void*>(module.modBaseAddr),
                          static_cast<unsigned long>(module.modBaseSize), path);
            writeText(report, line);
        }
        CloseHandle(snapshot);
    }
    CloseHandle(report);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Raising a non-continuable exception sends an abort through onUnhandledException, which marks it
// with "(abort)".
void onAbort(int) { RaiseException(kAbortCode, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

void installPlatformHandler(const QString& dumpPath)
{
    const std::wstring report = QDir::toNativeSeparators(g_reportPath).toStdWString();
    const std::wstring dumpFile = QDir::toNativeSeparators(dumpPath).toStdWString();
    wcsncpy(g_reportPathWide, report.c_str(), 1023);
    wcsncpy(g_dumpPathWide, dumpFile.c_str(), 1023);
    // Loaded now: loading a library inside the handler may not work any more.
    LoadLibraryW(L"dbghelp.dll");
    SetUnhandledExceptionFilter(onUnhandledException);
    std::signal(SIGABRT, onAbort);
}

#else

char g_alternateStack[64 * 1024];
// Set on the first fatal signal; a nested or later one skips the report and goes straight to the
// default action.
volatile sig_atomic_t g_entered = 0;
const int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        // Loops over partial writes and gives up on an error or a zero-length write.
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Digits of value into buffer (at least width of them), without any library call.
void writeNumber(int fd, unsigned long long value, unsigned base, int width = 1)
{
    // Collects digits least significant first, then reverses them. Example: value 7, width 2 gives
    // "7","0", then "07". The do-while prints 0 as "0", and every count is capped at 31 so
    // text[32] keeps room for the terminator.
    char digits[32];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && n < 31);
    while (n < width && n < 31)
        digits[n++] = '0';
    char text[33];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    writeText(fd, text);
}

// The date of a count of days since 1970-01-01 (the proleptic Gregorian calendar).
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    // Shifts the day count to an epoch in March so that a leap day falls at the end of its year,
    // and splits time into 400-year eras of 146097 days. Trace for z=0: z=719468, era=4,
    // doe=135080, yoe=369, doy=306, mp=10, d=1, m=1, y=1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = (long long)yoe + era * 400 + (m <= 2 ? 1 : 0);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    }
    return "signal";
}

// Uses only fixed buffers and low-level writes; the time is split into days since the epoch and
// seconds of the day.
void onFatalSignal(int sig, siginfo_t* info, void*)
{
    if (!g_entered) {
        g_entered = 1;
        const int fd = ::open(g_reportPathUtf8, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, g_header);
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            long long y;
            unsigned m, d;
            civilFromDays(now.tv_sec / 86400, y, m, d);
            const long long second = now.tv_sec % 86400;
            writeText(fd, "time: ");
            writeNumber(fd, (unsigned long long)y, 10, 4);
            writeText(fd, "-");
            writeNumber(fd, m, 10, 2);
            writeText(fd, "-");
            writeNumber(fd, d, 10, 2);
            writeText(fd, "T");
            writeNumber(fd, (unsigned long long)(second / 3600), 10, 2);
            writeText(fd, ":");
            writeNumber(fd, (unsigned long long)(second / 60 % 60), 10, 2);
            writeText(fd, ":");
            writeNumber(fd, (unsigned long long)(second % 60), 10, 2);
            writeText(fd, "Z\nsignal: ");
            writeNumber(fd, (unsigned long long)sig, 10);
            writeText(fd, " (");
            writeText(fd, signalName(sig));
            writeText(fd, ")\naddress: 0x");
            // si_addr is the faulting address that the kernel reports for the signal.
            writeNumber(fd, (unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16);
            writeText(fd, "\nstack:\n");
            void* frames[64];
            const int count = backtrace(frames, 64);
            backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The signal's own ending: the default action, raised again on return.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    raise(sig);
}

// Only a text report is written here; the dump path is not used.
void installPlatformHandler(const QString&)
{
    // The first call of backtrace loads the unwinder; made now, not inside the handler.
    void* frames[4];
    backtrace(frames, 4);
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr); // a stack overflow leaves no stack to report on
    struct sigaction action { };
    action.sa_sigaction = onFatalSignal;
    // SA_SIGINFO supplies si_addr, and SA_ONSTACK runs the handler on g_alternateStack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

#endif

} // namespace

// Pruning runs before this run's base name is chosen; this run adds a file only if it crashes. The
// pid in the name separates two processes started in the same second.
void InstallCrashHandler(const QString& folder, const QString& release)
{
    QDir().mkpath(folder);
    PruneCrashReports(folder, kKeptCrashReports);
    const QString base =
        QDir(folder).absoluteFilePath(QStringLiteral("crash-%1-%2")
                                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                          .arg(QCoreApplication::applicationPid()));
    g_reportPath = base + QStringLiteral(".txt");
    const QByteArray path = QFile::encodeName(g_reportPath).left(sizeof g_reportPathUtf8 - 1);
    std::memcpy(g_reportPathUtf8, path.constData(), size_t(path.size()));
    g_reportPathUtf8[path.size()] = '\0';
    prepareHeader(release);
    // The header and paths are filled before the handler is installed, so a crash right after
    // installation finds them ready.
    installPlatformHandler(base + QStringLiteral(".dmp"));
}

QString CrashReportPath() { return g_reportPath; }

QStringList CrashReportFiles(const QString& folder, bool withDumps)
{
    QStringList patterns{QStringLiteral("crash-*.txt")};
    if (withDumps)
        patterns << QStringLiteral("crash-*.dmp");
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    return files;
}

// Groups .txt and .dmp files by base name (chopped(4) drops the extension) and removes the oldest
// bases until `keep` remain. Example: 5 bases with keep 3 removes indexes 0 and 1. Removing a
// partner file that doesn't exist simply fails quietly.
void PruneCrashReports(const QString& folder, int keep)
{
    const QDir dir(folder);
    QStringList bases;
    for (const QString& name :
         dir.entryList({QStringLiteral("crash-*.txt"), QStringLiteral("crash-*.dmp")}, QDir::Files))
        bases << name.chopped(4);
    bases.removeDuplicates();
    bases.sort();
    for (qsizetype i = 0; i + keep < bases.size(); ++i) {
        QFile::remove(dir.absoluteFilePath(bases.at(i) + QStringLiteral(".txt")));
        QFile::remove(dir.absoluteFilePath(bases.at(i) + QStringLiteral(".dmp")));
    }
}

QString NewestUnseenCrashReport(const QString& folder, const QString& seenName)
{
    const QStringList reports = QDir(folder).entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name);
    // Names compare as text, and the timestamp leads each name, so a later report compares greater
    // than an earlier seenName.
    if (reports.isEmpty() || reports.last() <= seenName)
        return {};
    return reports.last();
}

} // namespace Quillon
