// The Result table on its own: reading rules, cursor, closing, field lookup, declared and
// calculated fields, and the change notifications a grid model relies on.
#include <QSignalSpy>
#include <QtTest>

#include "service/JsonMapping.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

using Quillon::Json;

namespace {
// Pins the process-wide default locale for one scope and puts the earlier one back on destruction.
// The member saved is default-constructed before the constructor body runs, so it holds the
// default locale in force before setDefault replaces it.
struct LocaleScope {
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    QLocale saved;
};

// The whole text is parsed first, and the parsed value goes to the mapping with an empty array
// field name, so the rows are found from the answer's own shape; every test here loads that way.
void load(Quillon::ResultTable& t, const char* json)
{
    Quillon::LoadJsonIntoTable(Json::parse(json), {}, t);
}
}

class TestResultTable : public QObject {
    Q_OBJECT
private slots:
    void formatValue_data();
    void formatValue();
    void decimalSeparatorFollowsLocale();
    void cursorAndClose();
    void fieldByNameIgnoresCaseAndNamesMissingField();
    void conversions();
    void declaredAndCalculatedFields();
    void oneResetPerLoad();
    void reservationIsCapped();
};

// Kinds travel through the data table as plain ints and are turned back into FieldKind in
// formatValue. The float rows mark where the text changes form: up to 15 significant digits print
// in fixed notation, so 123456789012345.0 stays whole, while 1234567890123456.0 needs 16 and comes
// out rounded to 15 in exponent form with a capital E. A whole-valued float such as 3.0 loses its
// fraction.
void TestResultTable::formatValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int I = int(Quillon::FieldKind::LargeInt), F = int(Quillon::FieldKind::Float), B = int(Quillon::FieldKind::Boolean), T = int(Quillon::FieldKind::Text);
    QTest::newRow("negative whole") << QVariant(qint64(-1234567)) << I << u"-1234567"_qs;
    QTest::newRow("int64 max") << QVariant(qint64(9223372036854775807)) << I << u"9223372036854775807"_qs;
    QTest::newRow("fraction") << QVariant(2.5) << F << u"2.5"_qs;
    QTest::newRow("whole-valued float") << QVariant(3.0) << F << u"3"_qs;
    QTest::newRow("third") << QVariant(1.0 / 3) << F << u"0.333333333333333"_qs;
    QTest::newRow("15 digits") << QVariant(123456789012345.0) << F << u"123456789012345"_qs;
    QTest::newRow("16 digits") << QVariant(1234567890123456.0) << F << u"1.23456789012346E15"_qs;
    QTest::newRow("large") << QVariant(1e20) << F << u"1E20"_qs;
    QTest::newRow("small fixed") << QVariant(0.00001) << F << u"0.00001"_qs;
    QTest::newRow("small sci") << QVariant(-1.5e-7) << F << u"-1.5E-7"_qs;
    QTest::newRow("zero") << QVariant(0.0) << F << u"0"_qs;
    QTest::newRow("true") << QVariant(true) << B << u"True"_qs;
    QTest::newRow("false") << QVariant(false) << B << u"False"_qs;
    // A null value formats as an empty string whatever the kind, whereas the text "null" two rows
    // down is a real value and is printed as it stands.
    QTest::newRow("null text") << QVariant() << T << QString();
    QTest::newRow("null number") << QVariant() << I << QString();
    QTest::newRow("text kept") << QVariant(u"null"_qs) << T << u"null"_qs;
}

void TestResultTable::formatValue()
{
    // Pins the C locale for this test only, so the expected texts with '.' as the decimal
    // separator hold whatever locale the machine runs under.
    LocaleScope pin(QLocale::c());
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QCOMPARE(Quillon::ResultTable::FormatValue(value, Quillon::FieldKind(kind)), text);
}

