/*
 * Binds the shared order-list page to the final-orders endpoint, with both pickers starting at
 * today.
 */
#include "pages/OrderListForm.h"

TOrderListForm::TOrderListForm(QWidget* parent)
    : TOrderListBaseForm(parent, QStringLiteral("لیست سفارشات قطعی"), Endpoint(), true, "OrderListForm")
{
}

QString TOrderListForm::Endpoint() { return QStringLiteral("/Panel/api/ShopApi/OrderListFilterByData?"); }
