// Digits-only boxes, amount boxes and the amount conversions, driven through real QLineEdits
// with key events, pastes and program assignments.
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>

#include "app/widgets/AmountEntry.h"
#include "service/QuillonError.h"

namespace {

// Ways text can reach a box; perform applies each one to a QLineEdit.
enum class Act {
    Type,      // ASCII keys typed one by one
    TypeText,  // one key event carrying non-ASCII text (a Persian keyboard layout)
    Paste,     // clipboard text pasted with Ctrl+V
    Backspace,
    Delete,
    Set,       // the program assigns the text
};

void perform(QLineEdit* edit, Act act, const QString& payload)
{
    switch (act) {
    case Act::Type:
        QTest::keyClicks(edit, payload);
        break;
    case Act::TypeText:
        // One key event with Key_unknown and the text attached, so the box receives characters no
        // ASCII key code stands for.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, payload, Qt::NoModifier);
        break;
    case Act::Paste:
        // Overwrites the system clipboard; the paste then goes through the line edit's own Ctrl+V
        // handling at the caret.
        QGuiApplication::clipboard()->setText(payload);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Act::Backspace:
        QTest::keyClick(edit, Qt::Key_Backspace);
        break;
    case Act::Delete:
        QTest::keyClick(edit, Qt::Key_Delete);
        break;
    case Act::Set:
        // Bypasses key handling entirely; the box's filter still has to act, as the "program text"
        // rows require.
        edit->setText(payload);
        break;
    }
}

const QChar kNbsp(0x00A0);

// For example nb("1_234_567") gives 1, 234 and 567 joined by U+00A0.
QString nb(const char* text)
{
    // Test texts use "_" for the no-break space.
    return QString::fromUtf8(text).replace(u'_', kNbsp);
}

// Builds expected texts around separators that are hard to write in source, e.g. join({"1", "234",
// "567"}, ".") gives "1.234.567".
QString join(std::initializer_list<const char*> parts, const QString& separator)
{
    QStringList list;
    for (const char* part : parts)
        list << QString::fromUtf8(part);
    return list.join(separator);
}

} // namespace

// Lets Act be a QTest data column and a QFETCH value.
Q_DECLARE_METATYPE(Act)

class TestAmounts : public QObject {
    Q_OBJECT

    QLocale m_savedLocale;

    // A box wired as a page wires it, holding text with the caret at caret.
    static void prepare(QLineEdit& edit, const QString& text, int caret)
    {
        edit.setText(text);
        edit.setCursorPosition(caret);
        // A row whose start the box would rewrite fails here, before the action, so a failure
        // points at the starting text rather than at the action.
        QCOMPARE(edit.text(), text); // the starting text is already in its filtered form
    }

    static void addBoxColumns()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("text");
        // caretAfter is the cursor position expected once the action has been applied.
        QTest::addColumn<int>("caretAfter");
    }

    static void checkBox(void (*make)(QLineEdit*))
    {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(Act, act);
        QFETCH(QString, payload);
        QFETCH(QString, text);
        QFETCH(int, caretAfter);

        QLineEdit edit;
        make(&edit);
        edit.show();
        prepare(edit, start, caret);
        perform(&edit, act, payload);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.cursorPosition(), caretAfter);
        // A filter that rewrites the text must not leave part of it selected, or the next
        // keystroke would replace it.
        QVERIFY(!edit.hasSelectedText());
    }

