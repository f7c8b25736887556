// Whole periods: the paging of the day report and of the lists' "نمایش همه" against list
// services that behave and that do not (a capped page size, a page number ignored, no end,
// a count larger than what is sent, amounts past 9e18), the progress window's cancel, and
// the strip and export of a list that holds only a part of its rows.
#include "DialogAnswerer.h"
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "app/PageHost.h"
#include "app/Startup.h"
#include "app/PagingProgress.h"
#include "app/export/GridExport.h"
#include "app/widgets/DataGrid.h"
#include "core/PagedFetch.h"
#include "core/PersianNumbers.h"
#include "pages/dayreport/DayReport.h"
#include "pages/dayreport/DayReportDocument.h"
#include "pages/dayreport/DayReportSheets.h"
#include "pages/lists/CashListForm.h"
#include "pages/lists/OrderListForm.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>

using namespace QuillonTest;
using namespace Quillon;

namespace {

const SolarUtl::SolarYmd kDay{1405, 9, 21, true};

// A list service computed from each request: `rows` rows in all, paged by the page and size
// asked for, with the service's faults switched on by the members.
ScriptedAnswer answerOf(int status, const QByteArray& body)
{
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

struct ListService {
    int rows = 0;
    int cap = 0;              // the most rows a page holds, whatever is asked (0: as asked)
    bool ignoresPage = false; // every page is the first
    bool ids = true;          // rows carry "orderId" / "transactionId"
    bool counted = true;      // the answer says "totalCount"
    qint64 countedRows = -1;  // the count it says (-1: the true one)
    bool endless = false;     // every page is full of new rows
    int refusesAbove = 0;     // pages larger than this are refused with 400 (0: none)
    QByteArray amount = "1000";

    ScriptedAnswer answer(const RecordedRequest& r) const
    {
        const bool cash = r.method == "POST";
        if (!r.path.contains("OrderListFilterByData") && !cash)
            return answerOf(200, "[]");
        int page = 1, size = 100;
        if (cash) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            page = body.value(u"page"_qs).toString().toInt();
            size = body.value(u"pageSize"_qs).toString().toInt();
        } else {
            const QUrlQuery query(QString::fromLatin1(r.query));
            page = query.queryItemValue(u"page"_qs).toInt();
            size = query.queryItemValue(u"pageSize"_qs).toInt();
        }
        if (cash)
            return answerOf(200, R"({"data":[],"totalCount":0})");
        if (refusesAbove > 0 && size > refusesAbove)
            return answerOf(400, R"({"message":"pageSize"})");
        const int served = cap > 0 ? std::min(cap, size) : size;
        const qint64 first = qint64(ignoresPage ? 0 : page - 1) * served;
        const qint64 last = endless ? first + served : std::min<qint64>(rows, first + served);
        QByteArray body = "{\"data\":[";
        for (qint64 i = first; i < last; ++i) {
            body += (i > first ? "," : "");
            body += "{";
            if (ids)
                body += "\"orderId\":" + QByteArray::number(i + 1) + ",";
            body += "\"personFullName\":\"x" + QByteArray::number(i) + "\",\"productName\":\"p\",\"sazmanName\":\"s\",\"orderShamsiDate\":\"1405/09/21\","
                    "\"orderTime\":\"10:00\",\"sumProductPrice\":"
                    + amount + ",\"sumMyPrice\":900,\"payInShop\":100,\"notPayInShop\":0}";
        }
        body += "]";
        if (counted)
            body += ",\"totalCount\":" + QByteArray::number(countedRows >= 0 ? countedRows : qint64(rows));
        return answerOf(200, body + "}");
    }
};
} // namespace
Q_DECLARE_METATYPE(ListService)

namespace {

struct Served {
    ScriptedServer server;
    explicit Served(const ListService& service, int delayMs = 0)
    {
        server.setResponder([service, delayMs](const RecordedRequest& r) {
            ScriptedAnswer a = service.answer(r);
            a.delayMs = delayMs;
            return a;
        });
        ResetSession();
        Session().BaseUrl = server.baseUrl();
        Session().AccessToken = u"tok"_qs;
        Session().TodayDate = u"1405/09/21"_qs;
    }
    int orderRequests() const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.method == "GET" ? 1 : 0;
        return n;
    }
};

