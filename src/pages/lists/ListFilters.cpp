/*
 * Turns the list filters into what the service takes: a query string for the order lists and a
 * JSON body for the cash list. The one-argument overloads ask for page 1 at the list's page-size
 * constant.
 */
#include "pages/lists/ListFilters.h"

#include "service/ApiClient.h"

namespace Quillon {

QString OrderListQuery(const OrderListFilter& filter) { return OrderListQuery(filter, 1, kOrderListPageSize); }

QString OrderListQuery(const OrderListFilter& filter, int page, int pageSize)
{
    QString query;
    // Each key carries its own trailing '&', so the paging tail can follow directly. With sazmanId
    // "7" and no dates, the result starts "filterSazmanId=7&sortDirection=DESC".
    if (!filter.fromDate.isEmpty())
        query += QStringLiteral("fromDate=") + TLib::Api_EncodeParameter(filter.fromDate) + QLatin1Char('&');
    if (!filter.toDate.isEmpty())
        query += QStringLiteral("toDate=") + TLib::Api_EncodeParameter(filter.toDate) + QLatin1Char('&');
    if (!filter.sazmanId.isEmpty())
        query += QStringLiteral("filterSazmanId=") + filter.sazmanId + QLatin1Char('&');
    query += QStringLiteral("sortDirection=DESC&sortField=OrderDate&page=%1&pageSize=%2").arg(page).arg(pageSize);
    return query;
}

Json CashListBody(const CashListFilter& filter) { return CashListBody(filter, 1, kCashListPageSize); }

Json CashListBody(const CashListFilter& filter, int page, int pageSize)
{
    Json body = Json::object();
    auto add = [&body](const char* key, const QString& value) {
        if (!value.isEmpty())
            body[key] = value.toStdString();
    };
    // Dates are encoded only when present, so an empty one stays empty and add leaves its key out.
    add("fromDate", filter.fromDate.isEmpty() ? QString() : TLib::Api_EncodeParameter(filter.fromDate));
    add("toDate", filter.toDate.isEmpty() ? QString() : TLib::Api_EncodeParameter(filter.toDate));
    add("filterSazmanId", filter.sazmanId);
    add("filterOrderId", filter.orderId);
    add("filterPersonFamily", filter.personFamily);
    body["sortDirection"] = "DESC";
    body["sortField"] = "TransactionId";
    // Paging values go out as JSON strings, not numbers.
    body["page"] = QString::number(page).toStdString();
    body["pageSize"] = QString::number(pageSize).toStdString();
    return body;
}

} // namespace Quillon
