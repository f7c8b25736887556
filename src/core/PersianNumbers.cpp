/*
 * Prints whole amounts in Persian digits grouped with U+066C, and reads a service value as a whole
 * number: integer types as they are, an unsigned 64-bit value only up to the signed maximum, a
 * boolean never, and text first as an exact whole number before a double that is rounded.
 */
#include "core/PersianNumbers.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace Quillon {

QString PersianAmount(qint64 amount)
{
    // The magnitude as unsigned, so that the smallest 64-bit value does not overflow.
    const quint64 magnitude = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of digits remaining is a multiple of
        // three: in "1836" only index 1 qualifies, giving "1٬836".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QChar(u'\u066C');
        grouped += digits[i];
    }
    return (amount < 0 ? QStringLiteral("-") : QString()) + PersianDigits(grouped);
}

std::optional<qint64> WholeAmount(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Bool:
        return std::nullopt;
    default:
        break;
    }
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::Double) {
        number = value.toDouble();
        ok = true;
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // Whole numbers exactly, before the double route loses digits.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        number = text.toDouble(&ok);
    }
    // 9.2e18 stays below the largest 64-bit value, so the cast after rounding cannot overflow.
    if (!ok || !std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return qint64(std::round(number)); // std::round: half away from zero
}

} // namespace Quillon
