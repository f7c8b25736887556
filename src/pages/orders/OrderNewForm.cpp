/*
 * Runs the new-order page as a four-tab sequence driven by its actions. A mobile lookup fills the
 * buyer tab and the product list. A pre-order request fills the invoice tab and asks the service
 * to send an acceptance code. The typed code must equal the one kept by ExpectedAcceptCode before
 * CreateOrder is sent, and the order tab then offers pay or delete. showOnly keeps one tab visible
 * at each step, and four page-owned result tables (PersonQuery, ProductQuery, PreOrderQuery,
 * OrderQuery) carry the answers between steps. A confirmed payment stores a receipt that enables
 * preview, quick print and printer choice.
 */
#include "pages/orders/OrderNewForm.h"
#include "pages/PageFrame.h"
#include "app/widgets/ActionButton.h"

#include "app/widgets/AmountEntry.h"
#include "app/MessageDialog.h"
#include "app/paper/PaperDocument.h"
#include "app/paper/QuickPrint.h"
#include "pages/orders/ReceiptDocument.h"
#include "pages/orders/OrderTexts.h"
#include "service/ApiClient.h"
#include "service/QuillonError.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <limits>

using namespace Quillon::OrderTexts;

namespace Quillon {

// One value for the whole process: every TOrderNewForm reads and writes the same code, which
// starts at 0. This page changes it only when aCreatePreOrderExecute reads a code as a number.
qint32& ExpectedAcceptCode()
{
    static qint32 code = 0;
    return code;
}

} // namespace Quillon

namespace {

const QString kApi = QStringLiteral("/Panel/api/ShopApi/");

// Reads from the table's current record, so the result depends on where First or a product lookup
// last left the table.
QString fieldText(const Quillon::ResultTable* table, const char* name)
{
    return table->FieldByName(QString::fromLatin1(name)).AsString();
}

// How the acceptance code in an answer's message reads as a signed 32-bit number.
struct AcceptCodeReading {
    enum Kind { Number, Empty, OutOfRange, NotANumber } kind = NotANumber;
    qint32 value = 0;
};

// Reads without overflow: digits accumulate in 64 bits and stop as soon as they pass the limit,
// which is one higher for negative text. For example, "-2147483648" reaches 2147483648, equal to
// its limit, and is a Number, while "2147483648" passes 2147483647 and is OutOfRange. Empty text
// is Empty; anything but an optional sign followed by digits, such as " 12" or "1.5", is
// NotANumber.
AcceptCodeReading readAcceptCode(const QString& text)
{
    AcceptCodeReading r;
    if (text.isEmpty()) {
        r.kind = AcceptCodeReading::Empty;
        return r;
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!number.match(text).hasMatch())
        return r; // NotANumber
    const bool negative = text.startsWith(QLatin1Char('-'));
    qint64 value = 0;
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1 : std::numeric_limits<qint32>::max();
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            continue; // the sign
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit) {
            r.kind = AcceptCodeReading::OutOfRange;
            return r;
        }
    }
    r.kind = AcceptCodeReading::Number;
    // Negating the magnitude is exact even at the minimum: -2147483648 fits in qint32.
    r.value = qint32(negative ? -value : value);
    return r;
}

} // namespace

