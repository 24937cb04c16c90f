// The analog modules through the stand-in libraries: the input scaling, the
// wire from an output module and its gate, averaging of seeded noise,
// calibration (polled and at once), the output status word and read-back,
// alarms that outlive their cause until cleared, the PID settings, and the
// default bench's analog pair.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;

// Card 0: an NL-4AI on node 1 whose channels 0 and 1 are wired to the
// NL-4AO on node 2, a digital module on node 3.
json analogBench(uint64_t seed = 7)
{
    // Channel 2 starts as a constant 0 and is the one most tests reshape, because it isn't wired
    // to an output. The manual clock means that samples, settling and calibration move on only
    // when a test advances the time.
    json j = json::parse(R"({
      "motion_cards": [
        {"card_no": 0, "version": 100, "slaves": [
          {"node": 1, "kind": "NL-4AI", "channels": [
            {"wired_to": 2, "ao_channel": 0}, {"wired_to": 2, "ao_channel": 1},
            {"signal": "constant", "level": 0}, {"signal": "sine", "amplitude": 5, "frequency": 1}]},
          {"node": 2, "kind": "NL-4AO"},
          {"node": 3, "kind": "NL-32R"}
        ]}
      ],
      "clock": {"mode": "manual"}
    })");
    // The raw literal can't take a parameter, so the seed is put into the parsed tree, on the
    // input module.
    j["motion_cards"][0]["slaves"][0]["noise_seed"] = seed;
    return j;
}

// Node numbers on card 0, as given in the bench above.
constexpr int16_t kAi = 1, kAo = 2;

// Each test gets a newly started server with booted cards. The static helpers check the return
// code of their call themselves, so a test needs to compare only the value.
class AnalogTest : public BenchTest {
  protected:
    void SetUp() override { restart(analogBench()); }
    // The bench must be loaded before the boot, which opens and initializes the cards it finds
    // there. Tests call this again to change the bench midway, which drops all earlier settings.
    void restart(const json &bench)
    {
        startServer(bench);
        bootAll();
    }
    // Codes above 32767 arrive as negative numbers, 65535 as -1, so the result is cast back to
    // unsigned. The odd start value keeps an output that was never written from passing as a code
    // of 0.
    static uint16_t raw(int16_t ch, int16_t node = kAi, int16_t card = 0)
    {
        int16_t r = 0x1234;
        EXPECT_EQ(_RVK_01_get_4ai_data(card, node, 0, ch, &r), 0);
        return static_cast<uint16_t>(r);
    }
    // The word starts as 0xFFFF, which no test expects, so an unwritten result shows up.
    static uint16_t status(int16_t ch)
    {
        uint16_t w = 0xFFFF;
        EXPECT_EQ(_RVK_01_nl_4ao_get_return_code(0, kAo, 0, ch, &w), 0);
        return w;
    }
    // Returns 1 while a zero or full-scale calibration is running or stuck and 0 otherwise; zero
    // picks which of the two is asked for.
    static int16_t calStatus(int16_t ch, bool zero)
    {
        int16_t s = -1;
        EXPECT_EQ(zero ? _RVK_01_get_4ai_zero_scale_status(0, kAi, 0, ch, &s)
                       : _RVK_01_get_4ai_full_scale_status(0, kAi, 0, ch, &s),
                  0);
        return s;
    }
    // Acts on card 0, node 1. A constant replaces whatever signal or wire the channel had before.
    void setConstant(int16_t ch, double v)
    {
        ctl({"set", "ai-signal", "0", "1", std::to_string(ch), "constant", "level", std::to_string(v)});
    }
    // The spread of readings 10 ms apart, in codes.
    double spread(int16_t ch, int samples, std::vector<uint16_t> *seen = nullptr)
    {
        // The standard deviation comes from running sums, as the root of the mean square less the
        // squared mean. The squares of 200 codes add up to less than 9e11, which a double holds
        // exactly.
        double sum = 0, sq = 0;
        for (int i = 0; i < samples; ++i) {
            // Time has to pass before each reading, or all readings would show the same model
            // instant.
            ctl({"advance", "10ms"});
            const double v = raw(ch);
            if (seen)
                seen->push_back(static_cast<uint16_t>(v));
            sum += v;
            sq += v * v;
        }
        const double mean = sum / samples;
        return std::sqrt(sq / samples - mean * mean);
    }
    json shown(int card, int node)
    {
        const json all = json::parse(ctl({"show"}));
        for (const json &c : all["motion_cards"])
            if (c["card_no"] == card)
                for (const json &s : c["slaves"])
                    if (s["node"] == node)
                        return s;
        // A card or node that isn't in the output gives a null value, not an exception.
        return {};
    }
};

