// A small program that starts as Quillon does, for the single-instance test:
//   instance_probe <scope> [stay]
// The first of the user's session prints "first", shows a window and, when a later start asks,
// prints "shown" and ends (unless "stay"). A later start prints "second: shown" when the first
// confirmed, "second: no answer" otherwise, and ends.
#include "app/SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const bool stay = argc >= 3 && qstrcmp(argv[2], "stay") == 0;
    Quillon::SingleInstance instance(Quillon::InstanceServerName(QString::fromLocal8Bit(argv[1])));
    if (!instance.claim()) {
        say(instance.askFirstToShow() ? "second: shown" : "second: no answer");
        return 0;
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("instance probe"));
    window.show();
    QObject::connect(&instance, &Quillon::SingleInstance::showRequested, &app, [&] {
        window.raise();
        window.activateWindow();
        say("shown");
        if (!stay)
            QTimer::singleShot(200, &app, &QApplication::quit);
    });
    say("first");
    QTimer::singleShot(60000, &app, &QApplication::quit); // never left behind
    return app.exec();
}
