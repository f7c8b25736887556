#pragma once
// The receipt of one order as plain data: who, what, when, and the amounts. Built from the
// registered order of the new-order page or from a row of the final-orders list. A value the
// source lacks (no such field, null, no number) leaves its line out: the receipt never
// invents one.
#include <QList>
#include <QString>
#include <QtGlobal>


namespace Quillon {
class ResultTable;

struct ReceiptLine {
    QString label;
    QString text;
};

struct ReceiptAmount {
    QString label;
    qint64 value = 0;
    bool emphasised = false; // the line the buyer pays or the shop collects
};

struct Receipt {
    QString shopName;
    // Descriptive lines in print order (date, order number, buyer, organisation, product,
    // count), only those known.
    QList<ReceiptLine> lines;
    QList<ReceiptAmount> amounts;

    QString lineText(const QString& label) const;      // empty when the line is left out
    const ReceiptAmount* amount(const QString& label) const; // null when left out
};

namespace ReceiptTexts {
QString Title();
QString Date();
QString OrderNumber();
QString Buyer();
QString Organisation();
QString Product();
QString Count();
QString Total();
QString Discount();
QString OrganisationCredit();
QString InstalmentCredit();
QString Wallet();
QString CashRemainder();
QString InvoiceAmount();
QString ShopShare();
QString PaidAtShop();
QString Remaining();
QString Currency();
} // namespace ReceiptTexts

// From the current row of the registered order (the new-order page's order table): its
// "orderId", "personFullName", "shopName", "productName", "orderShamsiDate", "orderNumber" and
// the amounts "sumPrice", "offUse", "offPrice", "vamPrice", "walletPrice", "remainPrice".
// organisation comes from the buyer lookup; fallbackShop names the shop when the order does not.
Receipt ReceiptFromOrder(const ResultTable& order, const QString& organisation, const QString& fallbackShop);

// From one row of the final-orders list: "orderId" when the list carries it, "personFullName",
// "sazmanName", "productName", "orderShamsiDate", "orderNumber" and the amounts
// "sumProductPrice", "sumMyPrice", "payInShop", "notPayInShop".
Receipt ReceiptFromListRow(const ResultTable& list, int row, const QString& shopName);

} // namespace Quillon