// The raw code of a value on each input range, as the module delivers it.
struct ScaleCase {
    const char *name;
    int16_t range;
    // In the unit of the range: 10 is the top of ranges 0 and 1, while 20 is the top of range 5.
    double value;
    uint16_t raw;
};

// Each row runs as a test of its own with a fresh server, so a range set by one row can't reach
// the next.
class AnalogScaling : public AnalogTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(AnalogScaling, ValueToRawCode)
{
    const ScaleCase &k = GetParam();
    ASSERT_EQ(_RVK_01_set_4ai_input_range(0, kAi, 0, 2, k.range), 0);
    // Channel 2 has no wire to an output, so the constant alone decides the reading.
    setConstant(2, k.value);
    int16_t r = 0;
    ASSERT_EQ(_RVK_01_get_4ai_data(0, kAi, 0, 2, &r), 0);
    EXPECT_EQ(static_cast<uint16_t>(r), k.raw) << "delivered as signed " << r;
    int16_t back = -1;
    ASSERT_EQ(_RVK_01_get_4ai_input_range(0, kAi, 0, 2, &back), 0);
    EXPECT_EQ(back, k.range);
}

// The code is the value's share of the span times 65535, rounded and clamped to 0..65535. On
// -10..10, 0 gives 32767.5 and so 32768; on -5..5, -2.5 gives 2.5 / 10 * 65535 = 16383.75 and so
// 16384. Range 4 gives 0 whatever the value.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AnalogScaling,
    ::testing::Values(ScaleCase{"bipolar10_top", 0, 10, 65535}, ScaleCase{"bipolar10_bottom", 0, -10, 0},
                      ScaleCase{"bipolar10_zero_rounds_up", 0, 0, 32768},
                      ScaleCase{"bipolar10_clamped_high", 0, 12.5, 65535},
                      ScaleCase{"bipolar10_clamped_low", 0, -11, 0}, ScaleCase{"unipolar10_mid", 1, 5, 32768},
                      ScaleCase{"unipolar10_below", 1, -1, 0}, ScaleCase{"bipolar5_quarter", 2, -2.5, 16384},
                      ScaleCase{"unipolar5_top", 3, 5, 65535}, ScaleCase{"null_reads_zero", 4, 7, 0},
                      ScaleCase{"current_full", 5, 20, 65535}, ScaleCase{"current_quarter", 5, 5, 16384}),
    [](const auto &i) { return std::string(i.param.name); });

// Two codes are told apart: 310 when the node exists but the kind, channel or setting doesn't fit,
// and 309 when there is no slave on the node.
TEST_F(AnalogTest, RefusesWrongKindChannelAndCodes)
{
    int16_t v = 0;
    uint16_t w = 0;
    EXPECT_EQ(_RVK_01_get_4ai_data(0, kAo, 0, 0, &v), 310) << "an NL-4AO has no inputs";
    EXPECT_EQ(_RVK_01_nl_4ao_get_return_code(0, kAi, 0, 0, &w), 310) << "an NL-4AI has no outputs";
    EXPECT_EQ(_RVK_01_get_4ai_data(0, 3, 0, 0, &v), 310) << "a digital module is no analog one";
    EXPECT_EQ(_RVK_01_get_4ai_data(0, kAi, 0, 4, &v), 310);
    // The first code past the end: the scaling cases above use input ranges 0 to 5.
    EXPECT_EQ(_RVK_01_set_4ai_input_range(0, kAi, 0, 0, 6), 310);
    EXPECT_EQ(_RVK_01_set_4ai_average_mode(0, kAi, 0, 0, -1), 310);
    EXPECT_EQ(_RVK_01_set_4ai_conversion_time(0, kAi, 0, 7), 310);
    EXPECT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 0, 8), 310);
    EXPECT_EQ(_RVK_01_get_4ai_data(0, 9, 0, 0, &v), 309) << "no slave on node 9";
    // The refused codes changed nothing.
    ASSERT_EQ(_RVK_01_get_4ai_input_range(0, kAi, 0, 0, &v), 0);
    // Input range 0 and output range 3 are what this bench starts with, so reading them back shows
    // that the refused calls stored nothing.
    EXPECT_EQ(v, 0);
    ASSERT_EQ(_RVK_01_get_4ao_Output_range(0, kAo, 0, 0, &v), 0);
    EXPECT_EQ(v, 3);
}

