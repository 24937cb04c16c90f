// Threads with a priority, and sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace tallix::platform {

// Priority values as the library uses them: 0 normal, 1 above normal,
// 2 highest. Raising a thread's priority is best effort: an unprivileged
// process keeps the normal one.
void setCurrentThreadPriority(int priority);

class Thread {
  public:
    Thread() = default;
    ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Starts fn on a new thread at the given priority; false when no thread
    // could be created.
    bool start(std::function<void()> fn, int priority);
    bool running() const { return thread_.joinable(); }
    bool isCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }
    uint32_t id() const { return id_; }
    // Waits for the thread's end.
    void join();

  private:
    std::thread thread_;
    uint32_t id_ = 0;
};

} // namespace tallix::platform
