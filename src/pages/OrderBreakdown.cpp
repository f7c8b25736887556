/*
 * Builds the strips shared by the order pages and the twelve-box order breakdown. PageBand gives
 * each strip a style keyed to its own object name. BuildPageHeader, AddSearchStrip and
 * AddReturnStrip each create one band, and the three helpers that take a layout append it to that
 * layout, so their call order sets the top-to-bottom order. OrderBreakdownBoxes::build creates the
 * read-only boxes in two label-and-box grids. fill later writes a table's current row into them,
 * so build must run first. BuildOrderSheet places build's panel above a centred row of action
 * buttons.
 */
#include "pages/OrderBreakdown.h"

#include "app/AmountEntry.h"
#include "app/Fonts.h"
#include "app/PageHost.h"
#include "pages/OrderTexts.h"
#include "service/ResultTable.h"

#include <QFrame>
#include <QGridLayout>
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
    // A 40 x 40 picture: a white rounded sheet with a teal outline, three teal text lines and a
    // maroon dot near its lower right.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 3, 24, 34), 3, 3);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2.5));
    for (int y : {11, 17, 23})
        p.drawLine(QPointF(13, y), QPointF(27, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x00, 0x00));
    p.drawEllipse(QRectF(21, 26, 8, 8));
    return pixmap;
}

} // namespace

QFrame* PageBand(QWidget* parent, const QString& name, const QString& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    // The "#name" selector styles only this frame and not the widgets inside it. For example, name
    // "TopPanel" with colour "#F4EED9" gives "#TopPanel { background: #F4EED9; border: 1px solid
    // #B9B9B9; }".
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #B9B9B9; }").arg(name, colour));
    return f;
}

PageHeading BuildPageHeader(QWidget* parent, const QString& title, const QPixmap& picture, const QString& imageName,
                            const QString& titleName)
{
    PageHeading heading;
    heading.panel = PageBand(parent, QStringLiteral("TopPanel"), QStringLiteral("#F4EED9"));
    // A height of 47 with 1-pixel top and bottom margins leaves 45 pixels, enough for the 40-pixel
    // order picture.
    heading.panel->setFixedHeight(47);
    heading.layout = new QHBoxLayout(heading.panel);
    heading.layout->setContentsMargins(6, 1, 6, 1);
    auto* icon = new QLabel(heading.panel);
    icon->setObjectName(imageName);
    icon->setPixmap(picture);
    // Fixing the label to the picture's size keeps it from stretching or clipping in the row.
    icon->setFixedSize(picture.size());
    heading.title = new QLabel(title, heading.panel);
    heading.title->setObjectName(titleName);
    heading.title->setFont(UiFont(QStringLiteral("B Homa"), 21, false, true));
    heading.layout->addWidget(icon); // right to left: the picture at the right
    heading.layout->addWidget(heading.title);
    heading.layout->addStretch(1);
    return heading;
}

QFrame* PageHeader(QWidget* parent, const QString& title)
{
    // Only the frame is returned; the heading's layout and title label stay reachable only as its
    // children.
    return BuildPageHeader(parent, title, orderPicture(), QStringLiteral("HeaderImage"), QStringLiteral("HeaderLabel"))
        .panel;
}

QVBoxLayout* OrderPageLayout(QWidget* page, const QString& title)
{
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
    strip.box->setLayoutDirection(Qt::LeftToRight);
    strip.box->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // The search box has a fixed width of 170. The stretch added after the button pushes the
    // label, box and button to the right side of the right-to-left strip.
    strip.box->setFixedWidth(170);
    strip.button = new ActionButton(search, panel);
    strip.button->setObjectName(QStringLiteral("SearchButton"));
    panelLayout->addWidget(BoxLabel(label, strip.box, panel));
    panelLayout->addWidget(strip.box);
    panelLayout->addWidget(strip.button);
    panelLayout->addStretch(1);
    layout->addWidget(panel);
    return strip;
}

ActionButton* AddReturnStrip(QBoxLayout* layout, TPageForm* page, QAction* aReturn, const QString& buttonName)
{
    QFrame* bottom = PageBand(page, QStringLiteral("BottomPanel"), QStringLiteral("#CBD3E1"));
    // A height of 41 holds the 29-pixel button plus the 5-pixel top and bottom margins.
    bottom->setFixedHeight(41);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 5, 6, 5);
    auto* button = new ActionButton(aReturn, bottom);
    button->setObjectName(buttonName);
    button->setFixedSize(75, 29);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(button); // right to left: the last item sits at the left
    layout->addWidget(bottom);
    page->setReturnButton(button);
    return button;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // Click focus keeps Tab from stopping on these boxes, while a click still allows selecting and
    // copying the text.
    box->setFocusPolicy(Qt::ClickFocus);
    // The selector matches only this box. Setting another sheet on the box replaces this one,
    // which is how RemainPriceEdit loses its grey background.
    box->setStyleSheet(QStringLiteral("QLineEdit#%1 { background: #F2F2F2; }").arg(name));
    return box;
}