TEST_F(AnalogTest, ModuleSettingsReadBack)
{
    // The conversion time belongs to the whole module and takes no channel, while the average mode
    // is set per channel.
    ASSERT_EQ(_RVK_01_set_4ai_conversion_time(0, kAi, 0, 6), 0);
    ASSERT_EQ(_RVK_01_set_4ai_average_mode(0, kAi, 0, 1, 5), 0);
    int16_t v = -1;
    ASSERT_EQ(_RVK_01_get_4ai_conversion_time(0, kAi, 0, &v), 0);
    EXPECT_EQ(v, 6);
    ASSERT_EQ(_RVK_01_get_4ai_average_mode(0, kAi, 0, 1, &v), 0);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(_RVK_01_get_4ai_average_mode(0, kAi, 0, 0, &v), 0);
    EXPECT_EQ(v, 0) << "per channel";
    // A disabled channel converts nothing.
    setConstant(2, 5);
    ASSERT_EQ(_RVK_01_set_4ai_input_enable(0, kAi, 0, 2, 0), 0);
    EXPECT_EQ(raw(2), 0);
    ASSERT_EQ(_RVK_01_set_4ai_input_enable(0, kAi, 0, 2, 1), 0);
    // 5 V on -10..10 is 15 / 20 * 65535 = 49151.25. The signal set while the channel was disabled
    // is picked up once it is enabled again.
    EXPECT_EQ(raw(2), 49151);
}

// What an output channel drives, read through the wire on an input range
// after settling: within one code of the level.
struct WireCase {
    const char *name;
    int16_t aoRange;
    // The output code as an unsigned number; the library takes it as a signed 16-bit value with
    // the same bits.
    uint16_t code;
    // Added to the code before it becomes a level, and the sum is clamped to the code range.
    int16_t offset;
    // Stretches the range by a tenth, so -10 V becomes -11 V and 10 V becomes 11 V.
    bool overRange;
    int16_t aiRange;
    // The level the output should drive, which may lie outside what the input range can show.
    double volts;
};

class AnalogWire : public AnalogTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(AnalogWire, InputReadsOutputLevel)
{
    const WireCase &k = GetParam();
    // Channel 1 of the output module is wired to channel 1 of the input module. Without the
    // module's output gate open, the channel would stay at 0 V.
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 1), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 1, k.aoRange), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(0, kAo, 0, 1, static_cast<int16_t>(k.code)), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_offset_value(0, kAo, 0, 1, k.offset), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_overrange(0, kAo, 0, 1, k.overRange), 0);
    ASSERT_EQ(_RVK_01_set_4ai_input_range(0, kAi, 0, 1, k.aiRange), 0);
    ASSERT_EQ(_RVK_01_set_4ai_average_mode(0, kAi, 0, 1, 5), 0);
    // Mode 5 averages 32 samples, which take 160 ms at 200 samples/s, so after 200 ms the window
    // holds nothing from before the settings.
    ctl({"advance", "200ms"});
    // Covers just the two input ranges the table uses: 0 is -10..10 and 1 is 0..10. A row with
    // another input range needs its span added here.
    const double span = k.aiRange == 0 ? 20 : 10, min = k.aiRange == 0 ? -10 : 0;
    // Over-range levels leave the input's span: -11 V works out at about -3277 and is clamped to
    // 0.
    const double want = std::clamp(std::round((k.volts - min) / span * 65535), 0.0, 65535.0);
    EXPECT_NEAR(raw(1), want, 1);
    // The input clamps, so it can't tell -11 V from -10 V. The level shown by the server isn't
    // clamped to the input range and proves the over-range.
    EXPECT_NEAR(shown(0, kAo)["channels"][1]["level"].get<double>(), k.volts, 1e-9);
}

