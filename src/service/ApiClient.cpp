#include "service/ApiClient.h"
#include "service/AccountApi.h"
#include "service/JsonMapping.h"
#include "service/JsonWriter.h"
#include "service/Logging.h"
#include "service/PleaseWaitHook.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QUrl>

#include <optional>

namespace {

// How many bytes of the answer's buffer can be read from its start: its text and the free room
// after it. The reader reads ahead in place when that room is large enough. Qt counts capacity()
// from the start of the allocation, which may lie before the text, so it is not that figure.
std::size_t roomAfter(const QByteArray& body)
{
    // data_ptr() has no const overload in Qt 6.4; it hands out the array's pointer without
    // detaching it, and only reads here.
    return std::size_t(body.size()) + std::size_t(const_cast<QByteArray&>(body).data_ptr().freeSpaceAtEnd());
}

} // namespace

namespace TLib {

namespace {

// Shows the please-wait window for the lifetime of the call and hides it on every way out.
class PleaseWait {
public:
    explicit PleaseWait(bool loading) : m_loading(loading)
    {
        if (m_loading)
            Quillon::RunShowPleaseWaitHook();
    }
    ~PleaseWait()
    {
        if (m_loading)
            Quillon::RunHidePleaseWaitHook();
    }
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;

private:
    bool m_loading;
};

// A token held past its reckoned expiry is renewed before it is sent. Apart from this the
// executor leaves the access token alone: a refusal (401/403) is answered only by sending the
// same request once more. The token lives 15 minutes and nothing else renews it while the
// program runs, so without this every shop request would fail from then on until the program
// is started again. (An empty token is sent as it is: there is nothing to renew.)
void renewExpiredAccessToken()
{
    const SessionState& session = Session();
    if (session.AccessToken.isEmpty() || session.AccessTokenExpiry.isEmpty() || !Quillon::AccessTokenNeedsRenewal())
        return;
    QString error;
    // This call holds the service-call guard already, so the renewal goes without one.
    if (!Quillon::RenewAccessToken(error))
        throw Quillon::QuillonError(error);
}

void execute(const QString& endpoint, ApiMethod method, Quillon::ResultTable* table, bool loading,
             const std::optional<QByteArray>& body, const QString& arrayField)
{
    // Refused before anything is shown or touched: this may run from a timer or a queued call
    // while another call waits (the please-wait window lets events through while it appears),
    // and that call's window and table are not ours to change.
    const Quillon::ServiceCallGuard call;
    if (call.refused()) {
        qCInfo(lcSession) << "call refused while another one waits:" << QUrl(endpoint).path();
        throw Quillon::QuillonError(Quillon::BusyText());
    }

    PleaseWait wait(loading);
    if (table)
        table->Close();

    try {
        renewExpiredAccessToken();
        Quillon::HttpHeaders headers;
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + Session().AccessToken.toUtf8()});
        if (body)
            headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        const QString url = Session().BaseUrl + endpoint;

        Quillon::HttpResult answer = Quillon::SendRequest(method, url, headers, body, Quillon::ApiTimeoutMs());
        // Only the path is logged: the query may carry a person's or an order's details.
        const QString path = QUrl(url).path();
        if (!answer.failed() && (answer.status == 401 || answer.status == 403)) {
            qCInfo(lcSession) << "refused with" << answer.status << "- sending once more:" << path;
            answer = Quillon::SendRequest(method, url, headers, body, Quillon::ApiTimeoutMs());
        }
        if (answer.failed()) {
            qCWarning(lcSession).nospace() << "no answer from " << path << ": " << answer.errorText();
            if (answer.outcomeUnknown())
                throw Quillon::AnswerLostError(answer.errorText(), answer.timedOut);
            throw Quillon::QuillonError(answer.errorText());
        }
        if (answer.status != 200) {
            qCWarning(lcSession) << "service answered" << answer.status << "to" << path;
            throw Quillon::QuillonError(QStringLiteral("API Error %1 - %2").arg(answer.status).arg(answer.reason));
        }

        // From here the service has answered 200, so it carried the request out: an answer we
        // cannot read (no JSON array or object, "Invalid JSON response format", or one the
        // table refuses) leaves its outcome unknown to us. Without a table it is only checked.
        try {
            Quillon::LoadJsonTextIntoTable(std::string_view(answer.body.constData(), std::size_t(answer.body.size())),
                                           arrayField, table, roomAfter(answer.body));
        } catch (const Quillon::QuillonError& e) {
            qCWarning(lcMapping) << "answer from" << path << "not read:" << e.message();
            throw Quillon::AnswerLostError(e.message());
        }
    } catch (...) {
        // No half-filled table after a failure, whichever step failed.
        if (table)
            table->Close();
        throw;
    }
}

} // namespace

void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const Quillon::Json* JSONBody, const QString& ArrayField)
{
    std::optional<QByteArray> body;
    if (JSONBody)
        body = Quillon::WriteCompactJson(*JSONBody);
    execute(Endpoint, Method, AMemTable, Loading, body, ArrayField);
}

void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const Quillon::Json& JSONBody, const QString& ArrayField)
{
    Api_Execute(Endpoint, Method, AMemTable, Loading, &JSONBody, ArrayField);
}

void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const QString& JSONBody, const QString& ArrayField)
{
    if (JSONBody.isEmpty()) {
        Api_Execute(Endpoint, Method, AMemTable, Loading, static_cast<const Quillon::Json*>(nullptr), ArrayField);
        return;
    }
    const QByteArray text = JSONBody.toUtf8();
    const Quillon::Json json = Quillon::ParseJson(text.constData(), std::size_t(text.size()));
    if (json.is_discarded())
        throw Quillon::QuillonError(QStringLiteral("متن درخواست JSON معتبری نیست"));
    Api_Execute(Endpoint, Method, AMemTable, Loading, &json, ArrayField);
}

QString Api_EncodeParameter(const QString& parameter)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = parameter.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.'
            || c == '@' || c == '_';
        if (plain) {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

} // namespace TLib
