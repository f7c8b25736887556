/*
 * Shared parts of the list pages. An organisation combo is filled from the service, query and
 * JSON-body builders turn filter values into requests, and a page frame builder stacks a heading,
 * a middle panel and a return strip. A grid setup keys the grid's layout and export name.
 * TOrderListBaseForm joins these parts. Showing it may set both dates to today, loads the
 * organisations, then refreshes. A refresh reads the filter widgets into a query and has
 * Api_Execute fill FDMemTable1, which DBGrid1 shows.
 */
#include "pages/ListPage.h"

#include "app/DataGrid.h"
#include "app/DatePresetButton.h"
#include "app/SolarDatePicker.h"
#include "pages/HomeForm.h"
#include "pages/OrderBreakdown.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"
#include "service/SessionState.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace Quillon {

namespace {

// The organisation list, fetched with GET by LoadOrganisations.
const QString kSazmanEndpoint = QStringLiteral("/Panel/api/ShopApi/GetAllSazman");

// A sheet with lines: the header icon of the list pages.
QPixmap listPicture()
{
    QPixmap pixmap(44, 42);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 2));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(QRectF(8, 3, 28, 36), 3, 3);
    p.setPen(QPen(QColor(0x3B, 0x8F, 0x9B), 3, Qt::SolidLine, Qt::RoundCap));
    // Four rows 7 pixels apart, at y 11, 18, 25 and 32, each a dot at x 30 beside a line from x 14
    // to 25.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11 + i * 7;
        p.drawPoint(QPointF(30, y));
        p.drawLine(QPointF(14, y), QPointF(25, y));
    }
    return pixmap;
}

} // namespace

// ---- organisation combo box ------------------------------------------------------------------

ValueComboBox::ValueComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);   // the box takes no typed text
}

void ValueComboBox::addValueItem(const QString& caption, const QString& value)
{
    // The value rides as the item's data, next to its shown caption.
    addItem(caption, value);
}

QString ValueComboBox::value() const
{
    // Finds the first item whose text equals the current text and returns its data, or the text
    // when that data is empty. With no selection (index -1), a non-editable box's current text is
    // empty, so no item matches and an empty string comes back.
    const QString text = currentText();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text) {
            const QString v = itemData(i).toString();
            return v.isEmpty() ? text : v;
        }
    }
    return text;
}

void LoadOrganisations(ValueComboBox* combo)
{
    // A table for this one request; it goes when the step ends, also when the request fails.
    ResultTable organisations;
    TLib::Api_Execute(kSazmanEndpoint, ApiMethod::GET, &organisations, false);
    if (organisations.RecordCount() > 0) {
        // Fields are looked up once, before the loop, and read for each row as the loop steps
        // through the table.
        const ResultField name = organisations.FieldByName(QStringLiteral("sazmanName"));
        const ResultField id = organisations.FieldByName(QStringLiteral("sazmanId"));
        for (organisations.First(); !organisations.Eof(); organisations.Next())
            combo->addValueItem(name.AsString(), id.AsString());
    }
    // Leaves nothing selected, so value() returns an empty string and OrderListQuery adds no
    // organisation filter.
    combo->setCurrentIndex(-1);
}

// ---- filters ---------------------------------------------------------------------------------

QString OrderListQuery(const OrderListFilter& filter)
{
    // Each filter that is set adds "key=value&", so the fixed tail can follow with no separator
    // logic. Dates are encoded, but the organisation id is added as it is.
    QString query;
    if (!filter.fromDate.isEmpty())
        query += QStringLiteral("fromDate=") + TLib::Api_EncodeParameter(filter.fromDate) + QLatin1Char('&');
    if (!filter.toDate.isEmpty())
        query += QStringLiteral("toDate=") + TLib::Api_EncodeParameter(filter.toDate) + QLatin1Char('&');
    if (!filter.sazmanId.isEmpty())
        query += QStringLiteral("filterSazmanId=") + filter.sazmanId + QLatin1Char('&');
    // Always newest order first, the first page of at most 100 rows. For instance, a from-date
    // alone gives "fromDate=<encoded>&sortDirection=DESC&…&pageSize=100".
    query += QStringLiteral("sortDirection=DESC&sortField=OrderDate&page=1&pageSize=100");
    return query;
}

