/*
 * Writes a grid's shown rows, or a set of sheets, to a file the user picks. exportWith builds the
 * suggested path from the remembered folder and a cleaned name, and passes the current chooser to
 * ConfirmSavePath. It then writes through the given function, remembers the folder only after a
 * successful write, and reports the row count and any altered cells. The chooser is a replaceable
 * static function object shared by every export.
 */
#include "app/export/GridExport.h"

#include "app/widgets/DataGrid.h"
#include "app/export/ListPreferences.h"
#include "app/Logging.h"
#include "app/MessageDialog.h"
#include "app/SaveFileDialog.h"
#include "core/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Quillon {

namespace {

QString extensionOf(SheetFormat format)
{
    // Every format other than Xlsx gets ".csv".
    return format == SheetFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
}

QString dialogChooser(QWidget* parent, const QString& suggestedPath, SheetFormat format)
{
    const QString filter = format == SheetFormat::Xlsx ? QStringLiteral("فایل اکسل (*.xlsx)")
                                                       : QStringLiteral("فایل CSV (*.csv)");
    return SaveDialogPath(parent, QStringLiteral("ذخیره خروجی"), suggestedPath, filter);
}

SaveFileChooser& chooser()
{
    // The object is created on first use and replaced by SetSaveFileChooser.
    static SaveFileChooser current = dialogChooser;
    return current;
}

QString startFolder()
{
    const QString remembered = LoadExportFolder();
    // The remembered folder is used only while it is still a directory; otherwise Documents, or
    // the home folder when Documents is unknown.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// What the file could not hold as shown, said after the success; empty when nothing changed.
QString alteredCellsText(const SheetWriteResult& result)
{
    QStringList lines;
    if (result.cutCells > 0)
        lines << QStringLiteral("متن %1 خانه از %2 نویسه، بیشترین اندازه یک خانه اکسل، بلندتر بود و کوتاه شد؛ "
                                "جای بریده‌شده با «…» نشان داده شده است.")
                     .arg(result.cutCells)
                     .arg(kMaxCellText);
    if (result.nulCells > 0)
        lines << QStringLiteral("از متن %1 خانه نویسه NUL حذف شد؛ این نویسه در فایل جا نمی‌گیرد.").arg(result.nulCells);
    return lines.join(QChar(u'\r'));
}

} // namespace

// An empty chooser puts back the dialog chooser, so the stored chooser is never empty.
void SetSaveFileChooser(SaveFileChooser next) { chooser() = next ? std::move(next) : dialogChooser; }

QString SuggestedFileName(const QString& base, SheetFormat format)
{
    QString name;
    for (QChar c : base.trimmed())
        name += (c < QChar(32) || QStringLiteral("\\/:*?\"<>|").contains(c)) ? QChar(u'-') : c;
    if (name.isEmpty())
        name = QStringLiteral("خروجی");
    return name + extensionOf(format);
}

SheetWriteResult WriteShownRows(const DataGrid& grid, const QString& path, SheetFormat format)
{
    const Sheet sheet = grid.shownSheet();
    return format == SheetFormat::Xlsx ? WriteXlsx(sheet, path) : WriteCsv(sheet, path);
}

namespace {

// Asks where to save, writes with `write` and tells the user the outcome. `rows` is how many
// rows the file holds, for the message.
void exportWith(QWidget* parent, const QString& name, SheetFormat format, qsizetype rows,
                const std::function<SheetWriteResult(const QString&)>& write)
{
    const QString suggested = QDir(startFolder()).filePath(SuggestedFileName(name, format));
    const QString path = ConfirmSavePath(
        [&](const QString& start) { return chooser()(parent, start, format); }, suggested, extensionOf(format));
    if (path.isEmpty())
        return;
    // The write goes to the confirmed path, which already ends with the format's extension.
    const SheetWriteResult result = write(path);
    if (!result.ok) {
        qCWarning(lcExport) << "export not written to" << path << ":" << result.error;
        TLib::Message(result.error, IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // Cancelled or failed exports leave the previously remembered folder unchanged.
    SaveExportFolder(QFileInfo(path).absolutePath());
    qCInfo(lcExport) << rows << "rows written to" << path;
    const QString saved = QStringLiteral("%1 ردیف در فایل «%2» ذخیره شد.").arg(rows).arg(ShownPath(path));
    const QString altered = alteredCellsText(result);
    // A plain success is reported as information; a file that could not hold some cells as shown
    // is reported as a warning.
    if (altered.isEmpty()) {
        TLib::Message(saved, IMsgType::Information, IMsgButton::Ok);
        return;
    }
    qCInfo(lcExport) << result.cutCells << "cells cut," << result.nulCells << "cells without NUL";
    TLib::Message(saved + QChar(u'\r') + altered, IMsgType::Warning, IMsgButton::Ok);
}

} // namespace

QString PartialFileNameMark() { return QStringLiteral("(ناقص)"); }

void ExportShownRows(DataGrid* grid, SheetFormat format)
{
    // No dialog is opened when no row is visible.
    if (grid->visibleRowCount() == 0) {
        TLib::Message(QStringLiteral("ردیفی برای خروجی گرفتن در جدول نیست."), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // A list that holds a part of its rows says so in the file's name as well as inside it.
    const QString name = grid->partialNote().isEmpty() ? grid->exportName()
                                                       : grid->exportName() + QLatin1Char(' ') + PartialFileNameMark();
    // The grid pointer is captured into the writer and used only during this call.
    exportWith(grid->window(), name, format, grid->visibleRowCount(),
               [grid, format](const QString& path) { return WriteShownRows(*grid, path, format); });
}

void ExportSheets(const std::vector<Sheet>& sheets, const QString& name, QWidget* parent)
{
    // The message counts the rows of all sheets together: sheets of 10, 20 and 5 rows report 35.
    qsizetype rows = 0;
    for (const Sheet& sheet : sheets)
        rows += qsizetype(sheet.rows.size());
    // With no parent, the dialog and messages get no owner window. This path always writes XLSX.
    exportWith(parent ? parent->window() : nullptr, name, SheetFormat::Xlsx, rows,
               [&sheets](const QString& path) { return WriteXlsx(sheets, path); });
}

} // namespace Quillon
