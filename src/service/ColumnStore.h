#pragma once
// The stored values of one column of a Result table, kept compactly by kind: whole numbers,
// fractions and booleans in plain arrays, texts as UTF-8 in one buffer with an end offset per
// value. Only rows that hold a value take room, so a null costs nothing. While every row so far
// holds a value the column is a plain array indexed by row; from the first row left without
// one, it also keeps the numbers of the rows that have a value.
#include "service/FieldKind.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon {

class ColumnStore {
public:
    explicit ColumnStore(FieldKind kind = FieldKind::Text) : m_kind(kind) {}

    FieldKind kind() const { return m_kind; }

    // Values are set for rows in ascending order; setting the last row set again replaces its
    // value. A row before the last one set is a programming error and is ignored.
    void setInteger(int row, qint64 value);
    void setFloat(int row, double value);
    void setBoolean(int row, bool value);
    void setText(int row, std::string_view utf8);
    // Converted to the column's kind; a null or unconvertible value leaves the row without one.
    void setVariant(int row, const QVariant& value);
    // Leaves `row` without a value when it is the last row set.
    void clearRow(int row);

    void clear();                         // drops every value and frees the memory
    void reserve(std::size_t values);     // room for that many values in all
    void shrink();                        // gives back room that was grown but not used

    // The position of a row's value, -1 when the row has none.
    std::ptrdiff_t position(int row) const;
    qint64 integerAt(std::ptrdiff_t pos) const { return m_integers[std::size_t(pos)]; }
    double floatAt(std::ptrdiff_t pos) const { return m_floats[std::size_t(pos)]; }
    bool booleanAt(std::ptrdiff_t pos) const { return m_booleans[std::size_t(pos)] != 0; }
    std::string_view textAt(std::ptrdiff_t pos) const;

    // A null QVariant for a row without a value; otherwise qint64, double, bool or QString.
    QVariant value(int row) const;

    std::size_t valueCount() const { return m_count; }
    std::size_t bytes() const;            // memory held, capacity included

private:
    // The position to write `row`'s value at: the last one when `row` was the last row set
    // (`fresh` false), otherwise a new one at the end for which the caller appends a value.
    std::size_t slotFor(int row, bool& fresh);
    std::size_t heldValues() const;   // room for values, in values
    template <typename T>
    void put(FieldKind kind, std::vector<T>& values, int row, T value);

    FieldKind m_kind;
    bool m_dense = true;              // position == row for every value
    std::size_t m_count = 0;          // values held
    int m_last = -1;                  // the last row set
    std::vector<std::int32_t> m_rows; // rows holding a value, ascending; kept once not dense
    std::vector<qint64> m_integers;
    std::vector<double> m_floats;
    std::vector<std::uint8_t> m_booleans;
    std::string m_text;
    std::vector<std::uint32_t> m_textEnds;
};

} // namespace Quillon
