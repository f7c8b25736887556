/*
 * Implements the column-stored result table and the field handles that read it. ResultField reads
 * the table's current row through fieldValue, which either calls a calculated field's handler or
 * reads the ColumnStore at the field's slot. rebuildFields derives the visible fields from the
 * declared fields when there are any, otherwise from the column set, and rebuilds one store per
 * stored field and a case-folded name index. A load runs OpenEmpty, then AppendRow, setters and
 * PostRow for each row, then FinishLoad. Each wholesale change is bracketed by beginChange and
 * endChange, which announce it or hold it back while DisableControls is in effect.
 */
#include "service/ResultTable.h"
#include "service/ColumnStore.h"
#include "service/QuillonError.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <limits>

namespace Quillon {

namespace {

QString fieldNotFound(const QString& name)
{
    return QStringLiteral("فیلد «%1» در جدول وجود ندارد").arg(name);
}

// General notation with up to 15 significant digits: fixed notation for values from 0.00001
// up to 15 digits before the point, otherwise mantissa and exponent ("1.5E20", "1E-7").
QString formatFloat(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NAN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (d == 0)
        return QStringLiteral("0");

    char buf[64];
    // "%.14e" rounds to 15 significant digits; the digits are gathered without the point and
    // trailing zeros trimmed, so 123.45 gives "1.23450000000000e+02", digits "12345" and exponent
    // 2.
    std::snprintf(buf, sizeof buf, "%.14e", d);   // [-]d.dddddddddddddde[+-]xx
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The default locale's separator, so the same value can read "123.45" or "123,45" depending on
    // the locale.
    const QString point = QLocale().decimalPoint();
    QString out;
    if (negative)
        out += QLatin1Char('-');
    const QString ds = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    // Fixed notation, traced: 123.45 has exponent 2 and five digits, so "123" + point + "45"; 100
    // gives "1" plus two zeros; 0.00012 (exponent -4) gives "0" + point + "000" + "12".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += QLatin1Char('0') + point + QString(-exponent - 1, QLatin1Char('0')) + ds;
        } else if (qsizetype(exponent + 1) >= ds.size()) {
            out += ds + QString(exponent + 1 - ds.size(), QLatin1Char('0'));
        } else {
            out += ds.left(exponent + 1) + point + ds.mid(exponent + 1);
        }
    } else {
        // Exponent form for anything outside -5..14: 1e-7 gives "1E-7", 1.5e20 gives "1.5E20".
        out += ds.left(1);
        if (ds.size() > 1)
            out += point + ds.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return out;
}

// Only the first character decides: "Yes" and "true" are true, "no" and "False" false, empty text
// false with ok set; anything else, such as "1", leaves ok false.
bool textToBool(const QString& text, bool* ok)
{
    *ok = true;
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case 'T': case 't': case 'Y': case 'y':
        return true;
    case 'F': case 'f': case 'N': case 'n':
        return false;
    default:
        *ok = false;
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ResultField

QString ResultField::FieldName() const { return m_table->m_fields[size_t(m_index)].name; }
FieldKind ResultField::Kind() const { return m_table->m_fields[size_t(m_index)].kind; }
int ResultField::Width() const { return m_table->m_fields[size_t(m_index)].width; }
bool ResultField::Calculated() const { return bool(m_table->m_fields[size_t(m_index)].calc); }

QString ResultField::Title() const
{
    const auto& f = m_table->m_fields[size_t(m_index)];
    return f.title.isEmpty() ? f.name : f.title;
}

// A closed table or one with no current row reads as null, and so every As... reader returns its
// zero value.
QVariant ResultField::Value() const
{
    const int row = m_table->CurrentRow();
    if (row < 0)
        return {};
    return m_table->fieldValue(row, m_index);
}

bool ResultField::IsNull() const { return Value().isNull(); }

QString ResultField::AsString() const { return ResultTable::FormatValue(Value(), Kind()); }

bool ResultField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::LongLong:
        return v.toLongLong() != 0;
    case QMetaType::Double:
        return v.toDouble() != 0;
    // Text is judged by textToBool; text it cannot read throws QuillonError quoting the value.
    default: {
        bool ok = false;
        const bool b = textToBool(v.toString(), &ok);
        if (!ok)
            throw QuillonError(QStringLiteral("مقدار «%1» یک مقدار منطقی معتبر نیست").arg(v.toString()));
        return b;
    }
    }
}

