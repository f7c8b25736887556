#pragma once
// The diagnostics archive a shop sends to the support desk: one ZIP file with the log files, the
// crash reports, a description of the program and the computer, and the settings with every
// secret left out. It is built in memory and saved whole or not at all (SafeSave), so a full
// disk never leaves half an archive under the chosen name.
#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace Quillon {

// One entry made from text held in memory ("about.txt").
struct ArchiveText {
    QString name;
    QByteArray data;
};

struct DiagnosticsContent {
    QStringList logFiles; // stored under logs/
    QStringList crashFiles; // stored under crashes/ (text reports, and minidumps when agreed)
    QList<ArchiveText> texts; // stored at the top
};

// Whether a settings key may hold a secret (a token, a code, a password, a key): such a key is
// never written into the archive. Judged on every part of the key, without regard to case, so
// keys added later under such names stay out as well.
bool IsSecretSettingKey(const QString& key);

// Every setting as "key = value" lines, sorted, the secret ones left out.
QByteArray SettingsWithoutSecrets(QSettings& settings);

// The archive's bytes: the files in the order given (a file that cannot be read is named in
// missing.txt instead), then the texts. Empty when the archive could not be made.
QByteArray BuildDiagnosticsArchive(const DiagnosticsContent& content);

// Saves the archive at target with the safe-save rules. Empty on success, else the user's
// message (which file, what failed, that a previous file of that name was kept).
QString SaveDiagnosticsArchive(const QString& target, const DiagnosticsContent& content);

} // namespace Quillon
