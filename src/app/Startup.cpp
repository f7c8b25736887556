#include "app/Startup.h"
#include "app/DimmerForm.h"
#include "app/ErrorReport.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/PleaseWaitForm.h"
#include "app/QuillonApplication.h"
#include "app/SplashForm.h"
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "BuildConfig.h"
#include "service/HttpTransport.h"
#include "service/SessionState.h"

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
    std::unique_ptr<TMainForm> mainWindow(PrepareMainWindow());
    mainWindow->show();
    return app.exec();
}

} // namespace Quillon
