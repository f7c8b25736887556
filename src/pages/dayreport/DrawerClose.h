#pragma once
// Closing the cash drawer at the end of the day: the cash the day's orders say was paid at the
// shop (what the drawer should hold) against the cash the cashier counted, and the difference
// between them. Each closing gets a number that counts up per shop on this computer; the number
// and the shop's last closing are kept in the settings, because the web service has no place
// for them.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Quillon {

struct DayReport;

enum class DrawerBalance { Exact, Over, Short };

struct DrawerFigures {
    qint64 expected = 0; // paid at the shop: the cash that should be in the drawer
    qint64 counted = 0; // the cash the cashier counted
    qint64 difference = 0; // counted - expected: above zero the drawer is over, below it short
    int cashReceipts = 0; // cash receipts recorded for the day

    DrawerBalance balance() const;
    // The difference without its sign (it never is the 64-bit minimum, see DrawerFiguresOf).
    qint64 gap() const { return difference < 0 ? -difference : difference; }
};

// The figures of a closing. Throws QuillonError(DrawerTexts::AmountTooLarge()) when the
// difference, or its size, does not fit in a 64-bit rial figure.
DrawerFigures DrawerFiguresOf(qint64 expected, qint64 counted, int cashReceipts);

// The counted cash as typed in an amount box (digits grouped with any separator): nothing for a
// box without digits; throws QuillonError(DrawerTexts::AmountTooLarge()) for a number past the
// 64-bit range.
std::optional<qint64> CountedCashOf(const QString& boxText);

// Whether a report is one that the drawer can be closed on: a single day, today.
bool DrawerCloseApplies(const DayReport& report);

struct DrawerClosing {
    int number = 0; // 1, 2, ... per shop on this computer; 0 until recorded
    QDateTime at; // local time of the closing
    QString shopName;
    QString cashier;
    DrawerFigures figures;
};

// The settings key under which a shop's closings are kept: its id from the user information,
// or (when no id is known) a key made from its name.
QString DrawerShopKey(const QString& shopId, const QString& shopName);

// The shop's last closing on this computer; nothing when there is none or its record cannot be
// read.
std::optional<DrawerClosing> LastDrawerClosing(const QString& shopKey);

// Gives closing the shop's next number and keeps it as the shop's last closing. Throws
// QuillonError when the settings cannot be written; nothing is kept then and closing keeps
// number 0.
void RecordDrawerClosing(const QString& shopKey, DrawerClosing& closing);

// Texts of the drawer close, shared by the dialog, the slip and the tests.
namespace DrawerTexts {
QString Title(); // "بستن صندوق"
QString Expected();
QString Counted();
QString Difference();
QString Balance(const DrawerFigures& figures); // over, short or exact
// The difference on the screen: its size, grouped, and whether the drawer is over or short.
QString DifferenceValue(const DrawerFigures& figures);
QString Cashier();
QString Time();
QString CashReceipts();
QString Number();
QString LocalOnlyNote();
QString AmountTooLarge();
QString CountedMissing();
// A moment as the Solar date and the time, "1405/09/21 18:30" (Persian digits when asked).
QString Moment(const QDateTime& at, bool persianDigits);
} // namespace DrawerTexts

} // namespace Quillon
