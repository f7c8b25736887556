/*
 * Holds a minisign-style key id and a libsodium Ed25519 secret key, read from a key file or
 * generated, and writes signatures with them. Both factories return an invalid signer, with an
 * empty key, when libsodium fails to start or the input is unusable.
 */
#include "ReleaseSigner.h"

#include <QFile>

#include <sodium.h>

namespace QuillonTest {

namespace {
QByteArray detached(const QByteArray& message, const QByteArray& secretKey)
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}
} // namespace

ReleaseSigner ReleaseSigner::fromSecretKeyFile(const QString& path)
{
    ReleaseSigner signer;
    QFile file(path);
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
        return signer;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2)
        return signer;
    // "Ed", KDF "\0\0" (no password), "B2", salt 32, opslimit 8, memlimit 8, key id 8, key 64, checksum 32.
    const QByteArray raw = QByteArray::fromBase64(lines[1].trimmed());
    // Offsets follow the layout above: 2+2+2+32+8+8 = 54 for the key id, 62 for the 64-byte key,
    // 158 bytes in all. The KDF bytes must be zero, so a password-protected file is refused.
    if (raw.size() != 158 || !raw.startsWith("Ed") || raw[2] != 0 || raw[3] != 0)
        return signer;
    signer.m_keyId = raw.mid(54, 8);
    signer.m_secretKey = raw.mid(62, 64);
    return signer;
}

ReleaseSigner ReleaseSigner::generated()
{
    ReleaseSigner signer;
    if (sodium_init() < 0)
        return signer;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    signer.m_secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, Qt::Uninitialized);
    crypto_sign_keypair(publicKey, reinterpret_cast<unsigned char*>(signer.m_secretKey.data()));
    signer.m_keyId = QByteArray(8, Qt::Uninitialized);
    randombytes_buf(signer.m_keyId.data(), std::size_t(signer.m_keyId.size()));
    return signer;
}

QString ReleaseSigner::publicKeyLine() const
{
    // The last 32 bytes of a libsodium secret key are its public key, so the line is Ed, the key
    // id and that key, in base64.
    return QString::fromLatin1((QByteArrayLiteral("Ed") + m_keyId + m_secretKey.right(32)).toBase64());
}

QByteArray ReleaseSigner::sign(const QByteArray& message, const QByteArray& trustedComment) const
{
    // The message is first hashed to 64 bytes with BLAKE2b, and that hash is what the signature
    // covers, as the ED algorithm requires.
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), std::size_t(hash.size()),
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<unsigned long long>(message.size()), nullptr, 0);
    const QByteArray signature = detached(hash, m_secretKey);
    // The global signature covers the signature followed by the trusted comment, binding the
    // comment to it.
    const QByteArray global = detached(signature + trustedComment, m_secretKey);
    return QByteArrayLiteral("untrusted comment: signature from a test-only key\n") +
           (QByteArrayLiteral("ED") + m_keyId + signature).toBase64() + "\ntrusted comment: " + trustedComment + '\n' +
           global.toBase64() + '\n';
}

} // namespace QuillonTest
