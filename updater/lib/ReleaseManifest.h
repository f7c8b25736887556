#pragma once
// The release manifest: a small JSON object, signed beside it, that names one published
// release of a product on a channel and the installer that carries it:
//
//   {"product": "Quillon", "channel": "stable", "version": "1405/09/22.3",
//    "buildDate": "1405/09/22", "installer": "Quillon-Setup-1405-09-22.3.exe",
//    "size": 48213504, "sha256": "<64 lowercase hex digits>",
//    "released": "2026-12-13T08:00:00Z", "expires": "2027-03-13T08:00:00Z"}
//
// Parsing is strict: every field present with its type, no other field, the version as
// ReleaseVersion writes it, buildDate the date of the version (the date the version file
// announces), the installer a plain file name, the size positive, the times UTC with a
// trailing "Z" and the release before the expiry.
#include "ReleaseVersion.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Quillon {

// The largest installer a manifest may announce.
inline constexpr qint64 kMaxInstallerBytes = qint64(1) << 31;

struct ReleaseManifest {
    QString product;
    QString channel;
    ReleaseVersion version;
    QString buildDate;     // "yyyy/mm/dd", the date part of version
    QString installer;     // file name only
    qint64 size = 0;       // bytes of the installer
    QByteArray sha256;     // the installer's SHA-256, 32 raw bytes
    QDateTime released;    // UTC
    QDateTime expires;     // UTC; after this moment the manifest is refused
};

struct ManifestParse {
    std::optional<ReleaseManifest> manifest;
    QString error;   // what is wrong (the field and why), when manifest is empty
};

ManifestParse ParseReleaseManifest(const QByteArray& json);

} // namespace Quillon
