// The second card's axes in model time: moves reach their targets when their
// profile says, paths end exactly, continuous moves run until stopped,
// homing ends at the switch plus the offset, and the I/O status word follows
// the signals through their logic settings.
#include <cmath>
#include <functional>

#include "n750_fixture.h"

namespace simtest {
namespace {

// Shared by the plain tests below and, through the parameterised fixtures, by the table-driven
// ones. Time moves on when a test advances it, so a value read twice without an advance in between
// belongs to the same cycle.
class N750Test : public N750Bench {
  protected:
    // Runs 1 ms at a time until the axis is at rest; the model time it took, or -1.
    int runUntilDone(int16_t axis, int limitMs)
    {
        // The axis is asked before each step, so one already at rest gives 0 without any time
        // passing. Any code other than 0 counts as busy. With limitMs 100 the axis is asked 101
        // times, at 0 to 100 ms.
        for (int ms = 0; ms <= limitMs; ++ms) {
            if (done(axis) == 0)
                return ms;
            advanceMs(1);
        }
        return -1;
    }
};

using Start1 = int16_t (*)(int16_t, int16_t, int32_t, int32_t, int32_t, double, double);

// One move and its expected timing. For the relative starts value is a distance, for the absolute
// ones the target itself. Speeds are in pulses per second, tacc and tdec in seconds.
struct ProfileCase {
    const char *name;
    Start1 start;
    int32_t value, strVel, maxVel;
    double tacc, tdec;
    int32_t from;       // the command before the move
    int32_t end;        // where it ends
    double predictedMs; // from the ramps, by hand
};

// The S-curve rows expect the same times as the trapezoids: the ramp covers the same distance in
// the same time, whatever its shape. The last row runs from 2000 down to -3000, again 5000 pulses,
// hence the same 500 ms.
const ProfileCase kProfiles[] = {
    // ramps (0 + 10000) / 2 * 0.2 s = 1000, then 9000 at 10000/s = 900 ms
    {"TrapezoidRelative", _n750_start_tr_move, 10000, 0, 10000, 0.1, 0.1, 0, 10000, 1100},
    {"SCurveRelative", _n750_start_sr_move, 10000, 0, 10000, 0.1, 0.1, 0, 10000, 1100},
    // from 2000 to 7000: (1000 + 11000) / 2 * 0.1 = 600, then 4400 at 11000/s = 400 ms
    {"TrapezoidAbsolute", _n750_start_ta_move, 7000, 1000, 11000, 0.05, 0.05, 2000, 7000, 500},
    {"SCurveAbsoluteMinus", _n750_start_sa_move, -3000, 1000, 11000, 0.05, 0.05, 2000, -3000, 500},
};

class N750Profile : public N750Test, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(N750Profile, ReachesTheTargetWhenTheProfileSays)
{
    const ProfileCase &p = GetParam();
    // A from of 0 needs no move, as the command already stands there. Otherwise the axis is
    // brought there without ramps: 2000 pulses at 100000/s take 20 ms, well inside the limit of
    // 100.
    if (p.from) {
        ASSERT_EQ(_n750_start_tr_move(kCard, 1, p.from, 0, 100000, 0, 0), 0);
        ASSERT_GE(runUntilDone(1, 100), 0);
    }
    ASSERT_EQ(p.start(kCard, 1, p.value, p.strVel, p.maxVel, p.tacc, p.tdec), 0);
    // Read before time advances: the target is known as soon as the move is accepted, also for a
    // relative move, where it is the start plus the distance.
    double target = 0;
    ASSERT_EQ(_n750_get_target_pos(kCard, 1, &target), 0);
    EXPECT_EQ(target, p.end);
    // Brackets the end by one cycle on each side. For 1100 ms the axis must still be busy at 1099
    // and its command must have arrived at 1101. The encoder trails the command, so position is
    // compared after the axis has come to rest.
    advanceMs(p.predictedMs - 1);
    EXPECT_NE(done(1), 0) << "still moving one cycle early";
    advanceMs(2);
    EXPECT_EQ(command(1), p.end) << "there one cycle late";
    ASSERT_GE(runUntilDone(1, 50), 0) << "the encoder settles";
    EXPECT_EQ(position(1), p.end);
}

// The row's name becomes the last part of the test's name, so it has to be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(N750, N750Profile, ::testing::ValuesIn(kProfiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Test, AbsoluteMovesCountFromTheEncoderWhenAsked)
{
    // Setting the encoder leaves the command at 0, so the two counters differ by 500 and the end
    // shows which one the target was measured from. 1500 - 500 gives 1000 pulses to go: the
    // command ends at 1000, the encoder at 1500.
    ASSERT_EQ(_n750_set_position(kCard, 0, 500.0), 0); // the encoder reads 500 where the command reads 0
    ASSERT_EQ(_n750_set_a_move_feedback_src(kCard, 0, 1), 0);
    ASSERT_EQ(_n750_start_ta_move(kCard, 0, 1500, 0, 100000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 100), 0);
    EXPECT_EQ(position(0), 1500);
    EXPECT_EQ(command(0), 1000);
}

TEST_F(N750Test, LinesRunAtVectorSpeedAndEndTogether)
{
    // Axis 1 is left out so that the list index and the axis number differ: the second distance
    // belongs to axis 2, the third to axis 3.
    const int16_t axes[3] = {0, 2, 3};
    // length 5000 + 12000 + ... : (3000, 4000, 12000) is 13000 long; ramps 0.2 s at 13000/s cover 1300
    ASSERT_EQ(_n750_start_tr_move_xyz(kCard, axes, 3000, 4000, 12000, 0, 13000, 0.1, 0.1), 0);
    // The remaining 11700 pulses at 13000/s take 900 ms, so the whole line takes 1100 ms and this
    // is its middle. The commands should be near 1500, 2000 and 6000, which gives the ratios 4/3
    // and 4.
    advanceMs(550);
    const double x = command(0), y = command(2), z = command(3);
    EXPECT_NEAR(y / x, 4.0 / 3.0, 0.01) << "a straight line";
    EXPECT_NEAR(z / x, 4.0, 0.01);
    // Now at 1099 ms, one cycle before the end. The shortest and the longest axis must both still
    // be busy, since the axes share one profile instead of each finishing by itself.
    advanceMs(549);
    EXPECT_NE(done(0), 0);
    EXPECT_NE(done(3), 0);
    advanceMs(2);
    EXPECT_EQ(command(0), 3000);
    EXPECT_EQ(command(2), 4000);
    EXPECT_EQ(command(3), 12000);
}

// One path starting at (0, 0). The start is a std::function because the arc routines take
// different parameter lists; each row binds its own and leaves the axis list open.
struct ArcCase {
    const char *name;
    std::function<int16_t(const int16_t *)> start;
    int32_t endX, endY, endZ;
    double cx, cy, radius; // the path keeps this distance from the centre
};

const int16_t kXY[2] = {0, 1};

// Seen from the centre (1000, 0), the start (0, 0) lies at 180 degrees. Plus 90 gives 270 degrees,
// the point (1000, -1000). The clockwise arc goes from 180 down to 90 degrees, the point (1000,
// 1000). The flat arcs leave axis 2 at 0.
const ArcCase kArcs[] = {
    {"Arc1QuarterTurnCounterClockwise",
     [](const int16_t *a) { return _n750_start_tr_arc_xy(kCard, a, 1000, 0, 90.0, 0, 5000, 0.1, 0.1); }, 1000, -1000, 0,
     1000, 0, 1000},
    {"Arc2HalfTurnToTheEnd",
     [](const int16_t *a) { return _n750_start_sr_arc2_xy(kCard, a, 2000, 0, -180.0, 0, 5000, 0.1, 0.1); }, 2000, 0, 0,
     1000, 0, 1000},
    {"Arc3Clockwise",
     [](const int16_t *a) { return _n750_start_tr_arc3_xy(kCard, a, 1000, 0, 1000, 1000, 0, 0, 5000, 0.1, 0.1); }, 1000,
     1000, 0, 1000, 0, 1000},
    {"HelixThreeTurns",
     [](const int16_t *) {
         // The helix needs a third axis, so it brings its own list and ignores the pair passed in.
         // A depth of 3000 at 1000 per turn makes three turns, so X and Y end where they began.
         const int16_t a[3] = {0, 1, 2};
         return _n750_start_tr_heli_xy(kCard, a, 1000, 0, 3000, 1000, 1, 0, 20000, 0.1, 0.1);
     },
     0, 0, 3000, 1000, 0, 1000},
};

class N750Arc : public N750Test, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(N750Arc, StaysOnTheCircleAndEndsExactly)
{
    const ArcCase &c = GetParam();
    ASSERT_EQ(c.start(kXY), 0);
    // Samples the path every 7 ms, for 1400 ms at the most. Commands are whole pulses, so each
    // coordinate may be off by up to 1 and the distance by up to 1.41, which the tolerance of 1.5
    // covers.
    for (int i = 0; i < 200 && done(0) != 0; ++i) {
        advanceMs(7);
        EXPECT_NEAR(std::hypot(command(0) - c.cx, command(1) - c.cy), c.radius, 1.5);
    }
    ASSERT_GE(runUntilDone(0, 20000), 0);
    EXPECT_EQ(command(0), c.endX);
    EXPECT_EQ(command(1), c.endY);
    EXPECT_EQ(command(2), c.endZ);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Arc, ::testing::ValuesIn(kArcs),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Test, ContinuousMovesRunUntilStopped)
{
    // The last argument is the direction, 0 for plus and 1 for minus. The ramp covers 10000 * 0.1
    // / 2 = 500 pulses in 100 ms, the other 4900 ms add 49000, so both axes stand 49500 from zero.
    ASSERT_EQ(_n750_tv_move(kCard, 0, 0, 10000, 0.1, 0), 0);
    ASSERT_EQ(_n750_sv_move(kCard, 1, 0, 10000, 0.1, 1), 0);
    advanceMs(5000);
    EXPECT_EQ(done(0), 2);
    EXPECT_NEAR(command(0), 49500, 20);
    EXPECT_NEAR(command(1), -49500, 20);
    EXPECT_TRUE(io(1) & (1 << 5)) << "DIR while running towards minus";
    ASSERT_EQ(_n750_sd_stop(kCard, 0, 0.2), 0);
    ASSERT_EQ(_n750_emg_stop(kCard, 1), 0);
    // Read without advancing after the emergency stop, so even one more cycle of travel, 10
    // pulses, would show in the comparison below.
    const int32_t held = command(1);
    // One cycle more than the ramp of 200 ms. Slowing from 10000/s to 0 in 0.2 s covers 10000 *
    // 0.2 / 2 = 1000 pulses.
    advanceMs(201);
    EXPECT_NEAR(command(0), 49500 + 1000, 20) << "decelerates over 0.2 s";
    EXPECT_EQ(command(1), held) << "stops at once";
    EXPECT_GE(runUntilDone(0, 20), 0);
}

TEST_F(N750Test, ALimitStopsMotionTowardsItAndIsReportedThroughItsLogic)
{
    ASSERT_EQ(_n750_tv_move(kCard, 2, 0, 10000, 0, 0), 0);
    advanceMs(100);
    // The switch is closed from the bench while the axis runs at full speed. The single step after
    // it gives the card a cycle to react; from then on the command must not change.
    ctl({"set", "n750-axis", "3", "2", "el+", "on"});
    advanceMs(1);
    const int32_t at = command(2);
    advanceMs(100);
    EXPECT_EQ(command(2), at);
    EXPECT_EQ(done(2), 0);
    EXPECT_TRUE(io(2) & (1 << 2));
    // The refusal depends on the direction: with the plus limit active, 100 is refused with 112
    // and -100 is accepted.
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, 100, 0, 1000, 0, 0), 112) << "not further into the limit";
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, -100, 0, 1000, 0, 0), 0) << "away from it";

    // A logic of 1 inverts what the card reports (and acts on).
    ASSERT_EQ(_n750_set_ell(kCard, 3, 1), 0);
    // Mask 0x0C is the two limit bits, 2 for plus and 3 for minus. Both inputs are idle, so both
    // read active once inverted. Switching the minus input on then clears bit 3 and leaves 0x04.
    EXPECT_EQ(io(3) & 0x0C, 0x0C);
    ctl({"set", "n750-axis", "3", "3", "el-", "on"});
    EXPECT_EQ(io(3) & 0x0C, 0x04);
}

