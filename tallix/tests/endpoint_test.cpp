// The simulated driver's endpoints as any client sees them: one open handle
// per instance, and malformed messages refused without harm.
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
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
