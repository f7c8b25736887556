// A final-orders grid of 10,000 rows (the order fields, Persian names, Solar dates, amounts):
//   - XlsxExport / CsvExport: writing the rows shown to a file, as the export command does;
//   - SearchKeystrokeWithTotals: one change of the search box until the totals strip holds
//     the new count and sums (the filter included), the figure a typing user feels;
//   - TotalsOnly: the count and sums of the rows shown, without the filter;
//   - SortKeys: a click on a column title, the order of a column of names (Persian collation)
//     and of one of Solar dates.
// Figures only; nothing is asserted. Goal on the project's machine: a keystroke with its
// totals under 10 ms.
//
//   build/release/bench/bench_listexport --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "app/widgets/DataGrid.h"
#include "app/widgets/GridSort.h"
#include "app/export/GridExport.h"
#include "app/Startup.h"
#include "pages/lists/OrderListBaseForm.h"
#include "service/Json.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kRows = 10000;

Quillon::Json makeOrders(int rows)
{
    static const char* const names[] = {"علی رضایی", "مینا حسینی", "کیوان کیانی", "لیلا یوسفی", "هادی قاسمی",
                                        "سعید کاظمی", "بیتا نیکپور", "حمید یگانه"};
    static const char* const sazman[] = {"شرکت ملی پخش فرآورده‌ها", "دانشگاه علوم پزشکی", "بانک توسعه صادرات"};
    static const char* const products[] = {"عینک طبی", "معاینه چشم", "لنز تماسی"};
    Quillon::Json list = Quillon::Json::array();
    for (int i = 0; i < rows; ++i) {
        const qint64 price = 250000 + 1000 * (i % 997);
        const qint64 paid = price / 4;
        list.push_back({{"personId", 100000 + i},
                        {"personFullName", std::string(names[i % 8]) + ' ' + std::to_string(i % 61)},
                        {"sazmanName", sazman[i % 3]},
                        {"productName", products[i % 3]},
                        {"genderTypeName", i % 2 ? "مرد" : "زن"},
                        {"orderShamsiDate", "1404/" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(1 + i % 12)
                                                + "/1" + std::to_string(i % 9)},
                        {"orderNumber", 1 + i % 3},
                        {"sumProductPrice", price},
                        {"sumMyPrice", price * 9 / 10},
                        {"payInShop", paid},
                        {"notPayInShop", price - paid}});
    }
    return list;
}

struct Stage {
    Quillon::ResultTable table;
    Quillon::DataGrid grid;
    QTemporaryDir dir;
    Stage()
    {
        Quillon::DeclareOrderFields(&table);
        grid.setTable(&table);
        grid.setAmountFields(Quillon::OrderAmountFields());
        grid.resize(1200, 700);
        grid.show();
        Quillon::LoadJsonIntoTable(makeOrders(kRows), QString(), table);
        QCoreApplication::processEvents();
    }
};

Stage* g_stage = nullptr;

void exportRows(benchmark::State& state, Quillon::SheetFormat format, const QString& name)
{
    const QString path = g_stage->dir.filePath(name);
    g_stage->grid.setSearchText(QString());
    for (auto _ : state) {
        const auto result = Quillon::WriteShownRows(g_stage->grid, path, format);
        if (!result.ok) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.counters["rows"] = double(g_stage->grid.visibleRowCount());
    state.counters["file_kB"] = double(QFileInfo(path).size()) / 1024.0;
}

void BM_XlsxExport(benchmark::State& state) { exportRows(state, Quillon::SheetFormat::Xlsx, QStringLiteral("o.xlsx")); }
void BM_CsvExport(benchmark::State& state) { exportRows(state, Quillon::SheetFormat::Csv, QStringLiteral("o.csv")); }

// One keystroke at a time, as typed: a name, then one more letter narrows it, then cleared.
void BM_SearchKeystrokeWithTotals(benchmark::State& state)
{
    const QStringList steps = {QStringLiteral("م"), QStringLiteral("می"), QStringLiteral("مین"), QString()};
    int i = 0;
    double shown = 0;
    for (auto _ : state) {
        g_stage->grid.searchEdit()->setText(steps[i++ % steps.size()]);
        benchmark::DoNotOptimize(g_stage->grid.totalsLabel()->text().size());
        shown += g_stage->grid.visibleRowCount();
    }
    g_stage->grid.setSearchText(QString());
    state.counters["avg_shown"] = state.iterations() ? shown / double(state.iterations()) : 0;
}

void BM_TotalsOnly(benchmark::State& state)
{
    g_stage->grid.setSearchText(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(g_stage->grid.totals().rows);
    state.counters["rows"] = double(g_stage->grid.visibleRowCount());
}

void BM_SortKeys(benchmark::State& state, const char* field)
{
    const int column = g_stage->table.FieldIndex(QString::fromLatin1(field));
    Quillon::ColumnSortKeys keys;
    for (auto _ : state) {
        keys.build(g_stage->table, column);
        benchmark::DoNotOptimize(keys.less(0, 1));
    }
    state.counters["rows"] = double(g_stage->table.RecordCount());
}

} // namespace

BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchKeystrokeWithTotals)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TotalsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SortKeys, names, "personFullName")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SortKeys, dates, "orderShamsiDate")->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Quillon::ConfigureApplication();
    auto stage = std::make_unique<Stage>();
    g_stage = stage.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stage = nullptr;
    return 0;
}