TEST_F(N750Test, EmergencyStopsEveryAxisOfTheCard)
{
    ASSERT_EQ(_n750_tv_move(kCard, 0, 0, 10000, 0, 0), 0);
    ASSERT_EQ(_n750_tv_move(kCard, 3, 0, 10000, 0, 1), 0);
    advanceMs(10);
    // The input belongs to axis 1, which is not moving, while axes 0 and 3 run in opposite
    // directions. Both must stop, so the signal acts on the card and not just on its own axis.
    ctl({"set", "n750-axis", "3", "1", "emg", "on"});
    advanceMs(1);
    const int32_t at = command(0);
    advanceMs(50);
    EXPECT_EQ(command(0), at);
    EXPECT_EQ(done(0), 0);
    EXPECT_EQ(done(3), 0);
    EXPECT_TRUE(io(1) & (1 << 6));
    EXPECT_EQ(_n750_tv_move(kCard, 1, 0, 10000, 0, 0), 118);
}

TEST_F(N750Test, EmgInverseMakesAnIdleInputStopTheCard)
{
    ASSERT_EQ(_n750_set_emg(kCard, 0, 1), 0);
    EXPECT_TRUE(io(0) & (1 << 6)) << "the open input now reads active";
    EXPECT_EQ(_n750_tv_move(kCard, 0, 0, 10000, 0, 0), 118);
    // A start is refused with 118 on the axis whose own input reads active. Axis 1 has an idle
    // input and default logic, so its start is accepted, and the motion is then ended by the input
    // of axis 0.
    ASSERT_EQ(_n750_tv_move(kCard, 1, 0, 10000, 0, 0), 0);
    advanceMs(10);
    EXPECT_EQ(done(1), 0) << "the card's EMG stops every axis";
    // With inverse logic, switching the input on makes it read inactive. That releases the card,
    // and axis 0 can run again.
    ctl({"set", "n750-axis", "3", "0", "emg", "on"});
    EXPECT_FALSE(io(0) & (1 << 6));
    ASSERT_EQ(_n750_tv_move(kCard, 0, 0, 10000, 0, 0), 0);
    advanceMs(10);
    EXPECT_EQ(done(0), 2);
}

