/*
 * Holds the order grid's field list and money columns, and the shared page for the final and
 * reserved order lists. The constructor builds a one-row filter bar over a grid bound to
 * FDMemTable1. FormShow may set both pickers to today, fills the organisation combo and runs the
 * filter once. Each run appends the filter's query string to the subclass's endpoint and loads the
 * first page by GET. It then passes a copy of the filter to OfferWholeList for any further pages.
 */
#include "pages/lists/OrderListBaseForm.h"

#include "app/widgets/ActionButton.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/DatePresetButton.h"
#include "app/widgets/SolarDatePicker.h"
#include "app/widgets/ValueComboBox.h"
#include "pages/PageFrame.h"
#include "pages/lists/ListFilters.h"
#include "pages/lists/ListGrid.h"
#include "pages/lists/ListPaging.h"
#include "pages/lists/Organisations.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace Quillon {

// These names must match fields declared in DeclareOrderFields.
QStringList OrderAmountFields()
{
    return {QStringLiteral("sumProductPrice"), QStringLiteral("sumMyPrice"), QStringLiteral("payInShop"),
            QStringLiteral("notPayInShop")};
}

void DeclareOrderFields(ResultTable* table)
{
    // The call order is the grid's column order.
    table->AddField(QStringLiteral("personId"), FieldKind::LargeInt, QStringLiteral("ش پرسنل"));
    table->AddField(QStringLiteral("personFullName"), FieldKind::Text, QStringLiteral("نام پرسنل"), 255);
    table->AddField(QStringLiteral("sazmanName"), FieldKind::Text, QStringLiteral("سازمان"), 255);
    table->AddField(QStringLiteral("productName"), FieldKind::Text, QStringLiteral("خدمت"), 255);
    table->AddField(QStringLiteral("genderTypeName"), FieldKind::Text, QStringLiteral("جنسیت"), 255);
    table->AddField(QStringLiteral("orderShamsiDate"), FieldKind::Text, QStringLiteral("تاریخ سفارش"), 255);
    table->AddField(QStringLiteral("orderNumber"), FieldKind::LargeInt, QStringLiteral("تعداد"));
    table->AddField(QStringLiteral("sumProductPrice"), FieldKind::LargeInt, QStringLiteral("مبلغ فاکتور"));
    table->AddField(QStringLiteral("sumMyPrice"), FieldKind::LargeInt, QStringLiteral("دریافتی سرویس دهنده"));
    table->AddField(QStringLiteral("payInShop"), FieldKind::LargeInt, QStringLiteral("پرداخت در محل"));
    table->AddField(QStringLiteral("notPayInShop"), FieldKind::LargeInt, QStringLiteral("مانده سرویس دهنده"));
}


// ---- the twin order-list page ----------------------------------------------------------------

