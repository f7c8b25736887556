// The list grid: column titles and alignment as painted, read-only row selection, record
// numbers, columns fitted to the width, the search box (kaf, yeh and digit forms alike) and
// one model reset per load.
#include <QtTest>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include "app/widgets/DataGrid.h"
#include "app/widgets/ResultTableModel.h"
#include "service/Json.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"
#include "TestSupport.h"

using Quillon::DataGrid;
using Quillon::FoldForSearch;
using Quillon::Json;

namespace {

void declareOrderFields(Quillon::ResultTable& table)
{
    table.AddField(QStringLiteral("personId"), Quillon::FieldKind::LargeInt, QStringLiteral("ش پرسنل"));
    table.AddField(QStringLiteral("personFullName"), Quillon::FieldKind::Text, QStringLiteral("نام پرسنل"), 255);
    table.AddField(QStringLiteral("sazmanName"), Quillon::FieldKind::Text, QStringLiteral("سازمان"), 255);
    table.AddField(QStringLiteral("sumProductPrice"), Quillon::FieldKind::LargeInt, QStringLiteral("مبلغ فاکتور"));
    table.AddField(QStringLiteral("hidden"), Quillon::FieldKind::Boolean, QString());
}

Json order(qint64 id, const char* name, const char* sazman, qint64 price)
{
    return Json{{"personId", id}, {"personFullName", name}, {"sazmanName", sazman}, {"sumProductPrice", price}, {"hidden", true}};
}

// A shown order grid over a table with the order fields; the boolean field is hidden by the
// name given (hiding ignores letter case).
struct OrderGrid {
    Quillon::ResultTable table;
    DataGrid grid;
    OrderGrid(QSize size, const QString& hiddenName = QStringLiteral("hidden"))
    {
        declareOrderFields(table);
        grid.setTable(&table);
        grid.hideField(hiddenName);
        grid.resize(size);
        grid.show();
    }
};

// Names stored with the Persian letters (U+06A9 kaf, U+06CC yeh) and with the Arabic ones,
// digits in ASCII and in Persian.
Json sampleOrders()
{
    Json rows = Json::array();
    rows.push_back(order(7, "کریم یزدانی", "سازمان ۱۲", 1500000));      // Persian kaf and yeh
    rows.push_back(order(8, "كريم ناصري", "سازمان 12", 250));           // Arabic kaf and yeh
    rows.push_back(order(9, "زهرا\u200cسادات موسوی", "بانک", 42));       // zero-width non-joiner
    rows.push_back(order(1234, "Ali Reza", "Bank", 7));
    return rows;
}

// Dark pixels of an image region, split into its left and right halves.
QPair<int, int> inkLeftRight(const QImage& image, const QRect& r)
{
    int left = 0, right = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                (x < r.center().x() ? left : right)++;
    return {left, right};
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void titlesAlignmentAndLook()
    {
        OrderGrid g({900, 400}, QStringLiteral("HIDDEN"));
        Quillon::ResultTable& table = g.table;
        DataGrid& grid = g.grid;
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        // Titles show on an empty grid too.
        QCOMPARE(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام پرسنل"));
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), table);
        QCOMPARE(grid.visibleRowCount(), 4);

        QAbstractItemModel* m = grid.view()->model();
        const QStringList titles{QStringLiteral("ش پرسنل"), QStringLiteral("نام پرسنل"), QStringLiteral("سازمان"),
                                 QStringLiteral("مبلغ فاکتور")};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        QCOMPARE(m->columnCount(), 4); // the hidden field has no column
        for (int r = 0; r < 4; ++r)
            QCOMPARE(m->headerData(r, Qt::Vertical).toInt(), r + 1);
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("1500000")); // plain digits, no grouping

