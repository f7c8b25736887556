// The token store: per-user settings that never fail to read, private to their owner, and the
// keyed transformation that scrambles the refresh token.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "service/QuillonError.h"
#include "service/TokenStore.h"

namespace {
// Points the per-user settings at a fresh folder for one test.
struct SettingsHome {
    QTemporaryDir dir;
    SettingsHome() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    QString file() const { return dir.path() + u"/Nurvexa/Halvora.conf"_qs; }
};
}

class TestTokenStore : public QObject {
    Q_OBJECT
private slots:
    void missingStoreReadsEmpty();
    void saveReadAndLogOut();
    void valueOfAnotherTypeReadsEmpty();
    void saveOverDamagedFile();
    void failedWritePropagates();
    void codeKnownValues_data();
    void codeKnownValues();
    void asciiRoundTripsAndKeepsBands();
};

void TestTokenStore::missingStoreReadsEmpty()
{
    SettingsHome home;
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
    QVERIFY(!QFile::exists(home.file()));   // reading creates nothing
}

void TestTokenStore::saveReadAndLogOut()
{
    SettingsHome home;
    const QString token = u"eyJhbGciOi.JIUzI1NiJ9-_x"_qs;
    TLib::SaveSetting(u"token"_qs, TLib::Code(token));
    QCOMPARE(TLib::Decode(TLib::GetSetting(u"token"_qs)), token);
    QCOMPARE(QFile::permissions(home.file()) & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    TLib::SaveSetting(u"token"_qs, QString());   // log-out empties the value, keeps it
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
    QSettings raw(home.file(), QSettings::IniFormat);
    QVERIFY(raw.contains(u"token"_qs));
    QCOMPARE(QFile::permissions(home.file()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestTokenStore::valueOfAnotherTypeReadsEmpty()
{
    SettingsHome home;
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, u"Nurvexa"_qs, u"Halvora"_qs);
        s.setValue(u"token"_qs, QStringList{u"a"_qs, u"b"_qs});
    }
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());

    QFile f(home.file());   // a damaged file reads as "no token"
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x00\xff[[[=\n", 7);
    f.close();
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
}

void TestTokenStore::saveOverDamagedFile()
{
    SettingsHome home;
    QDir().mkpath(home.dir.path() + u"/Nurvexa"_qs);
    QFile f(home.file());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General\ntoken\n");   // a section without its bracket, a line without "="
    f.close();
    // Checked on a copy: QSettings keeps a file it has read in memory, and the save must be the
    // first to read the damaged file.
    const QString copy = home.dir.path() + u"/copy.conf"_qs;
    QVERIFY(QFile::copy(home.file(), copy));
    QCOMPARE(QSettings(copy, QSettings::IniFormat).status(), QSettings::FormatError);

    // The first save replaces the damaged file and counts as done; reading works again.
    TLib::SaveSetting(u"token"_qs, u"abc"_qs);
    QCOMPARE(TLib::GetSetting(u"token"_qs), u"abc"_qs);
    TLib::SaveSetting(u"token"_qs, u"def"_qs);
    QCOMPARE(TLib::GetSetting(u"token"_qs), u"def"_qs);
}

void TestTokenStore::failedWritePropagates()
{
    SettingsHome home;
    QFile blocker(home.dir.path() + u"/Nurvexa"_qs);   // a file where the folder must go
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(QuillonError, TLib::SaveSetting(u"token"_qs, u"x"_qs));
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
}

void TestTokenStore::codeKnownValues_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Key "kobultas": 'k' = 107, so a letter is XORed with 107 & 63 = 43, a digit with 107 & 31 = 11.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letter") << u"A"_qs << u"j"_qs;
    QTest::newRow("digit") << u"0"_qs << u";"_qs;
    QTest::newRow("controls pass") << u"\t\r\n"_qs << u"\t\r\n"_qs;
    QTest::newRow("key cycles after 8") << u"AAAAAAAAA"_qs << TLib::Code(u"AAAAAAAA"_qs) + u"j"_qs;
    QTest::newRow("high code keeps low byte") << QString(QChar(0x20AC)) << QString(QChar(0xAC ^ (107 & 127)));
    QTest::newRow("persian keeps low byte") << QString(QChar(0x0633)) << QString(QChar(0x33 ^ 43));
}

void TestTokenStore::codeKnownValues()
{
    QFETCH(QString, in);
    QTEST(TLib::Code(in), "out");
}

void TestTokenStore::asciiRoundTripsAndKeepsBands()
{
    QString all;
    for (int c = 0; c < 128; ++c)
        all += QChar(c);
    for (int shift = 0; shift < 8; ++shift) {   // every character at every key position
        const QString s = all.mid(shift) + all.left(shift);
        const QString coded = TLib::Code(s);
        QCOMPARE(coded.size(), s.size());
        QCOMPARE(TLib::Decode(coded), s);
        for (qsizetype i = 0; i < s.size(); ++i) {
            const int c = s[i].unicode(), b = coded[i].unicode();
            const int band = c < 32 ? 0 : c < 64 ? 1 : 2;
            const int bandOut = b < 32 ? 0 : b < 64 ? 1 : 2;
            QCOMPARE(bandOut, band);
            QVERIFY(b < 128);
            if (c < 32)
                QCOMPARE(b, c);
        }
    }
}

QTEST_GUILESS_MAIN(TestTokenStore)
#include "tst_tokenstore.moc"
