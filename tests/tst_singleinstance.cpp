// One Quillon per user session, with two real processes of a small program that starts as
// Quillon does (instance_probe): the second start asks the first to show its window and ends;
// a socket left by a first start that was killed does not keep a new start from running.
#include "ChildProcess.h"

#include <QTemporaryDir>
#include <QtTest>

#include <list>

using QuillonTest::ChildProcess;

class TestSingleInstance : public QObject {
    Q_OBJECT
    std::list<ChildProcess> m_probes; // a probe still running at the end of a case is killed

    ChildProcess* startProbe(const QStringList& arguments, const QString& session = {})
    {
        ChildProcess& probe = m_probes.emplace_back();
        if (!session.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_SESSION_ID"), session);
            probe.setEnvironment(environment);
        }
        probe.start(QStringLiteral(QUILLON_INSTANCE_PROBE), arguments);
        return &probe;
    }

private slots:
    void cleanup() { m_probes.clear(); }

    void secondStartBringsTheFirstForward()
    {
        QTemporaryDir scope;
        ChildProcess* first = startProbe({scope.path()});
        QCOMPARE(first->nextLine(), u"first"_qs);

        ChildProcess* second = startProbe({scope.path()});
        QCOMPARE(second->nextLine(), u"second: shown"_qs);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(!second->crashed());
        QCOMPARE(first->nextLine(), u"shown"_qs);
        QVERIFY(first->waitForFinished(30000));

        // With the first gone, the next start is a first again.
        ChildProcess* third = startProbe({scope.path()});
        QCOMPARE(third->nextLine(), u"first"_qs);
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
        ChildProcess* a = startProbe({one.path(), u"stay"_qs}, sameHome ? u"7"_qs : QString());
        QCOMPARE(a->nextLine(), u"first"_qs);
        ChildProcess* b = startProbe({second, u"stay"_qs}, sameHome ? u"8"_qs : QString());
        QCOMPARE(b->nextLine(), u"first"_qs);
    }

    void killedFirstLeavesNoObstacle()
    {
        QTemporaryDir scope;
        ChildProcess* first = startProbe({scope.path(), u"stay"_qs});
        QCOMPARE(first->nextLine(), u"first"_qs);
        first->kill(); // no chance to remove its socket
        first->waitForFinished();
        ChildProcess* next = startProbe({scope.path(), u"stay"_qs});
        QCOMPARE(next->nextLine(), u"first"_qs);
        // And it is found by the start after it.
        ChildProcess* later = startProbe({scope.path()});
        QCOMPARE(later->nextLine(), u"second: shown"_qs);
        QVERIFY(later->waitForFinished(30000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
