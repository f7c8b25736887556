#pragma once
// Whether a verified release may be installed over the running installation: it must be of
// our product and channel, not expired, and newer than what is installed. Installing an older
// release would bring back faults (and holes) already fixed; an expired manifest may be an old
// one replayed by someone who keeps the shop from seeing the newer releases.
#include "ReleaseManifest.h"
#include "ReleaseVersion.h"

#include <QDateTime>
#include <QString>

namespace Quillon {

struct UpdateTarget {
    QString product;              // "Quillon"
    QString channel;              // "stable"
    ReleaseVersion installed;     // the version now installed
};

enum class ReleaseVerdict {
    Install,            // newer than the installed version: download and install it
    AlreadyInstalled,   // the installed version itself: nothing to install, start it again
    OtherProduct,
    OtherChannel,
    Rollback,           // older than the installed version
    Expired             // the manifest's expiry has passed
};

// nowUtc is the current moment; tests pass their own.
ReleaseVerdict DecideRelease(const ReleaseManifest& manifest, const UpdateTarget& target, const QDateTime& nowUtc);

} // namespace Quillon
