#pragma once
// The reserved-orders page: the shop's reserved and not yet final orders, filtered by an
// optional Solar date range (both boxes start empty), in a grid.
#include "pages/lists/OrderListBaseForm.h"

class TRezerveListForm : public Quillon::TOrderListBaseForm {
    Q_OBJECT
public:
    explicit TRezerveListForm(QWidget* parent = nullptr);
    static QString Endpoint();
};
