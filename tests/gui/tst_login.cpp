// The login page driven through its real widgets against the sandbox service: sign-in from an
// empty settings home, input checks, the two states, failures and their messages.
#include "SignInFixture.h"
#include "app/widgets/ActionButton.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"
#include "pages/LoginForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

using QuillonTest::DialogAnswerer;
using QuillonTest::SandboxSession;
namespace sb = halvora::sandbox;

namespace {
// Returns whatever page the shared page host shows, so a test sees the page switches the
// application makes on its own.
Quillon::TPageForm* current() { return Quillon::PageHost::instance().currentPage(); }
// Null whenever the current page is not a login form; init polls this until the login page
// appears.
TLoginForm* loginPage() { return qobject_cast<TLoginForm*>(current()); }
// The mobile number the sandbox treats as a shop user, as a QString for typing into the mobile
// box.
const QString kShopUser = QString::fromLatin1(sb::kShopUserMobile);

// Types the text as real key events, so the box's own input handling runs as it would for a user.
void typeInto(QLineEdit* edit, const QString& text)
{
    // Focus comes first so the key clicks land in this box.
    edit->setFocus();
    QTest::keyClicks(edit, text);
}
} // namespace

// Each test gets a fresh sandbox session and main window from init and loses both in cleanup,
// while m_home lives for the whole run, so a token stored by one start is still there for a second
// start inside the same test.
class TestLogin : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;
    // The sandbox the app talks to; it records requests and hands out the one-time codes that
    // tests read back.
    std::unique_ptr<SandboxSession> m_s;
    std::unique_ptr<TMainForm> m_w;

