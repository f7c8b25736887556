#pragma once
// Loading a parsed JSON answer into a Result table: where the rows are, which columns the
// table gets and how each JSON value is stored.
#include "Json.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class ResultTable;

namespace Quillon {

// Parses UTF-8 JSON text. Returns a discarded value (is_discarded()) when the text is not JSON.
Json ParseJson(const char* data, std::size_t size);

// Loads `answer` (a JSON array or object) into `table`.
//
// Rows: an array answer is the row array; for an object, the member named `arrayField` when
// it holds an array, else its first member holding an array, else the object itself as the
// only row. An empty row array leaves the table as it is (closed, columns kept).
//
// Columns: the table gets a new column set only when it has none or just the one column
// "value"; then the columns come from the first element (nested objects give prefixed names
// such as customer_id), and each column's kind is decided from the first five elements, each
// looked at in the column's own place (nested members included). Otherwise the table keeps
// its columns and the answer's members are matched against its fields by name.
//
// Values: stored by the receiving field's kind (a JSON null in a text field is the text
// "null"; a fraction in a whole-number field is rounded half to even; a whole number beyond
// the signed 64-bit range is stored as null; long texts are kept whole).
//
// Throws QuillonError when the first element nests objects deeper than MaxNestingDepth, and
// the table's error when a member would be stored into a calculated field (the rows posted up
// to then stay).
void LoadJsonIntoTable(const Json& answer, const QString& arrayField, ResultTable& table);

inline constexpr int MaxNestingDepth = 64;

// Entry point of the fuzz target and of its corpus replay in the test suite: parses arbitrary
// bytes and loads them into tables with and without declared fields. Returns 0.
int FuzzMappingOneInput(const std::uint8_t* data, std::size_t size);

} // namespace Quillon
