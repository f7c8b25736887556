/*
 * Shows a ResultTable in a searchable, sortable table with a totals strip, an export menu and a
 * remembered column layout. A ResultTableModel wraps the table, a GridFilterModel over it hides
 * fields and applies the search, and the view shows the filter, so view rows reach records through
 * mapToSource. Column widths come from weights in m_weights, keyed by the filter's column:
 * computeWeights measures them, sectionResized and applyLayout overwrite them, and fitColumns
 * turns them into widths that fill the viewport. The view's current row is copied into the table's
 * current row, and layout changes are saved after a delay under the layout key.
 */
#include "app/widgets/DataGrid.h"

#include "app/Fonts.h"
#include "app/export/GridExport.h"
#include "app/ErrorReport.h"
#include "app/PageHost.h"
#include "app/widgets/ResultTableModel.h"
#include "service/ResultTable.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Quillon {

namespace {
// Records measured to guess a column's share of the width: enough to see typical values,
// few enough that a load of a thousand records stays quick.
constexpr int kSampledRows = 40;
// Cap on a column's measured width, so one long value cannot claim most of the grid: a 500-pixel
// name weighs 360.
constexpr int kMaxInitialWidth = 360;
// A drag that resizes a column reports every step: the layout is remembered once it rests.
constexpr int kLayoutSaveDelayMs = 500;

// Field names are kept case-folded, so later lookups match whatever the letter case; duplicates
// collapse into one entry.
QSet<QString> foldedNames(const QStringList& names)
{
    QSet<QString> folded;
    for (const QString& name : names)
        folded.insert(name.toCaseFolded());
    return folded;
}
} // namespace

