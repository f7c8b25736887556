/*
 * Parses the manifest bytes into a ReleaseManifest, or into an error that names the first field at
 * fault. The JSON is parsed without exceptions. read then checks the object's keys and each field
 * in a fixed order and throws Refused at the first failure. ParseReleaseManifest turns that, or
 * any library exception, into the error text.
 */
#include "ReleaseManifest.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace Quillon {

namespace {

using nlohmann::json;

struct Refused {
    QString reason;
};

// Missing, non-string and empty values each get their own reason; for example {"product": 5} gives
// "product: not a text".
QString fieldText(const json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw Refused{QStringLiteral("%1: missing").arg(QLatin1String(name))};
    if (!it->is_string())
        throw Refused{QStringLiteral("%1: not a text").arg(QLatin1String(name))};
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty())
        throw Refused{QStringLiteral("%1: empty").arg(QLatin1String(name))};
    return text;
}

// "2027-03-13T08:00:00Z": seconds, UTC, nothing else.
QDateTime utcMoment(const json& object, const char* name)
{
    // The pattern refuses offsets, fractions and a lowercase t or z, such as
    // "2027-03-13T08:00:00+03:30". fromString then refuses impossible values such as month 13,
    // which the pattern lets through.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    const QString text = fieldText(object, name);
    QDateTime moment;
    if (pattern.match(text).hasMatch())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        throw Refused{QStringLiteral("%1: not a UTC time yyyy-mm-ddThh:mm:ssZ").arg(QLatin1String(name))};
    return moment.toUTC();
}

ReleaseManifest read(const json& object)
{
    static const char* const kFields[] = {"product", "channel", "version", "buildDate", "installer",
                                          "size", "sha256", "released", "expires"};
    if (!object.is_object())
        throw Refused{QStringLiteral("not a JSON object")};
    // Unknown keys are refused before any field is read, so their reason comes ahead of a missing
    // field's.
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* field : kFields)
            known = known || item.key() == field;
        if (!known)
            throw Refused{QStringLiteral("%1: unknown field").arg(QString::fromStdString(item.key()))};
    }

    ReleaseManifest m;
    m.product = fieldText(object, "product");
    m.channel = fieldText(object, "channel");
    const QString version = fieldText(object, "version");
    const auto parsed = ReleaseVersion::parse(version);
    if (!parsed)
        throw Refused{QStringLiteral("version: not yyyy/mm/dd.n with a Solar date")};
    m.version = *parsed;
    m.buildDate = fieldText(object, "buildDate");
    // Compared as text: version "1405/09/22.3" needs exactly "1405/09/22", so "1405-09-22" is
    // refused.
    if (m.buildDate != m.version.dateText())
        throw Refused{QStringLiteral("buildDate: not the date of the version")};

    // A plain name: the installer is saved under it in the updater's own folder.
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,119}$"));
    m.installer = fieldText(object, "installer");
    // The name cannot start with a dot and has at most 120 characters, none of them a slash,
    // backslash or space, so it stays inside the folder. A name ending in ".part", the suffix of
    // partial downloads, is refused.
    if (!fileName.match(m.installer).hasMatch() || m.installer.endsWith(QLatin1String(".part")))
        throw Refused{QStringLiteral("installer: not a plain file name")};

    const auto size = object.find("size");
    if (size == object.end())
        throw Refused{QStringLiteral("size: missing")};
    // Zero, negative numbers and non-integers such as 1.5 are refused; the bound is inclusive, so
    // exactly 2147483648 bytes passes.
    if (!size->is_number_integer() || size->get<long long>() <= 0 || size->get<long long>() > kMaxInstallerBytes)
        throw Refused{QStringLiteral("size: not a whole number of bytes from 1 to %1").arg(kMaxInstallerBytes)};
    m.size = size->get<long long>();

    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString sha = fieldText(object, "sha256");
    // Uppercase hex is refused, and fromHex then yields exactly 32 bytes.
    if (!hex.match(sha).hasMatch())
        throw Refused{QStringLiteral("sha256: not 64 lowercase hexadecimal digits")};
    m.sha256 = QByteArray::fromHex(sha.toLatin1());

    m.released = utcMoment(object, "released");
    m.expires = utcMoment(object, "expires");
    // Equal times are refused as well.
    if (m.expires <= m.released)
        throw Refused{QStringLiteral("expires: not after released")};
    return m;
}

} // namespace

ManifestParse ParseReleaseManifest(const QByteArray& text)
{
    ManifestParse result;
    // With exceptions turned off, a syntax error, empty input included, yields a discarded value
    // instead of throwing.
    const json object = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (object.is_discarded()) {
        result.error = QStringLiteral("not valid JSON");
        return result;
    }
    try {
        result.manifest = read(object);
    } catch (const Refused& refused) {
        result.error = refused.reason;
    } catch (const json::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace Quillon
