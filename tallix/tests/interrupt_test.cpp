// The per-card service thread: the callback on an interrupt, close and open
// while the driver signals, and close from inside the callback.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "bench.h"

namespace {

// What the callbacks saw; a wait here only guards against a hang.
struct Seen {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    uint32_t card = 99;
    uint16_t status = 0;
    uint16_t statusRc = 99;

    bool waitCalls(int n)
    {
        std::unique_lock<std::mutex> g(mu);
        return cv.wait_for(g, std::chrono::seconds(30), [&] { return calls >= n; });
    }
};

// Links outlive close by design, so a later test's interrupts may reach an
// earlier test's callback: with no test watching, they do nothing.
std::atomic<Seen *> seen{nullptr};

void RecordingCallback(uint32_t card)
{
    Seen *s = seen.load();
    if (!s)
        return;
    uint16_t status = 0;
    uint16_t rc = _TALLIX_get_int_status(static_cast<uint8_t>(card), &status);
    std::lock_guard<std::mutex> g(s->mu);
    s->card = card;
    s->status = status;
    s->statusRc = rc;
    ++s->calls;
    s->cv.notify_all();
}

std::atomic<bool> closeInCallback{false};

void ClosingCallback(uint32_t card)
{
    if (!closeInCallback.load())
        return;
    _TALLIX_close();
    RecordingCallback(card);
}

std::atomic<int> counted{0};
void CountingCallback(uint32_t)
{
    ++counted;
}

class InterruptTest : public BenchTest {
  protected:
    void SetUp() override
    {
        BenchTest::SetUp();
        seen = &seen_;
    }
    void TearDown() override
    {
        seen = nullptr;
        BenchTest::TearDown();
    }
    Seen seen_;
};

} // namespace

TEST_F(InterruptTest, CallbackGetsTheCardNumberWhileTheStatusIsSet)
{
    startBench(R"([{"instance": 0, "card_no": 7}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_link_interrupt(7, RecordingCallback), 0);
    control({"dio", "irq", "0", "1"});
    ASSERT_TRUE(seen_.waitCalls(1));
    EXPECT_EQ(seen_.card, 7u);
    EXPECT_EQ(seen_.statusRc, 0);
    EXPECT_EQ(seen_.status, 0x0002);
    // The thread acknowledged it under the lock that this call waits for.
    uint16_t status = 0xFF;
    ASSERT_EQ(_TALLIX_get_int_status(7, &status), 0);
    EXPECT_EQ(status, 0);
    // Every interrupt is handled, though the device's own thread resets the event too.
    for (int i = 2; i <= 20; ++i) {
        // An interrupt that comes while the previous one is acknowledged may
        // be acknowledged with it; this call returns once that is done.
        ASSERT_EQ(_TALLIX_get_int_status(7, &status), 0);
        control({"dio", "irq", "0", std::to_string(i % 4)});
        ASSERT_TRUE(seen_.waitCalls(i)) << "interrupt " << i << " was missed";
    }
}

TEST_F(InterruptTest, LinkSurvivesCloseAndOpen)
{
    startBench(R"([{"instance": 0, "card_no": 2}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_link_interrupt(2, RecordingCallback), 0);
    _TALLIX_close();
    openExpecting(1);
    control({"dio", "irq", "0", "3"});
    ASSERT_TRUE(seen_.waitCalls(1));
    EXPECT_EQ(seen_.status, 0x0008);
}

TEST_F(InterruptTest, InputEdgesInterruptOnlyWhenEnabled)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_link_interrupt(0, RecordingCallback), 0);
    ASSERT_EQ(_TALLIX_set_int_factor(0, 0x0010), 0); // input 1 falling, input 0 rising
    ASSERT_EQ(_TALLIX_int_control(0, 0x0002), 0);
    control({"dio", "in", "0", "0x3"}); // rising on 0 (not enabled) and 1 (falling wanted)
    control({"dio", "in", "0", "0x1"}); // falling on input 1
    ASSERT_TRUE(seen_.waitCalls(1));
    EXPECT_EQ(seen_.status, 0x0002);
    uint16_t factor = 0, mask = 0;
    ASSERT_EQ(_TALLIX_get_int_factor(0, &factor), 0);
    EXPECT_EQ(factor, 0x0010);
    ASSERT_EQ(_TALLIX_get_int_io_control(0, &mask), 0);
    EXPECT_EQ(mask, 0x0002);
    EXPECT_EQ(cardRegister(0, 0x20) & 0xFFFF, 1u); // input 0 counted its rising edge
    EXPECT_EQ(_TALLIX_set_int_factor(0, 0x0031), 14);
}

