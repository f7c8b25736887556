/*
 * Wraps every event dispatch in a try block, so an escaping exception is reported and that event
 * counts as unhandled.
 */
#include "app/QuillonApplication.h"
#include "app/ErrorReport.h"

namespace Quillon {

QuillonApplication::QuillonApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillonApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportError(e);
    } catch (...) {
        ReportUnknownError();
    }
    return false;
}

} // namespace Quillon
