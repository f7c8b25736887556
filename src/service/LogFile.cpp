#include "service/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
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

// The masks scan by hand rather than with QRegularExpression: the handler runs on whatever thread
// logs, and on MinGW a thread that has matched a Qt regular expression leaves per-thread state
// whose clean-up at the thread's end crashes, or hangs the program's exit.

// "Bearer <token>" in any case: the token becomes "***".
QString maskedBearer(const QString& text)
{
    const QLatin1String word("bearer");
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        if (at < copied)
            continue;
        const qsizetype afterWord = at + word.size();
        qsizetype token = afterWord;
        while (token < text.size() && text[token].isSpace())
            ++token;
        qsizetype end = token;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (token == afterWord || end == token)
            continue;
        out += QStringView(text).mid(copied, afterWord - copied);
        out += QLatin1String(" ***");
        copied = end;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

bool endsQueryKey(QChar c)
{
    return c.isSpace() || c == u'=' || c == u'&' || c == u'#' || c == u'?' || c == u'"' || c == u'\'' || c == u'('
        || c == u')';
}

bool endsQueryValue(QChar c)
{
    return c.isSpace() || c == u'&' || c == u'#' || c == u'"' || c == u'\'' || c == u'(' || c == u')';
}

// "?name=value" and "&name=value" inside any text (Qt's own error texts repeat whole
// addresses): the value becomes "***".
QString maskedQueryValues(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'?' || text[i] == u'&') {
            qsizetype equals = i + 1;
            while (equals < text.size() && !endsQueryKey(text[equals]))
                ++equals;
            if (equals > i + 1 && equals < text.size() && text[equals] == u'=') {
                qsizetype end = equals + 1;
                while (end < text.size() && !endsQueryValue(text[end]))
                    ++end;
                out += QStringView(text).mid(copied, equals + 1 - copied);
                out += QLatin1String("***");
                i = copied = end;
                continue;
            }
        }
        ++i;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

bool isEither(QChar c, char16_t latin, char16_t persian) { return c == latin || c == persian; }

// The length of a mobile number that starts at `at` (09.., 9.., 989.., +989..; Latin or
// Persian digits, and no digit right after it), or 0. The longest form is tried first.
qsizetype mobileLength(const QString& t, qsizetype at)
{
    const qsizetype size = t.size();
    for (const int prefix : {2, 1, 0}) { // "+98", "98", none
        for (const bool zero : {true, false}) {
            qsizetype k = at;
            if (prefix == 2) {
                if (k >= size || t[k] != u'+')
                    continue;
                ++k;
            }
            if (prefix > 0) {
                if (k + 1 >= size || !isEither(t[k], u'9', u'\u06F9') || !isEither(t[k + 1], u'8', u'\u06F8'))
                    continue;
                k += 2;
            }
            if (zero) {
                if (k >= size || !isEither(t[k], u'0', u'\u06F0'))
                    continue;
                ++k;
            }
            if (k >= size || !isEither(t[k], u'9', u'\u06F9'))
                continue;
            ++k;
            int digits = 0;
            while (digits < 9 && k < size && t[k].isDigit()) {
                ++k;
                ++digits;
            }
            if (digits == 9 && (k == size || !t[k].isDigit()))
                return k - at;
        }
    }
    return 0;
}

// A mobile number keeps only its last four digits.
QString maskedMobiles(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = (i == 0 || !text[i - 1].isDigit()) ? mobileLength(text, i) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        out += QStringView(text).mid(copied, i - copied);
        out += QLatin1String("*******");
        out += QStringView(text).mid(i + length - 4, 4);
        i = copied = i + length;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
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
    QString body = maskedMobiles(maskedQueryValues(maskedBearer(text)));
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
