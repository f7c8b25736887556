// Loading answers of 1,000 and 100,000 order rows into Result tables, beside simdjson's own
// parse as the floor:
//   - SimdjsonParse: simdjson reads the answer into its document tree and nothing else;
//   - SimdjsonRead: simdjson's on-demand reader goes through every value, keeping none;
//   - ParseAndMap: the answer's text into a table, as the request executor loads it;
//   - LoadAndPaint: the answer into a table shown in the list pages' grid, until painted; its
//     time is the longest the event loop stood still (a 1 ms timer's longest gap).
// Before the benchmarks, each in a fresh process (Linux only): the peak growth of the resident
// memory and the time while loading the 100,000-row answer and three hostile shapes: a first
// element of 2,000 members followed by 20,000 empty objects, one object of 60,000 members,
// and rows beside a member holding an object of 60,000 members. Then the resident memory still
// held after a 60 MB answer, once its table is gone, and after a small answer that follows it.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_mapping --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "app/widgets/DataGrid.h"
#include "service/JsonMapping.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

#include <simdjson.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#ifdef __linux__
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A list answer as the order lists get it: ten members of every kind, Persian texts, a nested
// object and some nulls.
std::string makeAnswer(int rows)
{
    std::string s = R"({"totalCount":)" + std::to_string(rows) + R"(,"data":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            s += ',';
        s += R"({"orderId":)" + std::to_string(100000 + i);
        s += R"(,"personFullName":"علی رضایی )" + std::to_string(i % 97) + '"';
        s += R"(,"shopName":"فروشگاه نمونه","productName":"خدمات درمانی")";
        s += R"(,"orderShamsiDate":"1403/0)" + std::to_string(1 + i % 9) + "/1" + std::to_string(i % 10) + '"';
        s += R"(,"productPrice":)" + std::to_string(1500000 + 1000 * (i % 500));
        s += R"(,"darsad":)" + std::to_string(i % 7) + ".5";
        s += R"(,"isPaid":)" + std::string(i % 2 ? "true" : "false");
        s += R"(,"description":)" + std::string(i % 3 ? "null" : R"("توضیح")");
        s += R"(,"sazman":{"id":)" + std::to_string(i % 12) + R"(,"name":"سازمان"}})";
    }
    s += "]}";
    return s;
}

// An answer as the transport hands it over: with room beyond its bytes, so that simdjson (the
// floor) and the mapping both read it in place.
std::string withSlack(std::string s)
{
    s.reserve(s.size() + Quillon::kAnswerReadSlack);
    return s;
}

const std::string& answer(int rows)
{
    static const std::string small = withSlack(makeAnswer(1000));
    static const std::string large = withSlack(makeAnswer(100000));
    return rows == 1000 ? small : large;
}

// An object of `members` members named m00000, m00001, ...
std::string wideObject(int members)
{
    std::string s = "{";
    char name[16];
    for (int i = 0; i < members; ++i) {
        std::snprintf(name, sizeof name, "m%05d", i);
        s += (i ? ",\"" : "\"") + std::string(name) + "\":" + std::to_string(i % 1000);
    }
    return s + "}";
}

std::string wideFirstThenEmpty()
{
    std::string s = "[" + wideObject(2000);
    for (int i = 0; i < 20000; ++i)
        s += ",{}";
    return s + "]";
}

std::string rowsBesideWideObject()
{
    return R"({"lookup":)" + wideObject(60000) + R"(,"data":[{"id":1,"name":"x"},{"id":2,"name":"y"}]})";
}

void loadAnswer(const std::string& text, Quillon::ResultTable& table)
{
    Quillon::LoadJsonTextIntoTable(text, {}, &table, text.capacity());
}

void BM_SimdjsonParse(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the answer");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["rows"] = double(state.range(0));
}

namespace od = simdjson::ondemand;

std::size_t readAll(od::value v)
{
    std::size_t n = 1;
    switch (v.type().value_unsafe()) {
    case od::json_type::object:
        for (auto member : v.get_object()) {
            (void)member.unescaped_key();
            n += readAll(member.value());
        }
        break;
    case od::json_type::array:
        for (auto element : v.get_array())
            n += readAll(element.value_unsafe());
        break;
    case od::json_type::number:
        benchmark::DoNotOptimize(v.get_double().value_unsafe());
        break;
    case od::json_type::string:
        benchmark::DoNotOptimize(v.get_string().value_unsafe());
        break;
    case od::json_type::boolean:
        benchmark::DoNotOptimize(v.get_bool().value_unsafe());
        break;
    case od::json_type::null:
        benchmark::DoNotOptimize(v.is_null().value_unsafe());
        break;
    }
    return n;
}

