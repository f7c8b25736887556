/*
 * Registers the shop panel's read-only list endpoints: the shop's products, all organisations,
 * final and open orders, and cash receipts. Each handler is wrapped by shop(), which hands it the
 * ShopUser whose shopId limits every query except the organisation list. orderList and cashList
 * follow one pattern: read optional filters, map sortField to a fixed ORDER BY template, run a
 * COUNT(*) for totalCount, then run the paged SELECT with the same bound filters and reply with
 * data, totalCount, page and pageSize.
 */
#include "SandboxService.h"
#include "SandboxStore.h"

#include <QString>

namespace halvora::sandbox {

namespace {

// Final orders, or the open ones (reserved, and registered but not paid), of the user's shop:
// filtered by Solar date range and organisation, sorted and paged.
void orderList(Db& db, const Req& req, Res& res, const ShopUser& u, bool openOrders)
{
    // Absent parameters read as empty strings, which every filter below treats as not set.
    auto opt = [&req](const char* key) { return req.has_param(key) ? req.get_param_value(key) : std::string(); };
    const std::string from = opt("fromDate").empty() ? std::string() : solarToIso(opt("fromDate"), "fromDate");
    const std::string to = opt("toDate").empty() ? std::string() : solarToIso(opt("toDate"), "toDate");
    // An empty organisation filter becomes 0, which the SQL reads as no organisation filter.
    const std::int64_t sazman = opt("filterSazmanId").empty() ? 0 : parseNumber(opt("filterSazmanId"), "filterSazmanId");
    const Paging paging = readPaging(opt("sortDirection"), opt("page"), opt("pageSize"));
    const std::string sortField = opt("sortField").empty() ? std::string("OrderDate") : opt("sortField");
    std::string order;
    // Only these four sortField values are accepted, and any other ends the request through
    // badInput. Each template except OrderId ends with o.id, so rows with equal keys keep a fixed
    // order from page to page.
    if (sortField == "OrderDate")
        order = "o.order_date %1, o.order_time %1, o.id %1";
    else if (sortField == "OrderId")
        order = "o.id %1";
    else if (sortField == "SumPrice")
        order = "o.sum_price %1, o.id %1";
    else if (sortField == "PersonFullName")
        order = "p.family %1, p.name %1, o.id %1";
    else
        badInput("مقدار sortField پشتیبانی نمی‌شود");
    // QString::arg fills every %1, so descending paging turns "o.sum_price %1, o.id %1" into
    // "o.sum_price DESC, o.id DESC". The direction comes only from the fixed ASC or DESC literals,
    // never from request text.
    order = QString::fromStdString(order).arg(QString::fromLatin1(paging.ascending ? "ASC" : "DESC")).toStdString();

    // Each filter is written as (?n = '' OR ...) or (?n = 0 OR ...), so one statement serves both
    // set and unset filters. SQLite numbered parameters let ?2, ?3 and ?4 appear twice yet be
    // bound once. Dates are compared as text against the values produced by solarToIso.
    const std::string where = std::string(" FROM orders o JOIN persons p ON p.id = o.person_id JOIN sazman_groups g ON g.id = p.group_id "
                                          "JOIN sazman s ON s.id = g.sazman_id JOIN products pr ON pr.id = o.product_id "
                                          "WHERE o.shop_id = ?1 AND ")
        + (openOrders ? "o.state IN ('reserved', 'pending')" : "o.state = 'final'")
        + " AND (?2 = '' OR o.order_date >= ?2) AND (?3 = '' OR o.order_date <= ?3) AND (?4 = 0 OR s.id = ?4)";
    // The same four filters are bound into the count and the page query, so totalCount matches the
    // rows that paging walks through.
    auto bindFilters = [&](Stmt& q) { q.bind(1, u.shopId).bind(2, from).bind(3, to).bind(4, sazman); };

    // Every order has its person, group, organisation and product, so without an organisation
    // filter the orders alone are counted (through their index, not the joins).
    const std::string countFrom = sazman != 0
        ? where
        : std::string(" FROM orders o WHERE o.shop_id = ?1 AND ")
            + (openOrders ? "o.state IN ('reserved', 'pending')" : "o.state = 'final'")
            + " AND (?2 = '' OR o.order_date >= ?2) AND (?3 = '' OR o.order_date <= ?3) AND ?4 = 0";
    // The short form keeps "?4 = 0", which is true there because sazman is 0. This keeps ?4 in the
    // statement, so bindFilters binds it exactly as in the joined form.
    Stmt count(db, ("SELECT COUNT(*)" + countFrom).c_str());
    bindFilters(count);
    // COUNT(*) always yields one row, so the single step is read without checking its result.
    count.step();
    const std::int64_t total = count.i64(0);

    // Column 8 is the price after the discount (sum_price less off_use) and column 10 is the three
    // credit parts added together. The reply names these sumMyPrice and notPayInShop, and column
    // 9, remain_price, becomes payInShop.
    Stmt q(db, ("SELECT o.person_id, p.name || ' ' || p.family, s.name, pr.name, pr.gender_type_name, o.order_date, o.number, "
                 "o.sum_price, o.sum_price - o.off_use, o.remain_price, o.off_price + o.vam_price + o.wallet_price, o.id, "
                 "o.order_time, COALESCE(o.accept_code, ''), o.state"
                 + where + " ORDER BY " + order + " LIMIT ?5 OFFSET ?6").c_str());
    bindFilters(q);
    // The offset counts whole pages skipped: page 3 with pageSize 20 skips 40 rows and returns
    // rows 41 to 60.
    q.bind(5, paging.pageSize).bind(6, (paging.page - 1) * paging.pageSize);
    json rows = json::array();
    while (q.step()) {
        json row{{"personId", q.i64(0)},
                 {"personFullName", q.text(1)},
                 {"sazmanName", q.text(2)},
                 {"productName", q.text(3)},
                 {"genderTypeName", q.text(4)},
                 {"orderShamsiDate", solarFromIso(q.text(5))},
                 {"orderNumber", q.i64(6)},
                 {"sumProductPrice", q.i64(7)},
                 {"sumMyPrice", q.i64(8)},
                 {"payInShop", q.i64(9)},
                 {"notPayInShop", q.i64(10)},
                 {"orderId", q.i64(11)},
                 {"orderTime", q.text(12)}};
        // Only the open-order list carries the acceptance code and a state label. A state equal to
        // kReserved gets the first label and every other state gets the second.
        if (openOrders) {
            row["acceptCode"] = q.text(13);
            row["orderState"] = q.text(14) == kReserved ? "رزرو" : "در انتظار تایید";
        }
        rows.push_back(std::move(row));
    }
    sendJson(res, json{{"data", rows}, {"totalCount", total}, {"page", paging.page}, {"pageSize", paging.pageSize}});
}

// Cash receipts of the user's shop, filtered by the members of a JSON body.
void cashList(Db& db, const Req& req, Res& res, const ShopUser& u)
{
    // An empty body counts as an empty object, so every filter is unset. A body that parses but is
    // not an object is refused.
    const json body = req.body.empty() ? json::object() : json::parse(req.body);
    if (!body.is_object())
        badInput("بدنه درخواست باید یک شیء JSON باشد");
    // Members are strings; plain numbers are taken too.
    auto member = [&body](const char* key) -> std::string {
        const auto it = body.find(key);
        if (it == body.end() || it->is_null())
            return {};
        // Strings pass through unchanged, and absent or null members read as empty, meaning not
        // set.
        if (it->is_string())
            return it->get<std::string>();
        // A JSON integer is taken as its text, so 42 becomes "42" and goes through the same
        // parsing as a string. Booleans, arrays, objects and fractional numbers end the request.
        if (it->is_number_unsigned() || it->is_number_integer())
            return it->dump();
        badInput(std::string("مقدار ") + key + " باید متن باشد");
    };
    // Date members are percent-decoded before conversion, so an encoded Solar date is converted
    // the same way as a plain one.
    const std::string fromText = percentDecode(member("fromDate"), "fromDate");
    const std::string toText = percentDecode(member("toDate"), "toDate");
    const std::string from = fromText.empty() ? std::string() : solarToIso(fromText, "fromDate");
    const std::string to = toText.empty() ? std::string() : solarToIso(toText, "toDate");
    const std::int64_t sazman = member("filterSazmanId").empty() ? 0 : parseNumber(member("filterSazmanId"), "filterSazmanId");
    const std::int64_t orderId = member("filterOrderId").empty() ? 0 : parseNumber(member("filterOrderId"), "filterOrderId");
    // The family filter is trimmed and letter-folded, then matched by instr as a substring of
    // p.family_key. An empty result turns the filter off.
    const std::string family = foldLetters(trimmed(member("filterPersonFamily")));
    const Paging paging = readPaging(member("sortDirection"), member("page"), member("pageSize"));
    // Receipts sort by id unless sortField is given, and only TransactionId, Amount and Date are
    // accepted.
    const std::string sortField = member("sortField").empty() ? std::string("TransactionId") : member("sortField");
    std::string order;
    if (sortField == "TransactionId")
        order = "t.id %1";
    else if (sortField == "Amount")
        order = "t.amount %1, t.id %1";
    else if (sortField == "Date")
        order = "t.tx_date %1, t.tx_time %1, t.id %1";
    else
        badInput("مقدار sortField پشتیبانی نمی‌شود");
    order = QString::fromStdString(order).arg(QString::fromLatin1(paging.ascending ? "ASC" : "DESC")).toStdString();

    const std::string where = " FROM transactions t JOIN persons p ON p.id = t.person_id JOIN sazman_groups g ON g.id = p.group_id "
                              "JOIN sazman s ON s.id = g.sazman_id WHERE t.shop_id = ?1 AND (?2 = '' OR t.tx_date >= ?2) "
                              "AND (?3 = '' OR t.tx_date <= ?3) AND (?4 = 0 OR s.id = ?4) AND (?5 = 0 OR t.order_id = ?5) "
                              "AND (?6 = '' OR instr(p.family_key, ?6) > 0)";
    auto bindFilters = [&](Stmt& q) { q.bind(1, u.shopId).bind(2, from).bind(3, to).bind(4, sazman).bind(5, orderId).bind(6, family); };
    // Without the organisation and family filters the receipts alone are counted.
    const std::string countFrom = sazman != 0 || !family.empty()
        ? where
        : std::string(" FROM transactions t WHERE t.shop_id = ?1 AND (?2 = '' OR t.tx_date >= ?2) "
                      "AND (?3 = '' OR t.tx_date <= ?3) AND ?4 = 0 AND (?5 = 0 OR t.order_id = ?5) AND ?6 = ''");
    // The joins are dropped from the count only when neither the organisation filter nor the
    // family filter is set. The short form keeps ?4 and ?6 as tests that are true in that case, so
    // all six parameters are bound alike. The order filter sits on transactions and appears in
    // both forms.
    Stmt count(db, ("SELECT COUNT(*)" + countFrom).c_str());
    bindFilters(count);
    count.step();
    const std::int64_t total = count.i64(0);

    Stmt q(db, ("SELECT t.id, p.name || ' ' || p.family, s.name, t.tx_date, t.tx_time, t.cmnt, t.amount, t.order_id" + where
                 + " ORDER BY " + order + " LIMIT ?7 OFFSET ?8").c_str());
    bindFilters(q);
    // Parameters 7 and 8 follow the six filters, and the offset is (page - 1) × pageSize, as in
    // the order lists.
    q.bind(7, paging.pageSize).bind(8, (paging.page - 1) * paging.pageSize);
    json rows = json::array();
    while (q.step())
        rows.push_back(json{{"transactionId", q.i64(0)},
                            {"personFullName", q.text(1)},
                            {"sazmanName", q.text(2)},
                            {"shamsiDate", solarFromIso(q.text(3))},
                            {"time", q.text(4)},
                            {"transactionCmnt", q.text(5)},
                            {"amount", q.i64(6)},
                            {"orderId", q.i64(7)}});
    sendJson(res, json{{"data", rows}, {"totalCount", total}, {"page", paging.page}, {"pageSize", paging.pageSize}});
}

} // namespace

void Service::addListRoutes(httplib::Server& s)
{
    // Every list endpoint shares this prefix, and each handler receives the ShopUser supplied by
    // shop().
    const std::string api = "/Panel/api/ShopApi/";

    s.Get(api + "GetShopProduct", shop([this](const Req&, Res& res, const ShopUser& u) {
        // Products are not paged. totalCount is simply the number of rows returned, and
        // darsadOrPrice is true when the darsad column is non-zero.
        Stmt q(*db, "SELECT id, name, darsad, gender_type_name, price, off_price, off_percent FROM products WHERE shop_id = ? ORDER BY id");
        q.bind(1, u.shopId);
        json rows = json::array();
        while (q.step())
            rows.push_back(json{{"productId", q.i64(0)},
                                {"productName", q.text(1)},
                                {"darsadOrPrice", q.i64(2) != 0},
                                {"genderTypeName", q.text(3)},
                                {"productPrice", q.i64(4)},
                                {"productOffPrice", q.i64(5)},
                                {"offPercent", q.i64(6)}});
        sendJson(res, json{{"data", rows}, {"totalCount", rows.size()}});
    }));

    s.Get(api + "GetAllSazman", shop([this](const Req&, Res& res, const ShopUser&) {
        // Organisations are not limited to the user's shop; the ShopUser is ignored here.
        Stmt q(*db, "SELECT id, name FROM sazman ORDER BY id");
        json rows = json::array();
        while (q.step())
            rows.push_back(json{{"sazmanId", q.i64(0)}, {"sazmanName", q.text(1)}});
        sendJson(res, json{{"data", rows}, {"totalCount", rows.size()}});
    }));

    // Both order lists run orderList. The flag selects either final orders or the reserved and
    // pending ones, and for the latter adds the code and state.
    s.Get(api + "OrderListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { orderList(*db, req, res, u, false); }));
    s.Get(api + "ReserveListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { orderList(*db, req, res, u, true); }));

    // The cash list is a POST because its filters arrive in a JSON body rather than in the query
    // string.
    s.Post(api + "TransactionNaghdiListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { cashList(*db, req, res, u); }));
}

} // namespace halvora::sandbox
