/*
 * Lays out a recorded drawer closing as a printable slip. rowsOf turns the closing into slip rows,
 * and pageSize and paint both rebuild those rows from the same stored closing, so the measured
 * size and the painted slip match. title and fileName name the slip by the closing's number and
 * Solar date.
 */
#include "pages/dayreport/DrawerCloseDocument.h"

#include "app/paper/PaperSlip.h"
#include "calendar/SolarUtl.h"
#include "core/PersianNumbers.h"

#include <QColor>

namespace Quillon {

// Exact gives an invalid QColor, and the dialog checks isValid before it styles a label with the
// colour.
QColor DrawerBalanceColour(DrawerBalance balance)
{
    switch (balance) {
    case DrawerBalance::Over:
        return QColor(0x1B, 0x7F, 0x2A);
    case DrawerBalance::Short:
        return QColor(0xC0, 0x00, 0x00);
    case DrawerBalance::Exact:
        break;
    }
    return QColor();
}

namespace {

QList<SlipRow> rowsOf(const DrawerClosing& c)
{
    using namespace DrawerTexts;
    QList<SlipRow> rows;
    // The heading row appears only when the shop has a name, and an unknown cashier is shown with
    // a placeholder text instead of a blank.
    if (!c.shopName.isEmpty())
        rows.append({SlipRow::Heading, {}, c.shopName});
    rows.append({SlipRow::Title, {}, Title()});
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Line, Number(), PersianDigits(QString::number(c.number))});
    rows.append({SlipRow::Line, Cashier(), c.cashier.isEmpty() ? QStringLiteral("نامشخص") : c.cashier});
    rows.append({SlipRow::Line, Time(), Moment(c.at, true)});
    rows.append({SlipRow::Line, CashReceipts(), PersianDigits(QString::number(c.figures.cashReceipts))});
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Amount, Expected(), PersianAmount(c.figures.expected)});
    rows.append({SlipRow::Amount, Counted(), PersianAmount(c.figures.counted)});
    // The label says which way the drawer is off, the value by how much.
    SlipRow difference{SlipRow::Amount, Balance(c.figures), PersianAmount(c.figures.gap()), true};
    difference.colour = DrawerBalanceColour(c.figures.balance());
    rows.append(difference);
    rows.append({SlipRow::Rule, {}, {}});
    rows.append({SlipRow::Footer, {}, QStringLiteral("مبالغ به ریال")});
    rows.append({SlipRow::Footer, {}, LocalOnlyNote()});
    return rows;
}

} // namespace

QString DrawerCloseDocument::title() const
{
    return DrawerTexts::Title() + QLatin1Char(' ') + PersianDigits(QString::number(m_closing.number));
}

QString DrawerCloseDocument::fileName() const
{
    const SolarUtl::SolarYmd day = SolarUtl::DecodeSolarYmd(m_closing.at.date());
    // Example: closing 3 made on 1405/09/21 gives drawer-close-3-1405-09-21.pdf. The digits stay
    // Latin here, unlike in the title.
    return QStringLiteral("drawer-close-") + QString::number(m_closing.number) + u'-'
        + SolarUtl::SolarYmdToString(day.year, day.month, day.day, u'-') + QStringLiteral(".pdf");
}

QPageSize DrawerCloseDocument::pageSize(PaperLayout layout) const { return SlipPageSize(rowsOf(m_closing), layout); }

void DrawerCloseDocument::paint(QPainter& painter, QPrinter&, PaperLayout layout) const
{
    PaintSlip(painter, rowsOf(m_closing), layout);
}

} // namespace Quillon
