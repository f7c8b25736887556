#pragma once
// The grid of the list pages: a read-only table view of a ResultTable with whole-row
// selection, the record number in the row header, columns the user can resize and move that
// are kept fitted to the grid's width, and a search box above it that filters the rows as the
// user types (Ctrl+F goes to it).
#include <QHash>
#include <QSet>
#include <QTableView>
#include <QWidget>

class QLineEdit;
class ResultTable;

namespace Quillon {

class GridFilterModel;
class ResultTableModel;

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The table shown; the grid follows its loads until another table is set. Not owned.
    void setTable(ResultTable* table);
    ResultTable* table() const;

    QTableView* view() const { return view_; }
    QLineEdit* searchEdit() const { return search_; }
    ResultTableModel* tableModel() const { return model_; }
    GridFilterModel* filterModel() const { return filter_; }

    // Filters the rows as if the text were typed into the search box.
    void setSearchText(const QString& text);
    // Rows shown after filtering, and the table record shown on a row of the view.
    int visibleRowCount() const;
    int recordOfRow(int viewRow) const;

    // Keeps a field's column out of sight (letter case ignored), across loads.
    void hideField(const QString& name);

    // Fits the visible columns to the width of the grid again.
    void fitColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modelReset();
    void computeWeights();
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    void currentChanged(const QModelIndex& current);

    QLineEdit* search_ = nullptr;
    QTableView* view_ = nullptr;
    ResultTableModel* model_ = nullptr;
    GridFilterModel* filter_ = nullptr;
    QSet<QString> hiddenFields_;    // case-folded names
    QHash<int, double> weights_;    // column -> share of the width
    bool fitting_ = false;
    bool weightsFromRecords_ = false;
    bool userSized_ = false; // a column was sized by hand: keep proportions, cap nothing
    int fittedWidth_ = -1;
};

} // namespace Quillon
