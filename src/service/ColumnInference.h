#pragma once
// Deciding a table's columns and their kinds from the first elements of an answer's rows.
#include "service/AnswerReader.h"
#include "service/ResultTable.h"

#include <vector>

namespace Quillon::Mapping {

struct RowPlace;

// Whether a load keeps the table's column set: it has one, other than just the one column
// "value" (the column of an answer whose rows have no members).
bool keepsColumns(const ResultTable& table);

// Columns from the first element of the rows at `place`, kinds from the first five elements.
// Empty when there are no rows.
std::vector<ResultTable::Column> inferColumns(od::document& doc, const RowPlace& place);

} // namespace Quillon::Mapping
