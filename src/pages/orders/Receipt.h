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
    // Printed again later (from a list), not handed over at the sale: marked as a duplicate.
    bool duplicate = false;
    // Descriptive lines in print order (date, time, order number, buyer, organisation, product,
    // count, unit price), only those known.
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
QString Time();
QString Count();
QString UnitPrice();
QString Duplicate();   // "المثنی": the mark of a receipt printed again
QString BuyerCopy();   // the marks of the copies printed at the counter, in print order
QString ShopCopy();
QString ArchiveCopy();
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

// The mark of the copy-th copy (from 0) of a receipt printed at the counter: the buyer's, the
// shop's, then the archive's.
QString CopyMark(int copy);

// From the current row of the registered order (the new-order page's order table): its
// "orderId", "personFullName", "shopName", "productName", "orderShamsiDate", "orderTime",
// "orderNumber" (the count), "productPrice" (the unit price) and the amounts "sumPrice",
// "offUse", "offPrice", "vamPrice", "walletPrice", "remainPrice". organisation comes from the
// buyer lookup; fallbackShop names the shop when the order does not, and fallbackTime ("14:05")
// is the order's time when the order carries none.
Receipt ReceiptFromOrder(const ResultTable& order, const QString& organisation, const QString& fallbackShop,
                         const QString& fallbackTime = {});

// From one row of the final-orders list: "orderId" when the list carries it, "personFullName",
// "sazmanName", "productName", "orderShamsiDate", "orderTime", "orderNumber" and the amounts
// "sumProductPrice", "sumMyPrice", "payInShop", "notPayInShop". The list holds orders whose
// receipt was handed over at the sale, so this receipt is a duplicate.
Receipt ReceiptFromListRow(const ResultTable& list, int row, const QString& shopName);

} // namespace Quillon
