#pragma once
// Loading a JSON answer into a Result table: where the rows are, which columns the table gets
// and how each JSON value is stored.
#include "service/Json.h"
#include "service/QuillonError.h"

#include <QString>

#include <cstddef>
#include <string_view>


namespace Quillon {
class ResultTable;

// Parses UTF-8 JSON text with the JSON library of request bodies. Returns a discarded value
// (is_discarded()) when the text is not JSON.
Json ParseJson(const char* data, std::size_t size);

// Thrown when an answer is no JSON array or object: no JSON at all, or JSON of another kind.
// Its message is "Invalid JSON response format".
class InvalidJsonAnswer : public QuillonError {
public:
    InvalidJsonAnswer();
};

// Reads the JSON answer `text` (UTF-8) and loads it into `table`; with no table, only checks
// that the text is a JSON array or object. The text is read in one pass over its bytes, in time
// linear in its size, and the table keeps only the values the answer holds. A UTF-8 byte order
// mark (EF BB BF) at the very start of the text is passed over, as the JSON library of request
// bodies does; anywhere else it is no JSON.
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
// Failures, each before the table is changed unless said otherwise:
// - InvalidJsonAnswer when the text is no JSON array or object, also when the fault lies past
//   rows already loaded (the table is then closed and gets back the column set it had);
// - QuillonError when the answer nests objects or arrays deeper than kMaxReadDepth, or its
//   first element nests objects deeper than kMaxNestingDepth;
// - QuillonError when the first element would give more than kMaxColumns columns or has more
//   than kMaxFirstElementMembers members, nested ones included, and when the rows times the
//   fields would pass kMaxCells (the table is then closed and gets back its column set): the
//   table holds only the values the answer has, but grids and searches go through every cell;
// - the table's error when a member would be stored into a calculated field (the rows posted
//   up to then stay).
//
// `readable` is how many bytes from the start of `text` may be read (never written): with at
// least kAnswerReadSlack bytes beyond the text, the reader works on the text in place; otherwise
// it first copies the text into a buffer of its own.
void LoadJsonTextIntoTable(std::string_view text, const QString& arrayField, ResultTable* table,
                           std::size_t readable = 0);

// The same for an answer already held as a JSON value (tests and screens build them so).
void LoadJsonIntoTable(const Json& answer, const QString& arrayField, ResultTable& table);

inline constexpr int kMaxNestingDepth = 64;
inline constexpr int kMaxReadDepth = 256;
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxFirstElementMembers = 2 * kMaxColumns;
inline constexpr std::size_t kMaxCells = std::size_t(1) << 24;
// Bytes beyond an answer the reader may read, so that it reads the answer where it lies.
inline constexpr std::size_t kAnswerReadSlack = 64;

} // namespace Quillon
