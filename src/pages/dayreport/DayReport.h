#pragma once
// The day's closing figures: the final orders of a Solar day (or a range) summed as a whole,
// per product and per organisation, the cash receipts recorded for the same days, and the
// orders per hour (one day) or per day (a range) for the chart. Built from the answers of the
// final-orders and cash-receipts lists, page by page; odd rows (missing fields, nulls, amounts
// that are no numbers) never stop it: their missing amounts count as nothing and are reported.
#include "calendar/SolarUtl.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>


namespace Quillon {
class ResultTable;

struct DaySums {
    int orders = 0;
    qint64 invoice = 0;     // sumProductPrice
    qint64 shopShare = 0;   // sumMyPrice
    qint64 paidAtShop = 0;  // payInShop: the cash that should be in the drawer
    qint64 remaining = 0;   // notPayInShop
};

struct DayReportGroup {
    QString name;
    DaySums sums;
};

struct DayReportBucket {
    QString label;   // "08" for an hour, "1405/09/21" for a day (ASCII digits)
    int orders = 0;
};

struct DayReport {
    QString fromDate;   // "yyyy/mm/dd"
    QString toDate;
    bool perHour = true;
    DaySums total;
    QList<DayReportGroup> byProduct;       // largest invoice sum first
    QList<DayReportGroup> byOrganisation;
    int cashReceipts = 0;
    qint64 cashSum = 0;
    QList<DayReportBucket> buckets;
    int unplaced = 0;        // orders the chart could not place (no time or date)
    int incompleteRows = 0;  // orders with an amount missing or not a number
};

// Why a report is refused when a sum leaves the 64-bit range of rial figures.
QString DaySumTooLargeText();

// Collects the answers and computes the report. The range is given as valid Solar dates,
// from <= to.
class DayReportBuilder {
public:
    DayReportBuilder(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to);

    // One page of the final-orders list; returns how many of its rows were new (a row whose
    // "orderId" was already seen is skipped, so a service that ignores paging cannot count an
    // order twice).
    int addOrders(const ResultTable& page);
    // One page of the cash receipts; returns how many of its rows were new.
    int addCashReceipts(const ResultTable& page);

    DayReport finish() const;

    // Days from..to inclusive; the caller checks the range before fetching.
    int dayCount() const;

private:
    struct OrderFacts {
        std::optional<qint64> orderId;
        QString date;   // as received
        QString time;   // as received; may be empty
        QString product;
        QString organisation;
        DaySums sums;
        bool incomplete = false;
    };
    SolarUtl::SolarYmd m_from;
    SolarUtl::SolarYmd m_to;
    QList<OrderFacts> m_orders;
    QSet<qint64> m_seenOrders;
    QSet<qint64> m_seenReceipts;
    QHash<qint64, QString> m_receiptTimeOfOrder;
    int m_cashReceipts = 0;
    qint64 m_cashSum = 0;
};

// The hour (0..23) of a time text "hh:mm" or "hh:mm:ss" (blanks around allowed); nothing for
// anything else.
std::optional<int> HourOf(const QString& time);

// Paging of the existing list requests: the final-orders query and the cash-receipts body
// for a page (1 = the first), with the range's dates.
QString DayReportOrdersQuery(const QString& fromDate, const QString& toDate, int page);
int DayReportOrdersPageSize();
int DayReportCashPageSize();

// Fetches the range's final orders and cash receipts through the request executor, page by
// page until a page comes back short (at most maxPages each), and computes the report.
// A failed request throws (the executor's error) and nothing is computed.
DayReport FetchDayReport(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to, int maxPages = 200);

} // namespace Quillon
