#pragma once
// Reading an answer's text with simdjson's on-demand reader, for the JSON mapping's own
// sources only (simdjson is a private dependency of the service library): the failures a
// reading step raises, numbers read as JSON has them, and reading values whole to check them.
#include "service/JsonMapping.h"
#include "service/QuillonError.h"

#include <simdjson.h>

#include <QString>

#include <string_view>
#include <utility>

namespace Quillon::Mapping {

namespace od = simdjson::ondemand;
using simdjson::error_code;

QString tooDeepText();

// An answer the reader will not go through (nested too deep, too many cells); unlike a refused
// value it says nothing about the table.
class ReadRefused : public QuillonError {
public:
    using QuillonError::QuillonError;
};

[[noreturn]] void readFailed(error_code e);

// The result of one reading step; a failed step means the text is no JSON.
template <typename T>
T take(simdjson::simdjson_result<T> result)
{
    T value;
    const error_code e = std::move(result).get(value);
    if (e)
        readFailed(e);
    return value;
}

// A JSON number as a double. simdjson refuses exponents of twenty digits or more, which are
// JSON all the same ("0e12345678901234567890" is zero): those are read from the token here.
// A number too large for a double is no number the answer can hold, as with the body library.
double readDouble(od::value& v);

inline void checkDepth(int depth)
{
    if (depth > kMaxReadDepth)
        throw ReadRefused(tooDeepText());
}

// Reads a value whole without keeping it, so that every part of the answer is checked. `depth`
// is the nesting level of the value (the answer itself is 1).
void skipValue(od::value& v, int depth);

// Nothing but blanks may follow the answer's value.
void checkEnd(od::document& doc);

// Reads a whole answer without a table: checks that it is a JSON array or object.
void checkAnswer(od::document& doc);

// A member's key, straight from the text when it holds no escape (the reader has checked its
// bytes already), otherwise unescaped.
inline std::string_view keyOf(od::field& f)
{
    const char* raw = f.key().raw();   // just after the opening quote
    const char* end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(raw, std::size_t(end - raw));
    return take(f.unescaped_key());
}

} // namespace Quillon::Mapping