TEST_F(N750Test, EnabledSdSlowsDownInTheSdTime)
{
    // Disabled, an active SD does nothing; enabled, it stops in the SD time.
    ASSERT_EQ(_n750_set_sd(kCard, 0, 0, 0, 2), 0);
    ASSERT_EQ(_n750_set_sd_time(kCard, 0, 0.4), 0);
    ASSERT_EQ(_n750_tv_move(kCard, 0, 0, 10000, 0, 0), 0);
    ctl({"set", "n750-axis", "3", "0", "sd", "on"});
    advanceMs(100);
    EXPECT_EQ(done(0), 2);
    // The SD input is already on when it gets enabled, so its level has to count and not the edge.
    // The third argument is the enable, 0 above and 1 here.
    ASSERT_EQ(_n750_set_sd(kCard, 0, 1, 0, 2), 0);
    advanceMs(1);
    const int32_t from = command(0);
    // From 10000/s to 0 in 0.4 s covers 2000 pulses, and 450 ms leave time to come to rest. The
    // start was read a cycle after enabling, when slowing may have begun; the tolerance of 30 is
    // three cycles of travel.
    advanceMs(450);
    EXPECT_EQ(done(0), 0);
    EXPECT_NEAR(command(0) - from, 10000 * 0.4 / 2, 30) << "decelerated over 0.4 s";
}

