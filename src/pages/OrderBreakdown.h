#pragma once
// Parts shared by the new-order page and the order-code page: the header and bottom strips,
// read-only boxes, and the twelve boxes that show a registered or looked-up order.
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class ResultTable;

namespace Quillon {

// A framed strip with a background colour; name becomes its objectName.
QFrame* PageBand(QWidget* parent, const QString& name, const QString& colour);
// The header strip: an icon and the page title.
QFrame* PageHeader(QWidget* parent, const QString& title);
// A read-only box (grey) named name.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name);
// A label for a box: right-aligned text, buddy set.
QLabel* BoxLabel(const QString& text, QLineEdit* buddy, QWidget* parent);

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

} // namespace Quillon
