#pragma once
// The order-code page (TRezerveNewForm): a buyer whose order already exists with the service
// brings its code; the shop looks the order up by that code, sees its breakdown and accepts it.
#include "app/PageHost.h"
#include "pages/orders/OrderBreakdown.h"

namespace Quillon {
class ActionButton;
} // namespace Quillon

class QAction;
class QLineEdit;
class QTabWidget;
namespace Quillon {
class ResultTable;
} // namespace Quillon

class TRezerveNewForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TRezerveNewForm(QWidget* parent = nullptr);
    ~TRezerveNewForm() override;

    QAction* aSearchOrderCode = nullptr;
    QAction* aCheckOrder = nullptr;
    QAction* aReturn = nullptr;

    // Search strip: the code box takes any text. Editing it hides the order shown.
    QLineEdit* checkCodeEdit = nullptr;
    Quillon::ActionButton* SearchButton = nullptr;

    // Tabs, in page order: order, blank.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;

    Quillon::OrderBreakdownBoxes Order;
    Quillon::ActionButton* CheckOrderButton = nullptr;
    Quillon::ActionButton* ReturnButton = nullptr;

    Quillon::ResultTable* OrderQuery = nullptr;

    void aSearchOrderCodeExecute();
    void aCheckOrderExecute();
    void aReturnExecute();

protected:
    void FormShow() override;

private:
    void FormCreate();
    // Shows the blank tab alone and forgets the order shown.
    void showBlank();
    // Empties the twelve boxes, so that no box keeps a value of an order no longer shown.
    void clearOrderBoxes();

    // The code whose order the order tab shows; empty while no order is shown. The acceptance
    // sends this code, never whatever the box holds by then.
    QString m_shownCode;
};
