#pragma once
// The log line of one request: method, where it went, status, time taken, bytes each way and
// its outcome. What could carry a secret never reaches the line: the address's query values are
// masked (a mobile number, an acceptance code, a sign-in code travel there), a long run of
// digits in the path keeps only its last four, and the outcome is the network error's name,
// never Qt's error text (which repeats the whole address). Headers and bodies are not given.
#include <QByteArray>
#include <QNetworkReply>
#include <QString>

namespace Quillon {

// The path of url with each query value replaced by "***" ("/api/Login?mobile=***") and every
// run of seven or more digits cut to its last four ("*******0001").
QString MaskedAddress(const QString& url);

struct RequestLogEntry {
    QByteArray verb;
    QString url;
    int status = 0;
    qint64 elapsedMs = 0;
    qint64 bytesSent = 0;
    qint64 bytesReceived = 0;
    bool timedOut = false;
    bool tooLarge = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// "POST /Panel/api/ShopApi/CreateOrder?personId=***&productId=*** -> 200 in 35 ms, sent 0 B,
// received 812 B: ok".
QString RequestLogText(const RequestLogEntry& entry);

} // namespace Quillon
