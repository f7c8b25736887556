// Screens of the shared list widgets: the Solar date picker with its calendar open, and the
// grid with and without a search.
#include "app/widgets/DataGrid.h"
#include "app/widgets/ActionButton.h"
#include "app/widgets/SolarDatePicker.h"
#include "Screens.h"
#include "TestSupport.h"
#include "service/Json.h"
#include "service/JsonMapping.h"
#include "service/ResultTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

using namespace QuillonTest;

namespace {

ScreenRegistrar datePicker(u"date picker"_qs, [] {
    // Pins the picker's today so the highlighted day is the same on every run; the source is reset
    // to empty at the end so later screens use the real date.
    Quillon::SolarDatePicker::SetTodaySource([] { return QDate(2025, 3, 20); }); // 1403/12/30
    QWidget window;
    // Right to left, so the label and the picker sit as they do on the app's pages.
    window.setLayoutDirection(Qt::RightToLeft);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new QLabel(u"ازتاریخ :"_qs));
    auto* picker = new Quillon::SolarDatePicker(&window);
    picker->setText(u"1403/12/12"_qs);
    row->addWidget(picker);
    row->addStretch();
    window.resize(320, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QFileInfo::exists(SaveScreen(&window, u"datepicker-box"_qs)));

    picker->showCalendar();
    // QTRY_VERIFY keeps processing events until the popup is visible, since it can appear only
    // after the event loop runs.
    QTRY_VERIFY(picker->isPopupVisible());
    QVERIFY(QFileInfo::exists(SaveScreen(picker->popup(), u"datepicker-open"_qs)));

    // The box and the open calendar below it in one picture.
    const QPixmap box = window.grab();
    const QPixmap calendar = picker->popup()->grab();
    // The canvas is as wide as the wider picture and as tall as both stacked; for example a
    // 320-wide box over a 280-wide calendar gives 320 wide, and the calendar is drawn at x = 320 -
    // 280 = 40.
    QPixmap both(std::max(box.width(), calendar.width()), box.height() + calendar.height());
    both.fill(Qt::white);
    QPainter p(&both);
    // Both pictures are aligned to the right edge, matching the right-to-left layout.
    p.drawPixmap(both.width() - box.width(), 0, box);
    p.drawPixmap(both.width() - calendar.width(), box.height(), calendar);
    p.end();
    // The combined picture is no widget, so it is saved straight into the screens folder rather
    // than through SaveScreen.
    QVERIFY(both.save(OutputDir(u"screens"_qs) + u"/datepicker-open-below-box.png"_qs));
    picker->hideCalendar();
    Quillon::SolarDatePicker::SetTodaySource({});
});

ScreenRegistrar grid(u"grid"_qs, [] {
    Quillon::ResultTable table;
    table.AddField(u"personId"_qs, Quillon::FieldKind::LargeInt, u"ش پرسنل"_qs);
    table.AddField(u"personFullName"_qs, Quillon::FieldKind::Text, u"نام پرسنل"_qs, 255);
    table.AddField(u"sazmanName"_qs, Quillon::FieldKind::Text, u"سازمان"_qs, 255);
    table.AddField(u"orderShamsiDate"_qs, Quillon::FieldKind::Text, u"تاریخ سفارش"_qs, 255);
    table.AddField(u"sumProductPrice"_qs, Quillon::FieldKind::LargeInt, u"مبلغ فاکتور"_qs);
    Quillon::Json rows = Quillon::Json::array();
    // The fourth name is written with the Arabic forms of kaf and yeh, unlike the first, so the
    // search screen below shows how the grid treats both spellings.
    const char* names[] = {"کریم یزدانی", "زهرا موسوی", "علی رضایی", "كريم ناصري", "مریم کاظمی"};
    // Forty rows: ids 1000 to 1039, names cycling every 5, days 10 + i % 20 giving 10 to 29,
    // prices 125000 * (i + 1); for i = 39 that is id 1039, day 29, price 5000000.
    for (int i = 0; i < 40; ++i)
        rows.push_back({{"personId", 1000 + i}, {"personFullName", names[i % 5]}, {"sazmanName", "سازمان نمونه"},
                        {"orderShamsiDate", "1403/12/" + std::to_string(10 + i % 20)}, {"sumProductPrice", 125000 * (i + 1)}});
    Quillon::DataGrid grid;
    grid.setLayoutDirection(Qt::RightToLeft);
    // The table is attached and the grid shown before the rows are loaded, so the picture shows a
    // visible grid taking in new data.
    grid.setTable(&table);
    grid.resize(820, 420);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    Quillon::LoadJsonIntoTable(rows, QString(), table);
    QVERIFY(QFileInfo::exists(SaveScreen(&grid, u"grid"_qs)));
    // The search is set after the unfiltered picture is saved, so both states come from the same
    // grid and data.
    grid.setSearchText(u"کریم"_qs);
    QVERIFY(QFileInfo::exists(SaveScreen(&grid, u"grid-search"_qs)));
});

} // namespace
