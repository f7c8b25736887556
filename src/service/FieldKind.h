#pragma once

namespace Quillon {

// The kinds of value a Result table's column holds.
enum class FieldKind { Text, LargeInt, Float, Boolean };

} // namespace Quillon