TEST_F(N750Test, OutputsShowInTheStatusWordAndDoLoopsBackToDi)
{
    int16_t di = -1;
    ASSERT_EQ(_n750_get_dio_input(kCard, 2, &di), 0);
    EXPECT_EQ(di, 0);
    ASSERT_EQ(_n750_set_dio_output(kCard, 2, 1), 0);
    ASSERT_EQ(_n750_get_dio_input(kCard, 2, &di), 0);
    EXPECT_EQ(di, 1);
    ASSERT_EQ(_n750_get_dio_input(kCard, 1, &di), 0);
    EXPECT_EQ(di, 0) << "each axis has its own loop";
    ASSERT_EQ(_n750_set_ralm(kCard, 2, 1), 0);
    ASSERT_EQ(_n750_set_erc_on(kCard, 2, 1), 0);
    ASSERT_EQ(_n750_set_servo(kCard, 2, 1), 0);
    // 0xC100 is bits 15, 14 and 8. After two of the outputs are switched off, 0x4000 remains,
    // which is bit 14, the servo: switching one output leaves the others alone.
    EXPECT_EQ(io(2) & 0xC100, 0xC100) << "RALM, SVON and ERC";
    ASSERT_EQ(_n750_set_ralm(kCard, 2, 0), 0);
    ASSERT_EQ(_n750_set_erc_on(kCard, 2, 0), 0);
    EXPECT_EQ(io(2) & 0xC100, 0x4000);
}

