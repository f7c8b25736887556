#pragma once
// The final-orders page: the shop's final orders between two Solar dates, both starting at
// today's date, in a grid. Any row's receipt can be printed ("چاپ رسید", the row's context menu,
// Ctrl+P).
#include "pages/lists/OrderListBaseForm.h"

class QAction;
namespace Quillon {
class ActionButton;
} // namespace Quillon

class TOrderListForm : public Quillon::TOrderListBaseForm {
    Q_OBJECT
public:
    explicit TOrderListForm(QWidget* parent = nullptr);
    static QString Endpoint();

    QAction* aPrintReceipt = nullptr;
    Quillon::ActionButton* PrintReceiptButton = nullptr;

    // The print preview of the receipt of the grid's current row; a warning when no row is
    // current.
    void aPrintReceiptExecute();
    static QString NoRowText();
};
