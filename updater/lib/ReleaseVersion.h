#pragma once
// The version of a release: the Solar date of its build and the number of the build on that day,
// written "yyyy/mm/dd.n" with ASCII digits, a four-digit year, two-digit month and day, and a
// build number from 1 without leading zeros ("1405/09/22.3"). Versions order by date, then by
// build number, so a second build of the same day is newer than the first.
#include <QString>

#include <compare>
#include <optional>

namespace Quillon {

struct ReleaseVersion {
    int year = 0;
    int month = 0;
    int day = 0;
    int build = 0;

    // The version written as above; nothing for any other text or a day the Solar calendar
    // does not have (1404/12/30 in a common year).
    static std::optional<ReleaseVersion> parse(const QString& text);
    // A build date "yyyy/mm/dd" (any one separator, as the version file may write it) and a
    // build number; nothing when the date is not a Solar date or the number is below 1.
    static std::optional<ReleaseVersion> fromBuildDate(const QString& date, int build);

    QString toString() const;   // "1405/09/22.3"
    QString dateText() const;   // "1405/09/22"

    auto operator<=>(const ReleaseVersion&) const = default;
};

} // namespace Quillon
