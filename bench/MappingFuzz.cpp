// The fuzz entry point for answers: arbitrary bytes are checked against the JSON library of
// request bodies (both must take the same texts for JSON), then loaded into tables with and
// without declared fields, each time both copied and read in place: the two loads must leave
// the same fields and the same value in every cell, and every cell is read back. Failures the
// program reports as QuillonError are expected outcomes; anything else (a crash, a sanitizer
// report, another exception, a disagreement on what is JSON or between the two loads) is a
// fault.
#include "MappingFuzz.h"
#include "service/JsonMapping.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace Quillon {

namespace {

// The other library is quadratic in the members of one object: compare on small inputs only
// (the fuzzer's inputs are a few kilobytes).
constexpr std::size_t kMaxComparedSize = 64 * 1024;

void readEverything(ResultTable& table)
{
    const int rows = table.RecordCount();
    const int columns = table.FieldCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            (void)table.displayText(r, c);
    for (table.First(); !table.Eof(); table.Next()) {
        for (const ResultField& f : table.Fields()) {
            (void)f.AsString();
            (void)f.IsNull();
            try {
                (void)f.AsBoolean();
                (void)f.AsLargeInt();
                (void)f.AsFloat();
            } catch (const QuillonError&) {
                // Text that is no number or boolean: reported, not a fault.
            }
        }
    }
}

// What a load left in its table: whether it failed and how, whether the table is open, its
// fields with their kinds, and every cell as a value (a null cell as a null value), as the kind
// of value stored and as the text a grid shows.
struct Outcome {
    bool failed = false;
    QString message;
    bool active = false;
    int rows = 0;
    QStringList fields;
    QList<QVariant> values;
    QList<int> valueTypes;
    QStringList texts;
};

Outcome outcomeOf(const ResultTable& table)
{
    Outcome o;
    o.active = table.Active();
    o.rows = table.RecordCount();
    for (const ResultField& f : table.Fields())
        o.fields << f.FieldName() + u':' + QString::number(int(f.Kind())) + (f.Calculated() ? QStringLiteral("=") : QString());
    const int columns = table.FieldCount();
    for (int r = 0; r < o.rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = table.valueAt(r, c);
            o.values << v;
            o.valueTypes << (v.isNull() ? -1 : v.typeId());
            o.texts << table.displayText(r, c);
        }
    }
    return o;
}

// Where two outcomes part, or nothing when they are alike in every field and cell.
std::string difference(const Outcome& a, const Outcome& b)
{
    if (a.failed != b.failed || a.message != b.message)
        return "outcome: " + (a.failed ? a.message.toStdString() : "loaded") + " / " +
               (b.failed ? b.message.toStdString() : "loaded");
    if (a.active != b.active || a.rows != b.rows || a.fields != b.fields)
        return "table: " + std::to_string(a.rows) + " rows " + a.fields.join(u' ').toStdString() + " / " +
               std::to_string(b.rows) + " rows " + b.fields.join(u' ').toStdString();
    for (qsizetype i = 0; i < a.values.size(); ++i) {
        if (a.valueTypes[i] != b.valueTypes[i] || a.values[i] != b.values[i] || a.texts[i] != b.texts[i]) {
            const qsizetype columns = a.fields.size();
            return "cell " + std::to_string(i / columns) + "," + std::to_string(i % columns) + ": " +
                   a.texts[i].toStdString() + " / " + b.texts[i].toStdString();
        }
    }
    return {};
}

// Loads the text twice into tables set up alike by `prepare`: copied by the reader, then read
// in place from a buffer whose room beyond the text holds bytes that would carry the JSON on.
// Both loads must come out alike, cell for cell.
void loadTwice(std::string_view text, const std::function<void(ResultTable&)>& prepare, const QString& arrayField)
{
    std::string buffer(text);
    for (std::size_t i = 0; i < kAnswerReadSlack; ++i)
        buffer += "1\"]}"[i % 4];
    Outcome outcomes[2];
    for (int pass = 0; pass < 2; ++pass) {
        ResultTable table;
        prepare(table);
        table.Close();
        bool failed = false;
        QString message;
        try {
            if (pass == 0)
                LoadJsonTextIntoTable(text, arrayField, &table);
            else
                LoadJsonTextIntoTable(std::string_view(buffer.data(), text.size()), arrayField, &table, buffer.size());
        } catch (const QuillonError& e) {
            // No JSON, too deep or too wide, or a member stored into a calculated field.
            failed = true;
            message = e.message();
        }
        outcomes[pass] = outcomeOf(table);
        outcomes[pass].failed = failed;
        outcomes[pass].message = message;
        readEverything(table);
    }
    const std::string differs = difference(outcomes[0], outcomes[1]);
    if (!differs.empty()) {
        std::fprintf(stderr, "The answer read in place came out otherwise than copied (%s): %.*s\n", differs.c_str(),
                     int(std::min<std::size_t>(text.size(), 400)), text.data());
        std::abort();
    }
}

// Whether the reader of answers takes `text` for a JSON array or object exactly when the JSON
// library of request bodies does. An answer refused for its depth is no disagreement, nor is
// one with a NUL byte: the body library takes it for the end of the text, while the answer
// reader refuses it (no JSON text holds one).
void compareReaders(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return;
    const Json other = ParseJson(text.data(), text.size());
    const bool otherTakes = !other.is_discarded() && (other.is_array() || other.is_object());
    bool takes = true;
    try {
        LoadJsonTextIntoTable(text, {}, nullptr);
    } catch (const InvalidJsonAnswer&) {
        takes = false;
    } catch (const QuillonError&) {
        return;
    }
    if (takes != otherTakes) {
        std::fprintf(stderr, "The answer reader %s this text, the body library %s it: %.*s\n",
                     takes ? "takes" : "refuses", otherTakes ? "takes" : "refuses", int(std::min<std::size_t>(text.size(), 400)),
                     text.data());
        std::abort();
    }
}

} // namespace

int FuzzMappingOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size <= kMaxComparedSize)
        compareReaders(text);

    loadTwice(text, [](ResultTable&) {}, {});
    // A table that keeps the column set an earlier load of the same text gave it.
    loadTwice(
        text,
        [text](ResultTable& table) {
            try {
                LoadJsonTextIntoTable(text, {}, &table);
            } catch (const QuillonError&) {
                // The table keeps whatever column set the failed load left it.
            }
        },
        QStringLiteral("rows"));
    loadTwice(
        text,
        [](ResultTable& table) {
            table.AddField(QStringLiteral("id"), FieldKind::LargeInt, QStringLiteral("شناسه"));
            table.AddField(QStringLiteral("name"), FieldKind::Text, QStringLiteral("نام"), 40);
            table.AddField(QStringLiteral("price"), FieldKind::Float);
            table.AddField(QStringLiteral("status"), FieldKind::Boolean);
            table.AddField(QStringLiteral("a_b"), FieldKind::LargeInt);
            table.AddField(QStringLiteral("value"), FieldKind::Text);
            table.AddCalculatedField(QStringLiteral("total"), FieldKind::Float, QStringLiteral("جمع"),
                                     [](const ResultTable& t, int row) {
                                         const QVariant v = t.ValueOf(row, QStringLiteral("price"));
                                         return v.isNull() ? QVariant() : QVariant(v.toDouble() * 2);
                                     });
        },
        QStringLiteral("items"));
    return 0;
}

} // namespace Quillon
