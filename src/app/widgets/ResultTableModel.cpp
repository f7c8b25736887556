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
    if (table == table_)
        return;
    beginResetModel();
    if (table_)
        disconnect(table_, nullptr, this, nullptr);
    table_ = table;
    if (table_) {
        connect(table_, &ResultTable::aboutToReset, this, &ResultTableModel::tableAboutToReset);
        connect(table_, &ResultTable::reset, this, &ResultTableModel::tableReset);
        connect(table_, &QObject::destroyed, this, [this] {
            beginResetModel();
            searchCache_.clear();
            searchCacheBuilt_ = false;
            endResetModel();
        });
    }
    searchCache_.clear();
    searchCacheBuilt_ = false;
    endResetModel();
}

void ResultTableModel::tableAboutToReset()
{
    if (resetting_)
        return;
    resetting_ = true;
    beginResetModel();
}

void ResultTableModel::tableReset()
{
    // A reset announced without its "about to" still resets the model as a whole.
    if (!resetting_)
        beginResetModel();
    resetting_ = false;
    searchCache_.clear();
    searchCacheBuilt_ = false;
    endResetModel();
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !table_ || resetting_)
        return 0;
    return table_->RecordCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !table_ || resetting_)
        return 0;
    return table_->FieldCount();
}

Qt::Alignment ResultTableModel::AlignmentFor(FieldKind kind)
{
    switch (kind) {
    case FieldKind::LargeInt:
    case FieldKind::Float:
        return Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    case FieldKind::Text:
    case FieldKind::Boolean:
        break;
    }
    return Qt::AlignLeading | Qt::AlignVCenter;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !table_ || resetting_ || index.row() >= table_->RecordCount()
        || index.column() >= table_->FieldCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return table_->displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentFor(table_->FieldAt(index.column()).Kind()));
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!table_ || resetting_)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= table_->FieldCount())
            return {};
        if (role == Qt::DisplayRole)
            return table_->FieldAt(section).Title();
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
    unsearched_ = foldedNames;
    searchCache_.clear();
    searchCacheBuilt_ = false;
}

const QString& ResultTableModel::searchText(int row) const
{
    static const QString none;
    if (!table_ || row < 0 || row >= table_->RecordCount())
        return none;
    if (!searchCacheBuilt_) {
        const int rows = table_->RecordCount();
        const int columns = table_->FieldCount();
        std::vector<int> searched;
        for (int c = 0; c < columns; ++c)
            if (!unsearched_.contains(table_->FieldAt(c).FieldName().toCaseFolded()))
                searched.push_back(c);
        searchCache_.assign(size_t(rows), QString());
        for (int r = 0; r < rows; ++r) {
            QString joined;
            for (int c : searched) {
                joined += table_->displayText(r, c);
                joined += QChar(kCellSeparator);
            }
            searchCache_[size_t(r)] = FoldForSearch(joined);
        }
        searchCacheBuilt_ = true;
    }
    return searchCache_[size_t(row)];
}

// ---------------------------------------------------------------------------------------

GridFilterModel::GridFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void GridFilterModel::setSourceModel(QAbstractItemModel* model)
{
    disconnect(sourceReset_);
    QSortFilterProxyModel::setSourceModel(model);
    // The keys belong to one load: drop them before the proxy sorts the new records.
    if (model)
        sourceReset_ = connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { sortKeys_.clear(); });
    sortKeys_.clear();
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
    if (sortKeys_.column() != left.column())
        sortKeys_.build(*table, left.column());
    return sortKeys_.less(left.row(), right.row());
}

void GridFilterModel::setSearchText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    const QStringList terms = FoldForSearch(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (terms == terms_)
        return;
    terms_ = terms;
    // One relayout of the view instead of a removal or insertion signal for every run of rows
    // that changes: on thousands of rows the view's handling of those signals cost several
    // times the filtering itself.
    invalidate();
}

void GridFilterModel::setHiddenFields(const QSet<QString>& foldedNames)
{
    hidden_ = foldedNames;
    if (auto* model = qobject_cast<ResultTableModel*>(sourceModel()))
        model->setUnsearchedFields(foldedNames);
    invalidateColumnsFilter();
    invalidateRowsFilter();
}

bool GridFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const
{
    if (hidden_.isEmpty() || sourceParent.isValid())
        return true;
    const auto* model = qobject_cast<const ResultTableModel*>(sourceModel());
    const ResultTable* table = model ? model->table() : nullptr;
    if (!table || sourceColumn >= table->FieldCount())
        return true;
    return !hidden_.contains(table->FieldAt(sourceColumn).FieldName().toCaseFolded());
}

bool GridFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (terms_.isEmpty() || sourceParent.isValid())
        return true;
    const auto* model = qobject_cast<const ResultTableModel*>(sourceModel());
    if (!model)
        return true;
    const QString& text = model->searchText(sourceRow);
    for (const QString& term : terms_)
        if (!text.contains(term))
            return false;
    return true;
}

} // namespace Quillon
