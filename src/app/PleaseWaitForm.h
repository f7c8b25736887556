#pragma once
// The non-modal "please wait" window shown around requests that ask for it.
#include <QWidget>

class QLabel;

class TPleasewaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TPleasewaitForm(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};

namespace Quillon {
// Creates the long-lived window (hidden) and installs the service layer's hooks.
void CreatePleaseWait();
// The window itself (created on first use if needed).
TPleasewaitForm* PleasewaitForm();
} // namespace Quillon

namespace TLib {
// Shows it without making it modal and paints it at once; one hide undoes any number of shows.
void ShowPleaseWait();
void HidePleaseWait();
}
