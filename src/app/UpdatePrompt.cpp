#include "app/UpdatePrompt.h"

#include "app/Logging.h"
#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "service/SessionState.h"
#include "service/UpdateCheck.h"
#include "service/UpdateRecord.h"

#include <QDateTime>
#include <QVariant>
#include <QWidget>

namespace Quillon {

namespace {

QWidget* mainWindowOf(QWidget* owner)
{
    QWidget* mainWindow = TMainForm::instance();
    if (!mainWindow && owner)
        mainWindow = owner->window();
    return mainWindow;
}

// Said once in the main window's life, that is once per start: the home page runs the check at
// every showing, and a cashier who was told once needs no reminder at every return to it.
void SayUpdateNotDone(QWidget* owner)
{
    const char* const kSaid = "quillonUpdateNotDoneSaid";
    QWidget* mainWindow = mainWindowOf(owner);
    if (mainWindow && mainWindow->property(kSaid).toBool())
        return;
    if (mainWindow)
        mainWindow->setProperty(kSaid, true);
    TLib::Message(UpdateNotDoneText(), IMsgType::Warning, IMsgButton::Ok);
}

} // namespace

QString UpdateNotDoneText()
{
    return QStringLiteral("بروز رسانی نرم افزار انجام نشد. برنامه به کار خود ادامه می دهد.");
}

void CheckForUpdate(QWidget* owner)
{
    const UpdateCheckResult check = FetchUpdate(Session().BuildDate);
    if (check.verdict != UpdateVerdict::Newer)
        return;
    // Handing over to an updater that is missing, or that could not install this same release
    // within the last day, would only close the program: it stays open instead.
    if (UpdateRecentlyFailed(check.published, QDateTime::currentDateTimeUtc())) {
        qCInfo(lcShell) << "a newer build is published, but its update failed less than a day ago";
        SayUpdateNotDone(owner);
        return;
    }
    if (!UpdaterPresent()) {
        qCWarning(lcShell) << "a newer build is published, but the updater is missing:" << UpdaterPath();
        SayUpdateNotDone(owner);
        return;
    }
    TLib::Message(QStringLiteral("نرم افزار نیاز به بروز رسانی دارد و عملیات بصورت خودکار انجام خواهد شد"),
                  IMsgType::Warning, IMsgButton::Ok);
    RecordHandOver(check.published);
    if (!LaunchUpdater()) {
        SayUpdateNotDone(owner);
        return;
    }
    if (QWidget* mainWindow = mainWindowOf(owner))
        mainWindow->close();
}

} // namespace Quillon
