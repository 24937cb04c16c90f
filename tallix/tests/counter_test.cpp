// Counters and pulse outputs: edges in model time, wrapping with overflow
// and underflow times, the pulsed resets, and the pulses each mode gives.
#include <functional>

#include "bench.h"

namespace {

// One card whose wiring gives three counters a source on the card itself: PWM 0 drives counter 0,
// output 2 drives counter 2 and pulse output 3 drives counter 4. Counters 5, 6 and 7 are unwired,
// so the tests can preset, feed or rewrite them without edges from elsewhere.
class CounterTest : public BenchTest {
  protected:
    void SetUp() override
    {
        // The base makes the run directory and sets CARDSIM_DIR, which startBench and the open
        // after it depend on.
        BenchTest::SetUp();
        startBench(R"([{"instance": 0, "card_no": 0, "wiring": [{"from": "pwm0", "to": "counter0"},
            {"from": "out2", "to": "counter2"}, {"from": "pulse3", "to": "counter4"}]}])");
        openExpecting(1);
    }
    uint32_t value(uint16_t ch)
    {
        // A start value that no test expects, so a call that returns 0 without storing a count
        // still shows up.
        uint32_t v = 0xDEAD;
        EXPECT_EQ(_TALLIX_Get_Counter_Value(0, ch, &v), 0);
        return v;
    }
    uint16_t times(bool overflow, uint16_t ch)
    {
        // 999 lies above 255, where the times stop, so it cannot pass for a real result.
        uint16_t t = 999;
        EXPECT_EQ(overflow ? _TALLIX_Get_Overflow_Times(0, ch, &t) : _TALLIX_Get_Underflow_Times(0, ch, &t), 0);
        return t;
    }
    // Edges on a counter's input from the control client's feed.
    void feed(uint16_t ch, uint64_t edges)
    {
        // The clock is manual: the feed only sets the edges up, and they arrive while advance runs
        // model time on.
        control({"dio", "feed", "0", std::to_string(ch), "1000000", std::to_string(edges)});
        advance("1s");
    }
    // The prefix carries the listing's indent and a space after the number, so counter 1 would not
    // match a counter 10.
    uint64_t pulses(int ch) { return shown("  counter " + std::to_string(ch) + " ", "pulses"); }
};

} // namespace

// At 1000 Hz a period lasts 1 ms, so 100 ms give 100 counts. The counter is reset before the PWM
// is enabled, so that the count starts from zero.
TEST_F(CounterTest, PwmAtOneKilohertzCountsOneHundredIn100ms)
{
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 0, 500), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 0, 1000), 0);
    ASSERT_EQ(_TALLIX_Reset_Counter_Value(0, 0), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Enable(0, 0, 1), 0);
    advance("100ms");
    EXPECT_EQ(value(0), 100u);
    // 7 steps of 13 ms and one of 9 ms make another 100 ms, which takes the count from 100 to 200.
    // No step is a divisor of the whole, so edges lost or doubled at step borders would show.
    for (int i = 0; i < 7; ++i) // many small steps count the same as one
        advance("13ms");
    advance("9ms");
    EXPECT_EQ(value(0), 200u);
    // With the PWM disabled, model time goes on but the count must stay at 200.
    ASSERT_EQ(_TALLIX_Set_PWM_Enable(0, 0, 0), 0);
    advance("100ms");
    EXPECT_EQ(value(0), 200u);
}

TEST_F(CounterTest, OutputEdgesCountAndTheResetIsSeenByTheNextRead)
{
    // Each pass switches output 2 on and off again. Four passes give 4 counts, not 8, so only one
    // of the two edges counts.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(_TALLIX_set_single_output(0, 2, 1), 0);
        ASSERT_EQ(_TALLIX_set_single_output(0, 2, 0), 0);
    }
    EXPECT_EQ(value(2), 4u);
    ASSERT_EQ(_TALLIX_Reset_Counter_Value(0, 2), 0);
    EXPECT_EQ(value(2), 0u);
    // Counter 2's control register: they lie 8 bytes apart, with counter 1 at 0x48 and counter 7
    // at 0x78. A reset bit left set would show in the top two bits.
    EXPECT_EQ(cardRegister(0, 0x50) & 0xC0000000u, 0u) << "the reset bit is pulsed";
}

