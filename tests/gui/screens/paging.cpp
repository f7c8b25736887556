// Screens of whole periods: a list that holds only its first page (the strip says "۱۰۰ از ...
// ردیف" and offers "نمایش همه") and the same list once every row is loaded, against a sandbox
// seeded with a busy year; the progress window; and a day report the service could not give
// whole (it ignores the page asked for), on the page and on paper.
#include "Screens.h"
#include "ScriptedServer.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include "app/PageHost.h"
#include "app/PagingProgress.h"
#include "app/paper/PaperDocument.h"
#include "app/widgets/DataGrid.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/SolarUtl.h"
#include "pages/dayreport/DayReportDocument.h"
#include "pages/dayreport/DayReportForm.h"
#include "pages/lists/OrderListForm.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace QuillonTest;
namespace sb = halvora::sandbox;

namespace {

struct Host {
    QTabWidget host;
    Host()
    {
        host.setLayoutDirection(Qt::RightToLeft);
        auto* sheet = new QWidget;
        host.addTab(sheet, QString());
        Quillon::PageHost::instance().setArea(&host, sheet);
        host.resize(1100, 620);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
    ~Host() { Quillon::PageHost::instance().setArea(nullptr, nullptr); }
    void save(const QString& name)
    {
        host.setTabText(0, Quillon::PageHost::instance().currentPage()->caption());
        QVERIFY(QFileInfo::exists(SaveScreen(&host, name)));
    }
};

QString solarDaysAgo(int days)
{
    const auto ymd = SolarUtl::DecodeSolarYmd(QDate::currentDate().addDays(-days));
    return SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day, QLatin1Char('/'));
}

ScreenRegistrar partialList(u"partial list strip"_qs, [] {
    sb::Options options = SignInSandboxOptions();
    options.busyYearOrdersPerDay = 58;
    SandboxSession session(options);
    QVERIFY(session.storeRefreshToken(QString::fromLatin1(sb::kShopUserMobile)));
    QString error;
    QVERIFY2(TLib::Api_GetAccessToken(error), qPrintable(error));
    Session().TodayDate = solarDaysAgo(0);
    LocalePin locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    Host host;
    auto* orders = TLib::Show<TOrderListForm>();
    orders->DateEdit1->setText(solarDaysAgo(30));
    orders->DateEdit2->setText(solarDaysAgo(1));
    orders->aRefresh->trigger();
    QVERIFY(orders->DBGrid1->showAllButton()->isVisible());
    host.save(u"orderlist-partial"_qs);
    QTest::mouseClick(orders->DBGrid1->showAllButton(), Qt::LeftButton);
    QVERIFY(!orders->DBGrid1->showAllButton()->isVisible());
    host.save(u"orderlist-all-loaded"_qs);

    Quillon::PagingProgress progress(u"دریافت همه ردیف‌های فهرست"_qs);
    progress.update(3400, 21485);
    SaveScreen(&progress, u"paging-progress"_qs);
});

// A service that ignores the page asked for and gives its rows no ids: the report stops at the
// repeated page and says so.
ScreenRegistrar incompleteReport(u"incomplete day report"_qs, [] {
    ScriptedServer server;
    static const char* const products[] = {"معاینه و مشاوره تخصصی", "آزمایش چکاپ کامل", "جلسه فیزیوتراپی", "عینک و لنز"};
    static const char* const sazman[] = {"دانشگاه علوم پزشکی", "بانک توسعه صادرات", "شهرداری منطقه ۶"};
    QByteArray orders = "{\"data\":[";
    for (int i = 0; i < 100; ++i) {
        const qint64 sum = 1'000'000 + 10'000LL * (i % 37);
        const qint64 paid = (i % 3) ? 150'000 + 1000LL * (i % 17) : 0;
        orders += QByteArray(i ? "," : "") + "{\"personFullName\":\"خریدار " + QByteArray::number(i) + "\",\"sazmanName\":\""
                  + sazman[i % 3] + "\",\"productName\":\"" + products[i % 4]
                  + "\",\"orderShamsiDate\":\"1405/09/21\",\"orderTime\":\"" + QByteArray::number(9 + i % 12)
                  + ":15:00\",\"sumProductPrice\":" + QByteArray::number(sum) + ",\"sumMyPrice\":"
                  + QByteArray::number(sum * 9 / 10) + ",\"payInShop\":" + QByteArray::number(paid)
                  + ",\"notPayInShop\":" + QByteArray::number(sum * 9 / 10 - paid) + "}";
    }
    orders += "]}";
    server.setResponder([orders](const RecordedRequest& r) {
        ScriptedAnswer a;
        a.body = r.method == "POST" ? QByteArray("{\"data\":[]}") : orders;
        return a;
    });
    ResetSession();
    Session().BaseUrl = server.baseUrl();
    Session().AccessToken = u"tok"_qs;
    Session().TodayDate = u"1405/09/21"_qs;
    Session().ShopName = u"فروشگاه نمونه هالورا"_qs;
    Host host;
    host.host.resize(1150, 720);
    auto* form = TLib::Show<TDayReportForm>();
    QVERIFY(form->report());
    QVERIFY(!form->report()->complete);
    QVERIFY(form->IncompleteLabel->isVisible());
    host.save(u"dayreport-incomplete"_qs);

    // On paper: A4 and the 80 mm roll, as PDF and their first pages as PNG.
    const QString dir = OutputDir(u"screens"_qs);
    const Quillon::DayReportDocument document(*form->report(), Session().ShopName);
    for (const auto& [layout, name] : {std::pair{Quillon::PaperLayout::A4, u"dayreport-incomplete-a4"_qs},
                                       std::pair{Quillon::PaperLayout::Roll80, u"dayreport-incomplete-roll"_qs}}) {
        const QString pdf = dir + u'/' + name + u".pdf"_qs;
        QVERIFY(Quillon::SaveDocumentAsPdf(document, layout, pdf));
        QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"110"_qs, u"-singlefile"_qs, pdf, dir + u'/' + name});
    }
});

} // namespace
