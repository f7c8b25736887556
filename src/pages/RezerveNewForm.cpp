/*
 * Checks an order by the code typed into the search box and then accepts it. The constructor
 * builds three actions, the search strip, a two-tab widget (the order sheet and an empty
 * placeholder tab) and the return strip. FormCreate then shows only the placeholder. A search that
 * returns exactly one row fills Order and swaps to the order tab; a successful acceptance swaps
 * back and clears the box. Both actions read the box text at the moment they run, so acceptance
 * uses whatever code is in the box then.
 */
#include "pages/RezerveNewForm.h"

#include "app/MessageDialog.h"
#include "pages/HomeForm.h"
#include "pages/OrderTexts.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Quillon::OrderTexts;

TRezerveNewForm::TRezerveNewForm(QWidget* parent) : TPageForm(parent)
{
    setObjectName(QStringLiteral("RezerveNewForm"));
    setCaption(RezerveTitle());
    setStyleSheet(QStringLiteral("TRezerveNewForm { background: white; }"));

    // OrderQuery is owned by the page and reused by every search, with each search reading its
    // result back from it.
    OrderQuery = new ResultTable(this);
    OrderQuery->setObjectName(QStringLiteral("OrderQuery"));

    aSearchOrderCode = new QAction(SearchOrderCaption(), this);
    aSearchOrderCode->setObjectName(QStringLiteral("aSearchOrderCode"));
    aCheckOrder = new QAction(OrderTabCaption(), this);
    aCheckOrder->setObjectName(QStringLiteral("aCheckOrder"));
    aReturn = new QAction(ReturnCaption(), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    // Each action calls its handler, so the search button, the order sheet's button and the return
    // button all reach the same code as triggering the action directly.
    Quillon::OnTriggered(aSearchOrderCode, [this] { aSearchOrderCodeExecute(); });
    Quillon::OnTriggered(aCheckOrder, [this] { aCheckOrderExecute(); });
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });

    QVBoxLayout* layout = Quillon::OrderPageLayout(this, RezerveTitle());
    // Search strip: the code box takes any text.
    const Quillon::SearchStrip search =
        Quillon::AddSearchStrip(layout, this, OrderCodeLabel(), QStringLiteral("checkCodeEdit"), aSearchOrderCode);
    checkCodeEdit = search.box;
    SearchButton = search.button;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab bar sits below the pages. Only one tab is ever visible at a time, so the bar serves
    // as a label for the current state and not for switching.
    PageControl1->setTabPosition(QTabWidget::South);
    const Quillon::OrderSheet sheet =
        Quillon::BuildOrderSheet(Order, {{aCheckOrder, QStringLiteral("CheckOrderButton")}});
    TabSheet3 = sheet.sheet;
    CheckOrderButton = sheet.buttons[0];
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet3, OrderTabCaption());
    // The placeholder tab has an empty title and no content; it stands for the state before a code
    // is found.
    PageControl1->addTab(TabSheet4, QString());
    layout->addWidget(PageControl1, 1);

    ReturnButton = Quillon::AddReturnStrip(layout, this, aReturn, QStringLiteral("ReturnButton"));

    // Enter in the code box looks the order up; acceptance has its button alone.
    connect(checkCodeEdit, &QLineEdit::returnPressed, aSearchOrderCode, &QAction::trigger);

    // FormCreate runs last because it needs PageControl1 and both tab pages to exist.
    FormCreate();
}

TRezerveNewForm::~TRezerveNewForm() = default;

void TRezerveNewForm::FormCreate()
{
    // The kept tab is made visible and current before the other is hidden, so the widget never has
    // to pick a replacement current tab on its own.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), true);
    PageControl1->setCurrentWidget(TabSheet4);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
}

void TRezerveNewForm::FormShow()
{
    checkCodeEdit->setFocus(Qt::OtherFocusReason);
}

void TRezerveNewForm::aSearchOrderCodeExecute()
{
    const QString code = checkCodeEdit->text();
    // An empty code is refused before any request is sent.
    if (code.isEmpty()) {
        TLib::Message(WrongCode(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // The code box takes any text: it is encoded so that it always arrives as one value.
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/CheckTicket?acceptCode=") + TLib::Api_EncodeParameter(code),
                      ApiMethod::GET, OrderQuery, false);
    // Zero rows (unknown code) and several rows are both reported as an API problem. In either
    // case the tabs stay as they were.
    if (OrderQuery->RecordCount() != 1) {
        TLib::Message(ApiProblem(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // Order takes the found row, and only then is its tab shown, so the sheet never appears with
    // stale data from an earlier code.
    Order.fill(*OrderQuery);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), true);
    PageControl1->setCurrentWidget(TabSheet3);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), false);
}

void TRezerveNewForm::aCheckOrderExecute()
{
    const QString code = checkCodeEdit->text();
    if (code.isEmpty()) {
        TLib::Message(EmptyOrderCode(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // A fresh local table for each acceptance, so a previous answer cannot leak into this one.
    ResultTable answer;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/AcceptTicket?acceptCode=") + TLib::Api_EncodeParameter(code),
                      ApiMethod::POST, &answer, false);
    // An empty answer ends the action with no message and no tab change.
    if (answer.RecordCount() == 0)
        return;
    const QString message = answer.FieldByName(QStringLiteral("message")).AsString();
    // The answer's status field decides success. Its message is shown either way, as information
    // or as an error.
    if (answer.FieldByName(QStringLiteral("status")).AsBoolean()) {
        TLib::Message(message, IMsgType::Information, IMsgButton::Ok);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), true);
        PageControl1->setCurrentWidget(TabSheet4);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
        // Clearing the box and focusing it readies the page for the next code; the order tab is
        // already hidden.
        checkCodeEdit->clear();
        checkCodeEdit->setFocus(Qt::OtherFocusReason);
    } else {
        TLib::Message(message, IMsgType::Error, IMsgButton::Ok);
    }
}

void TRezerveNewForm::aReturnExecute()
{
    // Returns to the main menu page through TLib::Show.
    TLib::Show<TMainMenuForm>();
}
