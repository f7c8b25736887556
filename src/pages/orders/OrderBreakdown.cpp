/*
 * Lays out and fills the twelve read-only boxes of an order and wraps them into the order tab.
 * build must run before fill, because fill writes into the boxes that build creates.
 * BuildOrderSheet calls build itself and adds one button per action below the panel. fill reads
 * the field values of whatever record the given table is on, so the caller positions the table
 * first.
 */
#include "pages/orders/OrderBreakdown.h"
#include "pages/PageFrame.h"
#include "app/widgets/ActionButton.h"

#include "app/widgets/AmountEntry.h"
#include "app/Fonts.h"
#include "app/PageHost.h"
#include "pages/orders/OrderTexts.h"
#include "service/ResultTable.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace Quillon {

QWidget* OrderBreakdownBoxes::build(QWidget* parent)
{
    using namespace OrderTexts;
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("OrderBreakdownPanel"));
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(24);

    // Each call appends one grid of label and box rows to the panel's horizontal layout. The
    // stretch on the row after the last keeps the rows at the top. The stretch factor 1 splits the
    // width evenly between the columns.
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
    // Numbers and the date read left to right inside a right-to-left page; AlignAbsolute makes
    // Left mean the left edge rather than the leading edge.
    for (QLineEdit* amount : {PriceEdit, SumPriceEdit, OffUseEdit, OffPriceEdit, VamPriceEdit, walletPriceEdit,
                              RemainPriceEdit, NumberEdit, OrderDate2Edit}) {
        amount->setLayoutDirection(Qt::LeftToRight);
        amount->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }

    // Added first, so in right-to-left it appears on the right: who and what was ordered, when,
    // how many, and the unit price.
    addColumn({{OrdererLabel(), SefareshDahandeh2Edit},
               {ShopLabel(), ShopName2Edit},
               {ServiceKindLabel(), Product2Edit},
               {OrderDateLabel(), OrderDate2Edit},
               {CountBoxLabel(), NumberEdit},
               {ServicePriceLabel(), PriceEdit}});
    // The money column: from the total, through the discount and the credits used, down to what is
    // left to pay.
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
    // Created without a parent; it gets one when the caller adds it as a tab.
    result.sheet = new QWidget;
    result.sheet->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(result.sheet);
    layout->setContentsMargins(4, 4, 4, 8);
    // Stretch 1 gives the boxes all spare height and keeps the button row at the bottom.
    layout->addWidget(order.build(result.sheet), 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // buttons keeps the order of actions, which callers rely on when they take buttons by index.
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
    auto text = [&](const char* field) { return table.FieldByName(QString::fromLatin1(field)).AsString(); };
    // Amounts go through TLib::StringToPrice for their grouped form; names, date and count are
    // written as received.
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
    // aPayOrderExecute compares this box's text with "0" to decide whether to ask about a cash
    // payment.
    RemainPriceEdit->setText(grouped("remainPrice"));
}

} // namespace Quillon