PagingProgress* progressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PagingProgress*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class PagingTest : public QObject {
    Q_OBJECT
    TempSettingsHome m_home;

private slots:
    void initTestCase() { ConfigureApplication(); }

    // The day report against services good and broken: every row once, and an early stop
    // always marked with its reason.
    void dayReportPaging_data()
    {
        QTest::addColumn<ListService>("service");
        QTest::addColumn<qint64>("maxRows");
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("orderRequests");
        QTest::addColumn<QString>("reason");   // empty: complete
        QTest::addColumn<int>("incompleteRows");

        ListService honest;
        honest.rows = 2500;
        QTest::newRow("large pages honoured, counted") << honest << qint64(-1) << 2500 << 3 << QString() << 0;

        ListService capped;
        capped.rows = 230;
        capped.cap = 50;
        capped.counted = false;
        // 50 a page when 1000 are asked: asked on past each short page, to the empty one.
        QTest::newRow("size capped at 50, uncounted") << capped << qint64(-1) << 230 << 6 << QString() << 0;

        ListService refuses;
        refuses.rows = 250;
        refuses.refusesAbove = 100;
        QTest::newRow("larger pages refused") << refuses << qint64(-1) << 250 << 4 << QString() << 0;

        ListService ignoresNoIds;
        ignoresNoIds.rows = 100;
        ignoresNoIds.ignoresPage = true;
        ignoresNoIds.ids = false;
        ignoresNoIds.counted = false;
        QTest::newRow("page ignored, rows without ids")
            << ignoresNoIds << qint64(-1) << 100 << 2 << PagingTexts::RepeatedPage(2) << 0;

        ListService ignoresIds = ignoresNoIds;
        ignoresIds.ids = true;
        ignoresIds.cap = 100;
        ignoresIds.counted = true;
        ignoresIds.countedRows = 5000;
        QTest::newRow("page ignored, counted more")
            << ignoresIds << qint64(-1) << 100 << 2 << PagingTexts::RepeatedPage(2) << 0;

        ListService endless;
        endless.endless = true;
        endless.counted = false;
        QTest::newRow("never ends") << endless << qint64(3500) << 3500 << 4 << PagingTexts::RowCap(3500) << 0;

        ListService overCounted;
        overCounted.rows = 120;
        overCounted.countedRows = 500;
        QTest::newRow("counts more than it sends")
            << overCounted << qint64(-1) << 120 << 2 << PagingTexts::FewerThanCounted(500, 120) << 0;

        ListService huge;
        huge.rows = 3;
        huge.amount = "9300000000000000000";
        QTest::newRow("amounts past 9e18") << huge << qint64(-1) << 3 << 1 << QString() << 3;
    }
    void dayReportPaging()
    {
        QFETCH(ListService, service);
        QFETCH(qint64, maxRows);
        QFETCH(int, orders);
        QFETCH(int, orderRequests);
        QFETCH(QString, reason);
        QFETCH(int, incompleteRows);
        Served served(service);
        DialogAnswerer answerer;
        const DayReport r = FetchDayReport(kDay, kDay, {maxRows, false});
        QCOMPARE(r.total.orders, orders);
        QCOMPARE(served.orderRequests(), orderRequests);
        QCOMPARE(r.complete, reason.isEmpty());
        if (!reason.isEmpty()) {
            QVERIFY2(r.incompleteReason.contains(reason), qPrintable(r.incompleteReason));
            QVERIFY(DayReportTexts::Incomplete(r).startsWith(u"گزارش ناقص است: "_qs));
        } else {
            QVERIFY(DayReportTexts::Incomplete(r).isEmpty());
        }
        QCOMPARE(r.incompleteRows, incompleteRows);
        if (incompleteRows == 0)
            QCOMPARE(r.total.invoice, qint64(orders) * 1000);
        QCOMPARE(answerer.answered().size(), 0);
    }

    // Cancel in the progress window, pressed while a page's request is in flight, stops the
    // fetch before its next request; the report says it was cancelled.
    void dayReportCancel()
    {
        ListService endless;
        endless.endless = true;
        endless.counted = false;
        Served served(endless, 120);
        QTimer::singleShot(400, [] {
            PagingProgress* p = progressWindow();
            QVERIFY(p);
            QVERIFY(p->bar());
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        });
        const DayReport r = FetchDayReport(kDay, kDay, {-1, true});
        QVERIFY(!r.complete);
        QVERIFY(r.incompleteReason.contains(PagingTexts::Cancelled()));
        QVERIFY2(served.orderRequests() >= 2 && served.orderRequests() <= 6, qPrintable(QString::number(served.orderRequests())));
        QCOMPARE(served.server.requestCount(), served.orderRequests()); // receipts never asked for
        QCOMPARE(r.total.orders, served.orderRequests() * 1000);
        QVERIFY(!progressWindow());
    }

    // A list whose count exceeds its first page says so, and "نمایش همه" loads the rest:
    // totals and exports then cover every row.
    void listShowsAll()
    {
        ListService service;
        service.rows = 1836;
        Served served(service);
        QTabWidget host;
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        PageHost::instance().setArea(&host, sheet);
        DialogAnswerer answerer;
        auto* form = TLib::Show<TOrderListForm>();
        DataGrid* grid = form->DBGrid1;
        QCOMPARE(form->FDMemTable1->RecordCount(), 100);
        QCOMPARE(grid->partialNote(), u"۱۰۰ از ۱٬۸۳۶ ردیف"_qs);
        QVERIFY(grid->totalsLabel()->text().contains(u"۱۰۰ از ۱٬۸۳۶ ردیف"_qs));
        QVERIFY(grid->showAllButton()->isVisibleTo(grid));

        // The export of the part says so in its name and inside.
        QTemporaryDir dir;
        QString suggested;
        SetSaveFileChooser([&](QWidget*, const QString& path, SheetFormat) {
            suggested = path;
            return dir.filePath(u"part.csv"_qs);
        });
        answerer.answer(u"bitbtn1"_qs);
        grid->exportCsvAction()->trigger();
        QVERIFY2(suggested.contains(PartialFileNameMark()), qPrintable(suggested));
        QFile part(dir.filePath(u"part.csv"_qs));
        QVERIFY(part.open(QIODevice::ReadOnly));
        const QString partText = QString::fromUtf8(part.readAll());
        QVERIFY(partText.trimmed().endsWith(u"این فایل فقط بخشی از فهرست را دارد: ۱۰۰ از ۱٬۸۳۶ ردیف"_qs));

        QTest::mouseClick(grid->showAllButton(), Qt::LeftButton);
        QCOMPARE(form->FDMemTable1->RecordCount(), 1836);
        QCOMPARE(grid->partialNote(), QString());
        QVERIFY(!grid->showAllButton()->isVisibleTo(grid));
        QCOMPARE(grid->totals().rows, 1836);
        QString sum = grid->totals().amounts[0].sum;
        sum.remove(QRegularExpression(u"\\D"_qs));
        QCOMPARE(sum, u"1836000"_qs);
        QVERIFY(served.server.requests().last().query.endsWith("page=19&pageSize=100"));

        SetSaveFileChooser([&](QWidget*, const QString& path, SheetFormat) {
            suggested = path;
            return dir.filePath(u"whole.csv"_qs);
        });
        answerer.answer(u"bitbtn1"_qs);
        grid->exportCsvAction()->trigger();
        QVERIFY(!suggested.contains(PartialFileNameMark()));
        SetSaveFileChooser({});
        QCOMPARE(answerer.unexpected(), 0);
        PageHost::instance().setArea(nullptr, nullptr);
    }

    // Lists whose end cannot be trusted: a full page without a count, then a service that
    // repeats its first page. The loading stops with a message and adds nothing twice.
    void listStopsAtRepeatedPage()
    {
        ListService service;
        service.rows = 100;
        service.ignoresPage = true;
        service.counted = false;
        Served served(service);
        QTabWidget host;
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        PageHost::instance().setArea(&host, sheet);
        DialogAnswerer answerer;
        auto* form = TLib::Show<TOrderListForm>();
        DataGrid* grid = form->DBGrid1;
        QCOMPARE(grid->partialNote(), PagingTexts::MoreMayExist(100));
        answerer.answer(u"bitbtn1"_qs);
        QTest::mouseClick(grid->showAllButton(), Qt::LeftButton);
        QCOMPARE(answerer.answered().size(), 1);
        QCOMPARE(answerer.answered()[0].message, PagingTexts::RepeatedPage(2));
        QCOMPARE(form->FDMemTable1->RecordCount(), 100);
        QCOMPARE(grid->partialNote(), PagingTexts::MoreMayExist(100));
        QVERIFY(!grid->showAllButton()->isVisibleTo(grid));

        // A page that is not full is the whole list.
        ListService small;
        small.rows = 40;
        small.counted = false;
        Served other(small);
        form->aRefresh->trigger();
        QCOMPARE(form->FDMemTable1->RecordCount(), 40);
        QCOMPARE(grid->partialNote(), QString());
        QCOMPARE(answerer.unexpected(), 0);
        PageHost::instance().setArea(nullptr, nullptr);
    }

    // The report's tables as a workbook: one sheet each, amounts as numbers, and an incomplete
    // report's reason on every sheet and in the file's comments.
    void dayReportXlsx()
    {
#ifdef Q_OS_WIN
        QSKIP("read back with Debian's Python (openpyxl)");
#endif
        ResultTable orders;
        const char* json = R"([{"orderId":1,"productName":"عینک","sazmanName":"آب","orderTime":"09:00",
            "sumProductPrice":9000000000000000000,"sumMyPrice":800,"payInShop":150,"notPayInShop":50},
            {"orderId":2,"productName":"لنز","sazmanName":"آب","orderTime":"10:00",
            "sumProductPrice":2000,"sumMyPrice":1600,"payInShop":0,"notPayInShop":400}])";
        LoadJsonTextIntoTable(json, QString(), &orders);
        DayReportBuilder builder(kDay, kDay);
        builder.addOrders(orders);
        DayReport report = builder.finish();
        report.complete = false;
        report.incompleteReason = PagingTexts::RowCap(kMaxListedRows);
        QVERIFY(DayReportXlsxName(report).endsWith(PartialFileNameMark()));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"report.xlsx"_qs);
        QVERIFY(WriteXlsx(DayReportSheets(report), path).ok);
        QProcess python;
        python.start(u"/usr/bin/python3"_qs, {u"-c"_qs, uR"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "comments": wb.properties.description,
       "totals": [[c.value for c in r] for r in wb.worksheets[0].iter_rows()],
       "last": [ws.cell(ws.max_row, 1).value for ws in wb.worksheets],
       "products": [[c.value for c in r] for r in wb.worksheets[1].iter_rows(min_row=2, max_row=3)]}
print(json.dumps(out, ensure_ascii=False))
)"_qs, path});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QCOMPARE(read[u"sheets"_qs].toArray().size(), 4);
        const QString mark = DayReportTexts::Incomplete(report);
        QCOMPARE(read[u"comments"_qs].toString(), mark);
        for (const QJsonValue& last : read[u"last"_qs].toArray())
            QCOMPARE(last.toString(), mark);
        const QJsonArray totals = read[u"totals"_qs].toArray();
        QCOMPARE(totals[2].toArray()[0].toString(), DayReportTexts::OrderCount());
        QCOMPARE(totals[2].toArray()[1].toInteger(), 2);
        // A sum past a double's exact range is written as its exact digits.
        QCOMPARE(totals[3].toArray()[1].toString(), u"9000000000000002000"_qs);
        const QJsonArray products = read[u"products"_qs].toArray();
        QCOMPARE(products[0].toArray()[0].toString(), u"عینک"_qs);
        QCOMPARE(products[1].toArray()[2].toInteger(), 2000);
    }

    // The count beside the rows is read from the usual members, and only as a whole number.
    void answerCount_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("count");   // -1: none
        QTest::newRow("totalCount") << QByteArray(R"({"data":[{"a":1}],"totalCount":1836})") << qint64(1836);
        QTest::newRow("after the rows, other case") << QByteArray(R"({"items":[{"a":1}],"TotalRecords":7})") << qint64(7);
        QTest::newRow("a text is no count") << QByteArray(R"({"data":[{"a":1}],"totalCount":"9"})") << qint64(-1);
        QTest::newRow("negative") << QByteArray(R"({"data":[{"a":1}],"total":-4})") << qint64(-1);
        QTest::newRow("a fraction") << QByteArray(R"({"data":[{"a":1}],"count":2.5})") << qint64(-1);
        QTest::newRow("an array answer") << QByteArray(R"([{"a":1}])") << qint64(-1);
        QTest::newRow("the only row") << QByteArray(R"({"a":1,"count":3})") << qint64(-1);
    }
    void answerCount()
    {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, count);
        ResultTable table;
        LoadJsonTextIntoTable(std::string_view(answer.constData(), size_t(answer.size())), QString(), &table);
        QCOMPARE(table.AnswerCount().value_or(-1), count);
        table.Close();
        QVERIFY(!table.AnswerCount());
    }
};

QTEST_MAIN(PagingTest)
#include "tst_paging.moc"
