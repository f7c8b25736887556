/*
 * Shows a ResultTable in Qt item views. FoldForSearch gives search terms and cell texts one common
 * form. ResultTableModel presents the table as a flat model: it turns the table's about-to-reset
 * and reset signals into a single model reset, and builds each record's folded search text lazily,
 * once per load. GridFilterModel sits on top of it. It keeps the rows whose search text contains
 * every term, drops the columns of hidden fields by name, sorts through ColumnSortKeys and numbers
 * the shown rows itself. The search cache and the sort keys are both dropped on every table reset,
 * so neither outlives a load.
 */
#include "app/widgets/ResultTableModel.h"

#include "core/PersianText.h"

#include <QRegularExpression>

namespace Quillon {

namespace {
// Between the cells of one record in its search text; typed text never holds it.
constexpr char16_t kCellSeparator = u'\x1f';
}

QString FoldForSearch(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() == 0x200C)                  // zero-width non-joiner
            continue;
        const QChar folded = WesternDigit(ArabicLetter(c));
        // Only characters the letter and digit folds leave unchanged are case-folded; terms and
        // cell texts both pass through here, so they always meet in the same form.
        out += folded == c ? c.toCaseFolded() : folded;
    }
    return out;
}

// ---------------------------------------------------------------------------------------

ResultTableModel::ResultTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ResultTableModel::setTable(ResultTable* table)
{
    // Setting the same table again causes no reset.
    if (table == m_table)
        return;
    beginResetModel();
    // The old table's signals are cut so its later loads cannot reset this model.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &ResultTable::aboutToReset, this, &ResultTableModel::tableAboutToReset);
        connect(m_table, &ResultTable::reset, this, &ResultTableModel::tableReset);
        // When the table is destroyed the QPointer turns null, so after this reset the model
        // reports no rows and no columns.
        connect(m_table, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_searchCache.clear();
            m_searchCacheBuilt = false;
            endResetModel();
        });
    }
    m_searchCache.clear();
    m_searchCacheBuilt = false;
    endResetModel();
}

void ResultTableModel::tableAboutToReset()
{
    // The flag keeps a second announcement from opening a nested reset. While it is set, the
    // counts are 0 and data is empty, so the view never reads a table in the middle of loading.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void ResultTableModel::tableReset()
{
    // A reset announced without its "about to" still resets the model as a whole.
    if (!m_resetting)
        beginResetModel();
    m_resetting = false;
    m_searchCache.clear();
    m_searchCacheBuilt = false;
    endResetModel();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->RecordCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->FieldCount();
}

Qt::Alignment ResultTableModel::AlignmentFor(FieldKind kind)
{
    switch (kind) {
    case FieldKind::LargeInt:
    case FieldKind::Float:
        // AlignAbsolute keeps numbers at the left edge even in a right-to-left layout.
        return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    case FieldKind::Text:
    case FieldKind::Boolean:
        break;
    }
    return Qt::AlignLeading | Qt::AlignVCenter;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    // The bounds are checked against the table itself because a view may still ask for indexes
    // from before a load.
    if (!index.isValid() || !m_table || m_resetting || index.row() >= m_table->RecordCount()
        || index.column() >= m_table->FieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_table->displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentFor(m_table->FieldAt(index.column()).Kind()));
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_table || m_resetting)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_table->FieldCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_table->FieldAt(section).Title();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    // The row header shows the record number.
    if (role == Qt::DisplayRole)
        return section + 1;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ResultTableModel::setUnsearchedFields(const QSet<QString>& foldedNames)
{
    m_unsearched = foldedNames;
    m_searchCache.clear();
    m_searchCacheBuilt = false;
}

const QString& ResultTableModel::searchText(int row) const
{
    // The method returns a reference, so out-of-range rows get a static empty string.
    static const QString none;
    if (!m_table || row < 0 || row >= m_table->RecordCount())
        return none;
    if (!m_searchCacheBuilt) {
        const int rows = m_table->RecordCount();
        const int columns = m_table->FieldCount();
        std::vector<int> searched;
        // Fields hidden from view are left out, so a search never matches text the user cannot
        // see.
        for (int c = 0; c < columns; ++c)
            if (!m_unsearched.contains(m_table->FieldAt(c).FieldName().toCaseFolded()))
                searched.push_back(c);
        m_searchCache.assign(size_t(rows), QString());
        for (int r = 0; r < rows; ++r) {
            QString joined;
            for (int c : searched) {
                joined += m_table->displayText(r, c);
                // The separator follows each cell, so a term cannot match across two cells: cells
                // "12" and "34" become "12", separator, "34", separator, which does not contain
                // "1234".
                joined += QChar(kCellSeparator);
            }
            // The joined line is folded once, not cell by cell.
            m_searchCache[size_t(r)] = FoldForSearch(joined);
        }
        m_searchCacheBuilt = true;
    }
    return m_searchCache[size_t(row)];
}

// ---------------------------------------------------------------------------------------

GridFilterModel::GridFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void GridFilterModel::setSourceModel(QAbstractItemModel* model)
{
    // The reset connection to the previous source is cut before the new one is made.
    disconnect(m_sourceReset);
    QSortFilterProxyModel::setSourceModel(model);
    // The keys belong to one load: drop them before the proxy sorts the new records.
    if (model)
        m_sourceReset = connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_sortKeys.clear(); });
    m_sortKeys.clear();
}

