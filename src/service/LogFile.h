#pragma once
// The program's log files: every message of every logging category (and Qt's own) is written,
// with its time, level and category, to a rotating set of files in the user's application data
// folder, so that a support desk can read what happened in a shop nobody can walk into. The
// messages still reach the handler that was there before (standard error, as always).
//
// The files are quillon.log (the newest) and quillon.1.log .. quillon.<count-1>.log (older);
// when the newest would grow past its size, each moves one place up and the oldest is dropped.
// Writing is serialised by a lock, so messages of any thread may arrive.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Quillon {

inline constexpr qint64 kLogFileBytes = 2 * 1024 * 1024;
inline constexpr int kLogFileCount = 5;

// <application data folder>/logs (on Windows below %LOCALAPPDATA%, on Linux below
// ~/.local/share), named after the organisation and application set at start-up.
QString DefaultLogFolder();

// Starts writing every message into the log files of folder (made when missing). False when
// the folder or the file cannot be opened; the messages then go where they went before.
bool InstallLogFile(const QString& folder, qint64 maxBytes = kLogFileBytes, int fileCount = kLogFileCount);
// Stops writing files and puts the previous handler back (tests, and the end of the program).
void RemoveLogFile();

// The folder of the log files installed, or DefaultLogFolder() when none is.
QString LogFolder();
// The log files present in folder, newest first.
QStringList LogFiles(const QString& folder);

// One line of a log file, without its line end: "2026-12-13 10:33:11.123 +03:30 INFO quillon.transport: text".
// Line breaks inside the text are kept apart by a tab, so that every line of the file starts
// with its time. What slipped into a text is cut all the same: a "Bearer" credential, the
// values of an address's query, a mobile number but for its last four digits.
QString LogLine(QtMsgType type, const char* category, const QString& text, const QDateTime& at);

} // namespace Quillon
