// HX1SR couplers through the stand-in library: extension-module ports and
// their wiring behind the output gate, the socket and count objects per
// coupler kind, silent modules and the module fault the scan consults.
#include <array>

#include "bench_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;
using Words = std::array<int16_t, 4>;

// Node 1: the default layout wired to itself; node 2: two output modules
// wired to node 3; node 4 a pulse coupler; node 5 reports counts its
// sockets do not match.
json couplerBench()
{
    return json::parse(R"({
      "motion_cards": [
        {"card_no": 0, "version": 100, "slaves": [
          {"node": 1, "kind": "HX1SR", "wired_to": 1},
          {"node": 2, "kind": "HX1SR", "wired_to": 3,
           "modules": [{"socket": 3, "type": "output"}, {"socket": 4, "type": "output"},
                       {"socket": 5, "type": "input"}]},
          {"node": 3, "kind": "HX1SR",
           "modules": [{"socket": 7, "type": "input"}, {"socket": 8, "type": "input"}]},
          {"node": 4, "kind": "HX1PY", "socket": 2},
          {"node": 5, "kind": "HX1SR", "module_counts": [6, -1]}
        ]}
      ],
      "clock": {"mode": "manual"}
    })");
}

class HxCouplerTest : public BenchTest {
  protected:
    void SetUp() override
    {
        startServer(couplerBench());
        bootAll();
    }
    static Words object(int16_t node, int16_t index)
    {
        int16_t type = 0, length = 0;
        int32_t value = 0;
        Words d{-1, -1, -1, -1};
        EXPECT_EQ(_RVK_01_send_message(0, node, 0, index, 0, 0x40, 0, 0, 0, 0), 0);
        EXPECT_EQ(_RVK_01_get_message(0, node, 0, index, 0, &type, &value, &length, &d[0], &d[1], &d[2], &d[3]), 0);
        return d;
    }
    static int16_t in(int16_t node, int16_t port, int16_t &w)
    {
        return _RVK_01_get_nl_input_value(0, node, 0, port, &w);
    }
};

TEST_F(HxCouplerTest, WiredInputsFollowOutputsOnlyWhileActive)
{
    int16_t w = -1, o = -1;
    // Inactive: the word latches, but nothing is driven to the inputs.
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 1, 0, 0, 0x0005), 0);
    ASSERT_EQ(in(1, 0, w), 0);
    EXPECT_EQ(w, 0);
    ASSERT_EQ(_RVK_01_get_nl_output_value(0, 1, 0, 0, &o), 0);
    EXPECT_EQ(o, 0x0005);

    // Activating drives the latched word without writing it again.
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 1, 0, 1), 0);
    ASSERT_EQ(in(1, 0, w), 0);
    EXPECT_EQ(w, 0x0005) << "the word written while inactive is driven once active";
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 1, 0, 0, -32768), 0);
    ASSERT_EQ(in(1, 0, w), 0);
    EXPECT_EQ(w, -32768) << "point 15 of output module 0 lights point 15 of input module 0";
    ASSERT_EQ(in(1, 1, w), 0);
    EXPECT_EQ(w, 0) << "input module 1 has no output module to follow";
    ASSERT_EQ(_RVK_01_get_nl_output_value(0, 1, 0, 0, &o), 0);
    EXPECT_EQ(o, -32768);

    // Another node: output module 1 of node 2 drives input module 1 of node 3.
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 2, 0, 1), 0);
    ASSERT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 1, 0x0300), 0);
    ASSERT_EQ(in(3, 1, w), 0);
    EXPECT_EQ(w, 0x0300);
    ctl({"set", "slave", "0", "3", "input", "0", "0x11"});
    ASSERT_EQ(in(3, 0, w), 0);
    EXPECT_EQ(w, 0x11);

    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 1, 0, 0), 0);
    ASSERT_EQ(in(1, 0, w), 0);
    EXPECT_EQ(w, 0) << "nothing is driven while inactive";
    ASSERT_EQ(_RVK_01_get_nl_output_value(0, 1, 0, 0, &o), 0);
    EXPECT_EQ(o, -32768) << "the latch keeps its word while inactive";
    // Ports without a module are refused.
    EXPECT_NE(_RVK_01_set_nl_output_value(0, 1, 0, 1, 1), 0);
    EXPECT_NE(in(1, 2, w), 0);
}

struct ObjectCase {
    int16_t node;
    Words sockets, counts;
};

