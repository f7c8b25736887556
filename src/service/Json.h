#pragma once
// JSON values of answers and request bodies. Member order matters (the first array member of
// an answer, the order of columns and of body members), so objects keep their order.
#include <nlohmann/json.hpp>

namespace Quillon {
using Json = nlohmann::ordered_json;
}
