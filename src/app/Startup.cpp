#include "app/Startup.h"
#include "app/CrashHandler.h"
#include "app/Diagnostics.h"
#include "app/DimmerForm.h"
#include "app/ErrorReport.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "app/PleaseWaitForm.h"
#include "app/QuillonApplication.h"
#include "app/Logging.h"
#include "app/SingleInstance.h"
#include "app/SplashForm.h"
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "BuildConfig.h"
#include "service/HttpTransport.h"
#include "service/LogFile.h"
#include "service/SessionState.h"

#include <QSysInfo>
#include <QTimer>

#include <memory>

namespace Quillon {

void ConfigureApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Nurvexa"));
    QCoreApplication::setApplicationName(QStringLiteral("Halvora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    LoadBundledFonts();
    // A build made for a local service trusts that service's own certificate authority too;
    // verification itself stays on.
    if (const QString ca = QStringLiteral(HALVORA_CA_FILE); !ca.isEmpty())
        SetExtraCaCertificates(ca);
}

TMainForm* PrepareMainWindow(const QDateTime& now)
{
    auto* mainWindow = new TMainForm; // its creation handler sets BuildDate
    ModalDimmer::instance().setTarget(mainWindow);
    CreatePleaseWait();
    auto splash = std::make_unique<TSplashForm>();

    Session().TodayDate = SolarUtl::SolarDateString(now);
    Session().TodayText = TLib::DateToStringDate(now);

    const bool dimOnModal = Session().DimOnModal;
    Session().DimOnModal = false;
    splash->exec(); // returns when the preparation thread closes the splash
    splash.reset();
    Session().DimOnModal = dimOnModal;
    return mainWindow;
}

int RunStartup(int argc, char** argv)
{
    QuillonApplication app(argc, argv);
    ConfigureApplication();
    // One program per user session: a second start brings the first one's window forward.
    SingleInstance instance;
    if (!instance.claim()) {
        const bool shown = instance.askFirstToShow();
        qCInfo(lcShell) << "already running; its window was" << (shown ? "brought to the front" : "not reached");
        if (!shown)
            TLib::Message(QStringLiteral("برنامه هم‌اکنون باز است ولی پنجره آن پاسخ نداد؛ لطفاً چند لحظه صبر کنید "
                                         "و آن را از نوار وظیفه باز کنید."),
                          IMsgType::Warning, IMsgButton::Ok);
        return 0;
    }
    if (!InstallLogFile(DefaultLogFolder()))
        qCWarning(lcShell) << "no log file in" << DefaultLogFolder();
    InstallCrashHandler(LogFolder(), ReleaseText());
    qCInfo(lcShell) << "started:" << ReleaseText() << "on" << QSysInfo::prettyProductName() << "with Qt" << qVersion();

    std::unique_ptr<TMainForm> mainWindow(PrepareMainWindow());
    TMainForm* window = mainWindow.get();
    QObject::connect(&instance, &SingleInstance::showRequested, window, [window] {
        if (!window->isVisible())
            return; // still starting: the splash is in front
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->raise();
        window->activateWindow();
    });
    mainWindow->show();
    // After a crash the time before: one question, offering the diagnostics archive.
    QTimer::singleShot(0, window, [window] { OfferCrashReportAtStart(window); });
    const int code = app.exec();
    qCInfo(lcShell) << "ended with" << code;
    RemoveLogFile();
    return code;
}

} // namespace Quillon
