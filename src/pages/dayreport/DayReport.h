#pragma once
// The day's closing figures: the final orders of a Solar day (or a range) summed as a whole,
// per product and per organisation, the cash receipts recorded for the same days, and the
// orders per hour (one day) or per day (a range) for the chart. Built from the answers of the
// final-orders and cash-receipts lists, page by page; odd rows (missing fields, nulls, amounts
// that are no numbers) never stop it: their missing amounts count as nothing and are reported.
#include "calendar/SolarUtl.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>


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
    // False when the fetch stopped before the lists' end (a repeated page, the row cap, a
    // service that did not end, the user's cancel): the figures are then a part of the range's,
    // and `incompleteReason` says why.
    bool complete = true;
    QString incompleteReason;
    int requests = 0;        // requests the fetch took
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

    // The same for the given records of a page (the new rows of a paged fetch); ids are
    // checked all the same.
    int addOrders(const ResultTable& page, const std::vector<int>& records);
    int addCashReceipts(const ResultTable& page, const std::vector<int>& records);

private:
    // What the report keeps of an order: small, so that a long range of many orders stays
    // small in memory (names are kept once, in m_names).
    struct OrderFacts {
        std::optional<qint64> orderId;
        int day = -1;           // index of the order's date in the range; -1: none or outside
        int hour = -1;          // hour of the order's time; -1: none
        int product = -1;       // index into m_names; -1: none
        int organisation = -1;
        DaySums sums;
        bool incomplete = false;
    };
    int nameIndex(const QString& name);
    SolarUtl::SolarYmd m_from;
    SolarUtl::SolarYmd m_to;
    QDate m_first;
    int m_days = 1;
    std::vector<OrderFacts> m_orders;
    QStringList m_names;
    QHash<QString, int> m_nameIndex;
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
// for a page (1 = the first) of `pageSize` rows, with the range's dates.
QString DayReportOrdersQuery(const QString& fromDate, const QString& toDate, int page, int pageSize);
// The page sizes the lists are specified to answer, and the larger size the report asks for
// first (a service that refuses it is asked again at the specified size).
int DayReportOrdersPageSize();
int DayReportCashPageSize();
int DayReportAskedPageSize();

struct DayReportFetchOptions {
    qint64 maxRows = -1;     // per list; -1: kMaxListedRows
    bool showProgress = true;   // the progress window with its cancel button
    int askedPageSize = -1;     // orders asked for a page; -1: DayReportAskedPageSize()
};

// Fetches every page of the range's final orders and cash receipts through the request
// executor (see PagedFetch for where it stops) and computes the report; a stop before a list's
// end marks the report incomplete with the reason. A failed request throws (the executor's
// error) and nothing is computed.
DayReport FetchDayReport(const SolarUtl::SolarYmd& from, const SolarUtl::SolarYmd& to,
                         const DayReportFetchOptions& options = {});

} // namespace Quillon
