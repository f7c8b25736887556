// The main window and the page host, driven offscreen against the sandbox service: the
// session restore, the two side-bar views, log-out, the page host's fresh pages, captions,
// Esc and show-handler errors, and the typed-letter mapping inside pages.
#include "SignInFixture.h"
#include "app/widgets/ActionButton.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"
#include "app/DimmerForm.h"
#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"
#include "pages/LoginForm.h"
#include "pages/SupportForm.h"
#include "service/BuildInfo.h"
#include "service/QuillonError.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using QuillonTest::DialogAnswerer;
using QuillonTest::SandboxSession;
namespace sb = halvora::sandbox;

namespace {

// Shorthand for the page host's current page; it is null until the main window has placed its
// first page, which openMainWindow polls for.
Quillon::TPageForm* current() { return Quillon::PageHost::instance().currentPage(); }

// A page that counts its show handler runs and can fail in it or open another page from it.
class TProbeForm : public Quillon::TPageForm {
public:
    // Counts FormShow runs over all probe instances. It is static, so it outlives each page, and
    // init() sets it back to zero before every test.
    static inline int shows = 0;
    // Read inside FormShow. It is static, so a test sets it before TLib::Show creates the page
    // whose show handler must fail.
    static inline bool failOnShow = false;
    // Static like the other flags, so it applies to the page that TLib::Show is about to create.
    // The page then opens the home page from its own show handler.
    static inline bool openHomeOnShow = false;
    // The caption set here is what the tests later read back as the main window's first tab text.
    // The single line edit named probeEdit is the target of the typing and fresh-page checks.
    explicit TProbeForm(QWidget* parent = nullptr) : Quillon::TPageForm(parent)
    {
        setCaption(u"صفحه آزمایشی"_qs);
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(u"probeEdit"_qs);
        layout->addWidget(edit);
    }
    // Parented to the form, so it goes away with the page; a replaced page's edit cannot leak its
    // text into the next instance.
    QLineEdit* edit = nullptr;

protected:
    // The steps run in a fixed order: count, then maybe open home, then maybe throw. A failing
    // show is therefore still counted, and opening home happens while this page is the one being
    // shown.
    void FormShow() override
    {
        ++shows;
        // Replaces this page with the home page before its own show handler has returned;
        // showHandlerMayOpenAnotherPage checks the host copes with that.
        if (openHomeOnShow)
            TLib::Show<TMainMenuForm>();
        // Escapes from the show handler into the page host.
        // showHandlerErrorIsReportedAndThePageStays expects one dialog, with this page still
        // current and visible.
        if (failOnShow)
            throw Quillon::QuillonError(u"خطای آزمایشی در نمایش صفحه"_qs);
    }
};

// Sends one click per character with Qt::Key_unknown and the character as the event text. The
// receiving widget sees only the text, which is the path the page's letter mapping must handle for
// letters that have no key code.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Every test builds its own main window over a sandbox session made in init(). cleanup() tears
// down the window first, then the pages pending deletion, and only then the session.
class TestMainWindow : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;
    // Recreated for each test in init() and released in cleanup() after the window.
    std::unique_ptr<SandboxSession> m_s;
    // Held here so cleanup() and the log-out test can destroy the window at a chosen moment.
    std::unique_ptr<TMainForm> m_w;

