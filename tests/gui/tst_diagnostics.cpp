// The diagnostics archive from the support page's button, read back with libzip: the log files,
// the crash reports (the memory dump only when the box was ticked), about.txt and the settings,
// and none of the secrets the settings hold. A folder that cannot be written ends in a message
// and leaves nothing.
#include "DialogAnswerer.h"
#include "Screens.h"
#include "TestSupport.h"
#include "app/Diagnostics.h"
#include "app/widgets/ActionButton.h"
#include "pages/SupportForm.h"
#include "service/LogFile.h"
#include "service/Logging.h"
#include "service/TokenStore.h"
#include "service/UserSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <map>

using QuillonTest::DialogAnswerer;

namespace {

// Each of these four values is stored in the settings by initTestCase. The archive test then
// searches every entry's text for each one, and for the encoded token, and fails if any of them
// appears.
const QString kRefreshToken = u"refresh-9f8e7d6c5b4a"_qs;
const QString kAcceptCode = u"654321"_qs;
const QString kPassword = u"hunter2-secret"_qs;
const QString kMobile = u"09121000017"_qs;

// Every entry of the archive at path with its bytes; empty when it does not open.
std::map<QString, QByteArray> readArchive(const QString& path)
{
    // Keys sit in a std::map, so iterating visits entries in QString order, which names() and the
    // sorted expected list rely on.
    std::map<QString, QByteArray> entries;
    int error = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks when opening, so a malformed archive
    // gives null here. The empty map that results then fails the name comparison instead of
    // crashing the test.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return entries;
    // An entry whose stat fails is skipped. If two entries shared a name, only the last one's
    // bytes would be kept, because map assignment overwrites.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        // The buffer is sized from the stat's size and filled with zeros. If the entry cannot be
        // opened or reads short, the missing bytes stay zero and the array does not shrink.
        QByteArray data(qsizetype(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        entries[QString::fromUtf8(stat.name)] = data;
    }
    zip_close(archive);
    return entries;
}

// Names come out in the map's sorted order. The result can therefore be compared directly with a
// list sorted by QStringList::sort.
QStringList names(const std::map<QString, QByteArray>& entries)
{
    QStringList list;
    for (const auto& [name, data] : entries)
        list << name;
    return list;
}

// QVERIFY inside a void helper only returns from the helper when it fails, and the calling test
// goes on. The QFile closes when it is destroyed, which writes the bytes out before the archive is
// built.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT
    QuillonTest::TempSettingsHome m_home;
    // InstallLogFile writes its log here, and the hand-written crash files go here too. The
    // archive's logs/ and crashes/ entries are read from this folder.
    QTemporaryDir m_logs;
    // The archives the tests write go here. The unwritable case points into a subfolder of it that
    // is never created.
    QTemporaryDir m_out;

private slots:
    void initTestCase()
    {
        // The log file must be installed before the qCInfo line, so that the line reaches
        // logs/quillon.log, which the archive test checks.
        QVERIFY(Quillon::InstallLogFile(m_logs.path()));
        qCInfo(lcSession) << "a line of the session";
        // The crash report text and its memory dump share one stem. The archive includes the .txt
        // always and the .dmp only when the dump box is ticked.
        writeFile(m_logs.filePath(u"crash-20261201-101010-42.txt"_qs), "Quillon crash report\nsignal: 11 (SIGSEGV)\n");
        writeFile(m_logs.filePath(u"crash-20261201-101010-42.dmp"_qs), "MDMP dump with memory");
        // Secrets under the keys the program stores them, and ordinary settings beside them.
        TLib::SaveSetting(u"token"_qs, TLib::Code(kRefreshToken));
        // lastMobile is expected back masked. The other secret values must be absent from every
        // entry.
        Quillon::WriteSettings(
            {{u"update/failedVersionText"_qs, u"1405/09/01"_qs},
             {Quillon::UserSettingsGroup(u"shop user"_qs) + u"/exportFolder"_qs, u"/home/shop/out"_qs},
             {u"users/acceptCode"_qs, kAcceptCode},
             {u"proxy/Password"_qs, kPassword},
             {u"lastMobile"_qs, kMobile}});
    }
    // Runs once after all tests and removes the log file installed in initTestCase.
    void cleanupTestCase() { Quillon::RemoveLogFile(); }

    // The secret rows vary the letter case and place the key word after group prefixes or inside
    // longer names. The plain rows include keys inside a users/x group.
    void secretKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("secret");
        for (const char* key : {"token", "Token", "users/x/refreshToken", "acceptCode", "a/ActiveCode",
                                "proxy/password", "apiKey", "Authorization", "signing/secret", "pinNumber"})
            QTest::newRow(key) << QString::fromLatin1(key) << true;
        for (const char* key : {"update/failedVersionText", "users/x/exportFolder", "users/x/lists/orders/columnOrder",
                                "diagnostics/crashOffered"})
            QTest::newRow(key) << QString::fromLatin1(key) << false;
    }
    void secretKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, secret);
        QCOMPARE(Quillon::IsSecretSettingKey(key), secret);
    }

    void archiveFromTheSupportPage_data()
    {
        QTest::addColumn<bool>("withDump");
        QTest::newRow("without the memory dump") << false;
        QTest::newRow("with the memory dump") << true;
    }
    void archiveFromTheSupportPage()
    {
        QFETCH(bool, withDump);
        const QString target = m_out.filePath(withDump ? u"with.zip"_qs : u"without.zip"_qs);
        // The picker returns the target only when the suggested start path ends in .zip. Any other
        // start gives an empty path, no archive is written, and the entry comparison below fails.
        Quillon::SetDiagnosticsPathPicker([&](const QString& start) {
            // Offered in the user's documents, as a zip.
            return start.endsWith(u".zip"_qs) ? target : QString();
        });
        TSupportForm page;
        page.show();
        QCOMPARE(page.DiagnosticsButton->text(), u"ذخیره گزارش فنی"_qs);
        bool boxShown = false;
        DialogAnswerer answerer;
        // Answers are used in queue order. First the diagnostics dialog: its handler records
        // whether the dump box is visible and unchecked by default, ticks it per row, and the
        // dialog is closed with bitbtn1. Then the message that follows the save is closed with
        // Enter.
        answerer.answer(u"bitbtn1"_qs, [&](QWidget* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(u"DumpCheck"_qs);
            boxShown = box && box->isVisibleTo(dialog) && !box->isChecked();
            if (box)
                box->setChecked(withDump);
            if (withDump)
                QuillonTest::SaveScreen(dialog, u"diagnostics-dialog"_qs);
        });
        answerer.answer(u"Enter"_qs);
        QTest::mouseClick(page.DiagnosticsButton, Qt::LeftButton);
        // Polls until both queued answers are used. unexpected() counts dialogs that arrived with
        // no answer queued for them.
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY(boxShown);
        // Index 1 is the second dialog answered, the message shown after saving.
        QCOMPARE(answerer.answered().at(1).kind, u"Information"_qs);
        QVERIFY(answerer.answered().at(1).text.contains(u"گزارش فنی"_qs));

        const std::map<QString, QByteArray> entries = readArchive(target);
        // The dump entry is added only in the withDump row. The list is sorted because names()
        // returns entries in the map's sorted order.
        QStringList expected = {u"about.txt"_qs, u"crashes/crash-20261201-101010-42.txt"_qs, u"logs/quillon.log"_qs,
                                u"settings.txt"_qs};
        if (withDump)
            expected << u"crashes/crash-20261201-101010-42.dmp"_qs;
        expected.sort();
        QCOMPARE(names(entries), expected);
        QVERIFY(entries.at(u"logs/quillon.log"_qs).contains("a line of the session"));

        const QString about = QString::fromUtf8(entries.at(u"about.txt"_qs));
        // Each label must appear in about.txt. The whole text goes into the failure message so a
        // missing part can be seen.
        for (const QString& part : {u"release: Quillon "_qs, u"build date: "_qs, u"system: "_qs, u"Qt: 6."_qs,
                                    u"screen 1: "_qs, u"system locale: "_qs, u"program locale: "_qs})
            QVERIFY2(about.contains(part), qPrintable(about));
        const QString settings = QString::fromUtf8(entries.at(u"settings.txt"_qs));
        QVERIFY2(settings.contains(u"update/failedVersionText = 1405/09/01"_qs), qPrintable(settings));
        QVERIFY(settings.contains(u"/exportFolder = /home/shop/out"_qs));
        // An 11-character value comes back as seven stars followed by its last four characters.
        QVERIFY(settings.contains(u"lastMobile = *******0017"_qs));

        // Every entry is decoded and searched, so a secret that leaks into the log, about.txt or a
        // crash report fails too, not only one in settings.txt.
        for (const auto& [name, data] : entries) {
            const QString text = QString::fromUtf8(data);
            for (const QString& secret : {kRefreshToken, TLib::Code(kRefreshToken), kAcceptCode, kPassword, kMobile})
                QVERIFY2(!text.contains(secret), qPrintable(name + u": "_qs + secret));
        }
        // Kept for a look: build/test/test-output/diagnostics/.
        const QString kept =
            QuillonTest::OutputDir(u"diagnostics"_qs) + QLatin1Char('/') + QFileInfo(target).fileName();
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        QFile::remove(kept);
        QFile::copy(target, kept);
    }

    void unwritableFolderEndsInAMessage()
    {
        // missing/folder is never created under m_out, so writing the archive there fails.
        const QString target = m_out.filePath(u"missing/folder/report.zip"_qs);
        Quillon::SetDiagnosticsPathPicker([&](const QString&) { return target; });
        DialogAnswerer answerer;
        // bitbtn1 confirms the diagnostics dialog, and Enter closes the error message that
        // follows.
        answerer.answer(u"bitbtn1"_qs).answer(u"Enter"_qs);
        TSupportForm page;
        // Triggering the action runs the same path as the button, without the page being shown.
        page.aSaveDiagnostics->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.answered().at(1).kind, u"Error"_qs);
        QVERIFY(answerer.answered().at(1).text.contains(u"report.zip"_qs));
        // A failed save must leave no file, not even a partial one, at the target.
        QVERIFY(!QFile::exists(target));
    }

    void crashNoticeOffersTheArchive()
    {
        // A crash report not offered before: one question; "yes" leads to the archive's dialog.
        writeFile(m_logs.filePath(u"crash-20261202-080000-7.txt"_qs), "Quillon crash report\n");
        // The question is answered with the yes button and saved as a screenshot. The diagnostics
        // dialog it leads to is then closed with bitbtn2.
        DialogAnswerer answerer;
        answerer.answer(u"بلي"_qs, [](QWidget* d) { QuillonTest::SaveScreen(d, u"crash-notice"_qs); })
            .answer(u"bitbtn2"_qs);
        // True here because a report not yet offered exists. The second call below must return
        // false with no dialog, since this report has now been offered.
        QVERIFY(Quillon::OfferCrashReportAtStart(nullptr));
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(answerer.answered().size(), 2);
        QCOMPARE(answerer.answered().at(0).message, Quillon::CrashNoticeText());
        QCOMPARE(answerer.answered().at(1).title, u"ذخیره گزارش فنی"_qs);
        QVERIFY(!Quillon::OfferCrashReportAtStart(nullptr));
    }

    void cancelSavesNothing()
    {
        // Counts calls to the picker. Cancelling the diagnostics dialog with bitbtn2 must end
        // before any path is asked for, so the count stays zero.
        int asked = 0;
        Quillon::SetDiagnosticsPathPicker([&](const QString&) {
            ++asked;
            return QString();
        });
        DialogAnswerer answerer;
        answerer.answer(u"bitbtn2"_qs);
        TSupportForm page;
        page.aSaveDiagnostics->trigger();
        QTRY_VERIFY(answerer.idle());
        QCOMPARE(asked, 0);
        // Clears the picker so that no later code calls this lambda, which captures a local that
        // goes out of scope.
        Quillon::SetDiagnosticsPathPicker({});
    }
};

QTEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
