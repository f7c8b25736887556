// JSON answers into Result tables: finding the rows, inferring columns and kinds, storing
// values, keeping a column set across loads, and a replay of the fuzz corpus.
#include <QDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <string>

#include "MappingFuzz.h"
#include "service/JsonMapping.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

using Quillon::Json;

namespace {

QString kindLetter(Quillon::FieldKind k)
{
    switch (k) {
    case Quillon::FieldKind::Text: return u"T"_qs;
    case Quillon::FieldKind::LargeInt: return u"I"_qs;
    case Quillon::FieldKind::Float: return u"F"_qs;
    case Quillon::FieldKind::Boolean: return u"B"_qs;
    }
    return {};
}

// "a:I b_c:B" — the fields with their kinds.
QString columns(const Quillon::ResultTable& t)
{
    QStringList parts;
    for (const Quillon::ResultField& f : t.Fields())
        parts << f.FieldName() + u':' + kindLetter(f.Kind());
    return parts.join(u' ');
}

// "1|x;~|null" — rows by ";", cells by "|", a null cell as "~".
QString rows(const Quillon::ResultTable& t)
{
    QStringList out;
    for (int r = 0; r < t.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.FieldCount(); ++c)
            cells << (t.valueAt(r, c).isNull() ? u"~"_qs : t.displayText(r, c));
        out << cells.join(u'|');
    }
    return out.join(u';');
}

void load(Quillon::ResultTable& t, const std::string& json, const QString& arrayField = {})
{
    Quillon::LoadJsonIntoTable(Json::parse(json), arrayField, t);
}

} // namespace

class TestMapping : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void answers_data();
    void answers();
    void emptyArrayLeavesTableClosed();
    void columnSetKeptAcrossLoads();
    void valueColumnIsReplaced();
    void declaredFieldsReceiveOnlyTheirMembers();
    void calculatedFieldCollisionFails();
    void deepNestingIsRefused();
    void brokenTextAfterRowsLeavesNoRows();
    void answerReadInPlaceEndsAtItsText();
    void byteOrderMarkAtTheStart_data();
    void byteOrderMarkAtTheStart();
    void readerCarriesNothingBetweenAnswers();
    void wideFirstElementIsRefused();
    void memoryFollowsTheAnswerNotRowsTimesColumns();
    void wideObjectIsReadInLinearTime();
    void fuzzCorpusReplays();
};

