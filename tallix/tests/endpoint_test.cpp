// The simulated driver's endpoints as any client sees them: one open handle
// per instance, and malformed messages refused without harm.
#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "abi/j904_endpoint.h"
#include "bench.h"

namespace {

int connectTo(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends raw bytes; the reply's status, or -1 when there was none.
int64_t roundTrip(int fd, const void *msg, size_t n)
{
    if (::send(fd, msg, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
        return -1;
    uint8_t buf[512];
    ssize_t got = ::recv(fd, buf, sizeof buf, 0);
    j904abi::ReplyHeader h{};
    if (got < static_cast<ssize_t>(sizeof h))
        return -1;
    std::memcpy(&h, buf, sizeof h);
    return h.status;
}

j904abi::RequestHeader header(uint32_t type, uint32_t code = 0, uint32_t in = 0)
{
    return {j904abi::kMessageMagic, type, code, in, 256};
}

// The card's interrupt eventfd, as the event endpoint passes it; -1 when
// none came.
int openEventFd(const std::string &path)
{
    int fd = connectTo(path);
    if (fd < 0)
        return -1;
    auto h = header(j904abi::kOpenEvent);
    int passed = -1;
    if (::send(fd, &h, sizeof h, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof h)) {
        uint8_t buf[64];
        iovec io{buf, sizeof buf};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr m{};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        if (::recvmsg(fd, &m, MSG_CMSG_CLOEXEC) > 0)
            for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                    std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
    }
    ::close(fd);
    return passed;
}

} // namespace

TEST_F(BenchTest, AnInstanceHasOneOpenHandleAtATime)
{
    startBench(R"([{"instance": 3, "card_no": 0}])");
    std::string path = root_ + "/run/TALLIXW3";
    int a = connectTo(path), b = connectTo(path);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto open = header(j904abi::kOpenDevice);
    EXPECT_EQ(roundTrip(a, &open, sizeof open), j904abi::kOk);
    EXPECT_EQ(roundTrip(b, &open, sizeof open), j904abi::kBusy);
    openExpecting(0); // the library finds the instance taken
    _TALLIX_close();
    ::close(a);
    EXPECT_EQ(roundTrip(b, &open, sizeof open), j904abi::kOk); // a close frees it at once
    ::close(b);
    openExpecting(1);
}

TEST_F(BenchTest, MalformedMessagesAreRefusedAndTheDriverGoesOn)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    int fd = connectTo(root_ + "/run/TALLIXW0");
    ASSERT_GE(fd, 0);
    auto ioctl = header(j904abi::kIoControl, 0x80002000);
    EXPECT_EQ(roundTrip(fd, &ioctl, sizeof ioctl), j904abi::kBadRequest); // before open
    auto open = header(j904abi::kOpenDevice);
    ASSERT_EQ(roundTrip(fd, &open, sizeof open), j904abi::kOk);
    uint8_t junk[3] = {1, 2, 3};
    EXPECT_EQ(roundTrip(fd, junk, sizeof junk), j904abi::kBadRequest);
    auto lying = header(j904abi::kIoControl, 0x800020c0, 200); // claims more than it carries
    EXPECT_EQ(roundTrip(fd, &lying, sizeof lying), j904abi::kBadRequest);
    std::vector<uint8_t> huge(4096, 0);
    auto big = header(j904abi::kIoControl, 0x800020c0, 4096 - sizeof(j904abi::RequestHeader));
    std::memcpy(huge.data(), &big, sizeof big);
    EXPECT_EQ(roundTrip(fd, huge.data(), huge.size()), j904abi::kBadRequest);
    auto unknown = header(j904abi::kIoControl, 0x80001234);
    EXPECT_EQ(roundTrip(fd, &unknown, sizeof unknown), j904abi::kRefused);
    // A list request whose out buffer cannot hold the list.
    auto small = header(j904abi::kIoControl, 0x80002024);
    small.outLength = 8;
    EXPECT_EQ(roundTrip(fd, &small, sizeof small), j904abi::kRefused);
    EXPECT_EQ(roundTrip(fd, &ioctl, sizeof ioctl), j904abi::kOk);
    ::close(fd);
    openExpecting(1);
}

// The event belongs to the driver and every opener shares it: closing the
// library ends its threads without writing into it, so nothing is left there
// to wake another opener or the next open. No input changes here, so any
// count a watcher of the event reads came from the library.
TEST_F(BenchTest, CloseWritesNothingIntoTheDriversEvent)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    int ev = openEventFd(root_ + "/run/TALLIXWEvt0E0");
    ASSERT_GE(ev, 0);
    std::atomic<bool> done{false};
    std::atomic<uint64_t> seen{0};
    std::thread watcher([&] {
        while (!done.load()) {
            pollfd p{ev, POLLIN, 0};
            uint64_t n = 0;
            if (::poll(&p, 1, 5) > 0 && ::read(ev, &n, sizeof n) == sizeof n)
                seen += n;
        }
    });
    for (int round = 0; round < 50; ++round) {
        openExpecting(1);
        _TALLIX_close();
    }
    done = true;
    watcher.join();
    uint64_t n = 0;
    if (::read(ev, &n, sizeof n) == sizeof n)
        seen += n;
    EXPECT_EQ(seen.load(), 0u);
    ::close(ev);
}
