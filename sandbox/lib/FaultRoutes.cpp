/*
 * Lets tests script failures of the sandbox's API. Faults queued through /sandbox/faults or the
 * Sandbox methods are checked by checkFault and capped by noRoom. preRoute consumes them, one per
 * matching request, and also applies the global delay. A fault can replace the answer with its own
 * status and body, or cut the connection while sending a body. With dropAnswer it lets the normal
 * handler run and has postRoute cut that body instead. The queue, the delay and the stop flag are
 * shared under stateMutex.
 */
#include "SandboxService.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace halvora::sandbox {

// Maps a status to the phrase cpp-httplib sends; a status missing from the table, 500 among them,
// gives "Internal Server Error".
std::string standardReason(int status)
{
    // The table of cpp-httplib 0.11 (detail::status_message), which is not part of its headers.
    static const std::map<int, const char*> phrases = {
        {100, "Continue"}, {101, "Switching Protocol"}, {102, "Processing"}, {103, "Early Hints"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
        {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"}, {226, "IM Used"},
        {300, "Multiple Choice"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
        {305, "Use Proxy"}, {306, "unused"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"}, {408, "Request Timeout"},
        {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Payload Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
        {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
        {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
        {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"},
        {508, "Loop Detected"}, {510, "Not Extended"}, {511, "Network Authentication Required"},
    };
    const auto it = phrases.find(status);
    return it == phrases.end() ? "Internal Server Error" : it->second;
}

namespace {

// Throws std::invalid_argument for a fault that cannot be served as described.
void checkFault(const Fault& f, const std::string& reason)
{
    // Status 0 means the fault sets no status of its own; 599 passes and 600 is refused.
    if (f.status != 0 && (f.status < 100 || f.status > 599))
        throw std::invalid_argument("fault status must be 0 or 100..599");
    if (f.delayMs < 0 || f.delayMs > 600000)
        throw std::invalid_argument("fault delay must be 0..600000 ms");
    // dropAnswer acts on the normal answer, so nothing that would replace that answer may be set
    // with it.
    if (f.dropAnswer && (f.drop || f.status != 0 || !f.body.empty() || !reason.empty()))
        throw std::invalid_argument("a fault that drops the answer lets the normal answer be made: it takes no status, body, reason or drop");
    if (f.status == 0 && (!f.body.empty() || !reason.empty()))
        throw std::invalid_argument("a fault without a status passes the normal answer: it takes no body and no reason");
    const int status = f.status == 0 ? 200 : f.status;
    // A reason is accepted only when it equals what cpp-httplib sends anyway: 404 with "Not Found"
    // passes, 404 with "Missing" throws.
    if (!reason.empty() && reason != standardReason(status))
        throw std::invalid_argument("cpp-httplib sends the standard reason phrase \"" + standardReason(status) + "\" for status "
                                    + std::to_string(status) + "; a reason of its own cannot be sent");
}

// What one queued fault costs of kMaxQueuedFaultBytes.
std::size_t faultBytes(const Fault& f)
{
    // The reason is not stored, so it does not count.
    return f.pathContains.size() + f.method.size() + f.body.size();
}

// Why `count` more faults of `bytes` bytes in all do not fit beside the queued ones; empty when
// they fit.
std::string noRoom(const std::deque<Fault>& queued, std::size_t count, std::size_t bytes)
{
    std::size_t queuedBytes = 0;
    for (const Fault& f : queued)
        queuedBytes += faultBytes(f);
    // The fault count is checked before the byte total, so a request over both limits reports the
    // count.
    if (queued.size() + count > kMaxQueuedFaults)
        return "the fault queue holds at most " + std::to_string(kMaxQueuedFaults) + " faults: " + std::to_string(queued.size())
               + " queued, " + std::to_string(count) + " more asked";
    if (queuedBytes + bytes > kMaxQueuedFaultBytes)
        return "the queued faults may hold at most " + std::to_string(kMaxQueuedFaultBytes) + " bytes of bodies and paths: "
               + std::to_string(queuedBytes) + " queued, " + std::to_string(bytes) + " more asked";
    return {};
}

} // namespace

// Request log, scripted faults and the extra delay, before routing. A fault with status 0
// only delays: the normal answer follows.
httplib::Server::HandlerResponse Service::preRoute(const Req& req, Res& res)
{
    // Stamped first, for every path.
    requestStart() = std::chrono::steady_clock::now();
    // Paths starting with /sandbox/ skip the log, the faults and the delay.
    if (req.path.rfind("/sandbox/", 0) == 0)
        return httplib::Server::HandlerResponse::Unhandled;
    logRequest(req);
    std::optional<Fault> fault;
    {
        std::unique_lock lock(stateMutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            // The first queued fault whose path is a substring of the request path, and whose
            // method is empty or equal, wins and is removed; an empty path matches every request.
            if (req.path.find(it->pathContains) != std::string::npos && (it->method.empty() || it->method == req.method)) {
                fault = *it;
                faults.erase(it);
                break;
            }
        }
        const int delay = delayMs + (fault ? fault->delayMs : 0);
        if (delay > 0)
            stopSignal.wait_for(lock, std::chrono::milliseconds(delay), [this] { return stopping; });
    }
    // Set on every request, false when there is no dropAnswer fault, so a value left by an earlier
    // request on this thread is overwritten.
    answerToDrop() = fault && fault->dropAnswer;
    // Without a fault, or with a fault that only delays, routing goes on to the normal handler.
    if (!fault || (fault->status == 0 && !fault->drop))
        return httplib::Server::HandlerResponse::Unhandled;
    // A fault with status 0 and drop answers 200.
    res.status = fault->status == 0 ? 200 : fault->status;
    if (fault->drop) {
        // Announce a body, then fail while writing it: the client sees the connection close.
        res.set_content_provider(
            64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
    } else {
        res.set_content(fault->body, "application/json; charset=utf-8");
    }
    return httplib::Server::HandlerResponse::Handled;
}

bool& Service::answerToDrop()
{
    // In cpp-httplib, preRoute and postRoute of one request run on that connection's thread, so
    // the flag reaches only that request's postRoute.
    thread_local bool drop = false;
    return drop;
}

void Service::postRoute(const Req&, Res& res)
{
    if (!answerToDrop())
        return;
    answerToDrop() = false;
    // The status line and headers (Content-Length among them) go out as made; the body never
    // does: the provider fails at once and the connection closes.
    res.content_length_ = std::max<std::size_t>(res.body.size(), 1);
    res.body.clear();
    res.content_provider_ = [](std::size_t, std::size_t, httplib::DataSink&) { return false; };
}

void Service::addFaultRoutes(httplib::Server& s)
{
    // One fault object or an array of them: {"path", "method", "status", "body", "delayMs",
    // "drop", "dropAnswer", "count"}. Without a status a fault answers 500, unless it only has a delay: then
    // the normal answer goes out late.
    // The queue is capped (kMaxQueuedFaults, kMaxQueuedFaultBytes): a request that does not fit
    // queues nothing and answers 409.
    s.Post("/sandbox/faults", guarded([this](const Req& req, Res& res) {
        // Checked before parsing, so an oversized body is refused without being parsed.
        if (req.body.size() > kMaxFaultRequestBytes)
            throw HttpError{413, "a request to /sandbox/faults may have at most " + std::to_string(kMaxFaultRequestBytes) + " bytes"};
        const json body = json::parse(req.body);
        // A single object is handled as a one-element array.
        const json list = body.is_array() ? body : json::array({body});
        // Each fault with its count; counted before anything is copied.
        std::vector<std::pair<Fault, int>> add;
        std::size_t addCount = 0, addBytes = 0;
        for (const auto& f : list) {
            if (!f.is_object() || !f.contains("path") || !f["path"].is_string())
                badInput("each fault needs a path");
            Fault fault;
            fault.pathContains = f["path"].get<std::string>();
            fault.method = f.value("method", std::string());
            fault.body = f.value("body", std::string());
            fault.delayMs = f.value("delayMs", 0);
            fault.drop = f.value("drop", false);
            fault.dropAnswer = f.value("dropAnswer", false);
            // With no explicit status, a fault given delayMs or dropAnswer, no body and no drop
            // gets status 0 and only delays; any other gets 500. {"path":"/Orders","delayMs":2000}
            // delays, and {"path":"/Orders","body":"{}"} answers 500.
            const bool delayOnly = (f.contains("delayMs") || fault.dropAnswer) && !f.contains("body") && !fault.drop;
            fault.status = f.value("status", delayOnly ? 0 : 500);
            const int count = f.value("count", 1);
            if (count < 1 || count > 1000)
                badInput("fault count must be 1..1000");
            try {
                // reason is only checked, never stored.
                checkFault(fault, f.value("reason", std::string()));
            } catch (const std::invalid_argument& e) {
                badInput(e.what());
            }
            addCount += std::size_t(count);
            // Every copy counts: count 3 of a 40-byte fault adds 120.
            addBytes += std::size_t(count) * faultBytes(fault);
            add.emplace_back(std::move(fault), count);
        }
        // Everything is checked before the lock and the room test, so a bad or oversized request
        // queues nothing.
        std::lock_guard lock(stateMutex);
        if (const std::string problem = noRoom(faults, addCount, addBytes); !problem.empty())
            throw HttpError{409, problem + "; DELETE /sandbox/faults empties the queue"};
        for (const auto& [fault, count] : add)
            faults.insert(faults.end(), std::size_t(count), fault);
        sendJson(res, json{{"status", true}, {"message", "queued"}, {"queued", faults.size()}});
    }));
    s.Delete("/sandbox/faults", guarded([this](const Req&, Res& res) {
        std::lock_guard lock(stateMutex);
        faults.clear();
        sendJson(res, json{{"status", true}, {"message", "cleared"}});
    }));
}

std::vector<LoggedRequest> Sandbox::requests() const
{
    return d->log.entries();
}

void Sandbox::clearRequests()
{
    d->log.clear();
}

void Sandbox::failNext(const std::string& pathContains, int status, const std::string& reason, const std::string& body, int delayMs)
{
    // With no method it matches any method, and it does not drop.
    const Fault fault{pathContains, {}, status, body, delayMs, false};
    // The reason is checked only here; addFault checks the fault again without it.
    checkFault(fault, reason);
    addFault(fault);
}

void Sandbox::addFault(const Fault& fault)
{
    checkFault(fault, {});
    std::lock_guard lock(d->stateMutex);
    if (const std::string problem = noRoom(d->faults, 1, faultBytes(fault)); !problem.empty())
        throw std::length_error(problem);
    d->faults.push_back(fault);
}

void Sandbox::clearFaults()
{
    std::lock_guard lock(d->stateMutex);
    d->faults.clear();
}

void Sandbox::setDelay(int delayMs)
{
    std::lock_guard lock(d->stateMutex);
    // A negative delay becomes 0.
    d->delayMs = std::max(0, delayMs);
}

} // namespace halvora::sandbox
