/*
 * Builds a ZIP archive in memory with libzip from log files, crash files and in-memory texts, then
 * writes it through SafeSave. Settings become sorted "key = value" text, with secret-looking keys
 * dropped and long digit runs masked. BuildDiagnosticsArchive keeps each entry's bytes alive until
 * zip_close has read them, then reads the finished archive back out of the memory source, on which
 * it holds an extra reference. SaveDiagnosticsArchive writes those bytes to SafeSave's temporary
 * path and leaves the final outcome to finish.
 */
#include "core/DiagnosticsArchive.h"
#include "core/SafeSave.h"
#include "core/ZipCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <list>

namespace Quillon {

namespace {

// Parts of a key name that mark a secret. "code" covers sign-in and acceptance codes, "key" any
// signing or licence key; the list errs on the side of leaving a setting out.
const char* const kSecretMarks[] = {"token", "code", "pass", "secret", "key", "auth", "cookie", "credential", "pin"};

// Long digit runs (mobile numbers) keep only their last four digits.
QString maskedDigits(QString text)
{
    // Example: "12345678" becomes "****5678". Each replacement is as long as the text it replaces,
    // so offsets collected before editing stay valid.
    static const QRegularExpression digits(QStringLiteral("\\d{7,}"));
    QList<QRegularExpressionMatch> matches;
    for (QRegularExpressionMatchIterator it = digits.globalMatch(text); it.hasNext();)
        matches << it.next();
    for (auto m = matches.crbegin(); m != matches.crend(); ++m)
        text.replace(m->capturedStart(), m->capturedLength() - 4, QString(m->capturedLength() - 4, QLatin1Char('*')));
    return text;
}

// String lists become "a, b" and maps become "{k:v, k2:v2}". Anything else goes through
// QVariant::toString.
QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QLatin1Char(':') + it.value().toString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return value.toString();
}

// Adds one entry from bytes that stay alive (in keep) until the archive is closed.
bool addEntry(zip_t* archive, const QString& name, const QByteArray& data, std::list<QByteArray>& keep)
{
    // zip_source_buffer gets freep 0, so libzip reads the bytes in place when the archive is
    // closed. A std::list keeps each buffer at a fixed address as more are added.
    keep.push_back(data);
    const QByteArray& held = keep.back();
    zip_source_t* source = zip_source_buffer(archive, held.constData(), zip_uint64_t(held.size()), 0);
    if (!source)
        return false;
    // ZIP_FL_OVERWRITE lets a later entry replace an earlier one of the same name, so two listed
    // files with one file name leave only the last. When adding fails, the source is still the
    // caller's and is freed here.
    if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

} // namespace

// A plain substring test on the lowered key. "Sync/AuthToken" matches "auth", and any key merely
// containing "key" or "pin", such as "Keyboard", matches too.
bool IsSecretSettingKey(const QString& key)
{
    const QString lower = key.toLower();
    return std::any_of(std::begin(kSecretMarks), std::end(kSecretMarks),
                       [&](const char* mark) { return lower.contains(QLatin1String(mark)); });
}

QByteArray SettingsWithoutSecrets(QSettings& settings)
{
    QStringList keys = settings.allKeys();
    keys.sort();
    QByteArray text;
    for (const QString& key : keys) {
        if (IsSecretSettingKey(key))
            continue;
        // Both key and value are masked, since a long number can sit in either.
        text +=
            (maskedDigits(key) + QStringLiteral(" = ") + maskedDigits(valueText(settings.value(key)))).toUtf8() + '\n';
    }
    return text;
}

QByteArray BuildDiagnosticsArchive(const DiagnosticsContent& content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory)
        return {};
    // The extra reference keeps the memory source alive after zip_close or zip_discard drops the
    // archive's reference. That is why every path below ends with zip_source_free.
    zip_source_keep(memory); // still read after the archive is closed
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(memory);
        return {};
    }

    std::list<QByteArray> keep;
    bool ok = true;
    QStringList missing;
    auto addFiles = [&](const QStringList& files, const QString& folder) {
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                missing << path;
                continue;
            }
            // Once ok is false, the && skips addEntry and even file.readAll, so no further entries
            // are added.
            ok = ok && addEntry(archive, folder + QFileInfo(path).fileName(), file.readAll(), keep);
        }
    };
    addFiles(content.logFiles, QStringLiteral("logs/"));
    addFiles(content.crashFiles, QStringLiteral("crashes/"));
    for (const ArchiveText& text : content.texts)
        ok = ok && addEntry(archive, text.name, text.data, keep);
    if (!missing.isEmpty())
        ok = ok
            && addEntry(archive, QStringLiteral("missing.txt"), missing.join(QLatin1Char('\n')).toUtf8() + '\n', keep);

    // A single failed entry drops the whole archive rather than returning one with gaps.
    if (!ok) {
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }
    // zip_close writes the archive into the memory source. On failure the archive is still open
    // and must be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }

    QByteArray bytes;
    zip_stat_t stat;
    // The memory source now holds the finished archive and is read back in one piece. A short read
    // leaves the result empty, which callers take as failure.
    if (zip_source_open(memory) == 0) {
        if (zip_source_stat(memory, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_source_read(memory, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return bytes;
}

QString SaveDiagnosticsArchive(const QString& target, const DiagnosticsContent& content)
{
    // When SafeSave cannot prepare the target, finish(false) is still called before its failure
    // text is taken.
    SafeSave save(target);
    if (!save.isReady()) {
        save.finish(false);
        return save.failureText();
    }
    const QByteArray bytes = BuildDiagnosticsArchive(content);
    bool written = false;
    if (!bytes.isEmpty()) {
        QFile file(save.temporaryPath());
        // written ends true only if the open, the full write, the flush and the close all
        // succeeded. Empty bytes from a failed build leave it false.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        written = file.flush() && written;
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    // finish gets the write result and ZipArchiveIsWhole as a check on a path. Only its true
    // result counts as success.
    if (save.finish(written, [](const QString& path) { return ZipArchiveIsWhole(path); }))
        return {};
    return save.failureText();
}

} // namespace Quillon
