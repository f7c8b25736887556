// Screens of the list pages (final and reserved orders, cash receipts, products) filled with
// sandbox data, a page with its date picker open, and the settlement request's dialogs.
#include "Screens.h"
#include "app/widgets/ActionButton.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/widgets/DataGrid.h"
#include "app/widgets/DatePresetButton.h"
#include "app/PageHost.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/SolarUtl.h"
#include "pages/lists/CashListForm.h"
#include "pages/lists/OrderListForm.h"
#include "pages/lists/PayRequest.h"
#include "pages/lists/ProductListForm.h"
#include "pages/lists/RezerveListForm.h"

#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTabWidget>
#include <QtTest>

using namespace QuillonTest;
namespace sb = halvora::sandbox;

namespace {

// A signed-in sandbox session and a window holding the page area.
struct ListsStage {
    SandboxSession session;
    QTabWidget host;
    LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};

    ListsStage()
    {
        QVERIFY(session.storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
        QString error;
        QVERIFY2(TLib::Api_GetAccessToken(error), qPrintable(error));
        const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate());
        Session().TodayDate = SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/'));
        host.setLayoutDirection(Qt::RightToLeft);
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        Quillon::PageHost::instance().setArea(&host, sheet);
        host.resize(1100, 620);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
    ~ListsStage() { Quillon::PageHost::instance().setArea(nullptr, nullptr); }

    void save(const QString& name)
    {
        host.setTabText(0, Quillon::PageHost::instance().currentPage()->caption());
        QVERIFY(QFileInfo::exists(SaveScreen(&host, name)));
    }
};

ScreenRegistrar lists(u"list pages"_qs, [] {
    ListsStage stage;
    TLib::Show<TOrderListForm>();
    stage.save(u"orderlist-today"_qs);

    // A range over the last three months.
    auto* orders = TLib::Show<TOrderListForm>();
    const auto from = SolarUtl::DecodeSolarYmd(QDate::currentDate().addDays(-90));
    orders->DateEdit1->setText(SolarUtl::SolarYmdToString(from.year, from.month, from.day, QLatin1Char('/')));
    orders->aRefresh->trigger();
    stage.save(u"orderlist-range"_qs);

    TLib::Show<TRezerveListForm>();
    stage.save(u"rezervelist"_qs);

    auto* cash = TLib::Show<TCashListForm>();
    stage.save(u"cashlist"_qs);
    cash->DBGrid1->setSearchText(u"1"_qs);
    stage.save(u"cashlist-searched"_qs);

    TLib::Show<TProductListForm>();
    stage.save(u"productlist"_qs);
});

// The final-orders page over the last three months, searched and sorted by invoice amount,
// with the totals strip under the grid; then the range presets menu.
ScreenRegistrar totals(u"list with totals strip"_qs, [] {
    ListsStage stage;
    auto* orders = TLib::Show<TOrderListForm>();
    const auto from = SolarUtl::DecodeSolarYmd(QDate::currentDate().addDays(-90));
    orders->DateEdit1->setText(SolarUtl::SolarYmdToString(from.year, from.month, from.day, QLatin1Char('/')));
    orders->aRefresh->trigger();
    orders->DBGrid1->view()->sortByColumn(7, Qt::DescendingOrder);
    stage.save(u"orderlist-sorted-totals"_qs);
    const QString firstName = orders->DBGrid1->view()->model()->index(0, 1).data().toString();
    orders->DBGrid1->setSearchText(firstName.section(QLatin1Char(' '), 0, 0));
    stage.save(u"orderlist-searched-totals"_qs);

    QMenu* presets = orders->RangeButton->menu();
    presets->popup(orders->RangeButton->mapToGlobal(QPoint(0, orders->RangeButton->height())));
    QTRY_VERIFY(presets->isVisible());
    QPixmap shot = stage.host.grab();
    QPainter p(&shot);
    p.drawPixmap(orders->RangeButton->mapTo(&stage.host, QPoint(orders->RangeButton->width() - presets->width(),
                                                                orders->RangeButton->height())),
                 presets->grab());
    p.end();
    QVERIFY(shot.save(OutputDir(u"screens"_qs) + u"/orderlist-range-presets.png"_qs));
    presets->hide();
});

// The final-orders page with the from-date calendar dropped down over it.
ScreenRegistrar openPicker(u"list page with open picker"_qs, [] {
    ListsStage stage;
    auto* page = TLib::Show<TOrderListForm>();
    stage.save(u"orderlist-before-picker"_qs);
    page->DateEdit1->showCalendar();
    QTRY_VERIFY(page->DateEdit1->isPopupVisible());
    QPixmap shot = stage.host.grab();
    const QPixmap calendar = page->DateEdit1->popup()->grab();
    // The calendar where it drops down: below the box, in window coordinates.
    const QPoint at = page->DateEdit1->mapTo(&stage.host, QPoint(page->DateEdit1->width() - calendar.width(),
                                                                  page->DateEdit1->height()));
    QPainter p(&shot);
    p.drawPixmap(std::max(0, at.x()), at.y(), calendar);
    p.end();
    QVERIFY(shot.save(OutputDir(u"screens"_qs) + u"/orderlist-picker-open.png"_qs));
    page->DateEdit1->hideCalendar();
});

// The settlement request: its question, then each of its outcome messages.
ScreenRegistrar settlement(u"settlement dialogs"_qs, [] {
    ListsStage stage;
    stage.session.sandbox.closeSettlements();
    DialogAnswerer answerer;
    auto saveAs = [](const QString& name) { return [name](QWidget* d) { SaveScreen(d, name); }; };

    answerer.answer(u"bitbtn2"_qs, saveAs(u"settlement-question"_qs));
    answerer.answer(u"bitbtn1"_qs, saveAs(u"settlement-success"_qs));
    Quillon::aPayRequestExecute();
    // A second request while the first is open: the service answers success false.
    answerer.answer(u"bitbtn2"_qs);
    answerer.answer(u"bitbtn1"_qs, saveAs(u"settlement-failed"_qs));
    Quillon::aPayRequestExecute();
    stage.session.sandbox.failNext("RequestPayShop", 200, "OK", "[]");
    answerer.answer(u"bitbtn2"_qs);
    answerer.answer(u"bitbtn1"_qs, saveAs(u"settlement-empty"_qs));
    Quillon::aPayRequestExecute();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.answered().size(), 6);
});

} // namespace
