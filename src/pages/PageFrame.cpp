/*
 * Builds the pieces that pages are assembled from: coloured framed strips, a header strip with a
 * painted picture and title, a search strip, a bottom strip with the return button, read-only
 * boxes and their labels. PageBand is the base of every strip. BuildPageHeader and AddReturnStrip
 * are combined by OrderPageLayout and BuildListPageFrame into a column with the header on top, the
 * page's content in the middle and the return strip at the bottom. Every widget is created with
 * the given page or strip as its parent, so Qt's parent ownership frees it. Raw pointers come back
 * in small structs so that pages can keep them as fields.
 */
#include "pages/PageFrame.h"

#include "app/Fonts.h"
#include "app/widgets/ActionButton.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace Quillon {

namespace {


// A receipt with a few lines: the picture of the order pages' header strip.
QPixmap orderPicture()
{
    // The transparent fill comes first because a new QPixmap's contents are undefined; without it,
    // the area outside the rounded sheet would show stray pixels.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 3, 24, 34), 3, 3);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2.5));
    // The three text lines run at y 11, 17 and 23 inside the sheet, which spans y 3 to 37. The
    // dark dot below them, at x 21–29 and y 26–34, sits at the bottom right of the receipt.
    for (int y : {11, 17, 23})
        p.drawLine(QPointF(13, y), QPointF(27, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x00, 0x00));
    p.drawEllipse(QRectF(21, 26, 8, 8));
    return pixmap;
}

// A sheet with lines: the header icon of the list pages.
QPixmap listPicture()
{
    QPixmap pixmap(44, 42);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(8, 3, 28, 36), 3, 3);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 3, Qt::SolidLine, Qt::RoundCap));
    // There are four rows 7 px apart, at y 11, 18, 25 and 32, all inside the sheet, which spans y
    // 3 to 39. With the round cap and a 3 px pen, the point at x 30 is drawn as a round bullet
    // beside each line.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11 + i * 7;
        p.drawPoint(QPointF(30, y));
        p.drawLine(QPointF(14, y), QPointF(25, y));
    }
    return pixmap;
}

} // namespace

QFrame* PageBand(QWidget* parent, const QString& name, const QString& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    // The selector is the object name, so the background and grey border apply only to the frame
    // itself and not to the labels and boxes placed inside it.
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #B9B9B9; }").arg(name, colour));
    return f;
}

PageHeading BuildPageHeader(QWidget* parent, const QString& title, const QPixmap& picture, const QString& imageName,
                            const QString& titleName)
{
    PageHeading heading;
    heading.panel = PageBand(parent, QStringLiteral("TopPanel"), QStringLiteral("#F4EED9"));
    // The fixed height keeps the header from taking spare height from the page's vertical layout.
    // Spare height goes to whatever the page adds with a stretch factor.
    heading.panel->setFixedHeight(47);
    heading.layout = new QHBoxLayout(heading.panel);
    heading.layout->setContentsMargins(6, 1, 6, 1);
    auto* icon = new QLabel(heading.panel);
    icon->setObjectName(imageName);
    icon->setPixmap(picture);
    // The label is fixed to the pixmap's size, so pictures of different sizes (40×40, 44×42) keep
    // their own box and are not scaled.
    icon->setFixedSize(picture.size());
    heading.title = new QLabel(title, heading.panel);
    heading.title->setObjectName(titleName);
    heading.title->setFont(UiFont(QStringLiteral("B Homa"), 21, false, true));
    heading.layout->addWidget(icon); // right to left: the picture at the right
    heading.layout->addWidget(heading.title);
    // The stretch after the title packs the picture and title at the start edge. Items a page adds
    // to heading.layout later land after the stretch, at the far edge.
    heading.layout->addStretch(1);
    return heading;
}

QFrame* PageHeader(QWidget* parent, const QString& title)
{
    // The temporary PageHeading is dropped here, so callers get only the panel. The title label
    // and its layout remain reachable only through the widget tree.
    return BuildPageHeader(parent, title, orderPicture(), QStringLiteral("HeaderImage"), QStringLiteral("HeaderLabel"))
        .panel;
}

