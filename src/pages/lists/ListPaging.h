#pragma once
// The lists' whole period: after a list's first page has come (the one request the list
// makes), the strip says when the answer may hold only a part of the matching rows (the page
// came back full, or the answer's count says more rows match), and "نمایش همه" fetches the
// remaining pages into the same table (each page's table declared with the list table's
// fields), with progress and cancel. Totals, sorting and exports
// then cover every row loaded.
#include "core/PagedFetch.h"

#include <QString>

#include <functional>

namespace Quillon {
class DataGrid;
class ResultTable;

struct ListPagingSpec {
    // The request of page `page` of `pageSize` rows, with the filters of the first request.
    std::function<PageRequest(int page, int pageSize)> request;
    int pageSize = 100;   // the size the list asks for
    QString idField;      // the rows' identity ("orderId"), empty: none
    // Declares the fields of a page's table as the list's table has them.
    std::function<void(ResultTable&)> declare;
};

// Looks at the first page loaded into `table` and tells `grid` whether the list may be a part
// of its rows, offering "نمایش همه" when it may.
void OfferWholeList(DataGrid* grid, ResultTable* table, ListPagingSpec spec);

// The strip's note for `loaded` rows of a list whose answer counted `total` (when it did).
QString PartialListNote(qint64 loaded, std::optional<qint64> total);

} // namespace Quillon
