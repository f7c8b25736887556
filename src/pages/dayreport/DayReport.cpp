#include "pages/dayreport/DayReport.h"

#include "service/QuillonError.h"

#include "app/PleaseWaitForm.h"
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

namespace Quillon {

QString DaySumTooLargeText()
{
    return QStringLiteral("جمع مبالغ این بازه از بزرگ‌ترین مبلغ قابل نمایش بیشتر است و گزارش ساخته نشد");
}

namespace {

const QString kPageOne = QStringLiteral("page=1&pageSize=100");

QString dateText(const SolarUtl::SolarYmd& d) { return SolarUtl::SolarYmdToString(d.year, d.month, d.day, u'/'); }

QDate gregorian(const SolarUtl::SolarYmd& d) { return SolarUtl::SolarToDate(d.year, d.month, d.day); }

QString unnamed() { return QStringLiteral("نامشخص"); }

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
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(:\\d{1,2})?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(time);
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    if (hour > 23 || m.captured(2).toInt() > 59)
        return std::nullopt;
    return hour;
}

DayReportBuilder::DayReportBuilder(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to) : m_from(from), m_to(to)
{
}

int DayReportBuilder::dayCount() const { return int(gregorian(m_from).daysTo(gregorian(m_to))) + 1; }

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
} // namespace

int DayReportBuilder::addOrders(const ResultTable& page)
{
    if (!carriesAny(page, {"orderId", "orderShamsiDate", "sumProductPrice", "sumMyPrice", "payInShop", "notPayInShop"}))
        return 0;
    int added = 0;
    for (int r = 0; r < page.RecordCount(); ++r) {
        const LenientRow row(page, r);
        OrderFacts facts;
        facts.orderId = row.amount(QStringLiteral("orderId"));
        if (facts.orderId) {
            if (m_seenOrders.contains(*facts.orderId))
                continue;
            m_seenOrders.insert(*facts.orderId);
        }
        facts.date = row.text(QStringLiteral("orderShamsiDate"));
        facts.time = row.text(QStringLiteral("orderTime"));
        facts.product = row.text(QStringLiteral("productName"));
        facts.organisation = row.text(QStringLiteral("sazmanName"));
        facts.sums.orders = 1;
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
        m_orders.append(std::move(facts));
        ++added;
    }
    return added;
}

int DayReportBuilder::addCashReceipts(const ResultTable& page)
{
    if (!carriesAny(page, {"transactionId", "amount"}))
        return 0;
    int added = 0;
    for (int r = 0; r < page.RecordCount(); ++r) {
        const LenientRow row(page, r);
        if (const auto id = row.amount(QStringLiteral("transactionId"))) {
            if (m_seenReceipts.contains(*id))
                continue;
            m_seenReceipts.insert(*id);
        }
        ++m_cashReceipts;
        addAmount(m_cashSum, row.amount(QStringLiteral("amount")).value_or(0));
        const QString time = row.text(QStringLiteral("time"));
        if (const auto order = row.amount(QStringLiteral("orderId")); order && !time.isEmpty())
            m_receiptTimeOfOrder.insert(*order, time);
        ++added;
    }
    return added;
}

DayReport DayReportBuilder::finish() const
{
    DayReport report;
    report.fromDate = dateText(m_from);
    report.toDate = dateText(m_to);
    report.perHour = dayCount() == 1;
    report.cashReceipts = m_cashReceipts;
    report.cashSum = m_cashSum;

    const QDate first = gregorian(m_from);
    const int days = std::max(1, dayCount());
    if (report.perHour) {
        for (int h = 0; h < 24; ++h)
            report.buckets.append({QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), 0});
    } else {
        for (int d = 0; d < days; ++d) {
            const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(first.addDays(d));
            report.buckets.append({dateText(ymd), 0});
        }
    }

    QMap<QString, DaySums> products;
    QMap<QString, DaySums> organisations;
    for (const OrderFacts& order : m_orders) {
        addTo(report.total, order.sums);
        addTo(products[order.product.isEmpty() ? unnamed() : order.product], order.sums);
        addTo(organisations[order.organisation.isEmpty() ? unnamed() : order.organisation], order.sums);
        if (order.incomplete)
            ++report.incompleteRows;

        int bucket = -1;
        if (report.perHour) {
            QString time = order.time;
            if (time.isEmpty() && order.orderId)
                time = m_receiptTimeOfOrder.value(*order.orderId);
            if (const auto hour = HourOf(time))
                bucket = *hour;
        } else {
            const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(order.date, true);
            if (ymd.ok) {
                const qint64 index = first.daysTo(gregorian(ymd));
                if (index >= 0 && index < days)
                    bucket = int(index);
            }
        }
        if (bucket >= 0)
            ++report.buckets[bucket].orders;
        else
            ++report.unplaced;
    }
    report.byProduct = sortedGroups(products);
    report.byOrganisation = sortedGroups(organisations);
    return report;
}

QString DayReportOrdersQuery(const QString& fromDate, const QString& toDate, int page)
{
    // The final-orders page's own query, asking for the given page instead of the first.
    QString query = OrderListQuery({fromDate, toDate, QString()});
    if (query.endsWith(kPageOne))
        query.replace(query.size() - kPageOne.size(), kPageOne.size(),
                      QStringLiteral("page=%1&pageSize=%2").arg(page).arg(DayReportOrdersPageSize()));
    return query;
}

int DayReportOrdersPageSize() { return 100; }
int DayReportCashPageSize() { return 1000; }

DayReport FetchDayReport(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to, int maxPages)
{
    DayReportBuilder builder(from, to);
    const QString fromText = dateText(from);
    const QString toText = dateText(to);
    // One please-wait window for all the pages, hidden however the fetch ends.
    TLib::ShowPleaseWait();
    struct HideAtEnd {
        ~HideAtEnd() { TLib::HidePleaseWait(); }
    } hideAtEnd;
    // A page that comes back short is the last; a page with nothing new means the service
    // repeats itself (it ignores the page asked for).
    for (int n = 1; n <= maxPages; ++n) {
        ResultTable page; // a fresh table: each answer settles its own columns
        TLib::Api_Execute(TOrderListForm::Endpoint() + DayReportOrdersQuery(fromText, toText, n), ApiMethod::GET,
                          &page, false);
        if (builder.addOrders(page) == 0 || page.RecordCount() < DayReportOrdersPageSize())
            break;
    }
    for (int n = 1; n <= maxPages; ++n) {
        ResultTable page;
        Json body = CashListBody({fromText, toText, QString(), QString(), QString()});
        body["page"] = QString::number(n).toStdString();
        TLib::Api_Execute(TCashListForm::Endpoint(), ApiMethod::POST, &page, false, body);
        if (builder.addCashReceipts(page) == 0 || page.RecordCount() < DayReportCashPageSize())
            break;
    }
    return builder.finish();
}

} // namespace Quillon