// In offset_added, 1000 + 500 = 1500 codes lie about 0.46 V above -10 V. In offset_clamped, 65000
// + 1000 passes the top and stays at 65535, which is 10 V.
INSTANTIATE_TEST_SUITE_P(
    Levels, AnalogWire,
    ::testing::Values(WireCase{"bipolar10_bottom", 3, 0, 0, false, 0, -10},
                      WireCase{"bipolar10_top", 3, 65535, 0, false, 0, 10},
                      WireCase{"bipolar10_mid", 3, 0x7FFF, 0, false, 0, -10 + 0x7FFF * 20.0 / 65535},
                      WireCase{"offset_added", 3, 1000, 500, false, 0, -10 + 1500 * 20.0 / 65535},
                      WireCase{"offset_clamped", 3, 65000, 1000, false, 0, 10},
                      WireCase{"unipolar5_top", 0, 65535, 0, false, 0, 5},
                      WireCase{"unipolar10_onto_unipolar10", 1, 0x4000, 0, false, 1, 0x4000 * 10.0 / 65535},
                      WireCase{"bipolar5_low", 2, 0, 0, false, 0, -5}, WireCase{"overrange_low", 3, 0, 0, true, 0, -11},
                      WireCase{"overrange_unipolar", 1, 65535, 0, true, 1, 11}),
    [](const auto &i) { return std::string(i.param.name); });

// A channel drives its level only if the module's output gate is open and the channel itself is
// enabled. The test closes each of the two in turn.
TEST_F(AnalogTest, InactiveOrDisabledOutputsReadZero)
{
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(0, kAo, 0, 0, -1), 0); // 65535: +10 V once driven
    ctl({"advance", "50ms"});
    EXPECT_EQ(raw(0), 32768) << "outputs start inactive: 0 V";
    int16_t code = 0;
    ASSERT_EQ(_RVK_01_nl_4ao_get_output_value(0, kAo, 0, 0, &code), 0);
    EXPECT_EQ(static_cast<uint16_t>(code), 65535) << "the code is kept while inactive";

    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 1), 0);
    ctl({"advance", "50ms"});
    EXPECT_EQ(raw(0), 65535);
    EXPECT_EQ(raw(1), 0) << "channel 1 drives its code 0: -10 V";

    ASSERT_EQ(_RVK_01_nl_4ao_set_output_enable(0, kAo, 0, 0, 0), 0);
    ctl({"advance", "50ms"});
    EXPECT_EQ(raw(0), 32768) << "a disabled channel drives 0 V";
    // The channel is enabled again before the gate is closed, so the 0 V that follows comes from
    // the gate alone.
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_enable(0, kAo, 0, 0, 1), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 0), 0);
    ctl({"advance", "50ms"});
    EXPECT_EQ(raw(0), 32768);
    EXPECT_EQ(raw(1), 32768);
}

TEST_F(AnalogTest, OffTheRingOnlyErrorHandlingHoldsTheLevel)
{
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 1), 0);
    // Both channels drive 10 V, but only channel 0 gets error handling, so channel 1 shows what
    // happens without it.
    for (int16_t ch : {0, 1})
        ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(0, kAo, 0, ch, -1), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_error_handle(0, kAo, 0, 0, 1), 0);
    // Takes node 2 of card 0 off the ring.
    ctl({"fault", "drop", "0", "2"});
    ctl({"advance", "20ms"});
    EXPECT_EQ(raw(0), 65535) << "error handling holds +10 V";
    EXPECT_EQ(raw(1), 32768) << "without it the channel falls to 0 V";
}

TEST_F(AnalogTest, AveragingFollowsAStepOverItsWindow)
{
    ASSERT_EQ(_RVK_01_set_4ai_average_mode(0, kAi, 0, 0, 3), 0); // 8 samples at 200/s: 40 ms
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(0, kAo, 0, 0, -1), 0);
    // Fills the 40 ms window with samples of the inactive output at 0 V, so the step starts from a
    // known average.
    ctl({"advance", "100ms"});
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 1), 0);
    ctl({"advance", "20ms"});
    const uint16_t half = raw(0);
    // After 20 ms about half of the 8 samples are from the new level, which puts the average near
    // 49151, midway between 32768 and 65535. The wide margins allow for a sample more or less.
    EXPECT_GT(half, 32768 + 10000);
    EXPECT_LT(half, 65535 - 10000);
    // Now 45 ms after the step, past the 40 ms window, so no old sample is left in the average.
    ctl({"advance", "25ms"});
    EXPECT_EQ(raw(0), 65535);
}

