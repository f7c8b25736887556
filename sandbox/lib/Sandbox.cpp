#include "Sandbox.h"

#include "SandboxDb.h"
#include "SandboxStore.h"
#include "calendar/SolarUtl.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>

namespace halvora::sandbox {

using json = nlohmann::ordered_json;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

constexpr int kLoginCodeLifeSeconds = 120;
constexpr int kLoginCodeTries = 5;
constexpr int kAcceptCodeLifeSeconds = 600;
constexpr std::int64_t kRefreshTokenLifeSeconds = 30LL * 24 * 3600;
constexpr std::int64_t kMaxAmount = 1'000'000'000'000LL; // one trillion rials
constexpr const char* kVersionPath = "/app/Halvora/Quillon/version.txt";

// A failure answered with a status and {"status":false,"message":...}.
struct HttpError {
    int status;
    std::string message;
};

[[noreturn]] void badInput(const std::string& message)
{
    throw HttpError{400, message};
}

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string stamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string nowStamp()
{
    return stamp(QDateTime::currentDateTime());
}

std::string nowTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

void sendJson(Res& res, const json& body, int status = 200)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

// A refusal that the client maps to an empty table: status false and no rows.
json noRows(const std::string& message)
{
    return json{{"status", false}, {"message", message}, {"data", json::array()}};
}

// Non-negative whole number in decimal digits only.
std::int64_t parseNumber(const std::string& text, const std::string& name)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (!digitsOnly || ec != std::errc() || ptr != end)
        badInput("مقدار " + name + " عدد معتبر نیست");
    return value;
}

std::string requiredParam(const Req& req, const char* key)
{
    if (!req.has_param(key))
        badInput(std::string("پارامتر ") + key + " ارسال نشده است");
    return req.get_param_value(key);
}

std::int64_t requiredNumber(const Req& req, const char* key)
{
    return parseNumber(requiredParam(req, key), key);
}

// Eleven ASCII digits: the shape of a mobile number. Whether anybody has it is the lookup's
// business: a well-formed number that is not "09..." is simply not found.
bool wellFormedMobile(const std::string& mobile)
{
    return mobile.size() == 11 && mobile.find_first_not_of("0123456789") == std::string::npos;
}

// Undoes the query encoding inside JSON body values: %XX and '+' for a blank.
std::string percentDecode(const std::string& text, const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                return -1;
            };
            if (i + 2 >= text.size())
                badInput("مقدار " + name + " درست کدگذاری نشده است");
            const int hi = hex(text[i + 1]);
            const int lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0)
                badInput("مقدار " + name + " درست کدگذاری نشده است");
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A Solar date as ISO text for comparisons: a four-digit year, then month and day of one or two
// digits each, with the same non-digit separator twice ("1405/09/01", "1405-9-1").
std::string solarToIso(const std::string& text, const std::string& name)
{
    const SolarUtl::SolarYmd ymd =
        SolarUtl::ParseSolarDate(QString::fromUtf8(text.data(), qsizetype(text.size())), /*shortParts=*/true);
    const QDate date = ymd.ok ? SolarUtl::SolarToDate(ymd.year, ymd.month, ymd.day) : QDate();
    if (!date.isValid())
        badInput("تاریخ " + name + " معتبر نیست");
    return isoDate(date);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

struct Paging {
    std::int64_t page = 1;
    std::int64_t pageSize = 100;
    bool ascending = false;
};

Paging readPaging(const std::string& direction, const std::string& page, const std::string& pageSize)
{
    Paging p;
    if (!direction.empty()) {
        if (direction == "ASC" || direction == "asc")
            p.ascending = true;
        else if (direction != "DESC" && direction != "desc")
            badInput("مقدار sortDirection باید ASC یا DESC باشد");
    }
    if (!page.empty())
        p.page = parseNumber(page, "page");
    if (!pageSize.empty())
        p.pageSize = parseNumber(pageSize, "pageSize");
    if (p.page < 1 || p.page > 1'000'000)
        badInput("مقدار page معتبر نیست");
    if (p.pageSize < 1 || p.pageSize > 1000)
        badInput("مقدار pageSize باید بین 1 و 1000 باشد");
    return p;
}

struct Breakdown {
    std::int64_t sum = 0, offUse = 0, offPrice = 0, vam = 0, wallet = 0, remain = 0;
};

struct ShopUser {
    std::int64_t userId = 0;
    std::int64_t shopId = 0;
    std::string shopName;
};

struct Product {
    std::int64_t id = 0;
    std::string name;
    bool darsad = false;
    std::int64_t price = 0, offPrice = 0, offPercent = 0;
};

struct Person {
    std::int64_t id = 0;
    std::string mobile, name, family, sazmanName;
    std::int64_t groupId = 0;
};

} // namespace

