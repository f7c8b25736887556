// What every list grid offers beyond showing rows: the date presets, sorting by a column title,
// the totals strip, export to XLSX and CSV (read back with Python: openpyxl and the csv
// module) and the column layout and last range remembered per user.
#include <QtTest>

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "app/widgets/DataGrid.h"
#include "app/widgets/ActionButton.h"
#include "app/widgets/DatePresetButton.h"
#include "app/export/GridExport.h"
#include "app/export/ListPreferences.h"
#include "core/SafeSave.h"
#include "app/SaveFileDialog.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/DatePresets.h"
#include "service/Json.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"
#include "ChildProcess.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

using Quillon::DataGrid;
using Quillon::Json;
using SolarUtl::DatePreset;
using SolarUtl::SolarRange;
using namespace QuillonTest;

namespace {

void declareFields(Quillon::ResultTable& table)
{
    table.AddField(QStringLiteral("personId"), Quillon::FieldKind::LargeInt, QStringLiteral("ش پرسنل"));
    table.AddField(QStringLiteral("personFullName"), Quillon::FieldKind::Text, QStringLiteral("نام پرسنل"), 255);
    table.AddField(QStringLiteral("orderShamsiDate"), Quillon::FieldKind::Text, QStringLiteral("تاریخ سفارش"), 255);
    table.AddField(QStringLiteral("sumProductPrice"), Quillon::FieldKind::LargeInt, QStringLiteral("مبلغ فاکتور"));
    table.AddField(QStringLiteral("payInShop"), Quillon::FieldKind::LargeInt, QStringLiteral("پرداخت در محل"));
    table.AddField(QStringLiteral("secret"), Quillon::FieldKind::Text, QStringLiteral("پنهان"), 255);
}

Json order(qint64 id, const char* name, const char* date, Json price, qint64 paid)
{
    return Json{{"personId", id},    {"personFullName", name}, {"orderShamsiDate", date},
                {"sumProductPrice", price}, {"payInShop", paid}, {"secret", "x"}};
}

// Answer order on purpose unlike any sorted order. Names with the Arabic and the Persian kaf
// and yeh, dates across a year end and with one-digit parts, an amount that is null.
Json sampleOrders()
{
    Json rows = Json::array();
    rows.push_back(order(30, "یاسر کاظمی", "1404/01/01", 250, 100));
    rows.push_back(order(4, "كريم ناصري", "1403/12/30", 1500000, 0));       // Arabic kaf and yeh
    rows.push_back(order(1200, "احمد نیکپور", "1403/9/5", 42, 42));
    rows.push_back(order(7, "کریم ناصری", "1402/12/29", nullptr, 7));       // Persian kaf and yeh
    rows.push_back(order(55, "زهرا موسوی", "1403/10/01", 9000000000LL, 1));
    return rows;
}

struct Grid {
    Quillon::ResultTable table;
    DataGrid grid;
    explicit Grid(const Json& rows = sampleOrders())
    {
        declareFields(table);
        grid.setTable(&table);
        grid.hideField(QStringLiteral("secret"));
        grid.setAmountFields({QStringLiteral("sumProductPrice"), QStringLiteral("payInShop")});
        grid.setExportName(QStringLiteral("لیست سفارشات رزرو و غیر قطعی"), [] { return QStringLiteral("1403-01-01 تا 1403-12-30"); });
        grid.resize(900, 400);
        grid.show();
        Quillon::LoadJsonIntoTable(rows, QString(), table);
    }
    QTableView* view() const { return grid.view(); }
    // The cells of one column as shown, top down.
    QStringList column(int logical) const
    {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            cells << view()->model()->index(r, logical).data().toString();
        return cells;
    }
    // Every shown row as the view shows it, columns in their visual order.
    QList<QStringList> shownRows(bool withTitles) const
    {
        const QAbstractItemModel* m = view()->model();
        const QHeaderView* top = view()->horizontalHeader();
        QList<QStringList> rows;
        if (withTitles) {
            QStringList titles;
            for (int v = 0; v < top->count(); ++v)
                titles << m->headerData(top->logicalIndex(v), Qt::Horizontal).toString();
            rows << titles;
        }
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int v = 0; v < top->count(); ++v)
                cells << m->index(r, top->logicalIndex(v)).data().toString();
            rows << cells;
        }
        return rows;
    }
    void clickTitle(int logical)
    {
        QHeaderView* top = view()->horizontalHeader();
        const QPoint at(top->sectionViewportPosition(logical) + top->sectionSize(logical) / 2, top->height() / 2);
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList rowNumbers() const
    {
        QStringList numbers;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            numbers << view()->model()->headerData(r, Qt::Vertical).toString();
        return numbers;
    }
};