TEST_F(AnalogTest, OutputStatusWordAndReadBack)
{
    EXPECT_EQ(status(0), 0x0003) << "range 3, nothing else";
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 0, 2), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_overrange(0, kAo, 0, 0, 1), 0);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_error_handle(0, kAo, 0, 0, 1), 0);
    // The range sits in the low bits, over-range adds 0x10 and error handling 0x20: 2 + 0x10 +
    // 0x20 = 0x32.
    EXPECT_EQ(status(0), 0x0032);
    // Over-range belongs to the voltage ranges: refused on a current range,
    // dropped when the range becomes one.
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 0, 6), 0);
    // Range 6 plus 0x20 for error handling; the 0x10 of over-range is gone.
    EXPECT_EQ(status(0), 0x0026);
    EXPECT_EQ(_RVK_01_nl_4ao_set_output_overrange(0, kAo, 0, 0, 1), 310);
    EXPECT_EQ(status(0), 0x0026);
    int16_t r = 0;
    ASSERT_EQ(_RVK_01_get_4ao_Output_range(0, kAo, 0, 0, &r), 0);
    EXPECT_EQ(r, 6);

    // Read-back code = code + offset, clamped.
    struct {
        int16_t code, offset;
        uint16_t back;
    } cases[] = {{1000, 24, 1024}, {-6, 10, 65535}, {5, -10, 0}, {-32768, -1, 32767}};
    // The code counts as unsigned before the offset is added. -6 is 65530, and 10 more passes the
    // top and stops at 65535; -32768 is 32768, so an offset of -1 gives 32767. The offset itself
    // reads back unclamped.
    for (const auto &k : cases) {
        ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(0, kAo, 0, 2, k.code), 0);
        ASSERT_EQ(_RVK_01_nl_4ao_set_output_offset_value(0, kAo, 0, 2, k.offset), 0);
        int16_t back = 0, off = 0;
        ASSERT_EQ(_RVK_01_nl_4ao_get_output_value(0, kAo, 0, 2, &back), 0);
        ASSERT_EQ(_RVK_01_nl_4ao_get_output_offset_value(0, kAo, 0, 2, &off), 0);
        EXPECT_EQ(static_cast<uint16_t>(back), k.back) << k.code << " + " << k.offset;
        EXPECT_EQ(off, k.offset);
    }
}

TEST_F(AnalogTest, AlarmStaysUntilCauseGoneAndCleared)
{
    ctl({"fault", "ao-alarm", "0", "2", "1", "5"});
    // The alarm code starts at bit 6, above the range and flag bits: 5 * 64 + 3 = 323.
    EXPECT_EQ(status(1), (5 << 6) | 3);
    EXPECT_EQ(status(0), 3) << "other channels untouched";
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_error_clear(0, kAo, 0, 1, 1), 0);
    EXPECT_EQ(status(1) >> 6, 5) << "a clear while the cause remains changes nothing";
    // Code 0 takes the cause away but leaves the latched alarm, so the clear that follows has an
    // effect this time.
    ctl({"fault", "ao-alarm", "0", "2", "1", "0"});
    EXPECT_EQ(status(1) >> 6, 5) << "the cause is gone, the alarm stays until cleared";
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_error_clear(0, kAo, 0, 1, 1), 0);
    EXPECT_EQ(status(1), 3);

    // An open loop alarms only on a current range while the channel drives.
    ctl({"fault", "ao-open-loop", "0", "2", "2", "on"});
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 2, 5), 0);
    EXPECT_EQ(status(2) >> 6, 0) << "outputs inactive";
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, kAo, 0, 1), 0);
    // Opening the gate on current range 5 completes the conditions, and the open loop reports
    // alarm code 1 at once.
    EXPECT_EQ(status(2) >> 6, 1);
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_range(0, kAo, 0, 2, 3), 0);
    EXPECT_EQ(status(2) >> 6, 1) << "a voltage range removes the cause, not the alarm";
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_error_clear(0, kAo, 0, 2, 1), 0);
    // The fault is still on, but on voltage range 3 it is no cause, so the alarm can be cleared.
    EXPECT_EQ(status(2) >> 6, 0);

    std::string out;
    // Ten bits end at 1023, so 1024 is the first code refused.
    EXPECT_NE(ctlRc({"fault", "ao-alarm", "0", "2", "1", "1024"}, out), 0) << "ten bits of alarm code";
    EXPECT_NE(ctlRc({"fault", "ao-alarm", "0", "1", "1", "5"}, out), 0) << "node 1 is no NL-4AO";
    EXPECT_NE(ctlRc({"fault", "ao-alarm", "0", "2", "4", "5"}, out), 0);
}