TOrderNewForm::TOrderNewForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("OrderNewForm"));
    setCaption(NewOrderTitle());
    setStyleSheet(QStringLiteral("TOrderNewForm { background: white; }"));

    // Each table is a child of the page and holds one step's answer that later steps read back.
    PersonQuery = new Quillon::ResultTable(this);
    PersonQuery->setObjectName(QStringLiteral("PersonQuery"));
    ProductQuery = new Quillon::ResultTable(this);
    ProductQuery->setObjectName(QStringLiteral("ProductQuery"));
    PreOrderQuery = new Quillon::ResultTable(this);
    PreOrderQuery->setObjectName(QStringLiteral("PreOrderQuery"));
    OrderQuery = new Quillon::ResultTable(this);
    OrderQuery->setObjectName(QStringLiteral("OrderQuery"));

    auto makeAction = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aSearchMobile = makeAction("aSearchMobile", SearchCaption());
    aCreatePreOrder = makeAction("aCreatePreOrder", PreOrderCaption());
    aCreateOrder = makeAction("aCreateOrder", CreateOrderCaption());
    aPayOrder = makeAction("aPayOrder", PayOrderCaption());
    aDeleteOrder = makeAction("aDeleteOrder", DeleteOrderCaption());
    aReturn = makeAction("aReturn", ReturnCaption());
    Quillon::OnTriggered(aSearchMobile, [this] { aSearchMobileExecute(); });
    Quillon::OnTriggered(aCreatePreOrder, [this] { aCreatePreOrderExecute(); });
    Quillon::OnTriggered(aCreateOrder, [this] { aCreateOrderExecute(); });
    Quillon::OnTriggered(aPayOrder, [this] { aPayOrderExecute(); });
    Quillon::OnTriggered(aDeleteOrder, [this] { aDeleteOrderExecute(); });
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });
    aPrintReceipt = Quillon::MakePrintAction(this, QStringLiteral("چاپ رسید"), "aPrintReceipt");
    // The three receipt actions stay disabled until a payment is confirmed and a receipt is
    // stored.
    aPrintReceipt->setEnabled(false);
    Quillon::OnTriggered(aPrintReceipt, [this] { aPrintReceiptExecute(); });
    aQuickPrintReceipt = Quillon::MakeQuickPrintAction(this, QStringLiteral("چاپ سریع"), "aQuickPrintReceipt");
    aQuickPrintReceipt->setEnabled(false);
    Quillon::OnTriggered(aQuickPrintReceipt, [this] { aQuickPrintReceiptExecute(); });
    aReceiptPrinter = new QAction(QStringLiteral("چاپگر رسید"), this);
    aReceiptPrinter->setObjectName(QStringLiteral("aReceiptPrinter"));
    aReceiptPrinter->setEnabled(false);
    Quillon::OnTriggered(aReceiptPrinter, [this] { Quillon::ChooseQuickPrinter(this); });

    QVBoxLayout* layout = Quillon::OrderPageLayout(this, NewOrderTitle());
    // Search strip: usable at every step.
    const Quillon::SearchStrip search =
        Quillon::AddSearchStrip(layout, this, MobileLabel(), QStringLiteral("mobileEdit"), aSearchMobile);
    mobileEdit = search.box;
    SearchButton = search.button;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    // The captionless first tab is both the start page and the place where the receipt buttons
    // appear after a payment.
    PageControl1->addTab(buildBlankTab(), QString());
    PageControl1->addTab(buildBuyerTab(), BuyerTabCaption());
    PageControl1->addTab(buildInvoiceTab(), InvoiceTabCaption());
    PageControl1->addTab(buildOrderTab(), OrderTabCaption());
    layout->addWidget(PageControl1, 1);

    ReturnButton = Quillon::AddReturnStrip(layout, this, aReturn, QStringLiteral("ReturnButton"));

    // The filters are wired before the other handlers of the same boxes.
    Quillon::MakeNumberBox(mobileEdit);
    Quillon::MakePriceBox(AmountEdit);
    Quillon::MakeNumberBox(CheckCodeEdit);
    // Enter in each entry box runs that step's action, so the whole sequence can be driven from
    // the keyboard.
    connect(mobileEdit, &QLineEdit::returnPressed, aSearchMobile, &QAction::trigger);
    connect(AmountEdit, &QLineEdit::returnPressed, aCreatePreOrder, &QAction::trigger);
    connect(CheckCodeEdit, &QLineEdit::returnPressed, aCreateOrder, &QAction::trigger);
    // A combo box has no returnPressed, so eventFilter catches Enter on the count list and runs
    // the pre-order as Enter in the amount box does.
    NumberCombo->installEventFilter(this);
    // Only a choice made by the user runs the switch; the lookup runs it itself.
    connect(ProductCombo, &QComboBox::activated, this, Quillon::Guarded([this](int) { ProductComboChange(); }));

    FormCreate();
}

