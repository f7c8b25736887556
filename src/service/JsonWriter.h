#pragma once
// Compact JSON text of request bodies: no white space between tokens, members in their order,
// a slash written as "\/", non-ASCII characters written unchanged as UTF-8.
#include "service/Json.h"

#include <QByteArray>

namespace Quillon {
// Besides the double quote, backslash and slash, backspace, tab, line feed, form feed and
// carriage return are written with their short escapes and every other control character as
// \u00XX, so the text is always valid JSON. Invalid UTF-8 in a string becomes U+FFFD.
QByteArray WriteCompactJson(const Json& value);
}
