#pragma once
// The frame every page is built in: coloured strips, the header strip with a picture and the
// title, the bottom strip with the return button, read-only boxes and their labels, the frame of
// the list pages and the header, layout and search strip of the order pages.
#include "app/PageHost.h"

#include <QString>

class QAction;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QVBoxLayout;
class QWidget;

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

// The page frame: a header band with an icon and the title, a middle area the page fills, and
// a bottom bar holding the return button of aReturn (the page's cancel button).
struct ListPageFrame {
    QLabel* title = nullptr;
    QFrame* middle = nullptr;
    QVBoxLayout* middleLayout = nullptr;
    ActionButton* returnButton = nullptr;
};
ListPageFrame BuildListPageFrame(TPageForm* page, QAction* aReturn, const QString& title);

// A label for a filter bar.
QLabel* FilterLabel(const QString& text, QWidget* parent, const char* name);

} // namespace Quillon