private slots:
    void init()
    {
        // The default locale is saved and forced to en_US so commas group the data rows; cleanup
        // restores it even after a failing row, since priceBoxLocale and stringToPrice change it.
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(m_savedLocale); }

    void numberBox_data()
    {
        addBoxColumns();
        const QString persian5 = QString::fromUtf8("۵");
        const QString arabic5 = QString::fromUtf8("٥");
        QTest::newRow("letter mid-text") << "12345" << 2 << Act::Type << "a" << "12345" << 2;
        // A digit typed at caret 2 goes in there: "12345" becomes "129345" and the caret moves
        // from 2 to 3.
        QTest::newRow("digit mid-text") << "12345" << 2 << Act::Type << "9" << "129345" << 3;
        // Only ASCII digits are kept; the Persian and Arabic-Indic fives are dropped and the caret
        // stays put.
        QTest::newRow("Persian digit dropped") << "0912" << 4 << Act::TypeText << persian5 << "0912" << 4;
        QTest::newRow("Arabic-Indic digit dropped") << "0912" << 1 << Act::TypeText << arabic5 << "0912" << 1;
        QTest::newRow("paste with dashes into empty")
            << "" << 0 << Act::Paste << "0912-345 67-89" << "09123456789" << 11;
        // "2-3 4" pasted at caret 1 of "11" adds the digits 234: "1" + "234" + "1" = "12341",
        // caret 1 + 3 = 4.
        QTest::newRow("paste with dashes mid-text") << "11" << 1 << Act::Paste << "2-3 4" << "12341" << 4;
        QTest::newRow("program text") << "" << 0 << Act::Set << "(0912) 345" << "0912345" << 7;
        // Assigned text replaces the old digits rather than merging with them: "55" plus "abc"
        // gives an empty box.
        QTest::newRow("program text without digits") << "55" << 2 << Act::Set << "abc" << "" << 0;
    }
    void numberBox() { checkBox(&Quillon::MakeNumberBox); }

    void priceBox_data()
    {
        addBoxColumns();
        // In a price box a typed blank stands for "000": "12 " becomes 12000, shown as "12,000"
        // with the caret at the end, 6; "5  " gives 5,000,000.
        QTest::newRow("12 then blank") << "" << 0 << Act::Type << "12 " << "12,000" << 6;
        QTest::newRow("5 and two blanks") << "" << 0 << Act::Type << "5  " << "5,000,000" << 9;
        // The caret follows the digits, not the characters: after typing 5 at the end of "1,234"
        // it sits after the fifth digit of "12,345", at 6.
        QTest::newRow("digit at end regroups") << "1,234" << 5 << Act::Type << "5" << "12,345" << 6;
        // Typing 1 before "234" gives "1,234", and the caret lands at 2, after the separator that
        // follows the one digit before it.
        QTest::newRow("digit at start") << "234" << 0 << Act::Type << "1" << "1,234" << 2;
        // A blank at caret 1 of "1,234" inserts three zeros after the 1: 1000234, "1,000,234",
        // caret 5 after "1,000".
        QTest::newRow("blank mid-text") << "1,234" << 1 << Act::Type << " " << "1,000,234" << 5;
        QTest::newRow("letter mid-text") << "1,234" << 3 << Act::Type << "x" << "1,234" << 3;
        // Backspace right after a separator removes nothing and leaves the caret in place,
        // including after the second separator of "12,345,678".
        QTest::newRow("backspace after separator") << "1,234" << 2 << Act::Backspace << "" << "1,234" << 2;
        QTest::newRow("backspace after second separator")
            << "12,345,678" << 7 << Act::Backspace << "" << "12,345,678" << 7;
        // Backspace at caret 5 of "12,345" deletes the 4: 1235 becomes "1,235" and the caret sits
        // after "1,23", at 4.
        QTest::newRow("backspace after digit") << "12,345" << 5 << Act::Backspace << "" << "1,235" << 4;
        // Delete just before a separator removes nothing but steps the caret over it, from 1 to 2.
        QTest::newRow("delete before separator") << "1,234" << 1 << Act::Delete << "" << "1,234" << 2;
        QTest::newRow("deleting the last digit empties") << "7" << 1 << Act::Backspace << "" << "" << 0;
        // Leading zeros are dropped, but an all-zero entry stays a single "0".
        QTest::newRow("leading zeros vanish") << "" << 0 << Act::Type << "0007" << "7" << 1;
        QTest::newRow("zeros give 0") << "" << 0 << Act::Type << "000" << "0" << 1;
        QTest::newRow("letters only") << "" << 0 << Act::Set << "abc" << "" << 0;
        // Text with no digit at all leaves the box empty.
        QTest::newRow("separators only") << "" << 0 << Act::Paste << ",,.," << "" << 0;
        QTest::newRow("paste grouped amount") << "" << 0 << Act::Paste << "1,234,567" << "1,234,567" << 9;
        // The blank inside a paste also means "000": "1 5" becomes 10005, shown as "10,005".
        QTest::newRow("paste with blank") << "" << 0 << Act::Paste << "1 5" << "10,005" << 6;
        // Nine digits and eight blanks give 9 + 8 * 3 = 33 digits, eleven groups with ten
        // separators, 43 characters; past 18 digits the text must stay exact digit for digit.
        QTest::newRow("more than 18 digits stay exact")
            << "" << 0 << Act::Type << "9 8 7 6 5 4 3 2 1" << "900,080,007,000,600,050,004,000,300,020,001"
            << 43;
    }
    void priceBox() { checkBox(&Quillon::MakePriceBox); }

    // Another thousands separator: the box groups with it, and the separator is never read
    // back as anything but a separator.
    void priceBoxLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("de_DE dot") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral(".");
        QTest::newRow("fa_IR Arabic thousands separator")
            << QLocale(QLocale::Persian, QLocale::Iran) << QString(QChar(0x066C));
        QTest::newRow("sv_SE no-break space") << QLocale(QLocale::Swedish, QLocale::Sweden) << QString(kNbsp);
        QTest::newRow("de_CH apostrophe")
            << QLocale(QLocale::German, QLocale::Switzerland) << QString(QChar(0x2019));
    }
    void priceBoxLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        QLocale::setDefault(locale);
        // Confirms Qt's locale data yields the expected separator first, so a row fails here if
        // that data differs, before the box is tested.
        QCOMPARE(QLocale().groupSeparator(), separator);
        const QString twelveThousand = QStringLiteral("12") + separator + QStringLiteral("000");

        QLineEdit edit;
        Quillon::MakePriceBox(&edit);
        edit.show();
        // "12 " gives "12", the separator and "000"; the caret is 6 because each of these
        // separators is one character.
        QTest::keyClicks(&edit, QStringLiteral("12 "));
        QCOMPARE(edit.text(), twelveThousand);
        QCOMPARE(edit.cursorPosition(), 6);

        edit.setCursorPosition(3); // just after the separator
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), twelveThousand);
        QCOMPARE(edit.cursorPosition(), 3);

        // Typing 4 right after the separator of "12.000" (for the dot case) makes 124000,
        // regrouped as "124", separator, "000".
        QTest::keyClicks(&edit, QStringLiteral("4"));
        QCOMPARE(edit.text(), QStringLiteral("124") + separator + QStringLiteral("000"));

        // Text grouped with commas is regrouped with the user's separator.
        edit.setText(QStringLiteral("1,234,567"));
        QCOMPARE(edit.text(), join({"1", "234", "567"}, separator));
        // PriceToString strips the grouping back to digits and StringToPrice groups them again for
        // the current locale, so the round trip returns the box's text.
        QCOMPARE(TLib::PriceToString(edit.text()), QStringLiteral("1234567"));
        QCOMPARE(TLib::StringToPrice(QStringLiteral("1234567")), edit.text());
    }

    // A user separator that is the blank itself would come back as "000" at the next
    // keystroke; the no-break space stands in for it.
    void blankSeparator()
    {
        // A plain blank as separator is replaced by U+00A0, while U+00A0 and the comma come back
        // unchanged.
        const QString separator = Quillon::AmountSeparatorFor(QStringLiteral(" "));
        QCOMPARE(separator, QString(kNbsp));
        QCOMPARE(Quillon::AmountSeparatorFor(QString(kNbsp)), QString(kNbsp));
        QCOMPARE(Quillon::AmountSeparatorFor(QStringLiteral(",")), QStringLiteral(","));

        const QString grouped = Quillon::GroupDigits(u"1234567", separator);
        QCOMPARE(grouped, nb("1_234_567"));
        // Regrouping its own text is a fixed point, the caret included.
        const auto again = Quillon::FilterPriceText(grouped, 2, separator);
        QCOMPARE(again.text, grouped);
        QCOMPARE(again.caret, 2);
        // A blank the user types still means "000".
        const auto typed = Quillon::FilterPriceText(grouped + QStringLiteral(" "), 10, separator);
        QCOMPARE(typed.text, nb("1_234_567_000"));
        QCOMPARE(typed.caret, 13);
    }

    void stringToPrice_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: the conversion error
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale fa(QLocale::Persian, QLocale::Iran);
        const QString faSep(QChar(0x066C));
        const QString faDecimal(QChar(0x066B));

        QTest::newRow("grouped") << us << "1234567" << "1,234,567";
        QTest::newRow("three digits") << us << "999" << "999";
        QTest::newRow("zero") << us << "0" << "0";
        QTest::newRow("leading zeros") << us << "000123" << "123";
        QTest::newRow("negative") << us << "-1234567" << "-1,234,567";
        QTest::newRow("plus sign") << us << "+7" << "7";
        QTest::newRow("surrounding blanks") << us << " 42 " << "42";
        // Fractions round half away from zero: 2.4999 gives 2, 1234.51 gives 1,235, 2.5 gives 3
        // and -2.5 gives -3.
        QTest::newRow("fraction down") << us << "2.4999" << "2";
        QTest::newRow("fraction up") << us << "1234.51" << "1,235";
        QTest::newRow("half away from zero") << us << "2.5" << "3";
        QTest::newRow("negative half away from zero") << us << "-2.5" << "-3";
        QTest::newRow("half of zero") << us << "0.5" << "1";
        // -0.4 rounds to zero and must come out as "0", not "-0".
        QTest::newRow("negative rounding to zero has no sign") << us << "-0.4" << "0";
        // The carry from rounding can add a digit and a group: 999999.5 becomes 1,000,000.
        QTest::newRow("carry through nines") << us << "999999.5" << "1,000,000";
        QTest::newRow("leading point") << us << ".5" << "1";
        QTest::newRow("trailing point") << us << "5." << "5";
        // Exponents are applied before rounding: 12.5E1 is 125, 1.5e-1 is 0.15 and gives 0, 5e-1
        // is 0.5 and gives 1.
        QTest::newRow("exponent") << us << "1e3" << "1,000";
        QTest::newRow("fraction with exponent") << us << "12.5E1" << "125";
        QTest::newRow("negative exponent") << us << "1.5e-1" << "0";
        QTest::newRow("negative exponent rounds up") << us << "5e-1" << "1";
        // An extremely small value rounds to 0, while 1e400 and a huge positive exponent are
        // conversion errors.
        QTest::newRow("tiny") << us << "1e-999999999999" << "0";
        QTest::newRow("18 digits exact") << us << "123456789012345678" << "123,456,789,012,345,678";
        // Eighteen nines and a half carry into a nineteenth digit, so the rounding must not lose
        // precision at that size.
        QTest::newRow("18 nines and a half")
            << us << "999999999999999999.5" << "1,000,000,000,000,000,000";
        QTest::newRow("empty") << us << "" << "";
        QTest::newRow("blank") << us << "  " << "";
        QTest::newRow("letters") << us << "abc" << "";
        // The input must be an ungrouped number; a comma under en_US makes it an error.
        QTest::newRow("grouped text is not a number") << us << "1,234" << "";
        QTest::newRow("sign alone") << us << "-" << "";
        QTest::newRow("point alone") << us << "." << "";
        QTest::newRow("two signs") << us << "--1" << "";
        QTest::newRow("two points") << us << "1.2.3" << "";
        QTest::newRow("exponent without digits") << us << "1e" << "";
        QTest::newRow("trailing letter") << us << "12a" << "";
        QTest::newRow("Persian digits") << us << QString::fromUtf8("۱۲۳") << "";
        QTest::newRow("out of range") << us << "1e400" << "";
        QTest::newRow("huge exponent") << us << "1e99999999999999999999" << "";

        QTest::newRow("de grouped") << de << "1234567" << "1.234.567";
        QTest::newRow("de comma decimal") << de << "2,5" << "3";
        // The decimal mark follows the locale: under de_DE "2,5" rounds to 3 and "2.5" is an
        // error.
        QTest::newRow("de point is not decimal") << de << "2.5" << "";
        QTest::newRow("fa grouped") << fa << "1234567" << join({"1", "234", "567"}, faSep);
        QTest::newRow("fa decimal") << fa << join({"1234", "5"}, faDecimal) << join({"1", "235"}, faSep);
        QTest::newRow("fa negative") << fa << "-1234" << join({"-1", "234"}, faSep);
        // The locale's own minus sign is accepted, and the result is still written with "-".
        QTest::newRow("fa locale minus") << fa << fa.negativeSign() + QStringLiteral("1234")
                                         << join({"-1", "234"}, faSep);
    }
    void stringToPrice()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        // An empty expected value means the call must throw QuillonError with a non-empty message;
        // returning any text fails the row through QFAIL.
        if (expected.isEmpty()) {
            try {
                const QString result = TLib::StringToPrice(input);
                QFAIL(qPrintable(QStringLiteral("no conversion error, got ") + result));
            } catch (const Quillon::QuillonError& e) {
                QVERIFY(!e.message().isEmpty());
            }
        } else {
            QCOMPARE(TLib::StringToPrice(input), expected);
        }
    }

    void priceToString_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Every character but the ASCII digits is dropped, the sign and the decimal point
        // included: "-12.50" gives "1250" and "۱۲3" gives "3".
        QTest::newRow("commas") << "1,234,567" << "1234567";
        QTest::newRow("dots") << "1.234.567" << "1234567";
        QTest::newRow("Arabic separator") << QString::fromUtf8("1٬234٬567") << "1234567";
        QTest::newRow("no-break spaces") << nb("1_234_567") << "1234567";
        QTest::newRow("sign and decimals") << "-12.50" << "1250";
        QTest::newRow("Persian digits dropped") << QString::fromUtf8("۱۲3") << "3";
        QTest::newRow("no digits") << "abc, -" << "";
        QTest::newRow("empty") << "" << "";
    }
    void priceToString()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TLib::PriceToString(input), expected);
    }

    // The filters are called with the box itself, as a page's change handler calls them, and a
    // keystroke that leaves the text as typed keeps the box's undo history.
    void directCallsAndUndo()
    {
        QLineEdit edit;
        edit.show();
        edit.setText(QStringLiteral("12a34"));
        edit.setCursorPosition(3);
        // Called as a change handler would call it: removing the "a" before caret 3 of "12a34"
        // leaves "1234" with the caret at 2.
        TLib::NumberEdit(&edit);
        QCOMPARE(edit.text(), QStringLiteral("1234"));
        QCOMPARE(edit.cursorPosition(), 2);

        QLineEdit amount;
        Quillon::MakePriceBox(&amount);
        amount.show();
        QTest::keyClicks(&amount, QStringLiteral("12"));
        QCOMPARE(amount.text(), QStringLiteral("12"));
        // "12" was kept as typed, so the undo history is intact and Ctrl+Z must take back at least
        // the last keystroke.
        QTest::keyClick(&amount, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(amount.text().size() < 2);
    }
};

// Q_OBJECT sits in this .cpp, so the moc output is included below for the test class to link.
QTEST_MAIN(TestAmounts)
#include "tst_amounts.moc"
