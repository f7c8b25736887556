#include "service/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Quillon {

namespace {

const QString kBaseName = QStringLiteral("quillon");

// Opens (appending) a log file readable by its owner alone: it names the shop's requests.
std::unique_ptr<QFile> openLog(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

QString fileName(const QString& folder, int index)
{
    return index == 0 ? folder + QLatin1Char('/') + kBaseName + QStringLiteral(".log")
                      : folder + QStringLiteral("/%1.%2.log").arg(kBaseName).arg(index);
}

struct LogFileState {
    QMutex lock;
    QString folder;
    qint64 maxBytes = kLogFileBytes;
    int fileCount = kLogFileCount;
    std::unique_ptr<QFile> file;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    bool writing = false; // a message raised while one is written is not written again
};

LogFileState& state()
{
    static LogFileState s;
    return s;
}

// Moves every file one place up, dropping the oldest, and opens a fresh newest file.
void rotate(LogFileState& s)
{
    s.file.reset();
    QFile::remove(fileName(s.folder, s.fileCount - 1));
    for (int i = s.fileCount - 2; i >= 0; --i)
        QFile::rename(fileName(s.folder, i), fileName(s.folder, i + 1));
    s.file = openLog(fileName(s.folder, 0));
}

void writeLine(LogFileState& s, const QByteArray& line)
{
    if (!s.file)
        return;
    if (s.file->size() > 0 && s.file->size() + line.size() > s.maxBytes) {
        rotate(s);
        if (!s.file)
            return;
    }
    s.file->write(line);
    s.file->flush(); // the last lines before a crash must be on disk
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    LogFileState& s = state();
    {
        QMutexLocker locker(&s.lock);
        if (!s.writing) {
            s.writing = true;
            QByteArray line =
                (LogLine(type, context.category, text, QDateTime::currentDateTime()) + QLatin1Char('\n')).toUtf8();
#ifdef Q_OS_WIN
            line.replace("\n", "\r\n"); // written in binary, so that the size is counted exactly
#endif
            writeLine(s, line);
            s.writing = false;
        }
    }
    if (s.previous) {
        s.previous(type, context, text);
    } else {
        const QString formatted = qFormatLogMessage(type, context, text);
        std::fprintf(stderr, "%s\n", formatted.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?";
}

} // namespace

QString DefaultLogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}

bool InstallLogFile(const QString& folder, qint64 maxBytes, int fileCount)
{
    LogFileState& s = state();
    {
        QMutexLocker locker(&s.lock);
        if (!QDir().mkpath(folder))
            return false;
        std::unique_ptr<QFile> file = openLog(fileName(folder, 0));
        if (!file)
            return false;
        s.folder = QDir(folder).absolutePath();
        s.maxBytes = std::max<qint64>(maxBytes, 1024);
        s.fileCount = std::max(fileCount, 2);
        s.file = std::move(file);
        if (s.installed)
            return true;
        s.installed = true;
    }
    s.previous = qInstallMessageHandler(handler);
    return true;
}

void RemoveLogFile()
{
    LogFileState& s = state();
    if (!s.installed)
        return;
    qInstallMessageHandler(s.previous);
    QMutexLocker locker(&s.lock);
    s.installed = false;
    s.previous = nullptr;
    s.file.reset();
    s.folder.clear();
}

QString LogFolder()
{
    LogFileState& s = state();
    QMutexLocker locker(&s.lock);
    return s.installed ? s.folder : DefaultLogFolder();
}

QStringList LogFiles(const QString& folder)
{
    QStringList files;
    for (int i = 0; i < 100; ++i) {
        const QString name = fileName(folder, i);
        if (QFile::exists(name))
            files << name;
        else if (i > 0)
            break;
    }
    return files;
}

QString LogLine(QtMsgType type, const char* category, const QString& text, const QDateTime& at)
{
    static const QRegularExpression bearer(QStringLiteral("(Bearer)\\s+\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A query value inside any text (Qt's own error texts repeat the whole address).
    static const QRegularExpression queryValue(QStringLiteral("([?&][^=\\s&#?\"'()]+=)[^&\\s#\"'()]*"));
    // A mobile number (09.., 989.., +989..; Latin or Persian digits) keeps its last four digits.
    static const QRegularExpression mobile(QStringLiteral("(?<!\\d)(?:\\+?[9۹][8۸])?[0۰]?[9۹]\\d{5}(\\d{4})(?!\\d)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString body = text;
    body.replace(bearer, QStringLiteral("\\1 ***"));
    body.replace(queryValue, QStringLiteral("\\1***"));
    body.replace(mobile, QStringLiteral("*******\\1"));
    body.replace(QLatin1String("\r\n"), QLatin1String("\n\t"));
    body.replace(QLatin1Char('\n'), QLatin1String("\n\t"));
    // The offset from UTC rather than the zone's name, which Windows spells out in words.
    const int offset = at.offsetFromUtc();
    const QString zone = QStringLiteral("%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) / 60 % 60, 2, 10, QLatin1Char('0'));
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + zone + QLatin1Char(' ')
        + QLatin1String(levelName(type)) + QLatin1Char(' ')
        + QLatin1String(category && *category ? category : "default") + QStringLiteral(": ") + body;
}

} // namespace Quillon
