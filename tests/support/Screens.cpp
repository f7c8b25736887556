/*
 * Collects named screen renderers that static ScreenRegistrar objects add, and saves a laid-out
 * widget as a PNG under the screens output folder.
 */
#include "Screens.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QPixmap>

namespace QuillonTest {

std::vector<ScreenCase>& ScreenCases()
{
    // Function-local, so registrars in any file may add cases before main regardless of
    // initialisation order.
    static std::vector<ScreenCase> cases;
    return cases;
}

ScreenRegistrar::ScreenRegistrar(const QString& name, std::function<void()> render)
{
    ScreenCases().push_back({name, std::move(render)});
}

QString SaveScreen(QWidget* widget, const QString& name)
{
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    QApplication::processEvents();
    const QString path = OutputDir(QStringLiteral("screens")) + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace QuillonTest