void TestMapping::answers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("arrayField");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");

    auto row = [](const char* name, const char* json, const char* arrayField, const char* cols, const char* rowsText) {
        QTest::newRow(name) << QString::fromUtf8(json) << QString::fromUtf8(arrayField) << QString::fromUtf8(cols)
                            << QString::fromUtf8(rowsText);
    };
    // Finding the row array.
    row("array member beside plain members", R"({"status":true,"data":[{"a":1},{"a":2}],"n":3})", "", "a:I", "1;2");
    row("first of two array members", R"({"x":[{"a":1}],"y":[{"b":2},{"b":3}]})", "", "a:I", "1");
    row("array field picks its member", R"({"x":[{"a":1}],"y":[{"b":2},{"b":3}]})", "y", "b:I", "2;3");
    row("array field that is no array", R"({"y":5,"x":[{"a":1}]})", "y", "a:I", "1");
    row("array field letter case is exact", R"({"x":[{"a":1}],"Y":[{"b":2}]})", "y", "a:I", "1");
    row("object without arrays is one row", R"({"status":true,"message":"12345"})", "", "status:B message:T",
        "True|12345");

    // Names, order and kinds.
    row("nested member", R"([{"a":1,"b":{"c":true}}])", "", "a:I b_c:B", "1|True");
    row("nested order follows the stack", R"([{"a":1,"n1":{"p":1,"q":{"r":2}},"b":"x","n2":{"s":3}}])", "",
        "a:I b:T n2_s:I n1_p:I n1_q_r:I", "1|x|3|1|2");
    row("nested kind from its own place, not a top-level namesake", R"([{"c":{"id":"x","n":2},"id":5}])", "",
        "id:I c_id:T c_n:I", "5|x|2");
    row("first name wins, letter case ignored", R"([{"id":1,"ID":2}])", "", "id:I", "1");
    row("null then fraction", R"([{"x":null},{"x":2.5}])", "", "x:F", "~;2.5");
    row("text then number", R"([{"x":"7"},{"x":7}])", "", "x:I", "~;7");
    row("whole-valued float is a whole number", R"([{"x":5.0},{"x":6}])", "", "x:I", "5;6");
    row("boolean decided late", R"([{"f":null},{"f":"t"},{"f":false},{"f":true},{"f":1},{"f":null}])", "", "f:B",
        "False;False;False;True;False;False");
    row("sixth element does not decide",
        R"([{"x":null},{"x":null},{"x":"a"},{"x":null},{"x":null},{"x":1}])", "", "x:T", "null;null;a;null;null;1");
    row("first element without scalars", R"([{},{"value":5},{"x":1}])", "", "value:T", "~;5;~");
    row("plain texts give a value column and no rows", R"(["a","b"])", "", "value:T", "");
    row("plain first element, objects later", R"(["a",{"value":"v"},{"x":1},3])", "", "value:T", "v;~");
    row("non-objects are skipped", R"([{"a":1},5,"x",null,[1],{"a":2}])", "", "a:I", "1;2");
    row("missing member stays null", R"([{"a":1,"b":"x"},{"a":2}])", "", "a:I b:T", "1|x;2|~");

    // Storing.
    row("halves to even", R"([{"x":1},{"x":2.5},{"x":3.5},{"x":-2.5},{"x":0.5},{"x":1.7}])", "", "x:I",
        "1;2;4;-2;0;2");
    row("beyond 64 bits is null, never wrapped",
        R"([{"n":1},{"n":9223372036854775807},{"n":9223372036854775808},{"n":-9223372036854775809},{"n":1e300},{"n":-9223372036854775808}])",
        "", "n:I", "1;9223372036854775807;~;~;~;-9223372036854775808");
    row("whole numbers above 2^53 stay exact", R"([{"n":9007199254740993}])", "", "n:I", "9007199254740993");
    row("into text",
        R"([{"s":"a"},{"s":null},{"s":"b"},{"s":[]},{"s":{"x":1}},{"s":12},{"s":1.5},{"s":true},{"s":[1,2]},{"s":false},{"s":-0.25},{"s":1e25}])",
        "", "s:T", "a;null;b;;~;12;1.5;true;;false;-0.25;1e+25");
    row("into fraction", R"([{"f":1.5},{"f":2},{"f":"3"},{"f":true}])", "", "f:F", "1.5;2;~;~");
    row("persian text", R"([{"name":"علی‌رضا كريمي"}])", "", "name:T", "علی‌رضا كريمي");
}

void TestMapping::answers()
{
    QFETCH(QString, json);
    QFETCH(QString, arrayField);
    Quillon::ResultTable t;
    load(t, json.toStdString(), arrayField);
    QTEST(columns(t), "columns");
    QTEST(rows(t), "rows");
    QVERIFY(t.Active());
    QCOMPARE(t.CurrentRow(), t.RecordCount() > 0 ? 0 : -1);
}

void TestMapping::emptyArrayLeavesTableClosed()
{
    Quillon::ResultTable t;
    load(t, R"({"data":[]})");
    QVERIFY(!t.Active());
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.FieldCount(), 0);

    load(t, R"([{"a":1}])");
    t.Close();
    load(t, "[]");
    QVERIFY(!t.Active());
    QCOMPARE(columns(t), u"a:I"_qs);   // columns kept
}

void TestMapping::columnSetKeptAcrossLoads()
{
    Quillon::ResultTable t;
    load(t, R"([{"a":1,"b":"x"}])");
    load(t, R"([{"c":1,"d":2},{"a":"text","d":3}])");
    QCOMPARE(columns(t), u"a:I b:T"_qs);
    QCOMPARE(rows(t), u"~|~;~|~"_qs);

    // Matching is by name: members of later answers land in the kept columns by their kind.
    load(t, R"([{"b":7,"a":2.5}])");
    QCOMPARE(rows(t), u"2|7"_qs);

    const std::string big(1000, 'x');
    load(t, R"([{"b":")" + big + R"("}])");
    QCOMPARE(t.valueAt(0, 1).toString().size(), 1000);   // texts longer than 255 characters are kept whole
}

void TestMapping::valueColumnIsReplaced()
{
    Quillon::ResultTable t;
    load(t, R"([1,2])");
    QCOMPARE(columns(t), u"value:T"_qs);
    load(t, R"([{"x":true}])");
    QCOMPARE(columns(t), u"x:B"_qs);
    QCOMPARE(rows(t), u"True"_qs);
}

