#pragma once
// The receipt on paper: right to left in Vazirmatn, Persian digits, amounts grouped in threes.
// On an 80 mm roll the page is as long as the receipt; on A4 the receipt sits in a framed block
// at the top of the page.
#include "app/paper/PaperDocument.h"
#include "pages/orders/Receipt.h"

namespace Quillon {

class ReceiptDocument : public PaperDocument {
public:
    explicit ReceiptDocument(Receipt receipt) : m_receipt(std::move(receipt)) {}

    const Receipt& receipt() const { return m_receipt; }

    QString title() const override;
    QString fileName() const override;
    QPageSize pageSize(PaperLayout layout) const override;
    void paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const override;

private:
    Receipt m_receipt;
};

} // namespace Quillon
