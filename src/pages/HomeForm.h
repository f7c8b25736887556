#pragma once
// The home page (TMainMenuForm): a centred card with the product title and two large buttons,
// new order and order code. Every showing runs the update check.
#include "app/PageHost.h"

namespace Quillon {
class ActionButton;
} // namespace Quillon

class QAction;
class QLabel;

class TMainMenuForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TMainMenuForm(QWidget* parent = nullptr);

    QAction* aRezerveNew = nullptr;
    QAction* aNewOrder = nullptr;
    Quillon::ActionButton* Button1 = nullptr; // aNewOrder
    Quillon::ActionButton* Button2 = nullptr; // aRezerveNew
    QLabel* TitleLabel = nullptr;

    void aNewOrderExecute();
    void aRezerveNewExecute();

protected:
    void FormShow() override;
};
