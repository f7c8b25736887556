/*
 * Builds the printable Receipt of an order from one row of a ResultTable, read through LenientRow.
 * Columns whose text comes back empty or whose amount is absent are left off. ReceiptFromOrder
 * reads the table's current row and lists the payment split, with the cash remainder emphasised.
 * ReceiptFromListRow reads a given row of an order list, marks the receipt as a duplicate and
 * lists invoice and shop amounts instead. Both put the descriptive lines in one fixed order
 * through addCommonLines.
 */
#include "pages/orders/Receipt.h"

#include "core/LenientRow.h"
#include "core/PersianNumbers.h"
#include "service/ResultTable.h"

#include <QRegularExpression>

#include <optional>

namespace Quillon {

namespace ReceiptTexts {
// lineText and amount look lines up by these exact strings, so a lookup must pass the same
// function's result for the label used when building.
QString Title() { return QStringLiteral("رسید سفارش"); }
QString Date() { return QStringLiteral("تاریخ سفارش"); }
QString OrderNumber() { return QStringLiteral("شماره سفارش"); }
QString Buyer() { return QStringLiteral("خریدار"); }
QString Organisation() { return QStringLiteral("سازمان"); }
QString Product() { return QStringLiteral("خدمت"); }
QString Time() { return QStringLiteral("ساعت سفارش"); }
QString Count() { return QStringLiteral("تعداد"); }
QString UnitPrice() { return QStringLiteral("قیمت واحد"); }
QString Duplicate() { return QStringLiteral("المثنی"); }
QString BuyerCopy() { return QStringLiteral("نسخه خریدار"); }
QString ShopCopy() { return QStringLiteral("نسخه فروشگاه"); }
QString ArchiveCopy() { return QStringLiteral("نسخه بایگانی"); }
QString Total() { return QStringLiteral("جمع کل"); }
QString Discount() { return QStringLiteral("تخفیف"); }
QString OrganisationCredit() { return QStringLiteral("اعتبار سازمانی"); }
QString InstalmentCredit() { return QStringLiteral("اعتبار اقساطی"); }
QString Wallet() { return QStringLiteral("کیف پول"); }
QString CashRemainder() { return QStringLiteral("پرداخت نقدی"); }
QString InvoiceAmount() { return QStringLiteral("مبلغ فاکتور"); }
QString ShopShare() { return QStringLiteral("دریافتی سرویس دهنده"); }
QString PaidAtShop() { return QStringLiteral("پرداخت در محل"); }
QString Remaining() { return QStringLiteral("مانده سرویس دهنده"); }
QString Currency() { return QStringLiteral("مبالغ به ریال"); }
} // namespace ReceiptTexts

QString Receipt::lineText(const QString& label) const
{
    // Linear search in which the first line with the label wins; an unknown label gives an empty
    // string.
    for (const ReceiptLine& line : lines)
        if (line.label == label)
            return line.text;
    return {};
}

const ReceiptAmount* Receipt::amount(const QString& label) const
{
    // The pointer points into amounts, so it stays usable only while that list is unchanged and
    // the receipt exists. Returns nullptr when no amount has the label.
    for (const ReceiptAmount& a : amounts)
        if (a.label == label)
            return &a;
    return nullptr;
}

QString CopyMark(int copy)
{
    using namespace ReceiptTexts;
    // A copy of 0 or below gives the buyer copy, 1 the shop copy, and 2 and above the archive
    // copy; for example, -1 is the buyer copy and 5 the archive copy.
    return copy <= 0 ? BuyerCopy() : copy == 1 ? ShopCopy() : ArchiveCopy();
}

namespace {

// "14:05" from "14:05:33" or "14:05"; any other text as it came.
QString shortTime(const QString& time)
{
    // Compiled once for the process. It accepts one- or two-digit hours, two-digit minutes and
    // optional seconds with a fraction. For example, " 9:05:33.120 " gives "9:05", while "14:5"
    // does not match and comes back trimmed.
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}:\\d{2})(:\\d{2}(\\.\\d+)?)?$"));
    const QRegularExpressionMatch match = clock.match(time.trimmed());
    return match.hasMatch() ? match.captured(1) : time.trimmed();
}

