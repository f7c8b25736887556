#include "pages/lists/ListPaging.h"

#include "app/MessageDialog.h"
#include "app/PagingProgress.h"
#include "app/widgets/DataGrid.h"
#include "service/ResultTable.h"

#include <memory>

namespace Quillon {

QString PartialListNote(qint64 loaded, std::optional<qint64> total)
{
    if (total && *total > loaded)
        return PagingTexts::RowsOf(loaded, *total);
    return PagingTexts::MoreMayExist(loaded);
}

namespace {

void loadTheRest(DataGrid* grid, ResultTable* table, const std::shared_ptr<PagedFetch>& fetch)
{
    PagingProgress progress(QStringLiteral("دریافت همه ردیف‌های فهرست"), grid);
    fetch->setProgress([&progress](qint64 rows, std::optional<qint64> total) { return progress.update(rows, total); });
    PagedFetchOutcome outcome;
    try {
        outcome = fetch->run([table](const ResultTable& page, const std::vector<int>& rows) {
            table->AppendRecordsFrom(page, rows);
        });
    } catch (...) {
        // The rows received until the failure stay, and the strip still says the list is a part.
        fetch->setProgress({});
        grid->setPartial(PartialListNote(table->RecordCount(), fetch->total()), [grid, table, fetch] {
            loadTheRest(grid, table, fetch);
        });
        throw;
    }
    fetch->setProgress({});
    if (outcome.complete) {
        grid->setPartial({});
        return;
    }
    // After a cancel the rest can still be asked for; after any other stop asking again would
    // meet the same end.
    std::function<void()> again;
    if (outcome.cancelled)
        again = [grid, table, fetch] { loadTheRest(grid, table, fetch); };
    grid->setPartial(PartialListNote(table->RecordCount(), outcome.total), std::move(again));
    if (!outcome.cancelled)
        TLib::Message(outcome.reason, IMsgType::Warning, IMsgButton::Ok);
}

} // namespace

void OfferWholeList(DataGrid* grid, ResultTable* table, ListPagingSpec spec)
{
    const qint64 loaded = table->RecordCount();
    const std::optional<qint64> total = table->AnswerCount();
    const bool mayBeMore = total ? *total > loaded : loaded >= spec.pageSize;
    if (!mayBeMore) {
        grid->setPartial({});
        return;
    }
    PagedFetchSpec fetchSpec;
    fetchSpec.request = std::move(spec.request);
    fetchSpec.specifiedPageSize = spec.pageSize;
    fetchSpec.askedPageSize = spec.pageSize;
    fetchSpec.idField = spec.idField;
    // Each page's table gets the list table's own fields, so that its rows copy over whole.
    fetchSpec.prepare = [table](ResultTable& page) {
        for (const ResultField& field : table->Fields())
            if (!field.Calculated())
                page.AddField(field.FieldName(), field.Kind(), field.Title(), field.Width());
    };
    auto fetch = std::make_shared<PagedFetch>(std::move(fetchSpec));
    fetch->seed(*table);
    grid->setPartial(PartialListNote(loaded, total), [grid, table, fetch] { loadTheRest(grid, table, fetch); });
}

} // namespace Quillon
