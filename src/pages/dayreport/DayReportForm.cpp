/*
 * The page where a user picks a Solar date range and sees the day report. The constructor builds
 * the actions, a filter band with two date pickers and buttons, a hidden red incomplete notice, a
 * totals grid, two tables and the chart, then clears them all. FormShow fills both dates with
 * today and refreshes. aRefreshExecute checks the range, fetches, and passes the result to
 * showReport, which fills the widgets and keeps a copy in m_report. The print, PDF, Excel and
 * drawer actions work from that copy and return at once when none is kept.
 */
#include "pages/dayreport/DayReportForm.h"
#include "app/widgets/ActionButton.h"

#include "app/widgets/AmountEntry.h"
#include "app/Fonts.h"
#include "app/MessageDialog.h"
#include "app/export/GridExport.h"
#include "pages/dayreport/DayReportSheets.h"
#include "app/widgets/SolarDatePicker.h"
#include "pages/dayreport/DayReportChart.h"
#include "pages/dayreport/DayReportDocument.h"
#include "pages/dayreport/DrawerCloseForm.h"
#include "pages/PageFrame.h"

#include "service/SessionState.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Quillon;

namespace {

// The amount's decimal digits go through TLib::StringToPrice. The page shows these figures, while
// paper uses PersianAmount.
QString grouped(qint64 amount) { return TLib::StringToPrice(QString::number(amount)); }

QTableWidget* sumsTable(QWidget* parent, const QString& name, const QString& nameColumn)
{
    // Six columns, matching the six cells fillTable writes and the paper tables' columns.
    auto* table = new QTableWidget(0, 6, parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels({nameColumn, DayReportTexts::CountColumn(), QStringLiteral("مبلغ فاکتور"),
                                      QStringLiteral("دریافتی سرویس دهنده"), QStringLiteral("پرداخت در محل"),
                                      QStringLiteral("مانده سرویس دهنده")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    // The figures take the room they need; the name gets the rest.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents, except the name column, which takes the remaining width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(87,87,87); color: white; font-weight: bold; }"));
    // Four rows stay in sight in a window that is not maximised; the chart gives way first.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() + 4 * table->verticalHeader()->defaultSectionSize() +
                            table->horizontalScrollBar()->sizeHint().height() + 2 * table->frameWidth());
    return table;
}

void fillTable(QTableWidget* table, const QList<DayReportGroup>& groups)
{
    // Setting the row count drops the previous rows. The table then owns the new items passed to
    // setItem.
    table->setRowCount(int(groups.size()));
    for (int r = 0; r < groups.size(); ++r) {
        const DayReportGroup& g = groups[r];
        const QString cells[] = {g.name,
                                 QString::number(g.sums.orders),
                                 grouped(g.sums.invoice),
                                 grouped(g.sums.shopShare),
                                 grouped(g.sums.paidAtShop),
                                 grouped(g.sums.remaining)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The name column keeps the default alignment; the count and amounts are centred.
            if (c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, item);
        }
    }
}

} // namespace

TDayReportForm::TDayReportForm(QWidget* parent) : TPageForm(parent)
{
    setObjectName(QStringLiteral("DayReportForm"));
    aRefresh = new QAction(QStringLiteral("نمایش"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    aPrint = MakePrintAction(this, QStringLiteral("چاپ"), "aPrint");
    aSavePdf = new QAction(QStringLiteral("ذخیره PDF"), this);
    aSavePdf->setObjectName(QStringLiteral("aSavePdf"));
    aSaveXlsx = new QAction(QStringLiteral("خروجی اکسل"), this);
    aSaveXlsx->setObjectName(QStringLiteral("aSaveXlsx"));
    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    OnTriggered(aRefresh, [this] { aRefreshExecute(); });
    OnTriggered(aPrint, [this] { aPrintExecute(); });
    OnTriggered(aSavePdf, [this] { aSavePdfExecute(); });
    OnTriggered(aSaveXlsx, [this] { aSaveXlsxExecute(); });
    OnTriggered(aReturn, [this] { aReturnExecute(); });
    // This button stays hidden until showReport finds figures a drawer can be closed on.
    aCloseDrawer = new QAction(DrawerTexts::Title(), this);
    aCloseDrawer->setObjectName(QStringLiteral("aCloseDrawer"));
    OnTriggered(aCloseDrawer, [this] { aCloseDrawerExecute(); });

    const ListPageFrame frame = BuildListPageFrame(this, aReturn, DayReportTexts::Title());

    QFrame* filters = PageBand(frame.middle, QStringLiteral("FilterPanel"), QStringLiteral("#EBEBEB"));
    auto* bar = new QHBoxLayout(filters);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);
    DateEdit1 = new SolarDatePicker(filters);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new SolarDatePicker(filters);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    bar->addWidget(FilterLabel(QStringLiteral("ازتاریخ :"), filters, "Label1"));
    bar->addWidget(DateEdit1);
    bar->addSpacing(12);
    bar->addWidget(FilterLabel(QStringLiteral("تا تاریخ :"), filters, "Label2"));
    bar->addWidget(DateEdit2);
    bar->addSpacing(12);
    for (auto [action, name] : {std::pair{aRefresh, "RefreshButton"}, std::pair{aPrint, "PrintButton"},
                                std::pair{aSavePdf, "SavePdfButton"}, std::pair{aSaveXlsx, "SaveXlsxButton"},
                                std::pair{aCloseDrawer, "CloseDrawerButton"}}) {
        auto* button = new ActionButton(action, filters);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumWidth(90);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    frame.middleLayout->addWidget(filters);
    for (SolarDatePicker* picker : {DateEdit1, DateEdit2})
        connect(picker->lineEdit(), &QLineEdit::returnPressed, aRefresh, &QAction::trigger);

    // An incomplete report says so above its figures, in red, with the reason.
    IncompleteLabel = new QLabel(frame.middle);
    IncompleteLabel->setObjectName(QStringLiteral("IncompleteLabel"));
    IncompleteLabel->setWordWrap(true);
    IncompleteLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: #B00000; background: #FDECEC; border: 2px solid #D00000; font-weight: bold; padding: 4px 8px; }"));
    // Shown only by showReport, and only for an incomplete report.
    IncompleteLabel->setVisible(false);
    frame.middleLayout->addWidget(IncompleteLabel);

    // Totals, three to a row, each figure right beside its label.
    QFrame* totals = PageBand(frame.middle, QStringLiteral("TotalsPanel"), QStringLiteral("#F7F7F7"));
    auto* grid = new QGridLayout(totals);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(12);
    auto value = [totals](const char* name) {
        auto* label = new QLabel(totals);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        return label;
    };
    OrderCountLabel = value("OrderCountLabel");
    InvoiceSumLabel = value("InvoiceSumLabel");
    ShopShareSumLabel = value("ShopShareSumLabel");
    PaidAtShopSumLabel = value("PaidAtShopSumLabel");
    // The drawer's cash is framed in red so it stands out from the other totals.
    PaidAtShopSumLabel->setStyleSheet(QStringLiteral("color: #8B0000; border: 2px solid #D00000; padding: 1px 6px;"));
    RemainingSumLabel = value("RemainingSumLabel");
    CashReceiptsLabel = value("CashReceiptsLabel");
    const std::pair<QString, QLabel*> cells[] = {
        {DayReportTexts::OrderCount(), OrderCountLabel},     {DayReportTexts::InvoiceSum(), InvoiceSumLabel},
        {DayReportTexts::ShopShareSum(), ShopShareSumLabel}, {DayReportTexts::PaidAtShopSum(), PaidAtShopSumLabel},
        {DayReportTexts::RemainingSum(), RemainingSumLabel}, {DayReportTexts::CashReceipts(), CashReceiptsLabel},
    };
    for (int i = 0; i < 6; ++i) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(6);
        pair->addWidget(new QLabel(cells[i].first + QStringLiteral(" :"), totals));
        pair->addWidget(cells[i].second);
        pair->addStretch(1);
        // Six cells in two rows of three. Example: i = 4 goes to row 1, column 1. The notes take
        // row 2 across all three columns.
        grid->addLayout(pair, i / 3, i % 3);
    }
    NotesLabel = new QLabel(totals);
    NotesLabel->setObjectName(QStringLiteral("NotesLabel"));
    NotesLabel->setWordWrap(true);
    NotesLabel->setStyleSheet(QStringLiteral("color: #7A4B00;"));
    grid->addWidget(NotesLabel, 2, 0, 1, 3);
    frame.middleLayout->addWidget(totals);

    // The two tables side by side (products at the right), the chart across the page below.
    auto* tables = new QHBoxLayout;
    ProductTable = sumsTable(frame.middle, QStringLiteral("ProductTable"), DayReportTexts::ProductColumn());
    SazmanTable = sumsTable(frame.middle, QStringLiteral("SazmanTable"), DayReportTexts::OrganisationColumn());
    tables->addWidget(ProductTable);
    tables->addWidget(SazmanTable);
    // Stretch factors 3 and 2: the tables get three fifths of the spare height and the chart two
    // fifths, within their minimum heights.
    frame.middleLayout->addLayout(tables, 3);
    ChartView = new DayReportChartView(frame.middle);
    ChartView->setMinimumHeight(160);
    frame.middleLayout->addWidget(ChartView, 2);
    // Starting cleared leaves print, PDF and Excel disabled and the drawer button hidden until a
    // report is shown.
    clear();
}

TDayReportForm::~TDayReportForm() = default;

QString TDayReportForm::InvalidRangeText() { return QStringLiteral("تاريخ وارد شده معتبر نمیباشد، لطفاً تاريخ صحيح را وارد نمائيد"); }
QString TDayReportForm::RangeTooLongText() { return QStringLiteral("بازه گزارش حداکثر ۳۶۶ روز است؛ بازه کوتاه‌تری انتخاب کنید"); }

void TDayReportForm::FormShow()
{
    // The session's date is used first. When it is empty, the picker's today is decoded and
    // written as "yyyy/mm/dd".
    QString today = Session().TodayDate;
    if (today.isEmpty()) {
        const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(SolarDatePicker::Today());
        today = SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, u'/');
    }
    DateEdit1->setText(today);
    DateEdit2->setText(today);
    // Opening the page shows today's one-day report at once.
    aRefreshExecute();
}

void TDayReportForm::clear()
{
    // Resetting the optional makes the print, PDF, Excel and drawer handlers return early.
    m_report.reset();
    for (QLabel* label : {OrderCountLabel, InvoiceSumLabel, ShopShareSumLabel, PaidAtShopSumLabel, RemainingSumLabel,
                          CashReceiptsLabel, NotesLabel})
        label->clear();
    ProductTable->setRowCount(0);
    SazmanTable->setRowCount(0);
    ChartView->clear();
    IncompleteLabel->clear();
    IncompleteLabel->setVisible(false);
    aPrint->setEnabled(false);
    aSavePdf->setEnabled(false);
    aSaveXlsx->setEnabled(false);
    aCloseDrawer->setVisible(false);
}

void TDayReportForm::aRefreshExecute()
{
    // Clearing first means a refused range, or a fetch that throws, leaves the page empty with its
    // actions disabled.
    clear();
    // An empty "to" box means the same day as "from".
    const QString toText = DateEdit2->text().trimmed().isEmpty() ? DateEdit1->text() : DateEdit2->text();
    const SolarUtl::SolarYmd from = SolarUtl::ParseSolarDate(DateEdit1->text(), true);
    const SolarUtl::SolarYmd to = SolarUtl::ParseSolarDate(toText, true);
    if (!from.ok || !to.ok) {
        TLib::Message(InvalidRangeText(), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // The difference is counted on the converted Gregorian dates: 0 for a single day, negative
    // when from lies after to.
    const qint64 days = SolarUtl::SolarToDate(from.year, from.month, from.day)
                            .daysTo(SolarUtl::SolarToDate(to.year, to.month, to.day));
    if (days < 0) {
        TLib::Message(QStringLiteral("تاریخ شروع بعد از تاریخ پایان است"), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // days is the difference, so 365 (366 days inclusive) is the longest range accepted.
    if (days >= 366) {
        TLib::Message(RangeTooLongText(), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // The fetch runs to its end before the page changes. An error it throws leaves this method
    // with the page still cleared.
    showReport(FetchDayReport(from, to));
}

void TDayReportForm::showReport(const DayReport& report)
{
    // The copy kept here is what print, PDF, Excel and the drawer dialog use later.
    m_report = report;
    OrderCountLabel->setText(QString::number(report.total.orders));
    InvoiceSumLabel->setText(grouped(report.total.invoice));
    ShopShareSumLabel->setText(grouped(report.total.shopShare));
    PaidAtShopSumLabel->setText(grouped(report.total.paidAtShop));
    RemainingSumLabel->setText(grouped(report.total.remaining));
    // The same count-then-sum form as on paper, with Latin digits here.
    CashReceiptsLabel->setText(QString::number(report.cashReceipts) + QStringLiteral(" مورد، ") + grouped(report.cashSum));
    NotesLabel->setText(DayReportTexts::Notes(report));
    IncompleteLabel->setText(DayReportTexts::Incomplete(report));
    IncompleteLabel->setVisible(!report.complete);
    fillTable(ProductTable, report.byProduct);
    fillTable(SazmanTable, report.byOrganisation);
    // The chart gets its own copy of the report, with the UI font's family for its labels.
    ChartView->setReport(report, UiFont(QStringLiteral("Vazirmatn"), 9).family());
    aPrint->setEnabled(true);
    aSavePdf->setEnabled(true);
    aSaveXlsx->setEnabled(true);
    // A drawer is closed only on whole figures.
    aCloseDrawer->setVisible(report.complete && DrawerCloseApplies(report));
}

void TDayReportForm::aPrintExecute()
{
    if (!m_report)
        return;
    // Each action builds the document from the kept copy and the session's shop name.
    ShowPrintPreview(DayReportDocument(*m_report, Session().ShopName), this);
}

void TDayReportForm::aSavePdfExecute()
{
    if (!m_report)
        return;
    // The PDF is always saved in the A4 layout.
    AskAndSaveAsPdf(DayReportDocument(*m_report, Session().ShopName), PaperLayout::A4, this);
}

void TDayReportForm::aSaveXlsxExecute()
{
    if (!m_report)
        return;
    ExportSheets(DayReportSheets(*m_report), DayReportXlsxName(*m_report), this);
}

void TDayReportForm::aReturnExecute() { ReturnHome(); }

void TDayReportForm::aCloseDrawerExecute()
{
    // The drawer is counted against the figures of this moment: orders made since the report
    // was shown count too.
    aRefreshExecute();
    if (!m_report || !DrawerCloseApplies(*m_report))
        return;
    // The dialog gets the refreshed paid-at-shop sum and receipt count, plus a shop key built from
    // the session's id and name. It runs modally until closed.
    TDrawerCloseForm dialog(m_report->total.paidAtShop, m_report->cashReceipts,
                            DrawerShopKey(Session().ShopId, Session().ShopName), Session().ShopName, Session().UserName,
                            this);
    dialog.exec();
}
