// The digital-I/O cards of the bench: their entries checked like the rest of
// the bench file, and the control commands that wire and drive them.
#include "bench_fixture.h"

using simtest::BenchTest;

namespace {

// Loads benches that hold a single digital-I/O card next to the usual motion cards, then drives
// that card purely through control commands. This helper puts the given entry into the small
// bench, which has no such card by itself. Refused entries go to a running daemon with load-json,
// while accepted ones start a new daemon that replaces the fixture's. Results are read back as
// register values or as parts of the show listing. Since the clock is manual, counters move only
// when a test advances it.
nlohmann::json withDioCard(const nlohmann::json &entry)
{
    nlohmann::json b = simtest::smallBench();
    b["dio_cards"] = nlohmann::json::array({entry});
    return b;
}

// One entry the bench must refuse. The message is searched for as a part of the output, so it may
// stop early where the rest is not fixed. The name becomes part of the test's name and so may hold
// only letters, digits and underscores, and must be unique.
struct RefusedEntry {
    const char *name;
    const char *entry;
    const char *message;
};

class RefusedDioEntries : public BenchTest, public ::testing::WithParamInterface<RefusedEntry> {};

} // namespace

TEST_P(RefusedDioEntries, NameTheEntryAndTheKey)
{
    const RefusedEntry &c = GetParam();
    std::string out;
    // Each entry is well-formed JSON, so parsing here succeeds and the refusal comes from the
    // bench's own checks.
    EXPECT_NE(ctlRc({"load-json", withDioCard(nlohmann::json::parse(c.entry)).dump()}, out), 0);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(ctl({"dio", "show"}), "") << "the old bench (no digital-I/O card) stays";
}

// The messages pin down the path to the fault, such as dio_cards[0].wiring[0], as well as its
// reason. The last entry matches only the start of the text, because the rest is worded by the
// JSON library.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedDioEntries,
    ::testing::Values(
        RefusedEntry{"UnknownKey", R"({"instance": 0, "loopbak": true})", "dio_cards[0]: unknown key 'loopbak'"},
        RefusedEntry{"InstanceAbove15", R"({"instance": 16})", "dio_cards[0]: instance must be 0..15"},
        RefusedEntry{"UnknownFault", R"({"faults": {"no_irk": true}})", "dio_cards[0].faults: unknown key 'no_irk'"},
        RefusedEntry{"NoSuchSource", R"({"wiring": [{"from": "pwm4", "to": "in0"}]})",
                     "dio_cards[0].wiring[0]: 'pwm4' is no source"},
        RefusedEntry{"NoSuchTarget", R"({"wiring": [{"from": "out0", "to": "counter8"}]})",
                     "dio_cards[0].wiring[0]: 'counter8' is no target"},
        RefusedEntry{"WireNotAnObject", R"({"wiring": ["out0 in0"]})", "dio_cards[0].wiring[0]: expected"},
        RefusedEntry{"HardwareIdNotAnInteger", R"({"hardware_id": "0x0904"})",
                     "dio_cards[0]: hardware_id must be an integer 0..65535"},
        RefusedEntry{"FpgaVersionBeyondAByte", R"({"fpga_version": 256})",
                     "dio_cards[0]: fpga_version must be an integer 0..255"},
        RefusedEntry{"InputsNotTwoHalves", R"({"inputs": [1, 2, 3]})",
                     "dio_cards[0]: inputs must be an integer or an array of two integers"},
        RefusedEntry{"InputsHighHalfNegative", R"({"inputs": [1, -2]})",
                     "dio_cards[0]: inputs must be an integer 0..4294967295"},
        RefusedEntry{"FaultSwitchNotABoolean", R"({"faults": {"no_irq": 1}})", "dio_cards[0]: [json.exception"}),
    [](const auto &info) { return std::string(info.param.name); });

// The bench key takes inputs 32..63 as a second value, and show lists both
// halves of the inputs and of the outputs.
TEST_F(BenchTest, ShowListsTheHighInputsAndOutputsTheBenchKeySetsThem)
{
    // 2147483648 is 0x80000000, the top bit of the second value, which is input 63. Register 0x14
    // shows this high half; the tests below read the low half at 0x10.
    startServer(withDioCard(nlohmann::json::parse(R"({"instance": 0, "inputs": [1, 2147483648]})")));
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x14"}), "0x80000000\n");
    std::string show = ctl({"dio", "show"});
    EXPECT_NE(show.find(" inputs 0x00000001 inputs_high 0x80000000 "), std::string::npos) << show;
    EXPECT_NE(show.find(" outputs 0x00000000 outputs_high 0x00000000 "), std::string::npos) << show;
    // Two values replace both halves, low one first: input 0 goes off, and 0x30 turns on bits 4
    // and 5 of the high half, inputs 36 and 37.
    ctl({"dio", "in", "0", "0", "0x30"});
    show = ctl({"dio", "show"});
    EXPECT_NE(show.find(" inputs 0x00000000 inputs_high 0x00000030 "), std::string::npos) << show;
}

