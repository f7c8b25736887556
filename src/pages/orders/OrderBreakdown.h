#pragma once
// Parts shared by the new-order page and the order-code page: the header, search and bottom
// strips, read-only boxes, and the twelve boxes that show a registered or looked-up order.
// The strips (PageBand, BuildPageHeader, AddReturnStrip) also frame the list and support pages.
#include <QList>
#include <QString>

#include <utility>

class QAction;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QVBoxLayout;
class QWidget;
namespace Quillon { class ResultTable; }
namespace Quillon { class TPageForm; }

namespace Quillon {

class ActionButton;

// The twelve read-only boxes of an order in two columns: who ordered, the shop, the service,
// the date, the count and the price on the right; the total, the discount, the three credits
// used and the remaining amount payable (red frame, white) on the left.
struct OrderBreakdownBoxes {
    QLineEdit* SefareshDahandeh2Edit = nullptr;
    QLineEdit* ShopName2Edit = nullptr;
    QLineEdit* Product2Edit = nullptr;
    QLineEdit* OrderDate2Edit = nullptr;
    QLineEdit* NumberEdit = nullptr;
    QLineEdit* PriceEdit = nullptr;
    QLineEdit* SumPriceEdit = nullptr;
    QLineEdit* OffUseEdit = nullptr;
    QLineEdit* OffPriceEdit = nullptr;
    QLineEdit* VamPriceEdit = nullptr;
    QLineEdit* walletPriceEdit = nullptr;
    QLineEdit* RemainPriceEdit = nullptr;

    // Creates the boxes with their labels inside a new widget of parent and returns it.
    QWidget* build(QWidget* parent);

    // Fills the boxes from the current row of table, one after the other: the names, date and
    // count as received, the seven amounts grouped (TLib::StringToPrice). A missing field or an
    // amount that is not a number throws; the boxes filled before it keep their new text.
    void fill(const ResultTable& table);
};

// The order tab ("TabSheet3"): the boxes of order above a centred row with one button
// (at least 140 wide) per action, named as given; buttons are in the order of the actions.
struct OrderSheet {
    QWidget* sheet = nullptr;
    QList<ActionButton*> buttons;
};
OrderSheet BuildOrderSheet(OrderBreakdownBoxes& order, const QList<std::pair<QAction*, QString>>& actions);

} // namespace Quillon