Json CashListBody(const CashListFilter& filter)
{
    // Empty filters are left out of the body rather than sent as empty strings; page and pageSize
    // go as strings.
    Json body = Json::object();
    auto add = [&body](const char* key, const QString& value) {
        if (!value.isEmpty())
            body[key] = value.toStdString();
    };
    // Empty dates pass an empty string, so add drops them rather than encoding nothing.
    add("fromDate", filter.fromDate.isEmpty() ? QString() : TLib::Api_EncodeParameter(filter.fromDate));
    add("toDate", filter.toDate.isEmpty() ? QString() : TLib::Api_EncodeParameter(filter.toDate));
    add("filterSazmanId", filter.sazmanId);
    add("filterOrderId", filter.orderId);
    add("filterPersonFamily", filter.personFamily);
    body["sortDirection"] = "DESC";
    body["sortField"] = "TransactionId";
    body["page"] = "1";
    // Cash lists ask for up to 1000 rows, while order lists ask for 100.
    body["pageSize"] = "1000";
    return body;
}

// ---- page frame ------------------------------------------------------------------------------

ListPageFrame BuildListPageFrame(TPageForm* page, QAction* aReturn, const QString& title)
{
    // The page gets a white window background through its palette, which autofill makes it paint.
    ListPageFrame frame;
    page->setCaption(title);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    const PageHeading heading =
        BuildPageHeader(page, title, listPicture(), QStringLiteral("Image1"), QStringLiteral("TitleLabel"));
    frame.title = heading.title;
    layout->addWidget(heading.panel);

    frame.middle = new QFrame(page);
    frame.middle->setObjectName(QStringLiteral("MiddlePanel"));
    frame.middleLayout = new QVBoxLayout(frame.middle);
    frame.middleLayout->setContentsMargins(0, 0, 0, 0);
    frame.middleLayout->setSpacing(8);
    // Stretch 1 gives the middle panel all spare height, between the heading and the return strip;
    // callers fill it through middleLayout.
    layout->addWidget(frame.middle, 1);

    frame.returnButton = AddReturnStrip(layout, page, aReturn, QStringLiteral("Button1"));
    return frame;
}

QLabel* FilterLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QStringList OrderAmountFields()
{
    // Column names of the money fields, which the order grid is told to treat as amounts.
    return {QStringLiteral("sumProductPrice"), QStringLiteral("sumMyPrice"), QStringLiteral("payInShop"),
            QStringLiteral("notPayInShop")};
}

QString ListRangeText(const QString& fromDate, const QString& toDate)
{
    // Trims each date and turns slashes into dashes. "1403/01/05" and "1403/01/10" give
    // "1403-01-05 تا 1403-01-10", a from-date alone gives "از …", a to-date alone gives "تا …",
    // and neither gives an empty string.
    auto forFile = [](QString date) { return date.trimmed().replace(QLatin1Char('/'), QLatin1Char('-')); };
    const QString from = forFile(fromDate);
    const QString to = forFile(toDate);
    if (!from.isEmpty() && !to.isEmpty())
        return QStringLiteral("%1 تا %2").arg(from, to);
    if (!from.isEmpty())
        return QStringLiteral("از %1").arg(from);
    if (!to.isEmpty())
        return QStringLiteral("تا %1").arg(to);
    return {};
}

void SetUpListGrid(DataGrid* grid, TPageForm* page, SolarDatePicker* from, SolarDatePicker* to)
{
    // Each page's object name keys its own grid layout, so the twin order lists keep theirs apart.
    grid->setLayoutKey(page->objectName());
    std::function<QString()> range;
    // The range is built only when both pickers are given, and their texts are read when the range
    // is asked for, not now. Otherwise an empty function goes with the export name.
    if (from && to)
        range = [from, to] { return ListRangeText(from->text(), to->text()); };
    grid->setExportName(page->caption(), range);
}

void DeclareOrderFields(ResultTable* table)
{
    // Declares the table's columns: name, kind, shown title and, for text, a length of 255.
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

} // namespace Quillon

