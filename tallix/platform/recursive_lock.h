// The library lock: recursive, and a waiter can give up when the flag it
// serves is cleared, so that close can wait for a service thread's end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tallix::platform {

class RecursiveLock {
  public:
    void lock();
    void unlock();
    // Takes the lock unless keepGoing reads 0 first; true when taken.
    bool lockUnless(const std::atomic<uint16_t> &keepGoing);
    // After clearing a flag that a waiter watches: make it look again.
    void wakeWaiters();
    bool heldByCurrentThread();

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::thread::id owner_;
    unsigned depth_ = 0;
};

class LockGuard {
  public:
    explicit LockGuard(RecursiveLock &l) : l_(l) { l_.lock(); }
    ~LockGuard() { l_.unlock(); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

  private:
    RecursiveLock &l_;
};

} // namespace tallix::platform
