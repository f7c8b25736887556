#include "service/TokenStore.h"
#include "service/Logging.h"
#include "service/QuillonError.h"
#include "service/UserSettings.h"

#include <QFile>
#include <QSettings>

#include <optional>

namespace TLib {

namespace {

// The whole content of a settings file; empty when it cannot be read.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const char16_t Key[] = u"kobultas";

} // namespace

QString GetSetting(const QString& strVarName)
{
    QSettings settings = Quillon::OpenSettings();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcTokens) << "settings file not readable:" << settings.fileName() << settings.status();
        return {};
    }
    const QVariant value = settings.value(strVarName);
    if (settings.status() != QSettings::NoError || value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

void SaveSetting(const QString& strVarName, const QString& strValue)
{
    QSettings settings = Quillon::OpenSettings();
    Quillon::MakeSettingsPrivate(settings.fileName());
    // A damaged file reads with FormatError, and QSettings keeps the first error it met, so the
    // status after the write can neither confirm the write nor show its AccessError. Such a file
    // is never one QSettings wrote itself: the write succeeded when the file's bytes changed.
    std::optional<QByteArray> damaged;
    if (settings.status() == QSettings::FormatError)
        damaged = fileBytes(settings.fileName());
    settings.setValue(strVarName, strValue);
    settings.sync();
    const bool written = damaged ? fileBytes(settings.fileName()) != *damaged
                                 : settings.status() == QSettings::NoError;
    if (!written) {
        // The name only: the value may be a token.
        qCWarning(lcTokens) << "setting" << strVarName << "not saved in" << settings.fileName();
        throw Quillon::QuillonError(QStringLiteral("ذخیره تنظیمات «%1» ممکن نشد").arg(strVarName));
    }
    Quillon::MakeSettingsPrivate(settings.fileName());
}

QString Code(const QString& S)
{
    QString out;
    out.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const unsigned c = S.at(i).unicode();
        const unsigned k = Key[i % 8];
        unsigned b;
        if (c >= 8364)
            b = (c % 256) ^ (k & 127);
        else if (c >= 64)
            b = (c % 256) ^ (k & 63);
        else if (c >= 32)
            b = (c % 256) ^ (k & 31);
        else
            b = c;
        out += QChar(char16_t(b));   // bytes of 128 and above read as Latin-1
    }
    return out;
}

QString Decode(const QString& S) { return Code(S); }

} // namespace TLib
