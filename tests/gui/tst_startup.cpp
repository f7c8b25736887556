// Start-up: the session's initial values, the splash window's captions and percentages handed
// over from the preparation thread, dimming switched off during the splash, and the two ways a
// splash can end badly.
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "app/InitializeThread.h"
#include "app/Startup.h"
#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"
#include "service/BuildInfo.h"
#include "service/SessionState.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMutex>
#include <QScopeGuard>
#include <QProgressBar>
#include <QtTest>

namespace {
struct Step {
    int percent;
    QString caption;
    bool dimming;
    bool mainVisible;
};

bool mainWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TMainForm*>(w) && w->isVisible())
            return true;
    return false;
}

class FailingSplash : public TSplashForm {
protected:
    void startPreparation() override { throw std::runtime_error("thread could not be created"); }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;

private slots:
    void initTestCase()
    {
        InitializeThread::setPauseMs(5);
        Quillon::ConfigureApplication();
    }
    void init() { ResetSession(); }
    void cleanup() { QVERIFY(QuillonTest::WaitFor([] { return InitializeThread::runningCount() == 0; })); }

    void initialSession()
    {
        const SessionState& s = Session();
        QCOMPARE(s.BuildDate, u"1405/01/01"_qs);
        QVERIFY(s.BaseUrl.startsWith(u"http"_qs) && !s.BaseUrl.endsWith(QLatin1Char('/')));
        QCOMPARE(s.RegistryPath, u"Software\\Nurvexa\\Halvora"_qs);
        QVERIFY(s.AccessToken.isEmpty() && s.AccessTokenExpiry.isEmpty() && s.UserName.isEmpty() && s.ShopName.isEmpty());
        QVERIFY(s.DimOnModal);
    }

    void splashWalksItsStepsThenMainWindow()
    {
        QList<Step> steps;
        // Percentages and pauses in the order they happen. Every hand-over waits until it is
        // applied, so the pause of the preparation thread cannot overtake a percentage.
        QStringList sequence;
        QMutex sequenceLock;
        InitializeThread::setPauseObserver([&](int) {
            QMutexLocker lock(&sequenceLock);
            sequence << u"pause"_qs;
        });
        const auto forgetObserver = qScopeGuard([] { InitializeThread::setPauseObserver({}); });
        // Watch every splash that appears: record each percentage with the caption shown then.
        QTimer watcher;
        QPointer<TSplashForm> seen;
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* splash = qobject_cast<TSplashForm*>(QApplication::activeModalWidget());
            if (splash && splash != seen) {
                seen = splash;
                QCOMPARE(splash->ProgressLable->text(), u"در حال آماده سازی"_qs);
                connect(splash->ProgressBar, &QProgressBar::valueChanged, this, [&, splash](int v) {
                    steps << Step{v, splash->ProgressLable->text(), Session().DimOnModal, mainWindowVisible()};
                    QMutexLocker lock(&sequenceLock);
                    sequence << QString::number(v);
                });
            }
        });
        watcher.start(0);
        const QDateTime now(QDate(2026, 12, 10), QTime(23, 30));
        std::unique_ptr<TMainForm> mainWindow(Quillon::PrepareMainWindow(now));
        watcher.stop();

        const QString c1 = u"بررسي صحت داده ها"_qs, c2 = u"بررسي نيازهاي ضروري"_qs, c3 = u"آماده سازي نهايي"_qs;
        QList<QPair<int, QString>> shown;
        for (const Step& s : steps) {
            shown << qMakePair(s.percent, s.caption);
            QVERIFY2(!s.dimming, "no dimming while the splash is open");
            QVERIFY2(!s.mainVisible, "the main window waits for the splash");
        }
        const QList<QPair<int, QString>> expected{{10, c1}, {30, c1}, {65, c2}, {80, c2}, {90, c3}, {100, c3}};
        QCOMPARE(shown, expected);
        // No pause between 65 and 80; one after every other step.
        QCOMPARE(sequence.join(u' '), u"10 pause 30 pause 65 80 pause 90 pause 100 pause"_qs);

        QVERIFY(Session().DimOnModal);
        QVERIFY(!mainWindow->isVisible());
        QCOMPARE(Session().BuildDate, TLib::getDateBuild());
        QCOMPARE(Session().TodayDate, SolarUtl::SolarDateString(now));
        QCOMPARE(Session().TodayText, u"پنج\u200Cشنبه 19 آذر 1405"_qs);
    }

    void failedThreadStartReportsAndCloses()
    {
        QuillonTest::DialogAnswerer answerer;
        answerer.answer(u"Enter"_qs);
        FailingSplash splash;
        splash.exec(); // must return: the splash closes after the message
        QCOMPARE(answerer.texts(), QStringList{u"thread could not be created"_qs});
    }

    void splashClosedEarlyIsLeftAlone()
    {
        auto* splash = new TSplashForm;
        connect(splash->ProgressBar, &QProgressBar::valueChanged, splash, [splash](int) { splash->close(); });
        splash->exec();
        delete splash; // the thread is still handing over its remaining steps
        QVERIFY(QuillonTest::WaitFor([] { return InitializeThread::runningCount() == 0; }));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
