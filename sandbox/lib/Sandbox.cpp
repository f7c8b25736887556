// The sandbox's listeners: start, stop, addresses. The resources they serve live in files of
// their own (see SandboxService.h).
#include "Sandbox.h"

#include "ConnectionPool.h"
#include "SandboxService.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace halvora::sandbox {

namespace {

// Each read of a request (a piece of its header or body) must arrive within this time, or the
// connection is closed. A client on the loopback sends its request at once; one that trickles
// it more slowly than this gives its worker back.
constexpr time_t kReadTimeoutSeconds = 3;

void configure(httplib::Server& s)
{
#ifndef _WIN32
    // cpp-httplib's default sets SO_REUSEPORT, with which a second sandbox binds the same
    // port without complaint and the two share its connections. SO_REUSEADDR alone still
    // allows a quick restart but refuses a port that is taken. (On Windows its default is
    // already an exclusive port.)
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
#endif
    // An answer goes out as headers and body in two writes: without TCP_NODELAY the body
    // waits for the peer's delayed acknowledgement (about 40 ms) on a kept-alive connection.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(100);
    s.set_keep_alive_timeout(1);
    s.set_read_timeout(kReadTimeoutSeconds, 0);
    s.set_write_timeout(10, 0);
    s.set_payload_max_length(1024 * 1024);
    // A worker per connection while it lasts, started on demand: slow clients cannot hold every
    // worker and starve the others.
    s.new_task_queue = [] { return new ConnectionPool(); };
}

int listenOn(httplib::Server& s, int port, std::thread& thread)
{
    int bound = port;
    if (port > 0) {
        if (!s.bind_to_port("127.0.0.1", port))
            throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    } else {
        bound = s.bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            throw std::runtime_error("cannot bind any port on 127.0.0.1");
    }
    thread = std::thread([&s] { s.listen_after_bind(); });
    for (int i = 0; i < 500 && !s.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!s.is_running())
        throw std::runtime_error("listener did not start");
    return bound;
}

} // namespace

Sandbox::Sandbox(Options options) : d(std::make_unique<Service>(std::move(options))) {}

Sandbox::~Sandbox()
{
    stop();
}

void Sandbox::start()
{
    if (d->server)
        return;
    d->openDb();
    {
        std::lock_guard lock(d->stateMutex);
        d->stopping = false;
    }
    const bool tls = !d->opt.tlsCert.empty() || !d->opt.tlsKey.empty();
    if (tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(d->opt.tlsCert.c_str(), d->opt.tlsKey.c_str());
        if (!ssl->is_valid())
            throw std::runtime_error("cannot load the TLS certificate " + d->opt.tlsCert + " and key " + d->opt.tlsKey);
        d->server = std::move(ssl);
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    d->tls = tls;
    configure(*d->server);
    d->server->set_pre_routing_handler([this](const Req& req, Res& res) { return d->preRoute(req, res); });
    d->server->set_logger([this](const Req& req, const Res& res) { d->logLine(req, res); });
    d->addVersionFileRoute(*d->server);
    d->addAccountRoutes(*d->server);
    d->addOrderRoutes(*d->server);
    d->addListRoutes(*d->server);
    d->addSettlementRoutes(*d->server);
    d->addFaultRoutes(*d->server);
    d->addDemoDataRoute(*d->server);
    d->addReleaseRoutes(*d->server);
    try {
        d->boundPort = listenOn(*d->server, d->opt.port, d->serverThread);
        if (d->opt.versionPort) {
            d->versionServer = std::make_unique<httplib::Server>();
            configure(*d->versionServer);
            d->versionServer->set_pre_routing_handler([](const Req&, Res&) {
                Service::requestStart() = std::chrono::steady_clock::now();
                return httplib::Server::HandlerResponse::Unhandled;
            });
            d->versionServer->set_logger([this](const Req& req, const Res& res) { d->logLine(req, res); });
            d->addVersionFileRoute(*d->versionServer);
            d->boundVersionPort = listenOn(*d->versionServer, *d->opt.versionPort, d->versionThread);
        }
    } catch (...) {
        stop();
        throw;
    }
}

void Sandbox::stop()
{
    // Requests waiting out a delay answer at once, so the listeners' workers can finish.
    {
        std::lock_guard lock(d->stateMutex);
        d->stopping = true;
    }
    d->stopSignal.notify_all();
    for (auto [server, thread] : {std::make_pair(&d->server, &d->serverThread), std::make_pair(&d->versionServer, &d->versionThread)}) {
        if (*server)
            (*server)->stop();
        if (thread->joinable())
            thread->join();
        server->reset();
    }
    d->boundPort = 0;
    d->boundVersionPort = 0;
}

int Sandbox::port() const
{
    return d->boundPort;
}

int Sandbox::versionPort() const
{
    return d->boundVersionPort;
}

std::string Sandbox::baseUrl() const
{
    return std::string(d->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d->boundPort);
}

std::string Sandbox::versionUrl() const
{
    return "http://127.0.0.1:" + std::to_string(d->boundVersionPort);
}

void Sandbox::setRefuseAccessTokens(bool refuse)
{
    std::lock_guard lock(d->stateMutex);
    d->refuseAccess = refuse;
}

} // namespace halvora::sandbox
