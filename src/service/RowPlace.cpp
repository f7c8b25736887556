/*
 * Finds where an answer's rows are in one pass over its top level: an array answer is the rows
 * itself, while for an object each member is read once to note the first array, the first array of
 * the requested name and the first row-count member. An object with no array member stands as the
 * only row.
 */
#include "service/RowPlace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillon::Mapping {

namespace {

// Names a paged answer gives the number of all matching rows (letter case ignored).
bool isCountName(std::string_view key)
{
    static constexpr std::string_view names[] = {"totalcount", "totalrecords", "recordstotal", "totalrows",
                                                 "totalitems", "total", "count"};
    // A key longer than every listed name cannot match, so it is not folded.
    if (key.size() > 16)
        return false;
    std::string folded(key);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return std::find(std::begin(names), std::end(names), folded) != std::end(names);
}

} // namespace

RowPlace findRows(od::document& doc, const std::string& arrayField)
{
    switch (take(doc.type())) {
    case od::json_type::array:
        return RowPlace{RowPlace::Answer, 0, std::nullopt};
    case od::json_type::object:
        break;
    default:
        throw InvalidJsonAnswer();
    }
    std::optional<std::size_t> firstArray;
    std::optional<std::size_t> named;
    std::optional<qint64> count;
    std::size_t index = 0;
    for (auto member : take(doc.get_object())) {
        od::field f = take(std::move(member));
        const std::string_view key = take(f.unescaped_key());
        const od::json_type type = take(f.value().type());
        if (type == od::json_type::array) {
            // Only the first array of the requested name is taken; a later member with the same
            // key is ignored.
            if (!named && !arrayField.empty() && key == arrayField)
                named = index;
            if (!firstArray)
                firstArray = index;
        } else if (type == od::json_type::number && !count && isCountName(key)) {
            // Only a whole number from 0 up counts; anything else is no count of rows.
            std::int64_t value = 0;
            // A fraction, a negative number or one past the signed 64-bit range leaves count
            // unset, so a later count member may still be taken.
            if (f.value().get_int64().get(value) == simdjson::SUCCESS && value >= 0)
                count = qint64(value);
        }
        ++index;
    }
    // A requested name that holds no array falls back to the first array: "items" in
    // {"meta":[],"data":[]} gives member 0.
    const std::optional<std::size_t> rows = arrayField.empty() ? firstArray : (named ? named : firstArray);
    if (!rows)
        return RowPlace{RowPlace::OnlyRow, 0, std::nullopt};
    return RowPlace{RowPlace::Member, *rows, count};
}

} // namespace Quillon::Mapping
