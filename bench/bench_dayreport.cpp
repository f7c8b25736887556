// The day's report for a month (1405/09/01 to 1405/09/30) against the sandbox service, whose
// list answers are scripted with 2,950 final orders (30 pages of up to 100) and 1,950 cash
// receipts (2 pages of up to 1,000):
//   - FetchAndSum: every page requested, parsed and summed (per product, per organisation,
//     per day);
//   - FetchSumAndPaintChart: the same, then the chart built and painted at 900 x 400.
// and against the sandbox's own lists, seeded with a busy shop's year (58 final orders a day,
// some 21,000 orders and 14,000 cash receipts in the 366 days up to today):
//   - BusyYear: the day report of those 366 days, as the page fetches it (pages of 1,000);
//   - BusyYearRequestsOnly: the same requests, each answer read into a table, nothing summed;
//   - BusyYearSpecifiedPages: the report asking the specified 100 orders a page, for comparison.
// Before them, once: the peak memory of a hostile service whose pages hold a million rows each
// and never end (HostileMillionRowPages, the process's peak resident size before and after).
// Figures only; nothing is asserted.
//
//   build/bench/bench_dayreport --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "ScriptedServer.h"
#include "SignInFixture.h"
#include "TestSupport.h"

#include "app/Startup.h"
#include "pages/dayreport/DayReport.h"
#include "pages/dayreport/DayReportChart.h"
#include "pages/lists/CashListForm.h"
#include "pages/lists/ListFilters.h"
#include "pages/lists/OrderListForm.h"
#include "service/ApiClient.h"
#include "service/SessionState.h"
#include "service/ResultTable.h"

#include <QApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>

#include <sys/resource.h>

#include <cstdio>
#include <atomic>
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

sb::Options busyYearOptions()
{
    sb::Options o = QuillonTest::SignInSandboxOptions();
    o.busyYearOrdersPerDay = 58;
    return o;
}

struct Stage {
    QuillonTest::TempSettingsHome home;
    QuillonTest::SandboxSession session{busyYearOptions()};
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
const Quillon::DayReportFetchOptions kQuiet{-1, false};

// The 366 days up to today, which the busy year fills.
std::pair<SolarUtl::SolarYmd, SolarUtl::SolarYmd> busyYear()
{
    return {SolarUtl::DecodeSolarYmd(QDate::currentDate().addDays(-365)), SolarUtl::DecodeSolarYmd(QDate::currentDate())};
}

QString ymdText(const SolarUtl::SolarYmd& d) { return SolarUtl::SolarYmdToString(d.year, d.month, d.day, u'/'); }

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

// A service whose every page holds a million small rows with new ids: the fetch stops at the
// row cap, within the answer size the transport takes.
void BM_HostileMillionRowPages(benchmark::State& state)
{
    QuillonTest::ScriptedServer server;
    std::atomic<int> served{0};
    server.setResponder([&served](const QuillonTest::RecordedRequest&) {
        const int page = served++;
        QByteArray body;
        body.reserve(40'000'000);
        body += "{\"data\":[";
        for (int i = 0; i < 1'000'000; ++i) {
            if (i)
                body += ',';
            body += "{\"orderId\":" + QByteArray::number(qint64(page) * 1'000'000 + i) + ",\"sumProductPrice\":1}";
        }
        body += "]}";
        QuillonTest::ScriptedAnswer a;
        a.body = body;
        return a;
    });
    const QString base = Session().BaseUrl;
    Session().BaseUrl = server.baseUrl();
    const double before = peakMb();
    Quillon::DayReport report;
    for (auto _ : state)
        report = Quillon::FetchDayReport(kFrom, kFrom, kQuiet);
    Session().BaseUrl = base;
    state.counters["rows"] = report.total.orders;
    state.counters["requests"] = report.requests;
    state.counters["complete"] = report.complete ? 1 : 0;
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB_after"] = peakMb();
}

void BM_BusyYear(benchmark::State& state)
{
    const auto [from, to] = busyYear();
    Quillon::DayReport report;
    for (auto _ : state)
        report = Quillon::FetchDayReport(from, to, kQuiet);
    state.counters["orders"] = report.total.orders;
    state.counters["receipts"] = report.cashReceipts;
    state.counters["requests"] = report.requests;
    state.counters["complete"] = report.complete ? 1 : 0;
}

void BM_BusyYearSpecifiedPages(benchmark::State& state)
{
    const auto [from, to] = busyYear();
    Quillon::DayReport report;
    for (auto _ : state)
        report = Quillon::FetchDayReport(from, to, {-1, false, Quillon::DayReportOrdersPageSize()});
    state.counters["orders"] = report.total.orders;
    state.counters["requests"] = report.requests;
}

// The requests of BM_BusyYear alone: the same pages asked for and read into a table.
void BM_BusyYearRequestsOnly(benchmark::State& state)
{
    const auto [from, to] = busyYear();
    const QString fromText = ymdText(from);
    const QString toText = ymdText(to);
    int requests = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        requests = 0;
        rows = 0;
        for (int page = 1;; ++page) {
            Quillon::ResultTable table;
            TLib::Api_Execute(TOrderListForm::Endpoint()
                                  + Quillon::DayReportOrdersQuery(fromText, toText, page, Quillon::DayReportAskedPageSize()),
                              ApiMethod::GET, &table, false);
            ++requests;
            rows += table.RecordCount();
            if (rows >= table.AnswerCount().value_or(0) || table.RecordCount() == 0)
                break;
        }
        for (int page = 1;; ++page) {
            Quillon::ResultTable table;
            TLib::Api_Execute(TCashListForm::Endpoint(), ApiMethod::POST, &table, false,
                              Quillon::CashListBody({fromText, toText, QString(), QString(), QString()}, page,
                                                    Quillon::DayReportCashPageSize()));
            ++requests;
            if (table.RecordCount() < Quillon::DayReportCashPageSize())
                break;
        }
    }
    state.counters["requests"] = requests;
    state.counters["orders"] = double(rows);
}

void BM_FetchAndSum(benchmark::State& state)
{
    Quillon::DayReport report;
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswers();
        state.ResumeTiming();
        report = Quillon::FetchDayReport(kFrom, kTo, kQuiet);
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
        report = Quillon::FetchDayReport(kFrom, kTo, kQuiet);
        image.fill(Qt::white);
        QPainter painter(&image);
        Quillon::PaintDayReportChart(painter, QRectF(0, 0, 900, 400), report, QApplication::font().family());
    }
    state.counters["orders"] = report.total.orders;
    state.counters["days"] = double(report.buckets.size());
}

} // namespace

BENCHMARK(BM_HostileMillionRowPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BusyYear)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_BusyYearRequestsOnly)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_BusyYearSpecifiedPages)->Unit(benchmark::kMillisecond)->MinTime(5.0);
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
