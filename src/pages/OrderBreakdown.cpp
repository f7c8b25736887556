#include "pages/OrderBreakdown.h"

#include "app/AmountEntry.h"
#include "app/Fonts.h"
#include "pages/OrderTexts.h"
#include "service/ResultTable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace Quillon {

namespace {

// A receipt with a few lines: the picture of the order pages' header strip.
QPixmap orderPicture()
{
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
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #B9B9B9; }").arg(name, colour));
    return f;
}

QFrame* PageHeader(QWidget* parent, const QString& title)
{
    QFrame* top = PageBand(parent, QStringLiteral("TopPanel"), QStringLiteral("#F4EED9"));
    top->setFixedHeight(47);
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(6, 1, 6, 1);
    auto* icon = new QLabel(top);
    icon->setObjectName(QStringLiteral("HeaderImage"));
    icon->setPixmap(orderPicture());
    icon->setFixedSize(40, 40);
    auto* label = new QLabel(title, top);
    label->setObjectName(QStringLiteral("HeaderLabel"));
    label->setFont(UiFont(QStringLiteral("B Homa"), 21, false, true));
    layout->addWidget(icon); // right to left: the picture at the right
    layout->addWidget(label);
    layout->addStretch(1);
    return top;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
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

void OrderBreakdownBoxes::fill(const ResultTable& table)
{
    auto text = [&](const char* field) { return table.FieldByName(QString::fromLatin1(field)).AsString(); };
    auto grouped = [&](const char* field) { return TLib::StringToPrice(text(field)); };
    SefareshDahandeh2Edit->setText(text("personFullName"));
    ShopName2Edit->setText(text("shopName"));
    Product2Edit->setText(text("productName"));
    OrderDate2Edit->setText(text("orderShamsiDate"));
    PriceEdit->setText(grouped("productPrice"));
    NumberEdit->setText(text("orderNumber"));
    SumPriceEdit->setText(grouped("sumPrice"));
    walletPriceEdit->setText(grouped("walletPrice"));
    OffPriceEdit->setText(grouped("offPrice"));
    VamPriceEdit->setText(grouped("vamPrice"));
    OffUseEdit->setText(grouped("offUse"));
    RemainPriceEdit->setText(grouped("remainPrice"));
}

} // namespace Quillon
