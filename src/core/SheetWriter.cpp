#include "core/SheetWriter.h"

#include "core/SafeSave.h"
#include "core/ZipCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#endif

namespace Quillon {

namespace {

// Whole numbers beyond 2^53 lose digits as a spreadsheet's doubles: such cells go as text.
constexpr qint64 kExactDoubleLimit = qint64(1) << 53;

// A file name as libxlsxwriter can open it. It opens files through the C library's narrow
// functions, which on Windows read names in the ANSI code page, so a folder under a Persian
// user name (the temporary folder, the documents folder) would not open: there the folder's short (8.3) name, in ASCII wherever
// Windows makes short names (the system drive by default), is used, else the ANSI form.
QByteArray libraryPath(const QString& folder, const QString& name)
{
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(folder).toStdWString();
    QString shortFolder = QDir::toNativeSeparators(folder);
    if (const DWORD size = GetShortPathNameW(native.c_str(), nullptr, 0); size > 0) {
        std::wstring buffer(size, L'\0');
        const DWORD written = GetShortPathNameW(native.c_str(), buffer.data(), size);
        if (written > 0 && written < size)
            shortFolder = QString::fromWCharArray(buffer.data(), int(written));
    }
    return (name.isEmpty() ? shortFolder : shortFolder + u'\\' + name).toLocal8Bit();
#else
    return (name.isEmpty() ? folder : folder + u'/' + name).toUtf8();
#endif
}

// What the texts lost on their way into a file, for the user's notice.
struct TextCleaning {
    int cut = 0;
    int nul = 0;
};

// A cell's text as the file can hold it: without NUL characters and, when limit is not 0, at
// most limit characters, the cut marked by "…" (never splitting a surrogate pair).
QString cellText(QString text, qsizetype limit, TextCleaning& cleaning)
{
    if (text.contains(QChar(u'\0'))) {
        text.remove(QChar(u'\0'));
        ++cleaning.nul;
    }
    if (limit > 0 && text.size() > limit) {
        qsizetype keep = limit - 1;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        text = text.left(keep) + QChar(0x2026);
        ++cleaning.cut;
    }
    return text;
}

bool isNumberColumn(SheetColumnKind kind) { return kind != SheetColumnKind::Text; }

// A cell value of a number column as a double that holds it exactly, or no value.
bool exactNumber(const QVariant& value, double* out)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n > kExactDoubleLimit || n < -kExactDoubleLimit)
            return false;
        *out = double(n);
        return true;
    }
    case QMetaType::Double:
        *out = value.toDouble();
        return std::isfinite(*out);
    default:
        return false;
    }
}

QByteArray csvField(const QString& text, bool guardFormula, TextCleaning& cleaning)
{
    QString t = cellText(text, 0, cleaning);
    if (guardFormula && !t.isEmpty()) {
        const QChar first = t.front();
        if (first == u'=' || first == u'+' || first == u'@' || first == u'\t' || first == u'\r'
            || (first == u'-' && t.size() > 1))
            t.prepend(u'\'');
    }
    const bool quote = t.contains(u',') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r');
    if (!quote)
        return t.toUtf8();
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return '"' + t.toUtf8() + '"';
}


} // namespace

QString SheetTabName(const QString& name)
{
    QString tab;
    for (QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            tab += c;
    tab = tab.trimmed().left(31);
    return tab.isEmpty() ? QStringLiteral("Sheet1") : tab;
}

namespace {

QByteArray csvBytes(const Sheet& sheet, TextCleaning& cleaning)
{
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(qsizetype(64 + sheet.rows.size() * sheet.columns.size() * 12));
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        if (c)
            out += ',';
        out += csvField(sheet.columns[c].title, true, cleaning);
    }
    out += "\r\n";
    for (const auto& row : sheet.rows) {
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            if (c)
                out += ',';
            const QVariant value = c < row.size() ? row[c] : QVariant();
            if (value.isNull())
                continue;
            if (isNumberColumn(sheet.columns[c].kind) && value.typeId() != QMetaType::QString)
                out += value.toString().toUtf8();   // plain digits, read back as numbers
            else
                out += csvField(value.toString(), true, cleaning);
        }
        out += "\r\n";
    }
    if (!sheet.note.isEmpty())
        out += "\r\n" + csvField(sheet.note, true, cleaning) + "\r\n";
    return out;
}

struct Formats {
    lxw_format* header = nullptr;
    lxw_format* amount = nullptr;
    lxw_format* number = nullptr;
};

