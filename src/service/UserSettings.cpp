/*
 * Opens the single native settings store and writes batches of values into it after restricting
 * the file to its owner. It also names the groups where per-user preferences live.
 * UserPreferencesGroup reads the session. The first time a shop and user id pair is seen, it
 * copies the display-name group into the id group and sets a copiedFromName flag, so the copy
 * happens once per id.
 */
#include "service/UserSettings.h"

#include "service/SessionState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace Quillon {

QSettings OpenSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Nurvexa"), QStringLiteral("Halvora"));
}

void WriteSettings(const QList<std::pair<QString, QVariant>>& values)
{
    QSettings settings = OpenSettings();
    // Permissions are set before any value is written, so the file never exists with wider access
    // while it holds values.
    MakeSettingsPrivate(settings.fileName());
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    // Flushes to disk now rather than whenever QSettings would.
    settings.sync();
}

void MakeSettingsPrivate(const QString& fileName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fileName);
#else
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // An empty or relative name, such as the registry path QSettings reports on Windows, is left
    // alone.
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName))
        return;
    QFileInfo info(fileName);
    // Creates the folder and an empty file with owner-only permissions before QSettings first
    // writes it.
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly, kOwnerOnly))
            file.close();
    }
    // Also applied to a file that already existed, narrowing its permissions.
    QFile::setPermissions(fileName, kOwnerOnly);
#endif
}

QString UserSettingsGroup(const QString& userName)
{
    // An empty name becomes "Users/-". "Ali Reza" becomes "Users/Ali%20Reza", and a slash becomes
    // %2F, so no new subgroup appears.
    const QByteArray encoded = QUrl::toPercentEncoding(userName.isEmpty() ? QStringLiteral("-") : userName);
    return QStringLiteral("Users/") + QString::fromLatin1(encoded);
}

QString UserIdSettingsGroup(const QString& shopId, const QString& userId)
{
    // Both ids are encoded separately. Shop "7" with user "a/b" gives "Staff/7/a%2Fb".
    return QStringLiteral("Staff/") + QString::fromLatin1(QUrl::toPercentEncoding(shopId)) + QLatin1Char('/')
           + QString::fromLatin1(QUrl::toPercentEncoding(userId));
}

QString UserPreferencesGroup()
{
    const SessionState& session = Session();
    // Without both ids, preferences stay under the display name.
    if (session.UserId.isEmpty() || session.ShopId.isEmpty())
        return UserSettingsGroup(session.UserName);
    const QString group = UserIdSettingsGroup(session.ShopId, session.UserId);
    const QString copiedKey = group + QStringLiteral("/copiedFromName");
    QSettings settings = OpenSettings();
    if (settings.value(copiedKey).toBool())
        return group;
    // Once per user: the display name's preferences, without overwriting the user's own.
    QList<std::pair<QString, QVariant>> values;
    settings.beginGroup(UserSettingsGroup(session.UserName));
    // allKeys gives keys relative to the group, including those in nested subgroups.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        values.append({group + QLatin1Char('/') + key, settings.value(key)});
    settings.endGroup();
    // Drops any copied key the id group already holds, so the user's own values win.
    values.erase(std::remove_if(values.begin(), values.end(), [&](const auto& v) { return settings.contains(v.first); }),
                 values.end());
    // The flag goes into the same batch, so the copy and its mark are written together.
    values.append({copiedKey, true});
    WriteSettings(values);
    return group;
}

} // namespace Quillon
