#pragma once
// The receipt on paper: right to left in Vazirmatn, Persian digits, amounts grouped in threes.
// On an 80 mm roll the page is as long as the receipt; on A4 the receipt sits in a framed block
// at the top of the page. A duplicate carries "المثنی" under its title, and a copy printed at
// the counter its copy's mark (the buyer's, the shop's).
#include "app/paper/PaperDocument.h"
#include "pages/orders/Receipt.h"

namespace Quillon {

class ReceiptDocument : public PaperDocument {
public:
    explicit ReceiptDocument(Receipt receipt, QString copyMark = {})
        : m_receipt(std::move(receipt)), m_copyMark(std::move(copyMark))
    {
    }

    const Receipt& receipt() const { return m_receipt; }
    const QString& copyMark() const { return m_copyMark; }

    QString title() const override;
    QString fileName() const override;
    QPageSize pageSize(PaperLayout layout) const override;
    void paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const override;

private:
    Receipt m_receipt;
    QString m_copyMark;
};

} // namespace Quillon
