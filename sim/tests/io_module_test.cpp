// The digital I/O modules through the stand-in library: ports by kind,
// wiring and the active gate, error handling when a module drops, the error
// counters and their clear flag, stored filters, and the jog and handwheel
// channels.
#include <array>

#include "bench_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;

// Card 0: every digital kind, wired as the default bench wires them, and a
// servo drive on node 8.
json moduleBench()
{
    return json::parse(R"({
      "motion_cards": [
        {"card_no": 0, "version": 100, "slaves": [
          {"node": 1, "kind": "NL-32R", "inputs": [0, "0x8000"]},
          {"node": 2, "kind": "NL-32S", "wired_to": 1},
          {"node": 3, "kind": "NL-32Q", "wired_to": 3, "sub_version": "0x105"},
          {"node": 4, "kind": "NL-64R"},
          {"node": 5, "kind": "NL-64S", "wired_to": 4},
          {"node": 6, "kind": "NL-64Q", "wired_to": 6},
          {"node": 8, "kind": "T2"}
        ]}
      ],
      "clock": {"mode": "manual"}
    })");
}

class IoModuleTest : public BenchTest {
  protected:
    void SetUp() override
    {
        startServer(moduleBench());
        bootAll();
    }
    static int16_t in(int16_t node, int16_t port)
    {
        int16_t w = 0x1234;
        EXPECT_EQ(_RVK_01_get_nl_input_value(0, node, 0, port, &w), 0) << "node " << node << " port " << port;
        return w;
    }
    json slaveShown(int node)
    {
        const json shown = json::parse(ctl({"show"}));
        for (const json &s : shown["motion_cards"][0]["slaves"])
            if (s["node"] == node)
                return s;
        return {};
    }
};

// A port a module lacks is refused and changes nothing.
struct PortCase {
    int16_t node;
    std::array<bool, 4> in, out;
};

class IoModulePorts : public IoModuleTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(IoModulePorts, OnlyTheKindsPortsAnswer)
{
    const PortCase &k = GetParam();
    for (int16_t p = 0; p < 4; ++p) {
        int16_t w = 0x55;
        EXPECT_EQ(_RVK_01_get_nl_input_value(0, k.node, 0, p, &w) == 0, k.in[p]) << "input port " << p;
        EXPECT_EQ(_RVK_01_set_nl_input_filter(0, k.node, 0, p, 3) == 0, k.in[p]) << "filter port " << p;
        EXPECT_EQ(_RVK_01_set_nl_output_value(0, k.node, 0, p, 7) == 0, k.out[p]) << "output port " << p;
        w = 0x55;
        int16_t st = _RVK_01_get_nl_output_value(0, k.node, 0, p, &w);
        EXPECT_EQ(st == 0, k.out[p]);
        if (st == 0) {
            EXPECT_EQ(w, 7);
        }
        EXPECT_EQ(_RVK_01_set_nl_output_value_error_handle(0, k.node, 0, p, 1) == 0, k.out[p]);
    }
    for (int16_t p : {-1, 4}) {
        int16_t w;
        EXPECT_NE(_RVK_01_get_nl_input_value(0, k.node, 0, p, &w), 0);
        EXPECT_NE(_RVK_01_set_nl_output_value(0, k.node, 0, p, 1), 0);
    }
    // The refused writes left every word as it was.
    json s = slaveShown(k.node);
    for (const json &w : s["outputs"])
        EXPECT_EQ(w, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, IoModulePorts,
    ::testing::Values(PortCase{1, {1, 1, 0, 0}, {0, 0, 0, 0}}, PortCase{2, {0, 0, 0, 0}, {1, 1, 0, 0}},
                      PortCase{3, {1, 0, 0, 0}, {0, 1, 0, 0}}, PortCase{4, {1, 1, 1, 1}, {0, 0, 0, 0}},
                      PortCase{5, {0, 0, 0, 0}, {1, 1, 1, 1}}, PortCase{6, {1, 1, 0, 0}, {1, 1, 0, 0}}),
    [](const auto &i) { return "Node" + std::to_string(i.param.node); });

TEST_F(IoModuleTest, NoDigitalModuleRefusesPortCalls)
{
    int16_t w;
    EXPECT_NE(_RVK_01_get_nl_input_value(0, 8, 0, 0, &w), 0);
    EXPECT_NE(_RVK_01_set_nl_output_active(0, 8, 0, 1), 0);
    EXPECT_EQ(_RVK_01_get_nl_input_value(0, 7, 0, 0, &w), sim::kNoNodeFound);
}

// Outputs reach the wired inputs point for point, only while active; the
// bench's own input points add to them.
TEST_F(IoModuleTest, WiringFollowsTheActiveGate)
{
    EXPECT_EQ(in(1, 1), int16_t(-32768)); // from the bench file
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 0, 0x0101), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 1, 1), 0);
    EXPECT_EQ(in(1, 0), 0) << "modules start inactive";
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 2, 0, 1), 0);
    EXPECT_EQ(in(1, 0), 0x0101);
    EXPECT_EQ(in(1, 1), int16_t(0x8001));
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 2, 0, 0), 0);
    EXPECT_EQ(in(1, 0), 0);
    int16_t w = 0;
    EXPECT_EQ(_RVK_01_get_nl_output_value(0, 2, 0, 0, &w), 0);
    EXPECT_EQ(w, 0x0101) << "the latched word stays while inactive";

    // The NL-32Q's Y k reaches its own X k: port 1 onto port 0.
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 3, 0, 1, -32768), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 3, 0, 1), 0);
    EXPECT_EQ(in(3, 0), int16_t(-32768));
    // NL-64Q: ports 0-1 onto ports 0-1; NL-64S onto NL-64R port by port.
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 6, 0, 1, 6), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 6, 0, 1), 0);
    EXPECT_EQ(in(6, 0), 0);
    EXPECT_EQ(in(6, 1), 6);
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 5, 0, 3, -1), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 5, 0, 1), 0);
    EXPECT_EQ(in(4, 3), -1);
    EXPECT_EQ(in(4, 2), 0);

    ctl({"set", "slave", "0", "4", "input", "2", "1"});
    EXPECT_EQ(in(4, 2), 1);
    json s = slaveShown(4);
    EXPECT_EQ(s["inputs"], json::parse("[0, 0, 1, 65535]"));
    EXPECT_EQ(slaveShown(5)["output_active"], true);
    EXPECT_EQ(slaveShown(5)["outputs"], json::parse("[0, 0, 0, 65535]"));
    std::string out;
    EXPECT_NE(ctlRc({"set", "slave", "0", "5", "input", "0", "1"}, out), 0) << "an output module has no inputs";
    EXPECT_NE(ctlRc({"set", "slave", "0", "4", "input", "0", "70000"}, out), 0);
}

