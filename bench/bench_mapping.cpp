// Loading answers of 1,000 and 100,000 order rows: parsing alone, and parsing followed by the
// mapping into a Result table, side by side. The ratio of the two shows what the mapping adds.
//
//   build/bench/bench_mapping --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "service/JsonMapping.h"
#include "service/ResultTable.h"

#include <string>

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

const std::string& answer(int rows)
{
    static const std::string small = makeAnswer(1000);
    static const std::string large = makeAnswer(100000);
    return rows == 1000 ? small : large;
}

void BM_Parse(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    for (auto _ : state) {
        Quillon::Json json = Quillon::ParseJson(text.data(), text.size());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["rows"] = double(state.range(0));
}

void BM_ParseAndMap(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    ResultTable table;
    for (auto _ : state) {
        Quillon::Json json = Quillon::ParseJson(text.data(), text.size());
        table.Close();
        Quillon::LoadJsonIntoTable(json, {}, table);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["rows"] = double(state.range(0));
}

// The mapping alone, on an answer parsed once (fresh table each time, so columns are inferred).
void BM_MapOnly(benchmark::State& state)
{
    const std::string& text = answer(int(state.range(0)));
    const Quillon::Json json = Quillon::ParseJson(text.data(), text.size());
    for (auto _ : state) {
        ResultTable table;
        Quillon::LoadJsonIntoTable(json, {}, table);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.counters["rows"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_Parse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapOnly)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
