/*
 * Sets up the final-orders page on the shared order-list base form and adds a receipt print
 * action. The action is reached from a button beside Button2, from the first entry of the grid's
 * row context menu, and through its own shortcut. The constructor adds a hidden orderId field to
 * the base table. aPrintReceiptExecute maps the grid's current view row to a table record, builds
 * a receipt from that record and the session's shop name, and shows it in a print preview.
 */
#include "pages/lists/OrderListForm.h"
#include "app/widgets/ActionButton.h"

#include "app/widgets/DataGrid.h"
#include "app/MessageDialog.h"
#include "app/paper/PaperDocument.h"
#include "pages/orders/ReceiptDocument.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTableView>

TOrderListForm::TOrderListForm(QWidget* parent)
    : Quillon::TOrderListBaseForm(parent, QStringLiteral("لیست سفارشات قطعی"), Endpoint(), true, "OrderListForm")
{
    // The order's number, when the service sends it, goes on the receipt; the grid keeps its
    // columns.
    FDMemTable1->AddField(QStringLiteral("orderId"), Quillon::FieldKind::LargeInt, QStringLiteral("ش سفارش"));
    // Hidden so the visible columns stay as the base form laid them out, while the value stays in
    // the table for ReceiptFromListRow.
    DBGrid1->hideField(QStringLiteral("orderId"));

    aPrintReceipt = Quillon::MakePrintAction(this, QStringLiteral("چاپ رسید"), "aPrintReceipt");
    Quillon::OnTriggered(aPrintReceipt, [this] { aPrintReceiptExecute(); });
    PrintReceiptButton = new Quillon::ActionButton(aPrintReceipt, Button2->parentWidget());
    PrintReceiptButton->setObjectName(QStringLiteral("PrintReceiptButton"));
    PrintReceiptButton->setMinimumWidth(90);
    // The button goes directly after Button2 only when that parent is laid out by a horizontal
    // box; otherwise it is created in that parent but placed in no layout.
    if (auto* bar = qobject_cast<QHBoxLayout*>(Button2->parentWidget()->layout()))
        bar->insertWidget(bar->indexOf(Button2) + 1, PrintReceiptButton);
    // ActionsContextMenu makes the view show its own QAction list as the right-click menu.
    DBGrid1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    // First in the row menu, before the grid's own export entries.
    DBGrid1->view()->insertAction(DBGrid1->view()->actions().value(0), aPrintReceipt);
}

QString TOrderListForm::Endpoint() { return QStringLiteral("/Panel/api/ShopApi/OrderListFilterByData?"); }

QString TOrderListForm::NoRowText() { return QStringLiteral("ابتدا سفارشی را در جدول انتخاب کنید"); }

void TOrderListForm::aPrintReceiptExecute()
{
    const QModelIndex current = DBGrid1->view()->currentIndex();
    // The grid maps the view row to its table record; an invalid index or a negative record both
    // lead to the warning.
    const int record = current.isValid() ? DBGrid1->recordOfRow(current.row()) : -1;
    if (record < 0) {
        TLib::Message(NoRowText(), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    Quillon::ShowPrintPreview(
        Quillon::ReceiptDocument(Quillon::ReceiptFromListRow(*FDMemTable1, record, Session().ShopName)), this);
}