// Off the ring, a port with error handle 1 holds its word and one with 0 clears.
TEST_F(IoModuleTest, ErrorHandleOnDrop)
{
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 0, 0x00F0), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 1, 0x0F00), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_value_error_handle(0, 2, 0, 1, 1), 0);
    EXPECT_NE(_RVK_01_set_nl_output_value_error_handle(0, 2, 0, 0, 2), 0) << "modes are 0 and 1";
    int16_t mode = -1;
    ASSERT_EQ(_RVK_01_get_nl_output_value_error_handle(0, 2, 0, 1, &mode), 0);
    EXPECT_EQ(mode, 1);
    ASSERT_EQ(_RVK_01_get_nl_output_value_error_handle(0, 2, 0, 0, &mode), 0);
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 2, 0, 1), 0);
    ctl({"fault", "drop", "0", "2"});
    EXPECT_EQ(in(1, 0), 0);
    EXPECT_EQ(in(1, 1), int16_t(0x8F00));
    int16_t w;
    EXPECT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 1, 0), sim::kNoNodeFound);
    ctl({"set", "slave", "0", "2", "present", "1"});
    EXPECT_EQ(in(1, 0), 0x00F0);
    EXPECT_EQ(_RVK_01_get_nl_output_value(0, 2, 0, 1, &w), 0);
    EXPECT_EQ(w, 0x0F00);
}

// The node's counters and the card's Tx pair rise in model time while the
// line is noisy; a read with clear flag 1 zeroes what it read.
TEST_F(IoModuleTest, CountersRiseWithNoiseAndClear)
{
    int32_t a = -1, b = -1;
    ctl({"advance", "5ms"});
    ASSERT_EQ(_RVK_01_pdo_Tx_error(0, 6, 0, &a, 0), 0);
    EXPECT_EQ(a, 0);
    ctl({"fault", "noise", "0", "6", "on"});
    ctl({"advance", "10ms"});
    ASSERT_EQ(_RVK_01_pdo_Tx_error(0, 6, 0, &a, 0), 0);
    EXPECT_EQ(a, 10);
    ASSERT_EQ(_RVK_01_pdo_Rx_error(0, 6, 0, &a, &b, 1), 0);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 10);
    ASSERT_EQ(_RVK_01_pdo_Rx_error(0, 6, 0, &a, &b, 0), 0);
    EXPECT_EQ(a, 0) << "cleared by the read before";
    ASSERT_EQ(_RVK_01_Tx_error(0, &a, &b, 1), 0);
    EXPECT_EQ(a, 10);
    ASSERT_EQ(_RVK_01_Tx_error(0, &a, &b, 0), 0);
    EXPECT_EQ(b, 0);
    ASSERT_EQ(_RVK_01_pdo_Channel_error(0, 6, 0, &a, &b, 0), 0);
    EXPECT_EQ(b, 10);
    ASSERT_EQ(_RVK_01_Rx_error(0, 6, 0, &a, &b, 0), 0);
    EXPECT_EQ(a, 10);
    ASSERT_EQ(_RVK_01_slave_error(0, 6, 0, &a), 0);
    EXPECT_EQ(a, 10);
    ASSERT_EQ(_RVK_01_pdo_Tx_error(0, 5, 0, &a, 0), 0);
    EXPECT_EQ(a, 0) << "only the noisy node counts";
    ctl({"fault", "noise", "0", "6", "off"});
    ctl({"advance", "10ms"});
    ASSERT_EQ(_RVK_01_pdo_Tx_error(0, 6, 0, &a, 0), 0);
    EXPECT_EQ(a, 10);
    std::string out;
    EXPECT_NE(ctlRc({"fault", "noise", "0", "13", "on"}, out), 0);
}