void TestResultTable::decimalSeparatorFollowsLocale()
{
    // The German locale uses a comma as decimal separator and dots between thousands; the
    // expectations show that FormatValue takes the separator from the default locale, in plain and
    // in exponent form, adds no group separators, and leaves whole numbers as they are.
    LocaleScope pin(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(Quillon::ResultTable::FormatValue(QVariant(1234.5), Quillon::FieldKind::Float), u"1234,5"_qs);   // no grouping
    QCOMPARE(Quillon::ResultTable::FormatValue(QVariant(1.5e20), Quillon::FieldKind::Float), u"1,5E20"_qs);
    QCOMPARE(Quillon::ResultTable::FormatValue(QVariant(qint64(12345)), Quillon::FieldKind::LargeInt), u"12345"_qs);
}

void TestResultTable::cursorAndClose()
{
    // A fresh table is closed, at Eof and without fields, so FieldByName has nothing to find and
    // throws.
    Quillon::ResultTable t;
    QVERIFY(!t.Active());
    QVERIFY(t.Eof());
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, t.FieldByName(u"a"_qs));

    load(t, R"([{"a":1},{"a":2},{"a":3}])");
    QStringList seen;
    // After this loop CurrentRow reads 2: stepping past the last row sets Eof but leaves the row
    // index on the last row rather than at RecordCount.
    for (t.First(); !t.Eof(); t.Next())
        seen << t.FieldByName(u"a"_qs).AsString();
    QCOMPARE(seen, QStringList({u"1"_qs, u"2"_qs, u"3"_qs}));
    QCOMPARE(t.CurrentRow(), 2);
    // Moving the cursor back onto a row clears Eof, so field reads come from row 1 again.
    t.SetCurrentRow(1);
    QVERIFY(!t.Eof());
    QCOMPARE(t.FieldByName(u"a"_qs).AsLargeInt(), 2);

    // Close drops the rows but not the fields; FieldByName still finds "a" and, with no row to
    // read, gives a null value instead of throwing.
    t.Close();
    QVERIFY(!t.Active());
    QVERIFY(t.Eof());
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.FieldCount(), 1);   // the column set survives closing
    QVERIFY(t.FieldByName(u"a"_qs).IsNull());
}

void TestResultTable::fieldByNameIgnoresCaseAndNamesMissingField()
{
    // The members arrive as "orderId" and "Name"; lookups in other letter case still find them,
    // and the error for an unknown name carries that name in its message.
    Quillon::ResultTable t;
    load(t, R"([{"orderId":7,"Name":"x"}])");
    QCOMPARE(t.FieldByName(u"ORDERID"_qs).AsLargeInt(), 7);
    QCOMPARE(t.FieldByName(u"name"_qs)->AsString(), u"x"_qs);   // pointer-style call works too
    try {
        t.FieldByName(u"sazmanName"_qs);
        QFAIL("no error for a missing field");
    } catch (const Quillon::QuillonError& e) {
        QVERIFY2(e.message().contains(u"sazmanName"_qs), qPrintable(e.message()));
    }
}

void TestResultTable::conversions()
{
    // Column kinds come from the first element: "s" and "t" are text, "n" a whole number. The As
    // readers convert across kinds: text "12" reads as 12, the number 5 as true, 2.5 as a float,
    // while text "abc" cannot become a whole number and throws.
    Quillon::ResultTable t;
    load(t, R"([{"n":5,"s":"12","b":true,"f":2.5,"t":"abc"},{"n":null,"s":"True","b":false,"f":null,"t":""}])");
    t.First();
    QCOMPARE(t.FieldByName(u"s"_qs).AsLargeInt(), 12);
    QCOMPARE(t.FieldByName(u"n"_qs).AsBoolean(), true);
    QCOMPARE(t.FieldByName(u"f"_qs).AsFloat(), 2.5);
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, t.FieldByName(u"t"_qs).AsLargeInt());
    // On the second row the null reads as empty text and as 0, the text "True" reads as true, and
    // an empty text counts as a value.
    t.Next();
    QVERIFY(t.FieldByName(u"n"_qs).IsNull());
    QCOMPARE(t.FieldByName(u"n"_qs).AsString(), QString());
    QCOMPARE(t.FieldByName(u"n"_qs).AsLargeInt(), 0);
    QCOMPARE(t.FieldByName(u"s"_qs).AsBoolean(), true);
    QCOMPARE(t.FieldByName(u"b"_qs).AsBoolean(), false);
    QVERIFY(!t.FieldByName(u"t"_qs).IsNull());   // empty text is a value
}

