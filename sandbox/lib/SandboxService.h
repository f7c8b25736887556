#pragma once
// The state every resource of the sandbox works on: the options, the one database (the store)
// and the in-memory state beside it (text-message outboxes, scripted faults, the request log),
// with the sign-in checks and the handler wrappers that the resource files share.
//
// Each resource adds its own routes from its own file (the add...Routes members below). Locking:
// dbMutex guards the database, stateMutex the in-memory state; a handler made by withDb or shop
// runs with dbMutex held.

#include "RequestLog.h"
#include "Sandbox.h"
#include "SandboxDb.h"
#include "SandboxHttp.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace halvora::sandbox {

// The signed-in user behind a shop operation.
struct ShopUser {
    std::int64_t userId = 0;
    std::int64_t shopId = 0;
    std::string shopName;
};

// The user of a valid access token, with or without a shop.
struct TokenUser {
    std::int64_t userId = 0;
    std::string mobile, name;
    std::int64_t shopId = 0;
    std::string shopName;
};

struct Service {
    explicit Service(Options o);

    Options opt;
    std::mutex dbMutex;
    std::unique_ptr<Db> db;

    mutable std::mutex stateMutex; // everything below except the log, the console and the servers
    std::map<std::string, std::string> loginOutbox, acceptOutbox;
    std::deque<Fault> faults;
    int delayMs = 0;
    bool stopping = false;              // set by stop(): delays end at once
    std::condition_variable stopSignal; // waited on with stateMutex
    bool refuseAccess = false;
    std::string publishedBuild;
    std::mt19937_64 secretRng{std::random_device{}()};

    RequestLog log;

    std::mutex consoleMutex;
    std::unique_ptr<httplib::Server> server, versionServer;
    std::thread serverThread, versionThread;
    int boundPort = 0, boundVersionPort = 0;
    bool tls = false;

    // One line on the console, when the console is on.
    void say(const std::string& line);
    // Opens the database once: dropped first on reset, seeded when empty.
    void openDb();

    // Random hex text of `bytes` bytes (tokens).
    std::string secret(int bytes);
    // Six digits without a leading zero: the client reads acceptance codes as numbers.
    std::string sixDigits();

    // The bearer token of a request; 401 without one.
    static std::string bearer(const Req& req);
    TokenUser userOfAccessToken(const Req& req);
    // The user behind a shop operation. A user without a shop holds a perfectly valid access
    // token, so the answer is 403 (known, but not allowed), not the 401 of a missing, unknown or
    // expired token; the client repeats a request once on either and then reports the status.
    ShopUser shopUser(const Req& req);

    using Handler = std::function<void(const Req&, Res&)>;
    using ShopHandler = std::function<void(const Req&, Res&, const ShopUser&)>;

    // Turns HttpError, broken JSON and any other exception into an answer.
    static httplib::Server::Handler guarded(Handler fn);
    // guarded, with the request's body in the log and the database locked.
    httplib::Server::Handler withDb(Handler fn);
    // withDb, for a signed-in user of a shop.
    httplib::Server::Handler shop(ShopHandler fn);

    // Records a request in the log before routing (the body may still be unread).
    void logRequest(const Req& req);
    // The handlers fill in the body of their request's log entry once it has been read.
    void logBody(const Req& req);
    // The console's line for an answered request.
    void logLine(const Req& req, const Res& res);
    // When the request on this thread arrived.
    static std::chrono::steady_clock::time_point& requestStart();

    // The resources, one file each.
    // AccountRoutes.cpp: sign-in code, refresh and access tokens, user info, the outbox helper.
    void addAccountRoutes(httplib::Server& s);
    // OrderRoutes.cpp: buyer lookup, invoice preview, acceptance code, registration, payment,
    // deletion, order codes.
    void addOrderRoutes(httplib::Server& s);
    // ListRoutes.cpp: products, organisations, final and reserved orders, cash receipts.
    void addListRoutes(httplib::Server& s);
    // SettlementRoutes.cpp: settlement requests and the helper that closes them.
    void addSettlementRoutes(httplib::Server& s);
    int closeAllSettlements(); // every shop's open requests; the number closed
    // FaultRoutes.cpp: before routing, the request log, scripted faults and delays; the helpers
    // that queue and clear faults.
    httplib::Server::HandlerResponse preRoute(const Req& req, Res& res);
    void addFaultRoutes(httplib::Server& s);
    // VersionFile.cpp: the version file, on the main listener and on a listener of its own.
    void addVersionFileRoute(httplib::Server& s);
    // ReleaseFiles.cpp: the release manifest, its signature and the installer (--release-dir).
    void addReleaseRoutes(httplib::Server& s);
    // DemoData.cpp: the listing of the demo data, in-process and over HTTP.
    std::string demoText();
    void addDemoDataRoute(httplib::Server& s);
};

} // namespace halvora::sandbox
