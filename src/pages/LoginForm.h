#pragma once
// The login page: mobile number, one-time code by text message, confirm. Two working states:
// number entry (txtMobile enabled, btnLogin sends the code) and code entry (txtMobile locked,
// txtPassWord enabled, btnLogin goes back to number entry).
#include "app/PageHost.h"

namespace Quillon {
class ActionButton;
} // namespace Quillon

class QAction;
class QLabel;
class QLineEdit;

class TLoginForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    QAction* aSendCode = nullptr;
    QAction* aResend = nullptr;
    QAction* aLogin = nullptr;
    QLineEdit* txtMobile = nullptr;
    QLineEdit* txtPassWord = nullptr;
    Quillon::ActionButton* btnLogin = nullptr; // aSendCode, or aResend after a send
    Quillon::ActionButton* BitBtn1 = nullptr;  // aLogin
    QLabel* lblMassage = nullptr;

    void aSendCodeExecute();
    void aResendExecute();
    void aLoginExecute();

protected:
    void FormShow() override;
};
