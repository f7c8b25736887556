/*
 * Holds one column's values of a single FieldKind in packed vectors: integers, floats, one byte
 * per boolean, or one text buffer with an end offset per value. Values are set in ascending row
 * order. Setting the last row again replaces its value; an earlier row is ignored. While every row
 * from 0 has a value, the store is dense and a position equals its row. The first gap fills m_rows
 * with the rows so far, and lookups then search m_rows. clearRow undoes only the last value.
 */
#include "service/ColumnStore.h"
#include "service/QuillonError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Quillon {

namespace {
template <typename T>
std::size_t heldBytes(const std::vector<T>& v)
{
    // Counts capacity, not size, so the figure is the memory held.
    return v.capacity() * sizeof(T);
}
} // namespace

std::size_t ColumnStore::heldValues() const
{
    switch (m_kind) {
    case FieldKind::LargeInt:
        return m_integers.capacity();
    case FieldKind::Float:
        return m_floats.capacity();
    case FieldKind::Boolean:
        return m_booleans.capacity();
    case FieldKind::Text:
        break;
    }
    return m_textEnds.capacity();
}

std::size_t ColumnStore::slotFor(int row, bool& fresh)
{
    fresh = true;
    // The same row again reuses its slot; fresh false tells the caller to overwrite.
    if (m_count > 0 && row == m_last) {
        fresh = false;
        return m_count - 1;
    }
    // Example: rows 0 and 1 are set, then row 3. m_count is 2, not 3, so m_rows becomes {0,1},
    // then 3 is pushed, and the positions are 0, 1, 2.
    if (m_dense && std::size_t(row) != m_count) {
        // The first row left without a value: from now on positions and rows differ.
        m_rows.resize(m_count);
        std::iota(m_rows.begin(), m_rows.end(), 0);
        m_dense = false;
    }
    if (!m_dense)
        m_rows.push_back(row);
    m_last = row;
    return m_count++;
}

template <typename T>
void ColumnStore::put(FieldKind kind, std::vector<T>& values, int row, T value)
{
    // A negative row, a row before the last one, or a setter of another kind leaves the store
    // unchanged.
    if (row < 0 || row < m_last || m_kind != kind)
        return;
    bool fresh = false;
    const std::size_t pos = slotFor(row, fresh);
    if (fresh)
        values.push_back(value);
    else
        values[pos] = value;
}

void ColumnStore::setInteger(int row, qint64 value) { put(FieldKind::LargeInt, m_integers, row, value); }
void ColumnStore::setFloat(int row, double value) { put(FieldKind::Float, m_floats, row, value); }
void ColumnStore::setBoolean(int row, bool value) { put<std::uint8_t>(FieldKind::Boolean, m_booleans, row, value ? 1 : 0); }

void ColumnStore::setText(int row, std::string_view utf8)
{
    if (row < 0 || row < m_last || m_kind != FieldKind::Text)
        return;
    const bool replacing = m_count > 0 && row == m_last;
    // When replacing, start is the previous value's end. With ends {3,7}, the buffer is cut to 3
    // and the new text is appended.
    const std::size_t start = replacing ? (m_count == 1 ? 0 : m_textEnds[m_count - 2]) : m_text.size();
    // Ends are 32-bit. The check comes before slotFor, so a refused text changes nothing.
    if (start + utf8.size() > std::numeric_limits<std::uint32_t>::max())
        throw QuillonError(QStringLiteral("متن‌های پاسخ سرور بیش از اندازه بزرگ است"));
    bool fresh = false;
    const std::size_t pos = slotFor(row, fresh);
    m_text.resize(start);   // a replaced value was the last one in the buffer
    m_text.append(utf8);
    if (fresh)
        m_textEnds.push_back(std::uint32_t(m_text.size()));
    else
        m_textEnds[pos] = std::uint32_t(m_text.size());
}

void ColumnStore::setVariant(int row, const QVariant& value)
{
    if (value.isNull()) {
        clearRow(row);
        return;
    }
    bool ok = false;
    switch (m_kind) {
    case FieldKind::LargeInt: {
        if (value.typeId() == QMetaType::Double) {
            // The double is rounded to the nearest whole number; only values strictly inside ±2^63
            // are taken.
            const double r = std::nearbyint(value.toDouble());
            ok = r > -9223372036854775808.0 && r < 9223372036854775808.0;
            if (ok)
                setInteger(row, qint64(r));
            break;
        }
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            setInteger(row, n);
        break;
    }
    case FieldKind::Float: {
        const double d = value.toDouble(&ok);
        if (ok)
            setFloat(row, d);
        break;
    }
    case FieldKind::Boolean:
        ok = true;
        setBoolean(row, value.toBool());
        break;
    case FieldKind::Text: {
        ok = true;
        const QByteArray utf8 = value.toString().toUtf8();
        setText(row, std::string_view(utf8.constData(), std::size_t(utf8.size())));
        break;
    }
    }
    // A value that cannot be converted clears the row, which works only if it is the last row set.
    if (!ok)
        clearRow(row);
}