// ---- the twin order-list page ----------------------------------------------------------------

TOrderListBaseForm::TOrderListBaseForm(QWidget* parent, const QString& caption, const QString& endpoint,
                                       bool startAtToday, const char* objectName)
    : TPageForm(parent), endpoint_(endpoint), startAtToday_(startAtToday)
{
    // The caller's object name also keys the preset button and, through SetUpListGrid, the grid's
    // layout.
    setObjectName(QString::fromLatin1(objectName));

    aRefresh = new QAction(QStringLiteral("فیلتر"), this);
    aRefresh->setObjectName(QStringLiteral("aRefresh"));
    Quillon::OnTriggered(aRefresh, [this] { aRefreshExecute(); });
    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });

    const Quillon::ListPageFrame frame = Quillon::BuildListPageFrame(this, aReturn, caption);
    // The frame's return button, bound to aReturn.
    Button1 = frame.returnButton;

    QFrame* filters = Quillon::PageBand(frame.middle, QStringLiteral("FilterPanel"), QStringLiteral("#EBEBEB"));
    auto* bar = new QHBoxLayout(filters);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);

    DateEdit1 = new Quillon::SolarDatePicker(filters);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new Quillon::SolarDatePicker(filters);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    sazmanLabel = Quillon::FilterLabel(QStringLiteral("سازمان :"), filters, "Label3");
    sazmanCombo = new Quillon::ValueComboBox(filters);
    sazmanCombo->setObjectName(QStringLiteral("sazmanCombo"));
    sazmanCombo->setMinimumWidth(180);
    Button2 = new Quillon::ActionButton(aRefresh, filters);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMinimumWidth(90);
    // The preset button works on both pickers and the refresh action, keyed by this page's object
    // name.
    RangeButton = new Quillon::DatePresetButton(DateEdit1, DateEdit2, aRefresh, QString::fromLatin1(objectName), filters);

    bar->addWidget(Quillon::FilterLabel(QStringLiteral("ازتاریخ :"), filters, "Label1"));
    bar->addWidget(DateEdit1);
    bar->addSpacing(12);
    bar->addWidget(Quillon::FilterLabel(QStringLiteral("تا تاریخ :"), filters, "Label2"));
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
    for (Quillon::SolarDatePicker* picker : {DateEdit1, DateEdit2})
        connect(picker->lineEdit(), &QLineEdit::returnPressed, aRefresh, &QAction::trigger);

    // The table is owned by the form, and its fields are declared before the grid is bound to it.
    FDMemTable1 = new ResultTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    Quillon::DeclareOrderFields(FDMemTable1);
    DBGrid1 = new Quillon::DataGrid(frame.middle);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTable(FDMemTable1);
    DBGrid1->setAmountFields(Quillon::OrderAmountFields());
    Quillon::SetUpListGrid(DBGrid1, this, DateEdit1, DateEdit2);
    frame.middleLayout->addWidget(DBGrid1, 1);
}

void TOrderListBaseForm::FormShow()
{
    // Starts both pickers at the session's today, so the list opens on today's orders; otherwise
    // they keep their text.
    if (startAtToday_) {
        DateEdit1->setText(Session().TodayDate);
        DateEdit2->setText(Session().TodayDate);
    }
    // Organisations load first, leaving no selection, and then the list is fetched with the
    // current filters.
    Quillon::LoadOrganisations(sazmanCombo);
    aRefreshExecute();
}

void TOrderListBaseForm::aRefreshExecute()
{
    // Built from the two picker texts and the combo's value, empty ones being left out of the
    // query.
    const QString query = Quillon::OrderListQuery({DateEdit1->text(), DateEdit2->text(), sazmanCombo->value()});
    // The query begins with its first key, so it is appended straight to endpoint_ as given; the
    // result fills FDMemTable1.
    TLib::Api_Execute(endpoint_ + query, ApiMethod::GET, FDMemTable1, true);
}

// Returns to the home page.
void TOrderListBaseForm::aReturnExecute() { TLib::Show<TMainMenuForm>(); }
