// The endpoint loop of the J904 host: accepts handles on the device and event
// endpoints and answers their requests, one message at a time.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "host_impl.h"

namespace sim::j904 {

namespace {

int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void refuse(const Connection &c, const char *why)
{
    std::fprintf(stderr, "cardsim: j904 instance %d: refused a request: %s\n", c.instance, why);
}

} // namespace

void Host::Impl::run()
{
    std::vector<pollfd> fds;
    while (!stopping.load()) {
        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        for (const Listener &l : listeners)
            fds.push_back({l.fd, POLLIN, 0});
        for (const Connection &c : connections)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "cardsim: j904: poll: %s\n", std::strerror(errno));
            return;
        }
        if (fds[0].revents)
            continue; // stop or reload: the flag says which
        size_t nl = listeners.size(), nc = connections.size();
        // Connections first, in reverse so that dropping one keeps the others' places.
        for (size_t k = nc; k-- > 0;) {
            short ev = fds[1 + nl + k].revents;
            if (!ev)
                continue;
            if (ev & POLLIN)
                serve(connections[k]);
            else
                connections[k].fd = -1 - connections[k].fd; // hung up: mark for dropping
            if (connections[k].fd < 0)
                drop(k);
        }
        for (size_t k = 0; k < nl; ++k) {
            if (!(fds[1 + k].revents & POLLIN))
                continue;
            int fd = ::accept4(listeners[k].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0)
                connections.push_back({fd, listeners[k].instance, listeners[k].event, false, {}});
        }
    }
}

// A connection whose descriptor was marked negative is closed and forgotten.
void Host::Impl::drop(size_t index)
{
    Connection &c = connections[index];
    int fd = -1 - c.fd;
    if (c.opened) {
        std::lock_guard<std::mutex> g(mu);
        auto it = owners.find(c.instance);
        if (it != owners.end() && it->second == fd)
            owners.erase(it);
    }
    ::close(fd);
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
}

// The instance's open handle is still held unless its peer has closed it;
// a close is seen at once on a Unix socket, so a reopen right after a close
// is never refused.
bool Host::Impl::ownerAlive(int instance)
{
    int fd;
    {
        std::lock_guard<std::mutex> g(mu);
        auto it = owners.find(instance);
        if (it == owners.end())
            return false;
        fd = it->second;
    }
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR))) {
        for (Connection &c : connections)
            if (c.fd == fd)
                c.opened = false; // dropped with its hang-up in the next round
        std::lock_guard<std::mutex> g(mu);
        owners.erase(instance);
        return false;
    }
    return true;
}

void Host::Impl::serve(Connection &c)
{
    uint8_t buf[sizeof(j904abi::RequestHeader) + j904abi::kMaxBuffer];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        c.fd = -1 - c.fd;
        return;
    }
    j904abi::RequestHeader h{};
    if (static_cast<size_t>(n) < sizeof h || static_cast<size_t>(n) > sizeof buf) {
        refuse(c, "message size");
        return reply(c, j904abi::kBadRequest, nullptr, 0, -1);
    }
    std::memcpy(&h, buf, sizeof h);
    if (h.magic != j904abi::kMessageMagic || h.inLength != static_cast<size_t>(n) - sizeof h ||
        h.outLength > j904abi::kMaxBuffer) {
        refuse(c, "malformed header");
        return reply(c, j904abi::kBadRequest, nullptr, 0, -1);
    }
    const uint8_t *in = buf + sizeof h;
    if (c.event) {
        if (h.type != j904abi::kOpenEvent) {
            refuse(c, "an event endpoint only opens the event");
            return reply(c, j904abi::kBadRequest, nullptr, 0, -1);
        }
        int efd = -1;
        {
            std::lock_guard<std::mutex> g(mu);
            auto it = cards.find(c.instance);
            if (it != cards.end())
                efd = it->second->eventFd();
        }
        return reply(c, efd >= 0 ? j904abi::kOk : j904abi::kRefused, nullptr, 0, efd);
    }
    if (h.type == j904abi::kOpenDevice) {
        if (c.opened)
            return reply(c, j904abi::kOk, nullptr, 0, -1);
        if (ownerAlive(c.instance))
            return reply(c, j904abi::kBusy, nullptr, 0, -1);
        std::lock_guard<std::mutex> g(mu);
        owners[c.instance] = c.fd;
        c.opened = true;
        return reply(c, j904abi::kOk, nullptr, 0, -1);
    }
    if (!c.opened || (h.type != j904abi::kIoControl && h.type != j904abi::kSync)) {
        refuse(c, c.opened ? "unknown message type" : "request before the device was opened");
        return reply(c, j904abi::kBadRequest, nullptr, 0, -1);
    }
    uint8_t out[j904abi::kMaxBuffer] = {};
    uint32_t outLength = 0;
    int passFd = -1;
    bool ok = true;
    {
        std::lock_guard<std::mutex> g(mu);
        auto it = cards.find(c.instance);
        if (it == cards.end())
            return reply(c, j904abi::kRefused, nullptr, 0, -1);
        // Every request first lets the card see the writes that came before
        // it, up to the present: the clock's last step may be a while ago.
        catchUp(*it->second);
        if (h.type == j904abi::kIoControl)
            ok = it->second->ioControl(h.code, in, h.inLength, out, h.outLength, outLength, passFd, c.handle);
    }
    reply(c, ok ? j904abi::kOk : j904abi::kRefused, out, outLength, passFd);
}

void Host::Impl::catchUp(CardModel &card)
{
    if (int64_t origin = realOrigin.load(std::memory_order_relaxed); origin != Host::kNoRealTime)
        card.step(steadyUs() - origin, origin);
    else
        card.drain();
}

void Host::Impl::reply(Connection &c, uint32_t status, const uint8_t *out, uint32_t outLength, int passFd)
{
    j904abi::ReplyHeader h{j904abi::kMessageMagic, status, outLength};
    iovec iov[2] = {{&h, sizeof h}, {const_cast<uint8_t *>(out), outLength}};
    msghdr m{};
    m.msg_iov = iov;
    m.msg_iovlen = outLength ? 2 : 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr *cm = CMSG_FIRSTHDR(&m);
        cm->cmsg_level = SOL_SOCKET;
        cm->cmsg_type = SCM_RIGHTS;
        cm->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(cm), &passFd, sizeof passFd);
    }
    // A client that does not read its replies loses its handle rather than
    // stalling every other card.
    if (::sendmsg(c.fd, &m, MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
        c.fd = -1 - c.fd;
}

} // namespace sim::j904