TEST_F(AnalogTest, AveragingLowersTheSpreadOfSeededNoise)
{
    ctl({"set", "ai-signal", "0", "1", "2", "constant", "noise", "0.5"});
    // At this rate 62 samples pass between two readings. A window of 32 samples lasts about 5 ms,
    // so averaged readings 10 ms apart share no samples.
    ASSERT_EQ(_RVK_01_set_4ai_conversion_time(0, kAi, 0, 6), 0); // 6200 samples/s
    std::vector<uint16_t> first;
    const double plain = spread(2, 200, &first);
    // 0.5 V on 20 V over 65535 codes is about 1638 codes.
    EXPECT_NEAR(plain, 1638, 250);
    ASSERT_EQ(_RVK_01_set_4ai_average_mode(0, kAi, 0, 2, 5), 0); // 32 samples
    const double averaged = spread(2, 200);
    // Averaging 32 independent samples should divide the spread by the root of 32, about 5.7,
    // which takes 1638 codes to about 290. The bounds of a third and a tenth leave room for chance
    // on both sides.
    EXPECT_LT(averaged, plain / 3);
    EXPECT_GT(averaged, plain / 10);

    // The same seed gives the same samples; another seed others.
    for (uint64_t seed : {7, 8}) {
        // A new server repeats the same steps as the first run, so only the seed can make the
        // samples differ. The first run used the default seed, 7.
        restart(analogBench(seed));
        ctl({"set", "ai-signal", "0", "1", "2", "constant", "noise", "0.5"});
        ASSERT_EQ(_RVK_01_set_4ai_conversion_time(0, kAi, 0, 6), 0);
        std::vector<uint16_t> again;
        spread(2, 200, &again);
        if (seed == 7)
            EXPECT_EQ(again, first);
        else
            EXPECT_NE(again, first);
    }
}

TEST_F(AnalogTest, CalibrationRemovesOffsetAndGainErrors)
{
    setConstant(2, 5);
    ctl({"set", "ai-error", "0", "1", "2", "0.2", "0.05"});
    const double lsb = 20.0 / 65535;
    // Reads the channel anew at each call and turns the code back into volts on the -10..10 range.
    auto volts = [&] { return -10 + raw(2) * lsb; };
    // The gain error multiplies and the offset is added after it: 5 * 1.05 + 0.2 = 5.45 V.
    EXPECT_NEAR(volts(), 5 * 1.05 + 0.2, lsb);

    ASSERT_EQ(_RVK_01_set_4ai_zero_scale(0, kAi, 0, 2), 0);
    EXPECT_EQ(calStatus(2, true), 1) << "busy while measuring";
    EXPECT_EQ(calStatus(2, false), 0);
    // The calibration is still busy at 4 ms and finished at 6 ms, so its end must lie between the
    // two steps.
    ctl({"advance", "4ms"});
    EXPECT_EQ(calStatus(2, true), 1);
    ctl({"advance", "2ms"});
    EXPECT_EQ(calStatus(2, true), 0);
    // Only the offset is removed at this stage, so 5.25 V remains until the full-scale calibration
    // takes away the gain error.
    EXPECT_NEAR(volts(), 5 * 1.05, lsb) << "the offset is gone";

    ASSERT_EQ(_RVK_01_set_4ai_full_scale(0, kAi, 0, 2), 0);
    EXPECT_EQ(calStatus(2, false), 1);
    ctl({"advance", "10ms"});
    EXPECT_EQ(calStatus(2, false), 0);
    EXPECT_NEAR(volts(), 5, lsb) << "and the gain error";
    EXPECT_EQ(shown(0, kAi)["channels"][2]["full_calibration"], "done");
}

TEST_F(AnalogTest, StuckCalibrationStaysBusyUntilReleased)
{
    setConstant(3, 2);
    ctl({"set", "ai-error", "0", "1", "3", "0.1", "0"});
    ctl({"fault", "ai-cal", "0", "1", "3", "stuck"});
    ASSERT_EQ(_RVK_01_set_4ai_zero_scale(0, kAi, 0, 3), 0);
    // The same calibration on a channel without the fault shows that the time advanced below is
    // enough to finish one.
    ASSERT_EQ(_RVK_01_set_4ai_zero_scale(0, kAi, 0, 2), 0);
    ctl({"advance", "200ms"});
    EXPECT_EQ(calStatus(3, true), 1);
    EXPECT_EQ(calStatus(2, true), 0) << "only the faulty channel sticks";
    EXPECT_EQ(shown(0, kAi)["channels"][3]["zero_calibration"], "stuck");
    EXPECT_NEAR(-10 + raw(3) * 20.0 / 65535, 2.1, 20.0 / 65535) << "the error stays while stuck";
    // Releasing the fault completes the waiting calibration with no further advance of the clock,
    // and the reading drops from 2.1 V to 2 V.
    ctl({"fault", "ai-cal", "0", "1", "3", "ok"});
    EXPECT_EQ(calStatus(3, true), 0);
    EXPECT_NEAR(-10 + raw(3) * 20.0 / 65535, 2, 20.0 / 65535);
}

