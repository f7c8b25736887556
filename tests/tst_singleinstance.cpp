// One Quillon per user session, with two real processes of a small program that starts as
// Quillon does (instance_probe): the second start asks the first to show its window and ends;
// a socket left by a first start that was killed does not keep a new start from running.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QProcess* startProbe(const QStringList& arguments, QObject* parent, const QString& session = {})
{
    auto* probe = new QProcess(parent);
    if (!session.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_SESSION_ID"), session);
        probe->setProcessEnvironment(environment);
    }
    probe->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe->start(QStringLiteral(QUILLON_INSTANCE_PROBE), arguments);
    return probe;
}

// The next line the probe prints, or empty after timeoutMs.
QString nextLine(QProcess* probe, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!probe->canReadLine() && timer.elapsed() < timeoutMs)
        if (!probe->waitForReadyRead(200) && probe->state() == QProcess::NotRunning)
            break;
    return QString::fromUtf8(probe->readLine()).trimmed();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void secondStartBringsTheFirstForward()
    {
        QTemporaryDir scope;
        QProcess* first = startProbe({scope.path()}, this);
        QCOMPARE(nextLine(first), u"first"_qs);

        QProcess* second = startProbe({scope.path()}, this);
        QCOMPARE(nextLine(second), u"second: shown"_qs);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(nextLine(first), u"shown"_qs);
        QVERIFY(first->waitForFinished(30000));

        // With the first gone, the next start is a first again.
        QProcess* third = startProbe({scope.path()}, this);
        QCOMPARE(nextLine(third), u"first"_qs);
        third->kill();
        third->waitForFinished();
    }

    void otherScopesDoNotMeet_data()
    {
        QTest::addColumn<bool>("sameHome");
        QTest::newRow("another settings home") << false;
#ifndef Q_OS_WIN
        // The same user signed in twice (Windows tells its sessions apart by the process's own
        // session number, which a test cannot change).
        QTest::newRow("another login session") << true;
#endif
    }
    void otherScopesDoNotMeet()
    {
        QFETCH(bool, sameHome);
        QTemporaryDir one, two;
        const QString second = sameHome ? one.path() : two.path();
        QProcess* a = startProbe({one.path(), u"stay"_qs}, this, sameHome ? u"7"_qs : QString());
        QCOMPARE(nextLine(a), u"first"_qs);
        QProcess* b = startProbe({second, u"stay"_qs}, this, sameHome ? u"8"_qs : QString());
        QCOMPARE(nextLine(b), u"first"_qs);
        for (QProcess* p : {a, b}) {
            p->kill();
            p->waitForFinished();
        }
    }

    void killedFirstLeavesNoObstacle()
    {
        QTemporaryDir scope;
        QProcess* first = startProbe({scope.path(), u"stay"_qs}, this);
        QCOMPARE(nextLine(first), u"first"_qs);
        first->kill(); // no chance to remove its socket
        first->waitForFinished();
        QProcess* next = startProbe({scope.path(), u"stay"_qs}, this);
        QCOMPARE(nextLine(next), u"first"_qs);
        // And it is found by the start after it.
        QProcess* later = startProbe({scope.path()}, this);
        QCOMPARE(nextLine(later), u"second: shown"_qs);
        later->waitForFinished();
        next->kill();
        next->waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
