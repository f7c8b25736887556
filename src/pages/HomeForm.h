#pragma once
// The home page (TMainMenuForm): a centred card with the product title and two large buttons,
// new order and order code. Every showing runs the update check.
#include "app/PageHost.h"

class QAction;
class QLabel;

class TMainMenuForm : public TPageForm {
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

namespace TLib {
// The update check run by the home page and the login page: when the maker's version file
// names a later build than this one, tell the user, start the updater and close the main
// window (which ends the program). No network, no version file, or nothing newer: nothing
// happens. A failed request throws (the page's show handler reports it).
void CheckForUpdate(QWidget* owner);
}
