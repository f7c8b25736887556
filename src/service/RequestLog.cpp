#include "service/RequestLog.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QUrl>

namespace Quillon {

namespace {

QString maskedDigits(QString text)
{
    static const QRegularExpression digits(QStringLiteral("\\d{7,}"));
    QRegularExpressionMatchIterator it = digits.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches << it.next();
    for (auto m = matches.crbegin(); m != matches.crend(); ++m)
        text.replace(m->capturedStart(), m->capturedLength() - 4, QString(m->capturedLength() - 4, QLatin1Char('*')));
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
