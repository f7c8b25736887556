#pragma once
// halvora-sandbox: a stand-in for the Halvora web service on the loopback address, backed by a
// SQLite database. Tests run it in-process (port 0 = any free port); the halvora-sandbox
// executable runs it for the demo.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvora::sandbox {

// Demo people of the seeded database. Every reset seeds the same people.
inline constexpr const char* kShopUserMobile = "09120000000";     // shop user of the demo shop
inline constexpr const char* kNonShopUserMobile = "09120000001";  // a user with no shop
inline constexpr const char* kOtherShopUserMobile = "09120000002"; // user of a second shop
// Buyers (members of organisations). The first has plenty of credit (remainder 0 for small
// orders), the second little credit (a cash remainder), the third none at all (all cash).
inline constexpr const char* kRichBuyerMobile = "09121000001";
inline constexpr const char* kPoorBuyerMobile = "09121000002";
inline constexpr const char* kNoCreditBuyerMobile = "09121000003";
inline constexpr int kBuyerCount = 40; // buyers 09121000001 .. 09121000040
// Final orders of the demo shop seeded for the day of the reset: 8 of the order history and 24
// of a busy day, two in every hour from 09:00 to 20:59.
inline constexpr int kDemoShopOrdersToday = 32;

// The request log keeps at most this many bytes of methods, paths, queries and bodies by default
// (Options::requestLogBytes): a long demo that posts large bodies stays small.
inline constexpr std::size_t kRequestLogBytes = 16 * 1024 * 1024;

struct Options {
    std::string dbPath;              // empty: a private in-memory database
    bool reset = false;              // drop everything and seed afresh
    std::string publishedBuild = "1405/01/01"; // body of the version file
    std::string releaseDir;          // release files served as Quillon's stable channel; empty: none
    int tokenLifeSeconds = 900;      // life of an access token
    std::string tlsCert;             // both set: the main listener speaks HTTPS
    std::string tlsKey;
    int port = 0;                    // 0: any free port
    std::optional<int> versionPort;  // plain-HTTP listener for the version file; 0: any port
    bool console = false;            // print one line per request and the text messages sent
    // A settlement request stays open (a new one answers success false) until it is this many
    // seconds old, or until closeSettlements() or POST /sandbox/settlements/close; 0: only those.
    int settleAfterSeconds = 120;
    // The request log keeps this many of the newest requests (requests()), so that a long demo
    // does not grow without bound.
    std::size_t requestLogLimit = 10000;
    // ... and at most this many bytes of them (method, path, query and body of each); the oldest
    // entries go first, the newest is always kept.
    std::size_t requestLogBytes = kRequestLogBytes;
    // When seeding: this many more final orders of the demo shop on each of the 365 days before
    // today (58: a busy shop's year of some 21,000 orders); 0: none.
    int busyYearOrdersPerDay = 0;
};

struct LoggedRequest {
    std::string method;
    std::string path;          // decoded path without the query
    std::string query;         // the raw query string as sent (without '?')
    std::string body;
    bool hasAuthorization = false;
};

// A scripted answer for the next request whose path contains pathContains (and whose method is
// method, when that is set).
//
// The status line always carries the standard reason phrase of the status: cpp-httplib 0.11 writes
// it itself and offers no way to replace it. A fault therefore has no reason of its own; failNext
// and POST /sandbox/faults refuse a reason other than the standard one rather than ignore it.
struct Fault {
    std::string pathContains;
    std::string method;        // "GET", "POST", ...; empty: any method
    int status = 500;          // 0: no scripted answer: the normal answer goes out after the delay
    std::string body;
    int delayMs = 0;           // wait before answering; stop() cuts the wait short
    bool drop = false;         // send the headers, then close the connection mid-body
    // Carry the request out as usual (an order is registered, say), then lose its answer: the
    // headers go out, the connection closes mid-body. Takes no status or body of its own.
    bool dropAnswer = false;
};

// The fault queue holds at most this many faults, and their bodies and paths at most this many
// bytes together; queueing more is refused (409 over HTTP, std::length_error in-process), so that
// a runaway script cannot fill the memory. DELETE /sandbox/faults or clearFaults() empties it.
inline constexpr std::size_t kMaxQueuedFaults = 1000;
inline constexpr std::size_t kMaxQueuedFaultBytes = 4 * 1024 * 1024;
// Largest request body POST /sandbox/faults accepts (413 beyond).
inline constexpr std::size_t kMaxFaultRequestBytes = 64 * 1024;

// The reason phrase cpp-httplib writes for a status ("Internal Server Error" for one it does not
// know).
std::string standardReason(int status);

struct Service; // the state behind a Sandbox (SandboxService.h)

class Sandbox {
public:
    explicit Sandbox(Options options = {});
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Opens (and if needed seeds) the database, binds 127.0.0.1 and serves on own threads;
    // returns once the listeners accept connections. Throws std::runtime_error on failure.
    void start();
    void stop();

    int port() const;
    int versionPort() const;         // 0 when the version listener is off
    std::string baseUrl() const;     // "http://127.0.0.1:<port>" or "https://..."
    std::string versionUrl() const;  // "http://127.0.0.1:<versionPort>"

    // Outbox: the last one-time sign-in code and the last order acceptance code sent to a
    // mobile number; empty when none was sent.
    std::string lastCodeFor(const std::string& mobile) const;
    std::string lastAcceptCodeFor(const std::string& buyerMobile) const;

    // The newest requests (at most Options::requestLogLimit of them and Options::requestLogBytes
    // of their text), oldest first; /sandbox/ helpers
    // are not logged.
    std::vector<LoggedRequest> requests() const;
    void clearRequests();

    // Faults are used in the order queued, each once; then normal service resumes. Beyond
    // kMaxQueuedFaults or kMaxQueuedFaultBytes, failNext and addFault throw std::length_error.
    // reason may be empty or standardReason(status); any other text cannot be sent and throws
    // std::invalid_argument. So does a fault with status 0 that carries a body or a reason.
    void failNext(const std::string& pathContains, int status, const std::string& reason = {},
                  const std::string& body = {}, int delayMs = 0);
    void addFault(const Fault& fault);
    void clearFaults();
    void setDelay(int delayMs);      // extra delay before every answer

    // Refuse every access token (401), fresh ones included; access tokens are still issued.
    void setRefuseAccessTokens(bool refuse);
    void setPublishedBuild(const std::string& build);
    // Closes every shop's open settlement requests, so that a new one can be filed.
    void closeSettlements();
    // Order codes of the reserved orders of the demo shop, in id order.
    std::vector<std::string> reservedOrderCodes() const;

    // Every demo user and buyer with mobile number, organisation and balances.
    std::string demoDataText() const;

private:
    std::unique_ptr<Service> d;
};

} // namespace halvora::sandbox
