/*
 * Registers the sandbox's account endpoints, which form a sign-in chain. A GET sends a one-time
 * code to a registered mobile. A POST trades the mobile and that code for a refresh token.
 * GetAccessToken trades the refresh token for a short-lived access token, and GetUserInfo reads
 * the user behind an access token. Codes are kept in login_codes with an expiry and a try count. A
 * copy also goes into the in-memory outbox under stateMutex, so tests can read it through
 * /sandbox/outbox or lastCodeFor.
 */
#include "SandboxService.h"

namespace halvora::sandbox {

namespace {

// A code lasts 120 s from its request: one written at t = 1000 expires at 1120 and is refused from
// t = 1121, since the check is expires < now.
constexpr int kLoginCodeLifeSeconds = 120;
// The fifth wrong code brings tries_left from 1 to 0; any later attempt, right code or not, is
// then refused like an expired one.
constexpr int kLoginCodeTries = 5;
// 30 days: 30 × 24 × 3600 = 2,592,000 s.
constexpr std::int64_t kRefreshTokenLifeSeconds = 30LL * 24 * 3600;

} // namespace

void Service::addAccountRoutes(httplib::Server& s)
{
    const std::string account = "/Panel/api/AccountApi/";

    // One-time sign-in code by text message.
    s.Get(account + "Login", withDb([this](const Req& req, Res& res) {
        const std::string mobile = requiredParam(req, "mobile");
        if (!wellFormedMobile(mobile))
            badInput("شماره همراه معتبر نیست");
        Stmt u(*db, "SELECT id FROM users WHERE mobile = ?");
        u.bind(1, mobile);
        // Only registered mobiles get a code; an unknown one gets 404 and nothing is stored.
        if (!u.step())
            throw HttpError{404, "کاربری با این شماره همراه ثبت نشده است"};
        const std::string code = sixDigits();
        // On a conflicting row for the mobile, INSERT OR REPLACE swaps in the new code with a
        // fresh expiry and try count.
        Stmt ins(*db, "INSERT OR REPLACE INTO login_codes (mobile, code, expires, tries_left) VALUES (?, ?, ?, ?)");
        ins.bind(1, mobile).bind(2, code).bind(3, nowSeconds() + kLoginCodeLifeSeconds).bind(4, std::int64_t{kLoginCodeTries});
        ins.run();
        {
            std::lock_guard lock(stateMutex);
            // The outbox keeps only the latest code per mobile; /sandbox/outbox and
            // Sandbox::lastCodeFor read it.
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
        // A missing row, a past expiry and no tries left all give the same 401.
        if (!q.step() || q.i64(1) < nowSeconds() || q.i64(2) <= 0)
            throw HttpError{401, "کد ورود منقضی شده است؛ دوباره درخواست کنید"};
        const std::string expected = q.text(0);
        // Ends the SELECT before the UPDATE or DELETE on login_codes below.
        q.reset();
        if (code != expected) {
            Stmt dec(*db, "UPDATE login_codes SET tries_left = tries_left - 1 WHERE mobile = ?");
            dec.bind(1, mobile);
            dec.run();
            throw HttpError{401, "کد ورود صحیح نیست"};
        }
        // A right code is used up: its row goes, so the same code cannot sign in twice.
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
        // The refresh token comes as a bearer token and is not used up here, so it can mint access
        // tokens until its own expiry.
        const std::string refresh = bearer(req);
        Stmt q(*db, "SELECT user_id FROM refresh_tokens WHERE token = ? AND expires > ?");
        q.bind(1, refresh).bind(2, nowSeconds());
        if (!q.step())
            throw HttpError{401, "توکن بازیابی معتبر نیست"};
        const std::int64_t userId = q.i64(0);
        // Each issue first deletes expired access tokens, so the table does not keep them.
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
        // shop is true exactly when the user's shopId is not 0.
        const TokenUser u = userOfAccessToken(req);
        sendJson(res, json{{"shop", u.shopId != 0},
                           {"name", u.name},
                           {"shopName", u.shopName},
                           {"userId", u.userId},
                           {"phoneNumber", u.mobile},
                           {"shopId", u.shopId}});
    }));

    // Test and demo helper: the codes last sent to a mobile number by text message.
    s.Get("/sandbox/outbox", guarded([this](const Req& req, Res& res) {
        const std::string mobile = requiredParam(req, "mobile");
        std::lock_guard lock(stateMutex);
        auto find = [](const std::map<std::string, std::string>& m, const std::string& k) {
            const auto it = m.find(k);
            return it == m.end() ? std::string() : it->second;
        };
        // A mobile with nothing sent gets empty strings for code and acceptCode.
        sendJson(res, json{{"mobile", mobile}, {"code", find(loginOutbox, mobile)}, {"acceptCode", find(acceptOutbox, mobile)}});
    }));
}

std::string Sandbox::lastCodeFor(const std::string& mobile) const
{
    // Same lookup as /sandbox/outbox, under stateMutex; empty when no code was sent.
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

} // namespace halvora::sandbox
