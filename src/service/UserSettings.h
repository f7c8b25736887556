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

// The settings group that holds one signed-in user's own preferences. The name is
// percent-encoded so that no letter of it can open a subgroup or clash with the format.
QString UserSettingsGroup(const QString& userName);

} // namespace Quillon
