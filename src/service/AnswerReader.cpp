/*
 * Checks and reads an answer's JSON text with simdjson's on-demand reader. readFailed turns a
 * failed reading step into ReadRefused for nesting too deep and into InvalidJsonAnswer for
 * anything else. readDouble reads a number simdjson refuses from its raw token. skipValue walks a
 * value whole, recursing with its depth checked at each level. checkAnswer accepts only an array
 * or object, walks all of it from depth 2, and then lets checkEnd refuse anything left after it.
 */
#include "service/AnswerReader.h"

#include <charconv>
#include <cmath>

namespace Quillon::Mapping {

QString tooDeepText() { return QStringLiteral("ساختار پاسخ سرور بیش از حد تو در تو است"); }

void readFailed(error_code e)
{
    // Only nesting beyond the reader's limit is told apart; every other failed step means the text
    // is no JSON.
    if (e == simdjson::DEPTH_ERROR)
        throw ReadRefused(tooDeepText());
    throw InvalidJsonAnswer();
}

namespace {

// Whether `token` is one JSON number and nothing else.
bool isJsonNumber(std::string_view token)
{
    // Follows the JSON number grammar: "-0.5e+3" passes, "01" fails at the final length check (it
    // stops at i = 1), and "1." fails because a fraction needs digits.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    // A leading zero stands alone; digits after it are caught because they are not consumed.
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

} // namespace

double readDouble(od::value& v)
{
    double d = 0;
    const error_code e = v.get_double().get(d);
    if (e == simdjson::SUCCESS)
        return d;
    // Only a number error gets the fallback below; a value of another type goes to readFailed.
    if (e != simdjson::NUMBER_ERROR)
        readFailed(e);
    std::string_view token = v.raw_json_token();
    // Blanks after the number are cut so that the grammar check sees the number alone.
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    if (!isJsonNumber(token))
        throw InvalidJsonAnswer();
    const char* first = token.data();
    const std::from_chars_result r = std::from_chars(first, token.data() + token.size(), d);
    // For example, "1e-400" underflows and gives 0.0, "-1e-400" gives -0.0, and "1e400" is refused
    // because its exponent has no minus sign.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused.
        const std::size_t exp = token.find_first_of("eE");
        if (exp == std::string_view::npos || token.substr(exp + 1, 1) != "-")
            throw InvalidJsonAnswer();
        return token.front() == '-' ? -0.0 : 0.0;
    }
    // from_chars must use the whole token and give a finite value.
    if (r.ec != std::errc() || r.ptr != token.data() + token.size() || !std::isfinite(d))
        throw InvalidJsonAnswer();
    return d;
}

void skipValue(od::value& v, int depth)
{
    checkDepth(depth);
    switch (take(v.type())) {
    case od::json_type::object:
        for (auto member : take(v.get_object())) {
            od::field f = take(std::move(member));
            // Reading the key checks its bytes too.
            take(f.unescaped_key());
            skipValue(f.value(), depth + 1);
        }
        return;
    case od::json_type::array:
        for (auto element : take(v.get_array())) {
            od::value e = take(std::move(element));
            skipValue(e, depth + 1);
        }
        return;
    case od::json_type::number:
        readDouble(v);
        return;
    case od::json_type::string:
        take(v.get_string());
        return;
    case od::json_type::boolean:
        take(v.get_bool());
        return;
    case od::json_type::null:
        if (!take(v.is_null()))
            throw InvalidJsonAnswer();
        return;
    }
}

void checkEnd(od::document& doc)
{
    const char* rest = nullptr;
    // Finding a location means text remains after the value; at the end of the text the call
    // fails.
    if (doc.current_location().get(rest) == simdjson::SUCCESS)
        throw InvalidJsonAnswer();
}

void checkAnswer(od::document& doc)
{
    switch (take(doc.type())) {
    case od::json_type::object:
        for (auto member : take(doc.get_object())) {
            od::field f = take(std::move(member));
            take(f.unescaped_key());
            // Members of the answer sit at depth 2, since the answer itself is 1.
            skipValue(f.value(), 2);
        }
        break;
    case od::json_type::array:
        for (auto element : take(doc.get_array())) {
            od::value e = take(std::move(element));
            skipValue(e, 2);
        }
        break;
    default:
        throw InvalidJsonAnswer();
    }
    checkEnd(doc);
}

} // namespace Quillon::Mapping
