#include "thread.h"

#include <atomic>
#include <sys/resource.h>
#include <unistd.h>

namespace tallix::platform {

void setCurrentThreadPriority(int priority)
{
    // A thread's nice value is its own on Linux; lowering it needs
    // CAP_SYS_NICE, and a failure leaves the thread as it is.
    int nice = priority >= 2 ? -10 : priority == 1 ? -5 : 0;
    if (nice != 0)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
}

// A thread that destroys its own object (exit() called from a callback
// unloads the library on that thread) cannot wait for itself: it is let go.
Thread::~Thread()
{
    if (thread_.joinable() && isCurrent())
        thread_.detach();
    join();
}

bool Thread::start(std::function<void()> fn, int priority)
{
    static std::atomic<uint32_t> next{1};
    try {
        thread_ = std::thread([fn = std::move(fn), priority] {
            setCurrentThreadPriority(priority);
            fn();
        });
    } catch (const std::system_error &) {
        return false;
    }
    id_ = next++;
    return true;
}

void Thread::join()
{
    if (thread_.joinable() && !isCurrent())
        thread_.join();
}

} // namespace tallix::platform
