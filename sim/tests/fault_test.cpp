// Every fault the bench injects, once from the bench file and once from the
// control client, seen through the stand-in libraries.
#include <array>
#include <functional>

#include "bench_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;

// Runs one table of faults through a parameterised test, each fault arriving by two routes and
// judged by the same check. A case says how to write the fault into the bench JSON, which control
// commands do the same, and what the library calls must then return. This enum decides whether the
// test boots the cards and starts the rings before the check, or leaves opening and booting to the
// check itself. A last test takes faults back and tries commands that must be refused.
enum class When { BeforeOpen, RingsRunning };

// inFile and commands must lead to the same state, because check cannot tell which of them was
// used. A case that needs several commands lists them in the order they are sent.
struct FaultCase {
    const char *name;
    When when;
    std::function<void(json &)> inFile;             // the fault written into the bench file
    std::vector<std::vector<std::string>> commands; // the same fault from the control client
    std::function<void()> check;                    // what the application sees
};

// Returns a reference into the bench, so assigning through it edits the bench. seq is the position
// in the array, not the card number, which a case may change.
json &cardJson(json &bench, int seq)
{
    return bench["motion_cards"][static_cast<size_t>(seq)];
}

// Searches by node number, since the position in the array says nothing about it. It throws when
// there is no match because it has no slave to return a reference to.
json &slaveJson(json &bench, int seq, int node)
{
    for (json &s : cardJson(bench, seq)["slaves"])
        if (s["node"] == node)
            return s;
    throw std::runtime_error("no such slave in the small bench");
}

// The cards have to be opened before one is booted. Only the boot status is returned, so a caller
// can expect either success or a certain error.
int16_t bootStatus(int16_t card)
{
    int16_t count = 0;
    EXPECT_EQ(_RVK_01_open(&count), 0);
    return _RVK_01_pci_initial(card);
}

// Filled with -1 first, so comparing the whole array also proves that all 16 entries were written,
// including the zeros of cards that are not there.
std::array<int16_t, 16> codes()
{
    std::array<int16_t, 16> c;
    c.fill(-1);
    EXPECT_EQ(_RVK_01_get_cardtype_errorcode(c.data()), 0);
    return c;
}

// Sends a request to a node of card 0 and fetches the answer into d. If sending fails, that status
// is returned and d stays as it was; the answer's type, value and length are dropped.
int16_t message(int16_t node, int16_t index, std::array<int16_t, 4> &d)
{
    int16_t type, length;
    int32_t value;
    int16_t st = _RVK_01_send_message(0, node, 0, index, 0, 0x40, 0, 0, 0, 0);
    return st ? st : _RVK_01_get_message(0, node, 0, index, 0, &type, &value, &length, &d[0], &d[1], &d[2], &d[3]);
}

