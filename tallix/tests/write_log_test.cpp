// The card sees every register store in order, pulses included, even when
// more stores come than its log holds between two looks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "abi/j904_endpoint.h"
#include "bench.h"
#include "card_model.h"

namespace {

std::string entry(uint32_t offset, uint32_t value)
{
    char b[40];
    std::snprintf(b, sizeof b, "0x%02X 4 0x%08X", offset, value);
    return b;
}

} // namespace

TEST_F(BenchTest, PulsedBitsReachTheCard)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // Counter 0 holds a value; its reset bit is pulsed 0 -> 1 -> 0 by plain stores.
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x44, 1234), 0);
    for (uint32_t v : {0x00000000u, 0x80000000u, 0x00000000u})
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x40, v), 0);
    auto w = lines({"dio", "writes", "0", "4"});
    EXPECT_EQ(w,
              (std::vector<std::string>{entry(0x44, 1234), entry(0x40, 0), entry(0x40, 0x80000000), entry(0x40, 0)}));
    EXPECT_EQ(cardRegister(0, 0x44), 0u);
    uint32_t v = 1;
    ASSERT_EQ(_TALLIX_memory_read_dword(0, 0, 0x44, &v), 0); // the window shows the card's state
    EXPECT_EQ(v, 0u);
}

TEST_F(BenchTest, MoreStoresThanTheLogHoldsAreAllSeenInOrder)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    constexpr uint32_t kStores = 10000; // more than twice the log's size
    for (uint32_t i = 1; i <= kStores; ++i)
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0xC0 + 4 * (i % 4), i), 0);
    auto w = lines({"dio", "writes", "0", "8"});
    std::vector<std::string> expected;
    for (uint32_t i = kStores - 7; i <= kStores; ++i)
        expected.push_back(entry(0xC0 + 4 * (i % 4), i));
    EXPECT_EQ(w, expected);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(cardRegister(0, 0xC0 + 4 * k), kStores - (kStores - k) % 4);
}

TEST_F(BenchTest, ReadOnlyRegistersKeepTheCardsValue)
{
    startBench(R"([{"instance": 0, "card_no": 6, "hardware_id": 300}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_memory_write_dword(6, 0, 0x00, 0), 0);
    control({"dio", "show"}); // the card takes in the store
    uint16_t id = 0;
    ASSERT_EQ(_TALLIX_get_hardware_id(6, &id), 0);
    EXPECT_EQ(id, 300);
}

namespace {

// A read made while a drain has taken in a write but not yet shown what the
// card did: its result, once it returns.
struct PausedRead {
    std::atomic<bool> armed{false};
    std::atomic<bool> ran{false};
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    uint16_t rc = 99, input = 99;
    std::thread reader;
};
PausedRead *pausedRead = nullptr;

void ReadDuringTheDrain(int instance, uint64_t entries)
{
    PausedRead &p = *pausedRead;
    if (instance != 0 || entries == 0 || !p.armed.exchange(false))
        return;
    p.reader = std::thread([&p] {
        uint16_t in = 99;
        uint16_t rc = _TALLIX_get_single_input(0, 1, &in);
        std::lock_guard<std::mutex> g(p.mu);
        p.rc = rc;
        p.input = in;
        p.done = true;
        p.cv.notify_all();
    });
    // A reader that waits for this drain cannot finish before it: the pause
    // ends after a while.
    std::unique_lock<std::mutex> g(p.mu);
    p.cv.wait_for(g, std::chrono::milliseconds(300), [&] { return p.done; });
    p.ran = true;
}

} // namespace

// The output drives the input through a wire: a read of the input never
// returns the level from before the card took the output write in.
TEST_F(BenchTest, AReadDuringADrainWaitsForWhatTheCardDid)
{
    startBench(R"([{"instance": 0, "card_no": 0, "wiring": [{"from": "out1", "to": "in1"}]}])");
    openExpecting(1);
    uint16_t in = 99;
    ASSERT_EQ(_TALLIX_get_single_input(0, 1, &in), 0); // every earlier write taken in
    ASSERT_EQ(in, 0);
    PausedRead p;
    pausedRead = &p;
    sim::j904::CardModel::setDrainPause(ReadDuringTheDrain);
    p.armed = true;
    ASSERT_EQ(_TALLIX_set_single_output(0, 1, 1), 0); // the clock thread takes it in
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!p.ran.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sim::j904::CardModel::setDrainPause(nullptr);
    ASSERT_TRUE(p.ran.load());
    p.reader.join();
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.input, 1);
}

