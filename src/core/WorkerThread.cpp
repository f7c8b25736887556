/*
 * Runs one callable on a QThread and, on Windows, keeps its own handle to the system thread, so
 * that join() can wait beyond QThread::wait until that thread has truly exited.
 */
#include "core/WorkerThread.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Quillon {

WorkerThread::WorkerThread(std::function<void()> work, QObject* parent) : QThread(parent), m_work(std::move(work)) {}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::run()
{
#ifdef Q_OS_WIN
    HANDLE self = nullptr;
    // GetCurrentThread gives a pseudo-handle that means "this thread" only inside it, so a real
    // handle with just wait rights is duplicated here for join() to use from another thread.
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0))
        m_systemThread = self; // read by join() only after wait(), which orders it
#endif
    if (m_work)
        m_work();
}

void WorkerThread::join()
{
    wait();
#ifdef Q_OS_WIN
    if (m_systemThread) {
        WaitForSingleObject(static_cast<HANDLE>(m_systemThread), INFINITE);
        CloseHandle(static_cast<HANDLE>(m_systemThread));
        // Cleared so a second join, such as the destructor's after an explicit one, skips the wait
        // and close.
        m_systemThread = nullptr;
    }
#endif
}

} // namespace Quillon
