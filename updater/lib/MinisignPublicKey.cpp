/*
 * Parses a minisign public key from a .pub file or its bare base64 line into the 8-byte key id and
 * the 32-byte key, and formats the id the way minisign prints it.
 */
#include "MinisignPublicKey.h"

#include <QStringList>

#include <algorithm>

namespace Quillon {

namespace {
constexpr qsizetype kKeyIdBytes = 8;
constexpr qsizetype kKeyBytes = 32;
} // namespace

std::optional<MinisignPublicKey> MinisignPublicKey::parse(const QString& text)
{
    // Lines are trimmed and blank ones dropped, so CRLF endings and trailing newlines pass. The
    // comment line is removed only when exactly two lines remain; anything but one base64 line
    // left is refused.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    if (lines.size() == 2 && lines.first().startsWith(QLatin1String("untrusted comment: ")))
        lines.removeFirst();
    if (lines.size() != 1)
        return std::nullopt;

    const auto result = QByteArray::fromBase64Encoding(lines.first().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& decoded = result.decoded;
    // The decoded key must be 2 + 8 + 32 = 42 bytes and begin with "Ed"; a base64 error or any
    // other length gives nullopt.
    if (!result || decoded.size() != 2 + kKeyIdBytes + kKeyBytes || !decoded.startsWith("Ed"))
        return std::nullopt;
    MinisignPublicKey k;
    k.keyId = decoded.mid(2, kKeyIdBytes);
    k.key = decoded.mid(2 + kKeyIdBytes, kKeyBytes);
    return k;
}

QString MinisignPublicKey::keyIdText() const
{
    // Stored bytes 01 02 … 08 print as "0807060504030201".
    QByteArray reversed = keyId;
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

} // namespace Quillon
