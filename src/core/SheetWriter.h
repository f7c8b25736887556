#pragma once
// Writers of a list's rows to a spreadsheet file, without widgets: XLSX through libxlsxwriter
// (a right-to-left sheet, a bold header row, amounts as numbers grouped in threes, everything
// else that is text as text, Solar dates included) and CSV (UTF-8 with a byte order mark so
// that spreadsheet programs read Persian, comma separated, CRLF line ends, RFC 4180 quoting).
//
// Both write the whole file beside its target first and put it in place only when complete, so
// a failure never leaves a half-written file, nor destroys a file of the same name.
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
};

// ok, or a Persian message that says what went wrong with which file.
struct SheetWriteResult {
    bool ok = false;
    QString error;
};

SheetWriteResult WriteXlsx(const Sheet& sheet, const QString& path);
SheetWriteResult WriteCsv(const Sheet& sheet, const QString& path);

// The CSV file's bytes, byte order mark first. A text cell that a spreadsheet program would
// take for a formula (it starts with "=", "+", "@", a tab or a carriage return, or with "-"
// and more) gets a leading apostrophe, so opening an export never runs what a service field
// held.
QByteArray CsvBytes(const Sheet& sheet);

// A name that Excel accepts for a sheet tab: at most 31 characters, none of []:*?/\ .
QString SheetTabName(const QString& name);

} // namespace Quillon
