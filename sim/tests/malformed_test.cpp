// Malformed requests on the daemon's card socket: each is refused and logged,
// and the daemon goes on serving the connections it has and new ones.
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "bench_fixture.h"
#include "cardapi_ids.h"
#include "wire.h"

namespace simtest {
namespace {

using Bytes = std::vector<uint8_t>;

struct RawArg {
    uint8_t kind, dir;
    uint32_t count;
    Bytes data;
};

Bytes le(const void *p, size_t n)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return Bytes(b, b + n);
}
template <class T> Bytes le(T v)
{
    return le(&v, sizeof v);
}

Bytes frame(uint32_t len, uint16_t type, const Bytes &body)
{
    Bytes m;
    wire::putU32(m, len);
    wire::putU16(m, type);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}
Bytes frame(uint16_t type, const Bytes &body)
{
    return frame(static_cast<uint32_t>(body.size() + 2), type, body);
}

Bytes callBody(const std::string &name, const std::vector<RawArg> &args, int nargs = -1)
{
    Bytes b(1 + name.size());
    b[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), b.begin() + 1);
    b.push_back(static_cast<uint8_t>(nargs < 0 ? args.size() : static_cast<size_t>(nargs)));
    for (const RawArg &a : args) {
        b.push_back(a.kind);
        b.push_back(a.dir);
        wire::putU32(b, a.count);
        b.insert(b.end(), a.data.begin(), a.data.end());
    }
    return b;
}

Bytes helloBody()
{
    Bytes b = le(static_cast<uint32_t>(::getpid()));
    b.push_back(0);
    b.push_back(7);
    for (char c : std::string("PCI_RVK"))
        b.push_back(static_cast<uint8_t>(c));
    return b;
}

// _RVK_01_get_cycle_time(CardNo, out CycleTime), written out by hand.
std::vector<RawArg> cycleTimeArgs(int16_t card = 1)
{
    return {{CARDAPI_I16, CARDAPI_IN, 1, le(card)}, {CARDAPI_I32, CARDAPI_OUT, 1, {}}};
}

Bytes ddaBody(uint32_t count, size_t dataBytes)
{
    return callBody("_RVK_01_set_dda_data", {{CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(0))},
                                             {CARDAPI_I32, CARDAPI_IN, count, Bytes(dataBytes, 1)}});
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

