#include "service/UpdateRecord.h"

#include "service/UserSettings.h"

#include <QList>

#include <utility>

namespace Quillon {

namespace {
const QString kTextKey = QStringLiteral("update/failedVersionText");
const QString kTimeKey = QStringLiteral("update/failedAt");
const QString kHandOverKey = QStringLiteral("update/handedOverText");

void store(const QList<std::pair<QString, QString>>& values)
{
    QSettings settings = OpenSettings();
    MakeSettingsPrivate(settings.fileName());
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.sync();
}
} // namespace

void RecordHandOver(const QString& versionText) { store({{kHandOverKey, versionText}}); }

QString HandedOverVersionText() { return OpenSettings().value(kHandOverKey).toString(); }

void RecordFailedUpdate(const QString& versionText, const QDateTime& at)
{
    store({{kTextKey, versionText}, {kTimeKey, at.toUTC().toString(Qt::ISODate)}});
}

std::optional<FailedUpdate> LastFailedUpdate()
{
    const QSettings settings = OpenSettings();
    if (!settings.contains(kTextKey))
        return std::nullopt;
    QDateTime at = QDateTime::fromString(settings.value(kTimeKey).toString(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return FailedUpdate{settings.value(kTextKey).toString(), at.toUTC()};
}

void ForgetFailedUpdate()
{
    QSettings settings = OpenSettings();
    settings.remove(kTextKey);
    settings.remove(kTimeKey);
}

bool UpdateRecentlyFailed(const QString& versionText, const QDateTime& now)
{
    const std::optional<FailedUpdate> last = LastFailedUpdate();
    if (!last || last->versionText != versionText)
        return false;
    const qint64 age = last->at.secsTo(now);
    return age >= 0 && age < kUpdateRetrySeconds;
}

} // namespace Quillon
