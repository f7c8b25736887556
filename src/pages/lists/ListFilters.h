#pragma once
// The filters of the lists as the service takes them: a query string for the order lists, a
// JSON body for the cash receipts.
#include <QString>

#include "service/Json.h"

namespace Quillon {

// The filters of the order lists. Empty texts add no key; the dates are encoded, the
// organisation value is sent as it is; the fixed paging tail always ends the query.
struct OrderListFilter {
    QString fromDate;
    QString toDate;
    QString sazmanId;
};
QString OrderListQuery(const OrderListFilter& filter);

// The filters of the cash receipts list, sent as a JSON body of strings. Texts are not trimmed:
// a text of blanks is sent.
struct CashListFilter {
    QString fromDate;
    QString toDate;
    QString sazmanId;
    QString orderId;
    QString personFamily;
};
Json CashListBody(const CashListFilter& filter);

} // namespace Quillon