std::string standardReason(int status)
{
    // The table of cpp-httplib 0.11 (detail::status_message), which is not part of its headers.
    static const std::map<int, const char*> phrases = {
        {100, "Continue"}, {101, "Switching Protocol"}, {102, "Processing"}, {103, "Early Hints"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
        {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"}, {226, "IM Used"},
        {300, "Multiple Choice"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
        {305, "Use Proxy"}, {306, "unused"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"}, {408, "Request Timeout"},
        {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
        {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
        {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
        {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
        {508, "Loop Detected"}, {510, "Not Extended"}, {511, "Network Authentication Required"},
    };
    const auto it = phrases.find(status);
    return it == phrases.end() ? "Internal Server Error" : it->second;
}

namespace {

// Throws std::invalid_argument for a fault that cannot be served as described.
void checkFault(const Fault& f, const std::string& reason)
{
    if (f.status != 0 && (f.status < 100 || f.status > 599))
        throw std::invalid_argument("fault status must be 0 or 100..599");
    if (f.delayMs < 0 || f.delayMs > 600000)
        throw std::invalid_argument("fault delay must be 0..600000 ms");
    if (f.status == 0 && (!f.body.empty() || !reason.empty()))
        throw std::invalid_argument("a fault without a status passes the normal answer: it takes no body and no reason");
    const int status = f.status == 0 ? 200 : f.status;
    if (!reason.empty() && reason != standardReason(status))
        throw std::invalid_argument("cpp-httplib sends the standard reason phrase \"" + standardReason(status) + "\" for status "
                                    + std::to_string(status) + "; a reason of its own cannot be sent");
}

} // namespace

struct Sandbox::Impl {
    Options opt;
    std::mutex dbMutex;
    std::unique_ptr<Db> db;

    mutable std::mutex stateMutex; // everything below except the servers
    std::map<std::string, std::string> loginOutbox, acceptOutbox;
    std::deque<Fault> faults;
    std::vector<LoggedRequest> log;
    std::size_t logCleared = 0; // entries dropped by clearRequests()
    int delayMs = 0;
    bool stopping = false;              // set by stop(): delays end at once
    std::condition_variable stopSignal; // waited on with stateMutex
    bool refuseAccess = false;
    std::string publishedBuild;
    std::mt19937_64 secretRng{std::random_device{}()};

    std::mutex consoleMutex;
    std::unique_ptr<httplib::Server> server, versionServer;
    std::thread serverThread, versionThread;
    int boundPort = 0, boundVersionPort = 0;
    bool tls = false;

    explicit Impl(Options o) : opt(std::move(o)), publishedBuild(opt.publishedBuild) {}

    void say(const std::string& line)
    {
        if (!opt.console)
            return;
        std::lock_guard lock(consoleMutex);
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }

    void openDb()
    {
        std::lock_guard lock(dbMutex);
        if (db)
            return;
        auto fresh = std::make_unique<Db>(opt.dbPath);
        if (opt.reset)
            dropSchema(*fresh);
        createSchema(*fresh);
        if (!isSeeded(*fresh))
            seed(*fresh, QDate::currentDate());
        db = std::move(fresh);
    }

    std::string secret(int bytes)
    {
        static const char* hex = "0123456789abcdef";
        std::lock_guard lock(stateMutex);
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            const auto b = static_cast<unsigned>(secretRng() & 0xFF);
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
        return out;
    }

    // Six digits without a leading zero: the client reads acceptance codes as numbers.
    std::string sixDigits()
    {
        std::lock_guard lock(stateMutex);
        return std::to_string(std::uniform_int_distribution<int>(100000, 999999)(secretRng));
    }

    // ---- authentication -------------------------------------------------------------------

    static std::string bearer(const Req& req)
    {
        const std::string value = req.get_header_value("Authorization");
        static const std::string prefix = "Bearer ";
        if (value.rfind(prefix, 0) != 0 || value.size() == prefix.size())
            throw HttpError{401, "توکن ارسال نشده است"};
        return value.substr(prefix.size());
    }

    struct TokenUser {
        std::int64_t userId = 0;
        std::string mobile, name;
        std::int64_t shopId = 0;
        std::string shopName;
    };

    TokenUser userOfAccessToken(const Req& req)
    {
        const std::string token = bearer(req);
        {
            std::lock_guard lock(stateMutex);
            if (refuseAccess)
                throw HttpError{401, "توکن دسترسی معتبر نیست"};
        }
        Stmt q(*db, "SELECT u.id, u.mobile, u.name, COALESCE(u.shop_id, 0), COALESCE(s.name, '') FROM access_tokens t "
                    "JOIN users u ON u.id = t.user_id LEFT JOIN shops s ON s.id = u.shop_id WHERE t.token = ? AND t.expires > ?");
        q.bind(1, token).bind(2, nowSeconds());
        if (!q.step())
            throw HttpError{401, "توکن دسترسی معتبر نیست یا منقضی شده است"};
        return {q.i64(0), q.text(1), q.text(2), q.i64(3), q.text(4)};
    }

    // The user behind a shop operation. A user without a shop holds a perfectly valid access
    // token, so the answer is 403 (known, but not allowed), not the 401 of a missing, unknown or
    // expired token; the client repeats a request once on either and then reports the status.
    ShopUser shopUser(const Req& req)
    {
        const TokenUser u = userOfAccessToken(req);
        if (u.shopId == 0)
            throw HttpError{403, "کاربر به هیچ فروشگاهی تعلق ندارد"};
        return {u.userId, u.shopId, u.shopName};
    }

    // ---- lookups ----------------------------------------------------------------------------

    std::optional<Person> personById(std::int64_t id)
    {
        Stmt q(*db, "SELECT p.id, p.mobile, p.name, p.family, s.name, p.group_id FROM persons p "
                    "JOIN sazman_groups g ON g.id = p.group_id JOIN sazman s ON s.id = g.sazman_id WHERE p.id = ?");
        q.bind(1, id);
        if (!q.step())
            return std::nullopt;
        return Person{q.i64(0), q.text(1), q.text(2), q.text(3), q.text(4), q.i64(5)};
    }

    std::optional<Product> productOfShop(std::int64_t productId, std::int64_t shopId)
    {
        Stmt q(*db, "SELECT id, name, darsad, price, off_price, off_percent FROM products WHERE id = ? AND shop_id = ?");
        q.bind(1, productId).bind(2, shopId);
        if (!q.step())
            return std::nullopt;
        return Product{q.i64(0), q.text(1), q.i64(2) != 0, q.i64(3), q.i64(4), q.i64(5)};
    }

    // Count and price of an order line; throws 400 when they do not fit the product's kind.
    static std::pair<std::int64_t, std::int64_t> lineOf(const Product& p, std::int64_t number, std::int64_t typedPrice)
    {
        if (p.darsad) {
            if (number != 1)
                badInput("تعداد برای خدمت درصدی باید 1 باشد");
            if (typedPrice <= 0 || typedPrice > kMaxAmount)
                badInput("مبلغ فاکتور معتبر نیست");
            return {1, typedPrice};
        }
        if (number < 1 || number > 10)
            badInput("تعداد باید بین 1 و 10 باشد");
        return {number, p.price * number};
    }

    // Discount, then organisational, instalment and wallet credit as far as the member's
    // free credit goes (balance less what pending and reserved orders hold); the rest is cash.
    Breakdown breakdown(const Product& p, std::int64_t number, std::int64_t sum, std::int64_t personId)
    {
        Breakdown b;
        b.sum = sum;
        b.offUse = p.darsad ? sum * p.offPercent / 100 : (p.price - p.offPrice) * number;
        Stmt q(*db, "SELECT p.org_credit - COALESCE(SUM(o.off_price), 0), p.vam_credit - COALESCE(SUM(o.vam_price), 0), "
                    "p.wallet_credit - COALESCE(SUM(o.wallet_price), 0) FROM persons p "
                    "LEFT JOIN orders o ON o.person_id = p.id AND o.state IN ('pending', 'reserved') WHERE p.id = ? GROUP BY p.id");
        q.bind(1, personId);
        std::int64_t org = 0, vam = 0, wallet = 0;
        if (q.step()) {
            org = std::max<std::int64_t>(0, q.i64(0));
            vam = std::max<std::int64_t>(0, q.i64(1));
            wallet = std::max<std::int64_t>(0, q.i64(2));
        }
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
    json orderRow(std::int64_t orderId)
    {
        Stmt q(*db, "SELECT o.id, p.name || ' ' || p.family, s.name, pr.name, o.order_date, o.number, o.product_price, o.sum_price, "
                    "o.off_use, o.off_price, o.vam_price, o.wallet_price, o.remain_price, o.person_id, o.product_id, "
                    "COALESCE(o.accept_code, ''), o.state FROM orders o JOIN persons p ON p.id = o.person_id "
                    "JOIN shops s ON s.id = o.shop_id JOIN products pr ON pr.id = o.product_id WHERE o.id = ?");
        q.bind(1, orderId);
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
    bool finalise(std::int64_t orderId)
    {
        Stmt q(*db, "SELECT person_id, off_price, vam_price, wallet_price, remain_price, shop_id FROM orders WHERE id = ?");
        q.bind(1, orderId);
        if (!q.step())
            return false;
        const std::int64_t person = q.i64(0), org = q.i64(1), vam = q.i64(2), wallet = q.i64(3), remain = q.i64(4), shop = q.i64(5);
        Stmt charge(*db, "UPDATE persons SET org_credit = org_credit - ?1, vam_credit = vam_credit - ?2, wallet_credit = wallet_credit - ?3 "
                         "WHERE id = ?4 AND org_credit >= ?1 AND vam_credit >= ?2 AND wallet_credit >= ?3");
        charge.bind(1, org).bind(2, vam).bind(3, wallet).bind(4, person);
        charge.run();
        if (db->changes() != 1)
            return false;
        const std::string date = isoDate(QDate::currentDate());
        const std::string time = nowTime();
        Stmt upd(*db, "UPDATE orders SET state = 'final', order_date = ?, order_time = ? WHERE id = ?");
        upd.bind(1, date).bind(2, time).bind(3, orderId);
        upd.run();
        if (remain > 0) {
            Stmt tx(*db, "INSERT INTO transactions (shop_id, order_id, person_id, amount, tx_date, tx_time, cmnt) VALUES (?, ?, ?, ?, ?, ?, ?)");
            tx.bind(1, shop).bind(2, orderId).bind(3, person).bind(4, remain).bind(5, date).bind(6, time);
            tx.bind(7, "دریافت نقدی سفارش شماره " + std::to_string(orderId));
            tx.run();
        }
        return true;
    }

    // Open settlement requests at least settleAfterSeconds old count as settled. Creation times
    // are whole seconds, so "older than the cut-off" keeps a request open for the full time.
    void settleOldRequests()
    {
        if (opt.settleAfterSeconds <= 0)
            return;
        const std::string cutoff = stamp(QDateTime::currentDateTime().addSecs(-opt.settleAfterSeconds));
        Stmt q(*db, "UPDATE settlements SET open = 0 WHERE open = 1 AND created < ?");
        q.bind(1, cutoff);
        q.run();
    }

    int closeAllSettlements()
    {
        db->exec("UPDATE settlements SET open = 0 WHERE open = 1");
        return db->changes();
    }

    // Every demo user and buyer, and the reserved order codes of the demo shop.
    std::string demoText()
    {
        std::ostringstream out;
        out << "Users (sign in with the mobile number; the code is printed on the sandbox console):\n";
        {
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
            Stmt q(*db, "SELECT o.accept_code, p.name || ' ' || p.family, pr.name, o.sum_price FROM orders o JOIN persons p ON p.id = o.person_id "
                        "JOIN products pr ON pr.id = o.product_id WHERE o.shop_id = 1 AND o.state = 'reserved' ORDER BY o.id");
            while (q.step())
                out << "  " << q.text(0) << "  " << q.text(1) << "  " << q.text(2) << "  " << q.i64(3) << "\n";
        }
        return out.str();
    }

    // ---- routes -----------------------------------------------------------------------------

    using Handler = std::function<void(const Req&, Res&)>;
    using ShopHandler = std::function<void(const Req&, Res&, const ShopUser&)>;

    static httplib::Server::Handler guarded(Handler fn)
    {
        return [fn = std::move(fn)](const Req& req, Res& res) {
            try {
                fn(req, res);
            } catch (const HttpError& e) {
                sendJson(res, json{{"status", false}, {"message", e.message}}, e.status);
            } catch (const json::exception&) {
                sendJson(res, json{{"status", false}, {"message", "بدنه درخواست JSON معتبر نیست"}}, 400);
            } catch (const std::exception& e) {
                sendJson(res, json{{"status", false}, {"message", std::string("خطای داخلی سرور: ") + e.what()}}, 500);
            }
        };
    }

    // The request log is written before the body has been read (pre-routing); the handlers
    // fill in the body of their request's entry once it is there. Entries are numbered from the
    // start of the run, so a cleared log never receives a body meant for an older entry.
    static std::size_t& loggedNumber()
    {
        thread_local std::size_t number = 0;
        return number;
    }
    void logBody(const Req& req)
    {
        if (req.body.empty())
            return;
        std::lock_guard lock(stateMutex);
        const std::size_t n = loggedNumber();
        if (n >= logCleared && n - logCleared < log.size()) {
            LoggedRequest& entry = log[n - logCleared];
            if (entry.path == req.path && entry.body.empty())
                entry.body = req.body;
        }
    }

    httplib::Server::Handler withDb(Handler fn)
    {
        return guarded([this, fn = std::move(fn)](const Req& req, Res& res) {
            logBody(req);
            std::lock_guard lock(dbMutex);
            fn(req, res);
        });
    }

    httplib::Server::Handler shop(ShopHandler fn)
    {
        return withDb([this, fn = std::move(fn)](const Req& req, Res& res) { fn(req, res, shopUser(req)); });
    }

    void routes(httplib::Server& s)
    {
        const std::string account = "/Panel/api/AccountApi/";
        const std::string api = "/Panel/api/ShopApi/";

        s.Get(kVersionPath, [this](const Req&, Res& res) {
            std::lock_guard lock(stateMutex);
            res.set_content(publishedBuild, "text/plain; charset=utf-8");
        });

        // One-time sign-in code by text message.
        s.Get(account + "Login", withDb([this](const Req& req, Res& res) {
            const std::string mobile = requiredParam(req, "mobile");
            if (!wellFormedMobile(mobile))
                badInput("شماره همراه معتبر نیست");
            Stmt u(*db, "SELECT id FROM users WHERE mobile = ?");
            u.bind(1, mobile);
            if (!u.step())
                throw HttpError{404, "کاربری با این شماره همراه ثبت نشده است"};
            const std::string code = sixDigits();
            Stmt ins(*db, "INSERT OR REPLACE INTO login_codes (mobile, code, expires, tries_left) VALUES (?, ?, ?, ?)");
            ins.bind(1, mobile).bind(2, code).bind(3, nowSeconds() + kLoginCodeLifeSeconds).bind(4, std::int64_t{kLoginCodeTries});
            ins.run();
            {
                std::lock_guard lock(stateMutex);
                loginOutbox[mobile] = code;
            }
            say("SMS to " + mobile + ": " + code + " (sign-in code)");
            sendJson(res, json{{"status", true}, {"message", "کد ورود به شماره همراه ارسال شد"}});
        }));

        // Mobile and one-time code for a refresh token.
        s.Post(account + "Login", withDb([this](const Req& req, Res& res) {
            const json body = json::parse(req.body);
            if (!body.is_object() || !body.contains("mobile") || !body.contains("activeCode") || !body["mobile"].is_string()
                || !body["activeCode"].is_string())
                badInput("mobile و activeCode باید ارسال شوند");
            const std::string mobile = body["mobile"].get<std::string>();
            const std::string code = body["activeCode"].get<std::string>();
            Stmt q(*db, "SELECT code, expires, tries_left FROM login_codes WHERE mobile = ?");
            q.bind(1, mobile);
            if (!q.step() || q.i64(1) < nowSeconds() || q.i64(2) <= 0)
                throw HttpError{401, "کد ورود منقضی شده است؛ دوباره درخواست کنید"};
            const std::string expected = q.text(0);
            q.reset();
            if (code != expected) {
                Stmt dec(*db, "UPDATE login_codes SET tries_left = tries_left - 1 WHERE mobile = ?");
                dec.bind(1, mobile);
                dec.run();
                throw HttpError{401, "کد ورود صحیح نیست"};
            }
            Stmt del(*db, "DELETE FROM login_codes WHERE mobile = ?");
            del.bind(1, mobile);
            del.run();
            Stmt u(*db, "SELECT id FROM users WHERE mobile = ?");
            u.bind(1, mobile);
            if (!u.step())
                throw HttpError{401, "کاربر یافت نشد"};
            const std::string token = secret(32);
            Stmt ins(*db, "INSERT INTO refresh_tokens (token, user_id, expires) VALUES (?, ?, ?)");
            ins.bind(1, token).bind(2, u.i64(0)).bind(3, nowSeconds() + kRefreshTokenLifeSeconds);
            ins.run();
            sendJson(res, json{{"refreshToken", token}});
        }));

        s.Post(account + "GetAccessToken", withDb([this](const Req& req, Res& res) {
            const std::string refresh = bearer(req);
            Stmt q(*db, "SELECT user_id FROM refresh_tokens WHERE token = ? AND expires > ?");
            q.bind(1, refresh).bind(2, nowSeconds());
            if (!q.step())
                throw HttpError{401, "توکن بازیابی معتبر نیست"};
            const std::int64_t userId = q.i64(0);
            Stmt purge(*db, "DELETE FROM access_tokens WHERE expires <= ?");
            purge.bind(1, nowSeconds());
            purge.run();
            const std::string token = secret(32);
            Stmt ins(*db, "INSERT INTO access_tokens (token, user_id, expires) VALUES (?, ?, ?)");
            ins.bind(1, token).bind(2, userId).bind(3, nowSeconds() + opt.tokenLifeSeconds);
            ins.run();
            sendJson(res, json{{"accessToken", token}, {"expiresIn", opt.tokenLifeSeconds}});
        }));

        s.Post(account + "GetUserInfo", withDb([this](const Req& req, Res& res) {
            const TokenUser u = userOfAccessToken(req);
            sendJson(res, json{{"shop", u.shopId != 0},
                               {"name", u.name},
                               {"shopName", u.shopName},
                               {"userId", u.userId},
                               {"phoneNumber", u.mobile},
                               {"shopId", u.shopId}});
        }));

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

        s.Get(api + "GetShopProduct", shop([this](const Req&, Res& res, const ShopUser& u) {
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

        s.Get(api + "DetailsPreOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
            const std::int64_t personId = requiredNumber(req, "personId");
            const std::int64_t groupId = requiredNumber(req, "sazmanGroupId");
            const std::int64_t productId = requiredNumber(req, "filterProductId");
            const std::int64_t number = requiredNumber(req, "filterNumber");
            const std::int64_t typedPrice = requiredNumber(req, "filterProductPrice");
            const auto person = personById(personId);
            if (!person)
                return sendJson(res, noRows("عضو یافت نشد"));
            if (person->groupId != groupId)
                return sendJson(res, noRows("گروه سازمانی عضو با درخواست یکسان نیست"));
            const auto product = productOfShop(productId, u.shopId);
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
            const auto person = personById(personId);
            if (!person)
                return sendJson(res, json{{"status", false}, {"message", "عضو یافت نشد"}});
            const std::string code = sixDigits();
            Stmt ins(*db, "INSERT OR REPLACE INTO accept_codes (person_id, shop_id, code, expires) VALUES (?, ?, ?, ?)");
            ins.bind(1, personId).bind(2, u.shopId).bind(3, code).bind(4, nowSeconds() + kAcceptCodeLifeSeconds);
            ins.run();
            {
                std::lock_guard lock(stateMutex);
                acceptOutbox[person->mobile] = code;
            }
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
            const auto person = personById(personId);
            if (!person)
                return sendJson(res, noRows("عضو یافت نشد"));
            const auto product = productOfShop(productId, u.shopId);
            if (!product)
                return sendJson(res, noRows("این خدمت در فروشگاه شما تعریف نشده است"));
            const auto [count, sum] = lineOf(*product, number, typedPrice);
            Transaction tx(*db);
            Stmt code(*db, "DELETE FROM accept_codes WHERE person_id = ? AND shop_id = ? AND expires > ?");
            code.bind(1, personId).bind(2, u.shopId).bind(3, nowSeconds());
            code.run();
            if (db->changes() != 1)
                return sendJson(res, noRows("کد تایید برای این خریدار ارسال نشده یا منقضی شده است"));
            const Breakdown b = breakdown(*product, count, sum, personId);
            Stmt ins(*db, "INSERT INTO orders (shop_id, person_id, product_id, state, order_date, order_time, number, product_price, "
                          "sum_price, off_use, off_price, vam_price, wallet_price, remain_price) VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            ins.bind(1, u.shopId).bind(2, personId).bind(3, productId).bind(4, isoDate(QDate::currentDate())).bind(5, nowTime());
            ins.bind(6, count).bind(7, product->darsad ? sum : product->price).bind(8, b.sum).bind(9, b.offUse).bind(10, b.offPrice);
            ins.bind(11, b.vam).bind(12, b.wallet).bind(13, b.remain);
            ins.run();
            const std::int64_t orderId = db->lastInsertId();
            json row = orderRow(orderId);
            tx.commit();
            sendJson(res, row);
        }));

        s.Post(api + "PayOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
            const std::int64_t orderId = requiredNumber(req, "orderId");
            Stmt q(*db, "SELECT state FROM orders WHERE id = ? AND shop_id = ?");
            q.bind(1, orderId).bind(2, u.shopId);
            if (!q.step() || q.text(0) != kPending)
                return sendJson(res, json{{"status", false}, {"message", "سفارش در انتظار تایید با این شماره یافت نشد"}});
            q.reset();
            Transaction tx(*db);
            if (!finalise(orderId))
                return sendJson(res, json{{"status", false}, {"message", "اعتبار خریدار برای این سفارش کافی نیست؛ سفارش را حذف و دوباره ثبت کنید"}});
            tx.commit();
            sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " با موفقیت نهایی شد"}});
        }));

        s.Post(api + "DeleteOrder", shop([this](const Req& req, Res& res, const ShopUser& u) {
            const std::int64_t orderId = requiredNumber(req, "orderId");
            Stmt del(*db, "DELETE FROM orders WHERE id = ? AND shop_id = ? AND state = 'pending'");
            del.bind(1, orderId).bind(2, u.shopId);
            del.run();
            if (db->changes() != 1)
                return sendJson(res, json{{"status", false}, {"message", "سفارش در انتظار تایید با این شماره یافت نشد"}});
            sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " حذف شد"}});
        }));

        s.Get(api + "CheckTicket", shop([this](const Req& req, Res& res, const ShopUser& u) {
            const std::string code = requiredParam(req, "acceptCode");
            Stmt q(*db, "SELECT id FROM orders WHERE accept_code = ? AND shop_id = ? AND state = 'reserved'");
            q.bind(1, code).bind(2, u.shopId);
            if (!q.step())
                return sendJson(res, noRows("سفارش رزروی با این کد یافت نشد"));
            sendJson(res, orderRow(q.i64(0)));
        }));

        s.Post(api + "AcceptTicket", shop([this](const Req& req, Res& res, const ShopUser& u) {
            const std::string code = requiredParam(req, "acceptCode");
            Stmt q(*db, "SELECT id, state FROM orders WHERE accept_code = ? AND shop_id = ?");
            q.bind(1, code).bind(2, u.shopId);
            if (!q.step())
                return sendJson(res, json{{"status", false}, {"message", "سفارشی با این کد یافت نشد"}});
            const std::int64_t orderId = q.i64(0);
            if (q.text(1) != kReserved)
                return sendJson(res, json{{"status", false}, {"message", "این سفارش قبلا تایید شده است"}});
            q.reset();
            Transaction tx(*db);
            if (!finalise(orderId))
                return sendJson(res, json{{"status", false}, {"message", "اعتبار خریدار برای این سفارش کافی نیست"}});
            tx.commit();
            sendJson(res, json{{"status", true}, {"message", "سفارش شماره " + std::to_string(orderId) + " تایید شد"}});
        }));

        s.Get(api + "GetAllSazman", shop([this](const Req&, Res& res, const ShopUser&) {
            Stmt q(*db, "SELECT id, name FROM sazman ORDER BY id");
            json rows = json::array();
            while (q.step())
                rows.push_back(json{{"sazmanId", q.i64(0)}, {"sazmanName", q.text(1)}});
            sendJson(res, json{{"data", rows}, {"totalCount", rows.size()}});
        }));

        s.Get(api + "OrderListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { orderList(req, res, u, false); }));
        s.Get(api + "ReserveListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { orderList(req, res, u, true); }));

        s.Post(api + "TransactionNaghdiListFilterByData", shop([this](const Req& req, Res& res, const ShopUser& u) { cashList(req, res, u); }));

        // A shop files one settlement request at a time: while an earlier one is open the answer
        // is success false. Requests close settleAfterSeconds after filing, or by the helpers.
        s.Get(api + "RequestPayShop", shop([this](const Req&, Res& res, const ShopUser& u) {
            settleOldRequests(); // before the transaction: a refusal below rolls that back
            Transaction tx(*db);
            Stmt open(*db, "SELECT id FROM settlements WHERE shop_id = ? AND open = 1");
            open.bind(1, u.shopId);
            if (open.step())
                return sendJson(res, json{{"success", false}, {"message", "درخواست تسویه قبلی شما هنوز در حال بررسی است"}});
            Stmt last(*db, "SELECT COALESCE(MAX(upto_order_id), 0) FROM settlements WHERE shop_id = ?");
            last.bind(1, u.shopId);
            last.step();
            const std::int64_t from = last.i64(0);
            Stmt due(*db, "SELECT COALESCE(SUM(off_price + vam_price + wallet_price), 0), COALESCE(MAX(id), ?2) FROM orders "
                          "WHERE shop_id = ?1 AND state = 'final' AND id > ?2");
            due.bind(1, u.shopId).bind(2, from);
            due.step();
            const std::int64_t amount = due.i64(0), upto = due.i64(1);
            Stmt ins(*db, "INSERT INTO settlements (shop_id, created, amount, upto_order_id, open) VALUES (?, ?, ?, ?, 1)");
            ins.bind(1, u.shopId).bind(2, nowStamp()).bind(3, amount).bind(4, upto);
            ins.run();
            const std::int64_t id = db->lastInsertId();
            tx.commit();
            sendJson(res, json{{"success", true}, {"message", "درخواست تسویه ثبت شد"}, {"requestId", id}, {"amount", amount}});
        }));

        // Test and demo helpers.
        s.Get("/sandbox/outbox", guarded([this](const Req& req, Res& res) {
            const std::string mobile = requiredParam(req, "mobile");
            std::lock_guard lock(stateMutex);
            auto find = [](const std::map<std::string, std::string>& m, const std::string& k) {
                const auto it = m.find(k);
                return it == m.end() ? std::string() : it->second;
            };
            sendJson(res, json{{"mobile", mobile}, {"code", find(loginOutbox, mobile)}, {"acceptCode", find(acceptOutbox, mobile)}});
        }));

        // One fault object or an array of them: {"path", "method", "status", "body", "delayMs",
        // "drop", "count"}. Without a status a fault answers 500, unless it only has a delay: then
        // the normal answer goes out late.
        s.Post("/sandbox/faults", guarded([this](const Req& req, Res& res) {
            const json body = json::parse(req.body);
            const json list = body.is_array() ? body : json::array({body});
            std::vector<Fault> add;
            for (const auto& f : list) {
                if (!f.is_object() || !f.contains("path") || !f["path"].is_string())
                    badInput("each fault needs a path");
                Fault fault;
                fault.pathContains = f["path"].get<std::string>();
                fault.method = f.value("method", std::string());
                fault.body = f.value("body", std::string());
                fault.delayMs = f.value("delayMs", 0);
                fault.drop = f.value("drop", false);
                const bool delayOnly = f.contains("delayMs") && !f.contains("body") && !fault.drop;
                fault.status = f.value("status", delayOnly ? 0 : 500);
                const int count = f.value("count", 1);
                if (count < 1 || count > 1000)
                    badInput("fault count must be 1..1000");
                try {
                    checkFault(fault, f.value("reason", std::string()));
                } catch (const std::invalid_argument& e) {
                    badInput(e.what());
                }
                for (int i = 0; i < count; ++i)
                    add.push_back(fault);
            }
            std::lock_guard lock(stateMutex);
            faults.insert(faults.end(), add.begin(), add.end());
            sendJson(res, json{{"status", true}, {"message", "queued"}, {"queued", faults.size()}});
        }));
        s.Post("/sandbox/settlements/close", guarded([this](const Req&, Res& res) {
            std::lock_guard lock(dbMutex);
            const int closed = closeAllSettlements();
            sendJson(res, json{{"status", true}, {"message", "closed"}, {"closed", closed}});
        }));
        s.Get("/sandbox/demo-data", guarded([this](const Req&, Res& res) {
            std::lock_guard lock(dbMutex);
            res.set_content(demoText(), "text/plain; charset=utf-8");
        }));
        s.Delete("/sandbox/faults", guarded([this](const Req&, Res& res) {
            std::lock_guard lock(stateMutex);
            faults.clear();
            sendJson(res, json{{"status", true}, {"message", "cleared"}});
        }));
    }

    void orderList(const Req& req, Res& res, const ShopUser& u, bool openOrders)
    {
        auto opt = [&req](const char* key) { return req.has_param(key) ? req.get_param_value(key) : std::string(); };
        const std::string from = opt("fromDate").empty() ? std::string() : solarToIso(opt("fromDate"), "fromDate");
        const std::string to = opt("toDate").empty() ? std::string() : solarToIso(opt("toDate"), "toDate");
        const std::int64_t sazman = opt("filterSazmanId").empty() ? 0 : parseNumber(opt("filterSazmanId"), "filterSazmanId");
        const Paging paging = readPaging(opt("sortDirection"), opt("page"), opt("pageSize"));
        const std::string sortField = opt("sortField").empty() ? std::string("OrderDate") : opt("sortField");
        std::string order;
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
        order = QString::fromStdString(order).arg(QString::fromLatin1(paging.ascending ? "ASC" : "DESC")).toStdString();

        const std::string where = std::string(" FROM orders o JOIN persons p ON p.id = o.person_id JOIN sazman_groups g ON g.id = p.group_id "
                                              "JOIN sazman s ON s.id = g.sazman_id JOIN products pr ON pr.id = o.product_id "
                                              "WHERE o.shop_id = ?1 AND ")
            + (openOrders ? "o.state IN ('reserved', 'pending')" : "o.state = 'final'")
            + " AND (?2 = '' OR o.order_date >= ?2) AND (?3 = '' OR o.order_date <= ?3) AND (?4 = 0 OR s.id = ?4)";
        auto bindFilters = [&](Stmt& q) { q.bind(1, u.shopId).bind(2, from).bind(3, to).bind(4, sazman); };

        Stmt count(*db, ("SELECT COUNT(*)" + where).c_str());
        bindFilters(count);
        count.step();
        const std::int64_t total = count.i64(0);

        Stmt q(*db, ("SELECT o.person_id, p.name || ' ' || p.family, s.name, pr.name, pr.gender_type_name, o.order_date, o.number, "
                     "o.sum_price, o.sum_price - o.off_use, o.remain_price, o.off_price + o.vam_price + o.wallet_price, o.id, "
                     "o.order_time, COALESCE(o.accept_code, ''), o.state"
                     + where + " ORDER BY " + order + " LIMIT ?5 OFFSET ?6").c_str());
        bindFilters(q);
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
            if (openOrders) {
                row["acceptCode"] = q.text(13);
                row["orderState"] = q.text(14) == kReserved ? "رزرو" : "در انتظار تایید";
            }
            rows.push_back(std::move(row));
        }
        sendJson(res, json{{"data", rows}, {"totalCount", total}, {"page", paging.page}, {"pageSize", paging.pageSize}});
    }

    void cashList(const Req& req, Res& res, const ShopUser& u)
    {
        const json body = req.body.empty() ? json::object() : json::parse(req.body);
        if (!body.is_object())
            badInput("بدنه درخواست باید یک شیء JSON باشد");
        // Members are strings; plain numbers are taken too.
        auto member = [&body](const char* key) -> std::string {
            const auto it = body.find(key);
            if (it == body.end() || it->is_null())
                return {};
            if (it->is_string())
                return it->get<std::string>();
            if (it->is_number_unsigned() || it->is_number_integer())
                return it->dump();
            badInput(std::string("مقدار ") + key + " باید متن باشد");
        };
        const std::string fromText = percentDecode(member("fromDate"), "fromDate");
        const std::string toText = percentDecode(member("toDate"), "toDate");
        const std::string from = fromText.empty() ? std::string() : solarToIso(fromText, "fromDate");
        const std::string to = toText.empty() ? std::string() : solarToIso(toText, "toDate");
        const std::int64_t sazman = member("filterSazmanId").empty() ? 0 : parseNumber(member("filterSazmanId"), "filterSazmanId");
        const std::int64_t orderId = member("filterOrderId").empty() ? 0 : parseNumber(member("filterOrderId"), "filterOrderId");
        const std::string family = foldLetters(trimmed(member("filterPersonFamily")));
        const Paging paging = readPaging(member("sortDirection"), member("page"), member("pageSize"));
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
        Stmt count(*db, ("SELECT COUNT(*)" + where).c_str());
        bindFilters(count);
        count.step();
        const std::int64_t total = count.i64(0);

        Stmt q(*db, ("SELECT t.id, p.name || ' ' || p.family, s.name, t.tx_date, t.tx_time, t.cmnt, t.amount, t.order_id" + where
                     + " ORDER BY " + order + " LIMIT ?7 OFFSET ?8").c_str());
        bindFilters(q);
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

    // ---- listeners ------------------------------------------------------------------------------

    // Request log, scripted faults and the extra delay, before routing. A fault with status 0
    // only delays: the normal answer follows.
    httplib::Server::HandlerResponse preRoute(const Req& req, Res& res)
    {
        requestStart() = std::chrono::steady_clock::now();
        if (req.path.rfind("/sandbox/", 0) == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        std::optional<Fault> fault;
        {
            std::unique_lock lock(stateMutex);
            const auto q = req.target.find('?');
            log.push_back(LoggedRequest{req.method, req.path, q == std::string::npos ? std::string() : req.target.substr(q + 1), req.body,
                                        req.has_header("Authorization")});
            loggedNumber() = logCleared + log.size() - 1;
            for (auto it = faults.begin(); it != faults.end(); ++it) {
                if (req.path.find(it->pathContains) != std::string::npos && (it->method.empty() || it->method == req.method)) {
                    fault = *it;
                    faults.erase(it);
                    break;
                }
            }
            const int delay = delayMs + (fault ? fault->delayMs : 0);
            if (delay > 0)
                stopSignal.wait_for(lock, std::chrono::milliseconds(delay), [this] { return stopping; });
        }
        if (!fault || (fault->status == 0 && !fault->drop))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = fault->status == 0 ? 200 : fault->status;
        if (fault->drop) {
            // Announce a body, then fail while writing it: the client sees the connection close.
            res.set_content_provider(
                64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        } else {
            res.set_content(fault->body, "application/json; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Handled;
    }

    static std::chrono::steady_clock::time_point& requestStart()
    {
        thread_local std::chrono::steady_clock::time_point start;
        return start;
    }

    void logLine(const Req& req, const Res& res)
    {
        if (!opt.console)
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requestStart()).count();
        say(nowStamp() + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " + std::to_string(ms) + " ms");
    }

    static void configure(httplib::Server& s)
    {
        // cpp-httplib's default sets SO_REUSEPORT, with which a second sandbox binds the same
        // port without complaint and the two share its connections. SO_REUSEADDR alone still
        // allows a quick restart but refuses a port that is taken.
        s.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // An answer goes out as headers and body in two writes: without TCP_NODELAY the body
        // waits for the peer's delayed acknowledgement (about 40 ms) on a kept-alive connection.
        s.set_tcp_nodelay(true);
        s.set_keep_alive_max_count(100);
        s.set_keep_alive_timeout(1);
        s.set_read_timeout(10, 0);
        s.set_write_timeout(10, 0);
        s.set_payload_max_length(1024 * 1024);
        s.new_task_queue = [] { return new httplib::ThreadPool(16); };
    }

    static int listenOn(httplib::Server& s, int port, std::thread& thread)
    {
        int bound = port;
        if (port > 0) {
            if (!s.bind_to_port("127.0.0.1", port))
                throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
        } else {
            bound = s.bind_to_any_port("127.0.0.1");
            if (bound <= 0)
                throw std::runtime_error("cannot bind any port on 127.0.0.1");
        }
        thread = std::thread([&s] { s.listen_after_bind(); });
        for (int i = 0; i < 500 && !s.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!s.is_running())
            throw std::runtime_error("listener did not start");
        return bound;
    }
};

Sandbox::Sandbox(Options options) : d(std::make_unique<Impl>(std::move(options))) {}

Sandbox::~Sandbox()
{
    stop();
}

void Sandbox::start()
{
    if (d->server)
        return;
    d->openDb();
    {
        std::lock_guard lock(d->stateMutex);
        d->stopping = false;
    }
    const bool tls = !d->opt.tlsCert.empty() || !d->opt.tlsKey.empty();
    if (tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(d->opt.tlsCert.c_str(), d->opt.tlsKey.c_str());
        if (!ssl->is_valid())
            throw std::runtime_error("cannot load the TLS certificate " + d->opt.tlsCert + " and key " + d->opt.tlsKey);
        d->server = std::move(ssl);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    d->tls = tls;
    Impl::configure(*d->server);
    d->server->set_pre_routing_handler([this](const Req& req, Res& res) { return d->preRoute(req, res); });
    d->server->set_logger([this](const Req& req, const Res& res) { d->logLine(req, res); });
    d->routes(*d->server);
    try {
        d->boundPort = Impl::listenOn(*d->server, d->opt.port, d->serverThread);
        if (d->opt.versionPort) {
            d->versionServer = std::make_unique<httplib::Server>();
            Impl::configure(*d->versionServer);
            d->versionServer->set_pre_routing_handler([](const Req&, Res&) {
                Impl::requestStart() = std::chrono::steady_clock::now();
                return httplib::Server::HandlerResponse::Unhandled;
            });
            d->versionServer->set_logger([this](const Req& req, const Res& res) { d->logLine(req, res); });
            d->versionServer->Get(kVersionPath, [this](const Req&, Res& res) {
                std::lock_guard lock(d->stateMutex);
                res.set_content(d->publishedBuild, "text/plain; charset=utf-8");
            });
            d->boundVersionPort = Impl::listenOn(*d->versionServer, *d->opt.versionPort, d->versionThread);
        }
    } catch (...) {
        stop();
        throw;
    }
}

void Sandbox::stop()
{
    // Requests waiting out a delay answer at once, so the listeners' workers can finish.
    {
        std::lock_guard lock(d->stateMutex);
        d->stopping = true;
    }
    d->stopSignal.notify_all();
    for (auto [server, thread] : {std::make_pair(&d->server, &d->serverThread), std::make_pair(&d->versionServer, &d->versionThread)}) {
        if (*server)
            (*server)->stop();
        if (thread->joinable())
            thread->join();
        server->reset();
    }
    d->boundPort = 0;
    d->boundVersionPort = 0;
}

int Sandbox::port() const
{
    return d->boundPort;
}

int Sandbox::versionPort() const
{
    return d->boundVersionPort;
}

std::string Sandbox::baseUrl() const
{
    return std::string(d->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d->boundPort);
}

std::string Sandbox::versionUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->boundVersionPort);
}

std::string Sandbox::lastCodeFor(const std::string& mobile) const
{
    std::lock_guard lock(d->stateMutex);
    const auto it = d->loginOutbox.find(mobile);
    return it == d->loginOutbox.end() ? std::string() : it->second;
}

std::string Sandbox::lastAcceptCodeFor(const std::string& buyerMobile) const
{
    std::lock_guard lock(d->stateMutex);
    const auto it = d->acceptOutbox.find(buyerMobile);
    return it == d->acceptOutbox.end() ? std::string() : it->second;
}

std::vector<LoggedRequest> Sandbox::requests() const
{
    std::lock_guard lock(d->stateMutex);
    return d->log;
}

void Sandbox::clearRequests()
{
    std::lock_guard lock(d->stateMutex);
    d->logCleared += d->log.size();
    d->log.clear();
}

void Sandbox::failNext(const std::string& pathContains, int status, const std::string& reason, const std::string& body, int delayMs)
{
    const Fault fault{pathContains, {}, status, body, delayMs, false};
    checkFault(fault, reason);
    addFault(fault);
}

void Sandbox::addFault(const Fault& fault)
{
    checkFault(fault, {});
    std::lock_guard lock(d->stateMutex);
    d->faults.push_back(fault);
}

void Sandbox::clearFaults()
{
    std::lock_guard lock(d->stateMutex);
    d->faults.clear();
}

void Sandbox::setDelay(int delayMs)
{
    std::lock_guard lock(d->stateMutex);
    d->delayMs = std::max(0, delayMs);
}

void Sandbox::setRefuseAccessTokens(bool refuse)
{
    std::lock_guard lock(d->stateMutex);
    d->refuseAccess = refuse;
}

void Sandbox::setPublishedBuild(const std::string& build)
{
    std::lock_guard lock(d->stateMutex);
    d->publishedBuild = build;
}

void Sandbox::closeSettlements()
{
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    d->closeAllSettlements();
}

std::vector<std::string> Sandbox::reservedOrderCodes() const
{
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    Stmt q(*d->db, "SELECT accept_code FROM orders WHERE shop_id = 1 AND state = 'reserved' ORDER BY id");
    std::vector<std::string> codes;
    while (q.step())
        codes.push_back(q.text(0));
    return codes;
}

std::string Sandbox::demoDataText() const
{
    d->openDb();
    std::lock_guard lock(d->dbMutex);
    return d->demoText();
}

} // namespace halvora::sandbox
