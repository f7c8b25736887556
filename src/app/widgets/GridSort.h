#pragma once
// The order of a grid column when the user sorts by it: numbers by value, Solar dates by date
// (a date may be followed by more text, such as a time), other text by Persian collation with
// the Arabic and Persian forms of kaf and yeh alike and digits compared as numbers. Empty
// cells come first in ascending order, then dates, then other text; equal cells keep their
// order.
#include <QString>

#include <vector>


namespace Quillon {
class ResultTable;

// Arabic kaf and yeh (and alef maksura) become the Persian letters, Persian and Arabic-Indic
// digits ASCII digits, so that both spellings of a name sort as one.
QString FoldForSorting(const QString& text);

// Sort keys of every record of one column, built once per column and load.
class ColumnSortKeys {
public:
    void build(const ResultTable& table, int column);
    void clear();
    int column() const { return m_column; }
    bool less(int leftRecord, int rightRecord) const;

private:
    enum class Group { Empty, Number, Date, Text };
    struct Key {
        Group group = Group::Empty;
        qint64 whole = 0;     // whole numbers; a date as yyyymmdd
        double fraction = 0;  // numbers of a fraction column
        int rank = 0;         // the text's place among the column's texts; equal texts share it
    };
    std::vector<Key> m_keys;
    int m_column = -1;
    bool m_fractions = false;
};

} // namespace Quillon
