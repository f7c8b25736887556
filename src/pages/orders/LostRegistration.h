#pragma once
// A registration whose answer was lost, settled by asking the service: today's reserved and
// final orders are searched for this buyer, this product and this amount.
//
// Rows that carry an order id and a time name the order when exactly one such row was
// registered at or after the moment the request left; rows without them (or several, or one a
// little before that moment, as when the two clocks differ) only count as a possible match.
// With no matching row the order was not registered, and trying again is safe.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace Quillon {

// What the lost request asked to register, and when it left (this computer's clock).
struct LostRegistration {
    QString personId;
    QString productName;
    QString amount; // the invoice amount sent as productPrice, as text
    QString orderNumber; // the count sent, as text; empty: not compared
    QDateTime sentAt;
};

// One row of the order lists, as text; empty where the answer has no such field.
struct ListedOrder {
    QString personId;
    QString productName;
    QString amount; // sumProductPrice
    QString orderNumber;
    QString orderId;
    QString date; // orderShamsiDate, "yyyy/mm/dd"
    QString time; // orderTime, "HH:mm:ss" or "HH:mm"
};

struct RegistrationVerdict {
    enum Kind { Registered, PossiblyRegistered, NotRegistered } kind = NotRegistered;
    QString orderId; // the order's id for Registered; for PossiblyRegistered when one row names one
};

// A row this much earlier than the request's departure may still be it (the service's clock
// may run behind this computer's).
inline constexpr int kClockSlackSeconds = 10 * 60;

RegistrationVerdict JudgeLostRegistration(const LostRegistration& request, const QList<ListedOrder>& rows);

// Asks the service for today's reserved and final orders and judges them; nothing when a list
// could not be read (the check failed too).
std::optional<RegistrationVerdict> SettleLostRegistration(const LostRegistration& request);

// The one message the cashier sees: `reason` is why the answer was lost. `stillUnderWay`: the
// time limit ended the wait, so the service may register the order after the lists were read;
// finding nothing then does not make another try safe yet.
QString LostRegistrationMessage(const RegistrationVerdict& verdict, const QString& reason, bool stillUnderWay);

} // namespace Quillon
