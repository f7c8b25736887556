/*
 * Builds the cash receipts page: a two-row filter band over a grid bound to an in-memory result
 * table. FormShow fills the organisation combo and then runs the filter once. Each run reads every
 * filter box into one CashListFilter and posts its JSON body to Endpoint() to refill FDMemTable1.
 * It then hands the same filter to OfferWholeList, so any further pages go out with identical
 * filters. The page's object name is set first because the date-preset button and the grid's
 * remembered layout both take it.
 */
#include "pages/lists/CashListForm.h"
#include "pages/PageFrame.h"
#include "pages/lists/ListFilters.h"
#include "pages/lists/ListGrid.h"
#include "pages/lists/ListPaging.h"
#include "pages/lists/Organisations.h"
#include "app/widgets/ValueComboBox.h"
#include "app/widgets/ActionButton.h"

#include "app/widgets/AmountEntry.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/DatePresetButton.h"
#include "app/widgets/SolarDatePicker.h"

#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The cash grid's table fields and titles, in column order.
void DeclareCashFields(Quillon::ResultTable& table)
{
    // The rest of the page refers to these field names: "amount" is marked as the money column and
    // "transactionId" as the rows' identity for paging, so a rename must change them together.
    table.AddField(QStringLiteral("transactionId"), Quillon::FieldKind::LargeInt, QStringLiteral("ش تراکنش"));
    table.AddField(QStringLiteral("personFullName"), Quillon::FieldKind::Text, QStringLiteral("نام پرسنل"), 255);
    table.AddField(QStringLiteral("sazmanName"), Quillon::FieldKind::Text, QStringLiteral("سازمان"), 255);
    table.AddField(QStringLiteral("shamsiDate"), Quillon::FieldKind::Text, QStringLiteral("تاریخ"), 255);
    table.AddField(QStringLiteral("time"), Quillon::FieldKind::Text, QStringLiteral("زمان"), 255);
    table.AddField(QStringLiteral("transactionCmnt"), Quillon::FieldKind::Text, QStringLiteral("توضیحات"), 255);
    table.AddField(QStringLiteral("amount"), Quillon::FieldKind::LargeInt, QStringLiteral("مبلغ تراکنش"));
}

} // namespace

