// Malformed requests on the daemon's card socket: each is refused and logged,
// and the daemon goes on serving the connections it has and new ones.
#include <algorithm>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "bench_fixture.h"
#include "cardapi_ids.h"
#include "raw_requests.h"
#include "wire.h"

namespace simtest {
namespace {

using namespace wire::raw;

// This process introducing its connection.
Bytes hello()
{
    return frame(wire::kHello, helloBody(static_cast<uint32_t>(::getpid())));
}

class RawConnection {
  public:
    RawConnection()
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string path = wire::cardsSocket(runDir());
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        timeval tv{10, 0}; // a guard against hanging, not a timing assertion
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << std::strerror(errno);
    }
    ~RawConnection() { ::close(fd_); }
    void send(const Bytes &b) { EXPECT_TRUE(wire::writeAll(fd_, b.data(), b.size())); }
    void endWrites() { ::shutdown(fd_, SHUT_WR); }
    // The status of the next reply, or nothing when the daemon closed the connection.
    std::optional<int16_t> reply()
    {
        uint16_t type = 0;
        Bytes body;
        if (!wire::readMessage(fd_, type, body))
            return std::nullopt;
        EXPECT_EQ(type, wire::kCall);
        EXPECT_GE(body.size(), 2u);
        return static_cast<int16_t>(wire::getU16(body.data()));
    }
    // A well-formed call is answered with the card's cycle time.
    void expectServed()
    {
        send(frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs())));
        uint16_t type = 0;
        Bytes body;
        ASSERT_TRUE(wire::readMessage(fd_, type, body));
        ASSERT_EQ(body.size(), 2u + 4 + 4);
        EXPECT_EQ(wire::getU16(body.data()), 0);
        EXPECT_EQ(wire::getU32(body.data() + 6), 2000u);
    }

  private:
    int fd_ = -1;
};

TEST_F(BenchTest, MalformedRequestsAreRefusedLoggedAndTheDaemonServesOn)
{
    // The hand-written well-formed call is what the stand-ins send.
    {
        int16_t card = 1;
        int32_t cycle = 0;
        void *args[] = {&card, &cycle};
        Bytes encoded;
        ASSERT_TRUE(wire::encodeCall(CARDAPI_ID__RVK_01_get_cycle_time, args, encoded));
        ASSERT_EQ(encoded, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs())));
    }
    bootAll();
    // The malformed bytes, and a well-formed call before the introduction.
    std::vector<MalformedRequest> rows = malformedRequests();
    const Bytes good = frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs()));
    const auto before = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return !r.hello; });
    rows.insert(before,
                {"request before hello", false, good, false, true, "request before the connection introduced itself"});

    RawConnection other;
    other.send(hello());
    other.expectServed();
    for (const MalformedRequest &row : rows) {
        SCOPED_TRACE(row.name);
        ctl({"log-clear"});
        {
            RawConnection bad;
            if (row.hello)
                bad.send(hello());
            bad.send(row.bytes);
            if (row.endWrites)
                bad.endWrites();
            std::optional<int16_t> st = bad.reply();
            if (row.closes) {
                EXPECT_FALSE(st.has_value()) << "the daemon keeps a connection it cannot frame";
            } else {
                ASSERT_TRUE(st.has_value());
                EXPECT_EQ(*st, wire::kBadRequest);
                bad.expectServed(); // the same connection goes on
            }
        }
        std::vector<std::string> lines = log();
        bool logged = false;
        for (const std::string &l : lines)
            logged = logged || l.find("refused: " + row.logs) != std::string::npos;
        EXPECT_TRUE(logged) << "log:\n" << ::testing::PrintToString(lines);
        other.expectServed(); // a connection made before
        RawConnection later;  // and one made after
        later.send(hello());
        later.expectServed();
        int32_t cycle = 0;
        EXPECT_EQ(_RVK_01_get_cycle_time(0, &cycle), 0); // and the application's
        EXPECT_EQ(cycle, 1000);
    }
}

} // namespace
} // namespace simtest
