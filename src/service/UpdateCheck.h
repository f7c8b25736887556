#pragma once
// The update check without windows: fetch the published version file, decide whether it names
// a later build than the running one, and launch the updater program.
#include <QString>

namespace Quillon {

inline constexpr int kVersionTimeoutMs = 10000;

// True when body (the version file) names a later Solar date than buildDate. Both are read as
// "yyyy?mm?dd" with any one non-digit separator, so the user's date separator does not
// matter; blanks and line ends around the body are ignored. A body that is not a valid Solar
// date, or an unreadable buildDate, means no update. A leading byte order mark is ignored.
bool IsNewerBuild(const QString& body, const QString& buildDate);

// The version file's bytes as text: by their byte order mark when they start with one, else
// by the charset of contentType (the answer's Content-Type) when Qt knows it, else as UTF-8.
QString VersionFileText(const QByteArray& body, const QByteArray& contentType);

// Address of the version file: the update origin followed by "/app/Halvora/Quillon/version.txt".
QString VersionFileUrl();
// Tests point the check at their own server; an empty origin restores the built-in one.
void SetUpdateOrigin(const QString& origin);

enum class UpdateVerdict {
    NoNetwork,   // the network-state query reports no connection; nothing was sent
    NotServed,   // the version file answered with a status other than 200
    UpToDate,    // published build not later than ours (or not a date)
    Newer        // a later build is published
};

struct UpdateCheckResult {
    UpdateVerdict verdict = UpdateVerdict::UpToDate;
    QString published;   // the version file's text, when it was served
};

// Fetches the version file (time limit timeoutMs) and compares it with buildDate. Throws
// QuillonError when the request fails (no answer, time limit).
UpdateCheckResult FetchUpdate(const QString& buildDate, int timeoutMs = kVersionTimeoutMs);
UpdateVerdict FetchUpdateVerdict(const QString& buildDate, int timeoutMs = kVersionTimeoutMs);

// The updater: "UpdateTools.exe" (Windows) or "UpdateTools" beside the running program.
QString UpdaterPath();
// Tests use a recording stand-in; an empty path restores the default.
void SetUpdaterPath(const QString& path);
// True when the updater program is where UpdaterPath() says.
bool UpdaterPresent();
// Starts the updater detached, without arguments; false when it could not be started (the
// caller goes on closing anyway).
bool LaunchUpdater();

} // namespace Quillon
