// The day's report for a month (1405/09/01 to 1405/09/30) against the sandbox service, whose
// list answers are scripted with 2,950 final orders (30 pages of up to 100) and 1,950 cash
// receipts (2 pages of up to 1,000):
//   - FetchAndSum: every page requested, parsed and summed (per product, per organisation,
//     per day);
//   - FetchSumAndPaintChart: the same, then the chart built and painted at 900 x 400.
// Figures only; nothing is asserted.
//
//   build/bench/bench_dayreport --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "SignInFixture.h"
#include "TestSupport.h"

#include "app/Startup.h"
#include "pages/dayreport/DayReport.h"
#include "pages/dayreport/DayReportChart.h"
#include "service/ResultTable.h"

#include <QApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace sb = halvora::sandbox;

constexpr int kOrders = 2950;
constexpr int kReceipts = 1950;

std::string orderPage(int first, int count)
{
    static const char* const products[] = {"معاینه و مشاوره تخصصی", "آزمایش چکاپ کامل", "جلسه فیزیوتراپی",
                                           "عینک و لنز", "خدمات دندانپزشکی", "خرید دارو و لوازم پزشکی"};
    static const char* const sazman[] = {"شرکت ملی پخش فرآورده‌ها", "دانشگاه علوم پزشکی", "بانک توسعه صادرات",
                                         "شهرداری منطقه ۶"};
    std::string s = R"({"data":[)";
    for (int i = first; i < first + count; ++i) {
        if (i != first)
            s += ',';
        const long long sum = 1'000'000 + 10'000LL * (i % 397);
        const long long remain = (i % 3) ? 150'000 + 1000LL * (i % 89) : 0;
        s += R"({"personId":)" + std::to_string(1000 + i % 211) + R"(,"personFullName":"خریدار )" + std::to_string(i)
             + R"(","sazmanName":")" + sazman[i % 4] + R"(","productName":")" + products[i % 6]
             + R"(","genderTypeName":"همه","orderShamsiDate":"1405/09/)" + (1 + i % 30 < 10 ? "0" : "")
             + std::to_string(1 + i % 30) + R"(","orderNumber":1,"sumProductPrice":)" + std::to_string(sum)
             + R"(,"sumMyPrice":)" + std::to_string(sum * 9 / 10) + R"(,"payInShop":)" + std::to_string(remain)
             + R"(,"notPayInShop":)" + std::to_string(sum * 9 / 10 - remain) + R"(,"orderId":)"
             + std::to_string(90000 + i) + R"(,"orderTime":"1)" + std::to_string(i % 10) + R"(:20:00"})";
    }
    return s + R"(],"totalCount":)" + std::to_string(kOrders) + '}';
}

std::string cashPage(int first, int count)
{
    std::string s = R"({"data":[)";
    for (int i = first; i < first + count; ++i) {
        if (i != first)
            s += ',';
        s += R"({"transactionId":)" + std::to_string(70000 + i)
             + R"(,"personFullName":"خریدار","sazmanName":"بانک","shamsiDate":"1405/09/10","time":"12:00:00",)"
             + R"("transactionCmnt":null,"amount":)" + std::to_string(150'000 + i) + R"(,"orderId":)"
             + std::to_string(90000 + i) + '}';
    }
    return s + R"(],"totalCount":)" + std::to_string(kReceipts) + '}';
}

struct Stage {
    QuillonTest::TempSettingsHome home;
    QuillonTest::SandboxSession session;
    std::vector<std::string> orderPages;
    std::vector<std::string> cashPages;

    bool start()
    {
        if (!session.storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)))
            return false;
        QString error;
        if (!TLib::Api_GetAccessToken(error))
            return false;
        for (int first = 0; first < kOrders; first += 100)
            orderPages.push_back(orderPage(first, std::min(100, kOrders - first)));
        for (int first = 0; first < kReceipts; first += 1000)
            cashPages.push_back(cashPage(first, std::min(1000, kReceipts - first)));
        return true;
    }
    // The next list requests are answered with the month's pages, in order.
    void queueAnswers()
    {
        for (const std::string& p : orderPages)
            session.sandbox.failNext("OrderListFilterByData", 200, "OK", p);
        for (const std::string& p : cashPages)
            session.sandbox.failNext("TransactionNaghdiListFilterByData", 200, "OK", p);
    }
};

Stage* g_stage = nullptr;
const SolarUtl::SolarYmd kFrom{1405, 9, 1, true};
const SolarUtl::SolarYmd kTo{1405, 9, 30, true};

void BM_FetchAndSum(benchmark::State& state)
{
    Quillon::DayReport report;
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswers();
        state.ResumeTiming();
        report = Quillon::FetchDayReport(kFrom, kTo);
        benchmark::DoNotOptimize(report.total.invoice);
    }
    state.counters["orders"] = report.total.orders;
    state.counters["receipts"] = report.cashReceipts;
}

void BM_FetchSumAndPaintChart(benchmark::State& state)
{
    QImage image(900, 400, QImage::Format_ARGB32_Premultiplied);
    Quillon::DayReport report;
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswers();
        state.ResumeTiming();
        report = Quillon::FetchDayReport(kFrom, kTo);
        image.fill(Qt::white);
        QPainter painter(&image);
        Quillon::PaintDayReportChart(painter, QRectF(0, 0, 900, 400), report, QApplication::font().family());
    }
    state.counters["orders"] = report.total.orders;
    state.counters["days"] = double(report.buckets.size());
}

} // namespace

BENCHMARK(BM_FetchAndSum)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FetchSumAndPaintChart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Quillon::ConfigureApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*.debug=false"));
    auto stage = std::make_unique<Stage>();
    if (!stage->start()) {
        std::fprintf(stderr, "bench_dayreport: could not sign in to the sandbox\n");
        return 1;
    }
    g_stage = stage.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stage = nullptr;
    stage.reset();
    return 0;
}
