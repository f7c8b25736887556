#include "service/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace Quillon {

QSettings OpenSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Nurvexa"), QStringLiteral("Halvora"));
}

void WriteSettings(const QList<std::pair<QString, QVariant>>& values)
{
    QSettings settings = OpenSettings();
    MakeSettingsPrivate(settings.fileName());
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.sync();
}

void MakeSettingsPrivate(const QString& fileName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fileName);
#else
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName))
        return;
    QFileInfo info(fileName);
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly, kOwnerOnly))
            file.close();
    }
    QFile::setPermissions(fileName, kOwnerOnly);
#endif
}

QString UserSettingsGroup(const QString& userName)
{
    const QByteArray encoded = QUrl::toPercentEncoding(userName.isEmpty() ? QStringLiteral("-") : userName);
    return QStringLiteral("Users/") + QString::fromLatin1(encoded);
}

} // namespace Quillon