TEST_F(BenchTest, WiredInputsFollowTheirSourceTheOthersTheControlClient)
{
    startServer(withDioCard(nlohmann::json::parse(R"({"instance": 0, "wiring": [{"from": "out3", "to": "in5"}]})")));
    // The client asks for all of the low eight inputs, but in5 is wired: 0xFF without bit 5 (0x20)
    // leaves 0xDF.
    ctl({"dio", "in", "0", "0xFF"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x10"}), "0x000000DF\n") << "in5 follows out3, which is off";
    ctl({"dio", "unwire", "0", "in5"});
    // The value is sent again after unwiring, so the check does not depend on what in5 holds right
    // after its wire is removed.
    ctl({"dio", "in", "0", "0xFF"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x10"}), "0x000000FF\n");
}

TEST_F(BenchTest, FedCounterCountsExactlyInModelTime)
{
    startServer(withDioCard(nlohmann::json::parse(R"({"instance": 0})")));
    // Counter 1 gets 1000 edges per second, one per millisecond of model time: 100 ms give 100, or
    // 0x64.
    ctl({"dio", "feed", "0", "1", "1000"});
    ctl({"advance", "100ms"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x4C"}), "0x00000064\n");
    // Another 2.5 ms make 102.5 periods, and only whole edges count: 102, or 0x66.
    ctl({"advance", "2500us"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x4C"}), "0x00000066\n");
    ctl({"dio", "feed", "0", "1", "0"}); // stops
    ctl({"advance", "1s"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x4C"}), "0x00000066\n");
    // Preset to the highest value, so the first of the two edges wraps the counter to 0 and the
    // second takes it to 1. A full second is far more than the 2 ms they need, which shows that
    // the feed ends by itself.
    ctl({"dio", "counter", "0", "1", "0xFFFFFFFF"});
    ctl({"dio", "feed", "0", "1", "1000", "2"}); // two edges, then stops
    ctl({"advance", "1s"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x4C"}), "0x00000001\n");
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x48"}), "0x00010000\n") << "one overflow";
}

TEST_F(BenchTest, HandwheelInputsLandBitReversed)
{
    startServer(withDioCard(nlohmann::json::parse(R"({"instance": 0})")));
    // Axis 2 and ratio 1 each have a single bit set. Reversed within four bits, 0010 becomes 0100,
    // and within three bits, 001 becomes 100, so exactly two bits appear in the register.
    ctl({"dio", "mpg", "0", "axis", "2"});
    ctl({"dio", "mpg", "0", "ratio", "1"});
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x30"}), "0x00440000\n"); // bits 18 and 22
    ctl({"dio", "mpg", "0", "turn", "9"});                       // not enabled: not counted
    EXPECT_EQ(ctl({"dio", "reg", "0", "0x34"}), "0x00000000\n");
    std::string show = ctl({"dio", "show"});
    // Looking for counter 7 and pwm 3 checks that the listing reaches the last of each, and
    // "writes 0" that the handwheel commands above do not count as writes.
    for (const char *part : {"  counter 7 value 0", "  handwheel count 0 control 0x00440000", "  pwm 3 period 0",
                             "watchdog off time_ms 0 expired no", " writes 0"})
        EXPECT_NE(show.find(part), std::string::npos) << part << " in\n" << show;
}

TEST_F(BenchTest, DioCommandsRefuseBadArguments)
{
    startServer(withDioCard(nlohmann::json::parse(R"({"instance": 0})")));
    std::string out;
    // The first element spells out its type because the loop deduces the list's type from it; the
    // bare braces after it convert. Each entry needs at least four words, since the failure text
    // reads bad[3]. Many values lie just past a limit, such as out64 or axis 16. Others have the
    // wrong form: out01 has a leading zero, and unwire names a source where a target belongs. Card
    // 3 is not on this bench.
    for (std::vector<std::string> bad : {std::vector<std::string>{"dio", "wire", "0", "out64", "in0"},
                                         {"dio", "wire", "0", "out0", "in64"},
                                         {"dio", "wire", "0", "out01", "in0"},
                                         {"dio", "unwire", "0", "out0"},
                                         {"dio", "mpg", "0", "axis", "16"},
                                         {"dio", "mpg", "0", "jog", "64"},
                                         {"dio", "mpg", "0", "ratio", "8"},
                                         {"dio", "mpg", "0", "turn", "x"},
                                         {"dio", "mpg", "0", "spin", "1"},
                                         {"dio", "feed", "0", "8", "10"},
                                         {"dio", "feed", "0", "0", "-1"},
                                         {"dio", "feed", "0", "0", "10000001"},
                                         {"dio", "counter", "0", "8", "1"},
                                         {"dio", "counter", "0", "0"},
                                         {"dio", "wire", "3", "out0", "in0"},
                                         {"dio", "fault", "0", "expire", "4"},
                                         {"dio", "fault", "0", "expire", "1"}}) // not enabled
        EXPECT_NE(ctlRc(bad, out), 0) << bad[1] << " " << bad[3];
    // Help is asked for with ctl, so it must succeed as well as name the commands.
    std::string help = ctl({"dio", "help"});
    for (const char *cmd : {"dio wire", "dio unwire", "dio mpg INSTANCE turn", "dio mpg INSTANCE axis|jog|ratio",
                            "dio feed", "dio counter", "dio fault INSTANCE expire CHANNEL"})
        EXPECT_NE(help.find(cmd), std::string::npos) << cmd;
}