        const auto alignment = [&](int column) { return Qt::Alignment(m->data(m->index(1, column), Qt::TextAlignmentRole).toInt()); };
        QCOMPARE(alignment(0), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        QCOMPARE(alignment(3), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        QCOMPARE(alignment(1) & Qt::AlignAbsolute, Qt::Alignment());

        // As painted in the right-to-left grid: numbers at the left edge of their cells,
        // text at the right edge.
        QTableView* view = grid.view();
        const QImage shot = view->viewport()->grab().toImage();
        const QRect number = view->visualRect(m->index(3, 0)).adjusted(2, 2, -2, -2);
        const QRect name = view->visualRect(m->index(3, 1)).adjusted(2, 2, -2, -2);
        const auto numberInk = inkLeftRight(shot, number);
        const auto nameInk = inkLeftRight(shot, name);
        QVERIFY2(numberInk.first > 0 && numberInk.second == 0, "the number should sit at the left");
        QVERIFY2(nameInk.second > 0 && nameInk.first == 0, "short text should sit at the right");

        // Titles white on dark grey.
        const QImage header = view->horizontalHeader()->grab().toImage();
        const int x = view->horizontalHeader()->sectionViewportPosition(2) + 3;
        QCOMPARE(header.pixelColor(x, 2), QColor(87, 87, 87));

        // Read-only, whole rows, the first row current after a load.
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(2, 1)).center());
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view->selectionModel()->selectedRows().first().row(), 2);
        QCOMPARE(table.CurrentRow(), 2); // the page reads the selected record
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(2, 1)).center());
        QVERIFY(!view->indexWidget(m->index(2, 1)));
        QCOMPARE(table.displayText(2, 1), QStringLiteral("زهرا\u200cسادات موسوی"));
    }

    void narrowGridCutsTheLongestColumnsFirst()
    {
        OrderGrid g({420, 300});
        Quillon::ResultTable& table = g.table;
        DataGrid& grid = g.grid;
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        Json rows = Json::array();
        rows.push_back(order(1234567, "نام و نام خانوادگی بسیار بلند یک خریدار با چند نام میانی", "سازمان", 1500000000));
        Quillon::LoadJsonIntoTable(rows, QString(), table);

        // The numbers are read whole; the long name takes what is left.
        QHeaderView* top = grid.view()->horizontalHeader();
        const QFontMetrics cells(grid.view()->font());
        QAbstractItemModel* m = grid.view()->model();
        for (int c : {0, 3})
            QVERIFY2(top->sectionSize(c) >= cells.horizontalAdvance(m->index(0, c).data().toString()),
                     qPrintable(QString::number(c)));
        QVERIFY(top->sectionSize(1) < cells.horizontalAdvance(m->index(0, 1).data().toString()));
        QVERIFY(top->sectionSize(1) >= top->sectionSize(0));
    }

    void columnsFitTheWidth()
    {
        OrderGrid g({700, 300});
        Quillon::ResultTable& table = g.table;
        DataGrid& grid = g.grid;
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), table);

        QHeaderView* top = grid.view()->horizontalHeader();
        const auto used = [&] {
            int sum = 0;
            for (int c = 0; c < top->count(); ++c)
                if (!top->isSectionHidden(c))
                    sum += top->sectionSize(c);
            return sum;
        };
        QCOMPARE(used(), grid.view()->viewport()->width());
        QVERIFY(top->sectionsMovable());
        QCOMPARE(top->sectionResizeMode(0), QHeaderView::Interactive);

        // The user widens a column: it keeps its width and the others make room.
        const int wider = top->sectionSize(1) + 80;
        top->resizeSection(1, wider);
        QCOMPARE(top->sectionSize(1), wider);
        QCOMPARE(used(), grid.view()->viewport()->width());

        // A moved column keeps working, and the grid follows a change of its own width.
        top->moveSection(0, 3);
        grid.resize(900, 300);
        QTRY_COMPARE(used(), grid.view()->viewport()->width());

        // A load long enough to bring the vertical scroll bar narrows the width to fill.
        Json many = Json::array();
        for (int i = 0; i < 60; ++i)
            many.push_back(order(i, "نام", "سازمان", i));
        Quillon::LoadJsonIntoTable(many, QString(), table);
        QVERIFY(grid.view()->verticalScrollBar()->isVisible());
        QCOMPARE(used(), grid.view()->viewport()->width());
        QCOMPARE(grid.view()->horizontalScrollBar()->maximum(), 0);
    }

    void foldForSearch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("kaf") << QStringLiteral("کتاب") << QStringLiteral("كتاب");
        QTest::newRow("yeh") << QStringLiteral("علی") << QStringLiteral("علي");
        QTest::newRow("alef maksura") << QStringLiteral("موسى") << QStringLiteral("موسی");
        QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۳") << QStringLiteral("1403");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٤٥٦") << QStringLiteral("456");
        QTest::newRow("zero-width non-joiner") << QStringLiteral("می\u200cشود") << QStringLiteral("میشود");
        QTest::newRow("letter case") << QStringLiteral("Bank") << QStringLiteral("bANK");
    }

    void foldForSearch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(FoldForSearch(a), FoldForSearch(b));
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("records"); // record numbers shown, in order

        QTest::newRow("empty shows all") << QString() << QList<int>{1, 2, 3, 4};
        QTest::newRow("blanks show all") << QStringLiteral("   ") << QList<int>{1, 2, 3, 4};
        QTest::newRow("Arabic kaf and yeh find both spellings") << QStringLiteral("كريم") << QList<int>{1, 2};
        QTest::newRow("Persian kaf and yeh find both spellings") << QStringLiteral("کریم") << QList<int>{1, 2};
        QTest::newRow("Persian digits find ASCII digits") << QStringLiteral("۱۲") << QList<int>{1, 2, 4};
        QTest::newRow("ASCII digits find Persian digits") << QStringLiteral("12") << QList<int>{1, 2, 4};
        QTest::newRow("whole-number column") << QStringLiteral("1500000") << QList<int>{1};
        QTest::newRow("every term must occur") << QStringLiteral("کریم ۲۵۰") << QList<int>{2};
        QTest::newRow("terms in different cells") << QStringLiteral("ali bank") << QList<int>{4};
        QTest::newRow("without the non-joiner") << QStringLiteral("زهراسادات") << QList<int>{3};
        QTest::newRow("no match") << QStringLiteral("ناموجود") << QList<int>{};
        QTest::newRow("hidden column not searched") << QStringLiteral("True") << QList<int>{};
    }

    void searchFilters()
    {
        QFETCH(QString, search);
        QFETCH(QList<int>, records);
        Quillon::ResultTable table;
        declareOrderFields(table);
        DataGrid grid;
        grid.setTable(&table);
        grid.hideField(QStringLiteral("hidden"));
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), table);

        grid.searchEdit()->setText(search);
        QList<int> shown;
        for (int r = 0; r < grid.visibleRowCount(); ++r) {
            shown.append(grid.recordOfRow(r) + 1);
            // The row header numbers the rows shown from the top.
            QCOMPARE(grid.view()->model()->headerData(r, Qt::Vertical).toInt(), r + 1);
        }
        QCOMPARE(shown, records);

        // The filter stays on through the next load.
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), table);
        QCOMPARE(grid.visibleRowCount(), records.size());
        grid.searchEdit()->clear();
        QCOMPARE(grid.visibleRowCount(), 4);
    }

    void ctrlFAndTyping()
    {
        Quillon::ResultTable table;
        declareOrderFields(table);
        QWidget window;
        auto* other = new QLineEdit(&window);
        auto* grid = new DataGrid(&window);
        grid->move(0, 40);
        grid->resize(600, 300);
        grid->setTable(&table);
        Quillon::LoadJsonIntoTable(sampleOrders(), QString(), table);
        window.resize(600, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(grid->searchEdit()->hasFocus());
        QTest::keyClicks(grid->searchEdit(), QStringLiteral("123"));
        QCOMPARE(grid->visibleRowCount(), 1);
        QCOMPARE(grid->recordOfRow(0), 3);
        // Down goes from the search box into the rows.
        QTest::keyClick(grid->searchEdit(), Qt::Key_Down);
        QVERIFY(grid->view()->hasFocus());
    }

    // A load of a thousand records reaches the view as one model reset and one repaint, with
    // no per-row signals.
    void oneResetPerLoad()
    {
        Quillon::ResultTable table;
        declareOrderFields(table);
        DataGrid grid;
        grid.setTable(&table);
        grid.resize(800, 500);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        Json rows = Json::array();
        for (int i = 0; i < 1000; ++i)
            rows.push_back(order(i, i % 2 ? "کریم" : "علی", "سازمان", i * 1000));

        QAbstractItemModel* m = grid.view()->model();
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        QSignalSpy layout(m, &QAbstractItemModel::layoutChanged);

        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        QTest::qWait(50); // let the first showing settle
        grid.view()->viewport()->installEventFilter(&counter);

        Quillon::LoadJsonIntoTable(rows, QString(), table);
        QTest::qWait(50); // late repaints (delayed layouts, timers) would show up here

        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(counter.paints, 1);
        QCOMPARE(grid.visibleRowCount(), 1000);
        QCOMPARE(m->headerData(999, Qt::Vertical).toInt(), 1000);

        // Filtering a thousand records by a folded term.
        grid.searchEdit()->setText(QStringLiteral("كريم"));
        QCOMPARE(grid.visibleRowCount(), 500);

        // Closing the table (as before a request) empties the grid.
        table.Close();
        QCOMPARE(grid.visibleRowCount(), 0);
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
