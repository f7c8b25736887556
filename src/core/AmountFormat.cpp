/*
 * Turns typed or stored number text into amount text. The box filters keep only ASCII digits as
 * the user types, and an amount box also turns each blank into three zeros. GroupDigits joins
 * digits in threes with a separator. StringToPrice parses a full decimal number with an exponent
 * and rounds it exactly in string arithmetic, never through a floating-point value. Both filters
 * pass through CaretAfterFilter, and the grouped output takes its separator from AmountSeparator
 * at each call.
 */
#include "core/AmountFormat.h"

#include "service/QuillonError.h"

#include <QLocale>

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString numberDigits(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

// Example: "12 5" becomes "120005", then "120,005" with a comma separator. Text with no digits and
// no blanks gives the empty string rather than "0", so a cleared box stays empty.
QString priceText(const QString& text, const QString& separator)
{
    QString digits;
    digits.reserve(text.size() + 8);
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
        else if (c == u' ')
            digits.append(QStringLiteral("000"));
    }
    if (digits.isEmpty())
        return QString();
    return Quillon::GroupDigits(digits, separator);
}

// A whole part longer than this is not accepted as an amount (the range of a double).
constexpr qsizetype kMaxWholeDigits = 308;
// Exponents are read saturating at this size; anything beyond is out of range either way.
constexpr qint64 kExponentLimit = 1000000;

// The empty text gets a message of its own. Any other text is quoted, cut to 40 characters plus an
// ellipsis, so a long paste does not swell the message.
[[noreturn]] void throwNotANumber(const QString& text)
{
    if (text.isEmpty())
        throw Quillon::QuillonError(QStringLiteral("مقداری برای تبدیل به عدد وجود ندارد"));
    QString shown = text;
    if (shown.size() > 40)
        shown = shown.left(40) + QChar(0x2026);
    throw Quillon::QuillonError(QStringLiteral("«%1» یک عدد معتبر نیست").arg(shown));
}

// Adds one to a string of ASCII digits ("" counts as zero).
QString incremented(QString digits)
{
    // Carries from the right: "199" becomes "200". "99" becomes "100", because a 1 is prepended
    // once every digit has turned to 0. "" becomes "1".
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
    }
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

} // namespace

namespace Quillon {

int CaretAfterFilter(int caret, qsizetype oldLength, qsizetype newLength)
{
    // Example: caret 4 in "12a3" filtered to "123" gives 4 + 3 - 4 = 3. The clamp stops a small
    // caret from going negative when many characters were dropped.
    const qsizetype moved = caret + newLength - oldLength;
    return int(std::clamp<qsizetype>(moved, 0, newLength));
}

QString AmountSeparatorFor(const QString& userSeparator)
{
    QString separator = userSeparator;
    separator.replace(QChar(u' '), QChar(0x00A0));
    return separator;
}

QString AmountSeparator()
{
    return AmountSeparatorFor(QLocale().groupSeparator());
}

QString GroupDigits(QStringView digits, const QString& separator)
{
    qsizetype start = 0;
    while (start < digits.size() && digits[start] == u'0')
        ++start;
    const QStringView significant = digits.mid(start);
    if (significant.isEmpty())
        return QStringLiteral("0");
    QString grouped;
    grouped.reserve(significant.size() + (significant.size() / 3) * separator.size());
    // The first group takes the remainder so that every later group has exactly three digits.
    // Seven digits "1234567" give head 1 and "1,234,567"; six digits give head 3.
    const qsizetype head = significant.size() % 3 == 0 ? 3 : significant.size() % 3;
    grouped.append(significant.left(head));
    for (qsizetype i = head; i < significant.size(); i += 3) {
        grouped.append(separator);
        grouped.append(significant.mid(i, 3));
    }
    return grouped;
}

FilteredText FilterNumberText(const QString& text, int caret)
{
    FilteredText result;
    result.text = numberDigits(text);
    result.caret = CaretAfterFilter(caret, text.size(), result.text.size());
    return result;
}

FilteredText FilterPriceText(const QString& text, int caret, const QString& separator)
{
    FilteredText result;
    result.text = priceText(text, separator);
    result.caret = CaretAfterFilter(caret, text.size(), result.text.size());
    return result;
}

} // namespace Quillon

