#include "pages/orders/RezerveNewForm.h"
#include "pages/PageFrame.h"

#include "app/MessageDialog.h"
#include "pages/orders/OrderTexts.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"
#include "app/widgets/ActionButton.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Quillon::OrderTexts;

TRezerveNewForm::TRezerveNewForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("RezerveNewForm"));
    setCaption(RezerveTitle());
    setStyleSheet(QStringLiteral("TRezerveNewForm { background: white; }"));

    OrderQuery = new Quillon::ResultTable(this);
    OrderQuery->setObjectName(QStringLiteral("OrderQuery"));

    aSearchOrderCode = new QAction(SearchOrderCaption(), this);
    aSearchOrderCode->setObjectName(QStringLiteral("aSearchOrderCode"));
    aCheckOrder = new QAction(OrderTabCaption(), this);
    aCheckOrder->setObjectName(QStringLiteral("aCheckOrder"));
    aReturn = new QAction(ReturnCaption(), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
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
    PageControl1->setTabPosition(QTabWidget::South);
    const Quillon::OrderSheet sheet =
        Quillon::BuildOrderSheet(Order, {{aCheckOrder, QStringLiteral("CheckOrderButton")}});
    TabSheet3 = sheet.sheet;
    CheckOrderButton = sheet.buttons[0];
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet3, OrderTabCaption());
    PageControl1->addTab(TabSheet4, QString());
    layout->addWidget(PageControl1, 1);

    ReturnButton = Quillon::AddReturnStrip(layout, this, aReturn, QStringLiteral("ReturnButton"));

    // Enter in the code box looks the order up; acceptance has its button alone.
    connect(checkCodeEdit, &QLineEdit::returnPressed, aSearchOrderCode, &QAction::trigger);
    // An edited code no longer names the order on screen: hide it until a lookup shows one.
    connect(checkCodeEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_shownCode.isEmpty() && text != m_shownCode)
            showBlank();
    });

    FormCreate();
}

TRezerveNewForm::~TRezerveNewForm() = default;

void TRezerveNewForm::FormCreate()
{
    showBlank();
}

void TRezerveNewForm::showBlank()
{
    m_shownCode.clear();
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), true);
    PageControl1->setCurrentWidget(TabSheet4);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
}

void TRezerveNewForm::clearOrderBoxes()
{
    for (QLineEdit* box : {Order.SefareshDahandeh2Edit, Order.ShopName2Edit, Order.Product2Edit, Order.OrderDate2Edit,
                           Order.NumberEdit, Order.PriceEdit, Order.SumPriceEdit, Order.OffUseEdit, Order.OffPriceEdit,
                           Order.VamPriceEdit, Order.walletPriceEdit, Order.RemainPriceEdit})
        box->clear();
}

void TRezerveNewForm::FormShow()
{
    checkCodeEdit->setFocus(Qt::OtherFocusReason);
}

void TRezerveNewForm::aSearchOrderCodeExecute()
{
    const QString code = checkCodeEdit->text();
    if (code.isEmpty()) {
        TLib::Message(WrongCode(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // Whatever this lookup finds, the order shown so far is no longer the one asked about:
    // a lookup that fails or finds nothing leaves no order on screen to accept.
    showBlank();
    clearOrderBoxes();
    // The code box takes any text: it is encoded so that it always arrives as one value.
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/CheckTicket?acceptCode=") + TLib::Api_EncodeParameter(code),
                      ApiMethod::GET, OrderQuery, false);
    if (OrderQuery->RecordCount() != 1) {
        TLib::Message(ApiProblem(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    try {
        Order.fill(*OrderQuery);
    } catch (...) {
        clearOrderBoxes(); // no boxes of a half-read order
        throw;
    }
    m_shownCode = code;
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), true);
    PageControl1->setCurrentWidget(TabSheet3);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet4), false);
}

void TRezerveNewForm::aCheckOrderExecute()
{
    // Only the order on screen is accepted, under the code it was looked up with.
    const QString code = m_shownCode;
    if (code.isEmpty()) {
        TLib::Message(EmptyOrderCode(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    Quillon::ResultTable answer;
    TLib::Api_Execute(QStringLiteral("/Panel/api/ShopApi/AcceptTicket?acceptCode=") + TLib::Api_EncodeParameter(code),
                      ApiMethod::POST, &answer, false);
    if (answer.RecordCount() == 0)
        return;
    const QString message = answer.FieldByName(QStringLiteral("message")).AsString();
    if (answer.FieldByName(QStringLiteral("status")).AsBoolean()) {
        TLib::Message(message, IMsgType::Information, IMsgButton::Ok);
        showBlank();
        checkCodeEdit->clear();
        checkCodeEdit->setFocus(Qt::OtherFocusReason);
    } else {
        TLib::Message(message, IMsgType::Error, IMsgButton::Ok);
    }
}

void TRezerveNewForm::aReturnExecute()
{
    ReturnHome();
}
