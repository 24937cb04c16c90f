#include "endpoint_socket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "run_dir.h"

namespace tallix::platform {

int connectEndpoint(const std::string &objectName)
{
    std::string path = runDirectory() + "/" + j904abi::endpointName(objectName);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path)
        return -1;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // A driver that stops answering fails the request instead of hanging
    // the library (and with it every export) for good.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

bool exchange(int fd, uint32_t type, uint32_t code, const void *in, uint32_t inLength, void *out, uint32_t outLength,
              uint32_t *returned, uint32_t *status, int *passedFd)
{
    *returned = 0;
    *passedFd = -1;
    *status = j904abi::kBadRequest;
    if (inLength > j904abi::kMaxBuffer)
        return false;
    j904abi::RequestHeader h{j904abi::kMessageMagic, type, code, inLength,
                             outLength > j904abi::kMaxBuffer ? j904abi::kMaxBuffer : outLength};
    iovec req[2] = {{&h, sizeof h}, {const_cast<void *>(in), inLength}};
    msghdr m{};
    m.msg_iov = req;
    m.msg_iovlen = inLength ? 2 : 1;
    ssize_t sent;
    do
        sent = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof h + inLength)) {
        ::shutdown(fd, SHUT_RDWR); // a half-sent request leaves nothing to pair replies with
        return false;
    }

    j904abi::ReplyHeader r{};
    uint8_t body[j904abi::kMaxBuffer];
    iovec rep[2] = {{&r, sizeof r}, {body, sizeof body}};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr rm{};
    rm.msg_iov = rep;
    rm.msg_iovlen = 2;
    rm.msg_control = control;
    rm.msg_controllen = sizeof control;
    ssize_t got;
    do
        got = ::recvmsg(fd, &rm, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    for (cmsghdr *c = got > 0 ? CMSG_FIRSTHDR(&rm) : nullptr; c; c = CMSG_NXTHDR(&rm, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
            int passed;
            std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
            if (*passedFd < 0)
                *passedFd = passed;
            else
                ::close(passed);
        }
    }
    // Anything that does not add up is no reply: nothing of it is used.
    bool whole = got >= static_cast<ssize_t>(sizeof r) && !(rm.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) &&
                 r.magic == j904abi::kMessageMagic && r.outLength <= sizeof body &&
                 static_cast<size_t>(got) == sizeof r + r.outLength;
    if (!whole) {
        if (*passedFd >= 0)
            ::close(*passedFd);
        *passedFd = -1;
        // A reply that timed out may still come and would be taken for the
        // answer to the next request: this handle serves no more requests.
        if (got < 0)
            ::shutdown(fd, SHUT_RDWR);
        return false;
    }
    uint32_t n = r.outLength < outLength ? r.outLength : outLength;
    if (n)
        std::memcpy(out, body, n);
    *returned = n;
    *status = r.status;
    return true;
}

} // namespace tallix::platform
