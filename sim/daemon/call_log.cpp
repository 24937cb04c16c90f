/*
 * Keeps the newest entries in a ring that grows slot by slot up to its capacity and then
 * overwrites the oldest. Both add routines get their slot from push(), which sets the times and
 * pid but leaves the rest as the previous entry had it, so each must set isCall and the field that
 * goes with it. tail() picks the slots in order and format() words them. Nothing here locks, so
 * calls must not overlap.
 */
#include "call_log.h"

#include <cstdio>
#include <ctime>

namespace sim {

namespace {

// Calls with large arrays are put into words at once rather than kept whole.
constexpr size_t kKeepWholeBytes = 4096;

int64_t wallNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

CallLog::Entry &CallLog::push(int64_t modelUs, int pid)
{
    // Once capacity_ slots exist, next_ wraps to 0 and old slots are handed out again.
    if (ring_.size() < capacity_ && next_ == ring_.size())
        ring_.emplace_back();
    Entry &e = ring_[next_];
    next_ = (next_ + 1) % capacity_;
    if (count_ < capacity_)
        ++count_;
    e.wallNs = wallNs();
    e.modelUs = modelUs;
    e.pid = pid;
    return e;
}

void CallLog::add(int64_t modelUs, int pid, std::string text)
{
    Entry &e = push(modelUs, pid);
    e.isCall = false;
    e.text = std::move(text);
}

void CallLog::addCall(int64_t modelUs, int pid, const wire::Call &call, int16_t status)
{
    Entry &e = push(modelUs, pid);
    e.status = status;
    if (call.dataSize() > kKeepWholeBytes) {
        e.isCall = false;
        e.text = call.describe(true) + " = " + std::to_string(status);
    } else {
        e.isCall = true;
        e.call = call;
    }
}

void CallLog::clear()
{
    ring_.clear();
    next_ = count_ = 0;
}

std::string CallLog::format(const Entry &e) const
{
    std::time_t t = static_cast<std::time_t>(e.wallNs / 1000000000);
    int ms = static_cast<int>((e.wallNs / 1000000) % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char head[96];
    std::snprintf(head, sizeof head, "%02d:%02d:%02d.%03d t=%lld.%03lldms pid=%d ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                  ms, static_cast<long long>(e.modelUs / 1000), static_cast<long long>(e.modelUs % 1000), e.pid);
    if (e.isCall)
        return head + e.call.describe(true) + " = " + std::to_string(e.status);
    return head + e.text;
}

std::vector<std::string> CallLog::tail(size_t n) const
{
    size_t take = (n == 0 || n >= count_) ? count_ : n;
    std::vector<std::string> out;
    out.reserve(take);
    // In a full ring the oldest wanted slot may lie behind the wrap: capacity 5, next_ 2 and take
    // 3 give slots 4, 0, 1.
    size_t first = (next_ + capacity_ - take) % capacity_;
    if (ring_.size() < capacity_)
        first = next_ - take; // not wrapped yet
    for (size_t i = 0; i < take; ++i)
        out.push_back(format(ring_[(first + i) % ring_.size()]));
    return out;
}

} // namespace sim
