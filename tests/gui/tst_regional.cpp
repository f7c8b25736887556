// Regional settings as Iranian shops have them: the test runs with the Persian (Iran) locale as
// the user's own (LANG=fa_IR.UTF-8; under Wine that becomes the Windows user locale, read
// through Windows' own locale functions). Nothing here pins a locale: dates and amounts must
// follow the system's separators, whose thousands separator is not a comma, and typed amounts
// must read back exactly.
#include <QLineEdit>
#include <QtTest>

#include "app/widgets/AmountEntry.h"
#include "calendar/SolarUtl.h"

namespace {

// The date separator of a short date format: its first character that is no letter, quote,
// blank or invisible mark.
QChar separatorOf(const QString& format)
{
    for (QChar c : format)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace() && c.category() != QChar::Other_Format)
            return c;
    return QLatin1Char('/');
}

} // namespace

class TestRegional : public QObject {
    Q_OBJECT
private slots:
    void theSystemLocaleIsPersian()
    {
        const QLocale system = QLocale::system();
        QVERIFY2(system.language() == QLocale::Persian, qPrintable(system.name()));
        QCOMPARE(QLocale().name(), system.name());
        QVERIFY2(system.groupSeparator() != QStringLiteral(","), qPrintable(system.groupSeparator()));
    }

    void amountsUseTheThousandsSeparator_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("one and a half million") << QStringLiteral("1500000") << QStringList{u"1"_qs, u"500"_qs, u"000"_qs};
        QTest::newRow("under a thousand") << QStringLiteral("999") << QStringList{u"999"_qs};
        QTest::newRow("zero") << QStringLiteral("0") << QStringList{u"0"_qs};
    }
    void amountsUseTheThousandsSeparator()
    {
        QFETCH(QString, digits);
        QFETCH(QStringList, groups);
        const QString separator = Quillon::AmountSeparatorFor(QLocale::system().groupSeparator());
        const QString shown = TLib::StringToPrice(digits);
        QCOMPARE(shown, groups.join(separator));
        QCOMPARE(TLib::PriceToString(shown), digits);
    }

    void typedAmountsReadBackExactly()
    {
        QLineEdit box;
        Quillon::MakePriceBox(&box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClicks(&box, QStringLiteral("12345678"));
        const QString separator = Quillon::AmountSeparatorFor(QLocale::system().groupSeparator());
        QCOMPARE(box.text(), QStringList({u"12"_qs, u"345"_qs, u"678"_qs}).join(separator));
        QCOMPARE(TLib::PriceToString(box.text()), QStringLiteral("12345678"));
        // Editing in the middle keeps the digits and regroups them.
        box.setCursorPosition(2);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(TLib::PriceToString(box.text()), QStringLiteral("1345678"));
    }

    void datesUseTheDateSeparator()
    {
        SolarUtl::ResetDateSeparator();
        const QChar separator = separatorOf(QLocale::system().dateFormat(QLocale::ShortFormat));
        QCOMPARE(SolarUtl::DateSeparator(), separator);
        const QString today = SolarUtl::SolarDateString(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        QCOMPARE(today, QStringLiteral("1405") + separator + QStringLiteral("09") + separator + QStringLiteral("21"));
        // A date written with the regional separator reads back.
        QVERIFY(SolarUtl::ParseSolarDate(today).ok);
    }
};

QTEST_MAIN(TestRegional)
#include "tst_regional.moc"
