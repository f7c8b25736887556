/*
 * Holds the state behind a Sandbox and the wrappers that handlers go through. logRequest records a
 * request before its body is read. A handler wrapped by shop, withDb and guarded then attaches the
 * body to that entry and holds dbMutex for its whole run. shop resolves the user from the bearer
 * token, and guarded turns thrown errors into JSON answers. Tokens and codes come from one
 * generator under stateMutex, and console lines are serialised by consoleMutex.
 */
#include "SandboxService.h"

#include "DemoData.h"
#include "SandboxStore.h"

#include <QDate>

#include <cstdio>

namespace halvora::sandbox {

Service::Service(Options o)
    : opt(std::move(o)), publishedBuild(opt.publishedBuild), log(opt.requestLogLimit, opt.requestLogBytes)
{
}

void Service::say(const std::string& line)
{
    if (!opt.console)
        return;
    std::lock_guard lock(consoleMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void Service::openDb()
{
    std::lock_guard lock(dbMutex);
    // A later start after stop finds db open and returns, so schema setup and seeding run only
    // once per Service.
    if (db)
        return;
    auto fresh = std::make_unique<Db>(opt.dbPath);
    // db is set only after schema and seed succeed; if a step throws, db stays null and the
    // unique_ptr closes the connection.
    if (opt.reset)
        dropSchema(*fresh);
    createSchema(*fresh);
    if (!isSeeded(*fresh))
        seed(*fresh, QDate::currentDate(), opt.busyYearOrdersPerDay);
    db = std::move(fresh);
}

std::string Service::secret(int bytes)
{
    static const char* hex = "0123456789abcdef";
    std::lock_guard lock(stateMutex);
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        // Each byte gives two hex characters, so secret(16) returns 32 characters.
        const auto b = static_cast<unsigned>(secretRng() & 0xFF);
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

std::string Service::sixDigits()
{
    std::lock_guard lock(stateMutex);
    // The range 100000 to 999999 keeps every code at exactly six digits.
    return std::to_string(std::uniform_int_distribution<int>(100000, 999999)(secretRng));
}

std::string Service::bearer(const Req& req)
{
    const std::string value = req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    // The exact prefix "Bearer " must be at position 0 with at least one character after it;
    // anything else is a 401.
    if (value.rfind(prefix, 0) != 0 || value.size() == prefix.size())
        throw HttpError{401, "توکن ارسال نشده است"};
    return value.substr(prefix.size());
}

TokenUser Service::userOfAccessToken(const Req& req)
{
    const std::string token = bearer(req);
    {
        std::lock_guard lock(stateMutex);
        // refuseAccess is checked after the header, so a request without a token still gets the
        // no-token 401.
        if (refuseAccess)
            throw HttpError{401, "توکن دسترسی معتبر نیست"};
    }
    // A user without a shop gets shop id 0 and an empty shop name through COALESCE, which shopUser
    // turns into a 403.
    Stmt q(*db, "SELECT u.id, u.mobile, u.name, COALESCE(u.shop_id, 0), COALESCE(s.name, '') FROM access_tokens t "
                "JOIN users u ON u.id = t.user_id LEFT JOIN shops s ON s.id = u.shop_id WHERE t.token = ? AND t.expires > ?");
    q.bind(1, token).bind(2, nowSeconds());
    if (!q.step())
        throw HttpError{401, "توکن دسترسی معتبر نیست یا منقضی شده است"};
    return {q.i64(0), q.text(1), q.text(2), q.i64(3), q.text(4)};
}

ShopUser Service::shopUser(const Req& req)
{
    const TokenUser u = userOfAccessToken(req);
    if (u.shopId == 0)
        throw HttpError{403, "کاربر به هیچ فروشگاهی تعلق ندارد"};
    return {u.userId, u.shopId, u.shopName};
}
httplib::Server::Handler Service::guarded(Handler fn)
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

httplib::Server::Handler Service::withDb(Handler fn)
{
    return guarded([this, fn = std::move(fn)](const Req& req, Res& res) {
        // The body is attached before dbMutex is taken, so logging never waits on another
        // request's database work.
        logBody(req);
        std::lock_guard lock(dbMutex);
        fn(req, res);
    });
}

httplib::Server::Handler Service::shop(ShopHandler fn)
{
    return withDb([this, fn = std::move(fn)](const Req& req, Res& res) { fn(req, res, shopUser(req)); });
}

namespace {

// The log entry of the request on this thread. The log is written before the body has been read
// (pre-routing); the handlers fill in the body once it is there. Entries are numbered from the
// start of the run, so a cleared log never receives a body meant for an older entry.
std::size_t& loggedNumber()
{
    thread_local std::size_t number = 0;
    return number;
}

} // namespace

void Service::logRequest(const Req& req)
{
    // The query comes from the raw target, so the log keeps it as sent, undecoded.
    const auto q = req.target.find('?');
    loggedNumber() = log.add(LoggedRequest{req.method, req.path, q == std::string::npos ? std::string() : req.target.substr(q + 1),
                                           req.body, req.has_header("Authorization")});
}

void Service::logBody(const Req& req)
{
    // setBody ignores a number that was cleared or trimmed away, or whose entry has a different
    // path.
    if (!req.body.empty())
        log.setBody(loggedNumber(), req.path, req.body);
}

std::chrono::steady_clock::time_point& Service::requestStart()
{
    // Set by a pre-routing handler when a request begins, and read by logLine on the same thread.
    thread_local std::chrono::steady_clock::time_point start;
    return start;
}

void Service::logLine(const Req& req, const Res& res)
{
    if (!opt.console)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requestStart()).count();
    // A resumed download says where it resumed; a streamed file how long it is.
    std::string extra;
    if (req.has_header("Range"))
        extra += " (" + req.get_header_value("Range") + ")";
    if (res.content_length_ > 0)
        extra += (req.has_header("Range") ? " of " : " ") + std::to_string(res.content_length_) + " bytes";
    say(nowStamp() + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " + std::to_string(ms) + " ms" + extra);
}

} // namespace halvora::sandbox
