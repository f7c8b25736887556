#pragma once
// The final-orders page: the shop's final orders between two Solar dates, both starting at
// today's date, in a grid.
#include "pages/ListPage.h"

class TOrderListForm : public TOrderListBaseForm {
    Q_OBJECT
public:
    explicit TOrderListForm(QWidget* parent = nullptr);
    static QString Endpoint();
};