TEST_F(InterruptTest, CloseFromInsideTheCallback)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_link_interrupt(0, ClosingCallback), 0);
    closeInCallback = true;
    control({"dio", "irq", "0"});
    bool called = seen_.waitCalls(1);
    closeInCallback = false;
    ASSERT_TRUE(called);
    EXPECT_EQ(seen_.statusRc, 3); // the library was closed by then
    openExpecting(1);
    uint16_t id = 0;
    EXPECT_EQ(_TALLIX_get_hardware_id(0, &id), 0);
}

TEST_F(InterruptTest, OpenCloseCyclesWhileTheDriverSignals)
{
    startBench(R"([{"instance": 0, "card_no": 0}, {"instance": 1, "card_no": 1}])");
    std::atomic<bool> done{false};
    std::thread driver([&] {
        for (int i = 0; !done.load(); ++i) {
            std::string out;
            server_->control({"dio", "irq", std::to_string(i % 2), std::to_string(i % 4)}, out);
        }
    });
    for (int cycle = 0; cycle < 40; ++cycle) {
        uint8_t n = 0;
        EXPECT_EQ(_TALLIX_open_card(&n), 0);
        EXPECT_EQ(n, 2);
        uint16_t card = 99;
        EXPECT_EQ(_TALLIX_get_card_no(0, &card), 0);
        EXPECT_EQ(card, 0) << "cycle " << cycle;
        EXPECT_EQ(_TALLIX_get_card_no(1, &card), 0);
        EXPECT_EQ(card, 1) << "cycle " << cycle;
        EXPECT_EQ(_TALLIX_link_interrupt(static_cast<uint8_t>(cycle % 2), CountingCallback), 0);
        _TALLIX_close();
    }
    done = true;
    driver.join();
    openExpecting(2);
}

namespace {

// What a callback does besides recording, on its first call only.
std::function<void()> duringFirstCall;
std::atomic<int> firstCallDone{0};

void SlowCallback(uint32_t card)
{
    RecordingCallback(card);
    if (firstCallDone.exchange(1) == 0 && duringFirstCall)
        duringFirstCall();
}

} // namespace

// An edge on another input while the callback runs keeps its status: only
// the inputs the thread read are acknowledged, so it gets its own call.
TEST_F(InterruptTest, AnEdgeDuringTheCallbackGetsASecondCall)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    firstCallDone = 0;
    duringFirstCall = [this] {
        std::string out;
        server_->control({"dio", "irq", "0", "1"}, out);
    };
    ASSERT_EQ(_TALLIX_link_interrupt(0, SlowCallback), 0);
    control({"dio", "irq", "0", "0"});
    ASSERT_TRUE(seen_.waitCalls(2));
    duringFirstCall = nullptr;
    EXPECT_EQ(seen_.status, 0x0002);
    uint16_t status = 0xFF;
    ASSERT_EQ(_TALLIX_get_int_status(0, &status), 0);
    EXPECT_EQ(status, 0);
}

// An output wired to an input makes the edge that interrupts; edges of one
// input during a callback coalesce, the trigger count shows every one.
TEST_F(InterruptTest, AWiredOutputInterruptsThroughItsInput)
{
    startBench(R"([{"instance": 0, "card_no": 0, "wiring": [{"from": "out1", "to": "in1"}]}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_link_interrupt(0, RecordingCallback), 0);
    ASSERT_EQ(_TALLIX_int_control(0, 0x0002), 0);
    ASSERT_EQ(_TALLIX_set_single_output(0, 1, 1), 0);
    ASSERT_TRUE(seen_.waitCalls(1));
    EXPECT_EQ(seen_.status, 0x0002);
    uint16_t in = 0, count = 0;
    ASSERT_EQ(_TALLIX_get_single_input(0, 1, &in), 0);
    EXPECT_EQ(in, 1);
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 1, &count), 0);
    EXPECT_EQ(count, 1);
}

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kStressEdges = 20000; // ThreadSanitizer slows every call several times over
#else
constexpr int kStressEdges = 100000;
#endif

