#pragma once
// A thread for one piece of work whose join lasts until the system thread has left.
//
// QThread::wait returns once Qt's part of the thread is done, while the system thread may still
// be running the libraries' thread-exit code. A program that exits then can hang on Windows:
// ExitProcess kills that thread while it holds the C++ runtime's thread-key lock, and the
// runtime's unloading waits for that lock for ever. A std::thread of MinGW would be joined
// whole, but Qt's thread-local state (the regular-expression matcher's stack among it) is freed
// wrongly at the end of such a thread: this stays a QThread and also waits on its own handle.
#include <QThread>

#include <functional>

namespace Quillon {

class WorkerThread : public QThread {
public:
    explicit WorkerThread(std::function<void()> work, QObject* parent = nullptr);
    ~WorkerThread() override; // joins

    // Waits until the work is done and the system thread has left.
    void join();

protected:
    void run() override;

private:
    std::function<void()> m_work;
    void* m_systemThread = nullptr; // Windows: a handle to wait on, made by the thread itself
};

} // namespace Quillon