QVBoxLayout* OrderPageLayout(QWidget* page, const QString& title)
{
    // Constructing the layout with page installs it as the page's layout, so this must run once
    // per page, before any other layout is set on it.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(PageHeader(page, title));
    return layout;
}

SearchStrip AddSearchStrip(QBoxLayout* layout, QWidget* page, const QString& label, const QString& boxName,
                           QAction* search)
{
    SearchStrip strip;
    QFrame* panel = PageBand(page, QStringLiteral("SearchPanel"), QStringLiteral("#EBEBEB"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(8, 5, 8, 5);
    strip.box = new QLineEdit(panel);
    strip.box->setObjectName(boxName);
    // Left-to-right direction with absolute left alignment keeps a typed code in its own order and
    // at the left edge, even inside a right-to-left page.
    strip.box->setLayoutDirection(Qt::LeftToRight);
    strip.box->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    strip.box->setFixedWidth(170);
    strip.button = new ActionButton(search, panel);
    strip.button->setObjectName(QStringLiteral("SearchButton"));
    panelLayout->addWidget(BoxLabel(label, strip.box, panel));
    panelLayout->addWidget(strip.box);
    panelLayout->addWidget(strip.button);
    panelLayout->addStretch(1);
    // The strip goes at the current end of layout, so the call order decides its place. For
    // example, called right after OrderPageLayout, it sits directly under the header.
    layout->addWidget(panel);
    return strip;
}

ActionButton* AddReturnStrip(QBoxLayout* layout, TPageForm* page, QAction* aReturn, const QString& buttonName)
{
    QFrame* bottom = PageBand(page, QStringLiteral("BottomPanel"), QStringLiteral("#CBD3E1"));
    bottom->setFixedHeight(41);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 5, 6, 5);
    auto* button = new ActionButton(aReturn, bottom);
    button->setObjectName(buttonName);
    button->setFixedSize(75, 29);
    // In a right-to-left layout, the leading stretch pushes the button to the left end of the
    // strip.
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(button); // right to left: the last item sits at the left
    layout->addWidget(bottom);
    // The page receives the same button that is returned, so the page and the caller hold one
    // widget and not two.
    page->setReturnButton(button);
    return button;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // ClickFocus keeps the box out of the Tab order but still lets a click focus it to select and
    // copy its text.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setStyleSheet(QStringLiteral("QLineEdit#%1 { background: #F2F2F2; }").arg(name));
    return box;
}

QLabel* BoxLabel(const QString& text, QLineEdit* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The buddy lets the label's mnemonic, if its text has one, move focus to the box.
    label->setBuddy(buddy);
    return label;
}

ListPageFrame BuildListPageFrame(TPageForm* page, QAction* aReturn, const QString& title)
{
    ListPageFrame frame;
    page->setCaption(title);
    // Without autoFillBackground, the white Window colour set in the palette below would not be
    // painted behind the page.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    const PageHeading heading =
        BuildPageHeader(page, title, listPicture(), QStringLiteral("Image1"), QStringLiteral("TitleLabel"));
    frame.title = heading.title;
    layout->addWidget(heading.panel);

    frame.middle = new QFrame(page);
    frame.middle->setObjectName(QStringLiteral("MiddlePanel"));
    frame.middleLayout = new QVBoxLayout(frame.middle);
    frame.middleLayout->setContentsMargins(0, 0, 0, 0);
    frame.middleLayout->setSpacing(8);
    // Stretch factor 1 gives the middle frame all spare height, because the header (47 px) and
    // bottom strip (41 px) have fixed heights.
    layout->addWidget(frame.middle, 1);

    // The return strip is added last, so it sits under the middle frame at the bottom of the page.
    frame.returnButton = AddReturnStrip(layout, page, aReturn, QStringLiteral("Button1"));
    return frame;
}

QLabel* FilterLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    // The name is taken as Latin-1, so it must be a plain ASCII object name.
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace Quillon