TOrderNewForm::~TOrderNewForm() = default;

QWidget* TOrderNewForm::buildBlankTab()
{
    // The receipt label and its three buttons start hidden; aPayOrderExecute shows them and
    // aCreateOrderExecute hides them again.
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(TabSheet4);
    ReceiptLabel = new QLabel(TabSheet4);
    ReceiptLabel->setObjectName(QStringLiteral("ReceiptLabel"));
    ReceiptLabel->setAlignment(Qt::AlignCenter);
    PrintReceiptButton = new Quillon::ActionButton(aPrintReceipt, TabSheet4);
    PrintReceiptButton->setObjectName(QStringLiteral("PrintReceiptButton"));
    PrintReceiptButton->setMinimumWidth(140);
    // Not auto-default, so a focused print button does not become the button that Enter presses.
    PrintReceiptButton->setAutoDefault(false);
    PrintReceiptButton->setVisible(false);
    QuickPrintReceiptButton = new Quillon::ActionButton(aQuickPrintReceipt, TabSheet4);
    QuickPrintReceiptButton->setObjectName(QStringLiteral("QuickPrintReceiptButton"));
    QuickPrintReceiptButton->setMinimumWidth(140);
    QuickPrintReceiptButton->setAutoDefault(false);
    QuickPrintReceiptButton->setVisible(false);
    ReceiptPrinterButton = new Quillon::ActionButton(aReceiptPrinter, TabSheet4);
    ReceiptPrinterButton->setObjectName(QStringLiteral("ReceiptPrinterButton"));
    ReceiptPrinterButton->setMinimumWidth(140);
    ReceiptPrinterButton->setAutoDefault(false);
    ReceiptPrinterButton->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(QuickPrintReceiptButton);
    buttons->addWidget(PrintReceiptButton);
    buttons->addWidget(ReceiptPrinterButton);
    buttons->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(ReceiptLabel);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return TabSheet4;
}

QWidget* TOrderNewForm::buildBuyerTab()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(TabSheet1);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(10);

    PersonEdit = Quillon::ReadOnlyBox(TabSheet1, QStringLiteral("PersonEdit"));
    SazmanEdit = Quillon::ReadOnlyBox(TabSheet1, QStringLiteral("SazmanEdit"));
    ProductCombo = new QComboBox(TabSheet1);
    ProductCombo->setObjectName(QStringLiteral("ProductCombo"));
    ProductCombo->setEditable(false);
    AmountEdit = new QLineEdit(TabSheet1);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    AmountEdit->setLayoutDirection(Qt::LeftToRight);
    AmountEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    NumberCombo = new QComboBox(TabSheet1);
    NumberCombo->setObjectName(QStringLiteral("NumberCombo"));
    NumberCombo->setEditable(false);
    const QStringList words = CountWords();
    // Item i carries i + 1 as its data: the first word sends filterNumber=1, the third sends 3.
    for (int i = 0; i < words.size(); ++i)
        NumberCombo->addItem(words[i], QString::number(i + 1));
    // No count chosen and hidden until ProductComboChange switches the product to count mode.
    NumberCombo->setCurrentIndex(-1);
    NumberCombo->hide();
    Label5 = new QLabel(AmountLabel(), TabSheet1);
    Label5->setObjectName(QStringLiteral("Label5"));
    // ProductComboChange later swaps this label's text and buddy between the amount box and the
    // count list.
    Label5->setBuddy(AmountEdit);

    grid->addWidget(Quillon::BoxLabel(PersonLabel(), PersonEdit, TabSheet1), 0, 0);
    grid->addWidget(PersonEdit, 0, 1);
    grid->addWidget(Quillon::BoxLabel(SazmanLabel(), SazmanEdit, TabSheet1), 1, 0);
    grid->addWidget(SazmanEdit, 1, 1);
    auto* productLabel = new QLabel(ProductLabel(), TabSheet1);
    productLabel->setBuddy(ProductCombo);
    grid->addWidget(productLabel, 2, 0);
    grid->addWidget(ProductCombo, 2, 1);
    grid->addWidget(Label5, 3, 0);
    auto* amountPlace = new QHBoxLayout; // the amount box and the count list share one place
    amountPlace->setContentsMargins(0, 0, 0, 0);
    amountPlace->addWidget(AmountEdit);
    amountPlace->addWidget(NumberCombo);
    grid->addLayout(amountPlace, 3, 1);

    PreOrderButton = new Quillon::ActionButton(aCreatePreOrder, TabSheet1);
    PreOrderButton->setObjectName(QStringLiteral("PreOrderButton"));
    PreOrderButton->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(PreOrderButton);
    grid->addLayout(buttons, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    return TabSheet1;
}

