// The update check: the date comparison, and the home page's check against the sandbox's
// version file with a stand-in updater that records that it ran.
#include "ScriptedServer.h"
#include "app/widgets/ActionButton.h"
#include "SignInFixture.h"
#include "DialogAnswerer.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/PageHost.h"
#include "pages/HomeForm.h"

#include "app/UpdatePrompt.h"
#include "service/QuillonError.h"
#include "service/UpdateCheck.h"
#include "service/UpdateRecord.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <thread>

using QuillonTest::DialogAnswerer;
using QuillonTest::SandboxSession;

class TestUpdate : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;
    QTemporaryDir m_dir;
    QString m_marker;

    QString updater() const
    {
#ifdef Q_OS_WIN
        // The updater's file name depends on the platform: with .exe on Windows, bare elsewhere.
        return m_dir.filePath(u"UpdateTools.exe"_qs);
#else
        return m_dir.filePath(u"UpdateTools"_qs);
#endif
    }

private slots:
    void initTestCase()
    {
        // The handing-over cases hide the main window; with Qt's default, the last window closing
        // would end the application.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m_dir.isValid());
        // A stand-in updater, a program that leaves a marker file in its folder.
        m_marker = m_dir.filePath(u"updater-ran"_qs);
        // QFile::copy does not overwrite, so it relies on the fresh temporary folder.
        QVERIFY(QFile::copy(QStringLiteral(QUILLON_UPDATER_STANDIN), updater()));
    }
    // Clears the updater path set by the handing-over tests.
    void cleanupTestCase() { Quillon::SetUpdaterPath(QString()); }

    // body is the published version file's text and build the running build's date. Newer holds
    // only when the body, after trimming blanks, line ends and a leading byte order mark, is a
    // valid Solar date later than build. Build dates may use '-' or '.', but body dividers must be
    // '/': "1405/13/01" fails on month 13, "1405x03x01" on its dividers.
    void comparison_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("newer");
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
        QTest::newRow("letters as dividers are no date") << u"1405x03x01"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("blanks as dividers are no date") << u"1405 03 01"_qs << u"1405/02/23"_qs << false;
        QTest::newRow("byte order mark before a later date") << QChar(0xFEFF) + u"1405/03/01\r\n"_qs
                                                             << u"1405/02/23"_qs << true;
    }
    void comparison()
    {
        QFETCH(QString, body);
        QFETCH(QString, build);
        QFETCH(bool, newer);
        QCOMPARE(Quillon::IsNewerBuild(body, build), newer);
    }

    // The home page starts the updater only in the "later" row; every row here has the updater
    // present.
    void homePageHandsOver_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("updaterPresent");
        QTest::newRow("equal") << u"1405/02/23"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("equal with a line end") << u"1405/02/23\n"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("empty") << QString() << u"1405/02/23"_qs << false << true;
        QTest::newRow("earlier") << u"1405/02/01"_qs << u"1405/02/23"_qs << false << true;
        QTest::newRow("'-' separator, same day") << u"1405/02/23"_qs << u"1405-02-23"_qs << false << true;
        QTest::newRow("later") << u"1405/03/01"_qs << u"1405/02/23"_qs << true << true;
    }
    void homePageHandsOver()
    {
        QFETCH(QString, published);
        QFETCH(QString, build);
        QFETCH(bool, update);
        QFETCH(bool, updaterPresent);
        // A marker left by an earlier row would falsely show the updater ran.
        QFile::remove(m_marker);
        Quillon::SetUpdaterPath(updaterPresent ? updater() : m_dir.filePath(u"missing"_qs));
        SandboxSession s;
        TMainForm w;
        // Set before show, so the login page's check already compares against this case's build.
        Session().BuildDate = build;
        // The first page (the login page) finds the running build published: nothing happens.
        s.sandbox.setPublishedBuild(build.toStdString());
        DialogAnswerer answerer;
        w.show();
        // Wait until the first page is in place, so its check is finished before the published
        // build changes.
        QVERIFY(QuillonTest::WaitFor([] { return Quillon::PageHost::instance().currentPage() != nullptr; }));
        QCOMPARE(answerer.answered().size(), 0);
        QVERIFY(w.isVisible());
        // Then the home page finds the published build of this case.
        s.sandbox.setPublishedBuild(published.toStdString());
        // The answer is queued only when a dialog is expected; otherwise an empty answered()
        // proves that none appeared.
        if (update)
            answerer.answer(u"bitbtn1"_qs);
        TLib::Show<TMainMenuForm>();
        if (update) {
            QCOMPARE(answerer.texts(),
                     QStringList{u"نرم افزار نیاز به بروز رسانی دارد و عملیات بصورت خودکار انجام خواهد شد"_qs});
            QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
            // Handing over hides the main window; the updater runs apart from the test, so the
            // marker is polled for.
            QVERIFY(!w.isVisible());
            if (updaterPresent)
                QTRY_VERIFY(QFile::exists(m_marker));
        } else {
            QCOMPARE(answerer.answered().size(), 0);
            QVERIFY(w.isVisible());
            // Gives a wrongly started updater time to leave its marker before its absence is
            // checked.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(m_marker));
        }
        // Objects passed to deleteLater are destroyed now, while the window and sandbox of this
        // row still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A newer build is published but cannot be installed: the updater is missing, or it recorded
    // a failed update of this same version file less than a day ago. The program stays open and
    // says so once per start. An older record, or one for another version file, hands over.
    void staysOpenWhenTheUpdateCannotBeDone_data()
    {
        QTest::addColumn<bool>("updaterPresent");
        // "published" stands for the text that FetchUpdate reads from the published file; any
        // other text is recorded as it is.
        QTest::addColumn<QString>("recordedText");   // "" for no record; "published" for this one
        QTest::addColumn<int>("recordedHoursAgo");
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("updater missing") << false << QString() << 0 << false;
        QTest::newRow("this version failed an hour ago") << true << u"published"_qs << 1 << false;
        QTest::newRow("this version failed 25 hours ago") << true << u"published"_qs << 25 << true;
        QTest::newRow("an older version failed an hour ago") << true << u"1405/02/01"_qs << 1 << true;
        // A record dated in the future, 24 hours ahead, does not block handing over.
        QTest::newRow("a record dated tomorrow") << true << u"published"_qs << -24 << true;
    }
    void staysOpenWhenTheUpdateCannotBeDone()
    {
        QFETCH(bool, updaterPresent);
        QFETCH(QString, recordedText);
        QFETCH(int, recordedHoursAgo);
        QFETCH(bool, handsOver);
        QFile::remove(m_marker);
        // Drops a failure record left by an earlier row.
        Quillon::ForgetFailedUpdate();
        Quillon::SetUpdaterPath(updaterPresent ? updater() : m_dir.filePath(u"missing"_qs));
        SandboxSession s;
        TMainForm w;
        Session().BuildDate = u"1405/02/23"_qs;
        s.sandbox.setPublishedBuild("1405/02/23");
        DialogAnswerer answerer;
        w.show();
        QVERIFY(QuillonTest::WaitFor([] { return Quillon::PageHost::instance().currentPage() != nullptr; }));
        // The login page saw equal dates; only the home page sees the newer build.
        s.sandbox.setPublishedBuild("1405/03/01");
        if (!recordedText.isEmpty()) {
            const QString text = recordedText == u"published"_qs ? Quillon::FetchUpdate(Session().BuildDate).published
                                                                 : recordedText;
            // The record's time is now minus the given hours, e.g. 25 hours gives 90000 seconds
            // ago, past the one-day limit.
            Quillon::RecordFailedUpdate(text, QDateTime::currentDateTimeUtc().addSecs(-3600 * recordedHoursAgo));
        }
        answerer.answer(u"bitbtn1"_qs);
        TLib::Show<TMainMenuForm>();
        if (handsOver) {
            QCOMPARE(answerer.texts(),
                     QStringList{u"نرم افزار نیاز به بروز رسانی دارد و عملیات بصورت خودکار انجام خواهد شد"_qs});
            QVERIFY(!w.isVisible());
            QTRY_VERIFY(QFile::exists(m_marker));
            // The updater, started without arguments, finds the text Quillon acted on.
            QCOMPARE(Quillon::HandedOverVersionText(), Quillon::FetchUpdate(Session().BuildDate).published);
        } else {
            QCOMPARE(answerer.texts(), QStringList{Quillon::UpdateNotDoneText()});
            QCOMPARE(answerer.answered().first().kind, u"Warning"_qs);
            QVERIFY(w.isVisible());
            // The next showing of the home page checks again but says nothing more.
            TLib::Show<TMainMenuForm>();
            QTest::qWait(100);
            QCOMPARE(answerer.answered().size(), 1);
            QCOMPARE(answerer.unexpected(), 0);
            QVERIFY(w.isVisible());
            QVERIFY(!QFile::exists(m_marker));
        }
        // Leaves no record for the next row or slot.
        Quillon::ForgetFailedUpdate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void versionFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // The same later date in five encodings; each must give Newer against 1405/02/23.
        const QString date = u"1499/01/01\r\n"_qs;
        const QByteArray le = QStringEncoder(QStringConverter::Utf16LE).encode(date);
        const QByteArray be = QStringEncoder(QStringConverter::Utf16BE).encode(date);
        QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + date.toUtf8() << QByteArray("text/plain");
        QTest::newRow("UTF-16LE declared") << le << QByteArray("text/plain; charset=utf-16le");
        QTest::newRow("UTF-16BE declared, quoted") << be << QByteArray("text/plain;charset=\"UTF-16BE\"");
        // The FF FE mark before the UTF-16LE bytes is the only hint, since no charset is declared.
        QTest::newRow("UTF-16 by its byte order mark alone") << "\xFF\xFE" + le << QByteArray("text/plain");
        // An unknown charset falls back to UTF-8.
        QTest::newRow("unknown charset read as UTF-8") << date.toUtf8() << QByteArray("text/plain; charset=x-none");
    }
    void versionFileEncodings()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QuillonTest::ScriptedServer server;
        QuillonTest::ScriptedAnswer answer;
        answer.body = body;
        answer.contentType = contentType;
        server.enqueue(answer);
        // Forced on for this call and reset to std::nullopt afterwards, with the update origin
        // cleared before either check.
        Quillon::ForceNetworkState(true);
        Quillon::SetUpdateOrigin(server.baseUrl());
        const auto verdict = Quillon::FetchUpdateVerdict(u"1405/02/23"_qs);
        Quillon::SetUpdateOrigin(QString());
        Quillon::ForceNetworkState(std::nullopt);
        QCOMPARE(verdict, Quillon::UpdateVerdict::Newer);
    }

    void nothingHappensWithoutNetwork()
    {
        SandboxSession s;
        s.sandbox.setPublishedBuild("1499/01/01");
        // With the network forced off, the verdict is NoNetwork and the sandbox records no request
        // at all.
        Quillon::ForceNetworkState(false);
        QCOMPARE(Quillon::FetchUpdateVerdict(u"1405/02/23"_qs), Quillon::UpdateVerdict::NoNetwork);
        QCOMPARE(s.sandbox.requests().size(), size_t(0));
        Quillon::ForceNetworkState(std::nullopt);
    }

    void missingVersionFileMeansNoUpdate()
    {
        // A server that has no version file: 404 with a body that would otherwise be newer.
        httplib::Server server;
        // Each connection serves one request, so stopping the server does not wait on an idle
        // kept-alive connection.
        server.set_keep_alive_max_count(1);
        // Every unserved path gets a 404 whose body is a later date; a NotServed verdict shows the
        // status is checked before the body.
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            res.set_content("1499/01/01", "text/plain");
        });
        // Binds a free port on the loopback address.
        const int port = server.bind_to_any_port("127.0.0.1");
        // The server listens on its own thread while this thread fetches.
        std::thread thread([&] { server.listen_after_bind(); });
        QVERIFY(QuillonTest::WaitFor([&] { return server.is_running(); }, 5000));
        Quillon::SetUpdateOrigin(u"http://127.0.0.1:"_qs + QString::number(port));
        const auto verdict = Quillon::FetchUpdateVerdict(u"1405/02/23"_qs);
        // Origin reset, stop and join come before the check, so a failing QCOMPARE returning early
        // cannot leave a joinable std::thread behind.
        Quillon::SetUpdateOrigin(QString());
        server.stop();
        thread.join();
        QCOMPARE(verdict, Quillon::UpdateVerdict::NotServed);
    }

    void unreachableVersionServerIsAnError()
    {
        // Nothing is expected to listen on port 1 of the loopback address, so the fetch throws
        // QuillonError.
        Quillon::SetUpdateOrigin(u"http://127.0.0.1:1"_qs);
        QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, Quillon::FetchUpdateVerdict(u"1405/01/01"_qs, 2000));
        Quillon::SetUpdateOrigin(QString());
    }

    void versionFileAddress()
    {
        // The origin's trailing slash is not doubled when the fixed path is appended.
        Quillon::SetUpdateOrigin(u"http://files.example:8080/"_qs);
        QCOMPARE(Quillon::VersionFileUrl(), u"http://files.example:8080/app/Halvora/Quillon/version.txt"_qs);
        Quillon::SetUpdateOrigin(QString());
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
