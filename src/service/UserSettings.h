#pragma once
// The program's settings store: QSettings of "Nurvexa"/"Halvora" in the native format (the
// registry key HKCU\Software\Nurvexa\Halvora on Windows, ~/.config/Nurvexa/Halvora.conf
// elsewhere, readable by its owner alone).
#include <QSettings>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace Quillon {

QSettings OpenSettings();

// Writes the values (key, value) into the settings, the file made private first.
void WriteSettings(const QList<std::pair<QString, QVariant>>& values);

// Where the settings live in a file, makes it private (created empty first when missing);
// QSettings itself would create it readable by everyone. Nothing on Windows, where the
// settings are a registry key.
void MakeSettingsPrivate(const QString& fileName);

// The settings group where preferences were kept under a user's display name. The name is
// percent-encoded so that no letter of it can open a subgroup or clash with the format.
QString UserSettingsGroup(const QString& userName);

// The settings group of one user of one shop, by their ids.
QString UserIdSettingsGroup(const QString& shopId, const QString& userId);

// The settings group that holds the signed-in user's own preferences (column layouts, ranges,
// the export folder): keyed by the user's and the shop's ids from the user information, so
// two staff with one display name keep their own and a renamed user keeps his. The first time
// a user is seen here, what is kept under the display name is copied in (keys the user already
// has stay); the name's entry stays for any other user of that name, who gets a copy in turn.
// Without ids (nobody signed in), the display name's group.
QString UserPreferencesGroup();

} // namespace Quillon
