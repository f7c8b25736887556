/*
 * Builds a report over a solar date range from two paged lists: orders, then cash receipts.
 * FetchDayReport runs a PagedFetch for each list and feeds every page to DayReportBuilder, which
 * skips repeated ids and records one OrderFacts per order plus receipt totals. finish() turns
 * these into totals, per-hour buckets (one-day range) or per-day buckets, and per-product and
 * per-organisation groups sorted by invoice. Any rial sum that would pass the 64-bit range throws
 * QuillonError. A fetch that stops early is reported through complete and incompleteReason
 * instead.
 */
#include "pages/dayreport/DayReport.h"

#include "service/QuillonError.h"

#include "app/PagingProgress.h"
#include "core/PagedFetch.h"
#include "core/LenientRow.h"
#include "pages/lists/CashListForm.h"
#include "pages/lists/ListFilters.h"
#include "pages/lists/OrderListBaseForm.h"
#include "pages/lists/OrderListForm.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace Quillon {

QString DaySumTooLargeText()
{
    return QStringLiteral("جمع مبالغ این بازه از بزرگ‌ترین مبلغ قابل نمایش بیشتر است و گزارش ساخته نشد");
}

namespace {

// This is the paging suffix the list query ends with; DayReportOrdersQuery swaps it for the
// requested page.
const QString kPageOne = QStringLiteral("page=1&pageSize=100");

QString dateText(const SolarUtl::SolarYmd& d) { return SolarUtl::SolarYmdToString(d.year, d.month, d.day, u'/'); }

QDate gregorian(const SolarUtl::SolarYmd& d) { return SolarUtl::SolarToDate(d.year, d.month, d.day); }

QString unnamed() { return QStringLiteral("نامشخص"); }

// QMap iterates in key order, and the stable sort by descending invoice keeps groups with equal
// invoices in name order.
QList<DayReportGroup> sortedGroups(const QMap<QString, DaySums>& groups)
{
    QList<DayReportGroup> list;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        list.append({it.key(), it.value()});
    std::stable_sort(list.begin(), list.end(), [](const DayReportGroup& a, const DayReportGroup& b) {
        return a.sums.invoice > b.sums.invoice;
    });
    return list;
}

// A rial sum past the 64-bit range is refused rather than wrapped: a wrapped total would show a
// plausible but false figure for the drawer.
void addAmount(qint64& into, qint64 value)
{
    // __builtin_add_overflow returns true when the true sum does not fit and leaves the wrapped
    // value in into. The throw abandons the whole report, so that wrapped value is never shown.
    if (__builtin_add_overflow(into, value, &into))
        throw QuillonError(DaySumTooLargeText());
}

void addTo(DaySums& into, const DaySums& sums)
{
    into.orders += sums.orders;
    addAmount(into.invoice, sums.invoice);
    addAmount(into.shopShare, sums.shopShare);
    addAmount(into.paidAtShop, sums.paidAtShop);
    addAmount(into.remaining, sums.remaining);
}

} // namespace

std::optional<int> HourOf(const QString& time)
{
    // The pattern accepts "H:M" or "H:M:S" with one or two digits per part and surrounding spaces.
    // For example, " 9:05:00 " yields 9, while "24:00" and "10:60" are refused; seconds are not
    // range-checked.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(:\\d{1,2})?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(time);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    if (hour > 23 || m.captured(2).toInt() > 59)
        return std::nullopt;
    return hour;
}

DayReportBuilder::DayReportBuilder(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to)
    : m_from(from), m_to(to), m_first(gregorian(from)), m_days(std::max(1, int(gregorian(from).daysTo(gregorian(to))) + 1))
{
}

// Unlike m_days this is not clamped, so a reversed range gives zero or a negative count.
int DayReportBuilder::dayCount() const { return int(gregorian(m_from).daysTo(gregorian(m_to))) + 1; }

