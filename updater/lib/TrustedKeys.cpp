/*
 * Turns the ";"-separated key setting into the list of trusted minisign keys.
 */
#include "TrustedKeys.h"

#include "UpdaterConfig.h"

#include <QStringList>

namespace Quillon {

QList<MinisignPublicKey> ParseTrustedKeys(const QString& setting)
{
    QList<MinisignPublicKey> keys;
    // Empty parts are skipped and parts that do not parse are dropped, so an empty setting gives
    // no keys.
    for (const QString& part : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const auto key = MinisignPublicKey::parse(part))
            keys.append(*key);
    return keys;
}

QList<MinisignPublicKey> BuiltInTrustedKeys() { return ParseTrustedKeys(QStringLiteral(QUILLON_UPDATE_KEYS)); }

} // namespace Quillon