TEST_F(N750Test, LatchCapturesTheFeedbackOnItsActiveEdge)
{
    ASSERT_EQ(_n750_set_ltc_src(kCard, 1, 2), 0);
    int16_t src = -1;
    ASSERT_EQ(_n750_get_ltc_src(kCard, 1, &src), 0);
    EXPECT_EQ(src, 2);
    ASSERT_EQ(_n750_start_tr_move(kCard, 1, 5000, 0, 10000, 0, 0), 0);
    ASSERT_GE(runUntilDone(1, 2000), 0);
    // The axis is at rest when the input closes, so the latched value is exactly 5000 and does not
    // depend on the cycle in which the edge is seen.
    ctl({"set", "n750-axis", "3", "1", "ltc", "on"});
    advanceMs(1);
    double at = 0;
    ASSERT_EQ(_n750_get_ltc_position(kCard, 1, &at), 0);
    EXPECT_EQ(at, 5000);
    // With the falling edge chosen, releasing the input is the active edge.
    ASSERT_EQ(_n750_start_tr_move(kCard, 1, 1000, 0, 10000, 0, 0), 0);
    ASSERT_GE(runUntilDone(1, 2000), 0);
    // Changing the logic while the input is held must not count as an edge. The axis now stands at
    // 6000, so a false capture would replace the 5000 latched before.
    ASSERT_EQ(_n750_set_ltc_logic(kCard, 1, 1), 0);
    advanceMs(1);
    ASSERT_EQ(_n750_get_ltc_position(kCard, 1, &at), 0);
    EXPECT_EQ(at, 5000) << "no edge yet: the input is still on";
    ctl({"set", "n750-axis", "3", "1", "ltc", "off"});
    advanceMs(1);
    ASSERT_EQ(_n750_get_ltc_position(kCard, 1, &at), 0);
    EXPECT_EQ(at, 6000);
}

TEST_F(N750Test, HomeStartFlagIsSetWhileHoming)
{
    int16_t flag = -1;
    ASSERT_EQ(_n750_get_home_start_flag(kCard, 0, &flag), 0);
    EXPECT_EQ(flag, 0);
    // Moves off the switch first, so that homing has 5000 pulses to search and is still running
    // when the flag is read 5 ms after the start.
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 5000, 0, 10000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 2000), 0);
    ASSERT_EQ(_n750_home_config(kCard, 0, 1, 0, 0, 10000, 0.01), 0);
    ASSERT_EQ(_n750_home_move(kCard, 0), 0);
    advanceMs(5);
    ASSERT_EQ(_n750_get_home_start_flag(kCard, 0, &flag), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_GE(runUntilDone(0, 20000), 0);
    ASSERT_EQ(_n750_get_home_start_flag(kCard, 0, &flag), 0);
    EXPECT_EQ(flag, 0);
}