namespace {

// The card's shared memory as this process maps it (the library maps it too).
j904abi::ShmHeader *SharedHeader()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/memfd:j904-window-0 ") != std::string::npos)
            return reinterpret_cast<j904abi::ShmHeader *>(std::stoull(line, nullptr, 16));
    return nullptr;
}

class RingCapacityChanged : public BenchTest, public ::testing::WithParamInterface<uint32_t> {};

} // namespace

// The driver's header says another capacity after the library registered
// the ring: the library keeps the one it registered, stores neither spin nor
// land outside the ring, and the card sees them all.
TEST_P(RingCapacityChanged, StoresKeepTheRegisteredRing)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    j904abi::ShmHeader *h = SharedHeader();
    ASSERT_NE(h, nullptr);
    std::atomic_ref<uint32_t>(h->ringCapacity).store(GetParam());
    constexpr uint32_t kStores = 10000;
    for (uint32_t i = 1; i <= kStores; ++i)
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0xC0, i), 0);
    EXPECT_EQ(lines({"dio", "writes", "0", "2"}),
              (std::vector<std::string>{entry(0xC0, kStores - 1), entry(0xC0, kStores)}));
}

INSTANTIATE_TEST_SUITE_P(Capacities, RingCapacityChanged, ::testing::Values(0u, 8192u));

namespace {

// Holds every drain of card 0 until released (or a second has passed), so
// that nothing but the test writes the tail meanwhile.
struct HeldDrain {
    std::atomic<bool> armed{false};
    std::mutex mu;
    std::condition_variable cv;
    bool holding = false, released = false;
};
HeldDrain *heldDrain = nullptr;

void HoldTheDrain(int instance, uint64_t)
{
    HeldDrain &d = *heldDrain;
    if (instance != 0 || !d.armed.exchange(false))
        return;
    std::unique_lock<std::mutex> g(d.mu);
    d.holding = true;
    d.cv.notify_all();
    d.cv.wait_for(g, std::chrono::seconds(1), [&] { return d.released; });
}

struct ImpossibleTail {
    const char *name;
    int64_t fromHead; // the tail the driver claims, relative to head
};

class ImpossibleTails : public BenchTest, public ::testing::WithParamInterface<ImpossibleTail> {};

} // namespace

// A tail the client never gave the driver reason to write (ahead of head, or
// further behind than the ring holds) gives the window up at once.
TEST_P(ImpossibleTails, GiveTheWindowUp)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    uint8_t v = 0;
    ASSERT_EQ(_TALLIX_get_input(0, 0, &v), 0);
    j904abi::ShmHeader *h = SharedHeader();
    ASSERT_NE(h, nullptr);
    HeldDrain d;
    heldDrain = &d;
    sim::j904::CardModel::setDrainPause(HoldTheDrain);
    d.armed = true;
    {
        std::unique_lock<std::mutex> g(d.mu);
        ASSERT_TRUE(d.cv.wait_for(g, std::chrono::seconds(30), [&] { return d.holding; }));
    }
    uint64_t head = std::atomic_ref<uint64_t>(h->head).load();
    std::atomic_ref<uint64_t>(h->tail).store(head + static_cast<uint64_t>(GetParam().fromHead));
    uint16_t write = _TALLIX_memory_write_dword(0, 0, 0xC0, 1);
    {
        std::lock_guard<std::mutex> g(d.mu);
        d.released = true;
    }
    d.cv.notify_all();
    sim::j904::CardModel::setDrainPause(nullptr);
    EXPECT_EQ(write, 7);
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 6) << "given up for good";
    _TALLIX_close();
    openExpecting(1);
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 0);
}

INSTANTIATE_TEST_SUITE_P(Tails, ImpossibleTails,
                         ::testing::Values(ImpossibleTail{"AheadOfHead", 5}, ImpossibleTail{"BeyondTheRing", -5000}),
                         [](const auto &info) { return std::string(info.param.name); });
