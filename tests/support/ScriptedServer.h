#pragma once
// A scripted HTTP (or HTTPS) server on 127.0.0.1 with a port chosen by the system. It plays a
// queue of answers, one per request whatever the method and path, and records every request
// it saw. Handlers run on the server's worker threads; every member is safe to call from the
// test thread while requests are served.
//
//   ScriptedServer server;
//   server.enqueue(401, "{}");
//   server.enqueue(200, R"([{"a":1}])");
//   Session().BaseUrl = server.baseUrl();
//   ... run the code under test ...
//   QCOMPARE(server.requestCount(), 2);
//   QCOMPARE(server.requests()[0].header("Authorization"), "Bearer x");
//
// Answers are played exactly as scripted: a Range header of the request does not slice the body
// (a test scripts the 206 answer it wants). The status line carries the standard reason phrase of the status (cpp-httplib writes it
// itself), for example "Forbidden" for 403 and "Internal Server Error" for 500.
#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace httplib {
class Server;
}

namespace QuillonTest {

struct ScriptedAnswer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;   // wait this long before answering (cut short when the server stops)
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QList<std::pair<QByteArray, QByteArray>> headers;   // extra answer headers
    // When 0 or more: the answer announces the whole body's length, sends only this many bytes
    // of it and drops the connection (a transfer cut halfway).
    qsizetype cutAfterBytes = -1;
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;    // as sent, still percent-encoded
    QByteArray query;   // the raw text after "?", empty when there is none
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;    // read for POST, PUT, PATCH and DELETE (the server ignores GET bodies)

    // The value of the first header of that name (letter case ignored); empty when missing.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

class ScriptedServer {
public:
    // Plain HTTP.
    ScriptedServer();
    // HTTPS with the given PEM certificate and key files.
    ScriptedServer(const QString& certificateFile, const QString& keyFile);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // The server starts in the constructor; false when it could not bind or start.
    bool isRunning() const;
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https), to use as the service's base address.
    QString baseUrl() const;
    void stop();

    void enqueue(const ScriptedAnswer& answer);
    void enqueue(int status, const QByteArray& body, int delayMs = 0);
    // Answers each request the queue does not, from the request (a service that computes its
    // answers: pages of a list). Runs on a worker thread, under the server's lock.
    void setResponder(std::function<ScriptedAnswer(const RecordedRequest&)> responder);
    // Answer used when the queue is empty and no responder is set (default: 500 with a short
    // JSON error).
    void setFallback(const ScriptedAnswer& answer);
    int pendingAnswers() const;

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    void clearRequests();

private:
    void start();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    bool m_tls = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::deque<ScriptedAnswer> m_queue;
    ScriptedAnswer m_fallback;
    std::function<ScriptedAnswer(const RecordedRequest&)> m_responder;
    QList<RecordedRequest> m_requests;
};

} // namespace QuillonTest
