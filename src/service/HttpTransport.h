#pragma once
// One synchronous HTTP request with a hard time limit, on the user-interface thread.
//
// All requests share one QNetworkAccessManager. While a request is in flight a local event loop
// keeps windows painting, an application event filter drops user input (mouse, keys, wheel,
// touch) and ignores window closes, and a second request started from inside that loop (a timer,
// a queued call) is refused. The time limit is our own timer, so the result can tell a timeout
// from other failures. TLS certificates are always verified.
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// Request methods, in the order the pages number them.
enum class ApiMethod { POST = 0, PUT, GET, DELETE, PATCH };

namespace Quillon {

// Answers larger than this are refused instead of being held in memory.
inline constexpr qint64 kMaxAnswerBytes = qint64(64) * 1024 * 1024;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpResult {
    int status = 0;        // HTTP status code; 0 when no answer arrived
    QString reason;        // status text of the answer's status line
    QByteArray contentType;   // the answer's Content-Type header as sent, empty without one
    QByteArray body;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString networkErrorText;   // Qt's own text of the failure, for logs and details
    bool timedOut = false;      // the time limit ended the request
    bool tooLarge = false;      // the answer exceeded kMaxAnswerBytes
    bool busy = false;          // refused: another request was in flight

    // True when no usable HTTP answer arrived (no connection, TLS, time limit, broken
    // transfer, answer too large, refused while busy). Statuses such as 401 or 500 are answers.
    bool failed() const;
    // True for a failed() result after which the server may still have carried the request
    // out: everything but a refusal before anything was sent (busy, no connection, unknown
    // host, TLS refused, a malformed address).
    bool outcomeUnknown() const;
    // A Persian text for a failed() result, naming what went wrong.
    QString errorText() const;
};

// Sends one request to `url` and waits for the whole answer, at most `timeoutMs`
// milliseconds (a value of 0 or less means the executor's limit). `body`, when given, is sent
// with any method; headers are set raw, exactly as given. A redirect is followed only to the
// same scheme, host and port: our raw Authorization header would otherwise go with it to
// whatever host the redirect names. A redirect elsewhere fails the request with its status.
HttpResult SendRequest(ApiMethod method, const QString& url, const HttpHeaders& headers,
                       const std::optional<QByteArray>& body, int timeoutMs);

QByteArray MethodVerb(ApiMethod method);

// True while a request waits for its answer.
bool RequestInFlight();

// The same scheme, host and port (a missing port counts as its scheme's default): redirects are
// followed only within one origin.
bool SameOrigin(const QUrl& a, const QUrl& b);
// 301, 302, 303, 307 or 308.
bool IsRedirectStatus(int status);

// Input the request's wait lets through to one place: `passes(object)` is true for the objects
// that take the user's input while a request is in flight (a progress window's cancel button);
// everything else stays blocked. An empty function (the default) lets nothing through.
void SetInputPassage(std::function<bool(QObject*)> passes);

// The text of a call refused because another call or request was under way.
QString BusyText();

// One service call at a time. A call (a request of the executor, an account call) takes this
// guard on entry, before it shows anything or touches a table: while it waits, windows paint
// and timers and queued calls run, and one of those may start another call. That inner call
// is refused (refused() is true) and must return at once with BusyText(). A call that runs
// another as one of its steps calls an inner form that takes no guard of its own.
class ServiceCallGuard {
public:
    ServiceCallGuard();
    ~ServiceCallGuard();
    ServiceCallGuard(const ServiceCallGuard&) = delete;
    ServiceCallGuard& operator=(const ServiceCallGuard&) = delete;
    bool refused() const { return m_refused; }

private:
    bool m_refused;
};

// Drops the shared network manager (its connections and remembered TLS verdicts); the next
// request creates a fresh one.
void ResetNetworkManager();

} // namespace Quillon

namespace Quillon {
// The time limit of every request of the executor: 25000 ms unless a test shortens it.
inline constexpr int kDefaultApiTimeoutMs = 25000;
void SetApiTimeoutMs(int ms);   // 0 or less restores the default
int ApiTimeoutMs();

// Adds the PEM certificates of `path` to the certificate authorities trusted for every later
// request (for a service with a locally issued certificate). Returns false when the file holds
// no certificate.
bool SetExtraCaCertificates(const QString& path);
// The authorities added by SetExtraCaCertificates, for code that sends requests of its own
// (the updater's downloads) under the same rules.
QList<QSslCertificate> ExtraCaCertificates();
}