QWidget* TOrderNewForm::buildInvoiceTab()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* grid = new QGridLayout(TabSheet2);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(10);

    SefareshdahandehEdit = Quillon::ReadOnlyBox(TabSheet2, QStringLiteral("SefareshdahandehEdit"));
    ShopNameEdit = Quillon::ReadOnlyBox(TabSheet2, QStringLiteral("ShopNameEdit"));
    ProductEdit = Quillon::ReadOnlyBox(TabSheet2, QStringLiteral("ProductEdit"));
    OrderDateEdit = Quillon::ReadOnlyBox(TabSheet2, QStringLiteral("OrderDateEdit"));
    OrderPriceEdit = Quillon::ReadOnlyBox(TabSheet2, QStringLiteral("OrderPriceEdit"));
    // The only editable box on this tab: the acceptance code the buyer received, which
    // aCreateOrderExecute checks.
    CheckCodeEdit = new QLineEdit(TabSheet2);
    CheckCodeEdit->setObjectName(QStringLiteral("CheckCodeEdit"));
    for (QLineEdit* box : {OrderDateEdit, OrderPriceEdit, CheckCodeEdit}) {
        box->setLayoutDirection(Qt::LeftToRight);
        box->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }

    const std::pair<QString, QLineEdit*> rows[] = {
        {OrdererLabel(), SefareshdahandehEdit}, {ShopLabel(), ShopNameEdit},
        {ServiceKindLabel(), ProductEdit},      {OrderDateLabel(), OrderDateEdit},
        {TotalPriceLabel(), OrderPriceEdit},    {CheckCodeLabel(), CheckCodeEdit},
    };
    int r = 0;
    for (const auto& [text, box] : rows) {
        grid->addWidget(Quillon::BoxLabel(text, box, TabSheet2), r, 0);
        grid->addWidget(box, r, 1);
        ++r;
    }
    CreateOrderButton = new Quillon::ActionButton(aCreateOrder, TabSheet2);
    CreateOrderButton->setObjectName(QStringLiteral("CreateOrderButton"));
    CreateOrderButton->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CreateOrderButton);
    // With six box rows, r is 6 here, so the button sits in row 6 and row 7 takes the spare
    // height.
    grid->addLayout(buttons, r, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(r + 1, 1);
    return TabSheet2;
}

QWidget* TOrderNewForm::buildOrderTab()
{
    const Quillon::OrderSheet sheet = Quillon::BuildOrderSheet(
        Order, {{aPayOrder, QStringLiteral("PayOrderButton")}, {aDeleteOrder, QStringLiteral("DeleteOrderButton")}});
    TabSheet3 = sheet.sheet;
    // The buttons follow the action list, so index 0 is pay and index 1 is delete.
    PayOrderButton = sheet.buttons[0];
    DeleteOrderButton = sheet.buttons[1];
    // These two act on money: a click, Space or their shortcut, never a stray Enter.
    for (Quillon::ActionButton* button : {PayOrderButton, DeleteOrderButton})
        button->setAutoDefault(false);
    return TabSheet3;
}

void TOrderNewForm::FormCreate()
{
    showOnly(TabSheet4);
}

