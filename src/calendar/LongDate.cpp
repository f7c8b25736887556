#include "calendar/LongDate.h"
#include "calendar/SolarUtl.h"

namespace SolarUtl {

QString MonthName(int month)
{
    static const char16_t* const names[12] = {
        u" فروردين ", u" ارديبهشت ", u" خرداد ", u" تير ", u" مرداد ", u" شهريور ",
        u" مهر ", u" آبان ", u" آذر ", u" دي ", u" بهمن ", u" اسفند ",
    };
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QString WeekdayName(int dayOfWeek)
{
    // Monday to Thursday join their two words with a zero-width non-joiner; Sunday keeps a blank.
    static const char16_t* const names[7] = {
        u"يک شنبه ", u"دو\u200Cشنبه ", u"سه\u200Cشنبه ", u"چهار\u200Cشنبه ",
        u"پنج\u200Cشنبه ", u"جمعه ", u"شنبه ",
    };
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(names[dayOfWeek - 1]) : QString();
}

} // namespace SolarUtl

namespace TLib {

QString DateToStringDate(const QDateTime& moment)
{
    const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(moment);
    const int weekday = moment.date().dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
    return SolarUtl::WeekdayName(weekday) + QString::number(ymd.day) + SolarUtl::MonthName(ymd.month)
           + QString::number(ymd.year);
}

} // namespace TLib
