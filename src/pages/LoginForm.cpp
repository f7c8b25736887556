/*
 * Builds and runs the login page: a fixed-size box kept centred on the page, holding the mobile
 * box, a button that sends the one-time code, the code box and the confirm button. Sending checks
 * the number's length, then switches the first button to aResend before the request is made,
 * whatever its outcome. When the request succeeds, the number is locked and the code box unlocked;
 * aResend reverses these steps. Confirming runs three requests in order (refresh token, access
 * token, user info) and stops at the first failure with its error text. Only after user info
 * succeeds does the main window enter its signed-in view and the page return home.
 */
#include "pages/LoginForm.h"
#include "app/widgets/ActionButton.h"

#include "app/UpdatePrompt.h"

#include "app/widgets/AmountEntry.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "app/MessageDialog.h"
#include "service/AccountApi.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 145 x 145 picture beside the form, drawn in code: a pale disc inset 4 pixels on each side,
// with a padlock made of a body, a shackle and a keyhole.
QPixmap loginPicture()
{
    QPixmap pixmap(145, 145);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xDA, 0xE1, 0xE9));
    p.drawEllipse(QRectF(4, 4, 137, 137));
    // A padlock.
    p.setBrush(QColor(0x3B, 0x8F, 0x9B));
    p.drawRoundedRect(QRectF(42, 66, 61, 48), 8, 8);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 9));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws the upper half-ellipse as
    // the shackle. Its ends sit at y = 60, and the two lines below run them down to y = 68, just
    // past the body's top edge at 66.
    p.drawArc(QRectF(52, 34, 41, 52), 0, 180 * 16);
    p.drawLine(QPointF(52, 60), QPointF(52, 68));
    p.drawLine(QPointF(93, 60), QPointF(93, 68));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(66, 80, 13, 13));
    return pixmap;
}

// The 32 x 32 icon of the title row: a maroon circle above a maroon rounded bar.
QPixmap titleIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x00, 0x00));
    p.drawEllipse(QRectF(10, 3, 12, 12));
    p.drawRoundedRect(QRectF(4, 17, 24, 13), 6, 6);
    return pixmap;
}

} // namespace

namespace {

// The application's style, but a password box masks with "*". (A style sheet hint is not enough:
// a box inside a page with its own style sheet keeps the platform's dot.)
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password character is replaced; every other hint goes to the wrapped style
        // unchanged.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TLoginForm::TLoginForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setCaption(QStringLiteral("ورود كاربر"));
    setStyleSheet(QStringLiteral("TLoginForm { background: white; }"));
    setFont(Quillon::UiFont(QStringLiteral("Tahoma"), 8));

    aSendCode = new QAction(QStringLiteral("ارسال کد یکبارمصرف"), this);
    aSendCode->setObjectName(QStringLiteral("aSendCode"));
    aResend = new QAction(QStringLiteral("ارسال مجدد"), this);
    aResend->setObjectName(QStringLiteral("aResend"));
    aLogin = new QAction(QStringLiteral("تایید کد و ورود"), this);
    aLogin->setObjectName(QStringLiteral("aLogin"));
    // Each action runs its Execute method, so the buttons that carry these actions share one
    // handler per step.
    Quillon::OnTriggered(aSendCode, [this] { aSendCodeExecute(); });
    Quillon::OnTriggered(aResend, [this] { aResendExecute(); });
    Quillon::OnTriggered(aLogin, [this] { aLoginExecute(); });

