#include "call_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sim {

void CallLog::add(int64_t modelUs, int pid, std::string text)
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char head[80];
    std::snprintf(head, sizeof head, "%02d:%02d:%02d.%03d t=%lld.%03lldms pid=%d ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  ms, static_cast<long long>(modelUs / 1000), static_cast<long long>(modelUs % 1000), pid);
    lines_.push_back(head + text);
    while (lines_.size() > capacity_)
        lines_.pop_front();
}

std::vector<std::string> CallLog::tail(size_t n) const
{
    size_t start = (n == 0 || n >= lines_.size()) ? 0 : lines_.size() - n;
    return {lines_.begin() + static_cast<long>(start), lines_.end()};
}

} // namespace sim
