/*
 * Reads one row of a ResultTable by field name. A missing field or a row out of range yields an
 * empty result rather than an error. text and amount both start from value.
 */
#include "core/LenientRow.h"

#include "core/PersianNumbers.h"
#include "service/ResultTable.h"

namespace Quillon {

QVariant LenientRow::value(const QString& name) const
{
    const int column = m_table.FieldIndex(name);
    if (column < 0 || m_row < 0 || m_row >= m_table.RecordCount())
        return {};
    return m_table.valueAt(m_row, column);
}

QString LenientRow::text(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::Bool)
        return {};
    const QString t = v.toString().trimmed();
    return t == QStringLiteral("null") ? QString() : t;
}

std::optional<qint64> LenientRow::amount(const QString& name) const { return WholeAmount(value(name)); }

} // namespace Quillon
