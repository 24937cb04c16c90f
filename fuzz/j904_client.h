// A client of the bench's J904 driver endpoints, for the fuzz targets that
// talk to them: one endpoint host serving the default bench's card in a
// temporary run directory for the whole run, and raw message exchange.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "bench.h"
#include "fuzz_check.h"
#include "j904_host.h"

namespace fuzz {

struct Reply {
    j904abi::ReplyHeader header{};
    size_t size = 0;
    int passed = -1;
};

// Reads the reply to one request; false when the connection ended.
inline bool readReply(int fd, Reply &r)
{
    uint8_t body[2 * j904abi::kMaxBuffer];
    iovec iov[2] = {{&r.header, sizeof r.header}, {body, sizeof body}};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = iov;
    m.msg_iovlen = 2;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n;
    do // the fuzzer's timer interrupts waits
        n = ::recvmsg(fd, &m, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno != ECONNRESET)
        std::printf("no reply from the endpoint: %s\n", std::strerror(errno));
    FUZZ_CHECK(n >= 0 || errno == ECONNRESET); // else no answer within the limit: the endpoint hangs
    if (n <= 0)
        return false;
    r.size = static_cast<size_t>(n);
    for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_type == SCM_RIGHTS)
            std::memcpy(&r.passed, CMSG_DATA(c), sizeof r.passed);
    return true;
}

inline sim::j904::Host &host(std::string &dir)
{
    static std::string runDir;
    static sim::j904::Host *h = [] {
        runDir = fuzz::scratchDir("/tmp/fuzz-j904");
        FUZZ_CHECK(!runDir.empty());
        auto *made = new sim::j904::Host;
        std::string why;
        if (!made->start(runDir, sim::Bench().dioCards, why)) {
            std::printf("cannot serve the card: %s\n", why.c_str());
            std::abort();
        }
        return made;
    }();
    dir = runDir;
    return *h;
}

inline int connectTo(const std::string &path)
{
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    FUZZ_CHECK(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
    timeval limit{5, 0}; // the endpoint answers every message at once
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

inline void send(int fd, const uint8_t *p, size_t n)
{
    ssize_t sent;
    do
        sent = ::send(fd, p, n, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    FUZZ_CHECK(sent == static_cast<ssize_t>(n) || (sent < 0 && (errno == EPIPE || errno == ECONNRESET)));
}

// Opens the device endpoint of the card and returns the request connection,
// or -1 when the card is held by another handle.
inline int openDevice(const std::string &dir)
{
    int fd = connectTo(dir + "/TALLIXW0");
    j904abi::RequestHeader open{j904abi::kMessageMagic, j904abi::kOpenDevice, 0, 0, 0};
    send(fd, reinterpret_cast<const uint8_t *>(&open), sizeof open);
    Reply r;
    FUZZ_CHECK(readReply(fd, r));
    if (r.passed >= 0)
        ::close(r.passed);
    if (r.header.status != j904abi::kOk) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace fuzz
