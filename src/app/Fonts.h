#pragma once
// Fonts: the families the screens name (Tahoma, B Titr, B Lotus, ...) are used when installed;
// otherwise the bundled Vazirmatn stands in.
#include <QFont>
#include <QString>

namespace Quillon {
// Registers the bundled fonts (once) and sets the application's default font.
void LoadBundledFonts();
// A font of the named family if installed, else Vazirmatn; size in points, or pixels when px.
QFont UiFont(const QString& family, int size, bool bold = false, bool px = false);
}
