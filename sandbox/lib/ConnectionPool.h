#pragma once
// The worker threads that serve the sandbox's connections. cpp-httplib gives each connection a
// worker for as long as it lasts, so with a fixed pool a handful of clients that send their
// request a byte at a time hold every worker and the others wait. This pool keeps a few workers
// and starts another whenever a connection arrives with none idle, up to a large cap; the extra
// workers end once they have been idle for a while.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace halvora::sandbox {

class ConnectionPool : public httplib::TaskQueue {
public:
    // Workers kept for the whole run.
    static constexpr std::size_t kKeptWorkers = 16;
    // At most this many connections are served at once; later ones wait for a worker.
    static constexpr std::size_t kMaxWorkers = 512;
    // An extra worker idle this long ends.
    static constexpr std::chrono::seconds kExtraWorkerIdle{5};

    ConnectionPool();
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void startWorker(bool kept); // with m_mutex held
    void work(bool kept);
    void joinFinished();         // with m_mutex held

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::list<std::thread> m_threads;
    std::vector<std::thread::id> m_finished; // extra workers that have ended, not yet joined
    std::size_t m_running = 0;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};

} // namespace halvora::sandbox
