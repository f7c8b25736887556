/*
 * Signs a shop user in against the service in steps: it asks for a one-time code by mobile number,
 * then exchanges mobile and code for a refresh token kept in settings. The refresh token is then
 * traded for an access token held in the session, and the user information is read into the
 * session. Every public TLib call takes a ServiceCallGuard and, apart from the access-token
 * wrapper, checks connectivity before sending. File-level state holds a forced network answer, the
 * two timeouts, a replaceable clock, and the remembered expiry moment and text. RenewAccessToken
 * writes that moment and text, AccessTokenNeedsRenewal reads them, and ForgetAccessTokenMoment
 * clears them. The refresh token must already be saved before any access-token renewal can
 * succeed.
 */
#include "service/AccountApi.h"

#include "service/HttpTransport.h"
#include "service/Logging.h"
#include "service/QuillonError.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// When set, CheckInternetConnection returns this value without probing any interface.
std::optional<bool> g_forcedNetworkState;
int g_activeCodeTimeoutMs = Quillon::kActiveCodeTimeoutMs;
int g_accountTimeoutMs = Quillon::kAccountTimeoutMs;
// Left empty, AccountNow falls back to the system time.
std::function<QDateTime()> g_clock;
// The full moment the current access token expires at, and the expiry text it belongs to.
QDateTime g_expiryMoment;
// The session keeps only "hh:mm:ss", so the full moment is stored alongside the text it produced.
QString g_expiryText;

const char* const kTimeFormat = "hh:mm:ss";

// One account request, sent synchronously with a time limit.
struct Answer {
    bool sent = false;   // false: the request failed before an answer (error says why)
    int status = 0;
    QString reason;
    QByteArray body;
    QString error;
};

Answer send(ApiMethod method, const QUrl& url, const Quillon::HttpHeaders& headers,
            const std::optional<QByteArray>& body, int timeoutMs)
{
    const Quillon::HttpResult result =
        Quillon::SendRequest(method, url.toString(QUrl::FullyEncoded), headers, body, timeoutMs);
    Answer a;
    a.sent = !result.failed();
    a.status = result.status;
    a.reason = result.reason;
    a.body = result.body;
    // Status, reason and body are copied whether or not the send failed; only the error text
    // depends on failure.
    if (!a.sent)
        a.error = result.errorText();
    return a;
}

QUrl accountUrl(const QString& path) { return QUrl(Session().BaseUrl + path); }

QString serverStatusText(const QString& prefix, const Answer& a)
{
    // For example, a prefix followed by "500 - Internal Server Error".
    return prefix + QString::number(a.status) + QStringLiteral(" - ") + a.reason;
}

// A member as text for the token calls: missing, object or array count as not found.
std::optional<QString> tokenMemberText(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_object() || it->is_array())
        return std::nullopt;
    // A null member gives empty text rather than "not found", so callers can report a missing
    // token and an empty token differently.
    if (it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // For example, 42 gives "42" and true gives "true".
    return QString::fromStdString(it->dump()); // numbers as written, true / false
}

// A member as text for the user-information call: missing or null give empty text; an object
// or an array cannot be read as text.
QString userMemberText(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_object() || it->is_array())
        throw Quillon::QuillonError(QStringLiteral("مقدار %1 در پاسخ سرور قابل خواندن به صورت متن نیست")
                               .arg(QString::fromUtf8(name)));
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // A JSON true therefore reads as "true", the same as the string "true".
    return QString::fromStdString(it->dump());
}

qint32 requireWholeNumber(const Json& object, const char* name)
{
    const QString text = userMemberText(object, name);
    // A missing or null member gives empty text, which ParseWholeNumber rejects, so it raises too.
    const auto value = Quillon::ParseWholeNumber(text);
    if (!value)
        throw Quillon::QuillonError(QStringLiteral("مقدار «%1» برای %2 عدد صحیح معتبر نیست")
                               .arg(text, QString::fromUtf8(name)));
    return *value;
}

Json parseJson(const QByteArray& body)
{
    // Parsing with exceptions off: bad JSON yields a discarded value, which every caller tests
    // with is_discarded.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QString bearer(const QString& token) { return QStringLiteral("Bearer ") + token; }

} // namespace