// One sheet's content through libxlsxwriter; the first call that fails ends it with its error.
lxw_error fillSheet(lxw_workbook* workbook, const Formats& formats, const Sheet& sheet, TextCleaning& cleaning)
{
    const QByteArray tabName = SheetTabName(sheet.name).toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, tabName.constData());
    if (!worksheet)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    worksheet_right_to_left(worksheet);

    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        const auto col = lxw_col_t(c);
        const QByteArray title = cellText(sheet.columns[c].title, kMaxCellText, cleaning).toUtf8();
        if (const lxw_error e = worksheet_write_string(worksheet, 0, col, title.constData(), formats.header))
            return e;
        const double width = sheet.columns[c].kind == SheetColumnKind::Text ? 24 : 16;
        if (const lxw_error e = worksheet_set_column(worksheet, col, col, width, nullptr))
            return e;
    }
    worksheet_freeze_panes(worksheet, 1, 0);

    lxw_row_t r = 1;
    for (const auto& row : sheet.rows) {
        for (size_t c = 0; c < sheet.columns.size() && c < row.size(); ++c) {
            const QVariant& value = row[c];
            if (value.isNull())
                continue;
            const auto col = lxw_col_t(c);
            const SheetColumnKind kind = sheet.columns[c].kind;
            double n = 0;
            lxw_error e = LXW_NO_ERROR;
            if (isNumberColumn(kind) && exactNumber(value, &n)) {
                e = worksheet_write_number(worksheet, r, col, n,
                                           kind == SheetColumnKind::Amount ? formats.amount : formats.number);
            } else {
                const QByteArray text = cellText(value.toString(), kMaxCellText, cleaning).toUtf8();
                e = worksheet_write_string(worksheet, r, col, text.constData(), nullptr);
            }
            if (e != LXW_NO_ERROR)
                return e;
        }
        ++r;
    }
    if (!sheet.note.isEmpty()) {
        const QByteArray note = cellText(sheet.note, kMaxCellText, cleaning).toUtf8();
        if (const lxw_error e = worksheet_write_string(worksheet, r + 1, 0, note.constData(), formats.header))
            return e;
    }
    return LXW_NO_ERROR;
}

// The workbook's content: its properties and every sheet.
lxw_error fillWorkbook(lxw_workbook* workbook, const std::vector<Sheet>& sheets, TextCleaning& cleaning)
{
    Formats formats{workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook)};
    if (!formats.header || !formats.amount || !formats.number)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    format_set_bold(formats.header);
    format_set_align(formats.header, LXW_ALIGN_CENTER);
    format_set_num_format(formats.amount, "#,##0");
    format_set_num_format(formats.number, "0");
    // The notes of the sheets (a partial list says so) also go into the file's comments.
    QStringList notes;
    for (const Sheet& sheet : sheets)
        if (!sheet.note.isEmpty() && !notes.contains(sheet.note))
            notes << sheet.note;
    const QByteArray comments = notes.join(QLatin1Char('\n')).toUtf8();
    if (!comments.isEmpty()) {
        lxw_doc_properties properties{};
        properties.comments = const_cast<char*>(comments.constData());
        if (const lxw_error e = workbook_set_properties(workbook, &properties))
            return e;
    }
    for (const Sheet& sheet : sheets)
        if (const lxw_error e = fillSheet(workbook, formats, sheet, cleaning))
            return e;
    return LXW_NO_ERROR;
}

QString libraryError(lxw_error error)
{
    return QStringLiteral("خطای کتابخانه اکسل %1: %2").arg(int(error)).arg(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

QByteArray CsvBytes(const Sheet& sheet)
{
    TextCleaning cleaning;
    return csvBytes(sheet, cleaning);
}

SheetWriteResult WriteCsv(const Sheet& sheet, const QString& path)
{
    TextCleaning cleaning;
    const QByteArray bytes = csvBytes(sheet, cleaning);
    SafeSave save(path);
    bool written = false;
    if (save.isReady()) {
        QFile file(save.temporaryPath());
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
                  && file.flush();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    const auto complete = [&](const QString& temporary) { return QFileInfo(temporary).size() == bytes.size(); };
    if (!save.finish(written, complete))
        return {false, save.failureText()};
    return {true, {}, 0, cleaning.nul};
}

SheetWriteResult WriteXlsx(const Sheet& sheet, const QString& path) { return WriteXlsx(std::vector<Sheet>{sheet}, path); }

SheetWriteResult WriteXlsx(const std::vector<Sheet>& sheets, const QString& path)
{
    SafeSave save(path);
    if (!save.isReady()) {
        save.finish(false);
        return {false, save.failureText()};
    }
    // libxlsxwriter keeps its working files in a folder we choose (its default on Windows is the
    // root of the drive, often not writable), and writes the workbook to the temporary file.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quillon-export-XXXXXX"));
    if (!work.isValid())
        return {false, QStringLiteral("پوشه موقت برای ساختن فایل اکسل ساخته نشد؛ جای خالی دیسک را بررسی کنید.")};
    const QByteArray workDir = libraryPath(work.path(), {});
    const QFileInfo temporary(save.temporaryPath());
    const QByteArray builtName = libraryPath(temporary.absolutePath(), temporary.fileName());

    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(workDir.constData());
    lxw_workbook* workbook = workbook_new_opt(builtName.constData(), &options);
    if (!workbook)
        return {false, QStringLiteral("ساختن فایل اکسل ممکن نشد؛ حافظه کافی نیست.")};

    TextCleaning cleaning;
    const lxw_error filled = fillWorkbook(workbook, sheets, cleaning);
    // Closed in any case, to free the workbook; it writes the file, which is discarded after a
    // failure.
    const lxw_error closed = workbook_close(workbook);
    const lxw_error failed = filled != LXW_NO_ERROR ? filled : closed;
    // libxlsxwriter does not notice every failed write of its working files: a part cut short
    // still makes a sound archive. Reading the workbook back whole finds it.
    if (!save.finish(failed == LXW_NO_ERROR, ZipArchiveIsWhole))
        return {false, save.failureText(failed == LXW_NO_ERROR ? QString() : libraryError(failed))};
    return {true, {}, cleaning.cut, cleaning.nul};
}

} // namespace Quillon
