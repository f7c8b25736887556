/*
 * Runs cpp-httplib's connection jobs on a thread pool that grows on demand. The constructor starts
 * kKeptWorkers workers that wait forever. enqueue adds a worker whenever queued jobs outnumber
 * idle workers, while below kMaxWorkers. An extra worker that finds no job within kExtraWorkerIdle
 * ends and leaves its id in m_finished for the next enqueue to join. Counters and lists change
 * only under m_mutex.
 */
#include "ConnectionPool.h"

#include <algorithm>

namespace halvora::sandbox {

ConnectionPool::ConnectionPool()
{
    // The lock is held for startWorker; the new workers block in work() until the constructor
    // returns.
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < kKeptWorkers; ++i)
        startWorker(true);
}

ConnectionPool::~ConnectionPool()
{
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        joinFinished();
        m_jobs.push_back(std::move(fn));
        // Every waiting job beyond the idle workers gets a worker of its own, up to the cap.
        if (m_jobs.size() > m_idle && m_running < kMaxWorkers)
            startWorker(false);
    }
    m_ready.notify_one();
}

void ConnectionPool::shutdown()
{
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        threads.swap(m_threads);
        m_finished.clear();
    }
    m_ready.notify_all();
    for (auto& t : threads)
        t.join();
}

void ConnectionPool::startWorker(bool kept)
{
    ++m_running;
    m_threads.emplace_back([this, kept] { work(kept); });
}

void ConnectionPool::joinFinished()
{
    for (const std::thread::id id : m_finished) {
        const auto it = std::find_if(m_threads.begin(), m_threads.end(), [id](const std::thread& t) { return t.get_id() == id; });
        if (it != m_threads.end()) {
            it->join(); // it has left work() already: this returns at once
            m_threads.erase(it);
        }
    }
    m_finished.clear();
}

void ConnectionPool::work(bool kept)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        const auto ready = [this] { return !m_jobs.empty() || m_shutdown; };
        // A kept worker waits with no timeout, so woken is always true; an extra worker's wait_for
        // gives false when it times out with nothing queued.
        const bool woken = kept ? (m_ready.wait(lock, ready), true) : m_ready.wait_for(lock, kExtraWorkerIdle, ready);
        --m_idle;
        if (m_jobs.empty() && (m_shutdown || !woken)) {
            --m_running;
            if (!m_shutdown)
                m_finished.push_back(std::this_thread::get_id());
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace halvora::sandbox