struct Malformed {
    const char *name;
    bool hello;       // introduce the connection first
    Bytes bytes;      // what is sent
    bool endWrites;   // the sender stops there
    bool closes;      // the daemon drops the connection (else answers -3 and goes on)
    std::string logs; // what the refusal in the call log says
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
    const Bytes good = frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs()));
    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    trailing[0] += 3;
    std::vector<RawArg> twoAxes = {
        {CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(0))}, {CARDAPI_I16, CARDAPI_IN, 1, le(int16_t(3))},
        {CARDAPI_I16, CARDAPI_IN, 2, Bytes(4, 1)},    {CARDAPI_I16, CARDAPI_IN, 2, Bytes(4, 0)},
        {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},    {CARDAPI_I32, CARDAPI_IN, 2, Bytes(8, 0)},
        {CARDAPI_I32, CARDAPI_IN, 2, Bytes(8, 0)},    {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},    {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},
        {CARDAPI_I32, CARDAPI_IN, 1, Bytes(4, 0)},    {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},
        {CARDAPI_F64, CARDAPI_IN, 1, Bytes(8, 0)},    {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)},
        {CARDAPI_I16, CARDAPI_IN, 1, Bytes(2, 0)}};
    auto wrongKind = cycleTimeArgs();
    wrongKind[0].kind = CARDAPI_F64;
    auto wrongDir = cycleTimeArgs();
    wrongDir[1].dir = CARDAPI_IN;
    wrongDir[1].data = Bytes(4, 0);
    auto severalScalars = cycleTimeArgs();
    severalScalars[0].count = 2;
    severalScalars[0].data = Bytes(4, 0);

    const Malformed rows[] = {
        {"truncated message", true, Bytes(good.begin(), good.end() - 3), true, true,
         "truncated message (" + std::to_string(good.size() - 9) + " of " + std::to_string(good.size() - 6) +
             " bytes)"},
        {"truncated header", true, Bytes(good.begin(), good.begin() + 3), true, true,
         "truncated message (3 of 6 header bytes)"},
        {"oversize length prefix", true, frame(0xFFFFFFF0u, wire::kCall, {}), false, true,
         "oversize or empty message (4294967280 bytes)"},
        {"just over the limit", true, frame(wire::kMaxMessage + 1, wire::kCall, {}), false, true,
         "oversize or empty message (16777217 bytes)"},
        {"empty message", true, frame(0, wire::kCall, {}), false, true, "oversize or empty message (0 bytes)"},
        {"garbage message type", true, frame(0x7777, Bytes(5, 0xEE)), false, true, "unknown message type 30583"},
        {"request before hello", false, good, false, true, "request before the connection introduced itself"},
        {"malformed hello", false, frame(wire::kHello, Bytes{1, 2, 3}), false, true, "malformed hello"},
        {"unknown routine", true, frame(wire::kCall, callBody("_RVK_01_self_destruct", {})), false, false,
         "unknown routine '_RVK_01_self_destruct'"},
        {"routine name with bytes after a NUL", true,
         frame(wire::kCall, callBody(std::string("_RVK_01_get_cycle_time\0junk", 27), cycleTimeArgs())), false, false,
         "unknown routine '_RVK_01_get_cycle_time"},
        {"truncated call", true, frame(wire::kCall, Bytes{30, '_', 'R'}), false, false, "truncated call"},
        {"truncated arguments", true, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", {cycleTimeArgs()[0]}, 2)),
         false, false, "_RVK_01_get_cycle_time: truncated at argument 1"},
        {"wrong argument count", true, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs(), 3)),
         false, false, "_RVK_01_get_cycle_time: 3 arguments, expected 2"},
        {"wrong argument kind", true, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", wrongKind)), false, false,
         "_RVK_01_get_cycle_time: argument 0 has the wrong kind or direction"},
        {"wrong argument direction", true, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", wrongDir)), false,
         false, "_RVK_01_get_cycle_time: argument 1 has the wrong kind or direction"},
        {"scalar with several elements", true, frame(wire::kCall, callBody("_RVK_01_get_cycle_time", severalScalars)),
         false, false, "_RVK_01_get_cycle_time: scalar argument 0 with several elements"},
        {"array length beyond the message", true, frame(wire::kCall, ddaBody(1000, 48)), false, false,
         "_RVK_01_set_dda_data: argument 1 length beyond the message"},
        {"array length beyond any message", true, frame(wire::kCall, ddaBody(0xFFFFFFFFu, 48)), false, false,
         "_RVK_01_set_dda_data: argument 1 length beyond the message"},
        {"fixed array of the wrong length", true, frame(wire::kCall, ddaBody(11, 44)), false, false,
         "_RVK_01_set_dda_data: argument 1 has 11 elements, its length says 12"},
        {"array length disagrees with its count", true,
         frame(wire::kCall, callBody("_RVK_01_start_v3_msbrline_move", twoAxes)), false, false,
         "_RVK_01_start_v3_msbrline_move: argument 2 has 2 elements, its length says 3"},
        {"out array beyond the message limit", true,
         frame(wire::kCall, callBody("_RVK_01_get_cardtype_errorcode", {{CARDAPI_I16, CARDAPI_OUT, 9000000, {}}})),
         false, false, "_RVK_01_get_cardtype_errorcode: reply beyond the message limit"},
        {"trailing bytes", true, trailing, false, false, "_RVK_01_get_cycle_time: trailing bytes after the arguments"},
    };

    RawConnection other;
    other.send(frame(wire::kHello, helloBody()));
    other.expectServed();
    for (const Malformed &row : rows) {
        SCOPED_TRACE(row.name);
        ctl({"log-clear"});
        {
            RawConnection bad;
            if (row.hello)
                bad.send(frame(wire::kHello, helloBody()));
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
        later.send(frame(wire::kHello, helloBody()));
        later.expectServed();
        int32_t cycle = 0;
        EXPECT_EQ(_RVK_01_get_cycle_time(0, &cycle), 0); // and the application's
        EXPECT_EQ(cycle, 1000);
    }
}

} // namespace
} // namespace simtest