void TestResultTable::declaredAndCalculatedFields()
{
    // Declaring fields before the load fixes the column set: the load fills only members whose
    // names match, so "extra" gets no column. The calculated field comes after the declared ones,
    // at index 2, and no member fills it.
    Quillon::ResultTable t;
    t.AddField(u"productId"_qs, Quillon::FieldKind::LargeInt, u"کد"_qs);
    t.AddField(u"productName"_qs, Quillon::FieldKind::Text, u"نام خدمت"_qs, 40);
    // The callback receives the table and a row index and builds the cell from other fields by
    // name: for row 1 it joins "b" and 4 into "b#4". The same result shows through displayText and
    // through FieldByName at the current row.
    t.AddCalculatedField(u"label"_qs, Quillon::FieldKind::Text, u"برچسب"_qs, [](const Quillon::ResultTable& table, int row) {
        return QVariant(table.ValueOf(row, u"productName"_qs).toString() + u"#"_qs
                        + table.ValueOf(row, u"productId"_qs).toString());
    });
    load(t, R"([{"productId":3,"productName":"a","extra":1},{"productId":4,"productName":"b","extra":2}])");

    QCOMPARE(t.FieldCount(), 3);   // undeclared members get no field
    QCOMPARE(t.Fields()[1].Title(), u"نام خدمت"_qs);
    QCOMPARE(t.Fields()[1].Width(), 40);
    QVERIFY(t.Fields()[2].Calculated());
    QCOMPARE(t.displayText(1, 2), u"b#4"_qs);
    t.First();
    QCOMPARE(t.FieldByName(u"LABEL"_qs).AsString(), u"a#3"_qs);
    QCOMPARE(t.FieldIndex(u"extra"_qs), -1);
}

void TestResultTable::oneResetPerLoad()
{
    // A load of 1000 elements raises aboutToReset, reset and loaded once each, not once per row.
    // Close raises reset again but not loaded, and valueAt then gives an empty QVariant for a row
    // that no longer exists.
    Quillon::ResultTable t;
    QSignalSpy about(&t, &Quillon::ResultTable::aboutToReset);
    QSignalSpy reset(&t, &Quillon::ResultTable::reset);
    QSignalSpy loaded(&t, &Quillon::ResultTable::loaded);
    std::string json = "[";
    for (int i = 0; i < 1000; ++i)
        json += (i ? ",{\"i\":" : "{\"i\":") + std::to_string(i) + "}";
    json += "]";
    Quillon::LoadJsonIntoTable(Json::parse(json), {}, t);
    QCOMPARE(t.RecordCount(), 1000);
    QCOMPARE(about.count(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(t.CurrentRow(), 0);

    t.Close();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY(!t.Active());
    QCOMPARE(t.valueAt(0, 0), QVariant());
}

void TestResultTable::reservationIsCapped()
{
    // The mapping reserves room for the elements of an answer before it reads them. A 64 MiB
    // answer can hold tens of millions of tiny elements behind one wide first element: room
    // for INT_MAX rows of 4,000 values would be hundreds of terabytes.
    std::vector<Quillon::ResultTable::Column> columns;
    // 4000 whole-number columns named c0 to c3999; the third member of each Column is left at 0.
    for (int c = 0; c < 4000; ++c)
        columns.push_back({u"c"_qs + QString::number(c), Quillon::FieldKind::LargeInt, 0});
    Quillon::ResultTable t;
    // Drives the Loader by hand in this order: set the columns, open empty, reserve, append and
    // fill a row, post it, finish. Room for INT_MAX rows of 4000 values is asked for, and the test
    // gets to its single row only if the reservation stays within what can be allocated.
    Quillon::ResultTable::Loader load(t);
    load.SetColumns(std::move(columns));
    load.OpenEmpty();
    load.ReserveRows(std::numeric_limits<int>::max());
    const int row = load.AppendRow();
    // Index 3999 is the last column, so the row's only value sits at the far end of the column
    // set.
    load.SetStoredValue(row, 3999, QVariant(qint64(7)));
    load.PostRow();
    load.FinishLoad();
    // After FinishLoad the posted row is counted and its value is found again by name.
    QCOMPARE(t.RecordCount(), 1);
    QCOMPARE(t.FieldByName(u"c3999"_qs).AsLargeInt(), 7);
}

QTEST_GUILESS_MAIN(TestResultTable)
#include "tst_resulttable.moc"
