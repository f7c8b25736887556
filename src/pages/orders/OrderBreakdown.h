#pragma once
// The order as the new-order page and the order-code page show it: twelve read-only boxes of a
// registered or looked-up order, and the order tab that holds them with its buttons. The
// strips around them come from pages/PageFrame.h.
#include <QList>
#include <QString>

#include <utility>

class QAction;
class QLineEdit;
class QWidget;

namespace Quillon {

class ActionButton;
class ResultTable;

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
