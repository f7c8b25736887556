#include "app/widgets/DataGrid.h"

#include "app/Fonts.h"
#include "app/export/GridExport.h"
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
constexpr int kMaxInitialWidth = 360;
// A drag that resizes a column reports every step: the layout is remembered once it rests.
constexpr int kLayoutSaveDelayMs = 500;

QSet<QString> foldedNames(const QStringList& names)
{
    QSet<QString> folded;
    for (const QString& name : names)
        folded.insert(name.toCaseFolded());
    return folded;
}
} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* topBar = new QHBoxLayout;
    topBar->setContentsMargins(0, 0, 0, 0);
    topBar->setSpacing(6);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchEdit"));
    search_->setPlaceholderText(QStringLiteral("جستجو (Ctrl+F)"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);
    topBar->addWidget(search_, 1);

    aExportXlsx_ = new QAction(QStringLiteral("خروجی اکسل (XLSX)"), this);
    aExportXlsx_->setObjectName(QStringLiteral("aExportXlsx"));
    OnTriggered(aExportXlsx_, [this] { ExportShownRows(this, SheetFormat::Xlsx); });
    aExportCsv_ = new QAction(QStringLiteral("خروجی CSV"), this);
    aExportCsv_->setObjectName(QStringLiteral("aExportCsv"));
    OnTriggered(aExportCsv_, [this] { ExportShownRows(this, SheetFormat::Csv); });
    exportButton_ = new QPushButton(QStringLiteral("خروجی"), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    exportButton_->setAutoDefault(false);
    auto* exportMenu = new QMenu(exportButton_);
    exportMenu->addAction(aExportXlsx_);
    exportMenu->addAction(aExportCsv_);
    exportButton_->setMenu(exportMenu);
    topBar->addWidget(exportButton_);
    layout->addLayout(topBar);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("gridView"));
    layout->addWidget(view_, 1);
    // The view's context menu is made of its actions: a page can add its own row commands
    // (insertAction before the export entries) beside the export.
    view_->addAction(aExportXlsx_);
    view_->addAction(aExportCsv_);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);

    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("totalsLabel"));
    totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    totals_->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgb(235, 235, 235); color: rgb(40, 40, 40); font-weight: bold;"
        " padding: 4px 8px; border-top: 1px solid rgb(190, 190, 190); }"));
    layout->addWidget(totals_);

    layoutSave_ = new QTimer(this);
    layoutSave_->setSingleShot(true);
    layoutSave_->setInterval(kLayoutSaveDelayMs);
    connect(layoutSave_, &QTimer::timeout, this, &DataGrid::saveLayout);

    model_ = new ResultTableModel(this);
    filter_ = new GridFilterModel(this);
    filter_->setSourceModel(model_);
    view_->setModel(filter_);

    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting starts off in the answer's order (no column); a title click sorts, and the third
    // click on the same title goes back to the answer's order.
    view_->horizontalHeader()->setSortIndicatorClearable(true);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(true);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setFont(UiFont(QStringLiteral("B Lotus"), 15, true, true));

    QHeaderView* top = view_->horizontalHeader();
    top->setSectionsMovable(true);
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setStretchLastSection(false);
    top->setHighlightSections(false);
    top->setMinimumSectionSize(30);
    top->setFont(view_->font());
    top->setStyleSheet(QStringLiteral(
        "QHeaderView::section:horizontal { background-color: rgb(87, 87, 87); color: white; font-weight: bold;"
        " padding: 3px; border: none; border-left: 1px solid rgb(130, 130, 130); }"));

    QHeaderView* side = view_->verticalHeader();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    side->setHighlightSections(false);

    connect(filter_, &QAbstractItemModel::modelReset, this, &DataGrid::modelReset);
    connect(top, &QHeaderView::sectionResized, this, &DataGrid::sectionResized);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentChanged(current); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setSearchText(text);
        // A search that hides the selected row selects the first row shown, so the table's
        // current record (what a page acts on) is always one the user sees.
        if (!view_->currentIndex().isValid() && filter_->rowCount() > 0)
            selectFirstRow();
        refreshTotals();
    });
    connect(top, &QHeaderView::sectionMoved, this, [this] {
        refreshTotals();
        layoutChanged();
    });
    view_->viewport()->installEventFilter(this);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    auto focusSearch = [this] {
        if (!isVisible())
            return;
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    };
    connect(find, &QShortcut::activated, this, focusSearch);
    connect(find, &QShortcut::activatedAmbiguously, this, focusSearch);
}

DataGrid::~DataGrid()
{
    if (layoutSave_->isActive())
        saveLayout();
}

void DataGrid::setTable(ResultTable* table)
{
    model_->setTable(table);
}

ResultTable* DataGrid::table() const
{
    return model_->table();
}

void DataGrid::setSearchText(const QString& text)
{
    search_->setText(text);
}

