// The cash receipts page with a full page of 1,000 receipts from the sandbox service:
//   - RequestOnly: the POST and its answer alone (no parsing), the floor of everything below;
//   - RequestIntoTable: the executor's call into a table no grid shows (request, parse, mapping);
//   - RequestToPaintedGrid: the page's filter command until the grid has painted the new rows;
//   - SearchFilter: one change of the grid's search box until the filtered rows are painted.
// Figures only; nothing is asserted. Goals on the project's machine: under 50 ms from request
// to painted grid and under 10 ms per search, both beside the request-alone time.
//
//   build/bench/bench_cashlist --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "SignInFixture.h"
#include "TestSupport.h"

#include "app/widgets/DataGrid.h"
#include "app/PageHost.h"
#include "app/Startup.h"
#include "pages/lists/CashListForm.h"
#include "pages/lists/ListFilters.h"
#include "service/ApiClient.h"
#include "service/HttpTransport.h"
#include "service/ResultTable.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace sb = halvora::sandbox;

// A page of receipts as the service sends it: seven members each, Persian texts, some null
// comments.
std::string makeAnswer(int rows)
{
    static const char* const names[] = {"علی رضایی", "مینا حسینی", "کیوان کیانی", "لیلا یوسفی", "هادی قاسمی",
                                        "سعید کاظمی", "بیتا نیکپور", "حمید یگانه"};
    static const char* const sazman[] = {"شرکت ملی پخش فرآورده‌ها", "دانشگاه علوم پزشکی", "بانک توسعه صادرات"};
    std::string s = R"({"data":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            s += ',';
        const int id = 50000 - i;
        s += R"({"transactionId":)" + std::to_string(id);
        s += R"(,"personFullName":")" + std::string(names[i % 8]) + ' ' + std::to_string(i % 61) + '"';
        s += R"(,"sazmanName":")" + std::string(sazman[i % 3]) + '"';
        s += R"(,"shamsiDate":"1405/0)" + std::to_string(1 + i % 9) + '/' + std::to_string(10 + i % 19) + '"';
        s += R"(,"time":"1)" + std::to_string(i % 10) + ":" + std::to_string(10 + i % 50) + R"(:00")";
        s += R"(,"transactionCmnt":)"
             + (i % 5 ? R"("دریافت نقدی سفارش شماره )" + std::to_string(id) + '"' : std::string("null"));
        s += R"(,"amount":)" + std::to_string(250000 + 1000 * (i % 997)) + '}';
    }
    s += R"(],"totalCount":)" + std::to_string(rows) + '}';
    return s;
}

struct Stage {
    QuillonTest::TempSettingsHome home;
    QuillonTest::SandboxSession session;
    QTabWidget host;
    TCashListForm* page = nullptr;
    std::string answer = makeAnswer(1000);

    bool start()
    {
        if (!session.storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)))
            return false;
        QString error;
        if (!TLib::Api_GetAccessToken(error))
            return false;
        host.setLayoutDirection(Qt::RightToLeft);
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        Quillon::PageHost::instance().setArea(&host, sheet);
        host.resize(1200, 700);
        host.show();
        page = TLib::Show<TCashListForm>();
        QCoreApplication::processEvents();
        return page && page->FDMemTable1->RecordCount() > 0;
    }
    // The next receipts request is answered with the page of 1,000 receipts.
    void queueAnswer() { session.sandbox.failNext("TransactionNaghdiListFilterByData", 200, "OK", answer); }
    void paint()
    {
        QCoreApplication::processEvents();
        page->DBGrid1->view()->viewport()->repaint();
    }
};

Stage* g_stage = nullptr;

void BM_RequestOnly(benchmark::State& state)
{
    const QString url = Session().BaseUrl + TCashListForm::Endpoint();
    const QByteArray body = QByteArray::fromStdString(Quillon::CashListBody({}).dump());
    const Quillon::HttpHeaders headers = {{"Authorization", "Bearer " + Session().AccessToken.toUtf8()},
                                          {"Content-Type", "application/json"}};
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswer();
        state.ResumeTiming();
        const Quillon::HttpResult r = Quillon::SendRequest(ApiMethod::POST, url, headers, body, 0);
        if (r.status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        bytes = r.body.size();
    }
    state.counters["answer_bytes"] = double(bytes);
}

void BM_RequestIntoTable(benchmark::State& state)
{
    Quillon::ResultTable table;
    const Quillon::Json body = Quillon::CashListBody({});
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswer();
        state.ResumeTiming();
        TLib::Api_Execute(TCashListForm::Endpoint(), ApiMethod::POST, &table, false, body);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.counters["rows"] = double(table.RecordCount());
}

void BM_RequestToPaintedGrid(benchmark::State& state)
{
    TCashListForm* page = g_stage->page;
    page->DBGrid1->setSearchText(QString());
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->queueAnswer();
        state.ResumeTiming();
        page->aRefreshExecute();
        g_stage->paint();
    }
    state.counters["rows"] = double(page->DBGrid1->visibleRowCount());
}

// Alternates between a narrowing search (one name of eight), a wider one and an empty box, so
// every step changes the shown rows.
void BM_SearchFilter(benchmark::State& state)
{
    TCashListForm* page = g_stage->page;
    g_stage->queueAnswer();
    page->aRefreshExecute();
    g_stage->paint();
    const QStringList terms = {QStringLiteral("مینا"), QStringLiteral("بانک"), QString(), QStringLiteral("كيوان 1")};
    int i = 0;
    double shown = 0;
    for (auto _ : state) {
        page->DBGrid1->setSearchText(terms[i++ % terms.size()]);
        g_stage->paint();
        shown += page->DBGrid1->visibleRowCount();
    }
    page->DBGrid1->setSearchText(QString());
    state.counters["rows"] = double(page->FDMemTable1->RecordCount());
    state.counters["avg_shown"] = state.iterations() ? shown / double(state.iterations()) : 0;
}

} // namespace

BENCHMARK(BM_RequestOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RequestIntoTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RequestToPaintedGrid)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchFilter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Quillon::ConfigureApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*.debug=false"));
    auto stage = std::make_unique<Stage>();
    if (!stage->start()) {
        std::fprintf(stderr, "bench_cashlist: could not sign in to the sandbox or open the page\n");
        return 1;
    }
    g_stage = stage.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stage = nullptr;
    Quillon::PageHost::instance().setArea(nullptr, nullptr);
    stage.reset();
    return 0;
}