QVariant GridFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool GridFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* model = qobject_cast<const ResultTableModel*>(sourceModel());
    const ResultTable* table = model ? model->table() : nullptr;
    if (!table)
        return QSortFilterProxyModel::lessThan(left, right);
    // lessThan receives source indexes, so the rows are table records. The keys are rebuilt only
    // when the sort column changes; they are mutable because lessThan is const.
    if (m_sortKeys.column() != left.column())
        m_sortKeys.build(*table, left.column());
    return m_sortKeys.less(left.row(), right.row());
}

void GridFilterModel::setSearchText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QStringList terms = FoldForSearch(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Changes that leave the terms the same cause no refilter, for example "abc" becoming "abc "
    // with a trailing blank.
    if (terms == m_terms)
        return;
    m_terms = terms;
    // One relayout of the view instead of a removal or insertion signal for every run of rows
    // that changes: on thousands of rows the view's handling of those signals cost several
    // times the filtering itself.
    invalidate();
}

void GridFilterModel::setHiddenFields(const QSet<QString>& foldedNames)
{
    m_hidden = foldedNames;
    // The source drops its search cache first, so the row filter that follows searches without the
    // newly hidden fields.
    if (auto* model = qobject_cast<ResultTableModel*>(sourceModel()))
        model->setUnsearchedFields(foldedNames);
    invalidateColumnsFilter();
    invalidateRowsFilter();
}

bool GridFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const
{
    // With no hidden fields every column is accepted without looking up names.
    if (m_hidden.isEmpty() || sourceParent.isValid())
        return true;
    const auto* model = qobject_cast<const ResultTableModel*>(sourceModel());
    const ResultTable* table = model ? model->table() : nullptr;
    if (!table || sourceColumn >= table->FieldCount())
        return true;
    return !m_hidden.contains(table->FieldAt(sourceColumn).FieldName().toCaseFolded());
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // An empty search keeps every row.
    if (m_terms.isEmpty() || sourceParent.isValid())
        return true;
    const auto* model = qobject_cast<const ResultTableModel*>(sourceModel());
    if (!model)
        return true;
    const QString& text = model->searchText(sourceRow);
    // Every term must occur somewhere in the record, in any order and in any cells.
    for (const QString& term : m_terms)
        if (!text.contains(term))
            return false;
    return true;
}

} // namespace Quillon
