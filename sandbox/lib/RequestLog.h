#pragma once
// The requests the service received (the /sandbox/ helpers aside), for tests and the demo. Only
// the newest ones are kept, so that a long demo does not grow without bound.

#include "Sandbox.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace halvora::sandbox {

class RequestLog {
public:
    explicit RequestLog(std::size_t limit) : m_limit(limit) {}

    // Records a request, usually before its body has been read; returns its number, counted
    // from the start of the run and never reused.
    std::size_t add(LoggedRequest entry);
    // Fills in the body of entry `number` once the handler has read it, if that entry is still
    // kept (neither cleared nor pushed out) and is the request for `path`.
    void setBody(std::size_t number, const std::string& path, const std::string& body);
    // The kept entries, oldest first.
    std::vector<LoggedRequest> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    const std::size_t m_limit;
    std::deque<LoggedRequest> m_entries;
    std::size_t m_dropped = 0; // entries numbered before the oldest kept one
};

} // namespace halvora::sandbox
