#include "app/Logging.h"

Q_LOGGING_CATEGORY(lcShell, "quillon.shell")
// Each page opened is a debug message; those stay off unless asked for.
Q_LOGGING_CATEGORY(lcPages, "quillon.pages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPaper, "quillon.paper")
Q_LOGGING_CATEGORY(lcExport, "quillon.export")
Q_LOGGING_CATEGORY(lcErrors, "quillon.errors")