// Counts its calls as it starts, then reads the status as a callback may.
struct Started {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    std::atomic<int> withoutStatus{0};
};
std::atomic<Started *> started{nullptr};

void StartingCallback(uint32_t card)
{
    Started *s = started.load();
    if (!s)
        return;
    {
        std::lock_guard<std::mutex> g(s->mu);
        ++s->calls;
    }
    s->cv.notify_all();
    uint16_t status = 0;
    if (_TALLIX_get_int_status(static_cast<uint8_t>(card), &status) != 0 || !(status & 0x0002))
        ++s->withoutStatus;
}

} // namespace

// The next edge on the same input comes as soon as the callback starts:
// while it runs, while the thread acknowledges, or after. Each one is its
// own call, none more, and the status is set in every call.
TEST_F(InterruptTest, EveryEdgeMadeAsTheCallbackStartsIsCalledBack)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    Started s;
    started = &s;
    ASSERT_EQ(_TALLIX_link_interrupt(0, StartingCallback), 0);
    ASSERT_EQ(_TALLIX_set_int_factor(0, 0x0020), 0); // input 1: change
    ASSERT_EQ(_TALLIX_int_control(0, 0x0002), 0);
    int lost = -1;
    for (int edge = 1; edge <= kStressEdges && lost < 0; ++edge) {
        std::string out;
        ASSERT_EQ(server_->control({"dio", "in", "0", edge % 2 ? "0x2" : "0x0"}, out), 0) << out;
        std::unique_lock<std::mutex> g(s.mu);
        if (!s.cv.wait_for(g, std::chrono::seconds(10), [&] { return s.calls >= edge; }))
            lost = edge;
    }
    ASSERT_EQ(_TALLIX_int_control(0, 0), 0); // no more calls from here on
    {
        std::lock_guard<std::mutex> g(s.mu);
        EXPECT_EQ(lost, -1) << "edge " << lost << " was never called back";
        if (lost < 0) {
            EXPECT_EQ(s.calls, kStressEdges);
        }
    }
    EXPECT_EQ(s.withoutStatus.load(), 0);
    started = nullptr;
}

namespace {

struct TriggerWrite {
    const char *name;
    std::function<uint16_t()> call;
};

void PrintTo(const TriggerWrite &w, std::ostream *os)
{
    *os << w.name;
}

class TriggerWrites : public BenchTest, public ::testing::WithParamInterface<TriggerWrite> {};

} // namespace

// Enabling, choosing the edge and resetting a count write the status bit as
// 1, which the card ignores: a status raised between their read and their
// write is never acknowledged by them, only by the service thread (or close).
TEST_P(TriggerWrites, NeverClearTheStatusBit)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    size_t before = lines({"dio", "writes", "0"}).size();
    ASSERT_EQ(GetParam().call(), 0);
    auto writes = lines({"dio", "writes", "0"});
    ASSERT_GT(writes.size(), before);
    for (size_t i = before; i < writes.size(); ++i) {
        uint32_t offset = std::stoul(writes[i].substr(0, 4), nullptr, 16);
        uint32_t value = std::stoul(writes[i].substr(writes[i].rfind(' ') + 1), nullptr, 16);
        EXPECT_TRUE(offset < 0x20 || offset >= 0x30 || (value & 0x40000000u)) << writes[i];
    }
    uint16_t status = 0xFF;
    ASSERT_EQ(_TALLIX_get_int_status(0, &status), 0);
    EXPECT_EQ(status, 0) << "the card ignores a 1 written there";
}

INSTANTIATE_TEST_SUITE_P(Exports, TriggerWrites,
                         ::testing::Values(TriggerWrite{"IntControl", [] { return _TALLIX_int_control(0, 0x5); }},
                                           TriggerWrite{"IntFactor", [] { return _TALLIX_set_int_factor(0, 0x2102); }},
                                           TriggerWrite{"ResetTriggerCount",
                                                        [] { return _TALLIX_reset_input_trigger_count(0, 3); }}),
                         [](const auto &info) { return std::string(info.param.name); });
