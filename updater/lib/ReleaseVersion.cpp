#include "ReleaseVersion.h"

#include "calendar/SolarUtl.h"

#include <QRegularExpression>

namespace Quillon {

namespace {
constexpr int kMaxBuildNumber = 999999;

bool isSolarDay(int year, int month, int day)
{
    return year >= 1 && year <= 9999 &&
           SolarUtl::IsValidYmd(SolarUtl::CalendarKind::Solar, quint16(year), quint16(month), quint16(day));
}
} // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})/([0-9]{2})/([0-9]{2})\\.([1-9][0-9]{0,5})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ReleaseVersion v;
    v.year = m.captured(1).toInt();
    v.month = m.captured(2).toInt();
    v.day = m.captured(3).toInt();
    v.build = m.captured(4).toInt();
    if (!isSolarDay(v.year, v.month, v.day))
        return std::nullopt;
    return v;
}

std::optional<ReleaseVersion> ReleaseVersion::fromBuildDate(const QString& date, int build)
{
    const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(date.trimmed());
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
