#pragma once
// A minisign public key: the base64 of "Ed", an 8-byte key id and the 32-byte Ed25519 key. It is
// read from the .pub file minisign writes (an "untrusted comment:" line, then that base64 line)
// or from the base64 line alone, as the build setting of trusted keys holds it.
#include <QByteArray>
#include <QString>

#include <optional>

namespace Quillon {

struct MinisignPublicKey {
    QByteArray keyId;   // 8 bytes, as stored (minisign prints them reversed, in hexadecimal)
    QByteArray key;     // 32 bytes

    static std::optional<MinisignPublicKey> parse(const QString& text);
    // The key id as minisign prints it ("55745E02A78607C1").
    QString keyIdText() const;
};

} // namespace Quillon
