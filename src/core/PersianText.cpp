/*
 * Maps characters between digit sets and between the Arabic and Persian forms of kaf and yeh, and
 * isolates left-to-right text; each mapping looks at one UTF-16 code unit and leaves all others
 * unchanged.
 */
#include "core/PersianText.h"

namespace Quillon {

QChar WesternDigit(QChar c)
{
    const char16_t u = c.unicode();
    // Each digit set is a run of ten code points, so the offset from the run's start is the ASCII
    // digit: U+06F3 gives '3'.
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    return c;
}

QChar PersianLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x0643)                               // Arabic kaf
        return QChar(0x06A9);
    if (u == 0x064A || u == 0x0649)                // Arabic yeh, alef maksura
        return QChar(0x06CC);
    return c;
}

QChar ArabicLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x06A9 || u == 0x06AA)                // Persian kaf, swash kaf
        return QChar(0x0643);
    if (u == 0x06CC || u == 0x0649 || u == 0x06D0) // Persian yeh, alef maksura, yeh
        return QChar(0x064A);
    return c;
}

QString LeftToRight(const QString& text) { return QChar(0x2066) + text + QChar(0x2069); }

QString PersianDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    return out;
}

} // namespace Quillon