// The model chain is set on the view before any signal is wired, since the view's selection model,
// connected below, exists only once the view has a model.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(0, 0, 0, 0);
    topBar->setSpacing(6);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setPlaceholderText(QStringLiteral("جستجو (Ctrl+F)"));
    m_search->setClearButtonEnabled(true);
    // eventFilter passes Down, Return and Enter from the search box to the table when rows are
    // shown.
    m_search->installEventFilter(this);
    topBar->addWidget(m_search, 1);

    m_aExportXlsx = new QAction(QStringLiteral("خروجی اکسل (XLSX)"), this);
    m_aExportXlsx->setObjectName(QStringLiteral("aExportXlsx"));
    OnTriggered(m_aExportXlsx, [this] { ExportShownRows(this, SheetFormat::Xlsx); });
    m_aExportCsv = new QAction(QStringLiteral("خروجی CSV"), this);
    m_aExportCsv->setObjectName(QStringLiteral("aExportCsv"));
    OnTriggered(m_aExportCsv, [this] { ExportShownRows(this, SheetFormat::Csv); });
    m_exportButton = new QPushButton(QStringLiteral("خروجی"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setAutoDefault(false);
    auto* exportMenu = new QMenu(m_exportButton);
    exportMenu->addAction(m_aExportXlsx);
    exportMenu->addAction(m_aExportCsv);
    m_exportButton->setMenu(exportMenu);
    topBar->addWidget(m_exportButton);
    layout->addLayout(topBar);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    layout->addWidget(m_view, 1);
    // The view's context menu is made of its actions: a page can add its own row commands
    // (insertAction before the export entries) beside the export.
    m_view->addAction(m_aExportXlsx);
    m_view->addAction(m_aExportCsv);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The strip: the totals, and for a list that may be a part of its rows, "نمایش همه".
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("totalsStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral(
        "#totalsStrip { background-color: rgb(235, 235, 235); border-top: 1px solid rgb(190, 190, 190); }"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 4, 0);
    stripLayout->setSpacing(6);
    m_totals = new QLabel(strip);
    m_totals->setObjectName(QStringLiteral("totalsLabel"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_totals->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgb(235, 235, 235); color: rgb(40, 40, 40); font-weight: bold;"
        " padding: 4px 8px; }"));
    stripLayout->addWidget(m_totals, 1);
    m_showAll = new QPushButton(QStringLiteral("نمایش همه"), strip);
    m_showAll->setObjectName(QStringLiteral("showAllButton"));
    m_showAll->setAutoDefault(false);
    m_showAll->setVisible(false);
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        // The command is copied into the call, so a setPartial made while it runs cannot destroy
        // the function being run.
        if (m_showAllCommand)
            Guarded([command = m_showAllCommand] { command(); })();
    });
    stripLayout->addWidget(m_showAll);
    layout->addWidget(strip);

    // One single-shot timer gathers resize and move notices: each start restarts the wait, and the
    // destructor writes a save still pending.
    m_layoutSave = new QTimer(this);
    m_layoutSave->setSingleShot(true);
    m_layoutSave->setInterval(kLayoutSaveDelayMs);
    connect(m_layoutSave, &QTimer::timeout, this, &DataGrid::saveLayout);

    m_model = new ResultTableModel(this);
    m_filter = new GridFilterModel(this);
    m_filter->setSourceModel(m_model);
    m_view->setModel(m_filter);

    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting starts off in the answer's order (no column); a title click sorts, and the third
    // click on the same title goes back to the answer's order.
    m_view->horizontalHeader()->setSortIndicatorClearable(true);
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFont(UiFont(QStringLiteral("B Lotus"), 15, true, true));

    QHeaderView* top = m_view->horizontalHeader();
    top->setSectionsMovable(true);
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setStretchLastSection(false);
    top->setHighlightSections(false);
    top->setMinimumSectionSize(30);
    top->setFont(m_view->font());
    top->setStyleSheet(QStringLiteral(
        "QHeaderView::section:horizontal { background-color: rgb(87, 87, 87); color: white; font-weight: bold;"
        " padding: 3px; border: none; border-left: 1px solid rgb(130, 130, 130); }"));

    QHeaderView* side = m_view->verticalHeader();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    side->setHighlightSections(false);

    // Each load of the table reaches the grid as a reset of the filter model.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &DataGrid::modelReset);
    connect(top, &QHeaderView::sectionResized, this, &DataGrid::sectionResized);
    // The row the user moves to becomes the table's current record.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentChanged(current); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setSearchText(text);
        // A search that hides the selected row selects the first row shown, so the table's
        // current record (what a page acts on) is always one the user sees.
        if (!m_view->currentIndex().isValid() && m_filter->rowCount() > 0)
            selectFirstRow();
        refreshTotals();
    });
    // Moving a column changes the order the totals follow and the layout to remember.
    connect(top, &QHeaderView::sectionMoved, this, [this] {
        refreshTotals();
        layoutChanged();
    });
    // Viewport resizes refit the columns to the new width.
    m_view->viewport()->installEventFilter(this);

    // Window-wide, so Ctrl+F works wherever the focus is in the page's window.
    // activatedAmbiguously fires when another shortcut in the window has the same keys; it is
    // handled alike, and the isVisible check leaves the key to the grid that is shown.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    auto focusSearch = [this] {
        if (!isVisible())
            return;
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    };
    connect(find, &QShortcut::activated, this, focusSearch);
    connect(find, &QShortcut::activatedAmbiguously, this, focusSearch);
}

DataGrid::~DataGrid()
{
    // A layout change still waiting for its save is written now; otherwise it would be lost with
    // the timer.
    if (m_layoutSave->isActive())
        saveLayout();
}

void DataGrid::setTable(ResultTable* table)
{
    m_model->setTable(table);
}

ResultTable* DataGrid::table() const
{
    return m_model->table();
}

void DataGrid::setSearchText(const QString& text)
{
    m_search->setText(text);
}

int DataGrid::visibleRowCount() const
{
    return m_filter->rowCount();
}

// Maps a view row, after search and sort, to its record number in the table; -1 when the mapped
// index is not valid.
int DataGrid::recordOfRow(int viewRow) const
{
    const QModelIndex source = m_filter->mapToSource(m_filter->index(viewRow, 0));
    return source.isValid() ? source.row() : -1;
}

