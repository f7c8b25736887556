#pragma once
// What the updater leaves behind when it could not install a newer release: the text of the
// version file it acted on and when. Quillon hands over again for that same text only after a
// day has passed, so a shop whose update cannot be done keeps a working program instead of one
// that closes at every start. Kept in the program's settings, beside the stored sign-in.
#include <QDateTime>
#include <QString>

#include <optional>

namespace Quillon {

inline constexpr qint64 kUpdateRetrySeconds = 24 * 60 * 60;

struct FailedUpdate {
    QString versionText;   // the version file's text as it was read
    QDateTime at;          // when the attempt ended (UTC)
};

void RecordFailedUpdate(const QString& versionText, const QDateTime& at);
// The version-file text Quillon acted on when it handed over to the updater (which is started
// without arguments and reads it from here).
void RecordHandOver(const QString& versionText);
QString HandedOverVersionText();
std::optional<FailedUpdate> LastFailedUpdate();
void ForgetFailedUpdate();

// True when an update for this same version-file text failed less than a day before now. A
// record dated after now (the clock was put back) does not hold the update back.
bool UpdateRecentlyFailed(const QString& versionText, const QDateTime& now);

} // namespace Quillon
