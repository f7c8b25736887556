/*
 * Implements the shared fixtures as scope guards: each constructor changes process-wide state
 * (settings paths, default locale, message handler, file size limit) and its destructor puts back
 * what it saved. LogCapture sends messages through one static handler that reaches the live
 * capture through a global pointer guarded by a mutex. The free helpers create output folders,
 * list a folder's entries, poll with events until a condition holds, and turn a thrown
 * QuillonError into its message.
 */
#include "TestSupport.h"

#include "calendar/SolarUtl.h"
#include "service/QuillonError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>

#include <sys/resource.h>
#endif

namespace QuillonTest {

namespace {
// On Windows the program's settings are the registry key HKCU\Software\Nurvexa\Halvora, which
// no path setting moves: a test home starts and ends without that key instead.
void clearRegistrySettings()
{
#ifdef Q_OS_WIN
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Nurvexa"), QSettings::NativeFormat).remove(QStringLiteral("Halvora"));
#endif
}
} // namespace

TempSettingsHome::TempSettingsHome()
{
    // Both formats point at the temporary folder, so native and INI user-scope settings land
    // there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    clearRegistrySettings();
}

TempSettingsHome::~TempSettingsHome() { clearRegistrySettings(); }

QString TempSettingsHome::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/Nurvexa/Halvora.conf");
}

LocalePin::LocalePin(const QLocale& locale) : m_saved(QLocale())
{
    QLocale::setDefault(locale);
    SolarUtl::ResetDateSeparator();
}

LocalePin::~LocalePin()
{
    QLocale::setDefault(m_saved);
    SolarUtl::ResetDateSeparator();
}

namespace {
// Messages may come from the program's background threads too.
QMutex g_captureLock;
LogCapture* g_capture = nullptr;
} // namespace

LogCapture::LogCapture()
{
    const QMutexLocker lock(&g_captureLock);
    // Only one capture may live at a time; a second would overwrite g_capture.
    Q_ASSERT(!g_capture);
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    const QMutexLocker lock(&g_captureLock);
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

QStringList LogCapture::texts(const QString& category) const
{
    const QMutexLocker lock(&g_captureLock);
    QStringList out;
    for (const LoggedMessage& m : m_messages) {
        if (m.category == category)
            out << m.text;
    }
    return out;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker lock(&g_captureLock);
        // A message that arrives after the destructor cleared g_capture is dropped here.
        if (!g_capture)
            return;
        g_capture->m_messages.append({type, QString::fromUtf8(context.category), text});
        previous = g_capture->m_previous;
    }
    // The previous handler is called after the lock is released, so a handler that logs again and
    // re-enters handle cannot block on the non-recursive mutex.
    if (previous)
        previous(type, context, text);
}

#ifdef Q_OS_LINUX
FileSizeLimit::FileSizeLimit(quint64 bytes)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return;
    m_savedCurrent = saved.rlim_cur;
    m_savedMaximum = saved.rlim_max;
    // SIGXFSZ is ignored so an oversized write fails with EFBIG instead of ending the process;
    // SIG_ERR means the handler was not changed, so it is not restored.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_handlerSet = m_savedHandler != SIG_ERR;
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard maximum stays, so the saved soft value can be set
    // back.
    limited.rlim_cur = rlim_t(bytes);
    m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit saved{};
    saved.rlim_cur = rlim_t(m_savedCurrent);
    saved.rlim_max = rlim_t(m_savedMaximum);
    if (m_active)
        setrlimit(RLIMIT_FSIZE, &saved);
    if (m_handlerSet)
        std::signal(SIGXFSZ, m_savedHandler);
}
#endif

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString OutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("QUILLON_TEST_OUTPUT");
    // Without the environment variable, outputs go under the system temporary folder.
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/quillon-test-output");
    const QString path = base + QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Each pass handles up to 20 ms of events, then sleeps 5 ms; pred is checked once more after
    // the deadline, so a late success still counts.
    while (!pred() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return pred();
}

QString FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Quillon::QuillonError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace QuillonTest