int DataGrid::visibleRowCount() const
{
    return filter_->rowCount();
}

int DataGrid::recordOfRow(int viewRow) const
{
    const QModelIndex source = filter_->mapToSource(filter_->index(viewRow, 0));
    return source.isValid() ? source.row() : -1;
}

void DataGrid::hideField(const QString& name)
{
    hiddenFields_.insert(name.toCaseFolded());
    filter_->setHiddenFields(hiddenFields_);
    computeWeights();
    fitColumns();
    refreshTotals();
}

void DataGrid::setAmountFields(const QStringList& names)
{
    amountFields_ = foldedNames(names);
    refreshTotals();
}

void DataGrid::setPriceFields(const QStringList& names) { priceFields_ = foldedNames(names); }

std::vector<int> DataGrid::viewToTableColumns() const
{
    std::vector<int> columns;
    const ResultTable* t = table();
    if (!t)
        return columns;
    for (int c = 0; c < t->FieldCount(); ++c)
        if (!hiddenFields_.contains(t->FieldAt(c).FieldName().toCaseFolded()))
            columns.push_back(c);
    return columns;
}

std::vector<int> DataGrid::shownColumns() const
{
    const std::vector<int> tableColumns = viewToTableColumns();
    const QHeaderView* top = view_->horizontalHeader();
    std::vector<int> shown;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (!top->isSectionHidden(logical) && logical >= 0 && size_t(logical) < tableColumns.size())
            shown.push_back(tableColumns[size_t(logical)]);
    }
    return shown;
}

std::vector<int> DataGrid::shownRecords() const
{
    std::vector<int> records;
    const int rows = filter_->rowCount();
    if (filter_->columnCount() == 0)
        return records;
    records.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        records.push_back(filter_->mapToSource(filter_->index(r, 0)).row());
    return records;
}

GridTotals DataGrid::totals() const
{
    const ResultTable* t = table();
    if (!t)
        return {};
    std::vector<int> amounts;
    for (int c : shownColumns())
        if (amountFields_.contains(t->FieldAt(c).FieldName().toCaseFolded()))
            amounts.push_back(c);
    return ComputeTotals(*t, shownRecords(), amounts);
}

void DataGrid::refreshTotals() { totals_->setText(TotalsText(totals())); }

Sheet DataGrid::shownSheet() const
{
    Sheet sheet;
    sheet.name = exportTitle();
    const ResultTable* t = table();
    if (!t)
        return sheet;
    const std::vector<int> columns = shownColumns();
    for (int c : columns) {
        const ResultField field = t->FieldAt(c);
        const QString folded = field.FieldName().toCaseFolded();
        SheetColumnKind kind = SheetColumnKind::Text;
        if (field.Kind() == FieldKind::LargeInt || field.Kind() == FieldKind::Float)
            kind = amountFields_.contains(folded) || priceFields_.contains(folded) ? SheetColumnKind::Amount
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
                                                                         : t->value(r, columns[i]));
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

void DataGrid::setExportName(const QString& title, std::function<QString()> range)
{
    exportTitle_ = title;
    exportRange_ = std::move(range);
}

QString DataGrid::exportTitle() const
{
    return exportTitle_.isEmpty() ? QStringLiteral("خروجی") : exportTitle_;
}

QString DataGrid::exportName() const
{
    const QString range = exportRange_ ? exportRange_() : QString();
    return range.isEmpty() ? exportTitle() : exportTitle() + QLatin1Char(' ') + range;
}

// ---- remembered layout -----------------------------------------------------------------------

void DataGrid::setLayoutKey(const QString& listKey)
{
    layoutKey_ = listKey;
    applyLayout(LoadColumnLayout(listKey));
}

ColumnLayout DataGrid::currentLayout() const
{
    ColumnLayout layout;
    const ResultTable* t = table();
    if (!t)
        return layout;
    const std::vector<int> tableColumns = viewToTableColumns();
    const QHeaderView* top = view_->horizontalHeader();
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
    QHeaderView* top = view_->horizontalHeader();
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
            weights_[logical] = it.value();
            sized = true;
        }
    }
    if (sized) {
        weightsFromRecords_ = true;
        userSized_ = true;
    }
    fitColumns();
    refreshTotals();
}

void DataGrid::layoutChanged()
{
    if (!layoutKey_.isEmpty())
        layoutSave_->start();
}

void DataGrid::saveLayout()
{
    layoutSave_->stop();
    if (!layoutKey_.isEmpty())
        SaveColumnLayout(layoutKey_, currentLayout());
}

void DataGrid::modelReset()
{
    // Column shares are measured once per column set, from the first load that has records;
    // later loads keep the widths the user may have set.
    if (weights_.size() != filter_->columnCount() || (!weightsFromRecords_ && filter_->rowCount() > 0))
        computeWeights();
    fitColumns();
    view_->scrollToTop();
    if (filter_->rowCount() > 0) {
        selectFirstRow();
        view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
    }
    refreshTotals();
}

