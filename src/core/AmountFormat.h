#pragma once
// Amounts as text, without widgets: the conversions between an amount's plain digits and its
// grouped display form ("#,##0" with the user's thousands separator), and the text filters that
// the number and amount boxes run as the user types (a blank typed into an amount box stands
// for "000").
//
// Only the ASCII digits 0-9 count as digits. Persian and Arabic-Indic digits are dropped, not
// converted.
//
// The separator is read from QLocale() at every call, so it follows the user's number settings
// (and QLocale::setDefault in tests). A blank separator would be read back as "000" by an amount
// box at the next keystroke, so any U+0020 in the user's separator is replaced by the no-break
// space U+00A0; the box only treats U+0020 as the three-zero shortcut.
#include <QString>
#include <QStringView>

namespace TLib {

// Reads Pstring as a decimal number of the user's number format (optional sign, the user's
// decimal separator, optional exponent, surrounding white space ignored), rounds it to the
// nearest whole number (exactly one half away from zero) and returns it grouped, with "-" in
// front of a negative amount. Exact for any number of digits. Throws QuillonError for text that
// is not such a number (the empty text included) and for a whole part of more than 308 digits.
QString StringToPrice(const QString& Pstring);

// The ASCII digits of Pstring in their order; everything else is dropped.
QString PriceToString(const QString& Pstring);

} // namespace TLib

namespace Quillon {

// A box's text and caret after a filter ran over them.
struct FilteredText {
    QString text;
    int caret = 0;
};

// The thousands separator the amount format uses for the user's separator userSeparator: the
// same text, with any blank U+0020 replaced by the no-break space U+00A0.
QString AmountSeparatorFor(const QString& userSeparator);
// AmountSeparatorFor(QLocale().groupSeparator()).
QString AmountSeparator();

// The whole number spelled by a string of ASCII digits, in the amount format: leading zeros
// dropped ("0" for nothing but zeros or an empty string), groups of three joined by separator.
QString GroupDigits(QStringView digits, const QString& separator);

// The text filters behind the number and amount boxes, on a text and caret position. The caret
// rule: caret + new length - old length, kept within the new text.
FilteredText FilterNumberText(const QString& text, int caret);
FilteredText FilterPriceText(const QString& text, int caret, const QString& separator);
// The caret rule itself: the caret keeps its distance from the end of the text.
int CaretAfterFilter(int caret, qsizetype oldLength, qsizetype newLength);

} // namespace Quillon