int DayReportBuilder::nameIndex(const QString& name)
{
    // An empty name maps to -1, the unnamed group. Any other name keeps the index it got on first
    // sight, which is its position in m_names.
    if (name.isEmpty())
        return -1;
    const auto it = m_nameIndex.constFind(name);
    if (it != m_nameIndex.cend())
        return it.value();
    m_names.append(name);
    m_nameIndex.insert(name, int(m_names.size()) - 1);
    return int(m_names.size()) - 1;
}

namespace {
// An answer whose rows carry none of these fields is no list of them (an error object, say):
// its rows are not counted.
bool carriesAny(const ResultTable& page, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (page.FieldIndex(QString::fromLatin1(name)) >= 0)
            return true;
    return false;
}

std::vector<int> allRecords(const ResultTable& page)
{
    // The indexes 0 to RecordCount - 1 stand for every row of the page.
    std::vector<int> records(size_t(page.RecordCount()));
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = int(i);
    return records;
}
} // namespace

int DayReportBuilder::addOrders(const ResultTable& page) { return addOrders(page, allRecords(page)); }

int DayReportBuilder::addOrders(const ResultTable& page, const std::vector<int>& records)
{
    // A page with none of the order fields adds nothing and returns 0.
    if (!carriesAny(page, {"orderId", "orderShamsiDate", "sumProductPrice", "sumMyPrice", "payInShop", "notPayInShop"}))
        return 0;
    const bool perHour = m_days == 1;
    int added = 0;
    m_orders.reserve(m_orders.size() + records.size());
    for (const int r : records) {
        const LenientRow row(page, r);
        OrderFacts facts;
        facts.orderId = row.amount(QStringLiteral("orderId"));
        // An order with no readable id is never checked for repeats. An id already seen, for
        // example on an overlapping page, is skipped whole.
        if (facts.orderId) {
            if (m_seenOrders.contains(*facts.orderId))
                continue;
            m_seenOrders.insert(*facts.orderId);
        }
        if (perHour) {
            // Only a one-day report reads the time. An unparsable time leaves facts.hour as it
            // was, and finish may fall back on a receipt time.
            if (const auto hour = HourOf(row.text(QStringLiteral("orderTime"))))
                facts.hour = *hour;
        } else {
            const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(row.text(QStringLiteral("orderShamsiDate")), true);
            if (ymd.ok) {
                // The index is days from the first day. With a five-day range, an order dated two
                // days after the last day gives index 6, which is out of range, so its day stays
                // unset and it is later counted as unplaced.
                const qint64 index = m_first.daysTo(gregorian(ymd));
                if (index >= 0 && index < m_days)
                    facts.day = int(index);
            }
        }
        facts.product = nameIndex(row.text(QStringLiteral("productName")));
        facts.organisation = nameIndex(row.text(QStringLiteral("sazmanName")));
        facts.sums.orders = 1;
        // Each pair maps an answer field to a DaySums member through a member pointer. A missing
        // amount leaves that member untouched and marks the order incomplete, but the order is
        // still counted.
        const std::pair<const char*, qint64 DaySums::*> amounts[] = {{"sumProductPrice", &DaySums::invoice},
                                                                       {"sumMyPrice", &DaySums::shopShare},
                                                                       {"payInShop", &DaySums::paidAtShop},
                                                                       {"notPayInShop", &DaySums::remaining}};
        for (const auto& [name, member] : amounts) {
            if (const auto value = row.amount(QString::fromLatin1(name)))
                facts.sums.*member = *value;
            else
                facts.incomplete = true;
        }
        m_orders.push_back(facts);
        ++added;
    }
    return added;
}

int DayReportBuilder::addCashReceipts(const ResultTable& page) { return addCashReceipts(page, allRecords(page)); }