struct CompareCase {
    const char *name;
    std::function<void()> program; // programs channel 1 of the card
    int32_t dist;                  // axis 2 moves this far
    int32_t triggers;              // the points it passes
};

// Ten of the eleven entries are handed to the card. The tenth, 2000, is exactly where the move
// ends and still counts. 1200 and 1201 lie one pulse apart, far closer than one cycle of travel.
const int32_t kTable[] = {50, 150, 900, 1200, 1201, 1500, 1800, 1900, 1999, 2000, 2500};

// Start 100, end 1000 and interval 100 give the points 100, 200 to 1000, ten with both ends
// included. The high-speed form takes a count in place of an end; backward it starts at -100 and
// reaches -1000. A move to -2000 passes none of the positive points.
const CompareCase kCompares[] = {
    {"CountEveryInterval", [] { _n750_position_cmp(kCard, 1, 100, 1000, 100); }, 2000, 10},
    {"CountBehindTheEnd", [] { _n750_position_cmp(kCard, 1, 100, 1000, 100); }, -2000, 0},
    {"LevelEveryInterval", [] { _n750_position_cmp_level(kCard, 1, 100, 1000, 100, 1); }, 2000, 10},
    {"HighSpeedForward", [] { _n750_position_cmp_high_speed(kCard, 1, 100, 0, 100, 10); }, 2000, 10},
    {"HighSpeedBackward", [] { _n750_position_cmp_high_speed(kCard, 1, -100, 1, 100, 10); }, -2000, 10},
    // 1000 pulses in each cycle at interval 1: many points per cycle.
    {"ManyPointsPerCycle", [] { _n750_position_cmp(kCard, 1, 1, 5000, 1); }, 10000, 5000},
    {"TableInOrder", [] { _n750_position_cmp_table(kCard, 1, const_cast<int32_t *>(kTable), 10, 0xC0000); }, 2000, 10},
};

class N750Compare : public N750Test, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(N750Compare, CountsEveryPointTheSourcePasses)
{
    // The channel is programmed while disabled and enabled just before the move, so what it counts
    // comes from the move. Channel 1 follows axis 2, so channel and axis numbers cannot be mixed
    // up unnoticed.
    ASSERT_EQ(_n750_set_trigger_enable(kCard, 1, 0), 0);
    ASSERT_EQ(_n750_set_trigger_src(kCard, 1, 2, 0, 0), 0);
    GetParam().program();
    ASSERT_EQ(_n750_set_trigger_enable(kCard, 1, 1), 0);
    ASSERT_EQ(_n750_start_tr_move(kCard, 2, GetParam().dist, 0, 1000000, 0, 0), 0);
    ASSERT_GE(runUntilDone(2, 1000), 0);
    int32_t n = -1;
    ASSERT_EQ(_n750_get_trigger_cnt(kCard, 1, &n), 0);
    EXPECT_EQ(n, GetParam().triggers);
    ASSERT_EQ(_n750_get_trigger_cnt(kCard, 0, &n), 0);
    EXPECT_EQ(n, 0) << "the other channel saw nothing";
}