QLabel* BoxLabel(const QString& text, QLineEdit* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QWidget* OrderBreakdownBoxes::build(QWidget* parent)
{
    using namespace OrderTexts;
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("OrderBreakdownPanel"));
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(24);

    // Each row puts its label in column 0 and its box in column 1. Column 1 takes all the extra
    // width, and the empty row after the last one takes the extra height, so the rows stay packed
    // at the top. For example, six rows fill rows 0 to 5 and row 6 stretches.
    auto addColumn = [&](const std::initializer_list<std::pair<QString, QLineEdit*>>& rows) {
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(8);
        int r = 0;
        for (const auto& [text, box] : rows) {
            grid->addWidget(BoxLabel(text, box, panel), r, 0);
            grid->addWidget(box, r, 1);
            ++r;
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(r, 1);
        columns->addLayout(grid, 1); // right to left: the first column is the right one
    };

    SefareshDahandeh2Edit = ReadOnlyBox(panel, QStringLiteral("SefareshDahandeh2Edit"));
    ShopName2Edit = ReadOnlyBox(panel, QStringLiteral("ShopName2Edit"));
    Product2Edit = ReadOnlyBox(panel, QStringLiteral("Product2Edit"));
    OrderDate2Edit = ReadOnlyBox(panel, QStringLiteral("OrderDate2Edit"));
    NumberEdit = ReadOnlyBox(panel, QStringLiteral("NumberEdit"));
    PriceEdit = ReadOnlyBox(panel, QStringLiteral("PriceEdit"));
    SumPriceEdit = ReadOnlyBox(panel, QStringLiteral("SumPriceEdit"));
    OffUseEdit = ReadOnlyBox(panel, QStringLiteral("OffUseEdit"));
    OffPriceEdit = ReadOnlyBox(panel, QStringLiteral("OffPriceEdit"));
    VamPriceEdit = ReadOnlyBox(panel, QStringLiteral("VamPriceEdit"));
    walletPriceEdit = ReadOnlyBox(panel, QStringLiteral("walletPriceEdit"));
    RemainPriceEdit = ReadOnlyBox(panel, QStringLiteral("RemainPriceEdit"));
    // The amount still to be collected in cash stands out: red frame, white although read-only.
    RemainPriceEdit->setStyleSheet(
        QStringLiteral("QLineEdit#RemainPriceEdit { background: white; border: 2px solid #D00000; padding: 1px; }"));
    // The numbers, count and date are aligned left-to-right, so their digits read correctly on the
    // right-to-left page.
    for (QLineEdit* amount : {PriceEdit, SumPriceEdit, OffUseEdit, OffPriceEdit, VamPriceEdit, walletPriceEdit,
                              RemainPriceEdit, NumberEdit, OrderDate2Edit}) {
        amount->setLayoutDirection(Qt::LeftToRight);
        amount->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }

    addColumn({{OrdererLabel(), SefareshDahandeh2Edit},
               {ShopLabel(), ShopName2Edit},
               {ServiceKindLabel(), Product2Edit},
               {OrderDateLabel(), OrderDate2Edit},
               {CountBoxLabel(), NumberEdit},
               {ServicePriceLabel(), PriceEdit}});
    addColumn({{SumPriceLabel(), SumPriceEdit},
               {OffUseLabel(), OffUseEdit},
               {OffPriceLabel(), OffPriceEdit},
               {VamPriceLabel(), VamPriceEdit},
               {WalletPriceLabel(), walletPriceEdit},
               {RemainPriceLabel(), RemainPriceEdit}});
    return panel;
}

OrderSheet BuildOrderSheet(OrderBreakdownBoxes& order, const QList<std::pair<QAction*, QString>>& actions)
{
    OrderSheet result;
    // The sheet has no parent until the caller places it, for example as a tab. Its boxes and
    // buttons are its children.
    result.sheet = new QWidget;
    result.sheet->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(result.sheet);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(order.build(result.sheet), 1);
    auto* row = new QHBoxLayout;
    // Equal stretches before and after the buttons keep the button row centred.
    row->addStretch(1);
    for (const auto& [action, name] : actions) {
        auto* button = new ActionButton(action, result.sheet);
        button->setObjectName(name);
        button->setMinimumWidth(140);
        row->addWidget(button);
        result.buttons.append(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
    return result;
}

void OrderBreakdownBoxes::fill(const ResultTable& table)
{
    // Each call looks up its field again by name on the table's current row. grouped passes the
    // text through TLib::StringToPrice.
    auto text = [&](const char* field) { return table.FieldByName(QString::fromLatin1(field)).AsString(); };
    auto grouped = [&](const char* field) { return TLib::StringToPrice(text(field)); };
    SefareshDahandeh2Edit->setText(text("personFullName"));
    ShopName2Edit->setText(text("shopName"));
    Product2Edit->setText(text("productName"));
    OrderDate2Edit->setText(text("orderShamsiDate"));
    PriceEdit->setText(grouped("productPrice"));
    // The count is shown as received, not grouped like the seven amounts.
    NumberEdit->setText(text("orderNumber"));
    SumPriceEdit->setText(grouped("sumPrice"));
    walletPriceEdit->setText(grouped("walletPrice"));
    OffPriceEdit->setText(grouped("offPrice"));
    VamPriceEdit->setText(grouped("vamPrice"));
    OffUseEdit->setText(grouped("offUse"));
    RemainPriceEdit->setText(grouped("remainPrice"));
}

} // namespace Quillon