int DayReportBuilder::addCashReceipts(const ResultTable& page, const std::vector<int>& records)
{
    // A page with neither receipt field adds nothing.
    if (!carriesAny(page, {"transactionId", "amount"}))
        return 0;
    int added = 0;
    for (const int r : records) {
        const LenientRow row(page, r);
        if (const auto id = row.amount(QStringLiteral("transactionId"))) {
            if (m_seenReceipts.contains(*id))
                continue;
            m_seenReceipts.insert(*id);
        }
        ++m_cashReceipts;
        // A receipt without a readable amount is still counted, but adds 0 to the cash sum.
        addAmount(m_cashSum, row.amount(QStringLiteral("amount")).value_or(0));
        // Only one-day reports keep each order's receipt time; finish uses it as the hour for
        // orders whose own time did not parse.
        if (m_days == 1) {
            const QString time = row.text(QStringLiteral("time"));
            if (const auto order = row.amount(QStringLiteral("orderId")); order && !time.isEmpty())
                m_receiptTimeOfOrder.insert(*order, time);
        }
        ++added;
    }
    return added;
}

DayReport DayReportBuilder::finish() const
{
    DayReport report;
    report.fromDate = dateText(m_from);
    report.toDate = dateText(m_to);
    report.perHour = m_days == 1;
    report.cashReceipts = m_cashReceipts;
    report.cashSum = m_cashSum;

    if (report.perHour) {
        for (int h = 0; h < 24; ++h)
            report.buckets.append({QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), 0});
    } else {
        for (int d = 0; d < m_days; ++d) {
            // Day buckets are labelled by turning each Gregorian day back into its solar date.
            const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(m_first.addDays(d));
            report.buckets.append({dateText(ymd), 0});
        }
    }

    // Sums per name index first (-1: unnamed), then by name.
    std::vector<DaySums> products(size_t(m_names.size()) + 1);
    std::vector<DaySums> organisations(size_t(m_names.size()) + 1);
    // The flags mark slots that received an order. A name seen only as an organisation leaves its
    // product slot unflagged, so it does not appear among products.
    std::vector<bool> hasProduct(products.size()), hasOrganisation(organisations.size());
    for (const OrderFacts& order : m_orders) {
        addTo(report.total, order.sums);
        addTo(products[size_t(order.product + 1)], order.sums);
        hasProduct[size_t(order.product + 1)] = true;
        addTo(organisations[size_t(order.organisation + 1)], order.sums);
        hasOrganisation[size_t(order.organisation + 1)] = true;
        if (order.incomplete)
            ++report.incompleteRows;

        int bucket = -1;
        if (report.perHour) {
            bucket = order.hour;
            // When the order has no parsed hour of its own, the receipt time recorded for its id
            // is tried.
            if (bucket < 0 && order.orderId)
                if (const auto hour = HourOf(m_receiptTimeOfOrder.value(*order.orderId)))
                    bucket = *hour;
        } else {
            bucket = order.day;
        }
        // An order with no hour or day in range is counted in unplaced instead of a bucket.
        if (bucket >= 0)
            ++report.buckets[bucket].orders;
        else
            ++report.unplaced;
    }
    auto byName = [this](const std::vector<DaySums>& sums, const std::vector<bool>& used) {
        QMap<QString, DaySums> groups;
        for (size_t i = 0; i < sums.size(); ++i)
            if (used[i])
                addTo(groups[i == 0 ? unnamed() : m_names[qsizetype(i - 1)]], sums[i]);
        return sortedGroups(groups);
    };
    report.byProduct = byName(products, hasProduct);
    report.byOrganisation = byName(organisations, hasOrganisation);
    return report;
}

QString DayReportOrdersQuery(const QString& fromDate, const QString& toDate, int page, int pageSize)
{
    // The final-orders page's own query, asking for the given page instead of the first.
    QString query = OrderListQuery({fromDate, toDate, QString()});
    // If the query does not end with the first-page suffix, it is returned unchanged and keeps its
    // own paging. Otherwise, for example, page 3 with size 1000 gives "page=3&pageSize=1000".
    if (query.endsWith(kPageOne))
        query.replace(query.size() - kPageOne.size(), kPageOne.size(),
                      QStringLiteral("page=%1&pageSize=%2").arg(page).arg(pageSize));
    return query;
}