void addLine(Receipt& receipt, const QString& label, const QString& text)
{
    // Dropping empty text keeps a row that lacks a column from printing a bare label.
    if (!text.isEmpty())
        receipt.lines.append({label, text});
}

void addAmount(Receipt& receipt, const LenientRow& row, const QString& label, const char* name,
               bool emphasised = false)
{
    // Only an absent amount is skipped; an amount of 0 still becomes an entry.
    if (const std::optional<qint64> amount = row.amount(QString::fromLatin1(name)))
        receipt.amounts.append({label, *amount, emphasised});
}

QString textOf(const LenientRow& row, const char* name) { return row.text(QString::fromLatin1(name)); }

// The descriptive lines both sources share, in print order.
void addCommonLines(Receipt& receipt, const LenientRow& row, const QString& organisation,
                    const QString& fallbackTime = {})
{
    using namespace ReceiptTexts;
    addLine(receipt, Date(), textOf(row, "orderShamsiDate"));
    const QString time = shortTime(textOf(row, "orderTime"));
    // The fallback is used only when the row's time is empty after trimming; if the fallback is
    // empty too, addLine drops the line.
    addLine(receipt, Time(), time.isEmpty() ? fallbackTime : time);
    addLine(receipt, OrderNumber(), textOf(row, "orderId"));
    addLine(receipt, Buyer(), textOf(row, "personFullName"));
    addLine(receipt, Organisation(), organisation);
    addLine(receipt, Product(), textOf(row, "productName"));
    addLine(receipt, Count(), textOf(row, "orderNumber"));
}

} // namespace

Receipt ReceiptFromOrder(const ResultTable& order, const QString& organisation, const QString& fallbackShop,
                         const QString& fallbackTime)
{
    using namespace ReceiptTexts;
    // Reads CurrentRow, so the caller must position the table on the order first.
    const LenientRow row(order, order.CurrentRow());
    Receipt receipt;
    receipt.shopName = textOf(row, "shopName");
    // The row's shop name wins, and the trimmed fallback is used only when that column is empty.
    if (receipt.shopName.isEmpty())
        receipt.shopName = fallbackShop.trimmed();
    addCommonLines(receipt, row, organisation.trimmed(), fallbackTime.trimmed());
    // The unit price goes into lines as formatted text, not into amounts, so amount() cannot find
    // it.
    if (const std::optional<qint64> unit = row.amount(QStringLiteral("productPrice")))
        addLine(receipt, UnitPrice(), PersianAmount(*unit));
    addAmount(receipt, row, Total(), "sumPrice");
    addAmount(receipt, row, Discount(), "offUse");
    addAmount(receipt, row, OrganisationCredit(), "offPrice");
    addAmount(receipt, row, InstalmentCredit(), "vamPrice");
    addAmount(receipt, row, Wallet(), "walletPrice");
    addAmount(receipt, row, CashRemainder(), "remainPrice", true);
    return receipt;
}

Receipt ReceiptFromListRow(const ResultTable& list, int row, const QString& shopName)
{
    using namespace ReceiptTexts;
    const LenientRow reader(list, row);
    Receipt receipt;
    receipt.shopName = shopName.trimmed();
    receipt.duplicate = true;
    // The organisation comes from the row itself, and no fallback time is given, so a row without
    // a time prints no time line.
    addCommonLines(receipt, reader, textOf(reader, "sazmanName"));
    addAmount(receipt, reader, InvoiceAmount(), "sumProductPrice");
    addAmount(receipt, reader, ShopShare(), "sumMyPrice");
    // Here the amount paid at the shop is the emphasised one, in place of the cash remainder that
    // ReceiptFromOrder emphasises.
    addAmount(receipt, reader, PaidAtShop(), "payInShop", true);
    addAmount(receipt, reader, Remaining(), "notPayInShop");
    return receipt;
}

} // namespace Quillon
