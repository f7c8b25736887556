// Load on the sandbox: 8 concurrent clients, 500 mixed requests each, against an in-process
// sandbox on a free port. Prints requests per second and latency percentiles; exits 1 when any
// request failed or answered without the content it should have (errors are listed by
// operation). Usage: bench_sandbox_load [clients (at most 37)] [requests-per-client] [db-file]

#include "Sandbox.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace sb = halvora::sandbox;
using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

std::string signIn(const sb::Sandbox& sandbox, const std::string& mobile)
{
    httplib::Client cli("127.0.0.1", sandbox.port());
    if (!cli.Get(("/Panel/api/AccountApi/Login?mobile=" + mobile).c_str()))
        return {};
    const json login{{"mobile", mobile}, {"activeCode", sandbox.lastCodeFor(mobile)}};
    auto r = cli.Post("/Panel/api/AccountApi/Login", login.dump(), "application/json");
    if (!r || r->status != 200)
        return {};
    const std::string refresh = json::parse(r->body)["refreshToken"].get<std::string>();
    auto a = cli.Post("/Panel/api/AccountApi/GetAccessToken", httplib::Headers{{"Authorization", "Bearer " + refresh}}, "", "application/json");
    if (!a || a->status != 200)
        return {};
    return json::parse(a->body)["accessToken"].get<std::string>();
}

constexpr int kFirstLoadBuyer = 4; // the load uses buyers 4 to 40; 1 to 3 are the named demo buyers
constexpr int kLoadBuyers = sb::kBuyerCount - kFirstLoadBuyer + 1;

const char* const kOperations[] = {"GetShopProduct", "GetPersonByMobile", "OrderListFilterByData", "ReserveListFilterByData",
                                   "GetAllSazman", "CheckTicket", "TransactionNaghdiListFilterByData", "DetailsPreOrder",
                                   "GetAcceptCode", "CreateOrder+DeleteOrder"};

struct ClientResult {
    std::vector<double> latenciesMs;
    int errors[10] = {};
};

json parsed(const httplib::Result& r)
{
    return r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
}

std::size_t rowCount(const json& answer)
{
    return answer.is_object() && answer.contains("data") && answer["data"].is_array() ? answer["data"].size() : 0;
}

bool statusTrue(const json& answer)
{
    return answer.is_object() && answer.contains("status") && answer["status"] == true;
}