TEST_F(AnalogTest, W01CalibrationIsImmediateAndLogged)
{
    // Channel 1 is wired in the bench, and the constant takes the place of the wire. With both
    // errors the reading would be -4 * 0.98 - 0.3 = -4.22 V.
    setConstant(1, -4);
    ctl({"set", "ai-error", "0", "1", "1", "-0.3", "-0.02"});
    ASSERT_EQ(_RVK_W01_set_4ai_zero_scale(0, kAi, 0, 1), 0);
    ASSERT_EQ(_RVK_W01_set_4ai_full_scale(0, kAi, 0, 1), 0);
    // The clock isn't advanced between the calls and these checks, which is what shows that both
    // calibrations finish at once.
    EXPECT_EQ(calStatus(1, true), 0);
    EXPECT_EQ(calStatus(1, false), 0);
    EXPECT_NEAR(-10 + raw(1) * 20.0 / 65535, -4, 20.0 / 65535);
    const std::vector<std::string> l = log();
    // The log line ends the call with its return code, so it must contain = 0.
    EXPECT_NE(lastLogLine(l, "_RVK_W01_set_4ai_zero_scale").find("= 0"), std::string::npos);
    EXPECT_NE(lastLogLine(l, "_RVK_W01_set_4ai_full_scale").find("= 0"), std::string::npos);
}

TEST_F(AnalogTest, SignalsFollowModelTime)
{
    // The square wave swings by the amplitude around the level: 1 + 2 = 3 V, then 1 - 2 = -1 V.
    ctl({"set", "ai-signal", "0", "1", "2", "square", "level", "1", "amplitude", "2", "frequency", "10"});
    ctl({"advance", "20ms"}); // first half of a 100 ms period: +3 V
    EXPECT_EQ(raw(2), std::lround(13.0 / 20 * 65535));
    ctl({"advance", "50ms"}); // second half: -1 V
    EXPECT_EQ(raw(2), std::lround(9.0 / 20 * 65535));
    ctl({"set", "ai-signal", "0", "1", "2", "ramp", "amplitude", "4", "frequency", "2"});
    // Signals follow the total model time, not the time since they were set: 20 + 50 + 55 = 125
    // ms. A quarter of the way from -4 to 4 is -2 V, or 8 / 20 of the span.
    ctl({"advance", "55ms"}); // 125 ms: a quarter into a 500 ms period from -4 to +4
    EXPECT_EQ(raw(2), std::lround(8.0 / 20 * 65535));
    ctl({"set", "ai-signal", "0", "1", "2", "wire", "2", "3"});
    EXPECT_EQ(raw(2), 32768) << "wired to an inactive output";

    std::string out;
    EXPECT_NE(ctlRc({"set", "ai-signal", "0", "1", "2", "wire", "3", "0"}, out), 0) << "node 3 is no NL-4AO";
    EXPECT_NE(ctlRc({"set", "ai-signal", "0", "1", "2", "triangle"}, out), 0);
    EXPECT_NE(ctlRc({"set", "ai-signal", "0", "2", "2", "constant"}, out), 0) << "node 2 is no NL-4AI";
    // The option level is given without its value.
    EXPECT_NE(ctlRc({"set", "ai-signal", "0", "1", "2", "constant", "level"}, out), 0);
}