// Hidden names accumulate case-folded. Hiding changes the filter's columns, so the shares are
// measured again from scratch, which also drops widths the user set, and then refitted.
void DataGrid::hideField(const QString& name)
{
    m_hiddenFields.insert(name.toCaseFolded());
    m_filter->setHiddenFields(m_hiddenFields);
    computeWeights();
    fitColumns();
    refreshTotals();
}

void DataGrid::setAmountFields(const QStringList& names)
{
    m_amountFields = foldedNames(names);
    refreshTotals();
}

// Price fields only choose the export's column kind, so the totals need no refresh.
void DataGrid::setPriceFields(const QStringList& names) { m_priceFields = foldedNames(names); }

// Position i holds the table column of the i-th field that is not hidden: fields A, B, C with B
// hidden give {0, 2}. Empty without a table.
std::vector<int> DataGrid::viewToTableColumns() const
{
    std::vector<int> columns;
    const ResultTable* t = table();
    if (!t)
        return columns;
    for (int c = 0; c < t->FieldCount(); ++c)
        if (!m_hiddenFields.contains(t->FieldAt(c).FieldName().toCaseFolded()))
            columns.push_back(c);
    return columns;
}

// Table columns in the order the user sees them, skipping hidden sections and any section outside
// the mapping.
std::vector<int> DataGrid::shownColumns() const
{
    const std::vector<int> tableColumns = viewToTableColumns();
    const QHeaderView* top = m_view->horizontalHeader();
    std::vector<int> shown;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (!top->isSectionHidden(logical) && logical >= 0 && size_t(logical) < tableColumns.size())
            shown.push_back(tableColumns[size_t(logical)]);
    }
    return shown;
}

// Records in the view's present search and sort order. Empty when the filter has no columns, since
// each row is mapped through its column 0.
std::vector<int> DataGrid::shownRecords() const
{
    std::vector<int> records;
    const int rows = m_filter->rowCount();
    if (m_filter->columnCount() == 0)
        return records;
    records.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        records.push_back(m_filter->mapToSource(m_filter->index(r, 0)).row());
    return records;
}

// Sums only the amount fields among the shown columns, over the shown records, so the totals
// follow the search.
GridTotals DataGrid::totals() const
{
    const ResultTable* t = table();
    if (!t)
        return {};
    std::vector<int> amounts;
    for (int c : shownColumns())
        if (m_amountFields.contains(t->FieldAt(c).FieldName().toCaseFolded()))
            amounts.push_back(c);
    return ComputeTotals(*t, shownRecords(), amounts);
}

void DataGrid::refreshTotals()
{
    const QString text = TotalsText(totals());
    // Without a partial note the totals stay plain text. With one, the totals are escaped and
    // their spaces turned into &nbsp; so rich text does not collapse them, and the note follows in
    // red.
    if (m_partialNote.isEmpty()) {
        m_totals->setTextFormat(Qt::PlainText);
        m_totals->setText(text);
        return;
    }
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setText(text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))
                      + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<span style=\"color:#B00000\">%1</span>")
                            .arg(m_partialNote.toHtmlEscaped()));
}

// An empty note clears both the note and the command, hiding the button; a note with an empty
// showAll shows the note without the button.
void DataGrid::setPartial(const QString& note, std::function<void()> showAll)
{
    m_partialNote = note;
    m_showAllCommand = note.isEmpty() ? std::function<void()>() : std::move(showAll);
    m_showAll->setVisible(bool(m_showAllCommand));
    refreshTotals();
}