// The counter starts at preset and takes in edges; the last three fields are what it must then
// read.
struct WrapCase {
    const char *name;
    uint16_t mode;
    uint32_t preset;
    uint64_t edges;
    uint32_t value;
    uint16_t overflows, underflows;
};

class CounterWraps : public CounterTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(CounterWraps, WrapsAndCountsTheTimes)
{
    const WrapCase &c = GetParam();
    ASSERT_EQ(_TALLIX_Set_Counter_Mode(0, 5, c.mode), 0);
    // The preset comes from the control client, straight into the card, so a wrap needs a few
    // edges instead of four thousand million.
    control({"dio", "counter", "0", "5", std::to_string(c.preset)});
    feed(5, c.edges);
    EXPECT_EQ(value(5), c.value);
    EXPECT_EQ(times(true, 5), c.overflows);
    EXPECT_EQ(times(false, 5), c.underflows);
    ASSERT_EQ(_TALLIX_Reset_Counter_Trigger_Times(0, 5), 0);
    EXPECT_EQ(times(true, 5), 0);
    EXPECT_EQ(times(false, 5), 0);
    EXPECT_EQ(value(5), c.value) << "the times reset keeps the value";
}

// UpWraps goes 0xFFFFFFFE, 0xFFFFFFFF, 0, 1: one overflow, at the step to 0. DownWraps goes 2, 1,
// 0, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD: one underflow, at the step below 0. DownToZero shows that
// reaching 0 is not yet an underflow. Mode 5 is out of range and counts up like mode 0.
INSTANTIATE_TEST_SUITE_P(Modes, CounterWraps,
                         ::testing::Values(WrapCase{"UpNoWrap", 0, 10, 5, 15, 0, 0},
                                           WrapCase{"UpWraps", 0, 0xFFFFFFFE, 3, 1, 1, 0},
                                           WrapCase{"DownWraps", 1, 2, 5, 0xFFFFFFFD, 0, 1},
                                           WrapCase{"DownToZero", 1, 5, 5, 0, 0, 0},
                                           WrapCase{"ModeFiveCountsUp", 5, 7, 1, 8, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CounterTest, OverflowTimesStopAt255)
{
    // Each pass presets the highest value and feeds one edge, which makes one overflow. After 260
    // of them the times must read 255; an 8-bit count that wrapped would read 4.
    for (int i = 0; i < 260; ++i) {
        control({"dio", "counter", "0", "6", "0xFFFFFFFF"});
        control({"dio", "feed", "0", "6", "1000000", "1"});
        advance("1ms");
    }
    EXPECT_EQ(times(true, 6), 255);
}

// pulses is what the case must give once the output is enabled; the same edges are first fed with
// it disabled.
struct PulseCase {
    const char *name;
    uint16_t outputMode;
    uint16_t countMode;
    uint32_t preset;
    uint64_t edges;
    uint64_t pulses;
};

class PulseModes : public CounterTest, public ::testing::WithParamInterface<PulseCase> {};

// Counter 3's pulse output drives counter 4, so the pulses are counted too.
TEST_P(PulseModes, PulseOnCountOverflowOrUnderflow)
{
    const PulseCase &c = GetParam();
    ASSERT_EQ(_TALLIX_Set_Counter_Mode(0, 3, c.countMode), 0);
    ASSERT_EQ(_TALLIX_Set_Output_Mode(0, 3, c.outputMode), 0);
    ASSERT_EQ(_TALLIX_Set_Output_Pulse_Width(0, 3, 10), 0);
    control({"dio", "counter", "0", "3", std::to_string(c.preset)});
    feed(3, c.edges);
    EXPECT_EQ(pulses(3), 0u) << "a disabled pulse output gives none";
    ASSERT_EQ(_TALLIX_Set_Output_Enable(0, 3, 1), 0);
    // The first feed moved the counter on, so the preset is written again to give the enabled run
    // the same start.
    control({"dio", "counter", "0", "3", std::to_string(c.preset)});
    feed(3, c.edges);
    EXPECT_EQ(pulses(3), c.pulses);
    EXPECT_EQ(value(4), c.pulses);
}

// OnOverflow goes from 0xFFFFFFFF to 0, 1, 2 and pulses once, at the wrap. OnBoth counts down 1,
// 0, 0xFFFFFFFF, 0xFFFFFFFE and pulses once, at the underflow. In EveryCount each of the 7 edges
// gives a pulse and no wrap is needed.
INSTANTIATE_TEST_SUITE_P(Modes, PulseModes,
                         ::testing::Values(PulseCase{"EveryCount", 0, 0, 0, 7, 7},
                                           PulseCase{"OnOverflow", 1, 0, 0xFFFFFFFF, 3, 1},
                                           PulseCase{"OverflowModeIgnoresUnderflow", 1, 1, 0, 3, 0},
                                           PulseCase{"OnUnderflow", 2, 1, 0, 3, 1}, PulseCase{"OnBoth", 3, 1, 1, 3, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// set and get bind one pair of exports to counter 7, so one test body serves every field. value is
// what is passed in, stored what must be read back.
struct FieldCase {
    const char *name;
    std::function<uint16_t(uint16_t)> set;
    std::function<uint16_t(uint16_t *)> get;
    uint16_t value, stored;
};

class CounterFields : public CounterTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(CounterFields, NormalisedAndReadBack)
{
    const FieldCase &c = GetParam();
    // Writing the whole register gives each case the same known start, whatever the card's
    // defaults are.
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x78, 0x00000001), 0); // counter 7: width 1, all else 0
    ASSERT_EQ(c.set(c.value), 0);
    uint16_t got = 999;
    ASSERT_EQ(c.get(&got), 0);
    EXPECT_EQ(got, c.stored);
}

// Out-of-range values are accepted with return code 0 and read back as 0: counter mode 5, output
// mode 4, enable 2 and inverse 3. The width takes 255 unchanged.
INSTANTIATE_TEST_SUITE_P(
    Fields, CounterFields,
    ::testing::Values(FieldCase{"CounterMode1", [](uint16_t v) { return _TALLIX_Set_Counter_Mode(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Counter_Mode(0, 7, o); }, 1, 1},
                      FieldCase{"CounterMode5", [](uint16_t v) { return _TALLIX_Set_Counter_Mode(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Counter_Mode(0, 7, o); }, 5, 0},
                      FieldCase{"OutputMode3", [](uint16_t v) { return _TALLIX_Set_Output_Mode(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Mode(0, 7, o); }, 3, 3},
                      FieldCase{"OutputMode4", [](uint16_t v) { return _TALLIX_Set_Output_Mode(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Mode(0, 7, o); }, 4, 0},
                      FieldCase{"Enable1", [](uint16_t v) { return _TALLIX_Set_Output_Enable(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Enable(0, 7, o); }, 1, 1},
                      FieldCase{"Enable2", [](uint16_t v) { return _TALLIX_Set_Output_Enable(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Enable(0, 7, o); }, 2, 0},
                      FieldCase{"Width255", [](uint16_t v) { return _TALLIX_Set_Output_Pulse_Width(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Pulse_Width(0, 7, o); }, 255, 255},
                      FieldCase{"Inverse1", [](uint16_t v) { return _TALLIX_Set_Output_Pulse_Inverse(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Pulse_Inverse(0, 7, o); }, 1, 1},
                      FieldCase{"Inverse3", [](uint16_t v) { return _TALLIX_Set_Output_Pulse_Inverse(0, 7, v); },
                                [](uint16_t *o) { return _TALLIX_Get_Output_Pulse_Inverse(0, 7, o); }, 3, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Each set operation keeps every bit it does not own.
TEST_F(CounterTest, SetOperationsKeepTheOtherFields)
{
    // Every field gets a non-zero value, so a later set that overwrote an earlier field would
    // change the final register.
    ASSERT_EQ(_TALLIX_Set_Output_Pulse_Width(0, 1, 0x5A), 0);
    ASSERT_EQ(_TALLIX_Set_Output_Mode(0, 1, 2), 0);
    ASSERT_EQ(_TALLIX_Set_Output_Pulse_Inverse(0, 1, 1), 0);
    ASSERT_EQ(_TALLIX_Set_Output_Enable(0, 1, 1), 0);
    ASSERT_EQ(_TALLIX_Set_Counter_Mode(0, 1, 1), 0);
    // The low byte is the width 0x5A; the other four fields share the top byte.
    EXPECT_EQ(cardRegister(0, 0x48), 0x3A00005Au);
    // Going back to mode 0 must clear a bit as cleanly as it was set: only 0x20000000 goes,
    // turning 0x3A into 0x1A.
    ASSERT_EQ(_TALLIX_Set_Counter_Mode(0, 1, 0), 0);
    EXPECT_EQ(cardRegister(0, 0x48), 0x1A00005Au);
}
