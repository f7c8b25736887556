#include "service/BuildInfo.h"
#include "calendar/SolarUtl.h"

#include <QDate>

namespace Quillon {

QString DateBuildFromEpoch(qint64 secondsSince1970)
{
    // Whole days since 1970-01-01; the time of day and the time zone are dropped.
    const QDate day = QDate(1970, 1, 1).addDays(secondsSince1970 / 86400);
    const SolarUtl::SolarYmd ymd = SolarUtl::DecodeSolarYmd(day);
    return SolarUtl::SolarYmdToString(ymd.year, ymd.month, ymd.day);
}

} // namespace Quillon

namespace TLib {

QString getDateBuild() { return Quillon::DateBuildFromEpoch(Quillon::BuildEpochSeconds()); }

} // namespace TLib
