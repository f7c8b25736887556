#pragma once
// A program a test starts and watches: its standard output goes to a file that is read as it
// grows, its standard error is the test's own, and its end is awaited on its process handle.
//
// On Windows this does not use QProcess. Qt's process and pipe classes stop a thread-pool wait
// before they free themselves; under Wine a wait that fired just before can still be handed to
// the pool afterwards (Wine's wait thread checks only that the wait object still exists), and
// its callback then posts an event to the freed object. Tests that started programs crashed at
// random in QCoreApplication::postEvent or sendPostedEvents. On Linux it is QProcess with the
// output redirected to the same kind of file.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace QuillonTest {

class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess(); // a program still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void setEnvironment(const QProcessEnvironment& environment);
    bool start(const QString& program, const QStringList& arguments);

    // The next whole line of its output (without the line end), or empty after timeoutMs or
    // once the program has ended with nothing more.
    QString nextLine(int timeoutMs = 30000);
    // Its whole output so far.
    QByteArray output() const;

    bool waitForFinished(int timeoutMs = 30000);
    bool isRunning();
    void kill();
    int exitCode() const { return m_exitCode; }
    // Ended by a signal (Linux) or by an exception or a kill (Windows).
    bool crashed() const { return m_crashed; }

private:
    struct Native;
    std::unique_ptr<Native> m_native;
    QTemporaryDir m_dir;
    QString m_outputPath;
    qint64 m_consumed = 0; // output bytes already handed out as lines
    int m_exitCode = -1;
    bool m_crashed = false;
    bool m_finished = false;
};

// Runs a program to its end (or kills it after timeoutMs) and returns its exit code; -1 when it
// did not start, did not finish or crashed. Its output is put in *output when asked.
int RunToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 60000, QByteArray* output = nullptr);

} // namespace QuillonTest