const FaultCase kFaults[] = {
    {"BootFailure",
     When::BeforeOpen,
     [](json &b) { cardJson(b, 1)["boot_fails"] = true; },
     {{"fault", "boot", "1", "on"}},
     [] {
         // Card 0 boots as usual, which shows that the fault stays with card 1.
         EXPECT_EQ(bootStatus(0), 0);
         EXPECT_EQ(bootStatus(1), sim::kCardInitial);
         int16_t running = -1;
         EXPECT_EQ(_RVK_01_check_card_running(1, &running), 0);
         EXPECT_EQ(running, 0);
         // The call reports only that some card failed; the table read next tells which one and
         // why. Entry 1 belongs to card 1, and the entries not listed are zero.
         EXPECT_EQ(_RVK_01_initial_bus2(), sim::kSearchErrorCode);
         EXPECT_EQ(codes(), (std::array<int16_t, 16>{0, sim::kPciBootFirst}));
         EXPECT_EQ(_RVK_01_start_ring(0, 0), 0);
         EXPECT_EQ(_RVK_01_start_ring(1, 0), sim::kPciBootFirst);
     }},
    {"DuplicateCardNumbers",
     When::BeforeOpen,
     [](json &b) { cardJson(b, 1)["card_no"] = 0; },
     {{"fault", "duplicate", "1", "0"}},
     [] {
         int16_t count = 0;
         // Both cards now carry number 0. Open reports the clash but still counts two cards.
         EXPECT_EQ(_RVK_01_open(&count), sim::kSameCardNumber);
         EXPECT_EQ(count, 2);
     }},
    {"BusInitialisationError",
     When::BeforeOpen,
     [](json &b) { cardJson(b, 1)["bus_init_error"] = 77; },
     {{"fault", "bus-init", "1", "77"}},
     [] {
         EXPECT_EQ(bootStatus(0), 0);
         EXPECT_EQ(_RVK_01_pci_initial(1), 0);
         EXPECT_EQ(_RVK_01_initial_bus2(), sim::kSearchErrorCode);
         EXPECT_EQ(codes(), (std::array<int16_t, 16>{0, 77}));
         EXPECT_EQ(_RVK_01_clear_cardtype_errorcode(), 0);
         EXPECT_EQ(codes(), (std::array<int16_t, 16>{}));
         EXPECT_EQ(_RVK_01_start_ring(0, 0), 0) << "the other card works";
         // Clearing the codes resets only the report: card 1 still has no initialised bus and its
         // ring does not start, although its boot succeeded.
         EXPECT_EQ(_RVK_01_start_ring(1, 0), sim::kPciBootFirst);
     }},
    {"RingFailsToStart",
     When::BeforeOpen,
     [](json &b) { cardJson(b, 0)["ring_error"] = 12; },
     {{"fault", "ring", "0", "12"}},
     [] {
         EXPECT_EQ(bootStatus(0), 0);
         EXPECT_EQ(_RVK_01_pci_initial(1), 0);
         EXPECT_EQ(_RVK_01_initial_bus2(), 0);
         // The injected code comes back unchanged. Bus initialisation succeeded before it, so the
         // fault shows only at this step, and the node table stays unavailable for this card.
         EXPECT_EQ(_RVK_01_start_ring(0, 0), 12);
         int32_t mask = 0;
         EXPECT_EQ(_RVK_01_get_node_table(0, &mask), sim::kStartRingFirst);
         EXPECT_EQ(_RVK_01_start_ring(1, 0), 0);
     }},
    {"VersionQueryFails",
     When::BeforeOpen,
     [](json &b) { cardJson(b, 1)["version_error"] = 5; },
     {{"fault", "version", "1", "5"}},
     [] {
         int16_t v = -1;
         EXPECT_EQ(bootStatus(1), 0);
         EXPECT_EQ(_RVK_01_get_card_version(1, &v), 5);
         EXPECT_EQ(_RVK_01_get_card_version(0, &v), 0);
         EXPECT_EQ(v, 100);
     }},
    {"SlaveDropsOffTheRing",
     When::RingsRunning,
     [](json &b) { slaveJson(b, 0, 1)["present"] = 0; },
     {{"fault", "drop", "0", "1"}},
     [] {
         int32_t mask = 0, type = 0, id = 0;
         EXPECT_EQ(_RVK_01_get_node_table(0, &mask), 0);
         // Node 1 is bit 0 of the mask: the full small bench gives 0b1101, and without node 1 it
         // is 0b1100.
         EXPECT_EQ(mask, 0b1100);
         EXPECT_EQ(_RVK_01_get_devicetype(0, 1, 0, &type, &id), sim::kNoNodeFound);
         int16_t node = 0;
         // This names the node of the failed call just before it, so nothing may be called in
         // between.
         EXPECT_EQ(_RVK_01_get_last_error_node_no(0, &node), 0);
         EXPECT_EQ(node, 1);
         EXPECT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), sim::kNoNodeFound);
     }},
    {"SlaveChangesIdentityAndVersion",
     When::RingsRunning,
     [](json &b) {
         json &s = slaveJson(b, 0, 1);
         // Without its kind, the entry is described by the explicit type, identity and version
         // alone.
         s.erase("kind");
         // JSON has no hexadecimal numbers, so these values are written as strings; the check
         // compares them as integers.
         s["device_type"] = "0x09020192";
         s["identity"] = "0x6050";
         s["version"] = 9;
     },
     {{"set", "slave", "0", "1", "device_type", "0x09020192"},
      {"set", "slave", "0", "1", "identity", "0x6050"},
      {"set", "slave", "0", "1", "version", "9"}},
     [] {
         int32_t type = 0, id = 0;
         int16_t v = 0;
         EXPECT_EQ(_RVK_01_get_devicetype(0, 1, 0, &type, &id), 0);
         EXPECT_EQ(type, 0x09020192);
         EXPECT_EQ(id, 0x6050);
         EXPECT_EQ(_RVK_01_get_slave_version(0, 1, 0, &v), 0);
         EXPECT_EQ(v, 9);
     }},
    {"PointMovesRefused",
     When::RingsRunning,
     [](json &b) { slaveJson(b, 0, 1)["move_fault"] = 305; },
     {{"fault", "move", "0", "1", "305"}},
     [] {
         EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 200, 0, 10000, 0.1, 0.1), 305);
         EXPECT_EQ(_RVK_01_nl_4px_md1_start_move(0, 1, 0, 2000, 0, 1000, 0.1, 0.1, 1, 1), 305);
         EXPECT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0) << "only the moves are refused";
     }},
    {"CouplerModuleFault",
     When::RingsRunning,
     [](json &b) { slaveJson(b, 0, 3)["module_fault"] = 55; },
     {{"fault", "coupler", "0", "3", "55"}},
     [] {
         std::array<int16_t, 4> d{};
         // The two indexes are read in this order because the first answer points to the second,
         // where the injected code 55 is the first word.
         EXPECT_EQ(message(3, 0x623F, d), 0);
         EXPECT_EQ(d, (std::array<int16_t, 4>{2, 0, 1, 0})) << "socket 2, look at 0x623E";
         EXPECT_EQ(message(3, 0x623E, d), 0);
         EXPECT_EQ(d, (std::array<int16_t, 4>{55, 1, 0, 0}));
     }},
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const FaultCase &f, std::ostream *os)
{
    *os << f.name;
}