TCashListForm::TCashListForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("CashListForm"));

    // Both actions exist before anything else because the page frame takes aReturn, and the filter
    // button, the date-preset button and the Enter connections all take aRefresh.
    aRefresh = new QAction(QStringLiteral("فیلتر"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    Quillon::OnTriggered(aRefresh, [this] { aRefreshExecute(); });
    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });

    const Quillon::ListPageFrame frame =
        Quillon::BuildListPageFrame(this, aReturn, QStringLiteral("لیست دریافت های نقدی"));
    Button1 = frame.returnButton;

    QFrame* filters = Quillon::PageBand(frame.middle, QStringLiteral("FilterPanel"), QStringLiteral("#EBEBEB"));
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(8, 5, 8, 5);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    DateEdit1 = new Quillon::SolarDatePicker(filters);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new Quillon::SolarDatePicker(filters);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    sazmanLabel = Quillon::FilterLabel(QStringLiteral("سازمان :"), filters, "Label3");
    sazmanCombo = new Quillon::ValueComboBox(filters);
    sazmanCombo->setObjectName(QStringLiteral("sazmanCombo"));
    sazmanCombo->setMinimumWidth(180);
    OrderIdEdit = new QLineEdit(filters);
    OrderIdEdit->setObjectName(QStringLiteral("OrderIdEdit"));
    OrderIdEdit->setLayoutDirection(Qt::LeftToRight);
    FamilyEdit = new QLineEdit(filters);
    FamilyEdit->setObjectName(QStringLiteral("FamilyEdit"));
    Button2 = new Quillon::ActionButton(aRefresh, filters);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMinimumWidth(90);
    Button2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // It reads objectName(), so it must come after the name is set at the top of the constructor;
    // here that name is "CashListForm".
    RangeButton = new Quillon::DatePresetButton(DateEdit1, DateEdit2, aRefresh, objectName(), filters);

    // First row: the date range and the hidden organisation; second row: order and family.
    grid->addWidget(Quillon::FilterLabel(QStringLiteral("ازتاریخ :"), filters, "Label1"), 0, 0);
    grid->addWidget(DateEdit1, 0, 1);
    grid->addWidget(Quillon::FilterLabel(QStringLiteral("تا تاریخ :"), filters, "Label2"), 0, 2);
    grid->addWidget(DateEdit2, 0, 3);
    grid->addWidget(RangeButton, 0, 4);
    grid->addWidget(sazmanLabel, 0, 5);
    grid->addWidget(sazmanCombo, 0, 6);
    grid->addWidget(Quillon::FilterLabel(QStringLiteral("ش سفارش:"), filters, "Label4"), 1, 0);
    grid->addWidget(OrderIdEdit, 1, 1);
    grid->addWidget(Quillon::FilterLabel(QStringLiteral("نام خانوادگی :"), filters, "Label5"), 1, 2);
    grid->addWidget(FamilyEdit, 1, 3);
    grid->addWidget(Button2, 0, 7, 2, 1);   // spans both rows
    // Column 8 takes all the spare width, so the filter controls stay packed at the start of the
    // band.
    grid->setColumnStretch(8, 1);
    // The combo is hidden but still read on every refresh: a non-empty value goes into the body as
    // filterSazmanId.
    sazmanLabel->setVisible(false);
    sazmanCombo->setVisible(false);
    frame.middleLayout->addWidget(filters);

    // Only the digits 0-9 stay in the order-number box, whatever is typed or pasted.
    connect(OrderIdEdit, &QLineEdit::textChanged, this, [this] { OrderIdEditChange(); });
    // Enter in any filter box runs the filter it feeds.
    for (QLineEdit* edit : {DateEdit1->lineEdit(), DateEdit2->lineEdit(), OrderIdEdit, FamilyEdit})
        connect(edit, &QLineEdit::returnPressed, aRefresh, &QAction::trigger);

    // The table is parented to the page and gets its fields before the grid is bound to it and
    // before any request fills it.
    FDMemTable1 = new Quillon::ResultTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    DeclareCashFields(*FDMemTable1);
    DBGrid1 = new Quillon::DataGrid(frame.middle);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTable(FDMemTable1);
    DBGrid1->setAmountFields({QStringLiteral("amount")});
    // Gives the grid a layout stored under "CashListForm" and an export name built from the
    // caption and the two pickers' range.
    Quillon::SetUpListGrid(DBGrid1, this, DateEdit1, DateEdit2);
    frame.middleLayout->addWidget(DBGrid1, 1);
}

// Static, so the paging request below can call it while capturing only the filter, not the page.
QString TCashListForm::Endpoint() { return QStringLiteral("/Panel/api/ShopApi/TransactionNaghdiListFilterByData"); }

void TCashListForm::FormShow()
{
    // The combo is filled before the first refresh reads its value.
    Quillon::LoadOrganisations(sazmanCombo);
    aRefreshExecute();
}

void TCashListForm::aRefreshExecute()
{
    // The body belongs to this step and goes when it ends, whatever the request did.
    const Quillon::CashListFilter filter{DateEdit1->text(), DateEdit2->text(), sazmanCombo->value(), OrderIdEdit->text(),
                                         FamilyEdit->text()};
    const Quillon::Json body = Quillon::CashListBody(filter);
    // Drops the previous run's partial-list note before the table is refilled with the new
    // filter's first page.
    DBGrid1->setPartial({});
    TLib::Api_Execute(Endpoint(), ApiMethod::POST, FDMemTable1, true, body);
    Quillon::ListPagingSpec paging;
    // The filter is captured by value, so later pages keep the filters of this first request even
    // if the boxes are edited in the meantime.
    paging.request = [filter](int page, int pageSize) {
        return Quillon::PageRequest{Endpoint(), ApiMethod::POST, Quillon::CashListBody(filter, page, pageSize)};
    };
    // With 1000 rows per page, a first answer of 1000 rows and no count makes OfferWholeList offer
    // the rest, and so does any count above the rows loaded. An answer of 640 rows with no count
    // leaves the note cleared.
    paging.pageSize = Quillon::kCashListPageSize;
    paging.idField = QStringLiteral("transactionId");
    Quillon::OfferWholeList(DBGrid1, FDMemTable1, std::move(paging));
}

void TCashListForm::OrderIdEditChange() { TLib::NumberEdit(OrderIdEdit); }

void TCashListForm::aReturnExecute() { ReturnHome(); }
