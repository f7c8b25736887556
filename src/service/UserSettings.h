#pragma once
// The program's settings store: QSettings of "Nurvexa"/"Halvora" in the native format (the
// registry key HKCU\Software\Nurvexa\Halvora on Windows, ~/.config/Nurvexa/Halvora.conf
// elsewhere, readable by its owner alone).
#include <QSettings>
#include <QString>

namespace Quillon {

QSettings OpenSettings();

// Where the settings live in a file, makes it private (created empty first when missing);
// QSettings itself would create it readable by everyone. Nothing on Windows, where the
// settings are a registry key.
void MakeSettingsPrivate(const QString& fileName);

// The settings group that holds one signed-in user's own preferences. The name is
// percent-encoded so that no letter of it can open a subgroup or clash with the format.
QString UserSettingsGroup(const QString& userName);

} // namespace Quillon