    // A shown main window whose first page has been placed.
    TMainForm* openMainWindow()
    {
        // Assigning a new window destroys any window the member still holds before the new one is
        // stored.
        m_w = std::make_unique<TMainForm>();
        m_w->show();
        // The first page can come after show() returns, for example after the session-restore
        // requests, so the wait polls current() with a 15000 limit instead of assuming it is
        // already there.
        QuillonTest::WaitFor([] { return current() != nullptr; }, 15000);
        return m_w.get();
    }

private slots:
    // Tests destroy and recreate the main window. Without this, closing the last window would make
    // Qt quit the application in the middle of the run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        // An empty stored token makes each test start signed out, unless it stores a refresh token
        // itself afterwards.
        TLib::SaveSetting(u"token"_qs, QString());
        // The probe statics are reset alongside the session because they keep their values across
        // pages and tests.
        m_s = std::make_unique<SandboxSession>();
        TProbeForm::shows = 0;
        TProbeForm::failOnShow = false;
        TProbeForm::openHomeOnShow = false;
    }
    void cleanup()
    {
        // Destroys the window, then delivers the pending deferred deletions so that pages
        // scheduled with deleteLater are gone before the session is released.
        m_w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_s.reset();
    }

    // With no token there is nothing to restore: no dialog appears, no account request goes out,
    // and the login page is the first page.
    void startsSignedOutOnTheLoginPage()
    {
        DialogAnswerer answerer;
        TMainForm* w = openMainWindow();
        QVERIFY(qobject_cast<TLoginForm*>(current()));
        QCOMPARE(answerer.answered().size(), 0);
        QCOMPARE(m_s->accountRequests(), 0);
        QCOMPARE(w->MainControl->tabText(0), u"ورود كاربر"_qs);
        // The title and the software label both end with the session's build date, which is itself
        // checked against TLib::getDateBuild just below.
        QCOMPARE(w->windowTitle(), u"Halvora System - Ver."_qs + Session().BuildDate);
        QCOMPARE(w->SoftwareLabel->text(), u"نرم افزار Halvora  - نسخه "_qs + Session().BuildDate);
        QCOMPARE(Session().BuildDate, TLib::getDateBuild());
        // Signed out, every one of the eight actions is disabled; the object name in the failure
        // message shows which one was not.
        for (QAction* a : w->ActionList1)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(w->ActionList1.size(), 8);
        QVERIFY(!w->LogoutButton->isEnabled());
        QVERIFY(w->Image3->isVisible() && !w->Image15->isVisible());
        QCOMPARE(w->UserLable->text(), u"كاربري وارد نشده است"_qs);
        QCOMPARE(w->UserPane->text(), u"کاربری وارد نشده است"_qs);
        QVERIFY(w->Clock->text().startsWith(u"ساعت : "_qs));
        // ClockText pads each field to two digits: 9:05:03 becomes "09:05:03" after the fixed
        // prefix.
        QCOMPARE(TMainForm::ClockText(QTime(9, 5, 3)), u"ساعت : 09:05:03"_qs);
        QCOMPARE(w->DatePane->text(), u" امروز : "_qs + Session().TodayText);
        QCOMPARE(w->LogoutButton->text(), u"خروج كاربرفعال"_qs);
        QCOMPARE(w->findChild<QLabel*>(u"UserGroupTitle"_qs)->text(), u"اطلاعات كاربري"_qs);
        // The menu carries seven of the eight actions, in order, not the cash receipts list; the
        // day's report follows the final orders.
        const QList<QAction*> menu = {w->aRezerveNew, w->aNewOrder, w->aProductList, w->aRezerveList,
                                      w->aOrderList, w->aDayReport, w->aPayRequest, w->aSupport};
        // aDayReport stays in the menu while it is disabled; only its enabled state follows the
        // sign-in.
        QVERIFY(!w->aDayReport->isEnabled());
        // Compares the whole action list, so both the order and the membership of the top menu are
        // fixed by this list.
        QCOMPARE(w->MainTopMenu->actions(), menu);
    }

    void sideBarHotSpotCollapsesAndRestores()
    {
        TMainForm* w = openMainWindow();
        // Handle 1 is the bar between the side bar and the page area; a splitter's handle 0 is
        // never shown.
        QSplitterHandle* bar = w->MainSplitter->handle(1);
        // The starting width is kept so the second click can be checked to give back exactly that
        // width, not just some nonzero one.
        const int width = w->MainSplitter->sizes().first();
        QVERIFY(width > 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
        QCOMPARE(w->MainSplitter->sizes().first(), 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
        QCOMPARE(w->MainSplitter->sizes().first(), width);
        // Away from the hot spot the bar does nothing: it cannot be dragged.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(3, 2));
        QTest::mouseMove(bar, QPoint(60, 2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 2));
        QCOMPARE(w->MainSplitter->sizes().first(), width);
    }

    void restoresTheStoredSession()
    {
        // A stored refresh token for the shop user is what the window's start-up restore looks
        // for.
        QVERIFY(m_s->storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        // Clearing here limits the counts below to start-up alone: exactly one access-token
        // request and one user-information request.
        m_s->sandbox.clearRequests();
        DialogAnswerer answerer;
        TMainForm* w = openMainWindow();
        QVERIFY(qobject_cast<TMainMenuForm*>(current()));
        QCOMPARE(answerer.answered().size(), 0);
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1);
        QCOMPARE(m_s->count("POST", "GetUserInfo"), 1);
        QCOMPARE(w->MainControl->tabText(0), u"صفحه اصلي"_qs);
        // Signed in, every action is enabled, which is the reverse of the signed-out test.
        QVERIFY(w->isSignedInView());
        for (QAction* a : w->ActionList1)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(w->UserLable->text(), Session().UserName);
        QCOMPARE(w->Label3->text(), Session().ShopName);
        QVERIFY(!Session().UserName.isEmpty());
        // The status bar names the signed-in user (not the fixed signed-out text).
        QCOMPARE(w->UserPane->text(), Session().UserName);
        // The two images swap visibility between the signed-out and the signed-in views.
        QVERIFY(!w->Image3->isVisible() && w->Image15->isVisible());
    }

    // Each row names an action, either on the main window or, with a "home:" prefix, on the home
    // page, together with its expected caption and the class name of the page it opens.
    void actionsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::newRow("aRezerveNew") << u"aRezerveNew"_qs << u"ثبت کد سفارش"_qs << u"TRezerveNewForm"_qs;
        QTest::newRow("aNewOrder") << u"aNewOrder"_qs << u"ثبت سفارش جدید"_qs << u"TOrderNewForm"_qs;
        QTest::newRow("aProductList") << u"aProductList"_qs << u"لیست محصولات"_qs << u"TProductListForm"_qs;
        QTest::newRow("aRezerveList") << u"aRezerveList"_qs << u"سفارشات رزرو"_qs << u"TRezerveListForm"_qs;
        QTest::newRow("aOrderList") << u"aOrderList"_qs << u"سفارشات قطعی"_qs << u"TOrderListForm"_qs;
        QTest::newRow("aCashList") << u"aCashList"_qs << u"دریافت نقدی"_qs << u"TCashListForm"_qs;
        QTest::newRow("aSupport") << u"aSupport"_qs << u"پشتیبانی سامانه"_qs << u"TSupportForm"_qs;
        QTest::newRow("aDayReport") << u"aDayReport"_qs << u"گزارش روز"_qs << u"TDayReportForm"_qs;
        QTest::newRow("home: aNewOrder") << u"home:aNewOrder"_qs << u"ثبت سفارش جدید"_qs << u"TOrderNewForm"_qs;
        QTest::newRow("home: aRezerveNew") << u"home:aRezerveNew"_qs << u"ثبت کد سفارش"_qs << u"TRezerveNewForm"_qs;
    }
    void actionsOpenTheirPages()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QString, page);
        QVERIFY(m_s->storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        TMainForm* w = openMainWindow();
        QVERIFY(w->isSignedInView());
        QAction* a = nullptr;
        // The prefix is five characters long, so "home:aNewOrder" gives "aNewOrder" to look up
        // among the home page's children.
        if (action.startsWith(u"home:"_qs)) {
            auto* home = qobject_cast<TMainMenuForm*>(current());
            QVERIFY(home);
            a = home->findChild<QAction*>(action.mid(5));
        } else {
            a = w->findChild<QAction*>(action);
        }
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        DialogAnswerer answerer; // a page that fails to load reports it; the test goes on
        a->trigger();
        // Compared by the class name from the meta-object, so one test body covers every page
        // class in the data table.
        QCOMPARE(QString::fromLatin1(current()->metaObject()->className()), page);
        // Whatever page was placed, the main window's tab shows its caption.
        QCOMPARE(w->MainControl->tabText(0), current()->caption());
    }

    // network false forces the offline state; failPath names the operation made to fail; message
    // is the expected error dialog text. An empty message selects a malformed 200 answer whose
    // error is only logged.
    void restoreFailures_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("failPath");
        QTest::addColumn<QString>("message");
        QTest::newRow("no network") << false << QString() << u"اتصال اینترنت برقرار نیست."_qs;
        QTest::newRow("refresh token refused") << true << u"GetAccessToken"_qs
                                               << u"خطای سرور: کد 401 - Unauthorized"_qs;
        QTest::newRow("user information fails") << true << u"GetUserInfo"_qs
                                                << u"خطای سرور: کد 500 - Internal Server Error"_qs;
        // An answer whose user id is no number raises inside the restore: swallowed, no message.
        QTest::newRow("error during the restore") << true << u"GetUserInfo"_qs << QString();
    }
    void restoreFailures()
    {
        QFETCH(bool, network);
        QFETCH(QString, failPath);
        QFETCH(QString, message);
        QVERIFY(m_s->storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        m_s->sandbox.clearRequests();
        // With no message, GetUserInfo answers 200 with userId "12a". Otherwise a named path fails
        // with 401 when it contains "Access" and 500 if not; the offline row has no path and
        // injects nothing.
        if (message.isEmpty())
            m_s->sandbox.failNext(failPath.toStdString(), 200, {}, R"({"shop":true,"name":"x","shopName":"y","userId":"12a","shopId":1})");
        else if (!failPath.isEmpty())
            m_s->sandbox.failNext(failPath.toStdString(), failPath.contains(u"Access"_qs) ? 401 : 500);
        // With no network the update check of the login page sends nothing either.
        Quillon::ForceNetworkState(network ? std::optional<bool>() : std::optional<bool>(false));
        DialogAnswerer answerer;
        // Only rows that expect a dialog queue an answer for it; the other rows expect none at
        // all.
        if (!message.isEmpty())
            answerer.answer(u"bitbtn1"_qs);
        // Started before the window opens, so the restore's log lines fall inside the capture.
        QuillonTest::LogCapture log;
        TMainForm* w = openMainWindow();
        QVERIFY(qobject_cast<TLoginForm*>(current()));
        // The error kept off the screen still reaches the log, with its message.
        const QStringList swallowed = log.texts(u"quillon.shell"_qs).filter(u"session not restored"_qs);
        // The malformed answer yields exactly one "session not restored" line under quillon.shell;
        // the rows that show a dialog log none.
        QCOMPARE(swallowed.size(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QVERIFY2(swallowed.first().contains(u"12a"_qs), qPrintable(swallowed.first()));
        QCOMPARE(answerer.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // No dialog may appear beyond the single queued one.
        QCOMPARE(answerer.unexpected(), 0);
        if (!message.isEmpty())
            QCOMPARE(answerer.answered().first().kind, u"Error"_qs);
        QVERIFY(!w->isSignedInView());
        // Offline, not even the restore attempt reaches the account service.
        if (!network)
            QCOMPARE(m_s->accountRequests(), 0);
    }

    void logoutShowsTheLoginPageAndForgetsTheToken()
    {
        QVERIFY(m_s->storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        TMainForm* w = openMainWindow();
        QVERIFY(w->isSignedInView());
        // Cleared after sign-in, so the zero count below shows that logging out sends no account
        // request.
        m_s->sandbox.clearRequests();
        QTest::mouseClick(w->LogoutButton, Qt::LeftButton);
        QVERIFY(qobject_cast<TLoginForm*>(current()));
        QCOMPARE(m_s->accountRequests(), 0);
        QVERIFY(!w->isSignedInView());
        for (QAction* a : w->ActionList1)
            QVERIFY(!a->isEnabled());
        QCOMPARE(w->UserLable->text(), u"کاربری وارد نشده است"_qs);
        QCOMPARE(w->Label3->text(), u"نامشخص"_qs);
        QCOMPARE(w->UserPane->text(), u"کاربری وارد نشده است"_qs);
        // The stored token is emptied, which is why the next start below sends no request.
        QCOMPARE(TLib::GetSetting(u"token"_qs), QString());

        // The next start goes straight to the login page.
        m_w.reset();
        // A fresh answerer records only the dialogs of the second start.
        DialogAnswerer answerer;
        openMainWindow();
        QVERIFY(qobject_cast<TLoginForm*>(current()));
        QCOMPARE(answerer.answered().size(), 0);
        QCOMPARE(m_s->accountRequests(), 0);
    }

    void showCreatesAFreshPageEveryTime()
    {
        TMainForm* w = openMainWindow();
        // Text is put into the first page so the second page's empty edit proves it is a new
        // instance rather than the old page shown again.
        TProbeForm* first = TLib::Show<TProbeForm>();
        first->edit->setText(u"typed"_qs);
        // The guard becomes null once the page is deleted, which lets the test watch the deferred
        // deletion happen.
        QPointer<TProbeForm> firstGuard(first);
        TProbeForm* second = TLib::Show<TProbeForm>();
        QVERIFY(second != first);
        QCOMPARE(TProbeForm::shows, 2);
        QCOMPARE(current(), second);
        QCOMPARE(second->edit->text(), QString());
        // The replaced page leaves the view at once and goes when the event loop runs.
        QVERIFY(firstGuard && !firstGuard->isVisible());
        // Delivering the pending deferred deletions destroys the replaced page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!firstGuard);
        // Only the current page remains under the tab sheet after the deletion.
        QCOMPARE(w->TabSheet1->findChildren<Quillon::TPageForm*>().size(), 1);
        QCOMPARE(w->MainControl->tabText(0), u"صفحه آزمایشی"_qs);
        // The tab text follows each newly shown page's caption, for a built-in page as well as for
        // the probe.
        TLib::Show<TSupportForm>();
        QCOMPARE(w->MainControl->tabText(0), u"پشتیبانی سامانه"_qs);
        TLib::Show<TMainMenuForm>();
        QCOMPARE(w->MainControl->tabText(0), u"صفحه اصلي"_qs);
    }

    void escapeReturnsToTheHomePage()
    {
        TMainForm* w = openMainWindow();
        // Window shortcuts such as Esc fire only in the active window, so the test waits for
        // activation first.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* support = TLib::Show<TSupportForm>();
        // A page with a return button is one that Esc acts on.
        QVERIFY(support->returnButton());
        QTest::keyClick(support->Button1, Qt::Key_Escape);
        // QTRY polls because the switch to the home page may happen through the event loop after
        // the key event returns.
        QTRY_VERIFY(qobject_cast<TMainMenuForm*>(current()));
        QCOMPARE(w->MainControl->tabText(0), u"صفحه اصلي"_qs);
        // The home page has no return button: Esc leaves it where it is.
        Quillon::TPageForm* home = current();
        QTest::keyClick(home, Qt::Key_Escape);
        QCOMPARE(current(), home);
    }

    void showHandlerErrorIsReportedAndThePageStays()
    {
        TMainForm* w = openMainWindow();
        TProbeForm::failOnShow = true;
        // Queued before Show, because Show runs FormShow at once and the error dialog would
        // otherwise block the test.
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        TProbeForm* page = TLib::Show<TProbeForm>();
        QCOMPARE(answerer.texts().size(), 1);
        // A prefix match leaves room for text the report adds after the thrown message.
        QVERIFY2(answerer.texts().first().startsWith(u"خطای آزمایشی در نمایش صفحه"_qs), qPrintable(answerer.texts().first()));
        QCOMPARE(current(), page);
        QVERIFY(page->isVisible());
        QCOMPARE(w->MainControl->tabText(0), u"صفحه آزمایشی"_qs);
    }

    void showHandlerMayOpenAnotherPage()
    {
        TMainForm* w = openMainWindow();
        TProbeForm::openHomeOnShow = true;
        // The guard shows whether the probe, replaced from inside its own show handler, is deleted
        // later.
        QPointer<TProbeForm> probe = TLib::Show<TProbeForm>();
        QVERIFY(qobject_cast<TMainMenuForm*>(current()));
        QCOMPARE(w->MainControl->tabText(0), u"صفحه اصلي"_qs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!probe);
        // After the deferred deletions only the home page is left under the tab sheet.
        QCOMPARE(w->TabSheet1->findChildren<Quillon::TPageForm*>().size(), 1);
    }

    void modalDialogDimsTheMainWindow()
    {
        TMainForm* w = openMainWindow();
        bool dimmed = false;
        DialogAnswerer answerer;
        // The dimmer is checked inside the callback, while the modal dialog is still open; after
        // the dialog closes it must be hidden again.
        answerer.answer(u"bitbtn1"_qs, [&](QWidget*) {
            TDimmerForm* dimmer = Quillon::ModalDimmer::instance().dimmer();
            // Its place follows the window manager's placing of the main window; its size
            // is the main window's.
            dimmed = dimmer && dimmer->isVisible() && dimmer->size() == w->size();
        });
        // Blocks until the answerer presses bitbtn1, which first runs the callback above.
        TLib::Message(u"پیام"_qs, IMsgType::Information, IMsgButton::Ok);
        QVERIFY(dimmed);
        QVERIFY(!Quillon::ModalDimmer::instance().dimmer()->isVisible());
    }

    void pageRegistryRunsByName()
    {
        openMainWindow();
        // An unknown name returns false; a registered name returns true and places that page.
        QVERIFY(!Quillon::PageRegistry::run(u"TNoSuchForm"_qs));
        QVERIFY(Quillon::PageRegistry::run(u"TSupportForm"_qs));
        QVERIFY(qobject_cast<TSupportForm*>(current()));
    }

    // The first two code points typed are replaced by the two the test expects, while the ASCII
    // letter passes through unchanged.
    void typedLettersAreMappedInPages()
    {
        TMainForm* w = openMainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        TProbeForm* page = TLib::Show<TProbeForm>();
        // The edit gets focus as it would when a user types into it.
        page->edit->setFocus();
        typeText(page->edit, u"\u06CC\u06A9a"_qs);
        QCOMPARE(page->edit->text(), u"\u064A\u0643a"_qs);
    }

    void supportPageContact()
    {
        const QString text = TSupportForm::ContactText();
        // Splitting on '\n' gives seven parts: text at indexes 0, 2, 4 and 6 and empty parts
        // between them.
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), 7); // four lines with empty lines between them
        QVERIFY(lines[0].startsWith(u"دفتر مرکزی :"_qs));
        QVERIFY(lines[1].isEmpty());
        QVERIFY(lines[2].startsWith(u"تلفن:"_qs));
        QVERIFY(lines[4].startsWith(u"همراه پشتیبانی :"_qs));
        // The support mobile line holds a " - " separator.
        QVERIFY(lines[4].contains(u" - "_qs));
        QVERIFY(lines[6].startsWith(u"پست الکترونیک :"_qs));

        // On the page the lines sit at the right edge, in the right-to-left layout too.
        QWidget area;
        // The page inherits the area's right-to-left direction. visualAlignment then turns a
        // non-absolute AlignLeft into AlignRight, so the check passes either for that or for an
        // absolute right alignment.
        area.setLayoutDirection(Qt::RightToLeft);
        // Parented to the stack widget, so the page is destroyed with it at the end of the test.
        auto* page = new TSupportForm(&area);
        const Qt::Alignment shown = QStyle::visualAlignment(page->ContactLabel->layoutDirection(),
                                                            page->ContactLabel->alignment());
        QVERIFY(shown & Qt::AlignRight);
    }

    void formsSpecifiedInTahomaUseItOrTheBundledFont()
    {
        // Whether the named family is installed decides which of the two outcomes is expected.
        const bool tahoma = QFontDatabase::families().contains(u"Tahoma"_qs, Qt::CaseInsensitive);
        const QFont font = openMainWindow()->font();
        QCOMPARE(font.pointSize(), 8);
        // The family equals the named one exactly when it is installed; otherwise it must be the
        // bundled family checked below.
        QCOMPARE(font.family() == u"Tahoma"_qs, tahoma);
        if (!tahoma)
            QVERIFY2(font.family().startsWith(u"Vazirmatn"_qs), qPrintable(font.family()));
    }
};

// Creates the application and runs the private slots in order, with init() before and cleanup()
// after each test function.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