int DayReportOrdersPageSize() { return 100; }
int DayReportCashPageSize() { return 1000; }
int DayReportAskedPageSize() { return 1000; }

DayReport FetchDayReport(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to, const DayReportFetchOptions& options)
{
    DayReportBuilder builder(from, to);
    const QString fromText = dateText(from);
    const QString toText = dateText(to);
    // A maxRows of zero or less falls back to kMaxListedRows, and both fetches share the chosen
    // limit.
    const qint64 maxRows = options.maxRows > 0 ? options.maxRows : kMaxListedRows;

    std::unique_ptr<PagingProgress> progress;
    if (options.showProgress)
        progress = std::make_unique<PagingProgress>(QStringLiteral("دریافت سفارش‌ها و دریافت‌های بازه"));
    // The progress callback is attached only when a progress window exists, and it passes on
    // update's return value to the fetch.
    auto track = [&progress](PagedFetch& fetch) {
        if (progress)
            fetch.setProgress([&progress](qint64 rows, std::optional<qint64> total) { return progress->update(rows, total); });
    };

    PagedFetchSpec orders;
    // The request captures fromText and toText by reference, so it must not outlive this call;
    // orderFetch runs fully before they go out of scope.
    orders.request = [&](int page, int size) {
        return PageRequest{TOrderListForm::Endpoint() + DayReportOrdersQuery(fromText, toText, page, size), ApiMethod::GET, {}};
    };
    orders.specifiedPageSize = DayReportOrdersPageSize();
    orders.askedPageSize = options.askedPageSize > 0 ? options.askedPageSize : DayReportAskedPageSize();
    orders.idField = QStringLiteral("orderId");
    orders.maxRows = maxRows;
    PagedFetch orderFetch(orders);
    track(orderFetch);
    const PagedFetchOutcome ordersOut = orderFetch.run(
        [&builder](const ResultTable& page, const std::vector<int>& rows) { builder.addOrders(page, rows); });

    PagedFetchOutcome cashOut;
    // If the order fetch was cancelled, no cash request is made and cashOut keeps its default
    // value.
    if (!ordersOut.cancelled) {
        PagedFetchSpec cash;
        cash.request = [&](int page, int size) {
            // The filter body is rebuilt for each page, then page and pageSize are set as strings.
            Json body = CashListBody({fromText, toText, QString(), QString(), QString()});
            body["page"] = QString::number(page).toStdString();
            body["pageSize"] = QString::number(size).toStdString();
            return PageRequest{TCashListForm::Endpoint(), ApiMethod::POST, std::move(body)};
        };
        cash.specifiedPageSize = DayReportCashPageSize();
        cash.askedPageSize = DayReportCashPageSize();
        cash.idField = QStringLiteral("transactionId");
        cash.maxRows = maxRows;
        PagedFetch cashFetch(cash);
        track(cashFetch);
        cashOut = cashFetch.run(
            [&builder](const ResultTable& page, const std::vector<int>& rows) { builder.addCashReceipts(page, rows); });
    }

    // finish runs after both fetches and may throw on an overflowing sum, in which case no report
    // is returned.
    DayReport report = builder.finish();
    report.requests = ordersOut.requests + cashOut.requests;
    if (!ordersOut.complete) {
        report.complete = false;
        report.incompleteReason = QStringLiteral("سفارش‌ها: ") + ordersOut.reason;
        // A cancelled order fetch also notes that the cash receipts were not fetched.
        if (ordersOut.cancelled)
            report.incompleteReason += QStringLiteral("؛ دریافت‌های نقدی دریافت نشد");
    }
    if (!cashOut.complete) {
        report.complete = false;
        const QString cashReason = QStringLiteral("دریافت‌های نقدی: ") + cashOut.reason;
        // Order and cash reasons are joined with a separator, so both survive when both fetches
        // fell short.
        report.incompleteReason = report.incompleteReason.isEmpty()
            ? cashReason
            : report.incompleteReason + QStringLiteral("؛ ") + cashReason;
    }
    return report;
}

} // namespace Quillon
