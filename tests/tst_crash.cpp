// Crash reports, proven with a stand-in that installs the program's handler and then crashes
// (crash_probe): the text report is written with the release, the fault and a stack (and on
// Windows the minidump, which starts with "MDMP"); the next start asks once, and not again.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "app/CrashHandler.h"
#include "app/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct ProbeRun {
    int exitCode = 0;
    bool crashed = false;
    QString output;
};

ProbeRun runProbe(const QStringList& arguments)
{
    QuillonTest::ChildProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sanitizers would take the fatal signals for themselves; the probe's own handler must.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                      "detect_leaks=0:allow_user_segv_handler=1"));
    probe.setEnvironment(environment);
    if (probe.start(QStringLiteral(QUILLON_CRASH_PROBE), arguments) && !probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
    }
    QString output = QString::fromUtf8(probe.output()).trimmed();
    output.replace(u"\r\n"_qs, u"\n"_qs); // Windows' text-mode output
    return {probe.exitCode(), probe.crashed(), output};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;

private slots:
    void crashLeavesAReport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::newRow("invalid memory access")
#ifdef Q_OS_WIN
            << u"segv"_qs << u"exception: 0xC0000005"_qs;
#else
            << u"segv"_qs << u"signal: 11 (SIGSEGV)"_qs;
#endif
        QTest::newRow("abort")
#ifdef Q_OS_WIN
            << u"abort"_qs << u"exception: 0xE0000ABD (abort)"_qs;
#else
            << u"abort"_qs << u"signal: 6 (SIGABRT)"_qs;
#endif
    }
    void crashLeavesAReport()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QTemporaryDir folder;
        const ProbeRun run = runProbe({u"crash"_qs, folder.path(), kind});
        QVERIFY(run.crashed || run.exitCode != 0);

        const QStringList reports = Quillon::CrashReportFiles(folder.path(), false);
        QCOMPARE(reports.size(), 1);
        const QString report = QString::fromUtf8(fileBytes(reports.first()));
        QVERIFY2(report.startsWith(u"Quillon crash report\nrelease: crash probe 1.0\n"_qs), qPrintable(report));
        QVERIFY2(report.contains(fault), qPrintable(report));
        QVERIFY(report.contains(QRegularExpression(u"\ntime: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n"_qs)));
        QVERIFY(report.contains(u"\naddress: "_qs));
#ifdef Q_OS_WIN
        // The module list names the program itself.
        QVERIFY2(report.contains(u"crash_probe.exe"_qs, Qt::CaseInsensitive), qPrintable(report));
        const QStringList dumps = Quillon::CrashReportFiles(folder.path(), true);
        QCOMPARE(dumps.size(), 2);
        const QString dump = dumps.filter(u".dmp"_qs).value(0);
        QVERIFY(fileBytes(dump).startsWith("MDMP"));
#else
        // A stack trace that goes through the probe's own frames.
        QVERIFY2(report.contains(u"stack:\n"_qs) && report.contains(u"crash_probe"_qs), qPrintable(report));
#endif
    }

    void oldReportsArePruned()
    {
        QTemporaryDir folder;
        for (int day = 1; day <= 8; ++day) {
            const QString base = folder.filePath(u"crash-202612%1-100000-1"_qs.arg(day, 2, 10, QLatin1Char('0')));
            for (const QString& suffix : {u".txt"_qs, u".dmp"_qs}) {
                if (day == 2 && suffix == u".txt"_qs)
                    continue; // a dump whose report was never written
                QFile file(base + suffix);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        Quillon::PruneCrashReports(folder.path(), 3);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
                 QStringList({u"crash-20261206-100000-1.dmp"_qs, u"crash-20261206-100000-1.txt"_qs,
                              u"crash-20261207-100000-1.dmp"_qs, u"crash-20261207-100000-1.txt"_qs,
                              u"crash-20261208-100000-1.dmp"_qs, u"crash-20261208-100000-1.txt"_qs}));
    }

    void nextStartAsksOnce()
    {
        QTemporaryDir folder;
        QTemporaryDir settings;
        // A first start without any crash asks nothing.
        QCOMPARE(runProbe({u"start"_qs, folder.path(), settings.path()}).output, u"not asked"_qs);
        runProbe({u"crash"_qs, folder.path(), u"segv"_qs});
        QCOMPARE(runProbe({u"start"_qs, folder.path(), settings.path()}).output,
                 u"asked: "_qs + Quillon::CrashNoticeText());
        QCOMPARE(runProbe({u"start"_qs, folder.path(), settings.path()}).output, u"not asked"_qs);
        // A later crash is offered again.
        QTest::qWait(1100); // report names carry the start time to the second
        runProbe({u"crash"_qs, folder.path(), u"abort"_qs});
        QCOMPARE(runProbe({u"start"_qs, folder.path(), settings.path()}).output,
                 u"asked: "_qs + Quillon::CrashNoticeText());
    }
};

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
