/*
 * Checks a verified manifest against the installation in a fixed order, so a foreign product is
 * reported ahead of expiry or version.
 */
#include "UpdateDecision.h"

namespace Quillon {

ReleaseVerdict DecideRelease(const ReleaseManifest& manifest, const UpdateTarget& target, const QDateTime& nowUtc)
{
    if (manifest.product != target.product)
        return ReleaseVerdict::OtherProduct;
    if (manifest.channel != target.channel)
        return ReleaseVerdict::OtherChannel;
    // Written as !(now < expires), so the exact moment of expiry already counts as expired.
    if (!(nowUtc < manifest.expires))
        return ReleaseVerdict::Expired;
    if (manifest.version < target.installed)
        return ReleaseVerdict::Rollback;
    if (manifest.version == target.installed)
        return ReleaseVerdict::AlreadyInstalled;
    return ReleaseVerdict::Install;
}

} // namespace Quillon
