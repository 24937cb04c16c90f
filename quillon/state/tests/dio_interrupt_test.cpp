// The digital-I/O interrupt routine and its counts, without widgets: the
// counts wrap, and the routine runs on the library's service thread at
// 1 kHz while another thread, as the interrupt panel does, reads and zeroes
// the counts and calls into the library.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/bench.h"
#include "state/dio_interrupt.h"

namespace {

using state::DioCallbackCounts;

TEST(DioCallbackCounts, CountSetBitsOfInputs0To3AndWrapAt65536)
{
    struct Case {
        uint16_t before, status, after[4];
    };
    const Case cases[] = {
        {0, 0x0000, {0, 0, 0, 0}},     {0, 0x0005, {1, 0, 1, 0}},
        {0, 0xFFF8, {0, 0, 0, 1}}, // bits above 3 are no inputs
        {65535, 0x000F, {0, 0, 0, 0}}, {32767, 0x0002, {32767, 32768, 32767, 32767}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.status);
        DioCallbackCounts c;
        for (auto &n : c)
            n = k.before;
        state::countInterrupts(c, k.status);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c[static_cast<size_t>(i)].load(), k.after[i]) << "input " << i;
    }
}

class DioInterruptThreads : public BenchTest {};

TEST_F(DioInterruptThreads, CallbacksAt1kHzWhileAnotherThreadReadsAndZeroes)
{
    // Output 0 drives input 0, which interrupts on every change.
    startBench(R"([{"instance": 0, "card_no": 0, "wiring": [{"from": "out0", "to": "in0"}]}])");
    openExpecting(1);
    DioCallbackCounts &counts = state::dioCallbackCounts();
    state::zeroCallbackCounts(counts);
    ASSERT_EQ(_TALLIX_link_interrupt(0, state::DioInterruptCallback), 0);
    ASSERT_EQ(_TALLIX_set_int_factor(0, 0x2222), 0);
    ASSERT_EQ(_TALLIX_int_control(0, 0x0001), 0);

    std::atomic<bool> done{false};
    std::atomic<uint64_t> seen{0};
    std::thread panel([&] {
        while (!done.load()) {
            uint16_t status = 0;
            _TALLIX_get_int_status(0, &status); // waits for the lock the callback holds
            uint64_t sum = 0;
            for (auto &n : counts)
                sum += n.load(std::memory_order_relaxed);
            seen += sum;
            state::zeroCallbackCounts(counts);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        ASSERT_EQ(_TALLIX_set_output(0, 0, static_cast<uint8_t>(i & 1 ? 0 : 1)), 0);
    }
    done = true;
    panel.join();
    EXPECT_GT(seen.load() + counts[0].load(), 0u);

    // Once quiet, one edge counts once, on input 0 only.
    ASSERT_EQ(_TALLIX_int_control(0, 0x0001), 0); // waits for any callback still running
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state::zeroCallbackCounts(counts);
    ASSERT_EQ(_TALLIX_set_output(0, 0, 1), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counts[0].load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counts[0].load(), 1);
    EXPECT_EQ(counts[1].load() + counts[2].load() + counts[3].load(), 0);
}

} // namespace
