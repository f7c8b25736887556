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
// The same for another page of the list (the lists' first request asks for page 1 of
// kOrderListPageSize rows).
QString OrderListQuery(const OrderListFilter& filter, int page, int pageSize);
inline constexpr int kOrderListPageSize = 100;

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
// The same for another page (the first request asks for page 1 of kCashListPageSize rows).
Json CashListBody(const CashListFilter& filter, int page, int pageSize);
inline constexpr int kCashListPageSize = 1000;

} // namespace Quillon