void ColumnStore::clearRow(int row)
{
    // Only the last row set can be removed.
    if (m_count == 0 || m_last != row)
        return;
    switch (m_kind) {
    case FieldKind::LargeInt:
        m_integers.pop_back();
        break;
    case FieldKind::Float:
        m_floats.pop_back();
        break;
    case FieldKind::Boolean:
        m_booleans.pop_back();
        break;
    case FieldKind::Text:
        m_textEnds.pop_back();
        // The text buffer goes back to the previous value's end.
        m_text.resize(m_textEnds.empty() ? 0 : m_textEnds.back());
        break;
    }
    if (!m_dense)
        m_rows.pop_back();
    --m_count;
    // A dense store stays dense, because the removed row was its last.
    m_last = m_count == 0 ? -1 : (m_dense ? int(m_count - 1) : m_rows.back());
}

void ColumnStore::clear()
{
    *this = ColumnStore(m_kind);
}

void ColumnStore::reserve(std::size_t values)
{
    switch (m_kind) {
    case FieldKind::LargeInt:
        m_integers.reserve(values);
        break;
    case FieldKind::Float:
        m_floats.reserve(values);
        break;
    case FieldKind::Boolean:
        m_booleans.reserve(values);
        break;
    case FieldKind::Text:
        m_textEnds.reserve(values);
        // Room for texts as long on average as those held so far: the buffer then need not
        // double (copying everything) as it fills.
        if (m_count > 0 && values > m_count)
            m_text.reserve(m_text.size() + (m_text.size() / m_count + 1) * (values - m_count));
        break;
    }
}

// Example: 100 values with room for 160 gives 320 > 300, so the store shrinks; with room for 150
// it does not. The 64 bytes spare small text buffers.
void ColumnStore::shrink()
{
    // Room grown by doubling is given back only where much of it went unused.
    if (2 * heldValues() <= 3 * m_count && 2 * m_text.capacity() <= 3 * m_text.size() + 64)
        return;
    m_rows.shrink_to_fit();
    m_integers.shrink_to_fit();
    m_floats.shrink_to_fit();
    m_booleans.shrink_to_fit();
    m_text.shrink_to_fit();
    m_textEnds.shrink_to_fit();
}

std::ptrdiff_t ColumnStore::position(int row) const
{
    if (row < 0)
        return -1;
    if (m_dense)
        return std::size_t(row) < m_count ? std::ptrdiff_t(row) : -1;
    // m_rows is ascending because rows only grow, which makes the binary search valid.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    if (it == m_rows.end() || *it != row)
        return -1;
    return it - m_rows.begin();
}

std::string_view ColumnStore::textAt(std::ptrdiff_t pos) const
{
    const std::size_t p = std::size_t(pos);
    // A text runs from the previous value's end to its own end.
    const std::size_t start = p == 0 ? 0 : m_textEnds[p - 1];
    return std::string_view(m_text).substr(start, m_textEnds[p] - start);
}

QVariant ColumnStore::value(int row) const
{
    const std::ptrdiff_t pos = position(row);
    // A row without a value reads as a null QVariant.
    if (pos < 0)
        return {};
    switch (m_kind) {
    case FieldKind::LargeInt:
        return QVariant(integerAt(pos));
    case FieldKind::Float:
        return QVariant(floatAt(pos));
    case FieldKind::Boolean:
        return QVariant(booleanAt(pos));
    case FieldKind::Text:
        break;
    }
    const std::string_view t = textAt(pos);
    return QVariant(QString::fromUtf8(t.data(), qsizetype(t.size())));
}

std::size_t ColumnStore::bytes() const
{
    return sizeof(*this) + heldBytes(m_rows) + heldBytes(m_integers) + heldBytes(m_floats) + heldBytes(m_booleans)
        + m_text.capacity() + heldBytes(m_textEnds);
}

} // namespace Quillon
