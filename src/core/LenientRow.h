#pragma once
// Tolerant reading of one row of a Result table by field name, for summaries and printouts: a
// field the table lacks, a null, or a value of the wrong kind reads as missing instead of
// throwing, so that an odd answer leaves a line out rather than stopping the work.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>


namespace Quillon {
class ResultTable;

class LenientRow {
public:
    LenientRow(const ResultTable& table, int row) : m_table(table), m_row(row) {}

    // The stored value; invalid when the table has no such field or no such row.
    QVariant value(const QString& name) const;
    // The value as text, blanks trimmed; empty for a missing or null value (which the tables
    // may keep as the text "null") and for a boolean.
    QString text(const QString& name) const;
    // The value as a whole amount (see WholeAmount); nothing when missing or no number.
    std::optional<qint64> amount(const QString& name) const;

private:
    const ResultTable& m_table;
    int m_row;
};

} // namespace Quillon
