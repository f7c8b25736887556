#pragma once
// A detached minisign signature (the .minisig file) and its verification with libsodium.
//
// The file has four lines: "untrusted comment: ...", the base64 of the algorithm ("ED": Ed25519
// over the BLAKE2b-512 hash of the file, minisign's default; "Ed": over the file itself), the
// signer's 8-byte key id and the 64-byte signature; "trusted comment: ...", and the base64 of a
// second signature over the first signature followed by the trusted comment. Both signatures
// must hold, so the trusted comment cannot be changed without the key either.
#include "MinisignPublicKey.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Quillon {

struct MinisignSignature {
    bool prehashed = true;         // "ED" (true) or "Ed"
    QByteArray keyId;              // 8 bytes
    QByteArray signature;          // 64 bytes
    QByteArray trustedComment;     // the text after "trusted comment: "
    QByteArray globalSignature;    // 64 bytes

    static std::optional<MinisignSignature> parse(const QByteArray& file);
};

enum class SignatureCheck {
    Valid,
    NoTrustedKey,   // the build trusts no key at all
    Malformed,      // the signature file is not a minisign signature
    UnknownKey,     // made with a key this build does not trust
    BadSignature    // made with a trusted key id, but not over this message (or comment)
};

// Checks signatureFile over message against the trusted keys.
SignatureCheck VerifyMinisign(const QByteArray& message, const QByteArray& signatureFile,
                              const QList<MinisignPublicKey>& trusted);

} // namespace Quillon
