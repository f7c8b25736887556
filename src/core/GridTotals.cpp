/*
 * Sums chosen columns of a result table over chosen records in 128-bit integers. Each sum becomes
 * grouped amount text, and TotalsText joins the row count and the sums into one line.
 */
#include "core/GridTotals.h"

#include "core/AmountFormat.h"
#include "service/ResultTable.h"

namespace Quillon {

namespace {

QString groupedSum(__int128 sum)
{
    const bool negative = sum < 0;
    // Negating through -(sum + 1) + 1 keeps the most negative 128-bit value from overflowing when
    // its magnitude is taken. The do-while below then makes a zero sum yield "0".
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(sum + 1)) + 1
                                           : static_cast<unsigned __int128>(sum);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const QString grouped = GroupDigits(digits, AmountSeparator());
    return negative ? QLatin1Char('-') + grouped : grouped;
}

} // namespace

GridTotals ComputeTotals(const ResultTable& table, const std::vector<int>& records, const std::vector<int>& columns)
{
    GridTotals totals;
    totals.rows = int(records.size());
    for (int column : columns) {
        // A column outside the table is skipped, so amounts can hold fewer entries than columns.
        if (column < 0 || column >= table.FieldCount())
            continue;
        __int128 sum = 0;
        for (int record : records) {
            const QVariant value = table.valueAt(record, column);
            if (!value.isNull())
                sum += value.toLongLong();
        }
        totals.amounts.push_back({column, table.FieldAt(column).Title(), groupedSum(sum)});
    }
    return totals;
}

QString TotalsText(const GridTotals& totals)
{
    QString text = QStringLiteral("تعداد ردیف: %1").arg(totals.rows);
    for (const ColumnTotal& total : totals.amounts)
        text += QStringLiteral("     ") + total.title + QStringLiteral(": ") + total.sum;
    return text;
}

} // namespace Quillon
