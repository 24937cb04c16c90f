#include "event.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "endpoint_socket.h"

namespace tallix::platform {

// The kernel re-checks an eventfd when a poller wakes, so a waiter would miss
// a signal that another waiter has already read. Hence one thread at a time
// polls the descriptor and turns what it reads into a generation that every
// waiter of this process watches.
class Event {
  public:
    // The library's own settings (a stop) go to a private eventfd: written
    // into the driver's, one left unread would wake the next open's threads.
    explicit Event(int fd) : fd_(fd), ownFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Event()
    {
        ::close(fd_);
        if (ownFd_ >= 0)
            ::close(ownFd_);
    }
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    void set()
    {
        {
            std::lock_guard<std::mutex> g(mu_);
            signalled_ = true;
            ++generation_;
        }
        cv_.notify_all();
        uint64_t one = 1;
        // Wakes the thread that polls; what it reads sets the event again, which it already is.
        if (::write(ownFd_ >= 0 ? ownFd_ : fd_, &one, sizeof one) < 0) {
        }
    }

    void reset()
    {
        std::lock_guard<std::mutex> g(mu_);
        signalled_ = false;
        // A poller reads the count itself. A setting that nobody has read
        // yet still counts for the threads that have not seen it.
        if (!polling_ && consume())
            ++generation_;
    }

    uint64_t settings()
    {
        std::lock_guard<std::mutex> g(mu_);
        return generation_;
    }

    uint64_t wait(uint64_t seen)
    {
        std::unique_lock<std::mutex> g(mu_);
        while (!signalled_ && generation_ == seen) {
            if (polling_) {
                cv_.wait(g);
                continue;
            }
            polling_ = true;
            int watched = watchFd_;
            uint64_t watch = watchSerial_;
            g.unlock();
            // POLLIN is not asked of the driver's socket: its replies belong
            // to the requests; only its hang-up wakes this poll.
            pollfd p[3] = {{fd_, POLLIN, 0}, {ownFd_, POLLIN, 0}, {watched, POLLRDHUP, 0}};
            while (::poll(p, 3, -1) < 0 && errno == EINTR) {
            }
            if (watched >= 0 && p[2].revents)
                hungUp(watch);
            g.lock();
            polling_ = false;
            if (consume()) {
                signalled_ = true;
                ++generation_;
            }
            cv_.notify_all(); // also hands the polling on
        }
        return generation_;
    }

    void watch(int fd, std::function<void()> onHangUp)
    {
        std::lock_guard<std::mutex> w(watchMu_);
        std::lock_guard<std::mutex> g(mu_);
        watchFd_ = fd;
        onHangUp_ = std::move(onHangUp);
        ++watchSerial_;
    }

    // Once this returns, the hang-up action is neither running nor called later.
    void unwatch()
    {
        std::lock_guard<std::mutex> w(watchMu_);
        std::lock_guard<std::mutex> g(mu_);
        watchFd_ = -1;
        onHangUp_ = nullptr;
        ++watchSerial_;
    }

  private:
    // The watched descriptor hung up, unless it was unwatched (and maybe
    // reused) since the poll began.
    void hungUp(uint64_t watch)
    {
        std::lock_guard<std::mutex> w(watchMu_);
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> g(mu_);
            if (watch != watchSerial_ || watchFd_ < 0)
                return;
            action = std::move(onHangUp_);
            watchFd_ = -1;
            onHangUp_ = nullptr;
        }
        if (action)
            action();
    }

    // Reads both counts; true when the driver or this process had set the event.
    bool consume()
    {
        uint64_t n = 0, own = 0;
        bool driver = ::read(fd_, &n, sizeof n) == sizeof n && n > 0;
        bool self = ownFd_ >= 0 && ::read(ownFd_, &own, sizeof own) == sizeof own && own > 0;
        return driver || self;
    }

    int fd_;
    int ownFd_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool signalled_ = false;
    bool polling_ = false;
    uint64_t generation_ = 0;
    // The driver's socket, watched by whichever thread polls.
    std::mutex watchMu_; // taken before mu_; held while the hang-up action runs
    int watchFd_ = -1;
    uint64_t watchSerial_ = 0;
    std::function<void()> onHangUp_;
};

EventHandle openEvent(const char *objectName)
{
    int fd = connectEndpoint(objectName);
    if (fd < 0)
        return nullptr;
    uint32_t returned = 0, status = 0;
    int passed = -1;
    bool ok = exchange(fd, j904abi::kOpenEvent, 0, nullptr, 0, nullptr, 0, &returned, &status, &passed);
    ::close(fd);
    if (!ok || status != j904abi::kOk || passed < 0) {
        if (passed >= 0)
            ::close(passed);
        return nullptr;
    }
    // Reads must never block: a reset of an event that is not set reads nothing.
    ::fcntl(passed, F_SETFL, ::fcntl(passed, F_GETFL) | O_NONBLOCK);
    return std::make_shared<Event>(passed);
}

void setEvent(const EventHandle &e)
{
    if (e)
        e->set();
}

void resetEvent(const EventHandle &e)
{
    if (e)
        e->reset();
}

uint64_t eventSettings(const EventHandle &e)
{
    return e ? e->settings() : 0;
}

void watchHangUp(const EventHandle &e, int fd, std::function<void()> onHangUp)
{
    if (e && fd >= 0)
        e->watch(fd, std::move(onHangUp));
}

void unwatchHangUp(const EventHandle &e)
{
    if (e)
        e->unwatch();
}

uint64_t waitEvent(const EventHandle &e, uint64_t seen)
{
    return e ? e->wait(seen) : seen;
}

} // namespace tallix::platform
