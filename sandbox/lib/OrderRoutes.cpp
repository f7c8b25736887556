/*
 * Implements the shop panel's order flow: looking up a member by mobile, previewing an order line,
 * issuing an acceptance code, registering a pending order, and paying, deleting or accepting
 * orders. Registration validates the line with lineOf, consumes an unexpired acceptance code and
 * uses breakdown to split the price into discount, organisational, vam and wallet credit and a
 * cash remainder. The result is stored as a 'pending' order. PayOrder finalises pending orders and
 * AcceptTicket finalises reserved ones, both through finalise, which charges the member's balances
 * and records the cash part as a transaction. These writes run inside a Transaction that is
 * committed only when every step succeeds.
 */
#include "SandboxService.h"
#include "SandboxStore.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <utility>

namespace halvora::sandbox {

namespace {

// Acceptance codes expire this many seconds (ten minutes) after issue, and CreateOrder only
// consumes codes whose expiry is still in the future.
constexpr int kAcceptCodeLifeSeconds = 600;
// Upper bound that lineOf accepts for the typed amount of a darsad product.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000LL; // one trillion rials

// Money split of one order: sum is the line total, offUse the product discount, offPrice, vam and
// wallet the credit parts, and remain the cash left. breakdown keeps sum = offUse + offPrice + vam
// + wallet + remain.
struct Breakdown {
    std::int64_t sum = 0, offUse = 0, offPrice = 0, vam = 0, wallet = 0, remain = 0;
};

// For darsad products the line price comes from the request rather than from price, and offPercent
// sets the discount.
struct Product {
    std::int64_t id = 0;
    std::string name;
    bool darsad = false;
    std::int64_t price = 0, offPrice = 0, offPercent = 0;
};

// groupId lets DetailsPreOrder compare the member's group with the one the client sent.
struct Person {
    std::int64_t id = 0;
    std::string mobile, name, family, sazmanName;
    std::int64_t groupId = 0;
};

// Empty when no person has this id, and also when the person's group or organisation row is
// missing, because the joins are inner.
std::optional<Person> personById(Db& db, std::int64_t id)
{
    Stmt q(db, "SELECT p.id, p.mobile, p.name, p.family, s.name, p.group_id FROM persons p "
               "JOIN sazman_groups g ON g.id = p.group_id JOIN sazman s ON s.id = g.sazman_id WHERE p.id = ?");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return Person{q.i64(0), q.text(1), q.text(2), q.text(3), q.text(4), q.i64(5)};
}

// Empty when the product does not exist or belongs to another shop, so a shop cannot price another
// shop's product.
std::optional<Product> productOfShop(Db& db, std::int64_t productId, std::int64_t shopId)
{
    Stmt q(db, "SELECT id, name, darsad, price, off_price, off_percent FROM products WHERE id = ? AND shop_id = ?");
    q.bind(1, productId).bind(2, shopId);
    if (!q.step())
        return std::nullopt;
    return Product{q.i64(0), q.text(1), q.i64(2) != 0, q.i64(3), q.i64(4), q.i64(5)};
}

// Count and price of an order line; throws 400 when they do not fit the product's kind.
std::pair<std::int64_t, std::int64_t> lineOf(const Product& p, std::int64_t number, std::int64_t typedPrice)
{
    // A darsad line is always one unit priced at the typed amount, which must lie in
    // 1..kMaxAmount.
    if (p.darsad) {
        if (number != 1)
            badInput("تعداد برای خدمت درصدی باید 1 باشد");
        if (typedPrice <= 0 || typedPrice > kMaxAmount)
            badInput("مبلغ فاکتور معتبر نیست");
        return {1, typedPrice};
    }
    // Other products ignore the typed price and allow 1 to 10 units at the list price: price
    // 50,000 with number 3 gives the pair (3, 150,000).
    if (number < 1 || number > 10)
        badInput("تعداد باید بین 1 و 10 باشد");
    return {number, p.price * number};
}

// Discount, then organisational, instalment and wallet credit as far as the member's
// free credit goes (balance less what pending and reserved orders hold); the rest is cash.
Breakdown breakdown(Db& db, const Product& p, std::int64_t number, std::int64_t sum, std::int64_t personId)
{
    Breakdown b;
    b.sum = sum;
    // A darsad line takes offPercent of the sum, truncated by integer division, so 150,005 at 10
    // gives 15,000. Other products take price less offPrice per unit, so (50,000 − 45,000) over 3
    // units gives 15,000.
    b.offUse = p.darsad ? sum * p.offPercent / 100 : (p.price - p.offPrice) * number;
    // Free credit of each kind is the stored balance less what the member's pending and reserved
    // orders already hold. The LEFT JOIN with COALESCE gives the full balances when there are no
    // such orders.
    Stmt q(db, "SELECT p.org_credit - COALESCE(SUM(o.off_price), 0), p.vam_credit - COALESCE(SUM(o.vam_price), 0), "
               "p.wallet_credit - COALESCE(SUM(o.wallet_price), 0) FROM persons p "
               "LEFT JOIN orders o ON o.person_id = p.id AND o.state IN ('pending', 'reserved') WHERE p.id = ? GROUP BY p.id");
    q.bind(1, personId);
    std::int64_t org = 0, vam = 0, wallet = 0;
    // Negative free credit counts as zero. An unknown person leaves all three at zero, so
    // everything after the discount becomes cash.
    if (q.step()) {
        org = std::max<std::int64_t>(0, q.i64(0));
        vam = std::max<std::int64_t>(0, q.i64(1));
        wallet = std::max<std::int64_t>(0, q.i64(2));
    }
    // Credit is spent in a fixed order: organisation, then vam, then wallet. With 135,000 left
    // after the discount and free credit of 100,000, 20,000 and 5,000, the parts are 100,000,
    // 20,000 and 5,000, and 10,000 remains as cash.
    std::int64_t rest = b.sum - b.offUse;
    b.offPrice = std::min(rest, org);
    rest -= b.offPrice;
    b.vam = std::min(rest, vam);
    rest -= b.vam;
    b.wallet = std::min(rest, wallet);
    rest -= b.wallet;
    b.remain = rest;
    return b;
}

// The order with the twelve members of the order pages, plus its id and code.
json orderRow(Db& db, std::int64_t orderId)
{
    Stmt q(db, "SELECT o.id, p.name || ' ' || p.family, s.name, pr.name, o.order_date, o.number, o.product_price, o.sum_price, "
               "o.off_use, o.off_price, o.vam_price, o.wallet_price, o.remain_price, o.person_id, o.product_id, "
               "COALESCE(o.accept_code, ''), o.state FROM orders o JOIN persons p ON p.id = o.person_id "
               "JOIN shops s ON s.id = o.shop_id JOIN products pr ON pr.id = o.product_id WHERE o.id = ?");
    q.bind(1, orderId);
    // A missing order is reported as a server error, since callers pass an id they have just
    // inserted or found.
    if (!q.step())
        throw HttpError{500, "سفارش یافت نشد"};
    return json{{"orderId", q.i64(0)},
                {"personFullName", q.text(1)},
                {"shopName", q.text(2)},
                {"productName", q.text(3)},
                {"orderShamsiDate", solarFromIso(q.text(4))},
                {"orderNumber", q.i64(5)},
                {"productPrice", q.i64(6)},
                {"sumPrice", q.i64(7)},
                {"offUse", q.i64(8)},
                {"offPrice", q.i64(9)},
                {"vamPrice", q.i64(10)},
                {"walletPrice", q.i64(11)},
                {"remainPrice", q.i64(12)},
                {"personId", q.i64(13)},
                {"productId", q.i64(14)},
                {"acceptCode", q.text(15)}};
}

// Pending or reserved order to final: charges the member's balances and records the cash
// remainder. False when the balances no longer cover the credit parts.
bool finalise(Db& db, std::int64_t orderId)
{
    // Returns false without changes when the order is gone. The order's state is not checked here,
    // so callers confirm pending or reserved first.
    Stmt q(db, "SELECT person_id, off_price, vam_price, wallet_price, remain_price, shop_id FROM orders WHERE id = ?");
    q.bind(1, orderId);
    if (!q.step())
        return false;
    const std::int64_t person = q.i64(0), org = q.i64(1), vam = q.i64(2), wallet = q.i64(3), remain = q.i64(4), shop = q.i64(5);
    // One conditional UPDATE charges all three balances only if each still covers its part. If any
    // falls short, no row matches, changes() is 0 and nothing is charged.
    Stmt charge(db, "UPDATE persons SET org_credit = org_credit - ?1, vam_credit = vam_credit - ?2, wallet_credit = wallet_credit - ?3 "
                    "WHERE id = ?4 AND org_credit >= ?1 AND vam_credit >= ?2 AND wallet_credit >= ?3");
    charge.bind(1, org).bind(2, vam).bind(3, wallet).bind(4, person);
    charge.run();
    if (db.changes() != 1)
        return false;
    // Finalising restamps the order with the current date and time, and the receipt below carries
    // the same values.
    const std::string date = isoDate(QDate::currentDate());
    const std::string time = nowTime();
    Stmt upd(db, "UPDATE orders SET state = 'final', order_date = ?, order_time = ? WHERE id = ?");
    upd.bind(1, date).bind(2, time).bind(3, orderId);
    upd.run();
    // Only a positive cash remainder becomes a receipt row, which the cash list then shows with
    // this order id.
    if (remain > 0) {
        Stmt tx(db, "INSERT INTO transactions (shop_id, order_id, person_id, amount, tx_date, tx_time, cmnt) VALUES (?, ?, ?, ?, ?, ?, ?)");
        tx.bind(1, shop).bind(2, orderId).bind(3, person).bind(4, remain).bind(5, date).bind(6, time);
        tx.bind(7, "دریافت نقدی سفارش شماره " + std::to_string(orderId));
        tx.run();
    }
    return true;
}

// Open settlement requests at least settleAfterSeconds old count as settled. Creation times

} // namespace

void Service::addOrderRoutes(httplib::Server& s)
{
    const std::string api = "/Panel/api/ShopApi/";

    // The mobile number is format-checked before lookup, and an unknown number is answered with
    // noRows.
    s.Get(api + "GetPersonByMobile", shop([this](const Req& req, Res& res, const ShopUser&) {
        const std::string mobile = requiredParam(req, "mobile");
        if (!wellFormedMobile(mobile))
            badInput("شماره همراه معتبر نیست");
        Stmt q(*db, "SELECT p.id, p.name, p.family, s.name, p.group_id, s.id, g.name, p.mobile FROM persons p "
                    "JOIN sazman_groups g ON g.id = p.group_id JOIN sazman s ON s.id = g.sazman_id WHERE p.mobile = ?");
        q.bind(1, mobile);
        if (!q.step())
            return sendJson(res, noRows("عضوی با این شماره همراه یافت نشد"));
        sendJson(res, json{{"personId", q.i64(0)},
                           {"name", q.text(1)},
                           {"family", q.text(2)},
                           {"sazmanName", q.text(3)},
                           {"sazmanGroupId", q.i64(4)},
                           {"sazmanId", q.i64(5)},
                           {"sazmanGroupName", q.text(6)},
                           {"mobile", q.text(7)}});
    }));

    // Preview only: checks the member, that the sent group is the member's own, the product and
    // the line, then returns the line total. Nothing is written.
    s.Get(api + "DetailsPreOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::int64_t personId = requiredNumber(req, "personId");
        const std::int64_t groupId = requiredNumber(req, "sazmanGroupId");
        const std::int64_t productId = requiredNumber(req, "filterProductId");
        const std::int64_t number = requiredNumber(req, "filterNumber");
        const std::int64_t typedPrice = requiredNumber(req, "filterProductPrice");
        const auto person = personById(*db, personId);
        if (!person)
            return sendJson(res, noRows("عضو یافت نشد"));
        if (person->groupId != groupId)
            return sendJson(res, noRows("گروه سازمانی عضو با درخواست یکسان نیست"));
        const auto product = productOfShop(*db, productId, u.shopId);
        if (!product)
            return sendJson(res, noRows("این خدمت در فروشگاه شما تعریف نشده است"));
        const auto [count, sum] = lineOf(*product, number, typedPrice);
        sendJson(res, json{{"personFullName", person->name + " " + person->family},
                           {"shopName", u.shopName},
                           {"productName", product->name},
                           {"orderShamsiDate", solarFromIso(isoDate(QDate::currentDate()))},
                           {"productPrice", sum},
                           {"personId", person->id},
                           {"productId", product->id},
                           {"orderNumber", count},
                           {"sazmanName", person->sazmanName}});
    }));

    s.Post(api + "GetAcceptCode", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::int64_t personId = requiredNumber(req, "personId");
        const auto person = personById(*db, personId);
        if (!person)
            return sendJson(res, json{{"status", false}, {"message", "عضو یافت نشد"}});
        // A fresh six-digit code is stored for this member and shop with its expiry time. A row
        // clashing on a unique key of accept_codes is replaced rather than refused.
        const std::string code = sixDigits();
        Stmt ins(*db, "INSERT OR REPLACE INTO accept_codes (person_id, shop_id, code, expires) VALUES (?, ?, ?, ?)");
        ins.bind(1, personId).bind(2, u.shopId).bind(3, code).bind(4, nowSeconds() + kAcceptCodeLifeSeconds);
        ins.run();
        {
            // acceptOutbox keeps the latest code per mobile under stateMutex, so a newer code for
            // the same mobile replaces the older one.
            std::lock_guard lock(stateMutex);
            acceptOutbox[person->mobile] = code;
        }
        // The text message is only logged through say, and the reply also carries the code in
        // message.
        say("SMS to " + person->mobile + ": " + code + " (order acceptance code for " + u.shopName + ")");
        sendJson(res, json{{"status", true}, {"message", code}});
    }));

    // Registers a pending order. Needs an acceptance code sent to the buyer for this shop
    // within the last ten minutes; the code is used up.
    s.Post(api + "CreateOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::int64_t personId = requiredNumber(req, "personId");
        const std::int64_t productId = requiredNumber(req, "productId");
        const std::int64_t number = requiredNumber(req, "orderNumber");
        const std::int64_t typedPrice = requiredNumber(req, "productPrice");
        const auto person = personById(*db, personId);
        if (!person)
            return sendJson(res, noRows("عضو یافت نشد"));
        const auto product = productOfShop(*db, productId, u.shopId);
        if (!product)
            return sendJson(res, noRows("این خدمت در فروشگاه شما تعریف نشده است"));
        const auto [count, sum] = lineOf(*product, number, typedPrice);
        // Consuming the code, reading free credit and inserting the order are committed together.
        // Each early return below leaves the transaction uncommitted.
        Transaction tx(*db);
        // Deleting the unexpired code is both the check and its use: exactly one row must go.
        // Codes past their expiry are neither removed nor counted.
        Stmt code(*db, "DELETE FROM accept_codes WHERE person_id = ? AND shop_id = ? AND expires > ?");
        code.bind(1, personId).bind(2, u.shopId).bind(3, nowSeconds());
        code.run();
        if (db->changes() != 1)
            return sendJson(res, noRows("کد تایید برای این خریدار ارسال نشده یا منقضی شده است"));
        // The credit split is stored with the order, so while the order is pending its parts
        // reduce the free credit that later orders see.
        const Breakdown b = breakdown(*db, *product, count, sum, personId);
        Stmt ins(*db, "INSERT INTO orders (shop_id, person_id, product_id, state, order_date, order_time, number, product_price, "
                      "sum_price, off_use, off_price, vam_price, wallet_price, remain_price) VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        ins.bind(1, u.shopId).bind(2, personId).bind(3, productId).bind(4, isoDate(QDate::currentDate())).bind(5, nowTime());
        // product_price holds the typed total for a darsad line and the unit list price otherwise.
        ins.bind(6, count).bind(7, product->darsad ? sum : product->price).bind(8, b.sum).bind(9, b.offUse).bind(10, b.offPrice);
        ins.bind(11, b.vam).bind(12, b.wallet).bind(13, b.remain);
        ins.run();
        const std::int64_t orderId = db->lastInsertId();
        // The reply row is read inside the transaction, before the commit.
        json row = orderRow(*db, orderId);
        tx.commit();
        sendJson(res, row);
    }));

    s.Post(api + "PayOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::int64_t orderId = requiredNumber(req, "orderId");
        Stmt q(*db, "SELECT state FROM orders WHERE id = ? AND shop_id = ?");
        q.bind(1, orderId).bind(2, u.shopId);
        // Only a pending order of this shop can be paid here; reserved orders go through
        // AcceptTicket.
        if (!q.step() || q.text(0) != kPending)
            return sendJson(res, json{{"status", false}, {"message", "سفارش در انتظار تایید با این شماره یافت نشد"}});
        // Resets the read statement so it is no longer active when the write transaction opens.
        q.reset();
        Transaction tx(*db);
        // When a balance no longer covers its part, nothing is committed and the order stays
        // pending.
        if (!finalise(*db, orderId))
            return sendJson(res, json{{"status", false}, {"message", "اعتبار خریدار برای این سفارش کافی نیست؛ سفارش را حذف و دوباره ثبت کنید"}});
        tx.commit();
        sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " با موفقیت نهایی شد"}});
    }));

    s.Post(api + "DeleteOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::int64_t orderId = requiredNumber(req, "orderId");
        // Only pending orders of this shop are deleted. Final and reserved orders are left alone
        // and reported as not found.
        Stmt del(*db, "DELETE FROM orders WHERE id = ? AND shop_id = ? AND state = 'pending'");
        del.bind(1, orderId).bind(2, u.shopId);
        del.run();
        if (db->changes() != 1)
            return sendJson(res, json{{"status", false}, {"message", "سفارش در انتظار تایید با این شماره یافت نشد"}});
        sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " حذف شد"}});
    }));

    s.Get(api + "CheckTicket", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::string code = requiredParam(req, "acceptCode");
        // Only reserved orders of this shop are matched by the code.
        Stmt q(*db, "SELECT id FROM orders WHERE accept_code = ? AND shop_id = ? AND state = 'reserved'");
        q.bind(1, code).bind(2, u.shopId);
        if (!q.step())
            return sendJson(res, noRows("سفارش رزروی با این کد یافت نشد"));
        sendJson(res, orderRow(*db, q.i64(0)));
    }));

    s.Post(api + "AcceptTicket", shop([this](const Req& req, Res& res, const ShopUser& u) {
        const std::string code = requiredParam(req, "acceptCode");
        Stmt q(*db, "SELECT id, state FROM orders WHERE accept_code = ? AND shop_id = ?");
        q.bind(1, code).bind(2, u.shopId);
        if (!q.step())
            return sendJson(res, json{{"status", false}, {"message", "سفارشی با این کد یافت نشد"}});
        const std::int64_t orderId = q.i64(0);
        // A code that matches an order in any state other than kReserved is reported as already
        // accepted rather than not found.
        if (q.text(1) != kReserved)
            return sendJson(res, json{{"status", false}, {"message", "این سفارش قبلا تایید شده است"}});
        q.reset();
        Transaction tx(*db);
        if (!finalise(*db, orderId))
            return sendJson(res, json{{"status", false}, {"message", "اعتبار خریدار برای این سفارش کافی نیست"}});
        tx.commit();
        sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " تایید شد"}});
    }));
}

std::vector<std::string> Sandbox::reservedOrderCodes() const
{
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    // Returns the codes of reserved orders of the shop with id 1, in id order.
    Stmt q(*d->db, "SELECT accept_code FROM orders WHERE shop_id = 1 AND state = 'reserved' ORDER BY id");
    std::vector<std::string> codes;
    while (q.step())
        codes.push_back(q.text(0));
    return codes;
}

} // namespace halvora::sandbox
