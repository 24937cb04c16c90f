// Digital inputs and outputs: ports and points of the two 64-point vectors,
// wired inputs, trigger counts.
#include <chrono>
#include <thread>

#include "bench.h"

namespace {

class IoTest : public BenchTest {
  protected:
    void SetUp() override
    {
        BenchTest::SetUp();
        startBench(R"([{"instance": 0, "card_no": 0, "wiring": [
            {"from": "out0", "to": "in0"}, {"from": "out1", "to": "in1"}, {"from": "out40", "to": "in33"}]}])");
        openExpecting(1);
    }
    // Both output registers at once, as the card holds them.
    void setOutputs(uint32_t low, uint32_t high)
    {
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x18, low), 0);
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x1C, high), 0);
    }
};

struct PortCase {
    uint16_t port;
    uint32_t low, high; // the output registers after writing 0xA5 to the port
};

class OutputPorts : public IoTest, public ::testing::WithParamInterface<PortCase> {};

} // namespace

TEST_P(OutputPorts, SetOutputChangesOnlyItsByte)
{
    setOutputs(0x11223344, 0x55667788);
    const PortCase &c = GetParam();
    ASSERT_EQ(_TALLIX_set_output(0, c.port, 0xA5), 0);
    EXPECT_EQ(cardRegister(0, 0x18), c.low);
    EXPECT_EQ(cardRegister(0, 0x1C), c.high);
    uint8_t back = 0;
    ASSERT_EQ(_TALLIX_get_output(0, c.port, &back), 0);
    EXPECT_EQ(back, 0xA5);
}

INSTANTIATE_TEST_SUITE_P(Ports, OutputPorts,
                         ::testing::Values(PortCase{0, 0x112233A5, 0x55667788}, PortCase{1, 0x1122A544, 0x55667788},
                                           PortCase{3, 0xA5223344, 0x55667788}, PortCase{4, 0x11223344, 0x556677A5},
                                           PortCase{7, 0x11223344, 0xA5667788}),
                         [](const auto &info) { return "Port" + std::to_string(info.param.port); });

TEST_F(IoTest, SingleOutputsSetWithAnyNonZeroValue)
{
    setOutputs(0, 0);
    struct {
        uint16_t point, value;
        uint32_t low, high;
    } steps[] = {{5, 2, 0x20, 0}, {63, 1, 0x20, 0x80000000}, {32, 0xFFFF, 0x20, 0x80000001}, {5, 0, 0, 0x80000001}};
    for (const auto &s : steps) {
        ASSERT_EQ(_TALLIX_set_single_output(0, s.point, s.value), 0);
        EXPECT_EQ(cardRegister(0, 0x18), s.low) << "point " << s.point;
        EXPECT_EQ(cardRegister(0, 0x1C), s.high) << "point " << s.point;
        uint16_t back = 9;
        ASSERT_EQ(_TALLIX_get_single_output(0, s.point, &back), 0);
        EXPECT_EQ(back, s.value ? 1 : 0);
    }
}

TEST_F(IoTest, InputsShowTheControlClientAndTheWiring)
{
    setOutputs(0x2, 1u << 8); // out1 and out40 on
    control({"dio", "in", "0", "0x11223340", "0x55667788"});
    const uint8_t expected[8] = {0x42, 0x33, 0x22, 0x11, 0x8A, 0x77, 0x66, 0x55}; // in1 and in33 follow their wires
    for (uint16_t p = 0; p < 8; ++p) {
        uint8_t v = 0;
        ASSERT_EQ(_TALLIX_get_input(0, p, &v), 0);
        EXPECT_EQ(v, expected[p]) << "port " << p;
    }
    uint16_t bit = 9;
    ASSERT_EQ(_TALLIX_get_single_input(0, 33, &bit), 0);
    EXPECT_EQ(bit, 1);
    ASSERT_EQ(_TALLIX_get_single_input(0, 63, &bit), 0);
    EXPECT_EQ(bit, 0);
    // A wired input follows its output at once: the read waits for the write.
    ASSERT_EQ(_TALLIX_set_single_output(0, 1, 0), 0);
    ASSERT_EQ(_TALLIX_get_single_input(0, 1, &bit), 0);
    EXPECT_EQ(bit, 0);
}

namespace {
void Ignore(uint32_t) {}
} // namespace

TEST_F(IoTest, TriggerCountsFollowTheFactorAndResetKeepsTheOtherBits)
{
    // The service thread acknowledges input 0's interrupts in its own time:
    // the register is compared once it has.
    ASSERT_EQ(_TALLIX_link_interrupt(0, Ignore), 0);
    ASSERT_EQ(_TALLIX_set_int_factor(0, 0x0020), 0); // input 0 rising, input 1 on change
    ASSERT_EQ(_TALLIX_int_control(0, 0x1), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(_TALLIX_set_output(0, 0, 0x3), 0);
        ASSERT_EQ(_TALLIX_set_output(0, 0, 0x0), 0);
    }
    uint16_t status = 1;
    for (int i = 0; i < 10000 && status; ++i) {
        ASSERT_EQ(_TALLIX_get_int_status(0, &status), 0);
        if (status)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(status, 0);
    uint16_t n0 = 0, n1 = 0;
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 0, &n0), 0);
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 1, &n1), 0);
    EXPECT_EQ(n0, 3);
    EXPECT_EQ(n1, 6);
    uint32_t before = cardRegister(0, 0x20);
    ASSERT_EQ(_TALLIX_reset_input_trigger_count(0, 0), 0);
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 0, &n0), 0);
    EXPECT_EQ(n0, 0);
    EXPECT_EQ(cardRegister(0, 0x20), before & 0xFFFF0000u);
    EXPECT_NE(before & 0x80000000u, 0u);
}

// The card's counts survive a store that puts back an older count: only a
// store that zeroes a count resets it.
TEST_F(IoTest, AStaleTriggerCountWrittenBackDoesNotChangeTheCount)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(_TALLIX_set_single_output(0, 0, 1), 0);
        ASSERT_EQ(_TALLIX_set_single_output(0, 0, 0), 0);
    }
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x20, 0x80000001), 0); // enable, with count 1
    uint16_t n = 0;
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 0, &n), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(_TALLIX_int_control(0, 0), 0);
    ASSERT_EQ(_TALLIX_get_input_trigger_count(0, 0, &n), 0);
    EXPECT_EQ(n, 3);
}

TEST_F(IoTest, OutputErrorHandleWorksWithoutACard)
{
    uint16_t flag = 9;
    EXPECT_EQ(_TALLIX_set_output_error_handle(9, 1), 0);
    EXPECT_EQ(_TALLIX_set_output_error_handle(9, 2), 0);
    ASSERT_EQ(_TALLIX_get_output_error_handle(9, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(_TALLIX_set_output_error_handle(9, 0), 0);
}
