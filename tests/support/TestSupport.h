#pragma once
// Helpers shared by the test executables: a temporary settings home, locale pinning, waiting for
// background threads, the message of a failure, the messages logged, a folder's entries, a disk
// that fills up. Answering dialogs: DialogAnswerer.h.
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>

namespace QuillonTest {

// Points the per-user settings (QSettings user scope) at a fresh temporary folder.
class TempSettingsHome {
public:
    TempSettingsHome();
    ~TempSettingsHome();
    QString path() const { return m_dir.path(); }
    // The settings file the program writes (Nurvexa/Halvora.conf below the folder).
    QString settingsFile() const;

private:
    QTemporaryDir m_dir;
};

// Sets the default locale (and the date separator derived from it) for one scope.
class LocalePin {
public:
    explicit LocalePin(const QLocale& locale);
    ~LocalePin();

private:
    QLocale m_saved;
};

// One message that reached the message handler.
struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Records every message logged while it lives (and still passes each on to the handler it
// replaced). Categories turned off by their rules never reach it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const QList<LoggedMessage>& messages() const { return m_messages; }
    // The texts logged under one category.
    QStringList texts(const QString& category) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QList<LoggedMessage> m_messages;
    QtMessageHandler m_previous = nullptr;
};

#ifdef Q_OS_LINUX
// A disk that fills up, for this process only: while it lives no file can grow beyond `bytes`
// (RLIMIT_FSIZE); a write past the limit fails with EFBIG, as on a full disk, because SIGXFSZ
// is ignored meanwhile. The limit and the signal's handler are restored at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(quint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isActive() const { return m_active; }

private:
    quint64 m_savedCurrent = 0;
    quint64 m_savedMaximum = 0;
    void (*m_savedHandler)(int) = nullptr;
    bool m_handlerSet = false;
    bool m_active = false;
};
#endif

// The names of every entry of a folder, hidden ones included, sorted.
QStringList FolderEntries(const QString& folder);

// Folder for files tests write (screens, logs): $QUILLON_TEST_OUTPUT/<sub>, created.
QString OutputDir(const QString& sub);

// The message of the QuillonError that call throws; "<no error>" when it throws none.
QString FailureOf(const std::function<void()>& call);

// Waits (processing events) until pred holds or timeoutMs passes; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

} // namespace QuillonTest