class HxObjectTest : public HxCouplerTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(HxObjectTest, SocketWordsAndCountsPerKind)
{
    const ObjectCase &c = GetParam();
    EXPECT_EQ(object(c.node, 0x623F), c.sockets);
    EXPECT_EQ(object(c.node, 0x623D), c.counts);
    EXPECT_EQ(object(c.node, 0x623E), (Words{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Couplers, HxObjectTest,
                         ::testing::Values(ObjectCase{1, {0, 0, 0x21, 0}, {1, 0, 2, 0}},
                                           ObjectCase{2, {0x43, 0, 5, 0}, {2, 0, 1, 0}},
                                           ObjectCase{3, {0, 0, 0x87, 0}, {0, 0, 2, 0}},
                                           ObjectCase{5, {0, 0, 0x21, 0}, {6, 0, -1, 0}}));

TEST_F(HxCouplerTest, PulseCouplerKeepsItsSocketNumber)
{
    EXPECT_EQ(object(4, 0x623F), (Words{2, 0, 0, 0}));
    ctl({"fault", "coupler", "0", "4", "7"});
    EXPECT_EQ(object(4, 0x623F), (Words{2, 0, 1, 0}));
    EXPECT_EQ(object(4, 0x623E), (Words{7, 1, 0, 0}));
}

TEST_F(HxCouplerTest, SilentModuleFailsItsPortAndReportsAFault)
{
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 1, 0, 1), 0);
    ctl({"set", "slave", "0", "1", "input", "1", "0x7"});
    ctl({"fault", "hx-module", "0", "1", "2", "on"}); // input module 1
    int16_t w = 0;
    EXPECT_NE(in(1, 1, w), 0);
    EXPECT_EQ(in(1, 0, w), 0) << "the other modules still answer";
    EXPECT_EQ(_RVK_01_set_nl_output_value(0, 1, 0, 0, 1), 0);
    EXPECT_EQ(object(1, 0x623E), (Words{1, 1, 0, 0}));

    ctl({"fault", "hx-module", "0", "1", "0", "on"}); // output module 0
    EXPECT_NE(_RVK_01_set_nl_output_value(0, 1, 0, 0, 2), 0);
    EXPECT_NE(_RVK_01_get_nl_output_value(0, 1, 0, 0, &w), 0);

    ctl({"fault", "hx-module", "0", "1", "0", "off"});
    ctl({"fault", "hx-module", "0", "1", "2", "off"});
    ASSERT_EQ(in(1, 1, w), 0);
    EXPECT_EQ(w, 0x7);
    ASSERT_EQ(_RVK_01_get_nl_output_value(0, 1, 0, 0, &w), 0);
    EXPECT_EQ(w, 1) << "the refused write left the latch as it was";
    EXPECT_EQ(object(1, 0x623E), (Words{0, 0, 0, 0}));

    std::string out;
    EXPECT_NE(ctlRc({"fault", "hx-module", "0", "1", "9", "on"}, out), 0) << "no module in socket 9";
    EXPECT_NE(ctlRc({"fault", "hx-module", "0", "4", "0", "on"}, out), 0) << "not an HX1SR";
}

// The socket field sets a pulse coupler's socket number; on an HX1SR word 0
// packs the sockets of output modules 0 and 1, so the command is refused
// and the layout stays whole.
TEST_F(HxCouplerTest, SocketCommandOnlyOnPulseCouplers)
{
    ctl({"set", "slave", "0", "4", "socket", "9"});
    EXPECT_EQ(object(4, 0x623F), (Words{9, 0, 0, 0}));

    std::string out;
    EXPECT_NE(ctlRc({"set", "slave", "0", "2", "socket", "9"}, out), 0);
    EXPECT_NE(out.find("HX1SR"), std::string::npos) << out;
    EXPECT_EQ(object(2, 0x623F), (Words{0x43, 0, 5, 0}));
    ASSERT_EQ(_RVK_01_set_nl_output_active(0, 2, 0, 1), 0);
    EXPECT_EQ(_RVK_01_set_nl_output_value(0, 2, 0, 1, 0x0300), 0) << "output module 1 still answers";
}

// The same holds for the bench file: an HX1SR entry with a socket key is refused.
TEST_F(HxCouplerTest, BenchFileRefusesASocketKeyOnAnHx1sr)
{
    std::string out;
    EXPECT_NE(ctlRc({"load-json", R"({"motion_cards": [{"card_no": 0, "version": 100, "slaves": [
                                       {"node": 1, "kind": "HX1SR", "socket": 3}]}]})"},
                    out),
              0);
    EXPECT_NE(out.find("\"modules\""), std::string::npos) << out;
    EXPECT_EQ(object(2, 0x623F), (Words{0x43, 0, 5, 0})) << "the bench loaded before stays";
}

// The scan's check: word 2 of 0x623F with the low nibble 1 sends it to 0x623E.
TEST_F(HxCouplerTest, DefaultLayoutLeadsTheScanToTheModuleFault)
{
    EXPECT_EQ(object(1, 0x623F)[2] & 0xF, 1);
    EXPECT_EQ(object(1, 0x623E)[1], 0);
    ctl({"fault", "coupler", "0", "1", "3"});
    EXPECT_EQ(object(1, 0x623F), (Words{0, 0, 0x21, 0})) << "the socket words stay";
    EXPECT_EQ(object(1, 0x623E), (Words{3, 1, 0, 0}));
    ctl({"fault", "coupler", "0", "1", "0"});
    EXPECT_EQ(object(1, 0x623E), (Words{0, 0, 0, 0}));
}

} // namespace
} // namespace simtest
