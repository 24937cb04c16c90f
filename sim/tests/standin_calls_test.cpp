// The parameter kinds the routine tables use, carried end to end through the
// generated stand-in libraries: what the daemon received (its call log) and
// what came back into the caller's variables.
#include <array>
#include <fstream>
#include <sstream>

#include "bench_fixture.h"

namespace simtest {
namespace {

void onInterrupt(int16_t, int16_t) {}

bool contains(const std::string &s, const std::string &part)
{
    return s.find(part) != std::string::npos;
}

TEST_F(BenchTest, StandInsCarryEveryKindTheTablesUse)
{
    bootAll();

    // Unsigned 32-bit in and out, with the top bit set.
    ctl({"set", "card", "1", "version", "-32768"});
    uint32_t word = 0;
    ASSERT_EQ(_RVK_01_dword_read(1, 0x3000004u, &word), 0);
    EXPECT_EQ(word, 0x80000001u);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_dword_read"), "Address=50331652, Value=>2147483649)"));

    // Doubles and 32-bit integers in.
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, -250000, 10, 2000000, 0.125, 1e-3), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_start_tr_move"),
                         "Dist=-250000, StrVel=10, MaxVel=2000000, Tacc=0.125, Tdec=0.001) = 0"));

    // A fixed-length array in, one out.
    std::array<int32_t, 12> pos;
    for (int i = 0; i < 12; ++i)
        pos[static_cast<size_t>(i)] = (i % 2 ? -1 : 1) * (i + 1) * 100000;
    ASSERT_EQ(_RVK_01_set_dda_data(0, pos.data()), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_set_dda_data"),
                         "Positions=[100000 -200000 300000 -400000 500000 -600000 700000 -800000 900000 -1000000 "
                         "1100000 -1200000]"));
    ctl({"fault", "bus-init", "1", "-77"});
    ASSERT_EQ(_RVK_01_initial_bus2(), sim::kSearchErrorCode);
    std::array<int16_t, 17> codes;
    codes.fill(99);
    ASSERT_EQ(_RVK_01_get_cardtype_errorcode(codes.data()), 0);
    EXPECT_EQ(codes, (std::array<int16_t, 17>{0, -77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99}))
        << "sixteen codes written, not one more";

    // Arrays whose length is another argument's value, three of them in one call.
    ASSERT_EQ(_RVK_01_start_ring(0, 0), 0);
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 4, 2, 1), 0);
    const int16_t nodes[] = {1, 4, 3}, slots[] = {0, 2, 0};
    const int32_t tp1[] = {1000, -2000, 3000}, tp2[] = {0, 0, 0};
    ASSERT_EQ(
        _RVK_01_start_v3_msbrline_move(0, 2, nodes, slots, 0, tp1, tp2, 0, 0.5, 1.0, 0, 0, 10, 5000, 0, 0.2, 0.3, 1, 0),
        0);
    std::string line = lastLogLine(log(), "_RVK_01_start_v3_msbrline_move");
    EXPECT_TRUE(contains(line, "AxisCount=2, NodeIDs=[1 4], SlotIDs=[0 2], ArcBit=0, TargetPoint1=[1000 -2000], "
                               "TargetPoint2=[0 0], Mode=0, Parameter=0.5"))
        << line;
    int16_t fifo = 0;
    ASSERT_EQ(_RVK_01_get_cmd_fifo_length(0, &fifo), 0);
    EXPECT_EQ(fifo, 3) << "the two R-line moves behind the earlier move";

    // A string in, its 8-bit characters kept.
    std::string name = "ring log \xE9.txt";
    std::string path = runDir() + "/" + name;
    ASSERT_EQ(_RVK_01_save_device_info(0, path.c_str()), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_save_device_info"), "LogPath=\"" + path + "\""));
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_TRUE(contains(text.str(), "Card 0 Node 1 DeviceType 0x04020192 IdentityObject 0x6000")) << text.str();

    // A callback and its removal; routines without arguments.
    ASSERT_EQ(_RVK_01_link_interrupt(0, onInterrupt), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_link_interrupt"), "Handler=callback) = 0"));
    ASSERT_EQ(_RVK_01_link_interrupt(0, nullptr), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_link_interrupt"), "Handler=null) = 0"));
    ASSERT_EQ(_RVK_01_close(), 0);
    EXPECT_TRUE(contains(lastLogLine(log(), "_RVK_01_close"), "_RVK_01_close() = 0"));
}

TEST_F(BenchTest, ArrayShorterThanItsLengthArgumentIsRefusedNotRead)
{
    bootAll();
    // A negative count means no elements: nothing is read from the arrays.
    EXPECT_EQ(_RVK_01_start_v3_msbrline_move(0, -3, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0),
              149);
    // A null array where the count asks for elements is refused by the daemon.
    const int16_t nodes[] = {1};
    EXPECT_EQ(
        _RVK_01_start_v3_msbrline_move(0, 1, nodes, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        -3);
    EXPECT_TRUE(contains(log().back(), "refused: _RVK_01_start_v3_msbrline_move: argument 3 has 0 elements"))
        << log().back();
}

} // namespace
} // namespace simtest
