#include "event.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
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
    explicit Event(int fd) : fd_(fd) {}
    ~Event() { ::close(fd_); }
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
        if (::write(fd_, &one, sizeof one) < 0) {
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
            g.unlock();
            pollfd p{fd_, POLLIN, 0};
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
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

  private:
    // Reads the count; true when the driver had set the event.
    bool consume()
    {
        uint64_t n = 0;
        return ::read(fd_, &n, sizeof n) == sizeof n && n > 0;
    }

    int fd_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool signalled_ = false;
    bool polling_ = false;
    uint64_t generation_ = 0;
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

uint64_t waitEvent(const EventHandle &e, uint64_t seen)
{
    return e ? e->wait(seen) : seen;
}

} // namespace tallix::platform
