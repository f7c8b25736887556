#include "service/RowPlace.h"

#include <optional>
#include <string_view>

namespace Quillon::Mapping {

RowPlace findRows(od::document& doc, const std::string& arrayField)
{
    switch (take(doc.type())) {
    case od::json_type::array:
        return {RowPlace::Answer};
    case od::json_type::object:
        break;
    default:
        throw InvalidJsonAnswer();
    }
    std::optional<std::size_t> firstArray;
    std::size_t index = 0;
    for (auto member : take(doc.get_object())) {
        od::field f = take(std::move(member));
        const std::string_view key = take(f.unescaped_key());
        if (take(f.value().type()) == od::json_type::array) {
            if (arrayField.empty() || key == arrayField)
                return {RowPlace::Member, index};
            if (!firstArray)
                firstArray = index;
        }
        ++index;
    }
    return firstArray ? RowPlace{RowPlace::Member, *firstArray} : RowPlace{RowPlace::OnlyRow};
}

} // namespace Quillon::Mapping
