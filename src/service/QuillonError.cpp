/*
 * Walks a std::throw_with_nested chain recursively and returns the what() text of its deepest
 * std::exception.
 */
#include "service/QuillonError.h"

namespace Quillon {

QString InnermostMessage(const std::exception& e)
{
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        return InnermostMessage(inner);
    } catch (...) {
    }
    return QString::fromUtf8(e.what());
}

} // namespace Quillon
