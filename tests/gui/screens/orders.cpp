// Screens of the new-order page (each of its four tabs and the cash question) and the
// order-code page (both tabs), filled with data from the sandbox, and the receipt of an order
// with long names on the 80 mm roll.
#include "Screens.h"
#include "app/widgets/ActionButton.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/PageHost.h"
#include "pages/orders/OrderNewForm.h"
#include "pages/orders/ReceiptDocument.h"
#include "pages/orders/RezerveNewForm.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace QuillonTest;
namespace sb = halvora::sandbox;

namespace {

// A signed-in sandbox session and a window holding the page area.
struct OrdersStage {
    SandboxSession session;
    QTabWidget host;
    LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};

    OrdersStage()
    {
        QVERIFY(session.storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        QString error;
        QVERIFY2(TLib::Api_GetAccessToken(error), qPrintable(error));
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        Quillon::PageHost::instance().setArea(&host, sheet);
        host.resize(1000, 640);
        host.show();
    }
    ~OrdersStage() { Quillon::PageHost::instance().setArea(nullptr, nullptr); }

    void save(const QString& name) { QVERIFY(QFileInfo::exists(SaveScreen(&host, name))); }
};

ScreenRegistrar newOrder(u"new order"_qs, [] {
    OrdersStage stage;
    auto* page = TLib::Show<TOrderNewForm>();
    stage.save(u"ordernew-blank"_qs);

    // Buyer tab with a percentage product and a grouped amount.
    page->mobileEdit->setText(QString::fromLatin1(sb::kPoorBuyerMobile));
    page->aSearchMobile->trigger();
    page->ProductCombo->setCurrentIndex(4);
    emit page->ProductCombo->activated(4);
    QTest::keyClicks(page->AmountEdit, u"12 5"_qs);
    stage.save(u"ordernew-buyer-amount"_qs);
    // The same buyer with a fixed-amount product and a count.
    page->ProductCombo->setCurrentIndex(0);
    emit page->ProductCombo->activated(0);
    page->NumberCombo->setCurrentIndex(1);
    stage.save(u"ordernew-buyer-count"_qs);

    // Invoice tab, with the acceptance-code message on the way.
    DialogAnswerer answerer;
    answerer.answer(u"bitbtn1"_qs, [](QWidget* d) { SaveScreen(d, u"ordernew-code-sent"_qs); });
    page->aCreatePreOrder->trigger();
    QTest::keyClicks(page->CheckCodeEdit, QString::number(Quillon::ExpectedAcceptCode()));
    stage.save(u"ordernew-invoice"_qs);

    // Order tab with grouped amounts and the framed remaining amount; then the cash question.
    page->aCreateOrder->trigger();
    stage.save(u"ordernew-order"_qs);
    answerer.answer(u"bitbtn1"_qs, [](QWidget* d) { SaveScreen(d, u"ordernew-cash-question"_qs); });
    page->aPayOrder->trigger();
    answerer.answer(u"bitbtn1"_qs);
    page->aDeleteOrder->trigger();
    QCOMPARE(answerer.unexpected(), 0);
});

ScreenRegistrar rezerve(u"order code"_qs, [] {
    OrdersStage stage;
    auto* page = TLib::Show<TRezerveNewForm>();
    stage.save(u"rezerve-blank"_qs);
    const auto codes = stage.session.sandbox.reservedOrderCodes();
    QVERIFY(!codes.empty());
    page->checkCodeEdit->setText(QString::fromStdString(codes.front()));
    page->aSearchOrderCode->trigger();
    stage.save(u"rezerve-order"_qs);
});

// The buyer's copy of a receipt whose shop, buyer, organisation and service names are longer
// than a line of the roll: they wrap, and the roll is as long as they need.
ScreenRegistrar longReceipt(u"receipt with long names"_qs, [] {
    using namespace Quillon::ReceiptTexts;
    Quillon::Receipt receipt;
    receipt.shopName = u"فروشگاه بزرگ لوازم خانگی و صوتی و تصویری برادران محمدزاده شعبه مرکزی شهر تهران"_qs;
    receipt.lines = {{Date(), u"1405/09/21"_qs},
                     {Time(), u"14:05"_qs},
                     {OrderNumber(), u"5123"_qs},
                     {Buyer(), u"محمدعلی عبدالرحمان زاده کرمانشاهی نژاد اصل فرزند حسینعلی"_qs},
                     {Organisation(), u"سازمان آب و فاضلاب استان خراسان رضوی و شرکت های وابسته به آن"_qs},
                     {Product(), u"معاینه کامل چشم با دستگاه های تمام خودکار و ساخت عینک طبی دو کانونی با عدسی"_qs},
                     {Count(), u"3"_qs},
                     {UnitPrice(), u"۲٬۵۰۰٬۰۰۰"_qs}};
    receipt.amounts = {{Total(), 7'500'000}, {Discount(), 500'000}, {CashRemainder(), 7'000'000, true}};
    const Quillon::ReceiptDocument document(receipt, Quillon::CopyMark(0));
    const QSizeF mm = document.pageSize(Quillon::PaperLayout::Roll80).size(QPageSize::Millimeter);
    constexpr double kDpi = 150;
    QImage page(QSize(qRound(mm.width() / 25.4 * kDpi), qRound(mm.height() / 25.4 * kDpi)), QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QPrinter unused;
        document.paint(painter, unused, Quillon::PaperLayout::Roll80);
    }
    QVERIFY(page.save(OutputDir(u"screens"_qs) + u"/receipt-roll-long-names.png"_qs));
});

} // namespace