    // The login box stays centred: a 3 x 3 grid with the box in the middle cell.
    auto* grid = new QGridLayout(this);
    // With no margins and stretch only in the outer rows and columns, all spare space goes around
    // the middle cell, and the 400 x 275 box stays centred at any page size.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("LoginBox"));
    box->setFixedSize(400, 275);
    box->setStyleSheet(QStringLiteral("#LoginBox { background: #F0F3F6; border: 1px solid #C9D1DA; }"));
    grid->addWidget(box, 1, 1);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 6, 10, 6);
    boxLayout->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("TitleIcon"));
    icon->setPixmap(titleIcon());
    icon->setFixedSize(32, 32);
    auto* title = new QLabel(QStringLiteral("ورود كاربران"), box);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setFont(Quillon::UiFont(QStringLiteral("B Lotus"), 21, true, true));
    title->setStyleSheet(QStringLiteral("color: maroon;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    boxLayout->addLayout(titleRow);

    auto* body = new QHBoxLayout;
    auto* inner = new QFrame(box);
    inner->setObjectName(QStringLiteral("InnerPanel"));
    inner->setStyleSheet(QStringLiteral("#InnerPanel { background: #DAE1E9; border: 1px solid #B5C0CC; }"));
    auto* form = new QVBoxLayout(inner);
    form->setContentsMargins(8, 6, 8, 6);
    form->setSpacing(3);
    form->addWidget(new QLabel(QStringLiteral("تلفن همراه :"), inner));
    txtMobile = new QLineEdit(inner);
    txtMobile->setObjectName(QStringLiteral("txtMobile"));
    txtMobile->setLayoutDirection(Qt::LeftToRight);
    txtMobile->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // The box accepts up to 20 characters, but aSendCodeExecute accepts exactly 11.
    txtMobile->setMaxLength(20);
    form->addWidget(txtMobile);
    btnLogin = new Quillon::ActionButton(aSendCode, inner);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    form->addWidget(btnLogin);
    form->addWidget(new QLabel(QStringLiteral("کد یکبارمصرف :"), inner));
    txtPassWord = new QLineEdit(inner);
    txtPassWord->setObjectName(QStringLiteral("txtPassWord"));
    txtPassWord->setLayoutDirection(Qt::LeftToRight);
    txtPassWord->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    txtPassWord->setEchoMode(QLineEdit::Password);
    // The code shows as "*" whatever the platform's own password character is.
    auto* mask = new StarMaskStyle;
    // Qt's setStyle does not take ownership of the style, so parenting it to the box deletes it
    // together with the box.
    mask->setParent(txtPassWord);
    txtPassWord->setStyle(mask);
    // The code box stays disabled until a code has been sent successfully, which enforces the
    // order number first, then code.
    txtPassWord->setEnabled(false);
    form->addWidget(txtPassWord);
    BitBtn1 = new Quillon::ActionButton(aLogin, inner);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    form->addWidget(BitBtn1);

    auto* picture = new QLabel(box);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(loginPicture());
    picture->setFixedSize(145, 145);
    body->addWidget(inner, 1); // right to left: the form at the right, the picture at the left
    body->addWidget(picture, 0, Qt::AlignVCenter);
    boxLayout->addLayout(body, 1);

    lblMassage = new QLabel(QStringLiteral("براي ورود به برنامه از شماره موبایل معتبر استفاده كنيد ."), box);
    lblMassage->setObjectName(QStringLiteral("lblMassage"));
    lblMassage->setStyleSheet(QStringLiteral("color: maroon;"));
    boxLayout->addWidget(lblMassage);

    // Digits only in both boxes; Enter moves on to the next control.
    Quillon::MakeNumberBox(txtMobile);
    Quillon::MakeNumberBox(txtPassWord);
    // Enter only moves focus to the next button; it does not trigger that button's action.
    connect(txtMobile, &QLineEdit::returnPressed, this, [this] { btnLogin->setFocus(Qt::TabFocusReason); });
    connect(txtPassWord, &QLineEdit::returnPressed, this, [this] { BitBtn1->setFocus(Qt::TabFocusReason); });
    setTabOrder(txtMobile, btnLogin);
    setTabOrder(btnLogin, txtPassWord);
    setTabOrder(txtPassWord, BitBtn1);
}

void TLoginForm::FormShow()
{
    // Runs each time the page is shown: the number box takes focus and the update check runs.
    txtMobile->setFocus(Qt::OtherFocusReason);
    Quillon::CheckForUpdate(this);
}

void TLoginForm::aSendCodeExecute()
{
    const QString mobile = txtMobile->text();
    // Only an 11-character entry passes. For example, a 10-digit entry shows the warning, and the
    // button and both boxes keep their state.
    if (mobile.isEmpty() || mobile.size() != 11) {
        TLib::Message(QStringLiteral("شماره موبایل به درستی تکمیل نشده است"), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // The button shows "ارسال مجدد" from this point on, even when the request below fails, so the
    // user can always return to number entry.
    btnLogin->setAction(aResend);
    bool ok = false;
    const QString result = TLib::Api_GetActiveCode(mobile, ok);
    if (ok) {
        txtMobile->setEnabled(false);
        txtPassWord->setEnabled(true);
        txtPassWord->setFocus(Qt::OtherFocusReason);
    } else {
        // On failure, result holds the message to show. The number stays editable and the code box
        // stays disabled.
        TLib::Message(result, IMsgType::Warning, IMsgButton::Ok);
    }
}

void TLoginForm::aResendExecute()
{
    // Returns to number entry. The typed code is cleared so a stale code cannot be confirmed with
    // a new number.
    txtMobile->setEnabled(true);
    txtPassWord->clear();
    txtPassWord->setEnabled(false);
    txtMobile->setFocus(Qt::OtherFocusReason);
    btnLogin->setAction(aSendCode);
}

void TLoginForm::aLoginExecute()
{
    // Only emptiness is checked here; whether the code is right is decided by the refresh-token
    // request.
    if (txtPassWord->text().isEmpty()) {
        TLib::Message(QStringLiteral("کد یکبار مصرف وارد نشده است"), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    QString error;
    if (!TLib::Api_GetRefreshToken(txtMobile->text(), txtPassWord->text(), error)) {
        TLib::Message(error, IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // The access token is requested only after a refresh token has been obtained.
    if (!TLib::Api_GetAccessToken(error)) {
        TLib::Message(error, IMsgType::Error, IMsgButton::Ok);
        return;
    }
    if (TLib::Api_GetUserInfo(error)) {
        // The main window may be absent. ReturnHome still runs in that case.
        if (TMainForm* mainWindow = TMainForm::instance())
            mainWindow->EnterSignedInView();
        ReturnHome();
    } else {
        // The tokens were granted, but the number has no shop user. The login page is shown again
        // instead of returning home.
        TLib::Message(QStringLiteral("شماره وارد شده مربوط به کاربر هیچ فروشگاهی نیست"), IMsgType::Error,
                      IMsgButton::Ok);
        TLib::Show<TLoginForm>();
    }
}
