/*
 * The reserved-orders page: the shared order-list base with its own title and endpoint, and false
 * where the final-orders page passes true.
 */
#include "pages/lists/RezerveListForm.h"

TRezerveListForm::TRezerveListForm(QWidget* parent)
    : Quillon::TOrderListBaseForm(parent, QStringLiteral("لیست سفارشات رزرو و غیر قطعی"), Endpoint(), false, "RezerveListForm")
{
}

QString TRezerveListForm::Endpoint() { return QStringLiteral("/Panel/api/ShopApi/ReserveListFilterByData?"); }
