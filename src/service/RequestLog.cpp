#include "service/RequestLog.h"

#include <QMetaEnum>
#include <QUrl>

namespace Quillon {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A run of seven or more digits (an id or a mobile number in a path) keeps its last four. Scanned
// by hand, like the log file's masks, so that no thread is left with a regular expression's state.
QString maskedDigits(QString text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isAsciiDigit(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isAsciiDigit(text[end]))
            ++end;
        if (end - i >= 7)
            text.replace(i, end - i - 4, QString(end - i - 4, QLatin1Char('*')));
        i = end;
    }
    return text;
}

} // namespace

QString MaskedAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    QString text = maskedDigits(parsed.path(QUrl::FullyDecoded));
    if (parsed.hasQuery()) {
        QStringList parts;
        for (const QString& pair : parsed.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            parts << maskedDigits(eq < 0 ? pair : pair.left(eq)) + QStringLiteral("=***");
        }
        text += QLatin1Char('?') + parts.join(QLatin1Char('&'));
    }
    return text;
}

QString RequestLogText(const RequestLogEntry& e)
{
    QString outcome;
    if (e.timedOut)
        outcome = QStringLiteral("timed out");
    else if (e.tooLarge)
        outcome = QStringLiteral("answer too large");
    else if (e.error != QNetworkReply::NoError)
        outcome = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e.error));
    else
        outcome = QStringLiteral("ok");
    if (outcome.isEmpty())
        outcome = QStringLiteral("network error %1").arg(int(e.error));
    return QStringLiteral("%1 %2 -> %3 in %4 ms, sent %5 B, received %6 B: %7")
        .arg(QString::fromLatin1(e.verb), MaskedAddress(e.url))
        .arg(e.status)
        .arg(e.elapsedMs)
        .arg(e.bytesSent)
        .arg(e.bytesReceived)
        .arg(outcome);
}

} // namespace Quillon