namespace Quillon {

bool QueryNetworkState(const QString& serviceUrl)
{
    // A host name is not an address, so it gives a null QHostAddress and falls through to the
    // "localhost" test.
    const QHostAddress serviceHost(QUrl(serviceUrl).host());
    if (!serviceHost.isNull() && serviceHost.isLoopback())
        return true;
    if (QUrl(serviceUrl).host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Otherwise any non-loopback interface that is both up and running counts as connected; the
    // service itself is not contacted.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning))
            return true;
    }
    return false;
}

void ForceNetworkState(std::optional<bool> state) { g_forcedNetworkState = state; }

// Zero or a negative value restores the default.
void SetActiveCodeTimeoutMs(int ms) { g_activeCodeTimeoutMs = ms > 0 ? ms : kActiveCodeTimeoutMs; }
int ActiveCodeTimeoutMs() { return g_activeCodeTimeoutMs; }
void SetAccountTimeoutMs(int ms) { g_accountTimeoutMs = ms > 0 ? ms : kAccountTimeoutMs; }
int AccountTimeoutMs() { return g_accountTimeoutMs; }

void SetAccountClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

QDateTime AccountNow() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

bool AccessTokenNeedsRenewal()
{
    const SessionState& s = Session();
    if (s.AccessToken.isEmpty() || s.AccessTokenExpiry.isEmpty())
        return true;
    // The expiry text alone cannot tell today from yesterday; the remembered moment can. A
    // token whose expiry text was set by other means than the access-token call is renewed.
    if (!g_expiryMoment.isValid() || g_expiryText != s.AccessTokenExpiry)
        return true;
    // The full moment is compared, not the text, so a "23:50:00" expiry set yesterday is still
    // seen as passed today.
    return AccountNow() > g_expiryMoment;
}

void ForgetAccessTokenMoment()
{
    // Until the next successful RenewAccessToken, AccessTokenNeedsRenewal returns true.
    g_expiryMoment = QDateTime();
    g_expiryText.clear();
}

std::optional<qint32> ParseWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    // One leading sign is allowed, followed only by ASCII digits, with no spaces: "+7" gives 7,
    // while "-" and "7 " give nothing.
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))
        i = 1;
    if (i == text.size())
        return std::nullopt;
    for (int k = i; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Values outside qint32 give nothing; "2147483648" fails here, and digit strings too long for
    // qlonglong fail through ok.
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace Quillon

namespace TLib {

bool CheckInternetConnection()
{
    if (g_forcedNetworkState)
        return *g_forcedNetworkState;
    // A probe that throws counts as offline.
    try {
        return Quillon::QueryNetworkState(Session().BaseUrl);
    } catch (...) {
        return false;
    }
}

QString Api_GetActiveCode(const QString& mobile, bool& ok)
{
    // ok becomes true only for a 2xx answer with a body; on every other path the returned text is
    // a message to show.
    ok = false;
    const Quillon::ServiceCallGuard call;
    if (call.refused())
        return QStringLiteral("در ارتباط با api خطایی بوجود آمده است") + QChar(13) + Quillon::BusyText();
    if (!CheckInternetConnection())
        return QStringLiteral("امکان اتصال به اینترنت وجود ندارد");
    try {
        QUrl url = accountUrl(QStringLiteral("/Panel/api/AccountApi/Login"));
        // Every character outside the unreserved set is percent-encoded (UTF-8).
        url.setQuery(QStringLiteral("mobile=") + QString::fromLatin1(QUrl::toPercentEncoding(mobile)),
                     QUrl::StrictMode);
        const Quillon::HttpHeaders headers = {
            {"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
            {"Accept-Charset", "UTF-8, *;q=0.8"},
            {"Accept-Encoding", "identity"},
        };
        const Answer a = send(ApiMethod::GET, url, headers, std::nullopt, Quillon::ActiveCodeTimeoutMs());
        if (!a.sent)
            throw Quillon::QuillonError(a.error);
        // Only a successful status with a body means the code went out; an error page is not
        // a success whatever it says.
        if (a.status >= 200 && a.status < 300 && !a.body.isEmpty()) {
            ok = true;
            return QString::fromUtf8(a.body);
        }
        // The mobile number is logged masked.
        qCInfo(lcAccount) << "one-time code refused for" << Quillon::MaskedMobile(mobile) << "status" << a.status;
        return QStringLiteral("خطایی بوجود آمده است");
    } catch (const std::exception& e) {
        ok = false;
        return QStringLiteral("در ارتباط با api خطایی بوجود آمده است") + QChar(13) + Quillon::InnermostMessage(e);
    } catch (...) {
        ok = false;
        return QStringLiteral("در ارتباط با api خطایی بوجود آمده است");
    }
}

bool Api_GetRefreshToken(const QString& mobile, const QString& activeCode, QString& errormessage)
{
    errormessage.clear();
    const Quillon::ServiceCallGuard call;
    if (call.refused()) {
        errormessage = QStringLiteral("خطا در اتصال به سرور: ") + Quillon::BusyText();
        return false;
    }
    if (!CheckInternetConnection()) {
        errormessage = QStringLiteral("اتصال اینترنت برقرار نیست");
        return false;
    }
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["activeCode"] = activeCode.toStdString();
    const std::string text = body.dump();
    const Quillon::HttpHeaders headers = {{"Content-Type", "application/json"}};
    const Answer a = send(ApiMethod::POST, accountUrl(QStringLiteral("/Panel/api/AccountApi/Login")), headers,
                          QByteArray::fromStdString(text), Quillon::AccountTimeoutMs());
    if (!a.sent) {
        errormessage = QStringLiteral("خطا در اتصال به سرور: ") + a.error;
        return false;
    }
    // Only status 200 counts as signed in; other 2xx answers are reported as server errors.
    if (a.status != 200) {
        qCInfo(lcAccount) << "sign-in refused for" << Quillon::MaskedMobile(mobile) << "status" << a.status;
        errormessage = serverStatusText(QStringLiteral("خطای سرور: "), a);
        return false;
    }
    const Json answer = parseJson(a.body);
    if (answer.is_discarded()) {
        errormessage = QStringLiteral("پاسخ سرور JSON معتبر نیست");
        return false;
    }
    if (!answer.is_object())
        throw Quillon::QuillonError(QStringLiteral("پاسخ سرور یک شیء JSON نیست"));
    const std::optional<QString> token = tokenMemberText(answer, "refreshToken");
    if (!token) {
        errormessage = QStringLiteral("refreshToken در پاسخ سرور وجود ندارد");
        return false;
    }
    if (token->isEmpty()) {
        errormessage = QStringLiteral("refreshToken خالی دریافت شد");
        return false;
    }
    // Saved encoded under "token"; RenewAccessToken reads it back with Decode.
    SaveSetting(QStringLiteral("token"), Code(*token));
    qCInfo(lcAccount) << "signed in with" << Quillon::MaskedMobile(mobile);
    return true;
}

bool Api_GetAccessToken(QString& errormessage)
{
    errormessage.clear();
    const Quillon::ServiceCallGuard call;
    if (call.refused()) {
        errormessage = QStringLiteral("خطا در دریافت توکن: ") + Quillon::BusyText();
        return false;
    }
    // RenewAccessToken takes no guard itself, so Api_GetUserInfo can call it from inside its own
    // guarded call.
    return Quillon::RenewAccessToken(errormessage);
}

} // namespace TLib

namespace Quillon {

bool RenewAccessToken(QString& errormessage)
{
    errormessage.clear();
    const QString refreshToken = TLib::Decode(TLib::GetSetting(QStringLiteral("token")));
    if (refreshToken.isEmpty()) {
        errormessage = QStringLiteral("توکن ذخیره‌شده معتبر نیست یا خالی است.");
        return false;
    }
    if (!TLib::CheckInternetConnection()) {
        errormessage = QStringLiteral("اتصال اینترنت برقرار نیست.");
        return false;
    }
    try {
        // The refresh token is sent as a bearer token with no body.
        const HttpHeaders headers = {{"Authorization", bearer(refreshToken).toUtf8()}};
        const Answer a = send(ApiMethod::POST, accountUrl(QStringLiteral("/Panel/api/AccountApi/GetAccessToken")),
                              headers, std::nullopt, AccountTimeoutMs());
        if (!a.sent)
            throw QuillonError(a.error);
        if (a.status != 200) {
            errormessage = serverStatusText(QStringLiteral("خطای سرور: کد "), a);
            return false;
        }
        const Json answer = parseJson(a.body);
        if (answer.is_discarded()) {
            errormessage = QStringLiteral("کلید accessToken در پاسخ JSON یافت نشد.");
            return false;
        }
        if (!answer.is_object())
            throw QuillonError(QStringLiteral("پاسخ سرور یک شیء JSON نیست"));
        const std::optional<QString> token = tokenMemberText(answer, "accessToken");
        if (!token) {
            errormessage = QStringLiteral("کلید accessToken در پاسخ JSON یافت نشد.");
            return false;
        }
        // The expiry is worked out locally rather than read from the answer. With a life of 3600
        // seconds and a time now of 10:00:00, the text is "11:00:00" and the moment is that time
        // today.
        const QDateTime expires = AccountNow().addSecs(kAccessTokenLifeSeconds);
        SessionState& s = Session();
        s.AccessToken = *token;
        s.AccessTokenExpiry = expires.toString(QLatin1String(kTimeFormat));
        g_expiryMoment = expires;
        // Text and moment are stored together, which lets AccessTokenNeedsRenewal tell whether the
        // session's expiry still came from this call.
        g_expiryText = s.AccessTokenExpiry;
        return true;
    } catch (const std::exception& e) {
        errormessage = QStringLiteral("خطا در دریافت توکن: ") + InnermostMessage(e);
        qCWarning(lcAccount) << "access token not renewed:" << InnermostMessage(e);
        return false;
    } catch (...) {
        errormessage = QStringLiteral("خطا در دریافت توکن: ");
        return false;
    }
}

} // namespace Quillon

namespace TLib {

// Deliberately mixed: answers the caller shows return false; busy, no answer or a malformed answer raise.
bool Api_GetUserInfo(QString& errormessage)
{
    errormessage.clear();
    const Quillon::ServiceCallGuard call;
    if (call.refused())
        throw Quillon::QuillonError(Quillon::BusyText());
    if (!CheckInternetConnection()) {
        errormessage = QStringLiteral("اتصال اینترنت برقرار نیست.");
        return false;
    }
    const QString renewalFailed = QStringLiteral("Failed to obtain a valid Access Token.");
    // Counts 401/403 answers. Each one clears the token, and the loop then renews and retries
    // until the count passes kMaxTokenRenewals.
    int refusals = 0;
    for (;;) {
        if (Quillon::AccessTokenNeedsRenewal()) {
            if (!Quillon::RenewAccessToken(errormessage)) {
                // The renewal's own message is replaced by the fixed text.
                errormessage = renewalFailed;
                return false;
            }
        }
        const Quillon::HttpHeaders headers = {{"Authorization", bearer(Session().AccessToken).toUtf8()}};
        const Answer a = send(ApiMethod::POST, accountUrl(QStringLiteral("/Panel/api/AccountApi/GetUserInfo")),
                              headers, std::nullopt, Quillon::AccountTimeoutMs());
        if (!a.sent)
            throw Quillon::QuillonError(a.error);
        if (a.status == 200) {
            const Json answer = parseJson(a.body);
            if (answer.is_discarded()) {
                errormessage = QStringLiteral("Failed to parse user info JSON");
                return false;
            }
            if (!answer.is_object())
                throw Quillon::QuillonError(QStringLiteral("پاسخ سرور یک شیء JSON نیست"));
            const QString shop = userMemberText(answer, "shop");
            const QString name = userMemberText(answer, "name");
            const QString shopName = userMemberText(answer, "shopName");
            // The "shop" member must read "true", either as a boolean or as a string; anything
            // else, including a missing member, means the number is not a shop user's.
            if (shop != QLatin1String("true")) {
                errormessage = QStringLiteral("شماره وارد شده مربوط به کاربر هیچ فروشگاهی نیست");
                return false;
            }
            // Both ids must be whole numbers within 32 bits, or a QuillonError is raised. The
            // session is written only after both are read, so a bad id leaves it unchanged.
            const qint32 userId = requireWholeNumber(answer, "userId");
            const qint32 shopId = requireWholeNumber(answer, "shopId");
            Session().UserName = name;
            Session().ShopName = shopName;
            Session().UserId = QString::number(userId);
            Session().ShopId = QString::number(shopId);
            return true;
        }
        if (a.status == 401 || a.status == 403) {
            Session().AccessToken.clear();
            Session().AccessTokenExpiry.clear();
            // Forgetting the moment makes the next pass renew the token before retrying.
            Quillon::ForgetAccessTokenMoment();
            // A service that refuses every fresh token would otherwise keep this loop going.
            if (++refusals > Quillon::kMaxTokenRenewals) {
                qCWarning(lcAccount) << "user information refused after" << refusals << "fresh access tokens";
                errormessage = renewalFailed;
                return false;
            }
            continue;
        }
        // Any other status ends the loop with the status text.
        errormessage = serverStatusText(QStringLiteral("خطای سرور: کد "), a);
        return false;
    }
}

} // namespace TLib