// The export carries what the grid shows: its columns in visual order and its records in view
// order. Only LargeInt and Float fields are numeric, as Amount when listed as amount or price,
// else Number. Text columns take the displayed text and numeric ones the raw value.
Sheet DataGrid::shownSheet() const
{
    Sheet sheet;
    sheet.name = exportTitle();
    if (!m_partialNote.isEmpty())
        sheet.note = QStringLiteral("این فایل فقط بخشی از فهرست را دارد: ") + m_partialNote;
    const ResultTable* t = table();
    if (!t)
        return sheet;
    const std::vector<int> columns = shownColumns();
    for (int c : columns) {
        const ResultField field = t->FieldAt(c);
        const QString folded = field.FieldName().toCaseFolded();
        SheetColumnKind kind = SheetColumnKind::Text;
        if (field.Kind() == FieldKind::LargeInt || field.Kind() == FieldKind::Float)
            kind = m_amountFields.contains(folded) || m_priceFields.contains(folded) ? SheetColumnKind::Amount
                                                                                   : SheetColumnKind::Number;
        sheet.columns.push_back({field.Title(), kind});
    }
    const std::vector<int> records = shownRecords();
    sheet.rows.reserve(records.size());
    for (int r : records) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            row.push_back(sheet.columns[i].kind == SheetColumnKind::Text ? QVariant(t->displayText(r, columns[i]))
                                                                         : t->valueAt(r, columns[i]));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

void DataGrid::setExportName(const QString& title, std::function<QString()> range)
{
    m_exportTitle = title;
    m_exportRange = std::move(range);
}

QString DataGrid::exportTitle() const
{
    return m_exportTitle.isEmpty() ? QStringLiteral("خروجی") : m_exportTitle;
}

// The title alone when the range function is missing or returns nothing; otherwise the title, a
// space and the range.
QString DataGrid::exportName() const
{
    const QString range = m_exportRange ? m_exportRange() : QString();
    return range.isEmpty() ? exportTitle() : exportTitle() + QLatin1Char(' ') + range;
}

// ---- remembered layout -----------------------------------------------------------------------

void DataGrid::setLayoutKey(const QString& listKey)
{
    // With no table set, applyLayout returns early, so the saved layout is not applied until the
    // key is set again.
    m_layoutKey = listKey;
    applyLayout(LoadColumnLayout(listKey));
}

// Names in visual order with their present widths; hidden columns are left out.
ColumnLayout DataGrid::currentLayout() const
{
    ColumnLayout layout;
    const ResultTable* t = table();
    if (!t)
        return layout;
    const std::vector<int> tableColumns = viewToTableColumns();
    const QHeaderView* top = m_view->horizontalHeader();
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (logical < 0 || size_t(logical) >= tableColumns.size() || top->isSectionHidden(logical))
            continue;
        const QString name = t->FieldAt(tableColumns[size_t(logical)]).FieldName();
        layout.order.append(name);
        layout.widths.insert(name, top->sectionSize(logical));
    }
    return layout;
}

