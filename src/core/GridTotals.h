#pragma once
// The totals under a list grid: how many rows are shown and, for each amount column, the sum
// of its values over those rows, grouped in threes with the user's thousands separator.
//
// Amount columns are the whole-number fields that hold money paid or owed on each row (a page
// names them: invoice amount, the shop's share, paid at the shop, remaining, a receipt's
// amount). Identifiers, counts and the unit prices of the product list are numbers too, but
// a sum of them means nothing, so they are not amount columns.
#include <QString>
#include <QStringList>

#include <vector>


namespace Quillon {
class ResultTable;

struct ColumnTotal {
    int column = -1;   // field index in the table
    QString title;
    QString sum;       // grouped, "-" in front of a negative sum
};

struct GridTotals {
    int rows = 0;
    std::vector<ColumnTotal> amounts;
};

// Sums the given columns over the given records exactly (128-bit, no overflow for any number
// of 64-bit values); null cells count as nothing.
GridTotals ComputeTotals(const ResultTable& table, const std::vector<int>& records, const std::vector<int>& columns);

// The strip's text: "تعداد ردیف: 12" then "<title>: <sum>" for each amount column.
QString TotalsText(const GridTotals& totals);

} // namespace Quillon
