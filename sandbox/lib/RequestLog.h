#pragma once
// The requests the service received (the /sandbox/ helpers aside), for tests and the demo. Only
// the newest ones are kept, at most a number of them and a number of bytes of their text, so that
// a long demo does not grow without bound.

#include "Sandbox.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace halvora::sandbox {

class RequestLog {
public:
    // Keeps at most `limit` entries and `byteLimit` bytes of their text (entryBytes); the newest
    // entry is kept whatever its size.
    RequestLog(std::size_t limit, std::size_t byteLimit) : m_limit(limit), m_byteLimit(byteLimit) {}

    // Records a request, usually before its body has been read; returns its number, counted
    // from the start of the run and never reused.
    std::size_t add(LoggedRequest entry);
    // Fills in the body of entry `number` once the handler has read it, if that entry is still
    // kept (neither cleared nor pushed out) and is the request for `path`.
    void setBody(std::size_t number, const std::string& path, const std::string& body);
    // The kept entries, oldest first.
    std::vector<LoggedRequest> entries() const;
    void clear();

    // What an entry counts against the byte limit: its method, path, query and body.
    static std::size_t entryBytes(const LoggedRequest& entry);

private:
    // Drops the oldest entries until both limits hold (or one entry is left); with m_mutex held.
    void trim();

    mutable std::mutex m_mutex;
    const std::size_t m_limit;
    const std::size_t m_byteLimit;
    std::size_t m_bytes = 0; // entryBytes of the kept entries
    std::deque<LoggedRequest> m_entries;
    std::size_t m_dropped = 0; // entries numbered before the oldest kept one
};

} // namespace halvora::sandbox