TEST_F(IoModuleTest, FiltersAndSubVersionAreKept)
{
    ASSERT_EQ(_RVK_01_set_nl_input_filter(0, 4, 0, 2, 9), 0);
    ASSERT_EQ(_RVK_01_set_nl_input_filter_enable(0, 4, 0, 2, 255), 0);
    json s = slaveShown(4);
    EXPECT_EQ(s["input_filter"], json::parse("[0, 0, 9, 0]"));
    EXPECT_EQ(s["input_filter_enable"], json::parse("[0, 0, 255, 0]"));

    ASSERT_EQ(_RVK_01_send_message(0, 3, 0, 0x2000, 1, 0x40, 0, 0, 0, 0), 0);
    int16_t type, len, d[4];
    int32_t value;
    ASSERT_EQ(_RVK_01_get_message(0, 3, 0, 0x2000, 1, &type, &value, &len, &d[0], &d[1], &d[2], &d[3]), 0);
    EXPECT_EQ(d[0], 5);
    EXPECT_EQ(d[1], 1);
}

// Jog and handwheel name servo-on axes of the card; jog runs from the
// module's input points 2k / 2k+1, the handwheel from pulses the control
// client turns.
TEST_F(IoModuleTest, JogAndHandwheelMoveServoOnAxes)
{
    int16_t axes[4] = {8, 0, 0, 0}, zeros[4] = {}, values[4] = {1, 1, 1, 1};
    int32_t speeds[4] = {10000, 10000, 10000, 10000}, ratios[4] = {2, 1, 1, 1}, slopes[4] = {10, 10, 10, 10};
    double secs[4] = {0, 0, 0, 0};
    EXPECT_EQ(_RVK_01_set_nl_jog_axes_enable(0, 4, 0, axes, zeros, 1, 0, speeds, secs), sim::kSvOff);
    int16_t notAxis[4] = {2, 0, 0, 0};
    EXPECT_EQ(_RVK_01_set_nl_jog_axes_enable(0, 4, 0, notAxis, zeros, 1, 0, speeds, secs), sim::kNodeIdError);
    ASSERT_EQ(_RVK_01_set_servo(0, 8, 0, 1), 0);
    ASSERT_EQ(_RVK_01_set_nl_jog_axes_enable(0, 4, 0, axes, zeros, 1, 0, speeds, secs), 0);
    int32_t pos = 0;
    ctl({"set", "slave", "0", "4", "input", "0", "1"}); // X0: channel 0 plus
    ctl({"advance", "100ms"});
    ASSERT_EQ(_RVK_01_get_command(0, 8, 0, &pos), 0);
    EXPECT_NEAR(pos, 1000, 20);
    ctl({"set", "slave", "0", "4", "input", "0", "0"});
    ctl({"advance", "10ms"});
    int32_t stopped = 0;
    ASSERT_EQ(_RVK_01_get_command(0, 8, 0, &stopped), 0);
    ctl({"advance", "50ms"});
    ASSERT_EQ(_RVK_01_get_command(0, 8, 0, &pos), 0);
    EXPECT_EQ(pos, stopped);
    ASSERT_EQ(_RVK_01_set_nl_jog_axes_enable(0, 4, 0, axes, zeros, 0, 0, speeds, secs), 0);

    std::string out;
    EXPECT_NE(ctlRc({"mpg", "0", "4", "10"}, out), 0) << "handwheel not enabled";
    ASSERT_EQ(_RVK_01_set_nl_mpg_axes_enable2(0, 4, 0, axes, zeros, 1, 4, ratios, slopes, values), 0);
    ctl({"mpg", "0", "4", "10"});
    ctl({"advance", "50ms"});
    ASSERT_EQ(_RVK_01_get_command(0, 8, 0, &pos), 0);
    EXPECT_EQ(pos, stopped + 80); // 10 pulses x4 x ratio 2
}

} // namespace
} // namespace simtest