void DataGrid::selectFirstRow()
{
    const QHeaderView* top = view_->horizontalHeader();
    int firstColumn = 0;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (!top->isSectionHidden(logical)) {
            firstColumn = logical;
            break;
        }
    }
    view_->selectionModel()->setCurrentIndex(filter_->index(0, firstColumn),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::computeWeights()
{
    // Shares of the shown columns (hidden fields have none), from the titles and the first
    // records.
    weights_.clear();
    weightsFromRecords_ = false;
    userSized_ = false;
    const QFontMetrics titleMetrics(view_->horizontalHeader()->font());
    const QFontMetrics cellMetrics(view_->font());
    const int columns = filter_->columnCount();
    const int rows = std::min(filter_->rowCount(), kSampledRows);
    weightsFromRecords_ = rows > 0;
    for (int c = 0; c < columns; ++c) {
        int width = titleMetrics.horizontalAdvance(filter_->headerData(c, Qt::Horizontal).toString()) + 20;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cellMetrics.horizontalAdvance(filter_->index(r, c).data().toString()) + 14);
        weights_.insert(c, std::min(width, kMaxInitialWidth));
    }
}

namespace {
// Widths that fill `available` exactly. When the wanted widths fit (or `proportional` asks for
// it), the room is shared in their proportions. When they do not, the widest columns give way
// first (every column is cut to one common cap), so short values such as dates and numbers
// stay whole and long names are the ones elided.
QList<int> fittedWidths(const QList<double>& wanted, int available, bool proportional)
{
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
        widths[i] = i + 1 == wanted.size() ? available - used : int(std::floor(target[i]));
        used += widths[i];
    }
    return widths;
}
} // namespace

void DataGrid::fitColumns()
{
    if (fitting_)
        return;
    fitting_ = true;
    const auto done = qScopeGuard([this] { fitting_ = false; });
    QHeaderView* top = view_->horizontalHeader();
    QList<int> visible;
    double total = 0;
    for (int v = 0; v < top->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (top->isSectionHidden(logical))
            continue;
        visible.append(logical);
        total += weights_.value(logical, 100);
    }
    if (visible.isEmpty() || total <= 0)
        return;
    // Sizing the columns can show or hide a scroll bar and so change the width to fill: lay
    // out and size again until the width holds (a second pass at most, in practice).
    for (int pass = 0; pass < 3; ++pass) {
        view_->doItemsLayout();
        const int available = view_->viewport()->width();
        if (available <= 0)
            return;
        // The header's signals are held back while the columns are sized: the view would
        // answer each one with a delayed repaint of its own, after the repaint of the load.
        const bool wasBlocked = top->blockSignals(true);
        QList<double> wanted;
        for (int logical : visible)
            wanted.append(weights_.value(logical, 100));
        const QList<int> widths = fittedWidths(wanted, available, userSized_);
        for (int i = 0; i < visible.size(); ++i)
            top->resizeSection(visible.at(i), std::max(widths.at(i), top->minimumSectionSize()));
        top->blockSignals(wasBlocked);
        fittedWidth_ = available;
        view_->doItemsLayout();
        if (view_->viewport()->width() == available)
            break;
    }
}

void DataGrid::sectionResized(int logicalIndex, int, int newSize)
{
    if (fitting_)
        return;
    // The user widened or narrowed a column: it keeps its new width and the other columns
    // share what is left of the grid's width in their present proportions.
    QHeaderView* top = view_->horizontalHeader();
    const int available = view_->viewport()->width();
    int others = 0;
    for (int c = 0; c < top->count(); ++c)
        if (c != logicalIndex && !top->isSectionHidden(c)) {
            weights_[c] = top->sectionSize(c);
            ++others;
        }
    const int minimumRest = others * top->minimumSectionSize();
    const int kept = std::max(top->minimumSectionSize(), std::min(newSize, available - minimumRest));
    double total = 0;
    for (int c = 0; c < top->count(); ++c)
        if (c != logicalIndex && !top->isSectionHidden(c))
            total += weights_.value(c, 100);
    weights_[logicalIndex] = total > 0 && available > kept ? total * kept / double(available - kept) : kept;
    userSized_ = true; // from now on the widths keep the proportions the user gave them
    fitColumns();
    layoutChanged();
}

void DataGrid::currentChanged(const QModelIndex& current)
{
    ResultTable* t = table();
    if (!t || !current.isValid())
        return;
    const QModelIndex source = filter_->mapToSource(current);
    if (source.isValid() && source.row() != t->CurrentRow())
        t->SetCurrentRow(source.row());
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        if (view_->viewport()->width() != fittedWidth_)
            fitColumns();
    } else if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && filter_->rowCount() > 0) {
            view_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quillon
