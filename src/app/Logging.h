#pragma once
// The logging categories of the windows and pages, one per area. The service client's own
// categories are in service/Logging.h.
#include <QLoggingCategory>

// Start-up, the main window and the session it restores.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
// Pages opened by name and shown in the page area.
Q_DECLARE_LOGGING_CATEGORY(lcPages)
// Printing and PDF files.
Q_DECLARE_LOGGING_CATEGORY(lcPaper)
// Lists written to spreadsheet files.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
// Failures shown in the error report.
Q_DECLARE_LOGGING_CATEGORY(lcErrors)
