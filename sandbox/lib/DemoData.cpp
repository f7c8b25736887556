/*
 * Fills a fresh database with demo shops, users, organisations, buyers, products and orders in one
 * transaction, and lists that data as text. seed draws everything from mt19937 engines with fixed
 * seeds, so the data depends only on the day passed in and on the exact order of draws. Adding,
 * removing or reordering a draw shifts everything after it on the same engine. makeOrder turns an
 * OrderPlan into one order row, splitting its sum into discount, credit shares and cash, and
 * writes a cash transaction for final orders with a cash part. demoText reads the tables back for
 * the console and the /sandbox/demo-data route.
 */
#include "DemoData.h"

#include "Sandbox.h"
#include "SandboxService.h"
#include "SandboxStore.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace halvora::sandbox {

namespace {

// darsad marks a percentage service: its price is 100 and offPrice is 100 minus offPercent, the
// discount makeOrder applies. Fixed-price products use price and offPrice and leave offPercent at
// 0.
struct ProductSeed {
    const char* name;
    bool darsad;
    std::int64_t price;
    std::int64_t offPrice;
    std::int64_t offPercent;
    const char* gender;
};

// offUse is the product discount, offPrice, vam and wallet are the three credit shares, and remain
// is paid in cash; makeOrder keeps sum = offUse + offPrice + vam + wallet + remain.
struct Breakdown {
    std::int64_t sum = 0, offUse = 0, offPrice = 0, vam = 0, wallet = 0, remain = 0;
};

// One seeded order: what is fixed; the rest is drawn.
struct OrderPlan {
    std::int64_t shop = 1;
    const char* state = kFinal;
    int daysBack = 0;
    int productIndex = -1; // among the shop's products; -1: drawn
    int second = -1;       // of the day; -1: drawn within the shop's hours
    bool allCredit = false; // credit covers the whole order: no cash remainder, no receipt
};

} // namespace

