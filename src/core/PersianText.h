#pragma once
// Persian text as the program compares and prints it: the Persian and Arabic forms of kaf and
// yeh, and the three sets of digits (ASCII, Persian U+06F0..U+06F9, Arabic-Indic
// U+0660..U+0669). Keyboards, the service and older data mix the forms, so searching and
// sorting fold them together; paper prints Persian digits.
#include <QChar>
#include <QString>

namespace Quillon {

// A Persian or Arabic-Indic digit as its ASCII digit; any other character unchanged.
QChar WesternDigit(QChar c);

// Arabic kaf (U+0643) as Persian kaf (U+06A9); Arabic yeh (U+064A) and alef maksura (U+0649) as
// Persian yeh (U+06CC); any other character unchanged.
QChar PersianLetter(QChar c);

// The opposite direction, wider: Persian and swash kaf (U+06A9, U+06AA) as Arabic kaf; Persian
// yeh, alef maksura and yeh U+06D0 as Arabic yeh; any other character unchanged.
QChar ArabicLetter(QChar c);

// Every ASCII digit of text replaced by its Persian digit; everything else unchanged.
QString PersianDigits(const QString& text);

// A left-to-right text (a file's path, an address, a telephone number) set apart inside a
// right-to-left line between a left-to-right isolate and its end (U+2066, U+2069), so that its
// slashes, colon and dots keep their places.
QString LeftToRight(const QString& text);

} // namespace Quillon
