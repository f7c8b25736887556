#include "RequestLog.h"

namespace halvora::sandbox {

std::size_t RequestLog::add(LoggedRequest entry)
{
    std::lock_guard lock(mutex_);
    const std::size_t number = dropped_ + entries_.size();
    entries_.push_back(std::move(entry));
    while (entries_.size() > limit_) {
        entries_.pop_front();
        ++dropped_;
    }
    return number;
}

void RequestLog::setBody(std::size_t number, const std::string& path, const std::string& body)
{
    std::lock_guard lock(mutex_);
    if (number < dropped_ || number - dropped_ >= entries_.size())
        return;
    LoggedRequest& entry = entries_[number - dropped_];
    if (entry.path == path && entry.body.empty())
        entry.body = body;
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void RequestLog::clear()
{
    std::lock_guard lock(mutex_);
    dropped_ += entries_.size();
    entries_.clear();
}

} // namespace halvora::sandbox