qint64 ResultField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        // Rounded in the current rounding mode (ties to even by default, so 2.5 becomes 2); NaN
        // fails both comparisons and throws like an out-of-range value.
        const double r = std::nearbyint(v.toDouble());
        if (!(r > -9223372036854775808.0 && r < 9223372036854775808.0))
            throw QuillonError(QStringLiteral("مقدار «%1» در محدوده عدد صحیح نیست").arg(formatFloat(v.toDouble())));
        return qint64(r);
    }
    default: {
        bool ok = false;
        // Text must be a whole number after trimming: " 42 " reads 42, while "12.0" throws.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw QuillonError(QStringLiteral("مقدار «%1» یک عدد صحیح معتبر نیست").arg(v.toString()));
        return n;
    }
    }
}

int ResultField::AsInteger() const
{
    const qint64 n = AsLargeInt();
    // Narrowing is checked: 3000000000 throws instead of wrapping.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw QuillonError(QStringLiteral("مقدار «%1» در محدوده عدد صحیح نیست").arg(n));
    return int(n);
}

double ResultField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return double(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    default: {
        bool ok = false;
        const QString text = v.toString().trimmed();
        // The locale's own notation is tried first, then the C notation, so text written with '.'
        // still reads where the locale separates with a comma.
        double d = QLocale().toDouble(text, &ok);
        if (!ok)
            d = text.toDouble(&ok);
        if (!ok)
            throw QuillonError(QStringLiteral("مقدار «%1» یک عدد معتبر نیست").arg(v.toString()));
        return d;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// ResultTable

ResultTable::ResultTable(QObject* parent) : QObject(parent) {}
ResultTable::~ResultTable() = default;

// Text for a value already held in a QVariant; displayText produces the same text straight from
// the stores.
QString ResultTable::FormatValue(const QVariant& value, FieldKind kind)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        if (kind == FieldKind::LargeInt)
            return QString::number(qint64(value.toDouble()));
        return formatFloat(value.toDouble());
    default:
        return value.toString();
    }
}

// While controls are disabled only the first change emits aboutToReset; later ones are absorbed
// until EnableControls.
void ResultTable::beginChange()
{
    if (m_disableCount > 0) {
        if (!m_changePending) {
            m_changePending = true;
            emit aboutToReset();
        }
        return;
    }
    emit aboutToReset();
}

// While disabled, only whether any held change was a load is remembered; otherwise reset, loaded
// for loads, and the current row follow each change.
void ResultTable::endChange(bool isLoad)
{
    if (m_disableCount > 0) {
        m_loadPending = m_loadPending || isLoad;
        return;
    }
    emit reset();
    if (isLoad)
        emit loaded();
    emit currentRowChanged(CurrentRow());
}

void ResultTable::DisableControls() { ++m_disableCount; }

// Calls without a matching DisableControls are ignored; only the call that brings the count to
// zero releases the held change as a single reset.
void ResultTable::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_changePending) {
        const bool wasLoad = m_loadPending;
        m_changePending = false;
        m_loadPending = false;
        endChange(wasLoad);
    }
}