private slots:
    // Keeps the application running when the main window is destroyed between tests.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        // An empty token before each start means the app cannot sign in by itself and must show
        // the login page.
        TLib::SaveSetting(u"token"_qs, QString());
        m_s = std::make_unique<SandboxSession>();
        m_w = std::make_unique<TMainForm>();
        m_w->show();
        // The login page can come up after show returns, so it is polled with a long start-up
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(loginPage() != nullptr, 15000);
        // Start-up traffic is dropped so request counts in each test cover only what the test
        // itself caused.
        m_s->sandbox.clearRequests();
    }
    void cleanup()
    {
        // The window goes first and its deferred deletions are flushed, so none of its widgets
        // outlive the sandbox they used.
        m_w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_s.reset();
    }

    // The number-entry state: only the mobile box enabled, the two button texts, masked code, font
    // size, left-to-right number box and focus on it.
    void opensInNumberEntry()
    {
        TLoginForm* p = loginPage();
        QVERIFY(p->txtMobile->isEnabled());
        QVERIFY(!p->txtPassWord->isEnabled());
        QCOMPARE(p->btnLogin->text(), u"ارسال کد یکبارمصرف"_qs);
        QCOMPARE(p->BitBtn1->text(), u"تایید کد و ورود"_qs);
        QCOMPARE(p->txtPassWord->echoMode(), QLineEdit::Password);
        // The code shows as "*", whatever the platform's own mask is.
        p->txtPassWord->setText(u"123"_qs);
        // Three typed characters must show as three asterisks under Password echo mode.
        QCOMPARE(p->txtPassWord->displayText(), u"***"_qs);
        p->txtPassWord->clear();
        QCOMPARE(p->font().pointSize(), 8);
        QCOMPARE(p->txtMobile->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QApplication::focusWidget(), p->txtMobile);
    }

    // The full path: Enter in the mobile box moves focus to send, Enter on send switches to code
    // entry, the sandbox's code is typed, and confirm reaches the main menu with no dialog shown.
    void signsInFromAnEmptySettingsHome()
    {
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, kShopUser);
        QTest::keyClick(p->txtMobile, Qt::Key_Return); // Enter moves on to the send button
        QCOMPARE(QApplication::focusWidget(), p->btnLogin);
        QTest::keyClick(p->btnLogin, Qt::Key_Return);
        QVERIFY(!p->txtMobile->isEnabled());
        QVERIFY(p->txtPassWord->isEnabled());
        QCOMPARE(QApplication::focusWidget(), p->txtPassWord);
        QCOMPARE(p->btnLogin->text(), u"ارسال مجدد"_qs);
        // The code is read straight from the sandbox, which records the code it sent for each
        // number.
        const QString code = QString::fromStdString(m_s->sandbox.lastCodeFor(sb::kShopUserMobile));
        QVERIFY(!code.isEmpty());
        typeInto(p->txtPassWord, code);
        DialogAnswerer answerer;
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        // The switch to the main menu follows the service reply, so it is polled.
        QTRY_VERIFY(qobject_cast<TMainMenuForm*>(current()));
        QCOMPARE(answerer.answered().size(), 0);
        QVERIFY(m_w->isSignedInView());
        QCOMPARE(m_w->UserLable->text(), Session().UserName);
        QCOMPARE(m_w->MainControl->tabText(0), u"صفحه اصلي"_qs);
        QVERIFY(!TLib::Decode(TLib::GetSetting(u"token"_qs)).isEmpty());

        // A restart with the stored token lands on the home page without the login page.
        m_w.reset();
        // Session state is cleared and only the base URL is set back, so the second start can only
        // sign in through the stored token.
        ResetSession();
        Session().BaseUrl = QString::fromStdString(m_s->sandbox.baseUrl());
        m_w = std::make_unique<TMainForm>();
        m_w->show();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TMainMenuForm*>(current()), 15000);
        QVERIFY(m_w->isSignedInView());
    }

    // Contents the mobile box must refuse: empty, ten digits, twelve digits, and a letter among
    // digits.
    void mobileNumberIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("10 digits") << u"0912000000"_qs;
        QTest::newRow("12 digits") << u"091200000000"_qs;
        QTest::newRow("letters dropped, 10 digits left") << u"0912a000000"_qs;
    }
    void mobileNumberIsChecked()
    {
        QFETCH(QString, typed);
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, typed);
        DialogAnswerer answerer;
        // Presses the dialog's bitbtn1 button so the modal warning does not block the click below.
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        // Exactly one warning with this text; the page stays in number entry and no account
        // request goes out.
        QCOMPARE(answerer.texts(), QStringList{u"شماره موبایل به درستی تکمیل نشده است"_qs});
        QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
        QCOMPARE(p->btnLogin->text(), u"ارسال کد یکبارمصرف"_qs);
        QVERIFY(p->txtMobile->isEnabled());
        QCOMPARE(m_s->accountRequests(), 0);
    }

    // Confirm with no code sent only warns and makes no account request.
    void confirmBeforeAnyCode()
    {
        TLoginForm* p = loginPage();
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        QCOMPARE(answerer.texts(), QStringList{u"کد یکبار مصرف وارد نشده است"_qs});
        QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
        QCOMPARE(m_s->accountRequests(), 0);
    }

    // In code entry the send button acts as resend: it returns to number entry, clears the partial
    // code and refocuses the mobile box.
    void resendGoesBackToNumberEntry()
    {
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, kShopUser);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        QVERIFY(p->txtPassWord->isEnabled());
        typeInto(p->txtPassWord, u"12"_qs);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton); // now "ارسال مجدد"
        QVERIFY(p->txtMobile->isEnabled());
        QVERIFY(!p->txtPassWord->isEnabled());
        QCOMPARE(p->txtPassWord->text(), QString());
        QCOMPARE(p->btnLogin->text(), u"ارسال کد یکبارمصرف"_qs);
        QCOMPARE(QApplication::focusWidget(), p->txtMobile);
        // One GET Login from the first send; the resend click adds none.
        QCOMPARE(m_s->count("GET", "Login"), 1); // going back sends nothing
    }

    // An unknown number reaches the service once, while a forced offline state fails before any
    // request.
    void failedSendLeavesTheMixedState_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("unknown number") << true << u"خطایی بوجود آمده است"_qs << 1;
        QTest::newRow("no network") << false << u"امکان اتصال به اینترنت وجود ندارد"_qs << 0;
    }
    void failedSendLeavesTheMixedState()
    {
        QFETCH(bool, network);
        QFETCH(QString, message);
        QFETCH(int, requests);
        if (!network)
            Quillon::ForceNetworkState(false);
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, u"09129999999"_qs);
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        QCOMPARE(answerer.texts(), QStringList{message});
        QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
        // A failed send still turns the button into resend but leaves the mobile box enabled and
        // the code box disabled, a mix of the two usual states.
        QCOMPARE(p->btnLogin->text(), u"ارسال مجدد"_qs);
        QVERIFY(p->txtMobile->isEnabled());
        QVERIFY(!p->txtPassWord->isEnabled());
        QCOMPARE(m_s->accountRequests(), requests);
    }

    void wrongCodeKeepsBothBoxes()
    {
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, kShopUser);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        const std::string sent = m_s->sandbox.lastCodeFor(sb::kShopUserMobile);
        // Chooses whichever of two fixed codes differs from the one sent, so the typed code is
        // always wrong.
        const QString wrong = sent == "111111" ? u"222222"_qs : u"111111"_qs;
        typeInto(p->txtPassWord, wrong);
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        // A 401 reply shows as an Error dialog; the page, both texts and their enabled states stay
        // unchanged.
        QCOMPARE(answerer.texts(), QStringList{u"خطای سرور: 401 - Unauthorized"_qs});
        QCOMPARE(answerer.answered().first().kind, u"Error"_qs);
        QCOMPARE(current(), p);
        QCOMPARE(p->txtMobile->text(), kShopUser);
        QCOMPARE(p->txtPassWord->text(), wrong);
        QVERIFY(!p->txtMobile->isEnabled());
        QVERIFY(p->txtPassWord->isEnabled());
        QVERIFY(!m_w->isSignedInView());
    }

    // After the no-shop error the host shows a new login page object, empty and enabled, and
    // leaves the signed-out view.
    void userWithoutAShopGetsAFreshLoginPage()
    {
        TLoginForm* p = loginPage();
        const QString mobile = QString::fromLatin1(sb::kNonShopUserMobile);
        typeInto(p->txtMobile, mobile);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        typeInto(p->txtPassWord, QString::fromStdString(m_s->sandbox.lastCodeFor(sb::kNonShopUserMobile)));
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        QCOMPARE(answerer.texts(), QStringList{u"شماره وارد شده مربوط به کاربر هیچ فروشگاهی نیست"_qs});
        QCOMPARE(answerer.answered().first().kind, u"Error"_qs);
        TLoginForm* fresh = loginPage();
        QVERIFY(fresh && fresh != p);
        QVERIFY(fresh->txtMobile->text().isEmpty() && fresh->txtMobile->isEnabled());
        QVERIFY(!m_w->isSignedInView());
        // Every action in ActionList1 must stay disabled while signed out.
        for (QAction* a : m_w->ActionList1)
            QVERIFY(!a->isEnabled());
        // The refresh token stays stored; the next start tries it again.
        QVERIFY(!TLib::Decode(TLib::GetSetting(u"token"_qs)).isEmpty());
    }

    // With the sandbox refusing access tokens, confirm makes the first token request plus
    // kMaxTokenRenewals renewals, then stops with the no-shop message and stays on a login page.
    void serviceRefusingEveryTokenEndsTheSignIn()
    {
        TLoginForm* p = loginPage();
        typeInto(p->txtMobile, kShopUser);
        QTest::mouseClick(p->btnLogin, Qt::LeftButton);
        typeInto(p->txtPassWord, QString::fromStdString(m_s->sandbox.lastCodeFor(sb::kShopUserMobile)));
        m_s->sandbox.setRefuseAccessTokens(true);
        // Cleared after the send so the count covers only the confirm step.
        m_s->sandbox.clearRequests();
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
        QCOMPARE(answerer.texts(), QStringList{u"شماره وارد شده مربوط به کاربر هیچ فروشگاهی نیست"_qs});
        QCOMPARE(m_s->count("POST", "GetAccessToken"), 1 + Quillon::kMaxTokenRenewals);
        QVERIFY(loginPage());
        QVERIFY(!m_w->isSignedInView());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