INSTANTIATE_TEST_SUITE_P(N750, N750Compare, ::testing::ValuesIn(kCompares),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Test, CompareDisabledCountsOnlyOneShots)
{
    // Channel 0 is programmed but not enabled. The move to 2000 runs through all its points from 0
    // to 1000 without a count, and the one-shot alone makes the 1.
    ASSERT_EQ(_n750_set_trigger_src(kCard, 0, 0, 0, 0), 0);
    ASSERT_EQ(_n750_position_cmp(kCard, 0, 0, 1000, 10), 0);
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 2000, 0, 1000000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 1000), 0);
    ASSERT_EQ(_n750_cmp_oneshut(kCard, 0), 0);
    int32_t n = -1;
    ASSERT_EQ(_n750_get_trigger_cnt(kCard, 0, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(_n750_set_trigger_enable(kCard, 2, 1), 112) << "two channels only";
}

TEST_F(N750Test, NormalStopInterruptsOnlyWhenEnabledAndChosen)
{
    // Returns the running total, not the interrupts of this one move. That is why the last call
    // below expects 1 again: the third move added nothing.
    auto moveAndCount = [&] {
        EXPECT_EQ(_n750_start_tr_move(kCard, 1, 100, 0, 100000, 0, 0), 0);
        EXPECT_GE(runUntilDone(1, 100), 0);
        int32_t n = -1;
        EXPECT_EQ(_n750_get_int_count(kCard, 1, &n), 0);
        return n;
    };
    ASSERT_EQ(_n750_set_int_factor(kCard, 1, 1), 0);
    EXPECT_EQ(moveAndCount(), 0) << "not enabled";
    ASSERT_EQ(_n750_int_enable(kCard, 1), 0);
    EXPECT_EQ(moveAndCount(), 1);
    int32_t st = -1;
    ASSERT_EQ(_n750_get_int_status(kCard, 1, &st), 0);
    EXPECT_EQ(st, 1);
    ASSERT_EQ(_n750_get_int_status(kCard, 1, &st), 0);
    EXPECT_EQ(st, 0) << "cleared on read";
    ASSERT_EQ(_n750_set_int_factor(kCard, 1, 4), 0);
    EXPECT_EQ(moveAndCount(), 1) << "factor bit 0 not chosen";
}

TEST_F(N750Test, StatusWordShowsSuppliesServoAndSwitchesAtRest)
{
    // Compares the whole word, 0x691, so a servo, alarm, limit or latch bit set at rest would fail
    // here too. The later check masks bits 14, 11 and 1: servo, latch input and alarm.
    EXPECT_EQ(io(0), (1 << 0) | (1 << 4) | (1 << 7) | (1 << 9) | (1 << 10)) << "RDY, ORG and EZ at 0, 24V, 5V";
    ASSERT_EQ(_n750_set_servo(kCard, 0, 1), 0);
    ctl({"set", "n750-axis", "3", "0", "ltc", "on"});
    ctl({"set", "n750-axis", "3", "0", "alm", "on"});
    EXPECT_EQ(io(0) & ((1 << 14) | (1 << 11) | (1 << 1)), (1 << 14) | (1 << 11) | (1 << 1));
    EXPECT_EQ(_n750_start_tr_move(kCard, 0, 100, 0, 1000, 0, 0), 118) << "refused in alarm";
}

struct HomeCase {
    const char *name;
    int16_t mode;
    int32_t from, offset;
    const char *field; // a bench field moved closer, so the search is short
    const char *value;
    int32_t end;
};

// End minus offset is the place the search found: the ORG switch at 0, the minus limit at -3000,
// the index at 10000. OrgThenIndex goes past its switch at 1500 on to the index at 0. The counters
// are not zeroed by homing, so the ends are in the coordinates used before it.
const HomeCase kHomes[] = {
    {"OrgTowardsMinus", 1, 5000, 200, "org", "0", 200},
    {"OrgBehindTheSearchGoesViaTheLimit", 2, 5000, -300, "pel", "9000", -300},
    {"OrgThenIndex", 8, 3000, 0, "org", "1500", 0},
    {"LimitTowardsMinus", 15, 0, 500, "mel", "-3000", -2500},
    {"IndexTowardsPlus", 30, 2500, 10, "org", "0", 10010},
};

class N750Home : public N750Test, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(N750Home, EndsAtTheSwitchPlusTheOffset)
{
    const HomeCase &h = GetParam();
    // The switch is placed before the axis moves, so the approach and the search see the same
    // layout. The code 4 is read right after the start, before a cycle has run.
    ctl({"set", "n750-axis", "3", "0", h.field, h.value});
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, h.from, 0, 1000000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 100), 0);
    ASSERT_EQ(_n750_home_config(kCard, 0, h.mode, h.offset, 1000, 20000, 0.05), 0);
    ASSERT_EQ(_n750_home_move(kCard, 0), 0);
    EXPECT_EQ(done(0), 4);
    ASSERT_GE(runUntilDone(0, 20000), 0);
    EXPECT_EQ(command(0), h.end);
    EXPECT_EQ(position(0), h.end);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Home, ::testing::ValuesIn(kHomes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Test, RefusalsUseTheSecondCardCodes)
{
    const int16_t same[2] = {1, 1};
    const int16_t xyz[3] = {0, 1, 2};
    // Each call breaks one rule: an axis named twice, axis 4 where the card has 0 to 3, a card
    // number not on the bench, a maximum speed of 0, a negative ramp time, and a helix with a
    // pitch of 0.
    EXPECT_EQ(_n750_start_tr_move_xy(kCard, same, 10, 10, 0, 100, 0.1, 0.1), 131);
    EXPECT_EQ(_n750_start_tr_move(kCard, 4, 10, 0, 100, 0.1, 0.1), 11);
    EXPECT_EQ(_n750_start_tr_move(7, 0, 10, 0, 100, 0.1, 0.1), 3);
    EXPECT_EQ(_n750_start_tr_move(kCard, 0, 10, 0, 0, 0.1, 0.1), 116);
    EXPECT_EQ(_n750_start_tr_move(kCard, 0, 10, 0, 100, -1, 0.1), 117);
    EXPECT_EQ(_n750_start_tr_heli_xy(kCard, xyz, 10, 0, 100, 0, 0, 0, 100, 0.1, 0.1), 124);
    // The configuration accepts mode 36 as it comes; the refusal follows when homing is started
    // with it.
    EXPECT_EQ(_n750_home_config(kCard, 0, 36, 0, 100, 1000, 0.1), 0);
    EXPECT_EQ(_n750_home_move(kCard, 0), 130);
    ASSERT_EQ(_n750_tv_move(kCard, 1, 0, 100, 0.1, 0), 0);
    EXPECT_EQ(_n750_start_tr_move(kCard, 1, 10, 0, 100, 0.1, 0.1), 114);
}