// Callers close the table first, so emptying every store here drops no posted row.
void ResultTable::rebuildFields()
{
    m_fields.clear();
    m_fieldByFolded.clear();
    m_slots = 0;
    if (!m_declared.empty()) {
        for (const FieldDef& d : m_declared) {
            FieldDef f = d;
            // Slots number stored fields only: declared id, total (calculated), name get slots 0,
            // -1, 1 and two stores are made.
            f.slot = f.calc ? -1 : m_slots++;
            m_fields.push_back(std::move(f));
        }
    } else {
        for (const Column& c : m_columns) {
            FieldDef f;
            f.name = c.name;
            f.kind = c.kind;
            f.width = c.width;
            f.slot = m_slots++;
            m_fields.push_back(std::move(f));
        }
    }
    m_stores.clear();
    for (const FieldDef& f : m_fields)
        if (!f.calc)
            m_stores.emplace_back(f.kind);
    for (int i = 0; i < int(m_fields.size()); ++i) {
        const QString folded = m_fields[size_t(i)].name.toCaseFolded();
        // On names that fold to the same text ("Id" and "ID") the first field wins the lookup.
        if (!m_fieldByFolded.contains(folded))
            m_fieldByFolded.insert(folded, i);
    }
}

void ResultTable::AddField(const QString& name, FieldKind kind, const QString& title, int width)
{
    // Closing first means no row still holds values laid out for the old field list; each
    // declaration is announced as its own change.
    Close();
    beginChange();
    FieldDef f;
    f.name = name;
    f.kind = kind;
    f.title = title;
    f.width = width;
    m_declared.push_back(std::move(f));
    rebuildFields();
    endChange();
}

void ResultTable::AddCalculatedField(const QString& name, FieldKind kind, const QString& title, CalcHandler handler,
                                     int width)
{
    Close();
    beginChange();
    FieldDef f;
    f.name = name;
    f.kind = kind;
    f.title = title;
    f.width = width;
    // A null handler is replaced by one returning null, so the field still counts as calculated
    // and fieldValue can call it unconditionally.
    f.calc = handler ? std::move(handler) : CalcHandler([](const ResultTable&, int) { return QVariant(); });
    m_declared.push_back(std::move(f));
    rebuildFields();
    endChange();
}

void ResultTable::ClearDeclaredFields()
{
    Close();
    beginChange();
    m_declared.clear();
    rebuildFields();
    endChange();
}

void ResultTable::SetColumns(std::vector<Column> columns)
{
    Close();
    beginChange();
    m_columns = std::move(columns);
    rebuildFields();
    endChange();
}

void ResultTable::Close()
{
    const bool holdsValues = std::any_of(m_stores.begin(), m_stores.end(),
                                         [](const ColumnStore& s) { return s.valueCount() > 0; });
    // Nothing to drop means no announcement: closing an already closed, empty table emits nothing.
    if (!m_active && !holdsValues && !m_pendingRow)
        return;
    beginChange();
    m_active = false;
    // The answer's count goes with the rows.
    m_answerCount.reset();
    for (ColumnStore& s : m_stores)
        s.clear();
    m_rowCount = 0;
    m_pendingRow = false;
    m_cursor = -1;
    m_eof = true;
    endChange();
}

void ResultTable::AppendRecordsFrom(const ResultTable& source, const std::vector<int>& records)
{
    // An empty list returns before any announcement, leaving a closed table closed.
    if (records.empty())
        return;
    // Matching uses the source's case-insensitive FieldIndex; this table's calculated fields are
    // skipped, while a source's calculated field is copied as its computed value because valueAt
    // calls the handler.
    std::vector<std::pair<int, int>> matched;   // this table's field, the source's field
    for (int f = 0; f < FieldCount(); ++f) {
        if (m_fields[size_t(f)].calc)
            continue;
        if (const int s = source.FieldIndex(m_fields[size_t(f)].name); s >= 0)
            matched.emplace_back(f, s);
    }
    // An open table keeps its rows and only begins a change; a closed one is opened empty. Either
    // way FinishLoad ends the change as a load and puts the cursor on row 0.
    if (!m_active) {
        OpenEmpty();
    } else {
        beginChange();
    }
    ReserveRows(m_rowCount + int(records.size()));
    for (const int r : records) {
        const int row = AppendRow();
        for (const auto& [f, s] : matched) {
            // A record number outside the source reads as null and is stored as null.
            const QVariant value = source.valueAt(r, s);
            if (value.isNull())
                SetStoredNull(row, f);
            else
                SetStoredValue(row, f, value);
        }
        PostRow();
    }
    FinishLoad();
}

