#include "core/PagedFetch.h"

#include "core/PersianNumbers.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"

#include <algorithm>
#include <utility>

namespace Quillon {

namespace PagingTexts {

QString RepeatedPage(int page)
{
    return QStringLiteral("سرور در صفحهٔ %1 همان ردیف‌های پیشین را دوباره فرستاد؛ دریافت متوقف شد و ممکن است ردیف‌های دیگری مانده باشد")
        .arg(PersianDigits(QString::number(page)));
}

QString RowCap(qint64 cap)
{
    return QStringLiteral("بیش از %1 ردیف؛ فقط %1 ردیف نخست دریافت شد").arg(PersianAmount(cap));
}

QString RequestCap(int requests)
{
    return QStringLiteral("سرور پس از %1 درخواست پایان فهرست را اعلام نکرد؛ دریافت متوقف شد")
        .arg(PersianAmount(requests));
}

QString FewerThanCounted(qint64 counted, qint64 received)
{
    return QStringLiteral("سرور %1 ردیف اعلام کرد اما فقط %2 ردیف فرستاد")
        .arg(PersianAmount(counted), PersianAmount(received));
}

QString Cancelled() { return QStringLiteral("دریافت به درخواست کاربر متوقف شد"); }

QString RowsOf(qint64 shown, qint64 total)
{
    return QStringLiteral("%1 از %2 ردیف").arg(PersianAmount(shown), PersianAmount(total));
}

QString MoreMayExist(qint64 shown)
{
    return QStringLiteral("%1 ردیف نخست؛ ممکن است ردیف‌های بیشتری باشد").arg(PersianAmount(shown));
}

} // namespace PagingTexts

namespace {

// FNV-1a over the page's cells as shown, a field separator and a row separator between them;
// the id field is left out, so that a page compares with one held in a table without it.
quint64 contentHash(const ResultTable& page, const QString& idField)
{
    const int skipped = idField.isEmpty() ? -1 : page.FieldIndex(idField);
    quint64 h = 1469598103934665603ULL;
    auto mix = [&h](const void* data, qsizetype bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (qsizetype i = 0; i < bytes; ++i) {
            h ^= p[i];
            h *= 1099511628211ULL;
        }
    };
    const int fields = page.FieldCount();
    for (int r = 0; r < page.RecordCount(); ++r) {
        for (int f = 0; f < fields; ++f) {
            if (f == skipped)
                continue;
            const QString text = page.displayText(r, f);
            mix(text.constData(), text.size() * qsizetype(sizeof(QChar)));
            mix("\x1f", 1);
        }
        mix("\x1e", 1);
    }
    return h;
}

// A request the service read and refused (the executor's "API Error 4xx - ..."), as a service
// that allows no larger page would; a refused token (401, 403) is no answer about the size.
bool refusedByService(const QuillonError& e)
{
    const QString& m = e.message();
    return m.startsWith(QStringLiteral("API Error 4")) && !m.startsWith(QStringLiteral("API Error 401"))
           && !m.startsWith(QStringLiteral("API Error 403"));
}

} // namespace

PagedFetch::PagedFetch(PagedFetchSpec spec) : m_spec(std::move(spec))
{
    m_spec.specifiedPageSize = std::max(1, m_spec.specifiedPageSize);
    m_spec.askedPageSize = std::max(1, m_spec.askedPageSize);
    m_spec.maxRows = std::max<qint64>(1, m_spec.maxRows);
}

void PagedFetch::seed(const ResultTable& firstPage)
{
    pageSeen(firstPage);
    m_rows += qint64(newRows(firstPage).size());
    if (const auto count = firstPage.AnswerCount())
        m_total = count;
    m_nextPage = 2;
    // The first page was asked for at the specified size; the next ones are too, so that the
    // pages follow on from it.
    m_spec.askedPageSize = m_spec.specifiedPageSize;
}

void PagedFetch::setProgress(std::function<bool(qint64, std::optional<qint64>)> progress)
{
    m_progress = std::move(progress);
}

bool PagedFetch::pageSeen(const ResultTable& page)
{
    const quint64 hash = contentHash(page, m_spec.idField);
    if (m_seenPages.contains(hash))
        return true;
    m_seenPages.insert(hash);
    return false;
}

std::vector<int> PagedFetch::newRows(const ResultTable& page)
{
    std::vector<int> rows;
    rows.reserve(size_t(page.RecordCount()));
    const int idField = m_spec.idField.isEmpty() ? -1 : page.FieldIndex(m_spec.idField);
    for (int r = 0; r < page.RecordCount(); ++r) {
        if (idField >= 0) {
            if (const auto id = WholeAmount(page.valueAt(r, idField))) {
                if (m_seenIds.contains(*id))
                    continue;
                m_seenIds.insert(*id);
            }
        }
        rows.push_back(r);
    }
    return rows;
}

PagedFetchOutcome PagedFetch::run(const std::function<void(const ResultTable&, const std::vector<int>&)>& onRows)
{
    PagedFetchOutcome out;
    auto incomplete = [&out](QString reason) {
        out.complete = false;
        out.reason = std::move(reason);
    };
    const int smallest = std::min(m_spec.specifiedPageSize, m_spec.askedPageSize);
    const qint64 maxRequests = m_spec.maxRows / smallest + 10;
    int size = m_spec.askedPageSize;
    int page = m_nextPage;
    for (;;) {
        if (out.requests >= maxRequests) {
            incomplete(PagingTexts::RequestCap(out.requests));
            break;
        }
        ResultTable table;
        if (m_spec.prepare)
            m_spec.prepare(table);
        const PageRequest request = m_spec.request(page, size);
        try {
            ++out.requests;
            TLib::Api_Execute(request.endpoint, request.method, &table, false,
                              request.body ? &*request.body : nullptr);
        } catch (const QuillonError& e) {
            // A first page refused at a larger size than specified is asked for once more at
            // the specified size.
            if (page == 1 && m_rows == 0 && size != m_spec.specifiedPageSize && refusedByService(e)) {
                size = m_spec.specifiedPageSize;
                continue;
            }
            throw;
        }
        if (const auto count = table.AnswerCount())
            m_total = count;
        const int received = table.RecordCount();
        if (received == 0) {
            if (m_total && m_rows < *m_total)
                incomplete(PagingTexts::FewerThanCounted(*m_total, m_rows));
            break;
        }
        if (pageSeen(table)) {
            incomplete(PagingTexts::RepeatedPage(page));
            break;
        }
        std::vector<int> rows = newRows(table);
        if (rows.empty()) {
            incomplete(PagingTexts::RepeatedPage(page));
            break;
        }
        const bool capped = m_rows + qint64(rows.size()) > m_spec.maxRows;
        if (capped)
            rows.resize(size_t(m_spec.maxRows - m_rows));
        onRows(table, rows);
        m_rows += qint64(rows.size());
        if (capped) {
            incomplete(PagingTexts::RowCap(m_spec.maxRows));
            break;
        }
        const bool countSaysMore = m_total && m_rows < *m_total;
        if (m_total && !countSaysMore)
            break;
        // A short page is the last only at the specified size: at a larger size the service
        // may answer fewer rows a page than asked, so the next page is asked for all the same
        // (it comes back empty at the end).
        if (received < size && size == m_spec.specifiedPageSize && !countSaysMore)
            break;
        if (m_progress && !m_progress(m_rows, m_total)) {
            out.cancelled = true;
            incomplete(PagingTexts::Cancelled());
            break;
        }
        ++page;
    }
    out.rows = m_rows;
    out.total = m_total;
    m_nextPage = page + 1;
    if (m_progress)
        m_progress(m_rows, m_total);
    return out;
}

} // namespace Quillon
