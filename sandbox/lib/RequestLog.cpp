/*
 * Keeps a bounded, mutex-guarded log of requests: add appends and numbers an entry, trim drops
 * entries from the front until the count and byte limits hold, and setBody later attaches a body
 * by that number. Numbers stay stable because m_dropped counts every entry ever removed, so number
 * minus m_dropped is the deque index.
 */
#include "RequestLog.h"

namespace halvora::sandbox {

std::size_t RequestLog::add(LoggedRequest entry)
{
    std::lock_guard lock(m_mutex);
    // The number is taken before the push: with 3 dropped and 2 kept, the new entry is number 5
    // and lands at index 2.
    const std::size_t number = m_dropped + m_entries.size();
    m_bytes += entryBytes(entry);
    m_entries.push_back(std::move(entry));
    trim();
    return number;
}

std::size_t RequestLog::entryBytes(const LoggedRequest& entry)
{
    return entry.method.size() + entry.path.size() + entry.query.size() + entry.body.size();
}

void RequestLog::trim()
{
    while (m_entries.size() > m_limit || (m_bytes > m_byteLimit && m_entries.size() > 1)) {
        m_bytes -= entryBytes(m_entries.front());
        m_entries.pop_front();
        ++m_dropped;
    }
}

void RequestLog::setBody(std::size_t number, const std::string& path, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    if (number < m_dropped || number - m_dropped >= m_entries.size())
        return;
    LoggedRequest& entry = m_entries[number - m_dropped];
    if (entry.path == path && entry.body.empty()) {
        entry.body = body;
        m_bytes += body.size();
        trim();
    }
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_dropped += m_entries.size();
    m_entries.clear();
    m_bytes = 0;
}

} // namespace halvora::sandbox
