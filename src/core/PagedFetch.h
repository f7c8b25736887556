#pragma once
// Fetching every page of a paged list through the request executor, with an end that can be
// trusted: the fetch stops at an empty page, at the count of rows the answer gives, at a page
// shorter than the service's page size, at a page that repeats an earlier one (by the rows' ids,
// or by the page's content when rows carry none), at a cap of rows and of requests, or when the
// user cancels. Each stop that is not the list's true end says why (a Persian text) and marks
// the result incomplete; a row is never handed on twice.
//
// Used by the lists' "نمایش همه" and by the day report.
#include "service/ApiClient.h"
#include "service/Json.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace Quillon {
class ResultTable;

// The most rows a list or a report takes from the service. Past it the result says it is
// incomplete. 200,000 rows of a list are some 60 MB in a table and far beyond a shop's year.
inline constexpr qint64 kMaxListedRows = 200000;

// One request of a page.
struct PageRequest {
    QString endpoint;
    ApiMethod method = ApiMethod::GET;
    std::optional<Json> body;
};

struct PagedFetchSpec {
    // The request of page `page` (1 = the first) of `pageSize` rows.
    std::function<PageRequest(int page, int pageSize)> request;
    // The page size the service is specified to answer in full; a page shorter than this, when
    // asked for at this size, is the last.
    int specifiedPageSize = 100;
    // The size asked for; larger than the specified size where the service may honour it. A
    // first page refused at a larger size (an error status) is asked again at the specified size.
    int askedPageSize = 100;
    // The field that identifies a row (empty: none; pages are then compared by content).
    QString idField;
    // Declares the fields of each fresh page table, when the consumer needs them declared.
    std::function<void(ResultTable&)> prepare;
    qint64 maxRows = kMaxListedRows;
};

struct PagedFetchOutcome {
    bool complete = true;
    QString reason;                 // why it is incomplete; empty when complete
    std::optional<qint64> total;    // the answer's count of all rows, when it gave one
    qint64 rows = 0;                // rows handed on, those seeded included
    int requests = 0;
    bool cancelled = false;
};

class PagedFetch {
public:
    explicit PagedFetch(PagedFetchSpec spec);

    // The rows already held (a list's first page, asked for at the specified size): their ids
    // and content count as seen, and the fetch goes on from the page after it.
    void seed(const ResultTable& firstPage);

    // Called after each page with the rows so far and the count the service gave; returns false
    // to cancel (the fetch then stops before its next request).
    void setProgress(std::function<bool(qint64 rows, std::optional<qint64> total)> progress);

    // Fetches the pages and hands each page's new rows (record numbers in `page`) to `onRows`.
    // A failed request throws the executor's error; the rows handed on until then stay with
    // the consumer.
    PagedFetchOutcome run(const std::function<void(const ResultTable& page, const std::vector<int>& rows)>& onRows);

    // The count of all rows the answers gave so far.
    std::optional<qint64> total() const { return m_total; }

private:
    // The records of `page` not seen before (an id seen, or no id and the same content as a
    // row already taken is not new); marks them seen.
    std::vector<int> newRows(const ResultTable& page);
    bool pageSeen(const ResultTable& page);

    PagedFetchSpec m_spec;
    std::function<bool(qint64, std::optional<qint64>)> m_progress;
    QSet<qint64> m_seenIds;
    QSet<quint64> m_seenPages;
    int m_nextPage = 1;
    qint64 m_rows = 0;
    std::optional<qint64> m_total;
};

// Texts of the stops, shared with the tests.
namespace PagingTexts {
QString RepeatedPage(int page);
QString RowCap(qint64 cap);
QString RequestCap(int requests);
QString FewerThanCounted(qint64 counted, qint64 received);
QString Cancelled();
// "۱۰۰ از ۱٬۸۳۶ ردیف"
QString RowsOf(qint64 shown, qint64 total);
// The note when more rows may exist but the service did not count them.
QString MoreMayExist(qint64 shown);
} // namespace PagingTexts

} // namespace Quillon
