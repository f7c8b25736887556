/*
 * Runs a cpp-httplib server on a background thread that answers every GET, POST, PUT, PATCH,
 * DELETE and OPTIONS request through one handler. The handler records the request, then takes its
 * answer from the queue, else from the responder, else from the fallback, all under m_mutex, which
 * the test-thread setters and readers also take. start() binds a system-chosen loopback port and
 * waits for the listener. stop() wakes delayed handlers through m_stopped before it stops the
 * server and joins the thread.
 */
#include "ScriptedServer.h"

#include <httplib.h>

#include <chrono>

namespace QuillonTest {

namespace {
// Byte-exact conversions with explicit lengths, so embedded NUL bytes survive in both directions.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string stdString(const QByteArray& b) { return std::string(b.constData(), std::size_t(b.size())); }
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ScriptedServer::ScriptedServer()
{
    m_server = std::make_unique<httplib::Server>();
    start();
}

ScriptedServer::ScriptedServer(const QString& certificateFile, const QString& keyFile)
{
    m_tls = true;
    m_server = std::make_unique<httplib::SSLServer>(certificateFile.toLocal8Bit().constData(),
                                                    keyFile.toLocal8Bit().constData());
    start();
}

ScriptedServer::~ScriptedServer() { stop(); }

void ScriptedServer::start()
{
    // Set here, from the constructor, so a later setFallback call replaces it.
    m_fallback.status = 500;
    m_fallback.body = QByteArrayLiteral(R"({"error":"no scripted answer"})");

    // One request per connection, so that stop() need not wait for idle connections.
    m_server->set_keep_alive_max_count(1);
    m_server->set_keep_alive_timeout(1);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = bytes(req.method);
        // The target keeps the raw, still percent-encoded text with its query; path is used only
        // when the target is empty.
        const std::string& target = req.target.empty() ? req.path : req.target;
        // Example: "/a%20b?x=1" gives path "/a%20b" and query "x=1"; without "?" q is npos, substr
        // keeps the whole text and query stays empty.
        const auto q = target.find('?');
        r.path = bytes(target.substr(0, q));
        if (q != std::string::npos)
            r.query = bytes(target.substr(q + 1));
        for (const auto& [key, value] : req.headers)
            r.headers.append({bytes(key), bytes(value)});
        r.body = bytes(req.body);

        ScriptedAnswer answer;
        {
            std::unique_lock lock(m_mutex);
            // Recorded before answering, so requests() shows a request even while its answer is
            // still delayed.
            m_requests.append(r);
            if (!m_queue.empty()) {
                answer = m_queue.front();
                m_queue.pop_front();
            } else if (m_responder) {
                // The responder runs while m_mutex is held, so it must not call members that lock
                // it, such as requests().
                answer = m_responder(r);
            } else {
                answer = m_fallback;
            }
            // wait_for releases m_mutex while it waits, so other requests and test calls go on;
            // the predicate ends the wait early once stop() sets m_stopping.
            if (answer.delayMs > 0)
                m_stopped.wait_for(lock, std::chrono::milliseconds(answer.delayMs), [this] { return m_stopping; });
        }
        // cpp-httplib would otherwise cut the scripted body to the range the request names.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.status = answer.status;
        for (const auto& [key, value] : answer.headers)
            res.set_header(stdString(key).c_str(), stdString(value));
        if (answer.cutAfterBytes >= 0) {
            const QByteArray body = answer.body;
            // cut is at most the body's size: a 10-byte body with cutAfterBytes 4 announces 10
            // bytes, writes bytes 0 to 3 at offset 0, and the provider's false at offset 4 ends
            // the transfer short.
            const auto cut = std::size_t(qMin(answer.cutAfterBytes, body.size()));
            res.set_content_provider(std::size_t(body.size()), stdString(answer.contentType).c_str(),
                                     [body, cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset < cut)
                                             sink.write(body.constData() + offset, cut - offset);
                                         return offset >= cut ? false : true;
                                     });
        } else {
            res.set_content(stdString(answer.body), stdString(answer.contentType).c_str());
        }
    };
    const char* everything = ".*";
    m_server->Get(everything, handler);
    m_server->Post(everything, handler);
    m_server->Put(everything, handler);
    m_server->Patch(everything, handler);
    m_server->Delete(everything, handler);
    m_server->Options(everything, handler);

    m_port = m_server->bind_to_any_port("127.0.0.1");
    // A non-positive port means binding failed: no thread is started, and isRunning() reports
    // false.
    if (m_port <= 0)
        return;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Polls every 2 ms for up to 10 s, so a test does not connect before the listener accepts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool ScriptedServer::isRunning() const { return m_server && m_server->is_running(); }

QString ScriptedServer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) + QString::number(m_port);
}

void ScriptedServer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a handler between its predicate check and its wait cannot miss
        // the notify that follows.
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_server)
        m_server->stop();
    // The join is skipped once the thread has been joined, so the destructor may call stop() again
    // after a test did.
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedServer::enqueue(const ScriptedAnswer& answer)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(answer);
}

void ScriptedServer::enqueue(int status, const QByteArray& body, int delayMs)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.delayMs = delayMs;
    enqueue(a);
}

void ScriptedServer::setResponder(std::function<ScriptedAnswer(const RecordedRequest&)> responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

void ScriptedServer::setFallback(const ScriptedAnswer& answer)
{
    std::lock_guard lock(m_mutex);
    m_fallback = answer;
}

int ScriptedServer::pendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

QList<RecordedRequest> ScriptedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can read it while handlers keep
    // appending.
    return m_requests;
}

int ScriptedServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

void ScriptedServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace QuillonTest