TOrderListBaseForm::TOrderListBaseForm(QWidget* parent, const QString& caption, const QString& endpoint,
                                       bool startAtToday, const char* objectName)
    : TPageForm(parent), m_endpoint(endpoint), m_startAtToday(startAtToday)
{
    // The name is set before anything reads it: SetUpListGrid keys the grid's remembered layout by
    // objectName(), and the preset button receives the same text when it is constructed.
    setObjectName(QString::fromLatin1(objectName));

    aRefresh = new QAction(QStringLiteral("فیلتر"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    OnTriggered(aRefresh, [this] { aRefreshExecute(); });
    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    OnTriggered(aReturn, [this] { aReturnExecute(); });

    const ListPageFrame frame = BuildListPageFrame(this, aReturn, caption);
    Button1 = frame.returnButton;

    QFrame* filters = PageBand(frame.middle, QStringLiteral("FilterPanel"), QStringLiteral("#EBEBEB"));
    // Unlike the cash list's two-row grid, every filter sits in one horizontal row, kept packed at
    // the start by the closing stretch.
    auto* bar = new QHBoxLayout(filters);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);

    DateEdit1 = new SolarDatePicker(filters);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new SolarDatePicker(filters);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    sazmanLabel = FilterLabel(QStringLiteral("سازمان :"), filters, "Label3");
    sazmanCombo = new ValueComboBox(filters);
    sazmanCombo->setObjectName(QStringLiteral("sazmanCombo"));
    sazmanCombo->setMinimumWidth(180);
    Button2 = new ActionButton(aRefresh, filters);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMinimumWidth(90);
    RangeButton = new DatePresetButton(DateEdit1, DateEdit2, aRefresh, QString::fromLatin1(objectName), filters);

    bar->addWidget(FilterLabel(QStringLiteral("ازتاریخ :"), filters, "Label1"));
    bar->addWidget(DateEdit1);
    bar->addSpacing(12);
    bar->addWidget(FilterLabel(QStringLiteral("تا تاریخ :"), filters, "Label2"));
    bar->addWidget(DateEdit2);
    bar->addWidget(RangeButton);
    bar->addSpacing(12);
    bar->addWidget(sazmanLabel);
    bar->addWidget(sazmanCombo);
    bar->addSpacing(12);
    bar->addWidget(Button2);
    bar->addStretch(1);
    // The organisation filter is part of the page but kept out of sight.
    sazmanLabel->setVisible(false);
    sazmanCombo->setVisible(false);
    frame.middleLayout->addWidget(filters);

    // Enter in a date box runs the filter it feeds.
    for (SolarDatePicker* picker : {DateEdit1, DateEdit2})
        connect(picker->lineEdit(), &QLineEdit::returnPressed, aRefresh, &QAction::trigger);

    // Fields are declared before the grid is bound, and the grid's money columns come from
    // OrderAmountFields, so the two lists stay in step.
    FDMemTable1 = new ResultTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    DeclareOrderFields(FDMemTable1);
    DBGrid1 = new DataGrid(frame.middle);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTable(FDMemTable1);
    DBGrid1->setAmountFields(OrderAmountFields());
    SetUpListGrid(DBGrid1, this, DateEdit1, DateEdit2);
    frame.middleLayout->addWidget(DBGrid1, 1);
}

void TOrderListBaseForm::FormShow()
{
    // Both pickers get the session's date, so the first list covers today only; otherwise they
    // keep what they already hold.
    if (m_startAtToday) {
        DateEdit1->setText(Session().TodayDate);
        DateEdit2->setText(Session().TodayDate);
    }
    // The hidden combo is filled before the refresh reads its value into sazmanId.
    LoadOrganisations(sazmanCombo);
    aRefreshExecute();
}

void TOrderListBaseForm::aRefreshExecute()
{
    const OrderListFilter filter{DateEdit1->text(), DateEdit2->text(), sazmanCombo->value()};
    // Clears the last run's partial-list note before the table is refilled.
    DBGrid1->setPartial({});
    // The query is appended with no separator added here; all filters travel in the URL, with no
    // body.
    TLib::Api_Execute(m_endpoint + OrderListQuery(filter), ApiMethod::GET, FDMemTable1, true);
    ListPagingSpec paging;
    // The lambda copies the endpoint and the filter instead of capturing this, so each later page
    // uses the same URL base and filters as this first request.
    paging.request = [endpoint = m_endpoint, filter](int page, int pageSize) {
        return PageRequest{endpoint + OrderListQuery(filter, page, pageSize), ApiMethod::GET, {}};
    };
    // At 100 rows per page, a first answer of exactly 100 rows with no count makes OfferWholeList
    // offer the rest, and so does a count of 250 against 100 loaded.
    paging.pageSize = kOrderListPageSize;
    paging.idField = QStringLiteral("orderId");
    OfferWholeList(DBGrid1, FDMemTable1, std::move(paging));
}

void TOrderListBaseForm::aReturnExecute() { ReturnHome(); }

} // namespace Quillon
