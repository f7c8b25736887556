/*
 * Starts a program with its standard output sent to a file in a private temporary folder and its
 * standard error shared with the test, then polls for its end and rereads that file to hand out
 * lines. On Windows the process is made with CreateProcessW and watched through its handle;
 * elsewhere a QProcess does both. isRunning is the one place that records the exit code and crash
 * flag, and it latches m_finished, so waitForFinished, nextLine, the destructor and RunToEnd all
 * learn of the end through it.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QProcess>
#endif

namespace QuillonTest {

namespace {

constexpr int kPollMs = 20;

void pause()
{
    // Lets queued events run for up to kPollMs and then sleeps as long, so each polling round
    // takes at least about 20 ms without starving the caller's event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    QThread::msleep(kPollMs);
}

#ifdef Q_OS_WIN
// One argument as the C runtime's command-line parser reads it back.
QString quotedArgument(const QString& argument)
{
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t'))
        && !argument.contains(QLatin1Char('"')))
        return argument;
    QString out = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        out += QString(c == QLatin1Char('"') ? backslashes * 2 + 1 : backslashes, QLatin1Char('\\'));
        out += c;
        backslashes = 0;
    }
    out += QString(backslashes * 2, QLatin1Char('\\'));
    return out + QLatin1Char('"');
}

// Exit code of a process ended by TerminateProcess here (the value QProcess uses too).
constexpr DWORD kKilledExitCode = 0xf291;
#endif

} // namespace

// Platform state: on Windows the process handle, owned and closed here, plus an environment kept
// until start, with ownEnvironment telling an explicit environment from inheriting the test's own.
struct ChildProcess::Native {
#ifdef Q_OS_WIN
    HANDLE process = nullptr;
    QProcessEnvironment environment;
    bool ownEnvironment = false;
    ~Native()
    {
        if (process)
            CloseHandle(process);
    }
#else
    QProcess process;
#endif
};

ChildProcess::ChildProcess() : m_native(std::make_unique<Native>())
{
    // The output path is fixed for the object's life, so a second start overwrites the file of the
    // first, and start resets m_consumed to match.
    m_outputPath = m_dir.filePath(QStringLiteral("output"));
}

ChildProcess::~ChildProcess()
{
    // Waits up to five seconds after killing so that the child has ended before m_dir, which holds
    // its output file, is destroyed.
    if (isRunning()) {
        kill();
        waitForFinished(5000);
    }
}

void ChildProcess::setEnvironment(const QProcessEnvironment& environment)
{
#ifdef Q_OS_WIN
    m_native->environment = environment;
    m_native->ownEnvironment = true;
#else
    m_native->process.setProcessEnvironment(environment);
#endif
}

bool ChildProcess::start(const QString& program, const QStringList& arguments)
{
    // Clears what isRunning latched from an earlier run, so the new child is polled afresh.
    m_consumed = 0;
    m_exitCode = -1;
    m_crashed = m_finished = false;
#ifdef Q_OS_WIN
    // The output file handle is made inheritable and shared for reading, so the child can write it
    // while output() reopens it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(m_outputPath).utf16()),
                                      GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    HANDLE error = nullptr;
    // The child gets an inheritable duplicate of the test's standard error, which is closed here
    // again once CreateProcessW has returned.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &error, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);

    QString commandLine = quotedArgument(QDir::toNativeSeparators(program));
    for (const QString& argument : arguments)
        commandLine += QLatin1Char(' ') + quotedArgument(argument);
    std::wstring line = commandLine.toStdWString();
    std::wstring block;
    // An explicit environment is passed as NAME=value strings, each ended by a NUL, with one more
    // NUL closing the block; the strings are wide, hence CREATE_UNICODE_ENVIRONMENT.
    if (m_native->ownEnvironment) {
        for (const QString& entry : m_native->environment.toStringList())
            block += entry.toStdWString() + L'\0';
        block += L'\0';
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        m_native->ownEnvironment ? block.data() : nullptr, nullptr, &startup, &info);
    // The child holds its own inherited copies, so the parent's handles are closed whether or not
    // the start succeeded.
    CloseHandle(output);
    if (error)
        CloseHandle(error);
    if (!started)
        return false;
    // Only the process handle is kept; any handle left from an earlier start is closed first.
    CloseHandle(info.hThread);
    if (m_native->process)
        CloseHandle(m_native->process);
    m_native->process = info.hProcess;
    return true;
#else
    m_native->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_native->process.setStandardOutputFile(m_outputPath);
    m_native->process.start(program, arguments);
    // Returns false if the program did not start within 30 seconds.
    return m_native->process.waitForStarted(30000);
#endif
}

bool ChildProcess::isRunning()
{
    if (m_finished)
        return false;
#ifdef Q_OS_WIN
    // A zero-timeout wait: anything but signalled means still running, and a null handle (never
    // started) reports not running without latching m_finished.
    if (!m_native->process || WaitForSingleObject(m_native->process, 0) != WAIT_OBJECT_0)
        return m_native->process != nullptr;
    DWORD code = 0;
    GetExitCodeProcess(m_native->process, &code);
    m_exitCode = int(code);
    // Codes from 0xC0000000 up are NTSTATUS error values such as unhandled exceptions;
    // kKilledExitCode marks an end caused by kill().
    m_crashed = code == kKilledExitCode || code >= 0xC0000000u;
#else
    // waitForFinished(0) lets QProcess collect an exit that has happened but has not yet been
    // noticed.
    if (m_native->process.state() != QProcess::NotRunning && !m_native->process.waitForFinished(0))
        return true;
    m_exitCode = m_native->process.exitCode();
    m_crashed = m_native->process.exitStatus() == QProcess::CrashExit;
#endif
    m_finished = true;
    return false;
}

bool ChildProcess::waitForFinished(int timeoutMs)
{
    // Returns true at once for a program already ended; otherwise false after timeoutMs, with the
    // program left running.
    const QDeadlineTimer deadline(timeoutMs);
    while (isRunning()) {
        if (deadline.hasExpired())
            return false;
        pause();
    }
    return true;
}

void ChildProcess::kill()
{
#ifdef Q_OS_WIN
    // Only asks for the end; the exit code and crash flag are recorded when isRunning next sees
    // it.
    if (m_native->process)
        TerminateProcess(m_native->process, kKilledExitCode);
#else
    m_native->process.kill();
#endif
}

QByteArray ChildProcess::output() const
{
    // Reads the whole file afresh on each call, from the first byte; a file that cannot be opened
    // gives an empty array.
    QFile file(m_outputPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ChildProcess::nextLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const bool ended = !isRunning(); // asked before reading, so that a last line is not missed
        const QByteArray text = output();
        // m_consumed is a byte offset into that file: with output first\nsec and m_consumed 0 this
        // returns first and sets it to 6, and the next call waits until a line end follows sec. A
        // last line without a line end is never returned.
        const qsizetype end = text.indexOf('\n', m_consumed);
        if (end >= 0) {
            const QByteArray line = text.mid(m_consumed, end - m_consumed);
            m_consumed = end + 1;
            return QString::fromUtf8(line).trimmed();
        }
        if (ended || deadline.hasExpired())
            return {};
        pause();
    }
}

int RunToEnd(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    ChildProcess child;
    if (!child.start(program, arguments))
        return -1;
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(5000);
        return -1;
    }
    if (output)
        *output = child.output();
    // A crash gives -1 whatever the exit code; the timeout case above returns before any output is
    // read.
    return child.crashed() ? -1 : child.exitCode();
}

} // namespace QuillonTest
