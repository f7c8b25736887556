/*
 * Parses a .minisig file into its parts and checks it against trusted keys with libsodium.
 * VerifyMinisign parses the file, looks up the trusted key with the same id, then verifies the
 * file signature over the message (or over its BLAKE2b hash when prehashed), and the global
 * signature over that signature followed by the trusted comment. Only when both hold is the result
 * Valid.
 */
#include "MinisignSignature.h"

#include <QList>

#include <sodium.h>

namespace Quillon {

namespace {
constexpr qsizetype kKeyIdBytes = 8;
constexpr qsizetype kSignatureBytes = crypto_sign_BYTES;

// Decoding is strict: any invalid base64 character gives nullopt rather than a partial result.
std::optional<QByteArray> base64(const QByteArray& line)
{
    const auto result = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// libsodium reads a fixed 64-byte signature and 32-byte key through these pointers; parse supplies
// the signature length, and MinisignPublicKey::parse the key length.
bool verifyDetached(const QByteArray& signature, const QByteArray& message, const QByteArray& key)
{
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}
} // namespace

std::optional<MinisignSignature> MinisignSignature::parse(const QByteArray& file)
{
    // Both LF and CRLF endings are accepted, and trailing empty lines are dropped, so a final
    // newline still leaves exactly four lines.
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    static const QByteArray kUntrusted = QByteArrayLiteral("untrusted comment: ");
    static const QByteArray kTrusted = QByteArrayLiteral("trusted comment: ");
    if (lines.size() != 4 || !lines[0].startsWith(kUntrusted) || !lines[2].startsWith(kTrusted))
        return std::nullopt;

    const auto first = base64(lines[1]);
    const auto global = base64(lines[3]);
    // The first base64 line must decode to 2 + 8 + 64 = 74 bytes and the global one to 64 bytes.
    if (!first || !global || first->size() != 2 + kKeyIdBytes + kSignatureBytes || global->size() != kSignatureBytes)
        return std::nullopt;
    MinisignSignature s;
    // The two-byte algorithm tag decides whether the message is hashed before checking; any other
    // tag is malformed.
    if (first->startsWith("ED"))
        s.prehashed = true;
    else if (first->startsWith("Ed"))
        s.prehashed = false;
    else
        return std::nullopt;
    s.keyId = first->mid(2, kKeyIdBytes);
    s.signature = first->mid(2 + kKeyIdBytes, kSignatureBytes);
    // The comment is kept byte for byte after the prefix, since the global signature covers
    // exactly these bytes.
    s.trustedComment = lines[2].mid(kTrusted.size());
    s.globalSignature = *global;
    return s;
}

SignatureCheck VerifyMinisign(const QByteArray& message, const QByteArray& signatureFile,
                              const QList<MinisignPublicKey>& trusted)
{
    // This check comes before parsing, so a build without keys reports NoTrustedKey even for a
    // malformed file.
    if (trusted.isEmpty())
        return SignatureCheck::NoTrustedKey;
    const auto signature = MinisignSignature::parse(signatureFile);
    if (!signature)
        return SignatureCheck::Malformed;
    const MinisignPublicKey* key = nullptr;
    // The loop does not stop at a match: with duplicate ids, the last matching key is used.
    for (const MinisignPublicKey& candidate : trusted)
        if (candidate.keyId == signature->keyId)
            key = &candidate;
    if (!key)
        return SignatureCheck::UnknownKey;
    // A library that cannot start cannot vouch for anything.
    if (sodium_init() < 0)
        return SignatureCheck::BadSignature;

    QByteArray signedBytes = message;
    if (signature->prehashed) {
        // An unkeyed 64-byte BLAKE2b hash of the whole message replaces it as the signed bytes.
        signedBytes = QByteArray(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
        crypto_generichash(reinterpret_cast<unsigned char*>(signedBytes.data()), std::size_t(signedBytes.size()),
                           reinterpret_cast<const unsigned char*>(message.constData()),
                           static_cast<unsigned long long>(message.size()), nullptr, 0);
    }
    if (!verifyDetached(signature->signature, signedBytes, key->key))
        return SignatureCheck::BadSignature;
    // The global signature covers the 64 signature bytes followed by the trusted comment text.
    if (!verifyDetached(signature->globalSignature, signature->signature + signature->trustedComment, key->key))
        return SignatureCheck::BadSignature;
    return SignatureCheck::Valid;
}

} // namespace Quillon
