#pragma once
// How a list page sets up its grid: the remembered layout and the export's name.
#include <QString>


namespace Quillon {
class TPageForm;

class DataGrid;
class SolarDatePicker;

// A list's date range in its export file's name, as far as it is given ("1405-01-01 تا
// 1405-01-31", "از 1405-01-01", "تا 1405-01-31", or nothing); slashes become "-".
QString ListRangeText(const QString& fromDate, const QString& toDate);

// Gives a list grid its remembered layout (under the page's object name) and its export name
// (the page's title and the pickers' range, when it has pickers).
void SetUpListGrid(DataGrid* grid, TPageForm* page, SolarDatePicker* from = nullptr, SolarDatePicker* to = nullptr);

} // namespace Quillon
