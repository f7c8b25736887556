#pragma once
// Export of a list grid's shown rows: the save dialog (in the folder of the last export, with
// the list's name and date range as the file name), the writing, and the Persian message of
// the outcome.
#include <QString>

#include <functional>
#include <vector>

#include "core/SheetWriter.h"

class QWidget;

namespace Quillon {

class DataGrid;

enum class SheetFormat { Xlsx, Csv };

// A file name made from `base` and the format's extension; characters that a Windows file name
// cannot hold become "-".
QString SuggestedFileName(const QString& base, SheetFormat format);

// Writes the grid's shown rows to path in the format.
SheetWriteResult WriteShownRows(const DataGrid& grid, const QString& path, SheetFormat format);

// The command behind the grid's export actions: warns when no row is shown, asks where to
// save (the extension added before an existing file's replace question), writes, and tells the
// user where the file went, and which cells the file could not hold as shown, or what went
// wrong.
void ExportShownRows(DataGrid* grid, SheetFormat format);

// The mark an export of a partial list adds to its suggested file name: "(ناقص)".
QString PartialFileNameMark();

// Exports a workbook of several sheets (a report's tables) to XLSX with the same dialog, safe
// save and messages; `name` is the suggested file name without extension.
void ExportSheets(const std::vector<Sheet>& sheets, const QString& name, QWidget* parent);

// Picks the file to write, given the suggested path; empty when the user cancelled. The
// default shows a save dialog; tests put their own. The extension and the replace question
// come after it.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& suggestedPath, SheetFormat format)>;
void SetSaveFileChooser(SaveFileChooser chooser);

} // namespace Quillon
