#pragma once
// What a crash leaves behind for the support desk. The handler is installed at start-up with
// everything it needs prepared beforehand (file names, the report's first lines), because when
// it runs the program's state can no longer be trusted:
// - on Windows, an unhandled exception (and an abort) writes a minidump (crash-<start>-<pid>.dmp,
//   through dbghelp's MiniDumpWriteDump) and a text report: release, time, exception code and
//   address, the loaded modules;
// - on Linux, a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes the text report
//   with the signal, the faulting address and a stack trace, using only calls that are safe
//   inside a signal handler; the signal then ends the program as it would have.
// The reports go into the log folder, crash-<start time>-<process id>.txt, so that names sort
// by time.
#include <QString>
#include <QStringList>

namespace Quillon {

// Installs the handler; reports are written into folder (made now when missing). release is the
// line that names this build in the report.
void InstallCrashHandler(const QString& folder, const QString& release);

// The text report the handler of this process would write (empty before InstallCrashHandler).
QString CrashReportPath();

// The crash reports in folder, oldest first: the text reports, and the minidumps as well when
// withDumps is set.
QStringList CrashReportFiles(const QString& folder, bool withDumps);

// Removes all but the newest keep crash reports of folder (each text report with its minidump),
// so that repeated crashes do not fill the disk. InstallCrashHandler keeps kKeptCrashReports.
inline constexpr int kKeptCrashReports = 5;
void PruneCrashReports(const QString& folder, int keep);

// The newest text report of folder written after the one named seenName (a file name, or empty
// for none seen); empty when there is none.
QString NewestUnseenCrashReport(const QString& folder, const QString& seenName);

} // namespace Quillon