void seed(Db& db, const QDate& today, int busyYearPerDay)
{
    std::mt19937 rng(1405); // fixed: every reset gives the same people, products and orders
    // Each call draws an inclusive int and advances rng.
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    Transaction tx(db);
    // Shop 1 is the demo shop that most orders and the listing use; shop 2 gets a few orders of
    // its own.
    db.exec("INSERT INTO shops (id, name) VALUES (1, 'فروشگاه نمونه هالورا'), (2, 'کلینیک دندانپزشکی آرمان')");
    {
        Stmt ins(db, "INSERT INTO users (id, mobile, name, shop_id) VALUES (?, ?, ?, ?)");
        ins.bind(1, std::int64_t{1}).bind(2, std::string(kShopUserMobile)).bind(3, std::string("علی رضایی")).bind(4, std::int64_t{1});
        ins.run();
        // User 2 has no shop: shop_id is NULL.
        ins.bind(1, std::int64_t{2}).bind(2, std::string(kNonShopUserMobile)).bind(3, std::string("سارا احمدی")).bindNull(4);
        ins.run();
        ins.bind(1, std::int64_t{3}).bind(2, std::string(kOtherShopUserMobile)).bind(3, std::string("مهدی کریمی")).bind(4, std::int64_t{2});
        ins.run();
    }
    db.exec(R"SQL(
INSERT INTO sazman (id, name) VALUES (1, 'شرکت ملی پخش فرآورده‌ها'), (2, 'دانشگاه علوم پزشکی'), (3, 'بانک توسعه صادرات');
INSERT INTO sazman_groups (id, sazman_id, name) VALUES
  (11, 1, 'کارکنان رسمی'), (12, 1, 'کارکنان قراردادی'),
  (21, 2, 'هیئت علمی'), (22, 2, 'کارکنان اداری'),
  (31, 3, 'کارکنان شعب'), (32, 3, 'بازنشستگان');
)SQL");

    static const std::array<const char*, 20> maleNames = {"محمد", "علی", "حسین", "رضا", "مهدی", "امیر", "سعید", "حمید", "کامران", "یاسر",
                                                          "بهروز", "کیوان", "مجید", "پیمان", "فرهاد", "نیما", "بابک", "هادی", "یوسف", "اکبر"};
    static const std::array<const char*, 20> femaleNames = {"فاطمه", "زهرا", "مریم", "سارا", "نرگس", "لیلا", "الهام", "کبری", "شیما", "نیلوفر",
                                                            "مینا", "پریسا", "یاسمن", "سمیه", "کتایون", "آزاده", "مهسا", "بیتا", "ژیلا", "رویا"};
    static const std::array<const char*, 20> families = {"محمدی", "حسینی", "کریمی", "یزدانی", "کاظمی", "رحیمی", "موسوی", "جعفری", "صادقی", "کیانی",
                                                         "نیکپور", "شریفی", "یوسفی", "اکبری", "کامرانی", "قاسمی", "توکلی", "بیگی", "کوهی", "یگانه"};
    // Buyers cycle through these ids: buyer 7 is in groups[(7 − 1) % 6] = 11.
    static const std::array<std::int64_t, 6> groups = {11, 12, 21, 22, 31, 32};
    // Credit left per member after the holds of the seeded reserved orders.
    std::vector<std::array<std::int64_t, 3>> freeCredit(size_t(kBuyerCount) + 1);
    {
        Stmt ins(db, "INSERT INTO persons (id, mobile, name, family, family_key, group_id, gender, org_credit, vam_credit, wallet_credit) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= kBuyerCount; ++i) {
            char mobile[16];
            // Buyer 7 gets 09121000007: the last four digits are the id.
            std::snprintf(mobile, sizeof mobile, "0912100%04d", i);
            // One draw for the gender and one for the given name, whichever list is used, so later
            // draws stay aligned.
            const bool male = pick(0, 1) == 0;
            const std::string name = male ? maleNames[size_t(pick(0, 19))] : femaleNames[size_t(pick(0, 19))];
            const std::string family = families[size_t(pick(0, 19))];
            std::int64_t org = std::int64_t(pick(0, 40)) * 1'000'000;
            std::int64_t vam = std::int64_t(pick(0, 20)) * 1'000'000;
            std::int64_t wallet = std::int64_t(pick(0, 50)) * 100'000;
            // Buyers 1 to 3 get fixed balances (large, small, none) after their draws, so every
            // buyer uses the same number of draws. Orders draw buyers from 4 up, so these balances
            // stay as set.
            if (i == 1) { org = 500'000'000; vam = 200'000'000; wallet = 50'000'000; }
            if (i == 2) { org = 1'000'000; vam = 500'000; wallet = 200'000; }
            if (i == 3) { org = 0; vam = 0; wallet = 0; }
            ins.bind(1, std::int64_t{i}).bind(2, std::string(mobile)).bind(3, name).bind(4, family).bind(5, foldLetters(family));
            ins.bind(6, groups[size_t((i - 1) % 6)]).bind(7, std::string(male ? "مرد" : "زن"));
            ins.bind(8, org).bind(9, vam).bind(10, wallet);
            ins.run();
            freeCredit[size_t(i)] = {org, vam, wallet};
        }
    }

    static const std::array<ProductSeed, 8> shop1 = {{
        {"معاینه و مشاوره تخصصی", false, 1'500'000, 1'200'000, 0, "همه"},
        {"آزمایش چکاپ کامل", false, 4'800'000, 4'000'000, 0, "همه"},
        {"جلسه فیزیوتراپی", false, 2'200'000, 1'900'000, 0, "همه"},
        {"ماساژ درمانی بانوان", false, 3'000'000, 2'500'000, 0, "بانوان"},
        {"خرید دارو و لوازم پزشکی", true, 100, 90, 10, "همه"},
        {"خدمات دندانپزشکی", true, 100, 85, 15, "همه"},
        {"عینک و لنز", true, 100, 80, 20, "همه"},
        {"اشتراک باشگاه آقایان", false, 6'000'000, 5'100'000, 0, "آقایان"},
    }};
    static const std::array<ProductSeed, 2> shop2 = {{
        {"جرم گیری و بروساژ", false, 3'500'000, 3'000'000, 0, "همه"},
        {"ترمیم و درمان ریشه", true, 100, 88, 12, "همه"},
    }};
    {
        Stmt ins(db, "INSERT INTO products (id, shop_id, name, darsad, price, off_price, off_percent, gender_type_name) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        auto add = [&ins](std::int64_t id, std::int64_t shop, const ProductSeed& p) {
            ins.bind(1, id).bind(2, shop).bind(3, std::string(p.name)).bind(4, std::int64_t{p.darsad ? 1 : 0});
            ins.bind(5, p.price).bind(6, p.offPrice).bind(7, p.offPercent).bind(8, std::string(p.gender));
            ins.run();
        };
        for (size_t i = 0; i < shop1.size(); ++i)
            add(101 + std::int64_t(i), 1, shop1[i]);
        for (size_t i = 0; i < shop2.size(); ++i)
            add(201 + std::int64_t(i), 2, shop2[i]);
    }

    // Orders. Credit shares are drawn at random: these are past orders, the balances above are
    // what the members have left now. Nothing depends on the clock but the day, so every reset
    // on the same day seeds the same orders.
    Stmt insOrder(db, "INSERT INTO orders (shop_id, person_id, product_id, state, order_date, order_time, number, product_price, "
                      "sum_price, off_use, off_price, vam_price, wallet_price, remain_price, accept_code) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Stmt insTx(db, "INSERT INTO transactions (shop_id, order_id, person_id, amount, tx_date, tx_time, cmnt) VALUES (?, ?, ?, ?, ?, ?, ?)");
    std::vector<int> usedCodes;
    auto makeOrder = [&](std::mt19937& r, const OrderPlan& plan) {
        auto draw = [&r](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
        const std::int64_t shop = plan.shop;
        const std::string state = plan.state;
        const auto& list = shop == 1 ? std::vector<ProductSeed>(shop1.begin(), shop1.end())
                                     : std::vector<ProductSeed>(shop2.begin(), shop2.end());
        // An explicit productIndex wraps by the product count: the busy day passes 0 to 23, so
        // each of shop 1's eight products is used three times.
        const size_t pi = plan.productIndex >= 0 ? size_t(plan.productIndex) % list.size() : size_t(draw(0, int(list.size()) - 1));
        const ProductSeed& p = list[pi];
        const std::int64_t productId = (shop == 1 ? 101 : 201) + std::int64_t(pi);
        // Buyers 1 to 3 never get a seeded order.
        const std::int64_t person = draw(4, kBuyerCount);
        Breakdown b;
        std::int64_t number = 1, unit = 0;
        if (p.darsad) {
            // For a percentage service the sum is 500,000 to 20,000,000 rials in steps of 10,000;
            // for example, 1,000,000 at 10 % gives offUse 100,000.
            b.sum = std::int64_t(draw(50, 2000)) * 10'000;
            unit = b.sum;
            b.offUse = b.sum * p.offPercent / 100;
        } else {
            // For a fixed price, product 101 bought twice gives sum 3,000,000 and offUse 2 ×
            // 300,000 = 600,000.
            number = draw(1, 3);
            unit = p.price;
            b.sum = p.price * number;
            b.offUse = (p.price - p.offPrice) * number;
        }
        std::int64_t rest = b.sum - b.offUse;
        // The rest is split with truncating division: from 2,400,000 with draws 50, 50 and 30 come
        // offPrice 1,200,000, vam 600,000, wallet 180,000 and remain 420,000.
        b.offPrice = rest * draw(0, 60) / 100;
        rest -= b.offPrice;
        b.vam = rest * draw(0, 50) / 100;
        rest -= b.vam;
        b.wallet = rest * draw(0, 30) / 100;
        rest -= b.wallet;
        // The cash remainder moves into the wallet share, so remain is 0 and no transaction row is
        // written.
        if (plan.allCredit) {
            b.wallet += rest;
            rest = 0;
        }
        if (state == kReserved) {
            // A reserved order holds credit that the member really has, so it can be accepted.
            auto& free = freeCredit[size_t(person)];
            // Each share is capped at what the buyer has left, and the cut goes back to cash: an
            // offPrice of 1,200,000 against 800,000 free becomes 800,000 and adds 400,000 to
            // remain. The buyer's free credit then shrinks, so a later reserved order of the same
            // buyer sees less.
            rest += b.offPrice + b.vam + b.wallet;
            b.offPrice = std::min(b.offPrice, free[0]);
            b.vam = std::min(b.vam, free[1]);
            b.wallet = std::min(b.wallet, free[2]);
            rest -= b.offPrice + b.vam + b.wallet;
            free[0] -= b.offPrice;
            free[1] -= b.vam;
            free[2] -= b.wallet;
        }
        b.remain = rest;
        const std::string date = isoDate(today.addDays(-plan.daysBack));
        // Within the shop's hours, 09:00 to 21:00.
        const int second = plan.second >= 0 ? plan.second : draw(9 * 3600, 21 * 3600 - 1);
        char time[16];
        // Second 45,296 becomes 12:34:56.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
        insOrder.bind(1, shop).bind(2, person).bind(3, productId).bind(4, state).bind(5, date).bind(6, std::string(time));
        insOrder.bind(7, number).bind(8, unit).bind(9, b.sum).bind(10, b.offUse).bind(11, b.offPrice).bind(12, b.vam);
        insOrder.bind(13, b.wallet).bind(14, b.remain);
        if (state == kReserved) {
            int code = 0;
            // A six-digit code is redrawn until it is unused among the seeded reserved orders,
            // then stored as text.
            do {
                code = draw(100000, 999999);
            } while (std::find(usedCodes.begin(), usedCodes.end(), code) != usedCodes.end());
            usedCodes.push_back(code);
            insOrder.bind(15, std::to_string(code));
        } else {
            insOrder.bindNull(15);
        }
        insOrder.run();
        const std::int64_t orderId = db.lastInsertId();
        // Only final orders with a cash part get a receipt, and its amount is exactly remain.
        if (state == kFinal && b.remain > 0) {
            insTx.bind(1, shop).bind(2, orderId).bind(3, person).bind(4, b.remain).bind(5, date).bind(6, std::string(time));
            insTx.bind(7, "دریافت نقدی سفارش شماره " + std::to_string(orderId));
            insTx.run();
        }
    };

    // The first orders: a history of about three months with a few orders today, and the reserved
    // orders that the order-code page accepts. Drawn in the same sequence as ever, so the
    // reserved orders and their codes stay what they were.
    for (int i = 0; i < 200; ++i)
        makeOrder(rng, {1, kFinal, i < 8 ? 0 : pick(1, 89)});
    // Each plan's day offset is drawn from rng before makeOrder's own draws for that order.
    for (int i = 0; i < 15; ++i)
        makeOrder(rng, {1, kReserved, pick(0, 10)});
    for (int i = 0; i < 12; ++i)
        makeOrder(rng, {2, kFinal, i < 2 ? 0 : pick(1, 60)});
    for (int i = 0; i < 2; ++i)
        makeOrder(rng, {2, kReserved, pick(0, 5)});

    // A busy day for the day report, from a sequence of its own: two final orders of the demo
    // shop in every hour from 09:00 to 20:59, every product in turn, one in three paid wholly
    // by credit (no cash receipt) ...
    std::mt19937 busy(14050901);
    // Slot i sits in hour 9 + i / 2, in the second half-hour when i is odd, plus up to 1,799 s: i
    // = 5 falls between 11:30:00 and 11:59:59. Every third slot (i = 0, 3, …, 21) is all credit, 8
    // of the 24.
    for (int i = 0; i < 24; ++i) {
        const int second = (9 + i / 2) * 3600 + (i % 2) * 1800 + std::uniform_int_distribution<int>(0, 1799)(busy);
        makeOrder(busy, {1, kFinal, 0, i, second, i % 3 == 0});
    }
    // ... and up to two more orders on each of the 91 days before it.
    for (int daysBack = 1; daysBack <= 91; ++daysBack) {
        // Each day gets 0 to 2 orders, and each order is all credit with a chance of 1 in 4.
        const int count = std::uniform_int_distribution<int>(0, 2)(busy);
        for (int i = 0; i < count; ++i)
            makeOrder(busy, {1, kFinal, daysBack, -1, -1, std::uniform_int_distribution<int>(0, 3)(busy) == 0});
    }

    // A busy year, from a sequence of its own so that the orders above stay what they were.
    if (busyYearPerDay > 0) {
        // Adds 365 × busyYearPerDay orders; with its own engine, this count cannot change anything
        // seeded above.
        std::mt19937 year(1405365);
        for (int daysBack = 1; daysBack <= 365; ++daysBack)
            for (int i = 0; i < busyYearPerDay; ++i)
                makeOrder(year, {1, kFinal, daysBack, -1, -1, std::uniform_int_distribution<int>(0, 3)(year) == 0});
    }

    // The mark is written in the same transaction, so it is stored only together with the data.
    db.exec("INSERT INTO meta (key, value) VALUES ('seeded', '1')");
    tx.commit();
}


std::string Service::demoText()
{
    std::ostringstream out;
    out << "Users (sign in with the mobile number; the code is printed on the sandbox console):\n";
    {
        // The left join keeps users without a shop, and they show '-'.
        Stmt q(*db, "SELECT u.mobile, u.name, COALESCE(s.name, '-') FROM users u LEFT JOIN shops s ON s.id = u.shop_id ORDER BY u.id");
        while (q.step())
            out << "  " << q.text(0) << "  " << q.text(1) << "  shop: " << q.text(2) << "\n";
    }
    out << "\nBuyers (mobile, name, organisation / group, organisational / instalment / wallet credit in rials):\n";
    {
        Stmt q(*db, "SELECT p.mobile, p.name || ' ' || p.family, s.name, g.name, p.org_credit, p.vam_credit, p.wallet_credit "
                    "FROM persons p JOIN sazman_groups g ON g.id = p.group_id JOIN sazman s ON s.id = g.sazman_id ORDER BY p.id");
        while (q.step())
            out << "  " << q.text(0) << "  " << q.text(1) << "  " << q.text(2) << " / " << q.text(3) << "  " << q.i64(4) << " / "
                << q.i64(5) << " / " << q.i64(6) << "\n";
    }
    out << "\nReserved order codes of the demo shop (order-code page):\n";
    {
        // Only shop 1's reserved orders are listed with their accept codes.
        Stmt q(*db, "SELECT o.accept_code, p.name || ' ' || p.family, pr.name, o.sum_price FROM orders o JOIN persons p ON p.id = o.person_id "
                    "JOIN products pr ON pr.id = o.product_id WHERE o.shop_id = 1 AND o.state = 'reserved' ORDER BY o.id");
        while (q.step())
            out << "  " << q.text(0) << "  " << q.text(1) << "  " << q.text(2) << "  " << q.i64(3) << "\n";
    }
    out << "\nProducts (shop, id, name, price / after discount in rials, or the discount of a percentage service):\n";
    {
        Stmt q(*db, "SELECT shop_id, id, name, darsad, price, off_price, off_percent FROM products ORDER BY id");
        while (q.step()) {
            out << "  " << q.i64(0) << "  " << q.i64(1) << "  " << q.text(2) << "  ";
            // A percentage service prints its discount; a fixed-price product prints its price and
            // its price after discount.
            if (q.i64(3) != 0)
                out << "percentage, " << q.i64(6) << " % off\n";
            else
                out << q.i64(4) << " / " << q.i64(5) << "\n";
        }
    }
    out << "\nFinal orders by Solar month (shop, month, orders, invoice total, paid in cash at the shop; rials):\n";
    {
        struct Month {
            std::int64_t orders = 0, invoices = 0, cash = 0;
        };
        // Keyed by shop, then by the first seven characters of the Solar date; the map prints them
        // sorted in that order.
        std::map<std::pair<std::int64_t, std::string>, Month> months;
        Stmt q(*db, "SELECT shop_id, order_date, sum_price, remain_price FROM orders WHERE state = 'final'");
        while (q.step()) {
            Month& m = months[{q.i64(0), solarFromIso(q.text(1)).substr(0, 7)}];
            ++m.orders;
            m.invoices += q.i64(2);
            m.cash += q.i64(3);
        }
        for (const auto& [key, m] : months)
            out << "  " << key.first << "  " << key.second << "  " << m.orders << "  " << m.invoices << "  " << m.cash << "\n";
    }
    // The listing's today comes from the clock, not from the day seed was given.
    const std::string today = isoDate(QDate::currentDate());
    out << "\nToday, " << solarFromIso(today) << ", at the demo shop (the day report's default day):\n";
    {
        Stmt q(*db, "SELECT COUNT(*), COALESCE(MIN(order_time), '-'), COALESCE(MAX(order_time), '-'), COALESCE(SUM(sum_price), 0), "
                    "COALESCE(SUM(remain_price), 0) FROM orders WHERE shop_id = 1 AND state = 'final' AND order_date = ?");
        q.bind(1, today);
        // An aggregate without GROUP BY always yields one row, so step is not checked; COALESCE
        // gives '-' and 0 on a day without orders.
        q.step();
        out << "  " << q.i64(0) << " final orders from " << q.text(1) << " to " << q.text(2) << ", invoices " << q.i64(3)
            << ", paid in cash " << q.i64(4) << "\n";
        Stmt cash(*db, "SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM transactions WHERE shop_id = 1 AND tx_date = ?");
        cash.bind(1, today);
        cash.step();
        out << "  " << cash.i64(0) << " cash receipts, " << cash.i64(1) << " in all\n";
        // The first two characters of order_time are the hour, such as '09'.
        Stmt hours(*db, "SELECT substr(order_time, 1, 2), COUNT(*) FROM orders WHERE shop_id = 1 AND state = 'final' AND order_date = ? "
                        "GROUP BY 1 ORDER BY 1");
        hours.bind(1, today);
        out << "  orders by hour:";
        while (hours.step())
            out << "  " << hours.text(0) << ":00 " << hours.i64(1);
        out << "\n";
    }
    return out.str();
}

void Service::addDemoDataRoute(httplib::Server& s)
{
    s.Get("/sandbox/demo-data", guarded([this](const Req&, Res& res) {
        // dbMutex is held while the listing reads the database.
        std::lock_guard lock(dbMutex);
        res.set_content(demoText(), "text/plain; charset=utf-8");
    }));
}

std::string Sandbox::demoDataText() const
{
    // Opens the database first, then takes dbMutex and builds the same text as the route.
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    return d->demoText();
}

} // namespace halvora::sandbox
