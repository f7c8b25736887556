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
class ResultTable;
class TPageForm;

namespace Quillon {

class ActionButton;

// A framed strip with a background colour; name becomes its objectName.
QFrame* PageBand(QWidget* parent, const QString& name, const QString& colour);

// A header strip ("TopPanel"): the picture in a label of its size named imageName, the title
// in the header font named titleName, then a stretch; a page may add more items after it.
struct PageHeading {
    QFrame* panel = nullptr;
    QHBoxLayout* layout = nullptr;
    QLabel* title = nullptr;
};
PageHeading BuildPageHeader(QWidget* parent, const QString& title, const QPixmap& picture, const QString& imageName,
                            const QString& titleName);
// The header strip of the order pages: the receipt icon and the page title.
QFrame* PageHeader(QWidget* parent, const QString& title);

// The column of an order page: its margins and spacing, with the header strip on top.
QVBoxLayout* OrderPageLayout(QWidget* page, const QString& title);

// The search strip of the order pages ("SearchPanel"), added to layout: a label, a
// left-to-right box named boxName and the button of search ("SearchButton").
struct SearchStrip {
    QLineEdit* box = nullptr;
    ActionButton* button = nullptr;
};
SearchStrip AddSearchStrip(QBoxLayout* layout, QWidget* page, const QString& label, const QString& boxName,
                           QAction* search);

// The bottom strip ("BottomPanel"), added to layout: the button of aReturn, named buttonName,
// at its left. The button becomes the page's return button (Esc) and is returned.
ActionButton* AddReturnStrip(QBoxLayout* layout, TPageForm* page, QAction* aReturn, const QString& buttonName);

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

// The order tab ("TabSheet3"): the boxes of order above a centred row with one button
// (at least 140 wide) per action, named as given; buttons are in the order of the actions.
struct OrderSheet {
    QWidget* sheet = nullptr;
    QList<ActionButton*> buttons;
};
OrderSheet BuildOrderSheet(OrderBreakdownBoxes& order, const QList<std::pair<QAction*, QString>>& actions);

} // namespace Quillon