TEST_F(AnalogTest, PidSettingsAreRecorded)
{
    ASSERT_EQ(_RVK_01_PID_Set_DA_Vaule(0, 0, 32767), 0);
    ASSERT_EQ(_RVK_01_Set_PID_Parameters(0, 0, 1.5, 0.25, 0, 100, 100, 10, -10, 10, -10, 1), 0);
    ASSERT_EQ(_RVK_01_PID_Set_Source_Target_Info(0, 0, 1, 0, 0, 2, 0, 0, 1), 0);
    EXPECT_EQ(_RVK_01_PID_Set_DA_Vaule(5, 0, 1), 3) << "no card 5";
    const json card = json::parse(ctl({"show"}))["motion_cards"][0];
    // All three calls name the same card and channel, so they fill one entry together instead of
    // adding three, and the call for card 5 leaves no trace.
    ASSERT_EQ(card["pid"].size(), 1u);
    const json &p = card["pid"][0];
    EXPECT_EQ(p["da_value"], 32767.0);
    EXPECT_EQ(p["gain_p"], 1.5);
    EXPECT_EQ(p["gain_i"], 0.25);
    EXPECT_EQ(p["command_min"], -10.0);
    EXPECT_EQ(p["cycle_time"], 1);
    // The arguments after the card and channel, kept in call order.
    EXPECT_EQ(p["source_target"], json::parse("[1, 0, 0, 2, 0, 0, 1]"));
}

TEST_F(AnalogTest, BenchFileRefusesWrongChannels)
{
    // Each text breaks one rule: a wire to a digital module, an unknown signal, an input range
    // past 5, a fifth channel, over-range on a current range, an unknown key, a noise seed on an
    // output module, and channels on a kind that has none.
    const char *bad[] = {
        R"([{"node": 1, "kind": "NL-4AI", "channels": [{"wired_to": 3}]}, {"node": 3, "kind": "NL-32R"}])",
        R"([{"node": 1, "kind": "NL-4AI", "channels": [{"signal": "noise"}]}])",
        R"([{"node": 1, "kind": "NL-4AI", "channels": [{"range": 6}]}])",
        R"([{"node": 1, "kind": "NL-4AI", "channels": [{}, {}, {}, {}, {}]}])",
        R"([{"node": 1, "kind": "NL-4AO", "channels": [{"range": 5, "over_range": 1}]}])",
        R"([{"node": 1, "kind": "NL-4AO", "channels": [{"volts": 1}]}])",
        R"([{"node": 1, "kind": "NL-4AO", "noise_seed": 3}])",
        R"([{"node": 1, "kind": "T2", "channels": []}])",
    };
    for (const char *slaves : bad) {
        json b = {{"motion_cards", json::array({{{"card_no", 0}, {"slaves", json::parse(slaves)}}})}};
        std::string out;
        EXPECT_NE(ctlRc({"load-json", b.dump()}, out), 0) << slaves;
    }
}

TEST_F(AnalogTest, DefaultBenchPairsTheModules)
{
    json def = json::parse(sim::Bench::defaultBenchText());
    // The default bench needs a manual clock here too, so that the advances below land on exact
    // times.
    def["clock"] = {{"mode", "manual"}};
    restart(def);
    ctl({"advance", "250ms"}); // the sine's crest
    // The arguments are channel 3, node 7, card 1.
    EXPECT_EQ(raw(3, 7, 1), std::lround(15.0 / 20 * 65535)) << "5 V";
    EXPECT_EQ(raw(0, 7, 1), 32768) << "outputs inactive: 0 V";
    uint16_t w = 0;
    ASSERT_EQ(_RVK_01_nl_4ao_get_return_code(1, 8, 0, 0, &w), 0);
    EXPECT_EQ(w, 3);
    ASSERT_EQ(_RVK_01_set_nl_output_active(1, 8, 0, 1), 0);
    ctl({"advance", "10ms"});
    // Opening the gate makes the three wired channels follow the outputs' stored code 0, which is
    // -10 V on range 3 and reads as 0.
    for (int16_t ch = 0; ch < 3; ++ch)
        EXPECT_EQ(raw(ch, 7, 1), 0) << "channel " << ch << ": code 0 on -10..10 V";
    ASSERT_EQ(_RVK_01_nl_4ao_set_output_value(1, 8, 0, 2, -1), 0);
    ctl({"advance", "10ms"});
    // Code 65535 on output channel 2 reaches input channel 2 alone; channel 1 stays at the bottom.
    EXPECT_EQ(raw(2, 7, 1), 65535);
    EXPECT_EQ(raw(1, 7, 1), 0);
    // The digital modules keep their own output gate.
    ASSERT_EQ(_RVK_01_set_nl_output_active(1, 2, 0, 1), 0);
    EXPECT_EQ(_RVK_01_set_nl_output_active(1, 7, 0, 1), 310) << "an input module has no outputs";
}

} // namespace
} // namespace simtest
