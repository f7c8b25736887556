#include "app/UpdatePrompt.h"

#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "service/SessionState.h"
#include "service/UpdateCheck.h"

#include <QWidget>

namespace Quillon {

void CheckForUpdate(QWidget* owner)
{
    if (FetchUpdateVerdict(Session().BuildDate) != UpdateVerdict::Newer)
        return;
    TLib::Message(QStringLiteral("نرم افزار نیاز به بروز رسانی دارد و عملیات بصورت خودکار انجام خواهد شد"),
            IMsgType::Warning, IMsgButton::Ok);
    // A missing or broken updater does not keep this build running.
    LaunchUpdater();
    QWidget* mainWindow = TMainForm::instance();
    if (!mainWindow && owner)
        mainWindow = owner->window();
    if (mainWindow)
        mainWindow->close();
}

} // namespace Quillon
