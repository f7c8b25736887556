#include "service/Logging.h"

// Every request is an info message (it reaches the log file); debug messages stay off unless asked for.
Q_LOGGING_CATEGORY(lcTransport, "quillon.transport", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "quillon.account")
Q_LOGGING_CATEGORY(lcMapping, "quillon.mapping")
Q_LOGGING_CATEGORY(lcTokens, "quillon.tokens")
Q_LOGGING_CATEGORY(lcUpdate, "quillon.update")
Q_LOGGING_CATEGORY(lcSession, "quillon.session")

namespace Quillon {

QString MaskedMobile(const QString& mobile)
{
    const qsizetype shown = std::min<qsizetype>(4, mobile.size());
    return QString(mobile.size() - shown, QLatin1Char('*')) + mobile.right(shown);
}

} // namespace Quillon