// One client of the shop: blocks of ten requests that follow the order pages (lookup, preview,
// acceptance code, registration and deletion) among list and lookup requests. Each client has
// buyers of its own, so no other client's acceptance code replaces the one its order needs, and
// an answer without the expected content counts as an error, not only a status other than 200.
void runClient(const sb::Sandbox& sandbox, const std::string& token, int index, int clients, int requests,
               const std::vector<std::string>& codes, std::latch& connected, std::latch& go, ClientResult& out)
{
    httplib::Client cli("127.0.0.1", sandbox.port());
    cli.set_read_timeout(30, 0);
    // One connection for many requests, as the program's network manager does. Without it every
    // request opens a connection, and now and then a connect waits a second for its SYN to be
    // sent again: cpp-httplib 0.11 listens with a backlog of 5.
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const std::string api = "/Panel/api/ShopApi/";
    const std::string tail = "sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100";
    const std::string cashBody = R"({"sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})";
    const int buyersEach = kLoadBuyers / clients;
    std::string personId, groupId; // of the buyer looked up in this block
    out.latenciesMs.reserve(size_t(requests));
    // Connect before the clock starts: eight connects at once overflow that backlog, and the
    // first request of a client would then measure a SYN sent again after a second.
    cli.Get((api + "GetAllSazman").c_str(), auth);
    connected.count_down();
    go.wait();
    for (int i = 0; i < requests; ++i) {
        const int buyer = kFirstLoadBuyer + index * buyersEach + (i / 10) % buyersEach;
        char mobile[32];
        std::snprintf(mobile, sizeof mobile, "0912100%04d", buyer);
        const int kind = i % 10;
        const auto start = Clock::now();
        bool ok = false;
        switch (kind) {
        case 0:
            personId.clear(); // a new block, a new buyer
            ok = rowCount(parsed(cli.Get((api + "GetShopProduct").c_str(), auth))) > 0;
            break;
        case 1: {
            const json person = parsed(cli.Get((api + "GetPersonByMobile?mobile=" + mobile).c_str(), auth));
            ok = person.is_object() && person.contains("personId") && person.contains("sazmanGroupId");
            if (ok) {
                personId = std::to_string(person["personId"].get<std::int64_t>());
                groupId = std::to_string(person["sazmanGroupId"].get<std::int64_t>());
            }
            break;
        }
        case 2: ok = rowCount(parsed(cli.Get((api + "OrderListFilterByData?" + tail).c_str(), auth))) > 0; break;
        case 3: ok = rowCount(parsed(cli.Get((api + "ReserveListFilterByData?" + tail).c_str(), auth))) > 0; break;
        case 4: ok = rowCount(parsed(cli.Get((api + "GetAllSazman").c_str(), auth))) == 3; break;
        case 5: {
            const json order = parsed(cli.Get((api + "CheckTicket?acceptCode=" + codes[size_t(i / 10) % codes.size()]).c_str(), auth));
            ok = order.is_object() && order.contains("orderId");
            break;
        }
        case 6: ok = rowCount(parsed(cli.Post((api + "TransactionNaghdiListFilterByData").c_str(), auth, cashBody, "application/json"))) > 0; break;
        case 7: {
            const json preview = parsed(cli.Get((api + "DetailsPreOrder?personId=" + personId + "&sazmanGroupId=" + groupId
                                                 + "&filterProductId=101&filterNumber=1&filterProductPrice=0").c_str(), auth));
            ok = preview.is_object() && preview.contains("personId");
            break;
        }
        case 8: ok = statusTrue(parsed(cli.Post((api + "GetAcceptCode?personId=" + personId).c_str(), auth, "", "application/json"))); break;
        default: {
            // Register the order with the code of case 8, then delete it (its credit is freed).
            const json order = parsed(cli.Post((api + "CreateOrder?personId=" + personId + "&productId=101&orderNumber=1&productPrice=1500000").c_str(),
                                               auth, "", "application/json"));
            ok = order.is_object() && order.contains("orderId")
                 && statusTrue(parsed(cli.Post((api + "DeleteOrder?orderId=" + std::to_string(order["orderId"].get<std::int64_t>())).c_str(),
                                               auth, "", "application/json")));
            break;
        }
        }
        out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!ok)
            ++out.errors[kind];
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    if (clients > kLoadBuyers) {
        std::fprintf(stderr, "at most %d clients: each needs buyers of its own\n", kLoadBuyers);
        return 2;
    }
    const int requests = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    sb::Options options;
    if (argc > 3)
        options.dbPath = argv[3];
    options.reset = true;
    sb::Sandbox sandbox(options);
    sandbox.start();

    // Each client signs in as the demo shop user (one at a time: one code per number at a time).
    std::vector<std::string> tokens;
    for (int c = 0; c < clients; ++c) {
        tokens.push_back(signIn(sandbox, sb::kShopUserMobile));
        if (tokens.back().empty()) {
            std::fprintf(stderr, "sign-in failed\n");
            return 1;
        }
    }
    const std::vector<std::string> codes = sandbox.reservedOrderCodes();

    std::vector<ClientResult> results(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    std::latch connected(clients), go(1);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] { runClient(sandbox, tokens[size_t(c)], c, clients, requests, codes, connected, go, results[size_t(c)]); });
    connected.wait();
    const auto start = Clock::now();
    go.count_down();
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    int errors = 0;
    int errorsOf[10] = {};
    for (const auto& r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        for (int k = 0; k < 10; ++k) {
            errors += r.errors[k];
            errorsOf[k] += r.errors[k];
        }
    }
    std::sort(all.begin(), all.end());
    auto pct = [&all](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
    std::printf("sandbox load: %d clients x %d requests = %zu requests in %.2f s\n", clients, requests, all.size(), seconds);
    std::printf("  throughput %.0f req/s\n", double(all.size()) / seconds);
    std::printf("  latency p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.50), pct(0.90), pct(0.99), all.empty() ? 0.0 : all.back());
    std::printf("  errors %d\n", errors);
    for (int k = 0; k < 10; ++k)
        if (errorsOf[k])
            std::printf("    %s: %d\n", kOperations[k], errorsOf[k]);
    sandbox.stop();
    return errors == 0 ? 0 : 1;
}
