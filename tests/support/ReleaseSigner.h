#pragma once
// Signs release manifests in tests the way minisign does (prehashed, algorithm "ED"), with the
// committed test-only key (tests/fixtures/release/test-only-release.key, made without a
// password by `minisign -G -W -p test-only-release.pub -s test-only-release.key`) or with a
// fresh key no build trusts. Never a key of a real release.
#include <QByteArray>
#include <QString>

namespace QuillonTest {

class ReleaseSigner {
public:
    // The unencrypted minisign signing-key file at path; an invalid signer when it is not one.
    static ReleaseSigner fromSecretKeyFile(const QString& path);
    // A new random key pair with a random key id.
    static ReleaseSigner generated();

    bool isValid() const { return m_secretKey.size() == 64; }
    // The public key as the base64 line of a .pub file.
    QString publicKeyLine() const;
    // The .minisig file of message.
    QByteArray sign(const QByteArray& message, const QByteArray& trustedComment = "timestamp:0 file:release.json hashed") const;

private:
    QByteArray m_keyId;       // 8 bytes
    QByteArray m_secretKey;   // 64 bytes (seed and public key)
};

} // namespace QuillonTest
