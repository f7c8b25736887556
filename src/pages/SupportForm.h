#pragma once
// The support page: the scheme's support contact details (build-time configuration), the
// command that saves the diagnostics archive for the support desk, and a return button (Esc) to
// the home page.
#include "app/PageHost.h"

namespace Quillon {
class ActionButton;
} // namespace Quillon

class QAction;
class QLabel;

class TSupportForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TSupportForm(QWidget* parent = nullptr);

    QAction* aReturn = nullptr;
    QAction* aSaveDiagnostics = nullptr;
    Quillon::ActionButton* Button1 = nullptr;
    Quillon::ActionButton* DiagnosticsButton = nullptr;
    QLabel* Label40 = nullptr;
    QLabel* InfoLabel = nullptr;
    QLabel* ContactLabel = nullptr;

    void aReturnExecute();
    void aSaveDiagnosticsExecute();

    // The four contact lines, separated by empty lines.
    static QString ContactText();
};