void TOrderNewForm::FormShow()
{
    mobileEdit->setFocus(Qt::OtherFocusReason);
}

void TOrderNewForm::showOnly(QWidget* tab)
{
    // Show the new tab before hiding the others so that the page control always has one.
    PageControl1->setTabVisible(PageControl1->indexOf(tab), true);
    PageControl1->setCurrentWidget(tab);
    for (QWidget* other : {TabSheet4, TabSheet1, TabSheet2, TabSheet3})
        if (other != tab)
            PageControl1->setTabVisible(PageControl1->indexOf(other), false);
}

bool TOrderNewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumberCombo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            aCreatePreOrder->trigger();
            // Returning true swallows the key, so the combo does not act on it as well.
            return true;
        }
    }
    // Every other event and key, on any watched object, goes to the base filter.
    return Quillon::TPageForm::eventFilter(watched, event);
}

QString TOrderNewForm::ComboValue(const QComboBox* combo)
{
    // With no item chosen (index -1) the value is empty, which every caller treats as nothing
    // selected.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

void TOrderNewForm::aSearchMobileExecute()
{
    const QString mobile = mobileEdit->text();
    // Cleared before anything else, so a refused or failed lookup leaves no buyer for
    // PreOrderQueryText to order for.
    m_lookedUpMobile.clear();
    // Only the length is checked here: any length other than eleven characters gets the warning
    // and no request.
    if (mobile.size() != 11) {
        TLib::Message(MobileWarning(), IMsgType::Warning, IMsgButton::Ok);
    } else {
        TLib::Api_Execute(kApi + QStringLiteral("GetPersonByMobile?mobile=") + mobile, ApiMethod::GET, PersonQuery,
                          false);
        // Exactly one record counts as a found buyer; zero or several leave the boxes as they were
        // and m_lookedUpMobile empty.
        if (PersonQuery->RecordCount() == 1) {
            m_lookedUpMobile = mobile;
            PersonEdit->setText(fieldText(PersonQuery, "name") + QLatin1Char(' ') + fieldText(PersonQuery, "family"));
            SazmanEdit->setText(fieldText(PersonQuery, "sazmanName"));
            TLib::Api_Execute(kApi + QStringLiteral("GetShopProduct"), ApiMethod::GET, ProductQuery, false);
            // When no product comes back, the combo keeps whatever it listed before.
            if (ProductQuery->RecordCount() >= 1) {
                // Emptied first, so that a second lookup does not list every product twice.
                ProductCombo->clear();
                for (ProductQuery->First(); !ProductQuery->Eof(); ProductQuery->Next())
                    ProductCombo->addItem(fieldText(ProductQuery, "productName"), fieldText(ProductQuery, "productId"));
                ProductCombo->setCurrentIndex(0);
                // Called directly because setCurrentIndex does not emit activated, the only signal
                // wired to the switch.
                ProductComboChange();
            }
        }
    }
    // The buyer tab is shown whatever the outcome, also after the length warning.
    showOnly(TabSheet1);
}

// Leaves ProductQuery on the chosen product so that callers can read its fields next. It returns
// false when nothing is chosen or no record has that id; the table is then left past its last
// record.
bool TOrderNewForm::locateProduct()
{
    const QString value = ComboValue(ProductCombo);
    if (value.isEmpty())
        return false;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok)
        throw Quillon::QuillonError(QStringLiteral("مقدار «%1» یک عدد صحیح معتبر نیست").arg(value));
    for (ProductQuery->First(); !ProductQuery->Eof(); ProductQuery->Next())
        if (ProductQuery->FieldByName(QStringLiteral("productId")).AsLargeInt() == id)
            return true;
    return false;
}