namespace TLib {

QString PriceToString(const QString& Pstring)
{
    return numberDigits(Pstring);
}

QString StringToPrice(const QString& Pstring)
{
    const QLocale locale;
    const QString text = Pstring.trimmed();
    const QStringView view(text);
    qsizetype pos = 0;

    // Sign: ASCII or the locale's own (which may carry a direction mark), or U+2212.
    bool negative = false;
    // A sign is consumed only on a match, so a failed try leaves pos for the next candidate. A
    // plus is looked for only when no minus matched.
    const auto takeSign = [&](const QString& sign) {
        if (!sign.isEmpty() && view.mid(pos).startsWith(sign)) {
            pos += sign.size();
            return true;
        }
        return false;
    };
    const QString localeMinus = locale.negativeSign();
    const QString localePlus = locale.positiveSign();
    if (takeSign(localeMinus) || takeSign(QStringLiteral("-")) || takeSign(QString(QChar(0x2212))))
        negative = true;
    else if (!takeSign(localePlus))
        takeSign(QStringLiteral("+"));

    // Mantissa: digits, optionally the user's decimal separator and more digits.
    QString digits;
    qsizetype wholeCount = 0;
    // Group separators are not skipped. Text that still holds one stops the digit run here and
    // later fails the end check, unless that character is the locale's decimal separator.
    while (pos < view.size() && isAsciiDigit(view[pos]))
        digits.append(view[pos++]);
    wholeCount = digits.size();
    const QString decimalPoint = locale.decimalPoint();
    if (!decimalPoint.isEmpty() && view.mid(pos).startsWith(decimalPoint)) {
        pos += decimalPoint.size();
        while (pos < view.size() && isAsciiDigit(view[pos]))
            digits.append(view[pos++]);
    }
    if (digits.isEmpty())
        throwNotANumber(Pstring);

    // Exponent.
    qint64 exponent = 0;
    if (pos < view.size() && (view[pos] == u'e' || view[pos] == u'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < view.size() && (view[pos] == u'+' || view[pos] == u'-')) {
            negativeExponent = view[pos] == u'-';
            ++pos;
        }
        const qsizetype exponentStart = pos;
        while (pos < view.size() && isAsciiDigit(view[pos])) {
            // The min caps the exponent at 1000000, so exponent * 10 never overflows however many
            // digits follow.
            exponent = std::min(exponent * 10 + (view[pos].unicode() - u'0'), kExponentLimit);
            ++pos;
        }
        if (pos == exponentStart)
            throwNotANumber(Pstring);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, such as a second decimal separator or trailing letters, makes the whole
    // text invalid.
    if (pos != view.size())
        throwNotANumber(Pstring);

    // The value is 0.digits * 10^point. Leading zeros only shift the point.
    qint64 point = qint64(wholeCount) + exponent;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0') {
        ++first;
        --point;
    }
    const QStringView significant = QStringView(digits).mid(first);
    if (significant.isEmpty())
        return QStringLiteral("0");
    // This is checked before the whole part is built, so an input such as "1e1000000" is refused
    // without making a million-character string.
    if (point > kMaxWholeDigits)
        throwNotANumber(Pstring);

    // Whole part and the first dropped digit, which alone decides the rounding: 5 or more means
    // the fraction is at least one half, and exactly one half goes away from zero.
    QString whole;
    QChar roundingDigit = u'0';
    // Example "12.5": point 2, whole "12", rounding digit '5', result "13". For "0.7" the leading
    // zero moves point from 1 to 0, so the first significant digit decides. A negative point means
    // the value is below 0.1, so it rounds to 0.
    if (point > 0) {
        whole = significant.left(point).toString();
        // When the exponent reaches past the digits, zeros are added. "1e3" has point 4 and one
        // digit, so three zeros make "1000".
        if (whole.size() < point)
            whole.append(QString(point - whole.size(), u'0'));
        if (point < significant.size())
            roundingDigit = significant[point];
    } else if (point == 0) {
        roundingDigit = significant[0];
    }
    if (roundingDigit >= u'5')
        whole = incremented(whole);
    // A negative amount that rounds to zero, such as "-0.4", returns plain "0" here, without a
    // sign.
    if (whole.isEmpty())
        return QStringLiteral("0");
    // Rounding can add a digit: 308 nines followed by ".5" pass the earlier check but become 309
    // digits here.
    if (whole.size() > kMaxWholeDigits)
        throwNotANumber(Pstring);

    const QString grouped = Quillon::GroupDigits(whole, Quillon::AmountSeparator());
    return negative ? QStringLiteral("-") + grouped : grouped;
}

} // namespace TLib