// Names match case-insensitively and unknown names are skipped. Each listed column moves to the
// next place from the left, so listed columns lead in saved order and the rest keep their order
// after them. For order [C, A] over A, B, C, C moves to 0 giving C, A, B, then A stays at 1.
void DataGrid::applyLayout(const ColumnLayout& layout)
{
    const ResultTable* t = table();
    if (!t || layout.isEmpty())
        return;
    const std::vector<int> tableColumns = viewToTableColumns();
    auto logicalOf = [&](const QString& name) {
        for (size_t i = 0; i < tableColumns.size(); ++i)
            if (t->FieldAt(tableColumns[i]).FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    QHeaderView* top = m_view->horizontalHeader();
    // Blocked so each move does not fire sectionMoved, which would refresh the totals and start a
    // save of the layout being restored.
    const bool wasBlocked = top->blockSignals(true);
    int target = 0;
    for (const QString& name : layout.order) {
        const int logical = logicalOf(name);
        if (logical < 0 || logical >= top->count())
            continue;
        top->moveSection(top->visualIndex(logical), target++);
    }
    top->blockSignals(wasBlocked);
    // Remembered widths become the columns' shares; the grid still fills its width.
    bool sized = false;
    for (auto it = layout.widths.cbegin(); it != layout.widths.cend(); ++it) {
        const int logical = logicalOf(it.key());
        if (logical >= 0 && it.value() > 0) {
            // A remembered width replaces that column's weight; columns with no width or a zero
            // width keep their measured share.
            m_weights[logical] = it.value();
            sized = true;
        }
    }
    // Marked as measured so a later load with records does not measure over them, and as
    // user-sized so fitting keeps their proportions.
    if (sized) {
        m_weightsFromRecords = true;
        m_userSized = true;
    }
    fitColumns();
    refreshTotals();
}

void DataGrid::layoutChanged()
{
    if (!m_layoutKey.isEmpty())
        m_layoutSave->start();
}

void DataGrid::saveLayout()
{
    // Stopped first, so a direct call made while a save is pending does not save a second time on
    // timeout.
    m_layoutSave->stop();
    if (!m_layoutKey.isEmpty())
        SaveColumnLayout(m_layoutKey, currentLayout());
}

// For example, a first load with no records measures titles only; the next load with records
// measures again, and later loads of the same column count keep the weights.
void DataGrid::modelReset()
{
    // Column shares are measured once per column set, from the first load that has records;
    // later loads keep the widths the user may have set.
    if (m_weights.size() != m_filter->columnCount() || (!m_weightsFromRecords && m_filter->rowCount() > 0))
        computeWeights();
    fitColumns();
    m_view->scrollToTop();
    if (m_filter->rowCount() > 0) {
        selectFirstRow();
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    }
    refreshTotals();
}

// The current index goes to the first column shown in visual order, so it never sits on a hidden
// section; Rows selects the whole row, and the change of current row reaches currentChanged.
void DataGrid::selectFirstRow()
{
    const QHeaderView* top = m_view->horizontalHeader();
    int firstColumn = 0;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (!top->isSectionHidden(logical)) {
            firstColumn = logical;
            break;
        }
    }
    m_view->selectionModel()->setCurrentIndex(m_filter->index(0, firstColumn),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Clears the user's sizing too, so the next fit fills the width by the wanted-widths rule.
void DataGrid::computeWeights()
{
    // Shares of the shown columns (hidden fields have none), from the titles and the first
    // records.
    m_weights.clear();
    m_weightsFromRecords = false;
    m_userSized = false;
    const QFontMetrics titleMetrics(m_view->horizontalHeader()->font());
    const QFontMetrics cellMetrics(m_view->font());
    const int columns = m_filter->columnCount();
    const int rows = std::min(m_filter->rowCount(), kSampledRows);
    // Only a measure taken over records counts as final; a titles-only measure is repeated once
    // records arrive.
    m_weightsFromRecords = rows > 0;
    for (int c = 0; c < columns; ++c) {
        // Each title gets 20 pixels of padding and each cell 14: an 80-pixel title weighs 100, but
        // a 200-pixel value below it raises the weight to 214.
        int width = titleMetrics.horizontalAdvance(m_filter->headerData(c, Qt::Horizontal).toString()) + 20;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cellMetrics.horizontalAdvance(m_filter->index(r, c).data().toString()) + 14);
        m_weights.insert(c, std::min(width, kMaxInitialWidth));
    }
}

namespace {
// Widths that fill `available` exactly. When the wanted widths fit (or `proportional` asks for
// it), the room is shared in their proportions. When they do not, the widest columns give way
// first (every column is cut to one common cap), so short values such as dates and numbers
// stay whole and long names are the ones elided.
QList<int> fittedWidths(const QList<double>& wanted, int available, bool proportional)
{
    // Example, not proportional: wanted 100, 200, 300 in 400. The cap starts at 400/3, about 133,
    // above 100, so 100 is kept; it then becomes (400-100)/2 = 150, not above 200, so it stops
    // there. Widths 100, 150, 150. Proportional: 100, 200, 300 in 300 gives 50, 100, 150.
    QList<int> widths(wanted.size(), 0);
    if (wanted.isEmpty())
        return widths;
    const double total = std::accumulate(wanted.begin(), wanted.end(), 0.0);
    QList<double> target(wanted.size());
    if (total <= available || proportional) {
        for (int i = 0; i < wanted.size(); ++i)
            target[i] = available * wanted[i] / total;
    } else {
        QList<double> sorted = wanted;
        std::sort(sorted.begin(), sorted.end());
        double cap = 0;
        double below = 0; // sum of the columns narrower than the cap
        for (int i = 0; i < sorted.size(); ++i) {
            const int rest = int(sorted.size()) - i;
            cap = (available - below) / rest;
            if (cap <= sorted[i])
                break;
            below += sorted[i];
        }
        for (int i = 0; i < wanted.size(); ++i)
            target[i] = std::min<double>(wanted[i], cap);
    }
    int used = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        // The last column takes what the floors left, so the widths add up to available exactly.
        widths[i] = i + 1 == wanted.size() ? available - used : int(std::floor(target[i]));
        used += widths[i];
    }
    return widths;
}
} // namespace

// The flag keeps fitColumns from running inside itself, and it also stops sectionResized from
// treating the fit's own resizes as the user's. The scope guard clears the flag on every return.
void DataGrid::fitColumns()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const auto done = qScopeGuard([this] { m_fitting = false; });
    QHeaderView* top = m_view->horizontalHeader();
    QList<int> visible;
    double total = 0;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (top->isSectionHidden(logical))
            continue;
        visible.append(logical);
        // A column with no weight counts as 100.
        total += m_weights.value(logical, 100);
    }
    if (visible.isEmpty() || total <= 0)
        return;
    // Sizing the columns can show or hide a scroll bar and so change the width to fill: lay
    // out and size again until the width holds (a second pass at most, in practice).
    for (int pass = 0; pass < 3; ++pass) {
        m_view->doItemsLayout();
        const int available = m_view->viewport()->width();
        if (available <= 0)
            return;
        // The header's signals are held back while the columns are sized: the view would
        // answer each one with a delayed repaint of its own, after the repaint of the load.
        const bool wasBlocked = top->blockSignals(true);
        QList<double> wanted;
        for (int logical : visible)
            wanted.append(m_weights.value(logical, 100));
        const QList<int> widths = fittedWidths(wanted, available, m_userSized);
        for (int i = 0; i < visible.size(); ++i)
            top->resizeSection(visible.at(i), std::max(widths.at(i), top->minimumSectionSize()));
        top->blockSignals(wasBlocked);
        // Remembered so eventFilter refits only when the viewport's width really changes.
        m_fittedWidth = available;
        m_view->doItemsLayout();
        if (m_view->viewport()->width() == available)
            break;
    }
}

