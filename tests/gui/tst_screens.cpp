// Renders every registered window in its main states to PNG files under
// <build>/test-output/screens, for a person to look at. Areas add their cases in screens/*.cpp.
#include "app/Startup.h"
#include "Screens.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QtTest>

class TestScreens : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;

private slots:
    void initTestCase() { Quillon::ConfigureApplication(); }

    void render_data()
    {
        QTest::addColumn<int>("index");
        const auto& cases = QuillonTest::ScreenCases();
        if (cases.empty())
            QSKIP("no screens registered");
        for (int i = 0; i < int(cases.size()); ++i)
            QTest::newRow(qPrintable(cases[size_t(i)].name)) << i;
    }
    void render()
    {
        QFETCH(int, index);
        QuillonTest::ScreenCases()[size_t(index)].render();
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
