/*
 * Builds sort keys for every record of one ResultTable column and compares two records by them.
 * build puts each cell in one of four groups (empty, number, date or text). It stores numbers and
 * dates as values, and gives each distinct folded text a rank from a single Persian collator sort.
 * less orders records by group first, then by value, then by rank. The keys stay tied to one
 * column until clear or a build for another column; GridFilterModel rebuilds them when the sort
 * column changes and clears them on every source reset.
 */
#include "app/widgets/GridSort.h"

#include "calendar/SolarUtl.h"
#include "core/PersianText.h"
#include "service/ResultTable.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <utility>

namespace Quillon {

QString FoldForSorting(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = WesternDigit(PersianLetter(c));
    return out;
}

void ColumnSortKeys::clear()
{
    m_keys.clear();
    m_column = -1;
}

void ColumnSortKeys::build(const ResultTable& table, int column)
{
    clear();
    if (column < 0 || column >= table.FieldCount())
        return;
    const FieldKind kind = table.FieldAt(column).Kind();
    // Chosen once per column: a Float column compares `fraction`, every other kind compares
    // `whole`.
    m_fractions = kind == FieldKind::Float;
    const int rows = table.RecordCount();
    m_keys.resize(size_t(rows));
    // Each distinct text once (a column repeats names and dates), and each record's text.
    QHash<QString, int> known;
    std::vector<QString> texts;
    std::vector<std::pair<int, int>> textOf; // record, index into texts
    for (int r = 0; r < rows; ++r) {
        Key& key = m_keys[size_t(r)];
        const QVariant value = table.valueAt(r, column);
        // A null cell keeps the default Empty group, which is first in the enum and so sorts
        // before every value.
        if (value.isNull())
            continue;
        switch (kind) {
        case FieldKind::LargeInt:
            key.group = Group::Number;
            key.whole = value.toLongLong();
            continue;
        case FieldKind::Float:
            key.group = Group::Number;
            key.fraction = value.toDouble();
            continue;
        case FieldKind::Boolean:
            key.group = Group::Number;
            key.whole = value.toBool() ? 1 : 0;
            continue;
        case FieldKind::Text:
            break;
        }
        QString text = FoldForSorting(table.displayText(r, column)).trimmed();
        if (text.isEmpty())
            continue;
        const qsizetype blank = text.indexOf(u' ');
        // Only the part before the first blank is parsed, so a cell such as "1405-01-31 10:30"
        // still groups as a date, with the key 1405*10000 + 1*100 + 31 = 14050131. Dates also fall
        // through to the text ranking, so two cells of the same day are ordered by their whole
        // text.
        const SolarUtl::SolarYmd date = SolarUtl::ParseSolarDate(blank < 0 ? text : text.left(blank), true);
        if (date.ok) {
            key.group = Group::Date;
            key.whole = date.year * 10000 + date.month * 100 + date.day;
        } else {
            key.group = Group::Text;
        }
        // Equal folded texts share one entry in `texts`, so the collator sorts each distinct text
        // only once.
        const auto it = known.constFind(text);
        const int index = it != known.cend() ? *it : int(texts.size());
        if (it == known.cend()) {
            known.insert(text, index);
            texts.push_back(std::move(text));
        }
        textOf.emplace_back(r, index);
    }

    // The texts are ranked once with the collator's own comparison. Collation keys are not
    // used: Qt's Windows collator builds them in a buffer of twice their size and compares
    // them as 16-bit units, which orders words at random.
    QCollator collator(QLocale(QLocale::Persian, QLocale::Iran));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<int> rankOf(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank advances only where neighbours compare unequal, so texts the collator deems
        // equal share one rank: sorted "a", "A", "b" get 0, 0, 1.
        if (i > 0 && collator.compare(texts[size_t(order[i - 1])], texts[size_t(order[i])]) != 0)
            ++rank;
        rankOf[size_t(order[i])] = rank;
    }
    for (const auto& [record, index] : textOf)
        m_keys[size_t(record)].rank = rankOf[size_t(index)];
    m_column = column;
}

bool ColumnSortKeys::less(int leftRecord, int rightRecord) const
{
    // Records outside the built keys (none built, or another load) fall back to record order.
    if (leftRecord < 0 || rightRecord < 0 || size_t(leftRecord) >= m_keys.size() || size_t(rightRecord) >= m_keys.size())
        return leftRecord < rightRecord;
    const Key& l = m_keys[size_t(leftRecord)];
    const Key& r = m_keys[size_t(rightRecord)];
    if (l.group != r.group)
        return l.group < r.group;
    switch (l.group) {
    case Group::Empty:
        // Two empty cells are equal: false in both directions.
        return false;
    case Group::Number:
        return m_fractions ? l.fraction < r.fraction : l.whole < r.whole;
    case Group::Date:
        if (l.whole != r.whole)
            return l.whole < r.whole;
        break;
    case Group::Text:
        break;
    }
    // Reached for text cells and for dates of the same day.
    return l.rank < r.rank;
}

} // namespace Quillon