void TestMapping::declaredFieldsReceiveOnlyTheirMembers()
{
    Quillon::ResultTable t;
    t.AddField(u"personId"_qs, Quillon::FieldKind::LargeInt, u"شناسه"_qs);
    t.AddField(u"Family"_qs, Quillon::FieldKind::Text);   // names match exactly: "family" does not fill it
    t.AddField(u"score"_qs, Quillon::FieldKind::Float);   // declared kind wins over the answer's
    load(t, R"([{"personId":12,"family":"x","score":3,"other":1}])");
    QCOMPARE(columns(t), u"personId:I Family:T score:F"_qs);
    QCOMPARE(rows(t), u"12|~|3"_qs);
}

void TestMapping::calculatedFieldCollisionFails()
{
    Quillon::ResultTable t;
    t.AddField(u"a"_qs, Quillon::FieldKind::LargeInt);
    t.AddCalculatedField(u"total"_qs, Quillon::FieldKind::LargeInt, u"جمع"_qs, [](const Quillon::ResultTable&, int) { return QVariant(); });
    QSignalSpy reset(&t, &Quillon::ResultTable::reset);
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, load(t, R"([{"a":1,"total":0},{"a":2},{"a":3,"total":5}])"));
    // Refused on the first row: nothing posted, and the grid is told to follow again.
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(reset.count(), 1);


    // The column set stays, so the next answer is matched against it: the rows before the
    // refused member stay posted, and the cursor is not moved back to the first row.
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, load(t, R"([{"a":1},{"a":2},{"a":3,"total":5},{"a":4}])"));
    QCOMPARE(rows(t), u"1|~;2|~"_qs);
    QCOMPARE(t.CurrentRow(), 1);
    QCOMPARE(reset.count(), 2);
}

void TestMapping::deepNestingIsRefused()
{
    std::string json = "[";
    for (int i = 0; i < 100; ++i)
        json += "{\"a\":";
    json += "1";
    json += std::string(100, '}') + "]";
    Quillon::ResultTable t;
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, load(t, json));

    std::string ok = "[{\"x\":1,";
    for (int i = 0; i < 10; ++i)
        ok += "\"k\":{";
    ok += "\"v\":2" + std::string(10, '}') + "}]";
    load(t, ok);
    QCOMPARE(columns(t), u"x:I k_k_k_k_k_k_k_k_k_k_v:I"_qs);
}

void TestMapping::brokenTextAfterRowsLeavesNoRows()
{
    // Faults past rows already stored: the table is closed and gets back the columns it had.
    const char* const broken[] = {R"([{"x":1},{"x":2}] [)", R"([{"x":1},{"x":tru}])", R"({"data":[{"x":1}],"n":01})",
                                  R"({"data":[],"n":"\q"})", R"([{"x":1},{"x":"a\ud800"}])", "[{\"x\":1},{\"x\":\"\x01\"}]"};
    for (const char* text : broken) {
        Quillon::ResultTable t;
        load(t, R"([{"value":"kept"}])");
        t.Close();
        QVERIFY_THROWS_EXCEPTION(Quillon::InvalidJsonAnswer, Quillon::LoadJsonTextIntoTable(text, {}, &t));
        QVERIFY2(!t.Active(), text);
        QCOMPARE(t.RecordCount(), 0);
        QCOMPARE(columns(t), u"value:T"_qs);
    }
    // Numbers beyond 64 bits, and exponents of twenty digits, are JSON all the same.
    Quillon::ResultTable t;
    Quillon::LoadJsonTextIntoTable(R"([{"n":123456789012345678901234567890,"s":1,"z":-0e12345678901234567890}])", {}, &t);
    QCOMPARE(rows(t), u"~|1|0"_qs);
}

namespace {
std::string member(int i, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "\"m%04d\":%d", i, value);
    return text;
}

// An object of `count` members m0000, m0001, ... holding their own index.
std::string wideObject(int count)
{
    std::string s = "{";
    for (int i = 0; i < count; ++i)
        s += (i ? "," : "") + member(i, i);
    return s + "}";
}
} // namespace

// An answer read where it lies may have anything in the room beyond it; none of that is taken
// for the answer, so a cut-off answer stays broken.
void TestMapping::answerReadInPlaceEndsAtItsText()
{
    struct Case {
        const char* text;
        const char* beyond;
        const char* rows;   // nullptr: refused as no JSON
    };
    const Case cases[] = {
        {R"([{"x":1},{"x":2)", R"(}])", nullptr},
        {R"([{"x":"ab)", R"(c"}])", nullptr},
        {R"([{"x":12)", R"(3}])", nullptr},
        {R"([{"x":tr)", R"(ue}])", nullptr},
        {R"([{"x":1}])", R"(,{"x":2}])", "1"},
    };
    for (const Case& c : cases) {
        std::string buffer = std::string(c.text) + c.beyond;
        buffer.append(Quillon::kAnswerReadSlack, ' ');
        const std::string_view text(buffer.data(), std::strlen(c.text));
        Quillon::ResultTable t;
        if (!c.rows) {
            QVERIFY_THROWS_EXCEPTION(Quillon::InvalidJsonAnswer,
                                     Quillon::LoadJsonTextIntoTable(text, {}, &t, buffer.size()));
            QVERIFY2(!t.Active(), c.text);
            continue;
        }
        Quillon::LoadJsonTextIntoTable(text, {}, &t, buffer.size());
        QCOMPARE(rows(t), QString::fromUtf8(c.rows));
    }
}

