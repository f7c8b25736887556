// The update check: the date comparison, and the home page's check against the sandbox's
// version file with a stand-in updater that records that it ran.
#include "SignInFixture.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"

#include "service/QuillonError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using QuillonTest::DialogAnswerer;
using QuillonTest::SandboxSession;

class TestUpdate : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome home_;
    QTemporaryDir dir_;
    QString marker_;

private slots:
    void initTestCase()
    {
        // A handed-over update hides the main window, and that must not end the application before
        // later rows run.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(dir_.isValid());
        // A stand-in updater that leaves a marker file behind.
        marker_ = dir_.filePath(u"updater-ran"_qs);
        const QString script = dir_.filePath(u"UpdateTools"_qs);
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The /bin/sh script writes "ran" into the marker path. The single quotes keep a path with
        // spaces intact.
        f.write("#!/bin/sh\necho ran > '" + marker_.toUtf8() + "'\n");
        f.close();
        // The owner-execute bit is what lets the script be started as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    void cleanupTestCase() { Quillon::SetUpdaterPath(QString()); }

    void comparison_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("newer");
        // The body is the version file's text and build is this build's date. The result is newer
        // only when the body's date is later; surrounding whitespace is ignored, '-' or '.'
        // separators in the build date are accepted, and bodies that are not dates or are invalid
        // Solar dates give false.
        QTest::newRow("equal") << u"1405/02/23"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("equal with a line end") << u"1405/02/23\n"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("equal with CR LF and blanks") << u" 1405/02/23\r\n"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("empty body") << QString() << u"1405/02/23"_qs << false;
        QTest::newRow("later month") << u"1405/03/01"_qs << u"1405/02/23"_qs << true;
        QTest::newRow("later day") << u"1405/02/24"_qs << u"1405/02/23"_qs << true;
        QTest::newRow("later year") << u"1406/01/01"_qs << u"1405/12/29"_qs << true;
        QTest::newRow("earlier") << u"1405/02/01"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("'-' separator in the build date") << u"1405/02/23"_qs << u"1405-02-23"_qs << false;
        QTest::newRow("'.' separator, later body") << u"1405/03/01"_qs << u"1405.02.23"_qs << true;
        QTest::newRow("not a date") << u"<html>404</html>"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("invalid Solar date") << u"1405/13/01"_qs << u"1405/02/23"_qs << false;
    }
    void comparison()
    {
        QFETCH(QString, body);
        QFETCH(QString, build);
        QFETCH(bool, newer);
        QCOMPARE(Quillon::IsNewerBuild(body, build), newer);
    }

    void homePageHandsOver_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("updaterPresent");
        // update expects the warning and the hand-over; updaterPresent chooses between the real
        // script and a path that does not exist.
        QTest::newRow("equal") << u"1405/02/23"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("equal with a line end") << u"1405/02/23\n"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("empty") << QString() << u"1405/02/23"_qs << false << true;
        QTest::newRow("earlier") << u"1405/02/01"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("'-' separator, same day") << u"1405/02/23"_qs << u"1405-02-23"_qs << false << true;
        QTest::newRow("later") << u"1405/03/01"_qs << u"1405/02/23"_qs << true << true;
        // With the updater missing, the warning is still shown and the window still hidden; only
        // the marker check is skipped.
        QTest::newRow("later, updater missing") << u"1405/03/01"_qs << u"1405/02/23"_qs << true << false;
    }
    void homePageHandsOver()
    {
        QFETCH(QString, published);
        QFETCH(QString, build);
        QFETCH(bool, update);
        QFETCH(bool, updaterPresent);
        // The marker is removed for every row, so a run from an earlier row cannot satisfy this
        // one.
        QFile::remove(marker_);
        Quillon::SetUpdaterPath(updaterPresent ? dir_.filePath(u"UpdateTools"_qs) : dir_.filePath(u"missing"_qs));
        SandboxSession s;
        // The published build is what the sandbox serves as the version file.
        s.sandbox.setPublishedBuild(published.toStdString());
        TMainForm w;
        Session().BuildDate = build;
        Quillon::PageHost::instance().setArea(w.MainControl, w.TabSheet1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // When an update is expected, the answerer presses "bitbtn1" on the dialog; otherwise it
        // must record no dialog at all.
        DialogAnswerer answerer;
        if (update)
            answerer.answer(u"bitbtn1"_qs);
        // Showing the home page starts the update check.
        TLib::Show<TMainMenuForm>();
        if (update) {
            QCOMPARE(answerer.texts(),
                     QStringList{u"نرم افزار نیاز به بروز رسانی دارد و عملیات بصورت خودکار انجام خواهد شد"_qs});
            QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
            QVERIFY(!w.isVisible());
            if (updaterPresent)
                QTRY_VERIFY(QFile::exists(marker_));
        } else {
            QCOMPARE(answerer.answered().size(), 0);
            QVERIFY(w.isVisible());
            // The 100 ms wait gives an updater started by mistake time to write the marker before
            // its absence is checked.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(marker_));
        }
        // Deferred deletions are flushed so this row's widgets are gone before the next row builds
        // a new TMainForm.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void nothingHappensWithoutNetworkOrVersionFile_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("no network") << false;
        QTest::newRow("version file missing") << true;
    }
    void nothingHappensWithoutNetworkOrVersionFile()
    {
        QFETCH(bool, network);
        SandboxSession s;
        s.sandbox.setPublishedBuild("1499/01/01");
        if (network)
            s.sandbox.failNext("version.txt", 404, {}, "1499/01/01");
        else
            Quillon::ForceNetworkState(false);
        Session().BuildDate = u"1405/02/23"_qs;
        // A 404 gives NotServed and a forced offline state gives NoNetwork; neither case throws.
        QCOMPARE(Quillon::FetchUpdateVerdict(Session().BuildDate),
                 network ? Quillon::UpdateVerdict::NotServed : Quillon::UpdateVerdict::NoNetwork);
        // Offline, no request is sent at all; in the 404 case exactly one request is sent, for
        // version.txt.
        QCOMPARE(s.sandbox.requests().size(), network ? size_t(1) : size_t(0));
    }

    void unreachableVersionServerIsAnError()
    {
        // Port 1 on loopback is expected to have no listener, so the fetch fails and must throw
        // QuillonError rather than return a verdict.
        Quillon::SetUpdateOrigin(u"http://127.0.0.1:1"_qs);
        QVERIFY_THROWS_EXCEPTION(QuillonError, Quillon::FetchUpdateVerdict(u"1405/01/01"_qs, 2000));
        Quillon::SetUpdateOrigin(QString());
    }

    void versionFileAddress()
    {
        Quillon::SetUpdateOrigin(u"http://files.example:8080/"_qs);
        QCOMPARE(Quillon::VersionFileUrl(), u"http://files.example:8080/app/Halvora/Quillon/version.txt"_qs);
        Quillon::SetUpdateOrigin(QString());
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
