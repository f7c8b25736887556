/*
 * Reads and writes release versions. parse checks the exact "yyyy/mm/dd.n" shape by hand, while
 * fromBuildDate uses SolarUtl's looser date parser; both require a day that the Solar calendar
 * has.
 */
#include "ReleaseVersion.h"

#include "calendar/SolarUtl.h"

namespace Quillon {

namespace {
constexpr int kMaxBuildNumber = 999999;

bool isSolarDay(int year, int month, int day)
{
    // The range check comes first, so the quint16 casts cannot wrap a year such as 70000.
    return year >= 1 && year <= 9999 &&
           SolarUtl::IsValidYmd(SolarUtl::CalendarKind::Solar, quint16(year), quint16(month), quint16(day));
}
} // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(const QString& text)
{
    // "yyyy/mm/dd.n", n from 1 to six digits; read by hand, as the installation thread reads it
    // and a Qt regular expression would leave that thread state whose clean-up hangs on MinGW.
    const auto number = [&](qsizetype from, qsizetype length, int* value) {
        if (from + length > text.size())
            return false;
        int n = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return false;
            n = n * 10 + (text[i].unicode() - u'0');
        }
        *value = n;
        return true;
    };
    // Everything after the 11 characters "yyyy/mm/dd." is the build: "1405/09/22.3" has 12
    // characters, so its build has one digit. buildLength is tested first, which keeps the index
    // reads inside the text.
    const qsizetype buildLength = text.size() - 11;
    ReleaseVersion v;
    // A leading zero is refused, which also rules out build 0.
    if (buildLength < 1 || buildLength > 6 || text[4] != u'/' || text[7] != u'/' || text[10] != u'.' || text[11] == u'0'
        || !number(0, 4, &v.year) || !number(5, 2, &v.month) || !number(8, 2, &v.day) || !number(11, buildLength, &v.build))
        return std::nullopt;
    if (!isSolarDay(v.year, v.month, v.day))
        return std::nullopt;
    return v;
}

std::optional<ReleaseVersion> ReleaseVersion::fromBuildDate(const QString& date, int build)
{
    const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(date.trimmed());
    // The build number is checked only by range, capped at 999999 to match the six digits parse
    // allows.
    if (!ymd.ok || build < 1 || build > kMaxBuildNumber || !isSolarDay(ymd.year, ymd.month, ymd.day))
        return std::nullopt;
    return ReleaseVersion{ymd.year, ymd.month, ymd.day, build};
}

QString ReleaseVersion::dateText() const
{
    return QStringLiteral("%1/%2/%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString ReleaseVersion::toString() const { return dateText() + QLatin1Char('.') + QString::number(build); }

} // namespace Quillon
