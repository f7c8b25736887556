#pragma once
// Item models that show a ResultTable in a grid: one column per field of the table (titles
// from the declared fields), one row per record, the record number in the row header. The
// model follows the table's whole-table resets only, so a load repaints the grid once.
#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

#include "app/widgets/GridSort.h"
#include "service/ResultTable.h"

namespace Quillon {

// Text folded for searching: Persian and Arabic forms of kaf and yeh become one letter,
// Persian and Arabic-Indic digits become ASCII digits, zero-width non-joiners are dropped and
// letter case is folded, so "كتاب" finds "کتاب" and "۱۲" finds "12".
QString FoldForSearch(const QString& text);

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultTableModel(QObject* parent = nullptr);

    void setTable(ResultTable* table);
    ResultTable* table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whole numbers (and fractions) sit at the left edge in any layout; text follows the
    // layout (the right edge in a right-to-left page).
    static Qt::Alignment AlignmentFor(FieldKind kind);

    // The folded texts of a record's cells joined by a separator no search term contains;
    // built once per load on first use. Fields kept out of sight are left out.
    const QString& searchText(int row) const;
    // Case-folded names of the fields the search leaves out.
    void setUnsearchedFields(const QSet<QString>& foldedNames);

private:
    void tableAboutToReset();
    void tableReset();

    QPointer<ResultTable> m_table;
    bool m_resetting = false;
    QSet<QString> m_unsearched;
    mutable std::vector<QString> m_searchCache;
    mutable bool m_searchCacheBuilt = false;
};

// Keeps the records in which every blank-separated term of the search text occurs in some
// cell, compared in folded form, and leaves out the columns of fields kept out of sight.
// Sorts by a column in the order of ColumnSortKeys; the row header numbers the rows shown
// 1..n from the top, whatever the search and the order.
class GridFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setSearchText(const QString& text);
    QString searchText() const { return m_text; }
    // Case-folded names of fields whose columns are not shown (nor searched).
    void setHiddenFields(const QSet<QString>& foldedNames);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    mutable ColumnSortKeys m_sortKeys;
    QMetaObject::Connection m_sourceReset;
    QString m_text;
    QStringList m_terms;
    QSet<QString> m_hidden;
};

} // namespace Quillon