enum class Source { BenchFile, ControlClient };
void PrintTo(Source s, std::ostream *os)
{
    *os << (s == Source::BenchFile ? "bench file" : "control client");
}

class FaultTest : public BenchTest, public ::testing::WithParamInterface<std::tuple<FaultCase, Source>> {
  protected:
    // Keeps the fixture from starting its usual daemon, because the bench depends on the parameter
    // and is ready only inside the test. The inherited TearDown still stops the daemon.
    void SetUp() override {}
};

TEST_P(FaultTest, ApplicationSeesTheFault)
{
    const auto &[fault, source] = GetParam();
    json bench = smallBench();
    // The file route has to change the bench before the daemon is started with it.
    if (source == Source::BenchFile)
        fault.inFile(bench);
    startServer(bench);
    if (fault.when == When::RingsRunning)
        bootAll();
    // The control route comes after booting, so a RingsRunning fault hits a ring that is already
    // turning, while the same fault from the file was there at boot. A BeforeOpen fault arrives
    // before the check opens the cards on either route.
    if (source == Source::ControlClient)
        for (const auto &c : fault.commands)
            ctl(c);
    fault.check();
}

// Combines the nine cases with the two routes into 18 tests. The suffix keeps the two names of one
// case apart, as GoogleTest demands unique names.
INSTANTIATE_TEST_SUITE_P(Bench, FaultTest,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values(Source::BenchFile, Source::ControlClient)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Source::BenchFile ? "_InBenchFile" : "_FromControl");
                         });

TEST_F(BenchTest, FaultsClearAgain)
{
    bootAll();
    ctl({"fault", "drop", "0", "1"});
    ctl({"fault", "coupler", "0", "3", "55"});
    // A dropped slave returns by setting "present" back to 1; the coupler and move faults are
    // cleared with code 0.
    ctl({"set", "slave", "0", "1", "present", "1"});
    ctl({"fault", "coupler", "0", "3", "0"});
    int32_t mask = 0;
    EXPECT_EQ(_RVK_01_get_node_table(0, &mask), 0);
    EXPECT_EQ(mask, 0b1101);
    std::array<int16_t, 4> d{};
    EXPECT_EQ(message(3, 0x623E, d), 0);
    EXPECT_EQ(d, (std::array<int16_t, 4>{}));

    ctl({"fault", "move", "0", "1", "305"});
    ctl({"fault", "move", "0", "1", "0"});
    EXPECT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 200, 0, 10000, 0.1, 0.1), 0);

    ctl({"fault", "boot", "1", "on"});
    // The fault also stops a card that bootAll has already booted from booting again, and lifting
    // it is enough for the next attempt to succeed.
    EXPECT_EQ(_RVK_01_pci_initial(1), sim::kCardInitial);
    ctl({"fault", "boot", "1", "off"});
    EXPECT_EQ(_RVK_01_pci_initial(1), 0);

    std::string out;
    // Each of these has one wrong part: a node or card that is not on the bench, an unknown fault
    // name, or a negative code.
    EXPECT_NE(ctlRc({"fault", "drop", "0", "13"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "boot", "9", "on"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "melt", "0", "1"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "move", "0", "13", "305"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "move", "0", "1", "-1"}, out), 0);
}

} // namespace
} // namespace simtest
