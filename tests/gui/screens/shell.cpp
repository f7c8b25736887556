// Screens of the main window (signed out and signed in), the login page in its two states,
// and the home and support pages.
#include "SignInFixture.h"
#include "app/widgets/ActionButton.h"
#include "Screens.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"
#include "pages/LoginForm.h"
#include "pages/SupportForm.h"

#include <QLineEdit>
#include <QtTest>

using namespace QuillonTest;
namespace sb = halvora::sandbox;

namespace {

// A main window of a fixed size, shown, with today's date in the status bar.
std::unique_ptr<TMainForm> shownMainWindow()
{
    auto w = std::make_unique<TMainForm>();
    Session().TodayText = u"جمعه 20 آذر 1405"_qs; // 11 December 2026
    w->setWindowState(Qt::WindowNoState);
    w->resize(1100, 720);
    w->show();
    // Polls for up to 15000 ms until the page host shows some page, so callers can ask for the
    // current page without getting null while the window is still starting.
    WaitFor([] { return Quillon::PageHost::instance().currentPage() != nullptr; }, 15000);
    return w;
}

ScreenRegistrar shell(u"main window and sign-in pages"_qs, [] {
    TempSettingsHome home;
    // The first check expects the login page, so the saved token is cleared inside the temporary
    // settings home before the window is made.
    TLib::SaveSetting(u"token"_qs, QString());
    SandboxSession s;
    {
        auto w = shownMainWindow();
        QVERIFY(qobject_cast<TLoginForm*>(Quillon::PageHost::instance().currentPage()));
        QVERIFY(QFileInfo::exists(SaveScreen(w.get(), u"main-signed-out-login"_qs)));

        auto* login = qobject_cast<TLoginForm*>(Quillon::PageHost::instance().currentPage());
        login->txtMobile->setText(QString::fromLatin1(sb::kShopUserMobile));
        // Sending the code must enable the code box; the code is then read back from the sandbox's
        // record for that mobile number instead of being typed by hand.
        login->aSendCode->trigger();
        QVERIFY(login->txtPassWord->isEnabled());
        login->txtPassWord->setText(QString::fromStdString(s.sandbox.lastCodeFor(sb::kShopUserMobile)));
        QVERIFY(QFileInfo::exists(SaveScreen(login, u"login-code-entry"_qs)));
        // After a successful sign-in the page host has to show the main menu form, which the next
        // check requires.
        login->aLogin->trigger();
        QVERIFY(qobject_cast<TMainMenuForm*>(Quillon::PageHost::instance().currentPage()));
        QVERIFY(QFileInfo::exists(SaveScreen(w.get(), u"main-signed-in-home"_qs)));
        TLib::Show<TSupportForm>();
        QVERIFY(QFileInfo::exists(SaveScreen(w.get(), u"main-signed-in-support"_qs)));
        // From here each page is shown through TLib::Show and saved as the page alone, next to the
        // whole-window pictures taken above.
        TLib::Show<TLoginForm>();
        QVERIFY(QFileInfo::exists(SaveScreen(Quillon::PageHost::instance().currentPage(), u"login-number-entry"_qs)));
        TLib::Show<TMainMenuForm>();
        QVERIFY(QFileInfo::exists(SaveScreen(Quillon::PageHost::instance().currentPage(), u"home-page"_qs)));
        TLib::Show<TSupportForm>();
        QVERIFY(QFileInfo::exists(SaveScreen(Quillon::PageHost::instance().currentPage(), u"support-page"_qs)));
    }
    // Runs the deletes queued with deleteLater while the window was torn down, so those objects go
    // away while the sandbox session and temporary settings home still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
});

} // namespace
