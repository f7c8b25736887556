#include <QtTest>
#include "calendar/SolarUtl.h"
class TestCalendar : public QObject { Q_OBJECT
private slots:
    void smoke() { quint16 y = 2026, m = 12, d = 10; QVERIFY(SolarUtl::GregorianToSolarYmd(y, m, d)); QCOMPARE(y, quint16(1405)); }
};
QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