void TOrderNewForm::ProductComboChange()
{
    if (!locateProduct())
        return;
    // A true flag means an amount is typed and the count list is emptied; false means a count is
    // chosen and the amount is cleared. Either way, the hidden mode keeps no value for
    // PreOrderQueryText to pick up.
    if (ProductQuery->FieldByName(QStringLiteral("darsadOrPrice")).AsBoolean()) {
        Label5->setText(AmountLabel());
        Label5->setBuddy(AmountEdit);
        AmountEdit->show();
        NumberCombo->hide();
        NumberCombo->setCurrentIndex(-1);
    } else {
        Label5->setText(CountLabel());
        Label5->setBuddy(NumberCombo);
        AmountEdit->hide();
        AmountEdit->clear();
        NumberCombo->show();
    }
}

QString TOrderNewForm::PreOrderQueryText()
{
    // An empty result means no request: aCreatePreOrderExecute then returns without any message.
    if (ComboValue(NumberCombo).isEmpty() && AmountEdit->text().isEmpty())
        return {};
    // The buyer is the one the last lookup found for the number now in the box. A lookup that
    // found no single buyer, a number refused for its length, or a number typed since the
    // lookup leaves nobody to order for, even though the boxes still show an earlier buyer:
    // the acceptance code must never be texted to someone the cashier did not look up.
    if (PersonQuery->RecordCount() != 1 || m_lookedUpMobile.isEmpty() || mobileEdit->text() != m_lookedUpMobile)
        return {};
    // PersonQuery holds exactly one record at this point; First makes sure it is the current one.
    PersonQuery->First();
    const QString personId = fieldText(PersonQuery, "personId");
    if (personId.isEmpty())
        return {};
    // sazmanGroupId is sent as read, also when it is empty.
    QString query = QStringLiteral("personId=") + personId + QStringLiteral("&sazmanGroupId=")
                    + fieldText(PersonQuery, "sazmanGroupId") + QLatin1Char('&');
    const QString productId = ComboValue(ProductCombo);
    if (productId.isEmpty())
        return {};
    query += QStringLiteral("filterProductId=") + productId + QLatin1Char('&');
    if (!locateProduct())
        return {};
    // For example, a percentage product with an amount typed gives filterNumber=1 and the amount
    // as PriceToString returns it, while a fixed product with the second count chosen gives
    // filterNumber=2&filterProductPrice=0.
    if (ProductQuery->FieldByName(QStringLiteral("darsadOrPrice")).AsBoolean())
        query += QStringLiteral("filterNumber=1&filterProductPrice=") + TLib::PriceToString(AmountEdit->text());
    else
        query += QStringLiteral("filterNumber=") + ComboValue(NumberCombo) + QStringLiteral("&filterProductPrice=0");
    return query;
}

