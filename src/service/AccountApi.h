#pragma once
// The account calls that carry the sign-in: a one-time code to a mobile number, the refresh
// token for mobile and code, the access token for the stored refresh token, and the user's
// identity. They build their own requests (not through the request executor) and report
// failures through their result and a message text; see each function. A call started while
// another service call is under way (from a timer or a queued call) is refused at once with
// Quillon::BusyText() in its failure text, reported the way that call reports a failure to send.
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace TLib {

// True when the machine reports some network connection as up (see
// Quillon::QueryNetworkState). Never contacts the service.
bool CheckInternetConnection();

// Asks the service to text a one-time code to mobile. ok true: the result is the answer body.
// ok false: the result is the message to show. Never throws.
QString Api_GetActiveCode(const QString& mobile, bool& ok);

// Trades mobile and code for a refresh token and stores it (scrambled) under "token".
// Throws only when the answer is JSON but not an object.
bool Api_GetRefreshToken(const QString& mobile, const QString& activeCode, QString& errormessage);

// Trades the stored refresh token for an access token (Session().AccessToken) valid for 900 s
// (Session().AccessTokenExpiry, "hh:nn:ss"). Never throws.
bool Api_GetAccessToken(QString& errormessage);

// Reads the signed-in user and shop into Session().UserName / ShopName, renewing the access
// token first when it has expired and after each refusal (401/403) of the service, at most
// Quillon::kMaxTokenRenewals times after refusals. Throws on a failure while sending, a JSON
// answer that is not an object, a member that cannot be read as text, and a "userId" or
// "shopId" that is not a whole number.
bool Api_GetUserInfo(QString& errormessage);

} // namespace TLib

namespace Quillon {

// How often one user-information call renews the access token after the service refused it.
inline constexpr int kMaxTokenRenewals = 3;
// Seconds an access token counts as valid after it was received.
inline constexpr int kAccessTokenLifeSeconds = 900;
// Time limits of the account requests, in milliseconds: the one-time-code request, and the
// other three. Tests shorten them; 0 or less restores the default.
inline constexpr int kActiveCodeTimeoutMs = 30000;
inline constexpr int kAccountTimeoutMs = 10000;
void SetActiveCodeTimeoutMs(int ms);
int ActiveCodeTimeoutMs();
void SetAccountTimeoutMs(int ms);
int AccountTimeoutMs();

// TLib::Api_GetAccessToken for a caller that is itself a service call (the request executor
// renewing an expired token): it takes no ServiceCallGuard of its own.
bool RenewAccessToken(QString& errormessage);

// The network-state query: on Linux, some interface other than loopback is up and running,
// or the service's own host (serviceUrl) is a loopback address.
bool QueryNetworkState(const QString& serviceUrl);
// Tests force the answer of TLib::CheckInternetConnection; std::nullopt asks the system again.
void ForceNetworkState(std::optional<bool> state);

// The clock the account calls read (local time); tests replace it. Null restores the system's.
void SetAccountClock(std::function<QDateTime()> clock);
QDateTime AccountNow();

// True when Session().AccessToken must be renewed before it is sent: it is empty, it has no
// expiry, or the full moment of its expiry (day included) has passed. A token received on an
// earlier day therefore counts as expired, although AccessTokenExpiry holds only a time of day.
bool AccessTokenNeedsRenewal();
// Forget the remembered expiry moment (the session's own fields are left alone).
void ForgetAccessTokenMoment();

// Reads a whole number in the signed 32-bit range: decimal digits with an optional sign.
std::optional<qint32> ParseWholeNumber(const QString& text);

} // namespace Quillon
