#pragma once
// Writers of a list's rows to a spreadsheet file, without widgets: XLSX through libxlsxwriter
// (a right-to-left sheet, a bold header row, amounts as numbers grouped in threes, everything
// else that is text as text, Solar dates included) and CSV (UTF-8 with a byte order mark so
// that spreadsheet programs read Persian, comma separated, CRLF line ends, RFC 4180 quoting).
//
// Both write the whole file beside its target first and put it in place only when complete and
// read back (core/SafeSave), so a failure never leaves a half-written file, nor destroys a file
// of the same name.
//
// A text is written as it is, with two exceptions that the result counts for the user's notice:
// a NUL character is dropped (neither format can hold it), and an XLSX cell longer than a
// spreadsheet cell can hold is cut to that length, ending in "…".
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

namespace Quillon {

enum class SheetColumnKind {
    Text,     // written as text
    Number,   // identifiers and counts: numbers without grouping
    Amount,   // money: numbers grouped in threes ("#,##0")
};

struct SheetColumn {
    QString title;
    SheetColumnKind kind = SheetColumnKind::Text;
};

// Rows of cells in column order. A cell of a number column holds a qint64 or a double (null
// for an empty cell); a cell of a text column holds its shown text.
struct Sheet {
    QString name;   // the tab name of the XLSX sheet
    std::vector<SheetColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    // A line written below the rows after an empty one (and, in XLSX, into the file's
    // comments): a list that holds only a part of its rows says so here.
    QString note;
};

// The most characters (UTF-16 units) a spreadsheet cell holds.
constexpr qsizetype kMaxCellText = 32767;

// ok, or a Persian message that says what went wrong with which file. On success, how many
// cells (titles included) were cut to kMaxCellText and how many lost NUL characters.
struct SheetWriteResult {
    bool ok = false;
    QString error;
    int cutCells = 0;
    int nulCells = 0;
};

SheetWriteResult WriteXlsx(const Sheet& sheet, const QString& path);
// A workbook of several sheets, in order (their tab names must differ).
SheetWriteResult WriteXlsx(const std::vector<Sheet>& sheets, const QString& path);
SheetWriteResult WriteCsv(const Sheet& sheet, const QString& path);

// The CSV file's bytes, byte order mark first. A text cell that a spreadsheet program would
// take for a formula (it starts with "=", "+", "@", a tab or a carriage return, or with "-"
// and more) gets a leading apostrophe, so opening an export never runs what a service field
// held.
QByteArray CsvBytes(const Sheet& sheet);

// A name that Excel accepts for a sheet tab: at most 31 characters, none of []:*?/\ .
QString SheetTabName(const QString& name);

} // namespace Quillon
