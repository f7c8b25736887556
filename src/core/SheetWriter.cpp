#include "core/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <memory>

#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#endif

namespace Quillon {

namespace {

// Whole numbers beyond 2^53 lose digits as a spreadsheet's doubles: such cells go as text.
constexpr qint64 kExactDoubleLimit = qint64(1) << 53;

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// A file name as libxlsxwriter can open it. It opens files through the C library's narrow
// functions, which on Windows read names in the ANSI code page, so a temporary folder under a
// Persian user name would not open: there the folder's short (8.3) name, in ASCII wherever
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

// Puts bytes in place at `path` through a temporary file beside it.
SheetWriteResult saveBytes(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("فایل «%1» ساخته نشد؛ شاید پوشه آن وجود ندارد یا اجازه نوشتن در آن نیست.")
                           .arg(shownPath(path))};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {false, QStringLiteral("نوشتن فایل «%1» به پایان نرسید؛ شاید جای خالی دیسک تمام شده است.")
                           .arg(shownPath(path))};
    return {true, {}};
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

QByteArray csvField(const QString& text, bool guardFormula)
{
    QString t = text;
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

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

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

QByteArray CsvBytes(const Sheet& sheet)
{
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(qsizetype(64 + sheet.rows.size() * sheet.columns.size() * 12));
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        if (c)
            out += ',';
        out += csvField(sheet.columns[c].title, true);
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
                out += csvField(value.toString(), true);
        }
        out += "\r\n";
    }
    return out;
}

SheetWriteResult WriteCsv(const Sheet& sheet, const QString& path) { return saveBytes(CsvBytes(sheet), path); }

SheetWriteResult WriteXlsx(const Sheet& sheet, const QString& path)
{
    // libxlsxwriter writes to a file of its own naming and keeps its working files in a folder
    // we choose (its default on Windows is the root of the drive, often not writable).
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quillon-export-XXXXXX"));
    if (!work.isValid())
        return {false, QStringLiteral("پوشه موقت برای ساختن فایل اکسل ساخته نشد؛ جای خالی دیسک را بررسی کنید.")};
    const QByteArray workDir = libraryPath(work.path(), {});
    const QString built = work.filePath(QStringLiteral("sheet.xlsx"));
    const QByteArray builtName = libraryPath(work.path(), QStringLiteral("sheet.xlsx"));

    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(workDir.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(builtName.constData(), &options));
    if (!workbook)
        return {false, QStringLiteral("ساختن فایل اکسل ممکن نشد؛ حافظه کافی نیست.")};

    const QByteArray tabName = SheetTabName(sheet.name).toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), tabName.constData());
    worksheet_right_to_left(worksheet);
    lxw_format* header = workbook_add_format(workbook.get());
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    lxw_format* amount = workbook_add_format(workbook.get());
    format_set_num_format(amount, "#,##0");
    lxw_format* number = workbook_add_format(workbook.get());
    format_set_num_format(number, "0");

    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        const auto col = lxw_col_t(c);
        const QByteArray title = sheet.columns[c].title.toUtf8();
        worksheet_write_string(worksheet, 0, col, title.constData(), header);
        const double width = sheet.columns[c].kind == SheetColumnKind::Text ? 24 : 16;
        worksheet_set_column(worksheet, col, col, width, nullptr);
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
            if (isNumberColumn(kind) && exactNumber(value, &n)) {
                worksheet_write_number(worksheet, r, col, n, kind == SheetColumnKind::Amount ? amount : number);
            } else {
                const QByteArray text = value.toString().toUtf8();
                worksheet_write_string(worksheet, r, col, text.constData(), nullptr);
            }
        }
        ++r;
    }

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        return {false, QStringLiteral("ساختن فایل اکسل ممکن نشد (خطای %1: %2).")
                           .arg(int(closed))
                           .arg(QString::fromUtf8(lxw_strerror(closed)))};
    QFile builtFile(built);
    if (!builtFile.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("فایل اکسل ساخته شده خوانده نشد.")};
    return saveBytes(builtFile.readAll(), path);
}

} // namespace Quillon
