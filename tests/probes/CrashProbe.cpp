// A stand-in for Quillon that crashes on purpose, for the crash test (the program itself
// carries no way to crash). Two modes:
//   crash_probe crash <log folder> segv|abort   installs the program's crash handler, then dies
//   crash_probe start <log folder> <settings>   does what the program does at start-up after the
//                                              main window shows, answering "no" to a question;
//                                              prints "asked: <text>" or "not asked"
#include "DialogAnswerer.h"
#include "app/CrashHandler.h"
#include "app/Diagnostics.h"
#include "service/LogFile.h"

#include <QApplication>
#include <QSettings>
#include <QTextStream>

#include <csignal>
#include <cstdint>
#include <cstdlib>

namespace {

// A store to an address that is never mapped; the sanitizers are kept away from it so that the
// hardware fault is what happens.
__attribute__((noinline, no_sanitize("address", "undefined"))) void faultingStore()
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(std::uintptr_t(16));
    *nowhere = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "crash") == 0) {
        QCoreApplication app(argc, argv);
        Quillon::InstallCrashHandler(QString::fromLocal8Bit(argv[2]), QStringLiteral("crash probe 1.0"));
        if (qstrcmp(argv[3], "abort") == 0)
            std::abort();
        faultingStore();
        return 0;
    }
    if (argc >= 4 && qstrcmp(argv[1], "start") == 0) {
        QApplication app(argc, argv);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[3]));
        Quillon::InstallLogFile(QString::fromLocal8Bit(argv[2]));
        QuillonTest::DialogAnswerer answerer;
        answerer.answer(QStringLiteral("خیر"));
        const bool asked = Quillon::OfferCrashReportAtStart(nullptr);
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        out << (asked && !answerer.answered().isEmpty()
                    ? QStringLiteral("asked: ") + answerer.answered().first().message
                    : QStringLiteral("not asked"))
            << '\n';
        Quillon::RemoveLogFile();
        return 0;
    }
    return 2;
}
