#include "pages/orders/LostRegistration.h"

#include "calendar/SolarUtl.h"
#include "pages/lists/ListFilters.h"
#include "pages/lists/OrderListForm.h"
#include "pages/lists/RezerveListForm.h"
#include "pages/orders/OrderTexts.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QTime>

#include <exception>

namespace Quillon {

namespace {

// Whole numbers compare by value ("1500" and "1500.0" or " 1500" are the same amount).
bool sameNumber(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const double x = a.trimmed().toDouble(&okA);
    const double y = b.trimmed().toDouble(&okB);
    return okA && okB ? x == y : a.trimmed() == b.trimmed();
}

// The moment a row was registered, or an invalid one when its date or time cannot be read.
QDateTime registeredAt(const ListedOrder& row)
{
    const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(row.date, true);
    if (!ymd.ok)
        return {};
    const QDate date = SolarUtl::SolarToDate(ymd.year, ymd.month, ymd.day);
    QTime time = QTime::fromString(row.time.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(row.time.trimmed(), QStringLiteral("HH:mm"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString textOf(const ResultTable& table, int row, const char* name)
{
    const int field = table.FieldIndex(QString::fromLatin1(name));
    if (field < 0)
        return {};
    const QVariant value = table.valueAt(row, field);
    return value.isNull() ? QString() : value.toString();
}

QList<ListedOrder> rowsOf(const ResultTable& table)
{
    QList<ListedOrder> rows;
    for (int r = 0; r < table.RecordCount(); ++r) {
        rows.append({textOf(table, r, "personId"), textOf(table, r, "productName"), textOf(table, r, "sumProductPrice"),
                     textOf(table, r, "orderNumber"), textOf(table, r, "orderId"), textOf(table, r, "orderShamsiDate"),
                     textOf(table, r, "orderTime")});
    }
    return rows;
}

} // namespace

RegistrationVerdict JudgeLostRegistration(const LostRegistration& request, const QList<ListedOrder>& rows)
{
    // The lists give whole seconds: an order of the same second as the request counts as after it.
    QDateTime sentAt = request.sentAt;
    sentAt.setTime(QTime(sentAt.time().hour(), sentAt.time().minute(), sentAt.time().second()));
    QStringList after; // ids of matching rows registered after the request left
    QStringList possible; // matching rows that cannot be placed in time, or only just before
    for (const ListedOrder& row : rows) {
        if (row.personId.trimmed() != request.personId.trimmed()
            || row.productName.trimmed() != request.productName.trimmed() || !sameNumber(row.amount, request.amount))
            continue;
        if (!request.orderNumber.isEmpty() && !row.orderNumber.isEmpty()
            && !sameNumber(row.orderNumber, request.orderNumber))
            continue;
        const QDateTime at = registeredAt(row);
        if (row.orderId.trimmed().isEmpty() || !at.isValid()) {
            possible.append(row.orderId.trimmed());
        } else if (at >= sentAt) {
            after.append(row.orderId.trimmed());
        } else if (at.secsTo(sentAt) <= kClockSlackSeconds) {
            possible.append(row.orderId.trimmed());
        }
        // Earlier than that: an order of its own, registered before this request.
    }
    if (after.size() == 1 && possible.isEmpty())
        return {RegistrationVerdict::Registered, after.first()};
    possible += after;
    if (!possible.isEmpty())
        return {RegistrationVerdict::PossiblyRegistered, possible.size() == 1 ? possible.first() : QString()};
    return {RegistrationVerdict::NotRegistered, {}};
}

std::optional<RegistrationVerdict> SettleLostRegistration(const LostRegistration& request)
{
    // From the day the request left to today: a request sent just before midnight may have
    // been registered just after it.
    const SolarUtl::SolarYmd from = SolarUtl::DecodeSolarYmd(request.sentAt);
    const SolarUtl::SolarYmd to = SolarUtl::DecodeSolarYmd(QDateTime::currentDateTime());
    if (!from.ok || !to.ok)
        return std::nullopt;
    const QString query = OrderListQuery({SolarUtl::SolarYmdToString(from.year, from.month, from.day, QLatin1Char('/')),
                                          SolarUtl::SolarYmdToString(to.year, to.month, to.day, QLatin1Char('/')),
                                          {}});
    QList<ListedOrder> rows;
    for (const QString& endpoint : {TRezerveListForm::Endpoint(), TOrderListForm::Endpoint()}) {
        ResultTable table;
        try {
            TLib::Api_Execute(endpoint + query, ApiMethod::GET, &table, false);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        rows += rowsOf(table);
    }
    return JudgeLostRegistration(request, rows);
}

QString LostRegistrationMessage(const RegistrationVerdict& verdict, const QString& reason, bool stillUnderWay)
{
    switch (verdict.kind) {
    case RegistrationVerdict::Registered:
        return OrderTexts::LostAnswerRegistered(reason, verdict.orderId);
    case RegistrationVerdict::PossiblyRegistered:
        return OrderTexts::LostAnswerPossiblyRegistered(reason, verdict.orderId);
    case RegistrationVerdict::NotRegistered:
        break;
    }
    return stillUnderWay ? OrderTexts::LostAnswerNotRegisteredYet(reason) : OrderTexts::LostAnswerNotRegistered(reason);
}

} // namespace Quillon
