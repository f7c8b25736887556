#pragma once
// The drawer-close slip: the shop, the closing's number, the cashier, the time, the number of
// cash receipts, what the drawer should hold, what was counted and the difference (over in
// green, short in red), and a footer saying that the number and the last closing are kept on
// this computer only. An 80 mm roll first; A4 places the same slip at the top of the page.
#include "app/paper/PaperDocument.h"
#include "pages/dayreport/DrawerClose.h"

namespace Quillon {

class DrawerCloseDocument : public PaperDocument {
public:
    explicit DrawerCloseDocument(DrawerClosing closing) : m_closing(std::move(closing)) { }

    QString title() const override;
    QString fileName() const override;
    QPageSize pageSize(PaperLayout layout) const override;
    void paint(QPainter& painter, QPrinter& printer, PaperLayout layout) const override;

private:
    DrawerClosing m_closing;
};

// The colour a difference is shown in, on the page and on paper: green over, red short, the
// text's own colour (invalid) when exact.
QColor DrawerBalanceColour(DrawerBalance balance);

} // namespace Quillon
