#pragma once
// The top-level error report: an exception that escapes a handler is shown in a modal error
// box titled with the application title, and the program goes on.
#include <QString>
#include <exception>
#include <utility>

namespace Quillon {

// "مديريت Halvora"
QString ApplicationTitle();
// The text shown for a failure: the innermost message, with "." appended when its last
// character's code is above 46.
QString ErrorReportText(const std::exception& e);
void ReportError(const std::exception& e);
void ReportUnknownError();

// Wraps a handler so that whatever it throws reaches the error report:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { aLoginExecute(); }));
template <class F>
auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) {
        try {
            f(std::forward<decltype(args)>(args)...);
        } catch (const std::exception& e) {
            ReportError(e);
        } catch (...) {
            ReportUnknownError();
        }
    };
}

} // namespace Quillon
