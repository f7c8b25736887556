#pragma once
// Storing the rows of an answer into a table: the pass that reads the whole answer and fills
// the table's stores.
#include "service/AnswerReader.h"
#include "service/ResultTable.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Quillon::Mapping {

struct RowPlace;

// Loads the rows at `place` into `table`. The whole answer is read, so that a fault anywhere in
// it is found. The table is opened at the first element of the rows, taking `newColumns` first
// when given; an empty row array leaves the table as it was. A fault in the text after the
// table was opened closes it and gives it back the column set it had. `textSize` is the
// answer's size in bytes, which bounds the room reserved for rows.
void loadRows(od::document& doc, const RowPlace& place, ResultTable& table,
              std::optional<std::vector<ResultTable::Column>> newColumns, std::size_t textSize);

} // namespace Quillon::Mapping
