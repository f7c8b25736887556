#pragma once
// The new-order page (TOrderNewForm): look the buyer up by mobile number, pick a product with
// an amount or a count, see the invoice the service prepares and have it text an acceptance
// code to the buyer, register the order with that code, then confirm the cash remainder or
// delete the order. Each step has its own tab; only the current step's tab is visible.
#include "app/PageHost.h"
#include "pages/orders/Receipt.h"
#include "pages/orders/OrderBreakdown.h"

#include <QtGlobal>

#include <optional>

namespace Quillon {
class ActionButton;
} // namespace Quillon

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace Quillon {
class ResultTable;
// The acceptance code last sent for a new order in this process; 0 at start. Every new-order
// page of the run shares it, so it outlives the page.
qint32& ExpectedAcceptCode();
} // namespace Quillon

class TOrderNewForm : public Quillon::TPageForm {
    Q_OBJECT
public:
    explicit TOrderNewForm(QWidget* parent = nullptr);
    ~TOrderNewForm() override;

    // Actions.
    QAction* aSearchMobile = nullptr;
    QAction* aCreatePreOrder = nullptr;
    QAction* aCreateOrder = nullptr;
    QAction* aPayOrder = nullptr;
    QAction* aDeleteOrder = nullptr;
    QAction* aReturn = nullptr;
    // The receipt of the order paid last on this page ("چاپ رسید", Ctrl+P); enabled once a
    // payment succeeded, until the next order is registered. Never prints by itself.
    QAction* aPrintReceipt = nullptr;
    // The same receipt straight to the counter's receipt printer, in its copies ("چاپ سریع",
    // Ctrl+Shift+P), and the choice of that printer ("چاپگر رسید"); enabled with aPrintReceipt.
    QAction* aQuickPrintReceipt = nullptr;
    QAction* aReceiptPrinter = nullptr;

    // Search strip.
    QLineEdit* mobileEdit = nullptr;
    Quillon::ActionButton* SearchButton = nullptr;

    // Tabs, in page order: blank, buyer, invoice, order.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // Buyer tab.
    QLineEdit* PersonEdit = nullptr;
    QLineEdit* SazmanEdit = nullptr;
    QComboBox* ProductCombo = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* AmountEdit = nullptr;
    QComboBox* NumberCombo = nullptr;
    Quillon::ActionButton* PreOrderButton = nullptr;

    // Invoice tab.
    QLineEdit* SefareshdahandehEdit = nullptr;
    QLineEdit* ShopNameEdit = nullptr;
    QLineEdit* ProductEdit = nullptr;
    QLineEdit* OrderDateEdit = nullptr;
    QLineEdit* OrderPriceEdit = nullptr;
    QLineEdit* CheckCodeEdit = nullptr;
    Quillon::ActionButton* CreateOrderButton = nullptr;

    // Order tab.
    Quillon::OrderBreakdownBoxes Order;
    Quillon::ActionButton* PayOrderButton = nullptr;
    Quillon::ActionButton* DeleteOrderButton = nullptr;

    // Blank tab, after a payment: which order's receipt is ready and its print button.
    QLabel* ReceiptLabel = nullptr;
    Quillon::ActionButton* PrintReceiptButton = nullptr;
    Quillon::ActionButton* QuickPrintReceiptButton = nullptr;
    Quillon::ActionButton* ReceiptPrinterButton = nullptr;

    // Bottom strip.
    Quillon::ActionButton* ReturnButton = nullptr;

    // Tables of the page.
    Quillon::ResultTable* PersonQuery = nullptr;
    Quillon::ResultTable* ProductQuery = nullptr;
    Quillon::ResultTable* PreOrderQuery = nullptr;
    Quillon::ResultTable* OrderQuery = nullptr;

    void aSearchMobileExecute();
    void aCreatePreOrderExecute();
    void aCreateOrderExecute();
    void aPayOrderExecute();
    void aDeleteOrderExecute();
    void aReturnExecute();
    void aPrintReceiptExecute();
    void aQuickPrintReceiptExecute();
    const std::optional<Quillon::Receipt>& lastReceipt() const { return m_receipt; }
    // The product-kind switch: amount box for a percentage product, count list otherwise.
    void ProductComboChange();

    // The value of a drop-down list: the value of its selected item, empty with none selected.
    static QString ComboValue(const QComboBox* combo);

    // The query of the invoice preview for the current buyer, product and amount or count;
    // empty when one of them is missing (the preview is then not asked for).
    QString PreOrderQueryText();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QWidget* buildBuyerTab();
    QWidget* buildInvoiceTab();
    QWidget* buildOrderTab();
    QWidget* buildBlankTab();
    // Shows exactly one tab and makes it the active page.
    void showOnly(QWidget* tab);
    // Moves ProductQuery to the row of the product picked in ProductCombo; false when the
    // list has nothing picked or the product is not in ProductQuery.
    bool locateProduct();
    // Payment and deletion share their handling of the answer; true when the service said the
    // order was done (status true).
    bool finishOrder(const QString& endpoint);
    // Back to the blank tab for the next buyer: nothing typed or picked for this one stays.
    void resetForNextBuyer();

    // The number whose lookup found exactly one buyer, the one PersonQuery holds; empty when
    // the last lookup found nobody or none was made. The invoice is asked for only while the
    // mobile box still holds this number.
    QString m_lookedUpMobile;

    std::optional<Quillon::Receipt> m_receipt;
};