// Begins a change that only FinishLoad ends; between them the table is open but holds no posted
// rows.
void ResultTable::OpenEmpty()
{
    beginChange();
    for (ColumnStore& s : m_stores)
        s.clear();
    m_rowCount = 0;
    m_pendingRow = false;
    m_active = true;
    m_cursor = -1;
    m_eof = true;
}

void ResultTable::FinishLoad()
{
    // A row appended but never posted is dropped before the stores are shrunk to their filled
    // size.
    DiscardRow();
    for (ColumnStore& s : m_stores)
        s.shrink();
    m_cursor = m_rowCount > 0 ? 0 : -1;
    m_eof = m_rowCount == 0;
    endChange(true);
}

void ResultTable::ReserveRows(int rows)
{
    if (rows <= 0 || m_stores.empty())
        return;
    // The cap is shared among stores: with 4 stores each reserves at most 2^21 / 4 = 524288 rows,
    // even when a million are asked for.
    const std::size_t each = std::min(std::size_t(rows), kMaxReservedCells / m_stores.size());
    for (ColumnStore& s : m_stores)
        s.reserve(each);
}

int ResultTable::AppendRow()
{
    // At most one row is pending; appending again discards the unposted one's values.
    if (m_pendingRow)
        DiscardRow();
    m_pendingRow = true;
    // The pending row's index is the posted count, the place it takes when PostRow is called.
    return m_rowCount;
}

ColumnStore& ResultTable::writableStore(int row, int field)
{
    // at() throws std::out_of_range for a field index outside the field list.
    const FieldDef& f = m_fields.at(size_t(field));
    if (f.calc)
        throw QuillonError(QStringLiteral("به فیلد محاسباتی «%1» نمی‌توان مقدار داد").arg(f.name));
    // Posted rows cannot be changed: only the pending row at index m_rowCount accepts values.
    if (!m_pendingRow || row != m_rowCount)
        throw QuillonError(QStringLiteral("فقط به ردیف در حال افزودن می‌توان مقدار داد"));
    return m_stores[size_t(f.slot)];
}

void ResultTable::SetStoredValue(int row, int field, QVariant value)
{
    writableStore(row, field).setVariant(row, value);
}

void ResultTable::SetStoredNull(int row, int field)
{
    writableStore(row, field).clearRow(row);
}

ColumnStore* ResultTable::StoreOfField(int field)
{
    const FieldDef& f = m_fields.at(size_t(field));
    return f.calc ? nullptr : &m_stores[size_t(f.slot)];
}

// Makes the pending row visible and current without emitting anything; the load's announcement
// comes from FinishLoad.
void ResultTable::PostRow()
{
    if (!m_pendingRow)
        return;
    m_pendingRow = false;
    ++m_rowCount;
    m_cursor = m_rowCount - 1;
    m_eof = false;
}

void ResultTable::DiscardRow()
{
    if (!m_pendingRow)
        return;
    // Clears whatever was set at the pending index in every store; the row count is unchanged.
    for (ColumnStore& s : m_stores)
        s.clearRow(m_rowCount);
    m_pendingRow = false;
}

std::size_t ResultTable::StorageBytes() const
{
    std::size_t total = 0;
    for (const ColumnStore& s : m_stores)
        total += s.bytes();
    return total;
}

