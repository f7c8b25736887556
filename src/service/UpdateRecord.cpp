/*
 * Keeps three records in the program's settings: the version-file text handed to the updater, and
 * the text and UTC time of a failed update. It also decides from them whether a retry must wait.
 * Writes go through WriteSettings, and reads open the settings directly. UpdateRecentlyFailed
 * builds on LastFailedUpdate.
 */
#include "service/UpdateRecord.h"

#include "service/UserSettings.h"

namespace Quillon {

namespace {
const QString kTextKey = QStringLiteral("update/failedVersionText");
const QString kTimeKey = QStringLiteral("update/failedAt");
const QString kHandOverKey = QStringLiteral("update/handedOverText");
} // namespace

void RecordHandOver(const QString& versionText) { WriteSettings({{kHandOverKey, versionText}}); }

QString HandedOverVersionText() { return OpenSettings().value(kHandOverKey).toString(); }

void RecordFailedUpdate(const QString& versionText, const QDateTime& at)
{
    // The time is stored as UTC ISO text, so it reads back as the same instant whatever the local
    // zone.
    WriteSettings({{kTextKey, versionText}, {kTimeKey, at.toUTC().toString(Qt::ISODate)}});
}

std::optional<FailedUpdate> LastFailedUpdate()
{
    const QSettings settings = OpenSettings();
    if (!settings.contains(kTextKey))
        return std::nullopt;
    // A missing or malformed time makes the whole record count as absent, even when the text is
    // present.
    QDateTime at = QDateTime::fromString(settings.value(kTimeKey).toString(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return FailedUpdate{settings.value(kTextKey).toString(), at.toUTC()};
}

void ForgetFailedUpdate()
{
    QSettings settings = OpenSettings();
    // Only the failure keys are removed; the hand-over text stays.
    settings.remove(kTextKey);
    settings.remove(kTimeKey);
}

bool UpdateRecentlyFailed(const QString& versionText, const QDateTime& now)
{
    const std::optional<FailedUpdate> last = LastFailedUpdate();
    if (!last || last->versionText != versionText)
        return false;
    const qint64 age = last->at.secsTo(now);
    // With a failure at 10:00, a check at 09:59 the next day gives 86340 s and holds back. At
    // 10:00 it gives 86400 s and does not. A negative age never holds back.
    return age >= 0 && age < kUpdateRetrySeconds;
}

} // namespace Quillon
