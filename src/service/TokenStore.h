#pragma once
// The per-user store of the scrambled refresh token: QSettings of "Nurvexa"/"Halvora" (the
// registry key HKCU\Software\Nurvexa\Halvora on Windows, ~/.config/Nurvexa/Halvora.conf
// elsewhere, readable by its owner alone), and the keyed transformation that scrambles it.
#include <QString>

namespace TLib {

// The text value `strVarName`, or empty text when it is missing, is not text, or cannot be read.
QString GetSetting(const QString& strVarName);

// Writes `strValue` as the text value `strVarName`. A failed write throws QuillonError.
void SaveSetting(const QString& strVarName, const QString& strValue);

// Scrambles `S` with the key "kobultas", one character for each character. Each character keeps
// its band (below 32 unchanged, 32-63, 64-8363, 8364 and above), so for ASCII text the result
// is ASCII text and transforming it again gives the input back. Characters of 128 and above
// keep only their low byte; result bytes of 128 and above become Latin-1 characters.
QString Code(const QString& S);
QString Decode(const QString& S);

} // namespace TLib
