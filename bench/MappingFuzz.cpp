// The fuzz entry point for answers: arbitrary bytes are checked against the JSON library of
// request bodies (both must take the same texts for JSON), then loaded into tables with and
// without declared fields, and every cell is read back. Failures the program reports as
// QuillonError are expected outcomes; anything else (a crash, a sanitizer report, another
// exception, a disagreement on what is JSON) is a fault.
#include "MappingFuzz.h"
#include "service/JsonMapping.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Loads the text twice: copied by the reader, then read in place from a buffer whose room
// beyond the text holds bytes that would carry the JSON on. Both loads must come out alike.
void loadTwice(std::string_view text, ResultTable& table, const QString& arrayField)
{
    std::string buffer(text);
    for (std::size_t i = 0; i < kAnswerReadSlack; ++i)
        buffer += "1\"]}"[i % 4];
    struct Outcome {
        bool failed = false;
        int rows = -1;
        int fields = -1;
    } outcomes[2];
    for (int pass = 0; pass < 2; ++pass) {
        table.Close();
        try {
            if (pass == 0)
                LoadJsonTextIntoTable(text, arrayField, &table);
            else
                LoadJsonTextIntoTable(std::string_view(buffer.data(), text.size()), arrayField, &table, buffer.size());
        } catch (const QuillonError&) {
            // No JSON, too deep or too wide, or a member stored into a calculated field.
            outcomes[pass].failed = true;
        }
        outcomes[pass].rows = table.RecordCount();
        outcomes[pass].fields = table.FieldCount();
        readEverything(table);
    }
    if (outcomes[0].failed != outcomes[1].failed || outcomes[0].rows != outcomes[1].rows ||
        outcomes[0].fields != outcomes[1].fields) {
        std::fprintf(stderr, "The answer read in place came out otherwise than copied: %.*s\n",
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

    {
        ResultTable table;
        loadTwice(text, table, {});
        loadTwice(text, table, QStringLiteral("rows"));
    }
    {
        ResultTable table;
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
        loadTwice(text, table, QStringLiteral("items"));
    }
    return 0;
}

} // namespace Quillon
