// The token store: per-user settings that never fail to read, private to their owner, and the
// keyed transformation that scrambles the refresh token.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "ChildProcess.h"
#include "service/QuillonError.h"
#include "service/TokenStore.h"

namespace {
#ifdef Q_OS_WIN
// The per-user settings are the registry key HKCU\Software\Nurvexa\Halvora: each test starts
// and ends without it.
struct SettingsHome {
    SettingsHome() { clear(); }
    ~SettingsHome() { clear(); }
    static QSettings parent() { return QSettings(u"HKEY_CURRENT_USER\\Software\\Nurvexa"_qs, QSettings::NativeFormat); }
    static void clear() { parent().remove(u"Halvora"_qs); }
};
// What Windows' own registry tool reads for a value of the key: "<name> <type> <data>".
QString regQuery(const QString& name)
{
    QByteArray output;
    if (QuillonTest::RunToEnd(u"reg"_qs, {u"query"_qs, u"HKCU\\Software\\Nurvexa\\Halvora"_qs, u"/v"_qs, name}, 30000,
                              &output) < 0)
        return u"<reg did not finish>"_qs;
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.trimmed().startsWith(name + QLatin1Char(' ')))
            return line.simplified();
    return {};
}
#else
// Points the per-user settings at a fresh folder for one test.
struct SettingsHome {
    QTemporaryDir dir;
    SettingsHome() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
    QString file() const { return dir.path() + u"/Nurvexa/Halvora.conf"_qs; }
    bool exists() const { return QFile::exists(file()); }
};
#endif
}

class TestTokenStore : public QObject {
    Q_OBJECT
private slots:
    void missingStoreReadsEmpty();
    void saveReadAndLogOut();
    void valueOfAnotherTypeReadsEmpty();
#ifndef Q_OS_WIN
    // A settings file can be damaged or blocked; the registry key has no such file.
    void saveOverDamagedFile();
    void failedWritePropagates();
#endif
    void codeKnownValues_data();
    void codeKnownValues();
    void asciiRoundTripsAndKeepsBands();
};

void TestTokenStore::missingStoreReadsEmpty()
{
    SettingsHome home;
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
#ifdef Q_OS_WIN
    // Qt opens the user's key for writing, which makes Windows create it empty; no value appears.
    QCOMPARE(regQuery(u"token"_qs), QString());
#else
    QVERIFY(!home.exists());   // reading creates nothing
#endif
}

void TestTokenStore::saveReadAndLogOut()
{
    SettingsHome home;
    const QString token = u"eyJhbGciOi.JIUzI1NiJ9-_x"_qs;
    TLib::SaveSetting(u"token"_qs, TLib::Code(token));
    QCOMPARE(TLib::Decode(TLib::GetSetting(u"token"_qs)), token);
#ifdef Q_OS_WIN
    // The scrambled token is the string value "token" of the user's key, as Windows itself reads it.
    QCOMPARE(regQuery(u"token"_qs), u"token REG_SZ "_qs + TLib::Code(token));
#else
    QCOMPARE(QFile::permissions(home.file()) & 0x7777,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif

    TLib::SaveSetting(u"token"_qs, QString());   // log-out empties the value, keeps it
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
#ifdef Q_OS_WIN
    QCOMPARE(regQuery(u"token"_qs), u"token REG_SZ"_qs);
#else
    QSettings raw(home.file(), QSettings::IniFormat);
    QVERIFY(raw.contains(u"token"_qs));
    QCOMPARE(QFile::permissions(home.file()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
#endif
}

void TestTokenStore::valueOfAnotherTypeReadsEmpty()
{
    SettingsHome home;
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, u"Nurvexa"_qs, u"Halvora"_qs);
        s.setValue(u"token"_qs, QStringList{u"a"_qs, u"b"_qs});
    }
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
#ifdef Q_OS_WIN
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, u"Nurvexa"_qs, u"Halvora"_qs);
        s.setValue(u"token"_qs, 42);   // a DWORD where a string belongs
    }
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
#else
    QFile f(home.file());   // a damaged file reads as "no token"
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("\x00\xff[[[=\n", 7);
    f.close();
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
#endif
}

#ifndef Q_OS_WIN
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
    QVERIFY_THROWS_EXCEPTION(Quillon::QuillonError, TLib::SaveSetting(u"token"_qs, u"x"_qs));
    QCOMPARE(TLib::GetSetting(u"token"_qs), QString());
}

#endif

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
