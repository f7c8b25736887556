/*
 * Fetches the published version file over HTTP, turns its bytes into text and compares the Solar
 * date in it with the running build's date to reach a verdict; it also finds and starts the
 * updater program. Two file-scope strings hold overrides set by SetUpdateOrigin and
 * SetUpdaterPath. When they are empty, VersionFileUrl falls back to the built-in origin and
 * UpdaterPath to the program's own folder. FetchUpdate runs its steps in a fixed order: network
 * check, request, status check, decoding, then comparison.
 */
#include "service/UpdateCheck.h"

#include "BuildConfig.h"
#include "calendar/SolarUtl.h"
#include "service/AccountApi.h"
#include "service/HttpTransport.h"
#include "service/Logging.h"
#include "service/QuillonError.h"
#include "service/ShellOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace {
// Empty means the built-in HALVORA_UPDATE_URL is used.
QString g_origin;
QString g_updaterPath;

// Packs a date into one integer that sorts like the date, as long as month and day stay below 100.
// For example, 1405/09/21 gives 14050921.
int dayKey(const SolarUtl::SolarYmd& d) { return d.year * 10000 + d.month * 100 + d.day; }
} // namespace

namespace Quillon {

bool IsNewerBuild(const QString& body, const QString& buildDate)
{
    // Editors on Windows start a UTF-8 file with a byte order mark, which trimmed() keeps.
    QString text = body;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const SolarUtl::SolarYmd published = SolarUtl::ParseSolarDate(text.trimmed());
    const SolarUtl::SolarYmd running = SolarUtl::ParseSolarDate(buildDate.trimmed());
    // If either date fails to parse, the answer is "not newer". An unreadable running date
    // therefore never starts an update.
    if (!published.ok || !running.ok)
        return false;
    // Example: a published 1405/10/01 gives 14051001, which beats a running 1405/09/21 at
    // 14050921. The same day on both sides gives false.
    return dayKey(published) > dayKey(running);
}

QString VersionFileText(const QByteArray& body, const QByteArray& contentType)
{
    if (const auto bom = QStringConverter::encodingForData(body))
        return QStringDecoder(*bom).decode(body);
    // "text/plain; charset=utf-16le" (the name may be quoted)
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        // Skips parts that are not a charset parameter, including a bare "charset=" with no name.
        // The match ignores case, so "Charset=UTF-8" counts.
        if (p.size() <= 8 || p.first(8).compare("charset=", Qt::CaseInsensitive) != 0)
            continue;
        QByteArray name = p.mid(8).trimmed();
        // Strips one pair of surrounding quotes, so "\"utf-16le\"" becomes utf-16le.
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        QStringDecoder byName(name.constData());
        if (byName.isValid())
            return byName.decode(body);
        // Only the first charset parameter is tried. A name Qt does not know ends the search and
        // falls through to UTF-8.
        break;
    }
    return QString::fromUtf8(body);
}

QString VersionFileUrl()
{
    QString origin = g_origin.isEmpty() ? QStringLiteral(HALVORA_UPDATE_URL) : g_origin;
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin + QStringLiteral("/app/Halvora/Quillon/version.txt");
}

void SetUpdateOrigin(const QString& origin) { g_origin = origin; }

UpdateVerdict FetchUpdateVerdict(const QString& buildDate, int timeoutMs)
{
    return FetchUpdate(buildDate, timeoutMs).verdict;
}

UpdateCheckResult FetchUpdate(const QString& buildDate, int timeoutMs)
{
    if (!TLib::CheckInternetConnection())
        return {UpdateVerdict::NoNetwork, {}};
    const HttpResult response = SendRequest(ApiMethod::GET, VersionFileUrl(), {}, std::nullopt, timeoutMs);
    // Only a request with no answer throws. Any status, including 404, comes back as a normal
    // result.
    if (response.failed())
        throw QuillonError(response.errorText());
    if (response.status != 200) {
        qCInfo(lcUpdate) << "version file not served, status" << response.status;
        return {UpdateVerdict::NotServed, {}};
    }
    const QString body = VersionFileText(response.body, response.contentType);
    // The decoded text is returned with every served verdict, not only with Newer.
    return {IsNewerBuild(body, buildDate) ? UpdateVerdict::Newer : UpdateVerdict::UpToDate, body};
}

QString UpdaterPath()
{
    if (!g_updaterPath.isEmpty())
        return g_updaterPath;
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("UpdateTools.exe");
#else
    const QString name = QStringLiteral("UpdateTools");
#endif
    // The default path is the updater's name in the folder of the running executable.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void SetUpdaterPath(const QString& path) { g_updaterPath = path; }

// A directory or a missing path at that location counts as absent.
bool UpdaterPresent() { return QFileInfo(UpdaterPath()).isFile(); }

bool LaunchUpdater()
{
    const QString path = UpdaterPath();
    if (!UpdaterPresent()) {
        qCWarning(lcUpdate) << "updater not found at" << path;
        return false;
    }
    // Whether the start succeeded is logged when it fails and is passed back either way.
    const bool started = OpenProgram(path);
    if (!started)
        qCWarning(lcUpdate) << "updater could not be started:" << path;
    return started;
}

} // namespace Quillon
