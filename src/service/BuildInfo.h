#pragma once
#include <QString>
#include <QtGlobal>

namespace TLib {
// Solar date string of the day this program was built (from the compiled-in build time in
// seconds since 1970 UTC; the day is taken without a time-zone shift).
QString getDateBuild();
}

namespace Quillon {
// The same for any build time, so that the conversion can be tested.
QString DateBuildFromEpoch(qint64 secondsSince1970);
// The start of the day of the build, in seconds since 1970 UTC (generated at each build).
qint64 BuildEpochSeconds();
}
