/*
 * Resolves the fonts the screens ask for. A named family is used when the font database lists it;
 * otherwise the family registered from the bundled font files is used. That family is worked out
 * once and also becomes the application's 9-point default.
 */
#include "app/Fonts.h"

#include <QApplication>
#include <QFontDatabase>

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in a static library.
static void initQuillonResources() { Q_INIT_RESOURCE(quillon); }

namespace Quillon {

namespace {
QString bundledFamily()
{
    // Computed once, on the first call. The family comes from the first file that registers, and
    // the fixed name stands in when neither file does.
    static const QString family = [] {
        initQuillonResources();
        QString name;
        for (const char* file : {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0 && name.isEmpty())
                name = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return name.isEmpty() ? QStringLiteral("Vazirmatn") : name;
    }();
    return family;
}
} // namespace

void LoadBundledFonts()
{
    QFont base(bundledFamily());
    base.setPointSize(9);
    QApplication::setFont(base);
}

QFont UiFont(const QString& family, int size, bool bold, bool px)
{
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    QFont font(installed ? family : bundledFamily());
    if (px)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    font.setBold(bold);
    return font;
}

} // namespace Quillon