// Example: viewport 1000, the other columns at 300 and 200 (500 in all), the user sets 400. The
// kept column weighs 500 × 400 / 600, about 333. The proportional fit then gives it 400 and the
// others 360 and 240.
void DataGrid::sectionResized(int logicalIndex, int, int newSize)
{
    if (m_fitting)
        return;
    // The user widened or narrowed a column: it keeps its new width and the other columns
    // share what is left of the grid's width in their present proportions.
    QHeaderView* top = m_view->horizontalHeader();
    const int available = m_view->viewport()->width();
    int others = 0;
    for (int c = 0; c < top->count(); ++c)
        if (c != logicalIndex && !top->isSectionHidden(c)) {
            m_weights[c] = top->sectionSize(c);
            ++others;
        }
    const int minimumRest = others * top->minimumSectionSize();
    // The kept width stays between one minimum section and the room left after every other column
    // has its minimum.
    const int kept = std::max(top->minimumSectionSize(), std::min(newSize, available - minimumRest));
    double total = 0;
    for (int c = 0; c < top->count(); ++c)
        if (c != logicalIndex && !top->isSectionHidden(c))
            total += m_weights.value(c, 100);
    m_weights[logicalIndex] = total > 0 && available > kept ? total * kept / double(available - kept) : kept;
    m_userSized = true; // from now on the widths keep the proportions the user gave them
    fitColumns();
    layoutChanged();
}

// The table is written only when its current row differs, so a row it already holds is not set
// again.
void DataGrid::currentChanged(const QModelIndex& current)
{
    ResultTable* t = table();
    if (!t || !current.isValid())
        return;
    const QModelIndex source = m_filter->mapToSource(current);
    if (source.isValid() && source.row() != t->CurrentRow())
        t->SetCurrentRow(source.row());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A resize refits only when the width differs from the last fitted one, which also skips
    // resizes the fit itself caused.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        if (m_view->viewport()->width() != m_fittedWidth)
            fitColumns();
    } else if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Down, Return and Enter move the focus to the table and are consumed; with no rows shown
        // the key stays with the search box.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && m_filter->rowCount() > 0) {
            m_view->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quillon
