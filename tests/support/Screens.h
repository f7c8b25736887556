#pragma once
// The screens test: every area registers functions that build its windows in their main states
// and save them as PNG files for a person to look at.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace QuillonTest {

struct ScreenCase {
    QString name;
    std::function<void()> render;
};

std::vector<ScreenCase>& ScreenCases();

// Registers a case at static-initialisation time:
//   static ScreenRegistrar reg(u"splash"_qs, [] { ... SaveScreen(widget, u"splash"_qs); });
struct ScreenRegistrar {
    ScreenRegistrar(const QString& name, std::function<void()> render);
};

// Lays out, paints and saves a window (or any widget) as <screens dir>/<name>.png; returns the path.
QString SaveScreen(QWidget* widget, const QString& name);

} // namespace QuillonTest
