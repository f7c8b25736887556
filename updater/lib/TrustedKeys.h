#pragma once
// The release signing keys a build trusts: the build setting QUILLON_UPDATE_KEYS, the base64
// lines of up to two minisign public keys separated by ";". A build made without it trusts no
// key, and the updater then refuses every release.
#include "MinisignPublicKey.h"

#include <QList>
#include <QString>

namespace Quillon {

// The keys of a setting written as above; a part that is not a public key is left out.
QList<MinisignPublicKey> ParseTrustedKeys(const QString& setting);

// The keys compiled into this build.
QList<MinisignPublicKey> BuiltInTrustedKeys();

} // namespace Quillon
