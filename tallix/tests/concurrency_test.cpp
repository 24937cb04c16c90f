// Many threads at once (meant for ThreadSanitizer too): each owns its points
// and its card, the driver raises edges while callbacks call exports; every
// write reaches the card and every edge its call.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "bench.h"

namespace {

constexpr int kToggles = 200;

// Thread t of a card owns points 8t..8t+7 and leaves point 8t+i at bit i of
// its pattern.
void TogglePoints(uint8_t card, int t, uint8_t pattern, std::atomic<int> &failures)
{
    for (int n = 0; n < kToggles; ++n) {
        int i = n % 8;
        auto point = static_cast<uint16_t>(8 * t + i);
        bool last = n >= kToggles - 8;
        uint16_t value = last ? (pattern >> i & 1) : static_cast<uint16_t>(n / 8 % 2);
        if (_TALLIX_set_single_output(card, point, value) != 0)
            ++failures;
    }
}

std::atomic<uint16_t> seenInputs{0};
std::atomic<int> calls{0};
std::atomic<int> callbackFailures{0};

void CallingCallback(uint32_t card)
{
    uint16_t status = 0;
    uint8_t in = 0;
    if (_TALLIX_get_int_status(static_cast<uint8_t>(card), &status) != 0 ||
        _TALLIX_get_input(static_cast<uint8_t>(card), 0, &in) != 0 ||
        _TALLIX_set_single_output(static_cast<uint8_t>(card), 40, static_cast<uint16_t>(calls.load() & 1)) != 0)
        ++callbackFailures;
    seenInputs |= status;
    ++calls;
}

} // namespace

TEST_F(BenchTest, ThreadsOnTheirOwnPointsAndCardsLoseNoWrite)
{
    startBench(R"([{"instance": 0, "card_no": 0}, {"instance": 1, "card_no": 1}])");
    openExpecting(2);
    uint64_t before0 = writesTaken(0), before1 = writesTaken(1);
    const uint8_t patterns[4] = {0xA5, 0x3C, 0xFF, 0x01};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(TogglePoints, 0, t, patterns[t], std::ref(failures));
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(TogglePoints, 1, t + 4, patterns[t], std::ref(failures));
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cardRegister(0, 0x18), 0x01FF3CA5u);
    EXPECT_EQ(cardRegister(0, 0x1C), 0u);
    EXPECT_EQ(cardRegister(1, 0x1C), 0x00003CA5u); // points 32..47
    EXPECT_EQ(writesTaken(0) - before0, 4u * kToggles);
    EXPECT_EQ(writesTaken(1) - before1, 2u * kToggles);
}

TEST_F(BenchTest, EveryInputsEdgeGetsItsCallWhileCallbacksCallExports)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    calls = 0;
    callbackFailures = 0;
    ASSERT_EQ(_TALLIX_link_interrupt(0, CallingCallback), 0);
    ASSERT_EQ(_TALLIX_set_int_factor(0, 0x0000), 0); // rising edges
    ASSERT_EQ(_TALLIX_int_control(0, 0xF), 0);
    std::atomic<bool> done{false};
    std::thread other([&] { // exports from another thread meanwhile
        uint8_t v = 0;
        while (!done.load())
            (void)_TALLIX_get_output(0, 5, &v);
    });
    for (int round = 0; round < 30; ++round) {
        seenInputs = 0;
        for (int ch = 0; ch < 4; ++ch) // one edge on each input, one after another
            control({"dio", "in", "0", std::to_string((1u << (ch + 1)) - 1)});
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seenInputs.load() != 0xF && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(seenInputs.load(), 0xF) << "round " << round;
        // Returns once the handling that saw the last input has acknowledged
        // it: the next round's edges are then new edges, not coalesced ones.
        uint16_t status = 0;
        ASSERT_EQ(_TALLIX_get_int_status(0, &status), 0);
        control({"dio", "in", "0", "0"});
    }
    done = true;
    other.join();
    EXPECT_EQ(callbackFailures.load(), 0);
    uint16_t counts[4] = {};
    for (uint16_t ch = 0; ch < 4; ++ch) {
        ASSERT_EQ(_TALLIX_get_input_trigger_count(0, ch, &counts[ch]), 0);
        EXPECT_EQ(counts[ch], 30) << "input " << ch;
    }
    ASSERT_EQ(_TALLIX_int_control(0, 0), 0);
}