TEST_F(N750Test, ConfigurationValuesAreStoredPerAxisAndListed)
{
    ASSERT_EQ(_n750_set_sd(kCard, 2, 1, 0, 3), 0);
    ASSERT_EQ(_n750_set_move_ratio(kCard, 2, 2.5), 0);
    const nlohmann::json show = nlohmann::json::parse(ctl({"show"}));
    // Index 1 is this card's place in the list, not its number 3. Settings are filed under the
    // routine's name without its prefix, holding the arguments after the axis. Axis 1 was not
    // configured, so its list must stay empty.
    const nlohmann::json &axis = show["second_cards"][1]["axes"][2];
    EXPECT_EQ(axis["settings"]["set_sd"], nlohmann::json({1, 0, 3}));
    EXPECT_EQ(axis["settings"]["set_move_ratio"], nlohmann::json({2.5}));
    EXPECT_TRUE(show["second_cards"][1]["axes"][1]["settings"].empty());
}

TEST_F(N750Test, PositionResetZeroesTheCounters)
{
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 700, 0, 100000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 100), 0);
    // Encoder, command and target are three separate values, each reset by its own call. The
    // absolute move afterwards shows that the new zero counts: it ends at 100, not at 800.
    ASSERT_EQ(_n750_set_position(kCard, 0, 0.0), 0);
    ASSERT_EQ(_n750_set_command(kCard, 0, 0), 0);
    ASSERT_EQ(_n750_reset_target_pos(kCard, 0, 0.0), 0);
    double target = -1;
    ASSERT_EQ(_n750_get_target_pos(kCard, 0, &target), 0);
    EXPECT_EQ(command(0), 0);
    EXPECT_EQ(position(0), 0);
    EXPECT_EQ(target, 0);
    ASSERT_EQ(_n750_start_ta_move(kCard, 0, 100, 0, 100000, 0, 0), 0);
    ASSERT_GE(runUntilDone(0, 100), 0);
    EXPECT_EQ(command(0), 100);
}

} // namespace
} // namespace simtest
