/*
 * Turns a Receipt and an optional copy mark into slip rows and hands them to the paper slip code,
 * which sizes and paints them. The title and the file name come from the receipt's order-number
 * and date lines. The rows are rebuilt on each call from the same two members.
 */
#include "pages/orders/ReceiptDocument.h"

#include "app/paper/PaperSlip.h"
#include "core/PersianNumbers.h"

namespace Quillon {

namespace {

// The rows go in a fixed order: the shop heading if a shop is named, then the title and a marks
// line. After a rule come the descriptive lines with Persian digits, then the amounts block (only
// when there are amounts), then a closing rule and the currency footer.
QList<SlipRow> rowsOf(const Receipt& receipt, const QString& copyMark)
{
    QList<SlipRow> rows;
    if (!receipt.shopName.isEmpty())
        rows.append({SlipRow::Heading, {}, receipt.shopName});
    rows.append({SlipRow::Title, {}, ReceiptTexts::Title()});
    QStringList marks;
    if (receipt.duplicate)
        marks << ReceiptTexts::Duplicate();
    if (!copyMark.isEmpty())
        marks << copyMark;
    if (!marks.isEmpty())
        rows.append({SlipRow::Title, {}, marks.join(QStringLiteral(" - ")), true});
    rows.append({SlipRow::Rule, {}, {}});
    for (const ReceiptLine& line : receipt.lines)
        rows.append({SlipRow::Line, line.label, PersianDigits(line.text)});
    if (!receipt.amounts.isEmpty()) {
        rows.append({SlipRow::Rule, {}, {}});
        for (const ReceiptAmount& amount : receipt.amounts)
            rows.append({SlipRow::Amount, amount.label, PersianAmount(amount.value), amount.emphasised});
    }
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Footer, {}, ReceiptTexts::Currency()});
    return rows;
}

} // namespace

QString ReceiptDocument::title() const
{
    const QString number = m_receipt.lineText(ReceiptTexts::OrderNumber());
    return number.isEmpty() ? ReceiptTexts::Title() : ReceiptTexts::Title() + QLatin1Char(' ') + number;
}

QString ReceiptDocument::fileName() const
{
    const QString number = m_receipt.lineText(ReceiptTexts::OrderNumber());
    QString date = m_receipt.lineText(ReceiptTexts::Date());
    // Slashes become hyphens so the date cannot split the file name into folders.
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    // With no number and no date the name is "receipt.pdf"; with number 57 alone it is
    // "receipt-57.pdf".
    QString name = QStringLiteral("receipt");
    if (!number.isEmpty())
        name += QLatin1Char('-') + number;
    if (!date.isEmpty())
        name += QLatin1Char('-') + date;
    return name + QStringLiteral(".pdf");
}

// The page is sized from the same rows that paint draws, so on a roll the page length matches the
// printed receipt.
QPageSize ReceiptDocument::pageSize(PaperLayout layout) const { return SlipPageSize(rowsOf(m_receipt, m_copyMark), layout); }

void ReceiptDocument::paint(QPainter& painter, QPrinter&, PaperLayout layout) const
{
    PaintSlip(painter, rowsOf(m_receipt, m_copyMark), layout);
}

} // namespace Quillon