void TestMapping::byteOrderMarkAtTheStart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("rows");

    auto row = [](const char* name, const char* text, bool taken, const char* rowsText) {
        QTest::newRow(name) << QByteArray(text) << taken << QString::fromUtf8(rowsText);
    };
    row("before an array", "\xEF\xBB\xBF[{\"a\":1},{\"a\":2}]", true, "1;2");
    row("before an object", "\xEF\xBB\xBF{\"n\":1,\"data\":[{\"a\":\"x\"}]}", true, "x");
    row("before blanks", "\xEF\xBB\xBF \r\n[{\"a\":3}]", true, "3");
    row("inside a text, kept", "[{\"a\":\"\xEF\xBB\xBFx\"}]", true, "\xEF\xBB\xBFx");
    row("alone", "\xEF\xBB\xBF", false, "");
    row("twice", "\xEF\xBB\xBF\xEF\xBB\xBF[{\"a\":1}]", false, "");
    row("after a blank", " \xEF\xBB\xBF[{\"a\":1}]", false, "");
    row("cut short", "\xEF\xBB[{\"a\":1}]", false, "");
    row("between values", "[\xEF\xBB\xBF{\"a\":1}]", false, "");
    row("before a number", "\xEF\xBB\xBF" "12", false, "");
}

// A UTF-8 byte order mark is passed over at the very start of an answer, as the JSON library of
// request bodies (the service's own) does, and nowhere else; read copied and in place alike.
void TestMapping::byteOrderMarkAtTheStart()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, taken);
    const Json other = Quillon::ParseJson(text.constData(), std::size_t(text.size()));
    QCOMPARE(!other.is_discarded() && (other.is_array() || other.is_object()), taken);

    std::string buffer = text.toStdString();
    buffer.append(Quillon::kAnswerReadSlack, ' ');
    const std::string_view answer(buffer.data(), std::size_t(text.size()));
    for (const std::size_t readable : {std::size_t(0), buffer.size()}) {
        Quillon::ResultTable t;
        if (!taken) {
            QVERIFY_THROWS_EXCEPTION(Quillon::InvalidJsonAnswer, Quillon::LoadJsonTextIntoTable(answer, {}, &t, readable));
            QVERIFY(!t.Active());
            QVERIFY_THROWS_EXCEPTION(Quillon::InvalidJsonAnswer, Quillon::LoadJsonTextIntoTable(answer, {}, nullptr, readable));
            continue;
        }
        Quillon::LoadJsonTextIntoTable(answer, {}, &t, readable);
        QTEST(rows(t), "rows");
        Quillon::LoadJsonTextIntoTable(answer, {}, nullptr, readable);
    }
}

// The reader's buffers are kept from answer to answer, and given back after an answer too large
// to keep them for: every answer still reads as itself.
void TestMapping::readerCarriesNothingBetweenAnswers()
{
    std::string large = "[";
    for (int i = 0; i < 160000; ++i)   // over 4 MiB: more than the reader keeps its buffers for
        large += (i ? ",{\"n\":" : "{\"n\":") + std::to_string(i) + ",\"s\":\"row " + std::to_string(i) + "\"}";
    large += "]";
    const auto loadsAsItself = [&] {
        Quillon::ResultTable t;
        Quillon::LoadJsonTextIntoTable(large, {}, &t);
        QCOMPARE(t.RecordCount(), 160000);
        QCOMPARE(t.displayText(159999, 1), u"row 159999"_qs);
    };
    loadsAsItself();
    Quillon::ResultTable small;
    Quillon::LoadJsonTextIntoTable(R"([{"a":"x"}])", {}, &small);
    QCOMPARE(rows(small), u"x"_qs);
    QVERIFY_THROWS_EXCEPTION(Quillon::InvalidJsonAnswer, Quillon::LoadJsonTextIntoTable(R"([{"a":"x")", {}, &small));
    loadsAsItself();
}