void BM_SimdjsonRead(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    const simdjson::padded_string padded(text);
    od::parser parser;
    for (auto _ : state) {
        od::document doc = parser.iterate(padded).value_unsafe();
        std::size_t values = 0;
        for (auto member : doc.get_object()) {
            (void)member.unescaped_key();
            values += readAll(member.value());
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["rows"] = double(state.range(0));
}

void BM_ParseAndMap(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    Quillon::ResultTable table;
    for (auto _ : state) {
        table.Close();
        loadAnswer(text, table);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["rows"] = double(state.range(0));
}

// Manual time: the longest gap between the ticks of a 1 ms timer while the answer is loaded
// into a table shown in a grid and the grid paints it, up to 200 ms after the load.
void BM_LoadAndPaint(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    Quillon::ResultTable table;
    Quillon::DataGrid grid;
    grid.resize(1200, 700);
    grid.setTable(&table);
    grid.show();
    QCoreApplication::processEvents();
    int shown = 0;
    for (auto _ : state) {
        table.Close();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        QEventLoop loop;
        QTimer::singleShot(5, [&] {
            loadAnswer(text, table);
            grid.view()->viewport()->update();
            QTimer::singleShot(200, &loop, &QEventLoop::quit);
        });
        clock.start();
        tick.start();
        loop.exec();
        shown = grid.view()->model()->rowCount();
        state.SetIterationTime(double(longest) / 1e9);
    }
    state.counters["rows"] = double(shown);
}

#ifdef __linux__
long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Loads `text` into a fresh table in a child process, so that no memory freed by earlier work
// hides the growth, and prints the peak growth of the resident memory and the time.
void measureInChild(const char* name, const std::string& text)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";   // the peak resident size starts again from the current one
        }
        const long before = statusKb("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        QString outcome;
        int rows = 0;
        {
            Quillon::ResultTable table;
            try {
                loadAnswer(text, table);
                rows = table.RecordCount();
                outcome = QStringLiteral("%1 rows x %2 fields").arg(rows).arg(table.FieldCount());
            } catch (const Quillon::QuillonError& e) {
                outcome = QStringLiteral("refused: ") + e.message();
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const long peak = statusKb("VmHWM");
        const double growth = double(peak - before) * 1024.0;
        std::printf("%-28s answer %9.1f KB  load %9.1f ms  peak growth %9.1f MB = %7.2f x answer  %s\n", name,
                    double(text.size()) / 1024.0, ms, growth / 1048576.0, growth / double(text.size()),
                    outcome.toUtf8().constData());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// The resident memory and the memory the process has taken for its data (touched or not),
// in MB, after freed heap memory is given back, so that what stays is what the program holds.
struct Held {
    double resident = 0;
    double data = 0;
};

Held heldNow()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return {double(statusKb("VmRSS")) / 1024.0, double(statusKb("VmData")) / 1024.0};
}

// Loads `large` into a table that is then dropped, and then a small answer, in a child process;
// prints how much more memory the process holds after each than before the first.
void measureKeptInChild(const std::string& large)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const std::string small = withSlack(makeAnswer(10));
        const Held before = heldNow();
        {
            Quillon::ResultTable table;
            loadAnswer(large, table);
        }
        const Held afterLarge = heldNow();
        {
            Quillon::ResultTable table;
            loadAnswer(small, table);
        }
        const Held afterSmall = heldNow();
        std::printf("kept after a %.1f MB answer: resident %.1f MB, data %.1f MB; after a small answer next: "
                    "resident %.1f MB, data %.1f MB\n",
                    double(large.size()) / 1048576.0, afterLarge.resident - before.resident,
                    afterLarge.data - before.data, afterSmall.resident - before.resident, afterSmall.data - before.data);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}
#endif

} // namespace

BENCHMARK(BM_SimdjsonParse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndPaint)->Arg(1000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
#ifdef __linux__
    measureInChild("100,000 rows", answer(100000));
    measureInChild("2,000 columns, 20,000 rows", wideFirstThenEmpty());
    measureInChild("one object of 60,000", wideObject(60000));
    measureInChild("rows beside 60,000", rowsBesideWideObject());
    measureKeptInChild(withSlack(makeAnswer(230000)));
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