#ifdef Q_OS_WIN
// The Linux path of a file of the Windows side, by Wine's own translation.
QString unixPathOf(const QString& path)
{
    using ToUnix = char* (*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return {};
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    char* unix = toUnix(native.c_str());
    const QString result = unix ? QString::fromUtf8(unix) : QString();
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Under Wine, Debian's interpreter starts through "start /unix", which neither waits for it nor
// hands its output back: the script's output goes to a file, renamed into place once complete.
QByteArray pythonOutput(const QString& script, const QString& file)
{
    const QString dir = QFileInfo(file).absolutePath();
    const QString runner = dir + QStringLiteral("/readback.py");
    const QString output = dir + QStringLiteral("/readback.json");
    QFile::remove(output);
    QFile code(runner);
    if (!code.open(QIODevice::WriteOnly))
        return {};
    code.write(R"(import contextlib, io, json, os, sys, traceback
script = open(sys.argv.pop(1), encoding="utf-8").read()
out = sys.argv.pop()
buf = io.StringIO()
try:
    with contextlib.redirect_stdout(buf):
        exec(compile(script, "<read-back>", "exec"))
except BaseException:
    buf = io.StringIO(json.dumps({"error": traceback.format_exc()}))
with open(out + ".part", "w", encoding="utf-8") as f:
    f.write(buf.getvalue())
os.rename(out + ".part", out)
)");
    code.close();
    QFile body(dir + QStringLiteral("/readback-script.py"));
    if (!body.open(QIODevice::WriteOnly))
        return {};
    body.write(script.toUtf8());
    body.close();
    QuillonTest::RunToEnd(QStringLiteral("start.exe"),
                          {QStringLiteral("/unix"), QStringLiteral("/usr/bin/python3"), unixPathOf(runner),
                           unixPathOf(body.fileName()), unixPathOf(file), unixPathOf(output)});
    if (!QuillonTest::WaitFor([&] { return QFile::exists(output); }, 60000))
        return {};
    QFile answer(output);
    return answer.open(QIODevice::ReadOnly) ? answer.readAll() : QByteArray();
}
#else
QByteArray pythonOutput(const QString& script, const QString& file)
{
    QByteArray output;
    if (QuillonTest::RunToEnd(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file}, 60000, &output) != 0)
        return {}; // its error is on the test's own standard error
    return output;
}
#endif

// Runs a Python script of Debian's interpreter (which has openpyxl) on `file` and parses its
// JSON output.
Json runPython(const QString& script, const QString& file)
{
    const Json read = Json::parse(pythonOutput(script, file).toStdString(), nullptr, false);
    if (read.is_object() && read.contains("error"))
        qWarning("python: %s", read["error"].get<std::string>().c_str());
    return read;
}

// count orders, each name its own, so the workbook's shared texts grow with the rows.
Json manyOrders(int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"personId", i}, {"personFullName", "مشتری شماره " + std::to_string(i)},
                            {"orderShamsiDate", "1403/01/01"}, {"sumProductPrice", 1000 + i}, {"payInShop", i},
                            {"secret", "x"}});
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<QStringList> rowsOf(const Json& rows)
{
    QList<QStringList> out;
    for (const auto& row : rows) {
        QStringList cells;
        for (const auto& cell : row)
            cells << QString::fromStdString(cell.get<std::string>());
        out << cells;
    }
    return out;
}

const QString kReadXlsx = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def text(v):
    return "" if v is None else str(v)
rows = [[text(c.value) for c in row] for row in ws.iter_rows()]
body = list(ws.iter_rows(min_row=2))
print(json.dumps({
    "rows": rows,
    "title": ws.title,
    "rtl": bool(ws.sheet_view.rightToLeft),
    "headerBold": all(c.font.b for c in ws[1]),
    "types": [[c.data_type for c in row] for row in body],
    "formats": [[c.number_format for c in row] for row in body],
}, ensure_ascii=False))
)");

const QString kReadCsv = QStringLiteral(R"(
import csv, io, json, sys
data = open(sys.argv[1], "rb").read()
rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
print(json.dumps({"bom": data.startswith(b"\xef\xbb\xbf"), "crlf": b"\r\n" in data, "rows": rows}, ensure_ascii=False))
)");

const QString kLargestPart = QStringLiteral(R"(
import json, sys, zipfile
print(json.dumps({"largest": max(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist())}))
)");

// Exports the grid's shown rows to an XLSX file at `path` and reads it back with openpyxl; a
// failed export comes back as {"exportError": its message}.
Json exportedXlsx(const DataGrid& grid, const QString& path)
{
    const auto result = Quillon::WriteShownRows(grid, path, Quillon::SheetFormat::Xlsx);
    if (!result.ok)
        return Json{{"exportError", result.error.toStdString()}};
    return runPython(kReadXlsx, path);
}

} // namespace

class TestListTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempSettingsHome>();
        m_locale = std::make_unique<LocalePin>(QLocale(QLocale::German, QLocale::Germany)); // "." groups
    }
    void cleanupTestCase()
    {
        Quillon::SetSaveFileChooser({});
        Quillon::SolarDatePicker::SetTodaySource({});
        m_locale.reset();
        m_home.reset();
    }

    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DatePreset>("preset");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // 1 Farvardin 1403 is Wednesday 20 March 2024; 1402 is not leap (Esfand has 29 days).
        const QDate farvardin1(2024, 3, 20);
        QTest::newRow("1 Farvardin: today") << farvardin1 << DatePreset::Today << u"1403/01/01"_qs << u"1403/01/01"_qs;
        QTest::newRow("1 Farvardin: yesterday") << farvardin1 << DatePreset::Yesterday << u"1402/12/29"_qs << u"1402/12/29"_qs;
        QTest::newRow("1 Farvardin: this week") << farvardin1 << DatePreset::ThisWeek << u"1402/12/26"_qs << u"1403/01/03"_qs;
        QTest::newRow("1 Farvardin: this month") << farvardin1 << DatePreset::ThisMonth << u"1403/01/01"_qs << u"1403/01/31"_qs;
        QTest::newRow("1 Farvardin: last month") << farvardin1 << DatePreset::LastMonth << u"1402/12/01"_qs << u"1402/12/29"_qs;
        // 1403 is leap: 30 Esfand 1403 is Thursday 20 March 2025.
        const QDate esfand30(2025, 3, 20);
        QTest::newRow("30 Esfand: today") << esfand30 << DatePreset::Today << u"1403/12/30"_qs << u"1403/12/30"_qs;
        QTest::newRow("30 Esfand: yesterday") << esfand30 << DatePreset::Yesterday << u"1403/12/29"_qs << u"1403/12/29"_qs;
        QTest::newRow("30 Esfand: this week") << esfand30 << DatePreset::ThisWeek << u"1403/12/25"_qs << u"1404/01/01"_qs;
        QTest::newRow("30 Esfand: this month") << esfand30 << DatePreset::ThisMonth << u"1403/12/01"_qs << u"1403/12/30"_qs;
        QTest::newRow("30 Esfand: last month") << esfand30 << DatePreset::LastMonth << u"1403/11/01"_qs << u"1403/11/30"_qs;
        // The day after: last month is the leap Esfand; Saturday itself starts its week.
        QTest::newRow("1 Farvardin 1404: last month") << QDate(2025, 3, 21) << DatePreset::LastMonth << u"1403/12/01"_qs << u"1403/12/30"_qs;
        QTest::newRow("a Saturday: this week") << QDate(2025, 3, 15) << DatePreset::ThisWeek << u"1403/12/25"_qs << u"1404/01/01"_qs;
        QTest::newRow("a Friday: this week") << QDate(2025, 3, 21) << DatePreset::ThisWeek << u"1403/12/25"_qs << u"1404/01/01"_qs;
        QTest::newRow("no Solar date") << QDate() << DatePreset::Today << u""_qs << u""_qs;
    }
    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(DatePreset, preset);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(SolarUtl::PresetRange(preset, today), (SolarRange{from, to}));
    }

    // The menu beside the pickers fills both and runs the filter; the range filtered by is
    // remembered for the list and offered again, also to a new page.
    void presetMenuAndLastRange()
    {
        Quillon::SolarDatePicker::SetTodaySource([] { return QDate(2025, 3, 20); });
        QWidget page;
        auto* from = new Quillon::SolarDatePicker(&page);
        auto* to = new Quillon::SolarDatePicker(&page);
        QAction filter(&page);
        QStringList filtered;
        connect(&filter, &QAction::triggered, &page, [&] { filtered << from->text() + QLatin1Char('-') + to->text(); });
        auto* button = new Quillon::DatePresetButton(from, to, &filter, QStringLiteral("PresetList"), &page);
        QVERIFY(!button->lastRangeAction()->isEnabled());

        const QList<QAction*> entries = button->menu()->actions();
        QCOMPARE(entries.at(3)->text(), QStringLiteral("این ماه"));
        entries.at(3)->trigger();
        QCOMPARE(filtered, QStringList{QStringLiteral("1403/12/01-1403/12/30")});

        // Typed by hand, then filtered: that is the range a later page offers.
        from->setText(QStringLiteral("1403/11/05"));
        to->setText(QString());
        filter.trigger();
        QCOMPARE(Quillon::LoadLastRange(QStringLiteral("PresetList")), (SolarRange{QStringLiteral("1403/11/05"), QString()}));

        QWidget later;
        auto* from2 = new Quillon::SolarDatePicker(&later);
        auto* to2 = new Quillon::SolarDatePicker(&later);
        QAction filter2(&later);
        auto* button2 = new Quillon::DatePresetButton(from2, to2, &filter2, QStringLiteral("PresetList"), &later);
        QVERIFY(button2->lastRangeAction()->isEnabled());
        button2->lastRangeAction()->trigger();
        QCOMPARE(from2->text(), QStringLiteral("1403/11/05"));
        QCOMPARE(to2->text(), QString());
        Quillon::SolarDatePicker::SetTodaySource({});
    }

    // Title clicks: ascending, descending, then the answer's order again; the row header counts
    // 1..n in every order.
    void sortByTitleClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("Solar dates across a year end")
            << 2 << QStringList{u"1402/12/29"_qs, u"1403/9/5"_qs, u"1403/10/01"_qs, u"1403/12/30"_qs, u"1404/01/01"_qs};
        QTest::newRow("numbers by value")
            << 0 << QStringList{u"4"_qs, u"7"_qs, u"30"_qs, u"55"_qs, u"1200"_qs};
        QTest::newRow("amounts by value, empty first")
            << 3 << QStringList{u""_qs, u"42"_qs, u"250"_qs, u"1500000"_qs, u"9000000000"_qs};
        // Both spellings of one name sort as one and keep their answer order.
        QTest::newRow("Persian collation, kaf and yeh alike")
            << 1 << QStringList{u"احمد نیکپور"_qs, u"زهرا موسوی"_qs, u"كريم ناصري"_qs, u"کریم ناصری"_qs, u"یاسر کاظمی"_qs};
    }
    void sortByTitleClicks()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        Grid g;
        const QStringList answer = g.column(column);
        const QStringList numbers{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs};
        g.clickTitle(column);
        QCOMPARE(g.column(column), ascending);
        QCOMPARE(g.rowNumbers(), numbers);
        g.clickTitle(column);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        if (column != 1)   // equal names keep their order both ways
            QCOMPARE(g.column(column), descending);
        QCOMPARE(g.rowNumbers(), numbers);
        g.clickTitle(column);
        QCOMPARE(g.column(column), answer);

        // A sort stays through a search and a new load.
        g.clickTitle(column);
        g.grid.setSearchText(QStringLiteral("1403"));
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), g.table);
        QStringList expected;
        for (int r = 0; r < 5; ++r)
            if (g.table.displayText(r, 2).startsWith(QStringLiteral("1403")))
                expected << g.table.displayText(r, column);
        QStringList sortedExpected;
        for (const QString& cell : ascending)
            if (expected.contains(cell))
                sortedExpected << cell;
        QCOMPARE(g.column(column), sortedExpected);
        QCOMPARE(g.rowNumbers(), numbers.mid(0, 3));
    }

    // The selected row stays selected, and the table's current record, through a search that
    // keeps it and through a sort; a search that hides it moves the selection to the first row.
    void selectionSurvivesSearchAndSort()
    {
        Grid g;
        QTableView* view = g.view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
        QCOMPARE(g.table.CurrentRow(), 2);
        g.grid.setSearchText(QStringLiteral("1403"));
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(g.grid.recordOfRow(view->selectionModel()->selectedRows().first().row()), 2);
        QCOMPARE(g.grid.recordOfRow(view->currentIndex().row()), 2);
        g.clickTitle(3);
        QCOMPARE(g.grid.recordOfRow(view->currentIndex().row()), 2);
        QCOMPARE(g.table.CurrentRow(), 2);
        // A search that hides it: the first row shown becomes the current record.
        g.grid.setSearchText(QStringLiteral("1404"));
        QCOMPARE(g.grid.visibleRowCount(), 1);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(g.table.CurrentRow(), 0);
    }

    // The strip counts and sums the rows shown, at once after every search keystroke, amounts
    // in the order of their columns; a null amount counts as nothing.
    void totalsFollowTheSearch()
    {
        Grid g;
        QLabel* strip = g.grid.totalsLabel();
        QCOMPARE(strip->text(), QStringLiteral("تعداد ردیف: 5     مبلغ فاکتور: 9.001.500.292     پرداخت در محل: 150"));
        // Typed: the search matches both spellings of the name.
        g.grid.searchEdit()->setFocus();
        QTest::sendKeyEvent(QTest::Click, g.grid.searchEdit(), Qt::Key_unknown, QStringLiteral("ک"), {});
        QTest::sendKeyEvent(QTest::Click, g.grid.searchEdit(), Qt::Key_unknown, QStringLiteral("ر"), {});
        QCOMPARE(g.grid.visibleRowCount(), 2);
        QCOMPARE(strip->text(), QStringLiteral("تعداد ردیف: 2     مبلغ فاکتور: 1.500.000     پرداخت در محل: 7"));

        // A moved column moves its sum; no row leaves the sums at zero.
        QHeaderView* top = g.view()->horizontalHeader();
        top->moveSection(top->visualIndex(4), 0);
        QCOMPARE(strip->text(), QStringLiteral("تعداد ردیف: 2     پرداخت در محل: 7     مبلغ فاکتور: 1.500.000"));
        g.grid.setSearchText(QStringLiteral("ناموجود"));
        QCOMPARE(strip->text(), QStringLiteral("تعداد ردیف: 0     پرداخت در محل: 0     مبلغ فاکتور: 0"));

        // Sums beyond 64 bits stay exact.
        Json huge = Json::array();
        for (int i = 0; i < 3; ++i)
            huge.push_back(order(i, "a", "1403/01/01", std::numeric_limits<qint64>::max(), -5));
        g.grid.setSearchText(QString());
        Quillon::LoadJsonIntoTable(huge, QString(), g.table);
        QCOMPARE(strip->text(), QStringLiteral("تعداد ردیف: 3     پرداخت در محل: -15     مبلغ فاکتور: 27.670.116.110.564.327.421"));
    }

    // The XLSX file holds the rows the grid shows after a search and a column move, in that
    // column order, hidden columns left out; amounts are grouped numbers, ids plain numbers,
    // dates text, the sheet right to left under a bold title row.
    void xlsxEqualsTheShownRows()
    {
        Grid g;
        g.grid.setSearchText(QStringLiteral("1403"));
        QHeaderView* top = g.view()->horizontalHeader();
        top->moveSection(top->visualIndex(3), 0);   // amount first
        g.clickTitle(2);                             // by date
        QCOMPARE(g.grid.visibleRowCount(), 3);

        QTemporaryDir dir;
        const Json read = exportedXlsx(g.grid, dir.filePath(QStringLiteral("خروجی.xlsx")));
        QVERIFY2(read.is_object() && !read.contains("exportError"), read.dump().c_str());
        QCOMPARE(rowsOf(read["rows"]), g.shownRows(true));
        QCOMPARE(QString::fromStdString(read["title"]), QStringLiteral("لیست سفارشات رزرو و غیر قطعی"));
        QVERIFY(read["rtl"].get<bool>());
        QVERIFY(read["headerBold"].get<bool>());
        // Columns now: amount, id, name, date, paid.
        const Json& types = read["types"][0];
        const Json& formats = read["formats"][0];
        QCOMPARE(QString::fromStdString(types[0]), QStringLiteral("n"));
        QCOMPARE(QString::fromStdString(formats[0]), QStringLiteral("#,##0"));
        QCOMPARE(QString::fromStdString(types[1]), QStringLiteral("n"));
        QCOMPARE(QString::fromStdString(formats[1]), QStringLiteral("0"));
        QCOMPARE(QString::fromStdString(types[3]), QStringLiteral("s"));
        QCOMPARE(QString::fromStdString(formats[4]), QStringLiteral("#,##0"));
    }

    // The workbook is first built in the temporary folder, which on Windows lies under the
    // user's name: a folder named in Persian must do as well.
    void xlsxBuiltUnderAPersianTemporaryFolder()
    {
        Grid g;
        QTemporaryDir outer;
        const QString persian = outer.filePath(QStringLiteral("کاربر علی"));
        QVERIFY(QDir().mkpath(persian));
        const QString before = QDir::tempPath();
        const auto setTemp = [](const QString& folder) {
#ifdef Q_OS_WIN
            SetEnvironmentVariableW(L"TMP", QDir::toNativeSeparators(folder).toStdWString().c_str());
#else
            qputenv("TMPDIR", folder.toUtf8());
#endif
        };
        setTemp(persian);
        const auto restore = qScopeGuard([&] { setTemp(before); });
        QCOMPARE(QDir::tempPath(), QDir::fromNativeSeparators(persian));

        const Json read = exportedXlsx(g.grid, outer.filePath(QStringLiteral("rows.xlsx")));
        QVERIFY2(read.is_object() && !read.contains("exportError"), read.dump().c_str());
        QCOMPARE(rowsOf(read["rows"]), g.shownRows(true));
        QVERIFY(QDir(persian).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());   // nothing left behind
    }

    // The CSV starts with the byte order mark and reads back as the shown rows, text with
    // commas, quotes and line breaks included; a text a spreadsheet would run as a formula
    // is kept as text.
    void csvRoundTrips()
    {
        Json rows = sampleOrders();
        rows.push_back(order(8, "علی, \"رضا\"\nدوم", "1403/01/02", 5, 5));
        rows.push_back(order(9, "=HYPERLINK(\"http://x\")", "1403/01/03", 6, 6));
        Grid g(rows);
        QHeaderView* top = g.view()->horizontalHeader();
        top->moveSection(top->visualIndex(1), 4);   // name last
        g.grid.setSearchText(QStringLiteral("1403"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.csv"));
        const auto result = Quillon::WriteShownRows(g.grid, path, Quillon::SheetFormat::Csv);
        QVERIFY2(result.ok, qPrintable(result.error));
        const Json read = runPython(kReadCsv, path);
        QVERIFY(read.is_object());
        QVERIFY(read["bom"].get<bool>());
        QVERIFY(read["crlf"].get<bool>());
        QList<QStringList> expected = g.shownRows(true);
        QCOMPARE(expected.last().last(), QStringLiteral("=HYPERLINK(\"http://x\")"));
        expected.last().last().prepend(u'\'');
        QCOMPARE(rowsOf(read["rows"]), expected);
    }

    // The export command: a suggested name from the list and its range, the file written, the
    // user told where it went; a folder that cannot be written ends in a Persian message and
    // no file; an empty grid is not exported.
    void exportCommand()
    {
        Grid g;
        QTemporaryDir dir;
        QStringList suggested;
        QString chosen = dir.filePath(QStringLiteral("orders"));
        Quillon::SetSaveFileChooser([&](QWidget*, const QString& path, Quillon::SheetFormat) {
            suggested << QFileInfo(path).fileName();
            return chosen;
        });
        DialogAnswerer answerer;
        answerer.answer(QStringLiteral("bitbtn1"));
        g.grid.exportCsvAction()->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(suggested.last(), QStringLiteral("لیست سفارشات رزرو و غیر قطعی 1403-01-01 تا 1403-12-30.csv"));
        QVERIFY(QFileInfo::exists(chosen + QStringLiteral(".csv")));   // the extension is added
        QCOMPARE(answerer.answered().last().kind, QStringLiteral("Information"));
        QCOMPARE(answerer.answered().last().message,
                 QStringLiteral("5 ردیف در فایل «%1» ذخیره شد.").arg(Quillon::ShownPath(chosen + QStringLiteral(".csv"))));
        // The path stays left to right inside the Persian sentence (between U+2066 and U+2069);
        // without it the leading slash or drive letter moves to the other end of the path.
        QVERIFY(answerer.answered().last().message.contains(
            QChar(0x2066) + QDir::toNativeSeparators(chosen + QStringLiteral(".csv")) + QChar(0x2069)));
        // The next export starts in that folder.
        QCOMPARE(Quillon::LoadExportFolder(), dir.path());

        chosen = dir.filePath(QStringLiteral("missing/folder/orders.xlsx"));
        answerer.answer(QStringLiteral("bitbtn1"));
        g.grid.exportXlsxAction()->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.answered().last().kind, QStringLiteral("Error"));
        QCOMPARE(answerer.answered().last().message,
                 QStringLiteral("فایل «%1» ساخته نشد؛ شاید پوشه آن وجود ندارد یا اجازه نوشتن در آن نیست.")
                     .arg(Quillon::ShownPath(chosen)));
        QVERIFY(!QFileInfo::exists(chosen));

        g.grid.setSearchText(QStringLiteral("ناموجود"));
        const int asked = suggested.size();
        answerer.answer(QStringLiteral("bitbtn1"));
        g.grid.exportXlsxAction()->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.answered().last().message, QStringLiteral("ردیفی برای خروجی گرفتن در جدول نیست."));
        QCOMPARE(suggested.size(), asked);
        QCOMPARE(answerer.unexpected(), 0);

        // The export entries are the grid's context menu, which a page may extend.
        QCOMPARE(g.view()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(g.view()->actions().contains(g.grid.exportXlsxAction()));
        Quillon::SetSaveFileChooser({});
    }

    // A disk that fills up while a list is saved: the save fails with its message, the file of
    // that name stays byte for byte and nothing is left beside it; with room again the same save
    // replaces it. In the first case libxlsxwriter itself notices nothing: the sheet's part,
    // written through a working file, outgrows the limit while the finished file fits under it.
    void fullDiskKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("fileFits");   // whether the whole file is smaller than the limit
        QTest::newRow("xlsx, a part over the limit") << int(Quillon::SheetFormat::Xlsx) << true;
        QTest::newRow("xlsx, the file over the limit") << int(Quillon::SheetFormat::Xlsx) << false;
        QTest::newRow("csv") << int(Quillon::SheetFormat::Csv) << false;
    }
    void fullDiskKeepsThePreviousFile()
    {
#ifndef Q_OS_LINUX
        QSKIP("the full disk is played by a file size limit (RLIMIT_FSIZE), which only Linux has here");
#else
        QFETCH(int, format);
        QFETCH(bool, fileFits);
        const auto sheetFormat = Quillon::SheetFormat(format);
        const bool xlsx = sheetFormat == Quillon::SheetFormat::Xlsx;
        const QString extension = xlsx ? u".xlsx"_qs : u".csv"_qs;
        Grid g(manyOrders(6000));
        QTemporaryDir dir;
        const QString whole = dir.filePath(u"whole"_qs + extension);
        QVERIFY(Quillon::WriteShownRows(g.grid, whole, sheetFormat).ok);
        const qint64 wholeSize = QFileInfo(whole).size();
        const qint64 limit = fileFits ? 200 * 1024 : wholeSize / 2;
        QCOMPARE(wholeSize < limit, fileFits);
        if (fileFits)
            QVERIFY(runPython(kLargestPart, whole)["largest"].get<qint64>() > limit);

        const QString target = dir.filePath(u"orders"_qs + extension);
        const QByteArray previous("the previous export\r\n");
        QVERIFY(writeFile(target, previous));
        Quillon::SheetWriteResult result;
        {
            QuillonTest::FileSizeLimit full{quint64(limit)};
            QVERIFY(full.isActive());
            result = Quillon::WriteShownRows(g.grid, target, sheetFormat);
        }
        QVERIFY(!result.ok);
        const QString failed = u"نوشتن فایل «%1» به پایان نرسید؛ شاید جای خالی دیسک تمام شده است.\r"_qs.arg(Quillon::ShownPath(target));
        QVERIFY2(result.error.startsWith(failed), qPrintable(result.error));
        QVERIFY2(result.error.endsWith(u"\rفایل قبلی با همین نام دست‌نخورده ماند."_qs), qPrintable(result.error));
        QCOMPARE(fileBytes(target), previous);
        QCOMPARE(FolderEntries(dir.path()), (QStringList{u"orders"_qs + extension, u"whole"_qs + extension}));

        const auto again = Quillon::WriteShownRows(g.grid, target, sheetFormat);
        QVERIFY2(again.ok, qPrintable(again.error));
        if (xlsx)
            QCOMPARE(rowsOf(runPython(kReadXlsx, target)["rows"]).size(), 6001);
        else
            QCOMPARE(fileBytes(target), fileBytes(whole));
        QCOMPARE(FolderEntries(dir.path()), (QStringList{u"orders"_qs + extension, u"whole"_qs + extension}));
#endif
    }

    // What a file cannot hold is changed visibly and said in the export's message: a text longer
    // than a spreadsheet cell's 32767 characters is cut to them, ending in "…" (a character
    // outside the basic plane is never split), and a NUL character is dropped. CSV has no length
    // limit: long texts stay whole there.
    void longAndNulTextsAreSaid_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << int(Quillon::SheetFormat::Xlsx);
        QTest::newRow("csv") << int(Quillon::SheetFormat::Csv);
    }
    void longAndNulTextsAreSaid()
    {
        QFETCH(int, format);
        const auto sheetFormat = Quillon::SheetFormat(format);
        const bool xlsx = sheetFormat == Quillon::SheetFormat::Xlsx;
        const QString persian = u"سلام"_qs.repeated(10000);                       // 40,000 characters
        const QString clef = u"x"_qs + QString::fromUcs4(U"\U0001D11E").repeated(20000);   // 40,001 units
        const std::string nul("\xd8\xb9\xd9\x84\xdb\x8c\0\xd8\xb1\xd8\xb6\xd8\xa7", 13);       // "علی", NUL, "رضا"
        Json rows = Json::array();
        rows.push_back(Json{{"personId", 1}, {"personFullName", persian.toStdString()}, {"orderShamsiDate", "1403/01/01"},
                            {"sumProductPrice", 10}, {"payInShop", 1}, {"secret", "x"}});
        rows.push_back(Json{{"personId", 2}, {"personFullName", clef.toStdString()}, {"orderShamsiDate", "1403/01/02"},
                            {"sumProductPrice", 20}, {"payInShop", 2}, {"secret", "x"}});
        rows.push_back(Json{{"personId", 3}, {"personFullName", nul}, {"orderShamsiDate", "1403/01/03"},
                            {"sumProductPrice", 30}, {"payInShop", 3}, {"secret", "x"}});
        Grid g(rows);
        QCOMPARE(g.column(1), (QStringList{persian, clef, u"علی"_qs + QChar(u'\0') + u"رضا"_qs}));   // as the grid holds them

        QTemporaryDir dir;
        const QString path = dir.filePath(u"texts"_qs);
        Quillon::SetSaveFileChooser([&](QWidget*, const QString&, Quillon::SheetFormat) { return path; });
        const auto restore = qScopeGuard([] { Quillon::SetSaveFileChooser({}); });
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn1"_qs);
        (xlsx ? g.grid.exportXlsxAction() : g.grid.exportCsvAction())->trigger();
        QTRY_VERIFY(answerer.idle());
        const QString file = path + (xlsx ? u".xlsx"_qs : u".csv"_qs);
        QString expected = u"3 ردیف در فایل «%1» ذخیره شد.\r"_qs.arg(Quillon::ShownPath(file));
        if (xlsx)
            expected += u"متن 2 خانه از 32767 نویسه، بیشترین اندازه یک خانه اکسل، بلندتر بود و کوتاه شد؛ "
                        u"جای بریده‌شده با «…» نشان داده شده است.\r"_qs;
        expected += u"از متن 1 خانه نویسه NUL حذف شد؛ این نویسه در فایل جا نمی‌گیرد."_qs;
        QCOMPARE(answerer.answered().last().message, expected);
        QCOMPARE(answerer.answered().last().kind, u"Warning"_qs);

        const Json read = runPython(xlsx ? kReadXlsx : kReadCsv, file);
        QVERIFY2(read.is_object() && read.contains("rows"), read.dump().c_str());
        QStringList names;
        for (const QStringList& row : rowsOf(read["rows"]).mid(1))
            names << row.value(1);
        if (xlsx)
            QCOMPARE(names, (QStringList{persian.left(32766) + u'…', u"x"_qs + QString::fromUcs4(U"\U0001D11E").repeated(16382) + u'…',
                                         u"علیرضا"_qs}));
        else
            QCOMPARE(names, (QStringList{persian, clef, u"علیرضا"_qs}));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A name typed without its extension in the real save dialog becomes the file with it, and
    // when that file is there already the user is asked first; "no" brings the dialog back and
    // the file stays as it was, "yes" replaces it. A new name is not asked about.
    void replaceAskedForTheFinalName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::newRow("without extension") << u"orders"_qs << true;
        QTest::newRow("with extension") << u"orders.csv"_qs << true;
        QTest::newRow("a new name") << u"others"_qs << false;
    }
    void replaceAskedForTheFinalName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        Grid g;
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"orders.csv"_qs);
        const QByteArray previous("kept\r\n");
        QVERIFY(writeFile(existing, previous));
        const QString file = dir.filePath(Quillon::WithSuffix(typed, u".csv"_qs));
        Quillon::SaveExportFolder(dir.path());   // the dialog opens there
        Quillon::SetSaveFileChooser({});          // the real dialog
        const auto type = [&](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
            QVERIFY(name);
            name->setFocus();
            name->setText(typed);
        };

        DialogAnswerer answerer;
        if (asked) {
            // First "no": the dialog comes back, and is cancelled.
            answerer.answer(u"Enter"_qs, type).answer(u"bitbtn1"_qs).answer(u"Esc"_qs);
            g.grid.exportCsvAction()->trigger();
            QTRY_VERIFY(answerer.idle());
            QCOMPARE(answerer.answered().size(), 3);
            QVERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) == nullptr);
            QCOMPARE(answerer.answered()[1].kind, u"Warning"_qs);
            QCOMPARE(answerer.answered()[1].message, Quillon::ReplaceQuestionText(file));
            QCOMPARE(answerer.answered()[1].message,
                     u"فایلی با نام «%1» از قبل وجود دارد. فایل تازه جای آن را بگیرد؟"_qs.arg(Quillon::ShownPath(file)));
            QCOMPARE(fileBytes(existing), previous);
            // Then "yes".
            answerer.answer(u"Enter"_qs, type).answer(u"bitbtn2"_qs).answer(u"bitbtn1"_qs);
        } else {
            answerer.answer(u"Enter"_qs, type).answer(u"bitbtn1"_qs);
        }
        const int before = answerer.answered().size();
        g.grid.exportCsvAction()->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.answered().size(), before + (asked ? 3 : 2));
        QCOMPARE(answerer.answered().last().message,
                 u"5 ردیف در فایل «%1» ذخیره شد."_qs.arg(Quillon::ShownPath(file)));
        QVERIFY(fileBytes(file).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(fileBytes(existing) == previous, !asked);
        QCOMPARE(FolderEntries(dir.path()), (asked ? QStringList{u"orders.csv"_qs} : QStringList{u"orders.csv"_qs, u"others.csv"_qs}));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Column order and widths come back for the same user and list, not for another user; a
    // load keeps the moved order.
    void layoutRemembered()
    {
        Session().UserName = QStringLiteral("کاربر یک/الف");
        {
            Grid g;
            g.grid.setLayoutKey(QStringLiteral("TestList"));
            QHeaderView* top = g.view()->horizontalHeader();
            top->moveSection(top->visualIndex(3), 0);
            top->resizeSection(1, 300);
            Quillon::LoadJsonIntoTable(sampleOrders(), QString(), g.table);
            QCOMPARE(g.grid.currentLayout().order.first(), QStringLiteral("sumProductPrice"));
        }   // remembered when the grid goes
        const Quillon::ColumnLayout saved = Quillon::LoadColumnLayout(QStringLiteral("TestList"));
        QCOMPARE(saved.order, (QStringList{u"sumProductPrice"_qs, u"personId"_qs, u"personFullName"_qs, u"orderShamsiDate"_qs, u"payInShop"_qs}));
        QVERIFY(saved.widths.value(QStringLiteral("personFullName")) > saved.widths.value(QStringLiteral("personId")));

        {
            Grid g;
            g.grid.setLayoutKey(QStringLiteral("TestList"));
            QCOMPARE(g.grid.currentLayout().order, saved.order);
            // Same grid width: the same widths, give or take the rounding of the fit.
            const auto widths = g.grid.currentLayout().widths;
            for (auto it = saved.widths.cbegin(); it != saved.widths.cend(); ++it)
                QVERIFY2(std::abs(widths.value(it.key()) - it.value()) <= 2, qPrintable(it.key()));
        }
        Session().UserName = QStringLiteral("کاربر دو");
        {
            Grid g;
            g.grid.setLayoutKey(QStringLiteral("TestList"));
            QCOMPARE(g.grid.currentLayout().order.first(), QStringLiteral("personId"));
        }
        Session().UserName.clear();
    }

private:
    std::unique_ptr<TempSettingsHome> m_home;
    std::unique_ptr<LocalePin> m_locale;
};

QTEST_MAIN(TestListTools)
#include "tst_listtools.moc"
