#include "service/HttpTransport.h"
#include "service/ExtraAuthority.h"
#include "service/JsonMapping.h"
#include "service/Logging.h"
#include "service/RequestLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace Quillon {

namespace {

// Everything the transport keeps between requests, in one place: requests run one at a time on
// the user-interface thread, so one instance serves the whole program.
struct TransportState {
    bool inFlight = false;       // a request waits for its answer
    bool callUnderWay = false;   // a service call holds its ServiceCallGuard
    int apiTimeoutMs = kDefaultApiTimeoutMs;
    // The authorities trusted besides the system's (a build for a local service).
    QList<QSslCertificate> extraAuthorities;
    // Shared by all requests; created on first use, dropped by ResetNetworkManager.
    QPointer<QNetworkAccessManager> manager;
};

TransportState& transport()
{
    static TransportState state;
    return state;
}

QNetworkAccessManager& manager()
{
    auto& slot = transport().manager;
    if (!slot) {
        // A child of the application, so it goes away with it.
        slot = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return *slot;
}

std::function<bool(QObject*)>& inputPassage()
{
    static std::function<bool(QObject*)> passes;
    return passes;
}

// Swallows user input and window closes while a request is in flight, so that nothing the user
// does during the wait fires afterwards (except in the place SetInputPassage names).
class InputBlocker : public QObject {
public:
    InputBlocker()
    {
        if (auto* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close && inputPassage() && inputPassage()(watched))
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::ContextMenu:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

bool isTransportError(QNetworkReply::NetworkError e)
{
    const int code = int(e);
    // 1-99 connection, 100-199 proxy, 300-399 protocol; 200-299 and 400-499 stand for HTTP
    // statuses, which the caller decides on from the status code itself. So does
    // ProtocolInvalidOperationError: Qt reports an HTTP 400 answer with it.
    if (e == QNetworkReply::ProtocolInvalidOperationError)
        return false;
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

} // namespace

QByteArray MethodVerb(ApiMethod method)
{
    switch (method) {
    case ApiMethod::POST: return QByteArrayLiteral("POST");
    case ApiMethod::PUT: return QByteArrayLiteral("PUT");
    case ApiMethod::GET: return QByteArrayLiteral("GET");
    case ApiMethod::DELETE: return QByteArrayLiteral("DELETE");
    case ApiMethod::PATCH: return QByteArrayLiteral("PATCH");
    }
    return QByteArrayLiteral("GET");
}

bool HttpResult::failed() const
{
    // A successful status with an error means the body did not arrive whole (it was cut, or a
    // compressed body could not be unpacked): that is no answer, whatever the status line said.
    const bool damagedAnswer = networkError != QNetworkReply::NoError && status >= 200 && status < 300;
    return busy || timedOut || tooLarge || status == 0 || damagedAnswer || isTransportError(networkError);
}

bool HttpResult::outcomeUnknown() const
{
    if (!failed() || busy)
        return false;
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return timedOut; // refused before the request went out (or answered with a redirect)
    default:
        return true;
    }
}

QString HttpResult::errorText() const
{
    if (busy)
        return BusyText();
    if (timedOut)
        return QStringLiteral("سرور در زمان مقرر پاسخ نداد");
    if (tooLarge)
        return QStringLiteral("پاسخ سرور بیش از حد بزرگ است");
    QString text;
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("اتصال به سرور برقرار نشد");
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("نشانی سرور پیدا نشد");
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("سرور ارتباط را پیش از پایان پاسخ قطع کرد");
        break;
    case QNetworkReply::TimeoutError:
        text = QStringLiteral("سرور در زمان مقرر پاسخ نداد");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("ارتباط امن با سرور برقرار نشد (گواهی امنیتی سرور پذیرفته نشد)");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        text = QStringLiteral("ارتباط شبکه برقرار نیست");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        text = QStringLiteral("نشانی سرور نامعتبر است");
        break;
    case QNetworkReply::UnknownContentError:
        text = QStringLiteral("پاسخ سرور ناقص یا خراب رسید");
        break;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        // The status tells the support desk what the server answered (301, 302, 307...).
        text = QStringLiteral("سرور درخواست را به نشانی دیگری هدایت کرد که پذیرفته نیست");
        if (status > 0)
            text += QStringLiteral(" (HTTP %1)").arg(status);
        break;
    default:
        text = QStringLiteral("خطا در ارتباط با سرور");
        break;
    }
    if (!networkErrorText.isEmpty())
        text += QStringLiteral(" (") + networkErrorText + QLatin1Char(')');
    return text;
}

bool RequestInFlight() { return transport().inFlight; }

void SetInputPassage(std::function<bool(QObject*)> passes) { inputPassage() = std::move(passes); }

QString BusyText() { return QStringLiteral("درخواست دیگری در جریان است؛ لطفاً تا پایان آن صبر کنید"); }

// A request sent on its own (the update check) holds no guard, so it counts as a call too.
ServiceCallGuard::ServiceCallGuard() : m_refused(transport().callUnderWay || transport().inFlight)
{
    if (!m_refused)
        transport().callUnderWay = true;
}

ServiceCallGuard::~ServiceCallGuard()
{
    if (!m_refused)
        transport().callUnderWay = false;
}

void ResetNetworkManager()
{
    auto& slot = transport().manager;
    delete slot.data();
    slot = nullptr;
}

namespace {

// Redirects followed for one request at most, within the service's own origin.
constexpr int kMaxRedirects = 5;

// The port a URL names, or its scheme's default.
int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// One exchange with the server, without following a redirect: a 3xx answer comes back as it
// is, and `location` receives its Location header resolved against `url` (empty without one).
HttpResult sendOnce(const QByteArray& verb, const QUrl& url, const HttpHeaders& headers,
                    const std::optional<QByteArray>& body, int timeoutMs, QUrl& location)
{
    HttpResult result;
    TransportState& state = transport();
    QElapsedTimer elapsed; // for the exchange's log line
    elapsed.start();
    QNetworkRequest request{url};
    // HTTP/1.1 only: an HTTP/2 answer has no reason phrase, and the error texts show the status
    // text beside the code ("API Error 403 - Forbidden"). Qt would otherwise choose HTTP/2 for
    // an HTTPS service that offers it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are followed by SendRequest, one fresh request each: Qt's own following could
    // hand the redirect answer's body to the reply before the next answer (seen under Wine,
    // where the body then held both answers' bytes and the request failed).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Answers are never read from or kept in a cache: every answer is the service's own, now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QBuffer payload;
    QNetworkReply* raw = nullptr;
    if (body) {
        payload.setData(*body);
        payload.open(QIODevice::ReadOnly);
        raw = manager().sendCustomRequest(request, verb, &payload);
    } else if (verb == "GET") {
        raw = manager().get(request);
    } else {
        // Every other method goes with an empty body ("Content-Length: 0"): servers that expect a
        // body for it would otherwise wait for one until the connection closes.
        payload.open(QIODevice::ReadOnly);
        raw = manager().sendCustomRequest(request, verb, &payload);
    }
    // Deleted when this call ends: deleteLater would not run inside a nested event loop.
    std::unique_ptr<QNetworkReply> reply(raw);

    InputBlocker blocker;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
        if (ExtraAuthorityCompletesChain(errors, reply->sslConfiguration().peerCertificateChain(), state.extraAuthorities))
            reply->ignoreSslErrors(errors);
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes && !result.tooLarge) {
            result.tooLarge = true;
            reply->abort();
        } else if (length.isValid() && length.toLongLong() > 0) {
            // Room for the whole answer and the reader's slack: no copy as it arrives or is read.
            result.body.reserve(qsizetype(length.toLongLong() + qint64(kAnswerReadSlack)));
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (result.tooLarge)
            return;
        if (result.body.size() + reply->bytesAvailable() > kMaxAnswerBytes) {
            result.tooLarge = true;
            result.body.clear();
            reply->abort();
            return;
        }
        result.body += reply->readAll();
    });

    if (!reply->isFinished()) {
        limit.start(qMax(1, timeoutMs));
        loop.exec();
    }
    limit.stop();

    if (!result.tooLarge && !result.timedOut)
        result.body += reply->readAll();
    if (result.tooLarge || result.timedOut)
        result.body.clear();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reason = QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    result.contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    result.networkError = reply->error();
    if (result.networkError != QNetworkReply::NoError)
        result.networkErrorText = reply->errorString();
    const QByteArray target = reply->rawHeader(QByteArrayLiteral("Location"));
    location = target.isEmpty() ? QUrl() : url.resolved(QUrl::fromEncoded(target, QUrl::TolerantMode));

    // Every exchange (a redirect followed is one more), with its address masked; never its
    // headers or bodies.
    qCInfo(lcTransport).noquote() << RequestLogText({verb, url.toString(), result.status, elapsed.elapsed(),
                                                     body ? body->size() : 0, result.body.size(), result.timedOut,
                                                     result.tooLarge, result.networkError});
    return result;
}

} // namespace

bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HttpResult SendRequest(ApiMethod method, const QString& url, const HttpHeaders& headers,
                       const std::optional<QByteArray>& body, int timeoutMs)
{
    HttpResult result;
    TransportState& state = transport();
    if (state.inFlight) {
        result.busy = true;
        return result;
    }
    state.inFlight = true;
    struct InFlight {
        bool& flag;
        ~InFlight() { flag = false; }
    } inFlight{state.inFlight};
    if (timeoutMs <= 0)
        timeoutMs = ApiTimeoutMs();

    // One time limit for the request and the redirects it follows.
    QDeadlineTimer deadline(timeoutMs);
    const QUrl origin(url, QUrl::TolerantMode);
    QUrl target = origin;
    QByteArray verb = MethodVerb(method);
    std::optional<QByteArray> payload = body;
    for (int hop = 0;; ++hop) {
        QUrl location;
        result = sendOnce(verb, target, headers, payload, int(qMax<qint64>(1, deadline.remainingTime())), location);
        if (result.failed() || !IsRedirectStatus(result.status) || location.isEmpty())
            return result;
        // Only within the same scheme, host and port: our raw Authorization header would
        // otherwise go with the request to whatever host the redirect names.
        if (!SameOrigin(origin, location)) {
            result.networkError = QNetworkReply::InsecureRedirectError;
            result.networkErrorText = QStringLiteral("redirect to another origin");
            result.body.clear();
            return result;
        }
        if (hop == kMaxRedirects) {
            result.networkError = QNetworkReply::TooManyRedirectsError;
            result.networkErrorText = QStringLiteral("too many redirects");
            result.body.clear();
            return result;
        }
        if (deadline.hasExpired()) {
            result = HttpResult{};
            result.timedOut = true;
            return result;
        }
        // As browsers do: 303 asks for the new address with GET, and so do 301 and 302 after a
        // POST; 307 and 308 repeat the request as it was.
        if (result.status == 303 || ((result.status == 301 || result.status == 302) && verb == "POST")) {
            verb = QByteArrayLiteral("GET");
            payload.reset();
        }
        target = location;
    }
}

void SetApiTimeoutMs(int ms) { transport().apiTimeoutMs = ms > 0 ? ms : kDefaultApiTimeoutMs; }
int ApiTimeoutMs() { return transport().apiTimeoutMs; }

bool SetExtraCaCertificates(const QString& path)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    transport().extraAuthorities.append(certificates);
    // A fresh manager, so that no earlier verdict on a host's certificate is reused.
    ResetNetworkManager();
    return true;
}

QList<QSslCertificate> ExtraCaCertificates() { return transport().extraAuthorities; }

} // namespace Quillon
