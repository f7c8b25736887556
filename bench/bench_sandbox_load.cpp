// Load on the sandbox: 8 concurrent clients, 500 mixed requests each, against an in-process
// sandbox on a free port. Prints requests per second and latency percentiles; exits 1 when any
// request failed. Usage: bench_sandbox_load [clients] [requests-per-client] [db-file]

#include "Sandbox.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

struct ClientResult {
    std::vector<double> latenciesMs;
    int errors = 0;
};

void runClient(const sb::Sandbox& sandbox, const std::string& token, int index, int requests, const std::vector<std::string>& codes,
               ClientResult& out)
{
    httplib::Client cli("127.0.0.1", sandbox.port());
    cli.set_read_timeout(30, 0);
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const std::string tail = "sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100";
    const std::string cashBody = R"({"sortDirection":"DESC","sortField":"TransactionId","page":"1","pageSize":"1000"})";
    out.latenciesMs.reserve(size_t(requests));
    for (int i = 0; i < requests; ++i) {
        // One buyer per block of ten, so the order of case 9 finds the code sent in case 8.
        const std::string buyer = std::to_string(4 + (index * 7 + i / 10) % (sb::kBuyerCount - 3));
        const auto start = Clock::now();
        auto send = [&]() -> httplib::Result {
            switch (i % 10) {
            case 0: return cli.Get("/Panel/api/ShopApi/GetShopProduct", auth);
            case 1: return cli.Get(("/Panel/api/ShopApi/GetPersonByMobile?mobile=0912100" + std::string(4 - std::min<size_t>(4, buyer.size()), '0') + buyer).c_str(), auth);
            case 2: return cli.Get(("/Panel/api/ShopApi/OrderListFilterByData?" + tail).c_str(), auth);
            case 3: return cli.Get(("/Panel/api/ShopApi/ReserveListFilterByData?" + tail).c_str(), auth);
            case 4: return cli.Get("/Panel/api/ShopApi/GetAllSazman", auth);
            case 5: return cli.Get(("/Panel/api/ShopApi/CheckTicket?acceptCode=" + codes[size_t(i) % codes.size()]).c_str(), auth);
            case 6: return cli.Post("/Panel/api/ShopApi/TransactionNaghdiListFilterByData", auth, cashBody, "application/json");
            case 7: return cli.Get(("/Panel/api/ShopApi/DetailsPreOrder?personId=" + buyer + "&sazmanGroupId=0&filterProductId=101&filterNumber=1&filterProductPrice=0").c_str(), auth);
            case 8: return cli.Post(("/Panel/api/ShopApi/GetAcceptCode?personId=" + buyer).c_str(), auth, "", "application/json");
            default: {
                // Register and delete an order (the acceptance code of case 8 is still valid).
                httplib::Result r = cli.Post(("/Panel/api/ShopApi/CreateOrder?personId=" + buyer + "&productId=101&orderNumber=1&productPrice=1500000").c_str(), auth, "",
                             "application/json");
                if (r && r->status == 200) {
                    const json order = json::parse(r->body, nullptr, false);
                    if (order.contains("orderId"))
                        r = cli.Post(("/Panel/api/ShopApi/DeleteOrder?orderId=" + std::to_string(order["orderId"].get<std::int64_t>())).c_str(), auth, "",
                                     "application/json");
                }
                return r;
            }
            }
        };
        const httplib::Result r = send();
        out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!r || r->status != 200)
            ++out.errors;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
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
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] { runClient(sandbox, tokens[size_t(c)], c, requests, codes, results[size_t(c)]); });
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    int errors = 0;
    for (const auto& r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    auto pct = [&all](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
    std::printf("sandbox load: %d clients x %d requests = %zu requests in %.2f s\n", clients, requests, all.size(), seconds);
    std::printf("  throughput %.0f req/s\n", double(all.size()) / seconds);
    std::printf("  latency p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.50), pct(0.90), pct(0.99), all.empty() ? 0.0 : all.back());
    std::printf("  errors %d\n", errors);
    sandbox.stop();
    return errors == 0 ? 0 : 1;
}
