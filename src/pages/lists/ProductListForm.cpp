/*
 * Builds the product list page: a return action, the shared list frame, a result table with six
 * stored fields and one calculated field, and a grid bound to that table. Each showing of the page
 * fills the table with one GET. The calculated column turns each record's darsadOrPrice flag into
 * a discount-kind text through FDMemTable1CalcFields.
 */
#include "pages/lists/ProductListForm.h"
#include "pages/PageFrame.h"
#include "pages/lists/ListGrid.h"

#include "app/widgets/DataGrid.h"
#include "service/ApiClient.h"
#include "service/ResultTable.h"
#include "app/widgets/ActionButton.h"

#include <QAction>
#include <QVBoxLayout>

TProductListForm::TProductListForm(QWidget* parent) : Quillon::TPageForm(parent)
{
    setObjectName(QStringLiteral("ProductListForm"));

    aReturn = new QAction(QStringLiteral("بازگشت"), this);
    aReturn->setObjectName(QStringLiteral("aReturn"));
    Quillon::OnTriggered(aReturn, [this] { aReturnExecute(); });

    const Quillon::ListPageFrame frame = Quillon::BuildListPageFrame(this, aReturn, QStringLiteral("لیست محصولات"));
    Button1 = frame.returnButton;

    FDMemTable1 = new Quillon::ResultTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    FDMemTable1->AddField(QStringLiteral("productId"), Quillon::FieldKind::LargeInt, QStringLiteral("شماره"));
    FDMemTable1->AddField(QStringLiteral("productName"), Quillon::FieldKind::Text, QStringLiteral("نام محصول"), 255);
    // Its value is never received; FDMemTable1CalcFields derives it per record from darsadOrPrice,
    // which is declared after it.
    FDMemTable1->AddCalculatedField(QStringLiteral("darsadOrPriceText"), Quillon::FieldKind::Text, QStringLiteral("نوع تخفیف"),
                                    &TProductListForm::FDMemTable1CalcFields, 10);
    FDMemTable1->AddField(QStringLiteral("genderTypeName"), Quillon::FieldKind::Text, QStringLiteral("جنسیت"), 255);
    FDMemTable1->AddField(QStringLiteral("productPrice"), Quillon::FieldKind::LargeInt, QStringLiteral("قیمت"));
    FDMemTable1->AddField(QStringLiteral("productOffPrice"), Quillon::FieldKind::LargeInt, QStringLiteral("قیمت با تخفیف"));
    FDMemTable1->AddField(QStringLiteral("darsadOrPrice"), Quillon::FieldKind::Boolean);

    DBGrid1 = new Quillon::DataGrid(frame.middle);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The raw flag stays in the table for the calculated field and appears in the grid only as its
    // text column.
    DBGrid1->hideField(QStringLiteral("darsadOrPrice"));
    DBGrid1->setTable(FDMemTable1);
    // Unit prices: grouped in an export, but not summed (a sum of a price list means nothing).
    DBGrid1->setPriceFields({QStringLiteral("productPrice"), QStringLiteral("productOffPrice")});
    Quillon::SetUpListGrid(DBGrid1, this);
    frame.middleLayout->addWidget(DBGrid1, 1);
}

QString TProductListForm::Endpoint() { return QStringLiteral("/Panel/api/ShopApi/GetShopProduct"); }

QString TProductListForm::DiscountKindText(bool darsadOrPrice)
{
    return darsadOrPrice ? QStringLiteral("درصدی") : QStringLiteral("مبلغ مشخص");
}

QVariant TProductListForm::FDMemTable1CalcFields(const Quillon::ResultTable& table, int row)
{
    // A null value (no member, or JSON null) counts as false.
    return DiscountKindText(table.ValueOf(row, QStringLiteral("darsadOrPrice")).toBool());
}

// Every showing of the page sends the request again into the same table the grid displays.
void TProductListForm::FormShow() { TLib::Api_Execute(Endpoint(), ApiMethod::GET, FDMemTable1, true); }

void TProductListForm::aReturnExecute() { ReturnHome(); }
