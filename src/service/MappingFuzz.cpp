// The fuzz entry point for answers: arbitrary bytes go through parsing and mapping into tables
// with and without declared fields, and every cell is read back. Failures the program reports
// as QuillonError are expected outcomes; anything else (a crash, a sanitizer report, another
// exception) is a fault.
#include "JsonMapping.h"
#include "QuillonError.h"
#include "ResultTable.h"

namespace Quillon {

namespace {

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

void loadTwice(const Json& answer, ResultTable& table, const QString& arrayField)
{
    for (int pass = 0; pass < 2; ++pass) {
        table.Close();
        try {
            LoadJsonIntoTable(answer, arrayField, table);
        } catch (const QuillonError&) {
            // Too deep nesting, or a member stored into a calculated field.
        }
        readEverything(table);
    }
}

} // namespace

int FuzzMappingOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json answer = ParseJson(reinterpret_cast<const char*>(data), size);
    if (answer.is_discarded() || !(answer.is_array() || answer.is_object()))
        return 0;

    {
        ResultTable table;
        loadTwice(answer, table, {});
        loadTwice(answer, table, QStringLiteral("rows"));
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
        loadTwice(answer, table, QStringLiteral("items"));
    }
    return 0;
}

} // namespace Quillon