void TestMapping::wideFirstElementIsRefused()
{
    // A first element of 2,000 members and then 20,000 empty objects (77 KB) once took a
    // value for every column of every row: 40 million values.
    std::string shape = "[" + wideObject(2000);
    for (int i = 0; i < 20000; ++i)
        shape += ",{}";
    shape += "]";
    const QString refusal = u"پاسخ سرور بیش از %1 ستون دارد و در جدول جا نمی‌گیرد"_qs.arg(Quillon::kMaxColumns);
    for (const std::string& text : {shape, wideObject(60000), "[{\"a\":" + wideObject(3000) + "}]"}) {
        Quillon::ResultTable t;
        try {
            Quillon::LoadJsonTextIntoTable(text, {}, &t);
            QFAIL("a first element of more columns than a table takes was loaded");
        } catch (const Quillon::QuillonError& e) {
            QCOMPARE(e.message(), refusal);
        }
        QVERIFY(!t.Active());
        QCOMPARE(t.FieldCount(), 0);
    }

    Quillon::ResultTable t;
    Quillon::LoadJsonTextIntoTable("[" + wideObject(Quillon::kMaxColumns) + "]", {}, &t);
    QCOMPARE(t.FieldCount(), Quillon::kMaxColumns);

    // As wide as a table may be, but with more rows than its cells allow (17 million).
    std::string tall = "[" + wideObject(Quillon::kMaxColumns);
    for (int i = 0; i < 17000; ++i)
        tall += ",{}";
    tall += "]";
    t.Close();
    try {
        Quillon::LoadJsonTextIntoTable(tall, {}, &t);
        QFAIL("an answer of more cells than a table takes was loaded");
    } catch (const Quillon::QuillonError& e) {
        QCOMPARE(e.message(), u"پاسخ سرور بیش از اندازه بزرگ است و در جدول جا نمی‌گیرد"_qs);
    }
    QVERIFY(!t.Active());
    QCOMPARE(t.RecordCount(), 0);
    QCOMPARE(t.FieldCount(), Quillon::kMaxColumns);   // the column set it had
}

void TestMapping::memoryFollowsTheAnswerNotRowsTimesColumns()
{
    // 100 columns and 100,001 rows, of which every other one is empty and the others hold one
    // member each, in turn: 10 million cells, of which 50,100 hold a value.
    std::string text = "[" + wideObject(100);
    for (int i = 0; i < 100000; ++i)
        text += i % 2 ? ",{}" : ",{" + member(i / 2 % 100, i) + "}";
    text += "]";

    Quillon::ResultTable t;
    Quillon::LoadJsonTextIntoTable(text, {}, &t);
    QCOMPARE(t.RecordCount(), 100001);
    QCOMPARE(t.FieldCount(), 100);
    QCOMPARE(t.displayText(0, 99), u"99"_qs);
    QCOMPARE(t.valueAt(1, 0), QVariant(qint64(0)));          // first element of the turn
    QCOMPARE(t.valueAt(1 + 2 * 730, 30), QVariant(qint64(1460)));
    QVERIFY(t.valueAt(1 + 2 * 730, 29).isNull());
    QVERIFY(t.valueAt(2, 1).isNull());                      // an empty object
    QCOMPARE(t.displayText(100000, 99), QString());
    const std::size_t bytes = t.StorageBytes();
    QVERIFY2(bytes <= 2 * text.size(), qPrintable(u"%1 bytes held for an answer of %2"_qs.arg(bytes).arg(text.size())));
}

void TestMapping::wideObjectIsReadInLinearTime()
{
    // An object of 200,000 members beside the rows: linear reading takes a moment, reading that
    // looks each member up among those before it takes minutes.
    const std::string text = R"({"lookup":)" + wideObject(200000) + R"(,"data":[{"id":1},{"id":2}]})";
    Quillon::ResultTable t;
    Quillon::LoadJsonTextIntoTable(text, {}, &t);
    QCOMPARE(rows(t), u"1;2"_qs);
    Quillon::LoadJsonTextIntoTable(text, {}, nullptr);   // the check of an answer without a table
}

void TestMapping::fuzzCorpusReplays()
{
    const QDir dir(qEnvironmentVariable("QUILLON_SOURCE_DIR") + u"/bench/fuzz_corpus/mapping"_qs);
    const QStringList files = dir.entryList(QDir::Files);
    QVERIFY2(files.size() >= 10, qPrintable(dir.path()));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        Quillon::FuzzMappingOneInput(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    }
}

QTEST_GUILESS_MAIN(TestMapping)
#include "tst_mapping.moc"