void TOrderNewForm::aCreatePreOrderExecute()
{
    const QString query = PreOrderQueryText();
    if (query.isEmpty())
        return;
    TLib::Api_Execute(kApi + QStringLiteral("DetailsPreOrder?") + query, ApiMethod::GET, PreOrderQuery, false);
    // Anything but one record means there is no pre-order to show, and it is reported with the
    // acceptance-code error.
    if (PreOrderQuery->RecordCount() != 1) {
        TLib::Message(AcceptCodeError(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    SefareshdahandehEdit->setText(fieldText(PreOrderQuery, "personFullName"));
    ShopNameEdit->setText(fieldText(PreOrderQuery, "shopName"));
    ProductEdit->setText(fieldText(PreOrderQuery, "productName"));
    OrderDateEdit->setText(fieldText(PreOrderQuery, "orderShamsiDate"));
    // The price of the pre-order is shown as received, without grouping.
    OrderPriceEdit->setText(fieldText(PreOrderQuery, "productPrice"));

    Quillon::ResultTable answer;
    // Only the buyer's id goes into this POST; the service itself picks and sends the code.
    TLib::Api_Execute(kApi + QStringLiteral("GetAcceptCode?personId=") + fieldText(PreOrderQuery, "personId"),
                      ApiMethod::POST, &answer, false);
    // An answer with no record returns silently: the invoice boxes are already filled, but the
    // page stays on the buyer tab.
    if (answer.RecordCount() == 0)
        return;
    if (!answer.FieldByName(QStringLiteral("status")).AsBoolean()) {
        TLib::Message(AcceptCodeError(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // A new code is on its way to the buyer: a code typed for an earlier one must not stay.
    CheckCodeEdit->clear();
    const QString codeText = answer.FieldByName(QStringLiteral("message")).AsString();
    const AcceptCodeReading code = readAcceptCode(codeText);
    // A code that is empty or does not fit the expected code cannot be checked: the shop is
    // told that sending failed and the code expected so far stays.
    if (code.kind == AcceptCodeReading::Empty || code.kind == AcceptCodeReading::OutOfRange) {
        TLib::Message(AcceptCodeError(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // Deliberately "sent" before the check: the code did go out, and the shop hears so before the error.
    TLib::Message(AcceptCodeSent(), IMsgType::Information, IMsgButton::Ok);
    if (code.kind == AcceptCodeReading::NotANumber)
        throw Quillon::QuillonError(QStringLiteral("مقدار «%1» یک عدد صحیح معتبر نیست").arg(codeText));
    // Stored only when the message reads as a number within qint32; only then does the invoice tab
    // open.
    Quillon::ExpectedAcceptCode() = code.value;
    showOnly(TabSheet2);
}

void TOrderNewForm::aCreateOrderExecute()
{
    // Compares text with the stored code's decimal form, so "0123" does not match 123, and a code
    // of -5 needs "-5".
    if (CheckCodeEdit->text() != QString::number(Quillon::ExpectedAcceptCode())) {
        TLib::Message(WrongCode(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    // Every value comes from the pre-order answer, not from the buyer tab, so changes made there
    // after the pre-order do not alter the order.
    const QString query = QStringLiteral("personId=") + fieldText(PreOrderQuery, "personId")
                          + QStringLiteral("&productId=") + fieldText(PreOrderQuery, "productId")
                          + QStringLiteral("&orderNumber=") + fieldText(PreOrderQuery, "orderNumber")
                          + QStringLiteral("&productPrice=") + fieldText(PreOrderQuery, "productPrice");
    // Only AnswerLostError is handled here; every other failure of the request goes on to the
    // caller.
    try {
        TLib::Api_Execute(kApi + QStringLiteral("CreateOrder?") + query, ApiMethod::POST, OrderQuery, false);
    } catch (const Quillon::AnswerLostError& e) {
        // The service may have registered the order although its answer never arrived: trying
        // again at once could register it twice.
        TLib::Message(RegistrationAnswerLost(e.message()), IMsgType::Warning, IMsgButton::Ok);
        return;
    }
    // Anything but one record leaves the page on the invoice tab, with the earlier receipt still
    // available.
    if (OrderQuery->RecordCount() != 1) {
        TLib::Message(ApiProblem(), IMsgType::Error, IMsgButton::Ok);
        return;
    }
    Order.fill(*OrderQuery);
    // A new order is under way: the last one's receipt is no longer the one to hand over.
    m_receipt.reset();
    for (QAction* a : {aPrintReceipt, aQuickPrintReceipt, aReceiptPrinter})
        a->setEnabled(false);
    ReceiptLabel->clear();
    for (QWidget* b : {PrintReceiptButton, QuickPrintReceiptButton, ReceiptPrinterButton})
        b->setVisible(false);
    showOnly(TabSheet3);
    // The focus goes where Enter does nothing to money: the Enter that registered the order,
    // pressed once or twice more, must not confirm a payment or answer the cash question.
    Order.RemainPriceEdit->setFocus(Qt::OtherFocusReason);
}

void TOrderNewForm::aPayOrderExecute()
{
    const QString remain = Order.RemainPriceEdit->text();
    // The text compared is the grouped form that fill wrote; any other text, an empty box
    // included, asks the cash question first.
    if (remain != QStringLiteral("0")) {
        // The carriage return breaks the question before its last part.
        const QString question = CashQuestionStart() + remain + CashQuestionMiddle() + QChar(u'\r') + CashQuestionEnd();
        if (!TLib::Message(question, IMsgType::Warning, IMsgButton::YesNo))
            return;
    }
    // The receipt is taken before the answer is shown, from the order the payment was for. The
    // order becomes final with this payment: when its answer carries no time, now is its time.
    const Quillon::Receipt receipt = Quillon::ReceiptFromOrder(*OrderQuery, SazmanEdit->text(), Session().ShopName,
                                                               QTime::currentTime().toString(QStringLiteral("HH:mm")));
    // On failure the receipt taken above is dropped; finishOrder has already reset the page.
    if (!finishOrder(kApi + QStringLiteral("PayOrder?orderId=")))
        return;
    // Set only after the service confirms the payment; resetForNextBuyer leaves it alone, so it
    // can still be printed from the blank tab.
    m_receipt = receipt;
    for (QAction* a : {aPrintReceipt, aQuickPrintReceipt, aReceiptPrinter})
        a->setEnabled(true);
    for (QWidget* b : {PrintReceiptButton, QuickPrintReceiptButton, ReceiptPrinterButton})
        b->setVisible(true);
    const QString number = receipt.lineText(Quillon::ReceiptTexts::OrderNumber());
    // When the receipt has no order-number line, the label leaves the number out.
    ReceiptLabel->setText(number.isEmpty() ? QStringLiteral("رسید سفارش آماده چاپ است")
                                           : QStringLiteral("رسید سفارش شماره ") + number + QStringLiteral(" آماده چاپ است"));
}

void TOrderNewForm::aPrintReceiptExecute()
{
    if (m_receipt)
        Quillon::ShowPrintPreview(Quillon::ReceiptDocument(*m_receipt), this);
}

void TOrderNewForm::aQuickPrintReceiptExecute()
{
    if (!m_receipt)
        return;
    // A copy of the stored receipt; the factory captures it by reference, so QuickPrint's use of
    // the factory has to end before this function returns. Each copy number goes through CopyMark.
    const Quillon::Receipt receipt = *m_receipt;
    Quillon::QuickPrint(
        [&receipt](int copy) { return std::make_unique<Quillon::ReceiptDocument>(receipt, Quillon::CopyMark(copy)); },
        this);
}

void TOrderNewForm::aDeleteOrderExecute()
{
    finishOrder(kApi + QStringLiteral("DeleteOrder?orderId="));
}

// Shared by pay and delete. It POSTs to the endpoint with the order's id appended, shows the
// service's own message, and resets the page whatever the status. It returns that status, which
// only aPayOrderExecute uses.
bool TOrderNewForm::finishOrder(const QString& endpoint)
{
    Quillon::ResultTable answer;
    TLib::Api_Execute(endpoint + fieldText(OrderQuery, "orderId"), ApiMethod::POST, &answer, false);
    // An empty answer shows the acceptance-code error and, unlike a false status, leaves the page
    // on the order tab.
    if (answer.RecordCount() == 0) {
        TLib::Message(AcceptCodeError(), IMsgType::Error, IMsgButton::Ok);
        return false;
    }
    const bool done = answer.FieldByName(QStringLiteral("status")).AsBoolean();
    TLib::Message(answer.FieldByName(QStringLiteral("message")).AsString(),
                  done ? IMsgType::Information : IMsgType::Error, IMsgButton::Ok);
    // Either way the order is finished with on this page: back to the start, ready for the
    // next buyer's number.
    resetForNextBuyer();
    return done;
}

// Clears only the inputs for the next round; the tables, the stored acceptance code and the text
// of the buyer, invoice and order boxes stay until later steps overwrite them.
void TOrderNewForm::resetForNextBuyer()
{
    showOnly(TabSheet4);
    mobileEdit->clear();
    m_lookedUpMobile.clear();
    AmountEdit->clear();
    NumberCombo->setCurrentIndex(-1);
    CheckCodeEdit->clear();
    mobileEdit->setFocus(Qt::OtherFocusReason);
}

void TOrderNewForm::aReturnExecute()
{
    ReturnHome();
}