void ResultTable::First()
{
    const int before = CurrentRow();
    m_cursor = RecordCount() > 0 ? 0 : -1;
    m_eof = RecordCount() == 0;
    // currentRowChanged only when the row actually changes and controls are enabled.
    if (m_disableCount == 0 && before != CurrentRow())
        emit currentRowChanged(CurrentRow());
}

void ResultTable::Next()
{
    if (!m_active || m_cursor < 0)
        return;
    // On the last row the cursor stays put and only Eof turns true, so CurrentRow still names the
    // last row after a First/Eof/Next loop ends.
    if (m_cursor + 1 < m_rowCount) {
        ++m_cursor;
        m_eof = false;
        if (m_disableCount == 0)
            emit currentRowChanged(m_cursor);
    } else {
        m_eof = true;
    }
}

// A closed or empty table is always at the end, whatever m_eof holds.
bool ResultTable::Eof() const { return !m_active || m_rowCount == 0 || m_eof; }

void ResultTable::SetCurrentRow(int row)
{
    if (RecordCount() == 0)
        return;
    // Clamped: with 10 rows, 15 becomes 9 and -3 becomes 0; Eof is cleared even when the row is
    // unchanged.
    row = qBound(0, row, m_rowCount - 1);
    m_eof = false;
    if (row == m_cursor)
        return;
    m_cursor = row;
    if (m_disableCount == 0)
        emit currentRowChanged(row);
}

QList<ResultField> ResultTable::Fields() const
{
    QList<ResultField> list;
    list.reserve(qsizetype(m_fields.size()));
    // Each handle points at this table and a field index, so it reads the wrong field once the
    // field list is rebuilt.
    for (int i = 0; i < int(m_fields.size()); ++i)
        list.append(ResultField(this, i));
    return list;
}

ResultField ResultTable::FieldAt(int index) const
{
    // The message names the index as the missing field.
    if (index < 0 || index >= int(m_fields.size()))
        throw QuillonError(fieldNotFound(QString::number(index)));
    return ResultField(this, index);
}

int ResultTable::FieldIndex(const QString& name) const { return m_fieldByFolded.value(name.toCaseFolded(), -1); }

ResultField ResultTable::FieldByName(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw QuillonError(fieldNotFound(name));
    return ResultField(this, index);
}

// Unchecked; valueAt and displayText check row and field first, and ResultField uses the current
// row.
QVariant ResultTable::fieldValue(int row, int field) const
{
    const FieldDef& f = m_fields[size_t(field)];
    if (f.calc)
        return f.calc(*this, row);
    return m_stores[size_t(f.slot)].value(row);
}

QVariant ResultTable::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    return fieldValue(row, fieldIndex);
}

QString ResultTable::displayText(int row, int fieldIndex) const
{
    if (row < 0 || row >= RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount())
        return {};
    const FieldDef& f = m_fields[size_t(fieldIndex)];
    if (f.calc)
        return FormatValue(f.calc(*this, row), f.kind);
    // Straight from the stored value, without a QVariant in between.
    const ColumnStore& s = m_stores[size_t(f.slot)];
    // A negative position means the store holds no value for the row, shown as empty text like a
    // null.
    const std::ptrdiff_t pos = s.position(row);
    if (pos < 0)
        return {};
    // Numbers and booleans are formatted as FormatValue would; text falls through to be read as
    // UTF-8.
    switch (s.kind()) {
    case FieldKind::LargeInt:
        return QString::number(s.integerAt(pos));
    case FieldKind::Float:
        return formatFloat(s.floatAt(pos));
    case FieldKind::Boolean:
        return s.booleanAt(pos) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Text:
        break;
    }
    const std::string_view t = s.textAt(pos);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// An unknown name throws, while an out-of-range row simply reads as null through valueAt.
QVariant ResultTable::ValueOf(int row, const QString& fieldName) const
{
    const int index = FieldIndex(fieldName);
    if (index < 0)
        throw QuillonError(fieldNotFound(fieldName));
    return valueAt(row, index);
}

} // namespace Quillon
