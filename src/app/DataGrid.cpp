#include "app/DataGrid.h"

#include "app/Fonts.h"
#include "app/ResultTableModel.h"
#include "service/ResultTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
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
} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchEdit"));
    search_->setPlaceholderText(QStringLiteral("جستجو (Ctrl+F)"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);
    layout->addWidget(search_);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("gridView"));
    layout->addWidget(view_, 1);

    model_ = new ResultTableModel(this);
    filter_ = new GridFilterModel(this);
    filter_->setSourceModel(model_);
    view_->setModel(filter_);

    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSortingEnabled(false);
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
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { filter_->setSearchText(text); });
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

DataGrid::~DataGrid() = default;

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
        view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->minimum());
    }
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
