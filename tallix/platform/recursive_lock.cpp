/*
 * Keeps an owner and a depth under mu_, which is held only while they are checked or changed;
 * waiters sleep on cv_ until the depth is 0 or, in lockUnless, their flag reads 0.
 */
#include "recursive_lock.h"

namespace tallix::platform {

void RecursiveLock::lock()
{
    std::unique_lock<std::mutex> g(mu_);
    auto me = std::this_thread::get_id();
    cv_.wait(g, [&] { return depth_ == 0 || owner_ == me; });
    owner_ = me;
    ++depth_;
}

void RecursiveLock::unlock()
{
    {
        std::lock_guard<std::mutex> g(mu_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id())
            return;
        if (--depth_ == 0)
            owner_ = std::thread::id();
    }
    cv_.notify_all();
}

bool RecursiveLock::lockUnless(const std::atomic<uint16_t> &keepGoing)
{
    std::unique_lock<std::mutex> g(mu_);
    auto me = std::this_thread::get_id();
    cv_.wait(g, [&] { return depth_ == 0 || owner_ == me || keepGoing.load() == 0; });
    // A cleared flag wins over a free lock, and even over a thread that already holds it.
    if (keepGoing.load() == 0)
        return false;
    owner_ = me;
    ++depth_;
    return true;
}

bool RecursiveLock::heldByCurrentThread()
{
    std::lock_guard<std::mutex> g(mu_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

void RecursiveLock::wakeWaiters()
{
    {
        // A waiter checks its flag under mu_, so passing through mu_ here means it either sees the
        // cleared flag or already sleeps and gets the notify.
        std::lock_guard<std::mutex> g(mu_);
    }
    cv_.notify_all();
}

} // namespace tallix::platform
