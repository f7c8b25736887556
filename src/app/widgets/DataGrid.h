#pragma once
// The grid of the list pages: a read-only table view of a ResultTable with whole-row
// selection, the row number in the row header, columns the user can resize and move that
// are kept fitted to the grid's width, and a search box above it that filters the rows as the
// user types (Ctrl+F goes to it).
//
// Around it: a click on a column title sorts by that column (again: the other way, a third
// time: back to the answer's order); an export button and the view's context menu write the
// rows shown to XLSX or CSV; a totals strip below counts the rows shown and sums the amount
// columns; with a layout key, the user's column order and widths are remembered.
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/GridTotals.h"
#include "app/export/ListPreferences.h"
#include "core/SheetWriter.h"

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QPushButton;

namespace Quillon {
class ResultTable;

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

    QTableView* view() const { return m_view; }
    QLineEdit* searchEdit() const { return m_search; }
    ResultTableModel* tableModel() const { return m_model; }
    GridFilterModel* filterModel() const { return m_filter; }

    // Filters the rows as if the text were typed into the search box.
    void setSearchText(const QString& text);
    // Rows shown after filtering, and the table record shown on a row of the view.
    int visibleRowCount() const;
    int recordOfRow(int viewRow) const;

    // Keeps a field's column out of sight (letter case ignored), across loads.
    void hideField(const QString& name);

    // Fits the visible columns to the width of the grid again.
    void fitColumns();

    // Money fields (letter case ignored; see GridTotals.h for the rule). Amounts are summed in
    // the totals strip and exported as grouped numbers; prices are only exported grouped.
    void setAmountFields(const QStringList& names);
    void setPriceFields(const QStringList& names);

    // A list that may hold only a part of the rows its request matched: `note` says so ("۱۰۰ از
    // ۱٬۸۳۶ ردیف"); the strip shows it in red beside the totals and exports carry it. With a
    // `showAll` command the strip offers "نمایش همه" to load the rest. An empty note: the list
    // is whole (the button goes).
    void setPartial(const QString& note, std::function<void()> showAll = {});
    QString partialNote() const { return m_partialNote; }
    QPushButton* showAllButton() const { return m_showAll; }

    // The totals of the rows shown, as the strip under the grid shows them.
    GridTotals totals() const;
    QLabel* totalsLabel() const { return m_totals; }

    // Table columns shown, in the user's visual order, and the table records shown, top down.
    std::vector<int> shownColumns() const;
    std::vector<int> shownRecords() const;
    // The rows shown as a sheet: after the search, in the shown order, the user's column order,
    // hidden columns left out.
    Sheet shownSheet() const;

    // The export's sheet name is the list's title; its file name adds the range the list
    // shows (asked for at each export, for example "1405-01-01 تا 1405-01-31").
    void setExportName(const QString& title, std::function<QString()> range = {});
    QString exportTitle() const;
    QString exportName() const;
    QAction* exportXlsxAction() const { return m_aExportXlsx; }
    QAction* exportCsvAction() const { return m_aExportCsv; }
    QPushButton* exportButton() const { return m_exportButton; }

    // Restores the column order and widths remembered for the signed-in user under this key
    // and remembers them again whenever the user moves or resizes a column.
    void setLayoutKey(const QString& listKey);
    ColumnLayout currentLayout() const;
    void applyLayout(const ColumnLayout& layout);
    // Writes the layout now when a change waits to be remembered.
    void saveLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modelReset();
    void selectFirstRow();
    void computeWeights();
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    void currentChanged(const QModelIndex& current);
    void refreshTotals();
    void layoutChanged();
    // Table column of each column of the view, in the table's order.
    std::vector<int> viewToTableColumns() const;

    QLineEdit* m_search = nullptr;
    QPushButton* m_exportButton = nullptr;
    QAction* m_aExportXlsx = nullptr;
    QAction* m_aExportCsv = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_showAll = nullptr;
    QString m_partialNote;
    std::function<void()> m_showAllCommand;
    QSet<QString> m_amountFields;    // case-folded names
    QSet<QString> m_priceFields;     // case-folded names
    QString m_exportTitle;
    std::function<QString()> m_exportRange;
    QString m_layoutKey;
    QTimer* m_layoutSave = nullptr;
    QTableView* m_view = nullptr;
    ResultTableModel* m_model = nullptr;
    GridFilterModel* m_filter = nullptr;
    QSet<QString> m_hiddenFields;    // case-folded names
    QHash<int, double> m_weights;    // column -> share of the width
    bool m_fitting = false;
    bool m_weightsFromRecords = false;
    bool m_userSized = false; // a column was sized by hand: keep proportions, cap nothing
    int m_fittedWidth = -1;
};

} // namespace Quillon
