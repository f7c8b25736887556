#pragma once
// The day report's tables as a workbook: the totals, the sums per product and per organisation,
// and the orders per hour or day, one sheet each. An incomplete report says so on every sheet.
#include "core/SheetWriter.h"
#include "pages/dayreport/DayReport.h"

#include <vector>

namespace Quillon {

std::vector<Sheet> DayReportSheets(const DayReport& report);

// The suggested file name, without extension ("گزارش روز 1405-09-21", "(ناقص)" added for an
// incomplete report).
QString DayReportXlsxName(const DayReport& report);

} // namespace Quillon
