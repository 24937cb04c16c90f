// The drive's side of an axis: homing onto the switch, limit switches and
// soft limits, alarms and their reset, refusals with the servo off, torque
// and velocity modes, the words and settings a panel reads back.
#include <cmath>

#include "servo_fixture.h"

namespace simtest {
namespace {

// Home mode 1 with low and high speed, no wait for acceleration beyond 50 ms.
int16_t configureHome(int16_t node, int32_t offset, int16_t low = 60, int16_t high = 600)
{
    // Card 0, slot 0 and mode 1 are fixed here. The routine's code is handed back unchecked so
    // that tests can expect a refusal as well as success.
    return _RVK_01_set_home_config(0, node, 0, 1, offset, low, high, 0.05);
}

// The switch is set to 5000 in the test and is on from there downwards, so 20000 starts above it
// and -3000 starts on it.
struct HomeCase {
    const char *name;
    int32_t startAt; // where the axis stands before homing
    int32_t offset;
};

class HomingTest : public ServoTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomingTest, EndsOnTheSwitchEdgePlusOffsetWithBothPositionsZero)
{
    const HomeCase &h = GetParam();
    ctl({"set", "slave", "0", "1", "home", "5000"});
    ASSERT_EQ(_RVK_01_start_ta_move(0, 1, 0, h.startAt, 0, 200000, 0.05, 0.05), 0);
    settle();
    ASSERT_EQ(configureHome(1, h.offset), 0);
    ASSERT_EQ(_RVK_01_set_home_move(0, 1, 0), 0);
    // Read before a cycle has run: the homing is accepted but has not begun to move.
    EXPECT_EQ(state(), 5);
    settle(1, 20000);
    EXPECT_TRUE(status() & kHomedBit);
    // Homing makes the place where it ends the new zero for feedback, card command and drive
    // command alike. The 5000 set above no longer shows in any of them.
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(command(), 0);
    EXPECT_EQ(servoCommand(), 0);

    // The edge lies `offset` below: on the switch there, off one pulse above.
    auto onSwitchAfter = [&](int32_t dist) {
        EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, dist, 0, 10000, 0, 0), 0);
        settle();
        return (status() & kHomeSwitchBit) != 0;
    };
    EXPECT_TRUE(onSwitchAfter(-h.offset));
    EXPECT_FALSE(onSwitchAfter(1));
}

INSTANTIATE_TEST_SUITE_P(Servo, HomingTest,
                         ::testing::Values(HomeCase{"SearchesDownOntoTheSwitch", 20000, 0},
                                           HomeCase{"StartsOnTheSwitch", -3000, 0}, HomeCase{"WithOffset", 20000, 300}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ServoTest, HomingSpeedsAreRpmOnDrivesAndPulsesOnPulseAxes)
{
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 3, 0, 1), 0); // HX1PY, a pulse axis
    for (int16_t node : {1, 3}) {
        // Puts the switch so far below that neither axis reaches it: at 600 rpm, 100000 pulses/s,
        // the drive would need about 10 s. Both are then still searching at full speed when the
        // speeds are read after 200 ms.
        ctl({"set", "slave", "0", std::to_string(node), "home", "-1000000"});
        ASSERT_EQ(configureHome(node, 0, 60, 600), 0);
        ASSERT_EQ(_RVK_01_set_home_move(0, node, 0), 0);
    }
    ms(200);
    int32_t rpm = 0, pps = 0;
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    EXPECT_EQ(rpm, -600) << "searching minus at the high speed";
    // The same 600 means 600 pulses/s here, because this axis has no motor speed to convert.
    ASSERT_EQ(_RVK_01_get_current_speed(0, 3, 0, &pps), 0);
    EXPECT_EQ(pps, -600);
    EXPECT_EQ(state(1), 2);
    EXPECT_EQ(_RVK_01_set_home_move(0, 1, 0), 114) << "busy homing";
    ASSERT_EQ(_RVK_01_emg_stop(0, 1, 0), 0);
    settle();
    // An interrupted search must not leave the axis marked as homed, although it was on its way to
    // the switch.
    EXPECT_FALSE(status() & kHomedBit);

    // A refused configuration also replaces the good one set earlier: starting afterwards gives
    // the same code, 116 or 130, until a valid configuration is stored at the end.
    EXPECT_EQ(configureHome(1, 0, 0, 600), 116) << "a speed of 0";
    EXPECT_EQ(_RVK_01_set_home_move(0, 1, 0), 116) << "no homing on the refused configuration";
    EXPECT_EQ(configureHome(1, 0, 60, 0), 116);
    EXPECT_EQ(_RVK_01_set_home_config(0, 1, 0, 7, 0, 60, 600, 0.05), 130) << "modes 0 and 1";
    EXPECT_EQ(_RVK_01_set_home_move(0, 1, 0), 130);
    ASSERT_EQ(configureHome(1, 0), 0);
    EXPECT_EQ(_RVK_01_set_home_move(0, 1, 0), 0);
}

TEST_F(ServoTest, HomeModeZeroTakesThePlaceWhereTheAxisStands)
{
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1234, 0, 10000, 0, 0), 0);
    settle();
    // Mode 0 searches for nothing. The axis stands at 1234 and that place becomes 0, with the
    // homed bit set as after a real search.
    ASSERT_EQ(_RVK_01_set_home_config(0, 1, 0, 0, 0, 60, 600, 0.05), 0);
    ASSERT_EQ(_RVK_01_set_home_move(0, 1, 0), 0);
    settle();
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(command(), 0);
    EXPECT_TRUE(status() & kHomedBit);
}

// One row for each kind of limit. The switches report through the status word, the soft limits
// through their own routine, so each row also expects silence from the other channel.
struct LimitCase {
    const char *name;
    const char *setting;
    int32_t at;    // where the limit lies
    int dir;       // the direction that runs into it
    int32_t bit;   // status word bit, 0 for soft limits
    bool softPlus; // soft-limit status plus / minus
    bool softMinus;
};

class LimitTest : public ServoTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, StopsAtOnceAndRefusesMovesFurtherIn)
{
    const LimitCase &l = GetParam();
    ctl({"set", "slave", "0", "1", l.setting, std::to_string(l.at)});
    // The target lies 10000 pulses away, far beyond each of the limits, so the move can end early
    // just because of the limit.
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, l.dir * 10000, 0, 20000, 0.01, 0.01), 0);
    settle();
    int32_t pos = position(), cmd = command();
    // Multiplying by the direction lets one comparison serve both ways. For the minus switch at
    // -2000, a stop at -2010 becomes 2010 >= 2000. At 20000 pulses/s a cycle is 20 pulses, so a
    // stop within 100 means within a few cycles.
    EXPECT_GE(pos * l.dir, l.at * l.dir) << "stopped on the limit";
    EXPECT_LT(std::abs(cmd - l.at), 100) << "within a cycle's travel and the lag";
    EXPECT_EQ(status() & (kPelBit | kMelBit), l.bit);
    int16_t plus = -1, minus = -1;
    ASSERT_EQ(_RVK_01_get_soft_limit_status(0, 1, 0, &plus, &minus), 0);
    EXPECT_EQ(plus != 0, l.softPlus);
    EXPECT_EQ(minus != 0, l.softMinus);
    EXPECT_EQ(lastMotionError(), 112) << "the move was cut short";

    // Even 10 pulses further in are refused, and so is a continuous move, whose last argument is 0
    // for plus and 1 for minus.
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, l.dir * 10, 0, 20000, 0, 0), 112);
    EXPECT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0, l.dir > 0 ? 0 : 1), 112);
    // The overshoot was under 100 pulses, so 1000 back are enough to leave the limit and clear its
    // status.
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, -l.dir * 1000, 0, 20000, 0, 0), 0) << "out again";
    settle();
    EXPECT_EQ(status() & (kPelBit | kMelBit), 0);
    ASSERT_EQ(_RVK_01_get_soft_limit_status(0, 1, 0, &plus, &minus), 0);
    EXPECT_EQ(plus | minus, 0);

    ctl({"set", "slave", "0", "1", l.setting, "none"});
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, l.dir * 5000, 0, 20000, 0, 0), 0);
    settle();
    // The axis is 1000 back from cmd and goes 5000 forward, so it ends 4000 past cmd. For the plus
    // switch that is about 7000, well beyond the old limit at 3000.
    EXPECT_EQ(command(), cmd - l.dir * 1000 + l.dir * 5000) << "no limit any more";
}

INSTANTIATE_TEST_SUITE_P(Servo, LimitTest,
                         ::testing::Values(LimitCase{"PlusLimitSwitch", "pel", 3000, 1, kPelBit, false, false},
                                           LimitCase{"MinusLimitSwitch", "mel", -2000, -1, kMelBit, false, false},
                                           LimitCase{"SoftPlus", "soft_plus", 2500, 1, 0, true, false},
                                           LimitCase{"SoftMinus", "soft_minus", -1500, -1, 0, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

enum class Reset { OneAxis, WholeCard };

// Runs the same sequence with both ways of resetting, one axis or the whole card, since the two
// must leave the axis in the same state.
class AlarmTest : public ServoTest, public ::testing::WithParamInterface<Reset> {};

TEST_P(AlarmTest, AlarmStopsRefusesAndClearsOnReset)
{
    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0.01, 0), 0);
    ms(50);
    ctl({"fault", "alarm", "0", "1", "0x21"});
    // Read right after the fault, with no cycle in between. The move runs at 20 pulses per cycle,
    // so any further motion in the next 10 ms would show.
    int32_t stopped = servoCommand();
    ms(10);
    EXPECT_EQ(servoCommand(), stopped) << "stopped at once";
    EXPECT_EQ(alarm(), 0x21);
    // The alarm also takes the servo off, so both bits are masked and the alarm bit alone may
    // remain.
    EXPECT_EQ(status() & (kAlarmBit | kServoOnBit), kAlarmBit);
    EXPECT_EQ(lastMotionError(), 323) << "the move was aborted";
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 100, 0, 20000, 0, 0), 323);
    // The servo cannot be switched on while the alarm stands. The code is 323, as for a move, and
    // not the 322 that stands for servo off.
    EXPECT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 323);
    auto shown = nlohmann::json::parse(ctl({"show"}))["motion_cards"][0]["slaves"][0]["axes"][0];
    EXPECT_EQ(shown["alarm"], 0x21);
    EXPECT_EQ(shown["svon"], false);
    EXPECT_EQ(shown["state"], 0) << "nothing runs with the servo off";
    EXPECT_EQ(shown["pos"], position());

    ASSERT_EQ(GetParam() == Reset::OneAxis ? _RVK_01_set_ralm(0, 1, 0) : _RVK_01_set_ralm_servo_all(0), 0);
    EXPECT_EQ(alarm(), 0);
    EXPECT_EQ(status() & (kAlarmBit | kServoOnBit), 0) << "the servo stays off";
    // The code changes from 323 to 322: the alarm is gone, and what now holds the axis back is the
    // servo. The order is therefore reset, servo on, move.
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 100, 0, 20000, 0, 0), 322);
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 100, 0, 20000, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Servo, AlarmTest, ::testing::Values(Reset::OneAxis, Reset::WholeCard),
                         [](const auto &info) { return info.param == Reset::OneAxis ? "SetRalm" : "RalmServoAll"; });

TEST_F(ServoTest, StalledFeedbackRaisesTheFollowingErrorAlarm)
{
    ctl({"set", "slave", "0", "1", "following_limit", "5000"});
    ctl({"fault", "stall", "0", "1", "on"});
    // Without a ramp the command gains 20 pulses per cycle from the start, while the feedback
    // stays at 0. After 100 ms it leads by about 2000, which the monitor shows.
    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0, 0), 0);
    ms(100);
    EXPECT_EQ(position(), 0) << "the feedback holds";
    EXPECT_GT(monitor(), 1900);
    EXPECT_EQ(alarm(), 0);
    // The limit of 5000 is reached after 5000 / 20000 = 250 ms. 100 ms have passed already, which
    // leaves 150.
    int took = runUntil([&] { return alarm() != 0; }, 1000);
    EXPECT_NEAR(took, 150, 2) << "5000 pulses behind at 20000/s";
    EXPECT_EQ(alarm(), 0x24);
    EXPECT_FALSE(status() & kServoOnBit);
    ctl({"fault", "stall", "0", "1", "off"});
    // Setting alarm code 0 clears the alarm from the bench, without going through the card's reset
    // routines.
    ctl({"fault", "alarm", "0", "1", "0"});
    EXPECT_EQ(alarm(), 0);
}

// Every move with the servo off: 322, recorded as the axis's motion error.
TEST_F(ServoTest, MovesWithTheServoOffAreRefused)
{
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 0), 0);
    // A torque command outside torque mode has its own refusal, 130. With the mode set, the servo
    // is what refuses the torque entry in the list.
    ASSERT_EQ(_RVK_01_set_torque_mode(0, 1, 0, 0), 0);
    const std::vector<std::pair<const char *, std::function<int16_t()>>> moves = {
        {"tr", [] { return _RVK_01_start_tr_move(0, 1, 0, 100, 0, 1000, 0, 0); }},
        {"ta", [] { return _RVK_01_start_ta_move(0, 1, 0, 100, 0, 1000, 0, 0); }},
        {"sr", [] { return _RVK_01_start_sr_move(0, 1, 0, 100, 0, 1000, 0, 0); }},
        {"sa", [] { return _RVK_01_start_sa_move(0, 1, 0, 100, 0, 1000, 0, 0); }},
        {"tv", [] { return _RVK_01_tv_move(0, 1, 0, 0, 1000, 0, 0); }},
        {"sv", [] { return _RVK_01_sv_move(0, 1, 0, 0, 1000, 0, 1); }},
        {"drive a", [] { return _RVK_01_start_sdo_driver_a_move(0, 1, 0, 100); }},
        {"drive r", [] { return _RVK_01_start_sdo_driver_r_move(0, 1, 0, 100); }},
        {"home", [] { return _RVK_01_set_home_move(0, 1, 0); }},
        {"torque", [] { return _RVK_01_set_torque(0, 1, 0, 100); }},
        {"md1", [] { return _RVK_01_nl_4px_md1_start_move(0, 1, 0, 100, 0, 1000, 0, 0, 0, 0); }},
    };
    // The error code is checked after each call, the counter once at the end. It must equal the
    // length of the list, so each refusal counts once, even though the code is the same as the one
    // before.
    int32_t count = 0;
    for (const auto &[name, move] : moves) {
        EXPECT_EQ(move(), 322) << name;
        EXPECT_EQ(lastMotionError(), 322) << name;
    }
    ASSERT_EQ(_RVK_01_get_motion_error_cnt(0, 1, 0, &count), 0);
    EXPECT_EQ(count, static_cast<int32_t>(moves.size()));
    // Time passes after the refusals to show that none of the moves was kept and started late.
    ms(100);
    EXPECT_EQ(command(), 0);
    EXPECT_EQ(state(), 0);
}

TEST_F(ServoTest, TorqueRampsAtItsSlopeAndSpeedsUpAgainstFriction)
{
    ASSERT_EQ(_RVK_01_set_torque(0, 1, 0, 100), 130) << "not in torque mode";
    // The slope is 1000 per mille in 100 ms, so 10 per ms. The 30 is reached after 3 ms and stays
    // below the friction of 50, so the motor stands still for the rest of the 200 ms.
    ASSERT_EQ(_RVK_01_set_torque_mode(0, 1, 0, 100), 0); // 100 ms per rated torque
    ASSERT_EQ(_RVK_01_set_torque(0, 1, 0, 30), 0);
    ms(200);
    int16_t torque = 0;
    ASSERT_EQ(_RVK_01_get_torque(0, 1, 0, &torque), 0);
    EXPECT_EQ(torque, 30);
    EXPECT_EQ(position(), 0) << "below friction nothing turns";

    ASSERT_EQ(_RVK_01_set_torque(0, 1, 0, 500), 0);
    // The ramp goes on from the 30 already applied: 20 ms at 10 per ms add 200, which gives 230
    // and not 200.
    ms(20);
    ASSERT_EQ(_RVK_01_get_torque(0, 1, 0, &torque), 0);
    EXPECT_EQ(torque, 230) << "1000 per mille in 100 ms";
    ms(2000);
    int32_t rpm = 0;
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    // Friction takes 50 and the rest works against a drag that grows with speed, 950 at 3000 rpm.
    // At 500 that leaves 450 * 3000 / 950 = 1421 rpm.
    EXPECT_NEAR(rpm, (500 - 50) * 3000 / 950, 2) << "where torque meets friction and drag";
    EXPECT_GT(position(), 0);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 100, 0, 1000, 0, 0), 114) << "busy in torque mode";

    ASSERT_EQ(_RVK_01_set_torque(0, 1, 0, -500), 0);
    // Reversing the torque does not reverse the speed at once. The motor first has to lose its
    // 1421 rpm, so the sign is polled with a limit of 3 s.
    int took = runUntil(
        [&] {
            EXPECT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
            return rpm < 0;
        },
        3000);
    EXPECT_GT(took, 0) << "the motor slows, then turns the other way";
    // Torque is in thousandths of the rated value: 300 % is 3000, and 5000 is beyond it.
    EXPECT_EQ(_RVK_01_set_torque(0, 1, 0, 5000), 310) << "beyond 300 % of rated";
}

TEST_F(ServoTest, VelocityModeRunsInTenthsOfRpm)
{
    ASSERT_EQ(_RVK_01_set_velocity(0, 1, 0, 100), 130) << "not in velocity mode";
    // The two times are acceleration and deceleration. They differ, 100 and 200 ms, so the checks
    // below can tell which of them was used.
    ASSERT_EQ(_RVK_01_set_velocity_mode(0, 1, 0, 0.1, 0.2), 0);
    ASSERT_EQ(_RVK_01_set_velocity(0, 1, 0, 1500), 0); // 150 rpm = 25000 pulses/s
    // The state goes from 5, accepted and not yet moving, to 1 on the ramp at 50 ms and 2 at
    // constant speed at 200 ms, after the ramp of 100 ms has ended.
    EXPECT_EQ(state(), 5);
    ms(50);
    EXPECT_EQ(state(), 1);
    ms(150);
    EXPECT_EQ(state(), 2);
    int32_t rpm = 0;
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    EXPECT_EQ(rpm, 150);
    // A velocity of 0 brings the axis to a halt by the deceleration ramp, so the moving bit goes
    // off after 200 ms.
    ASSERT_EQ(_RVK_01_set_velocity(0, 1, 0, 0), 0);
    int took = runUntil([&] { return !(status() & kMovingBit); }, 1000);
    EXPECT_NEAR(took, 200, 1) << "Tdec";
    settle();
    EXPECT_EQ(position(), servoCommand());
    // The lowest 16-bit value, whose positive counterpart does not fit in 16 bits. It means
    // -3276.8 rpm, which reads back as -3277 in whole rpm.
    ASSERT_EQ(_RVK_01_set_velocity(0, 1, 0, -32768), 0);
    ms(300);
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    EXPECT_EQ(rpm, -3277);
}

TEST_F(ServoTest, DriveProfileMovesTheDriveNotTheCard)
{
    // The profile is stored in the drive and used by both drive moves below. With 1000 pulses in
    // the two ramps and 2000 at 20000/s, the first move takes 200 ms and is still under way at 60.
    ASSERT_EQ(_RVK_01_set_sdo_driver_speed_profile(0, 1, 0, 20000, 0.05, 0.05), 0);
    ASSERT_EQ(_RVK_01_start_sdo_driver_r_move(0, 1, 0, 3000), 0);
    ms(60);
    EXPECT_GT(servoCommand(), 0);
    EXPECT_GT(servoCommand(), position()) << "the feedback follows";
    EXPECT_EQ(command(), 0) << "the card's command stays";
    EXPECT_EQ(_RVK_01_start_sdo_driver_a_move(0, 1, 0, 0), 114);
    settle();
    EXPECT_EQ(position(), 3000);
    // Absolute this time: from 3000 back to -1000. A relative move by the same number would end at
    // 2000.
    ASSERT_EQ(_RVK_01_start_sdo_driver_a_move(0, 1, 0, -1000), 0);
    settle();
    EXPECT_EQ(position(), -1000);
    EXPECT_EQ(status() & 0xF, 1) << "the drive's profile mode";
    EXPECT_EQ(_RVK_01_set_sdo_driver_speed_profile(0, 1, 0, 0, 0.05, 0.05), 116);
}

TEST_F(ServoTest, WordsSettingsAndRepliesReadBack)
{
    // At rest at 0, the axis is above the home switch at -100 and right on the plus limit at 0, so
    // bit 0 of the inputs is the one that is on.
    ctl({"set", "slave", "0", "4", "home", "-100"});
    ctl({"set", "slave", "0", "4", "pel", "0"});
    int32_t di = 0, dout = 0;
    ASSERT_EQ(_RVK_01_get_servo_DI(0, 4, 0, &di), 0);
    EXPECT_EQ(di, 1) << "PEL on, home switch off";
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_set_nl_4px_DO2(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_get_servo_DO(0, 4, 0, &dout), 0);
    EXPECT_EQ(dout, 3) << "servo-on output and DO2";
    int16_t ctrw = 0;
    ASSERT_EQ(_RVK_01_get_ctrw(0, 4, 0, &ctrw), 0);
    EXPECT_EQ(ctrw & 1, 1);

    ASSERT_EQ(_RVK_01_nl_4px_set_PEL_polarity(0, 4, 0, 1), 0);
    int16_t pol = 0;
    ASSERT_EQ(_RVK_01_nl_4px_get_PEL_polarity(0, 4, 0, &pol), 0);
    EXPECT_EQ(pol, 1);
    EXPECT_EQ(_RVK_01_set_nl_4px_opulser_mode(0, 4, 0, 4), 310) << "four pulse formats";
    ASSERT_EQ(_RVK_01_set_nl_4px_opulser_mode(0, 4, 0, 3), 0);
    // The list goes by order on the bench, not by node number: nodes 1, 3 and 4 are there, so node
    // 4 is entry 2.
    auto axis = nlohmann::json::parse(ctl({"show"}))["motion_cards"][0]["slaves"][2]["axes"][0];
    EXPECT_EQ(axis["pulse_settings"]["opulser"], 3);
    EXPECT_EQ(axis["do"], 3);
    EXPECT_EQ(axis["svon"], true);

    // Monitor codes: 1 feedback rpm; codes beyond the table refused.
    EXPECT_EQ(_RVK_01_set_monitor(0, 1, 0, 0x99), 310);
    ASSERT_EQ(_RVK_01_set_monitor(0, 1, 0, 1), 0);
    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0, 0), 0);
    ms(100);
    EXPECT_EQ(monitor(), 120);

    // Parameter (5, 0) is the firmware version; every read is the card's last reply.
    ctl({"set", "slave", "0", "1", "firmware", "31234"});
    int32_t fw = 0;
    ASSERT_EQ(_RVK_01_read_servo_parameter(0, 1, 0, 5, 0, &fw), 0);
    EXPECT_EQ(fw, 31234);
    int16_t id = 0;
    uint8_t reply[8] = {};
    ASSERT_EQ(_RVK_01_get_canopen_ret(0, &id, reply), 0);
    EXPECT_EQ(id & 0xF, 1) << "the node in the low four bits";
    // The value sits in bytes 4 to 7, lowest byte first, so shifting them together has to give the
    // version that was read.
    EXPECT_EQ(reply[4] | reply[5] << 8 | reply[6] << 16 | reply[7] << 24, 31234);
    EXPECT_EQ(reply[3], 0) << "number 0";
    ASSERT_EQ(_RVK_01_send_message(0, 4, 0, 0x2100, 2, 0x2B, 0x1234, 0, 0, 0), 0);
    ASSERT_EQ(_RVK_01_get_canopen_ret(0, &id, reply), 0);
    EXPECT_EQ(id & 0xF, 4);
    // The reply echoes the message: index 0x2100 with its low byte first, then sub-index 2, then
    // the low byte of 0x1234. It replaces the reply of the earlier parameter read, and the
    // identifier now names node 4.
    EXPECT_EQ((std::array<int, 4>{reply[1], reply[2], reply[3], reply[4]}), (std::array<int, 4>{0x00, 0x21, 2, 0x34}));
}

// Every axis routine checks its address before anything else.
TEST_F(ServoTest, AxisRoutinesRefuseBadAddresses)
{
    int32_t v32 = 0;
    int16_t v16 = 0;
    uint8_t reply[8];
    // Each entry leaves card, node and slot open and fixes the other arguments to plain values, so
    // that the address decides the result. The output variables are shared, as their contents are
    // not looked at.
    const std::vector<std::pair<const char *, std::function<int16_t(int16_t, int16_t, int16_t)>>> routines = {
        {"get_position", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_get_position(c, n, s, &v32); }},
        {"set_command", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_set_command(c, n, s, 0); }},
        {"sd_stop", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_sd_stop(c, n, s, 0.1); }},
        {"emg_stop", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_emg_stop(c, n, s); }},
        {"ta", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_start_ta_move(c, n, s, 1, 0, 1, 0, 0); }},
        {"tv", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_tv_move(c, n, s, 0, 1, 0, 0); }},
        {"home", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_set_home_move(c, n, s); }},
        {"velocity", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_set_velocity(c, n, s, 1); }},
        {"torque", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_get_torque(c, n, s, &v16); }},
        {"ralm", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_set_ralm(c, n, s); }},
        {"parameter",
         [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_read_servo_parameter(c, n, s, 5, 0, &v32); }},
        {"DO2", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_set_nl_4px_DO2(c, n, s, 1); }},
        {"monitor", [&](int16_t c, int16_t n, int16_t s) { return _RVK_01_get_monitor(c, n, s, &v32); }},
    };
    for (const auto &[name, call] : routines) {
        // Nodes 13 and 0 lie outside the valid range, while node 2 is in range with nothing
        // connected, which has a code of its own. Slot 4 and card 7 are tried with an otherwise
        // good address, so the expected code is unambiguous.
        EXPECT_EQ(call(0, 13, 0), sim::kNodeIdError) << name;
        EXPECT_EQ(call(0, 0, 0), sim::kNodeIdError) << name;
        EXPECT_EQ(call(0, 1, 4), sim::kSlotIdError) << name;
        EXPECT_EQ(call(0, 2, 0), sim::kNoNodeFound) << name;
        EXPECT_EQ(call(7, 1, 0), sim::kCardNoError) << name;
    }
    // These two take a card and no node, so the card number is the one part of the address they
    // can refuse.
    EXPECT_EQ(_RVK_01_get_canopen_ret(7, &v16, reply), sim::kCardNoError);
    EXPECT_EQ(_RVK_01_sync_move(7), sim::kCardNoError);
    EXPECT_EQ(_RVK_01_read_servo_parameter(0, 1, 0, 16, 0, &v32), 310);
}

TEST_F(BenchTest, BenchFileAxisSettingsAreChecked)
{
    // Starts from a fresh small bench on each call and changes one key of its first slave, so a
    // bad value from one check cannot carry over into the next.
    auto withSlaveKey = [](const char *key, const nlohmann::json &value) {
        nlohmann::json b = smallBench();
        b["motion_cards"][0]["slaves"][0][key] = value;
        return b.dump();
    };
    std::string out;
    EXPECT_NE(ctlRc({"load-json", withSlaveKey("brake", 1)}, out), 0);
    // The message must name the place in the file as well as the key, so that a user can find the
    // entry.
    EXPECT_NE(out.find("motion_cards[0].slaves[0]: unknown key 'brake'"), std::string::npos) << out;
    EXPECT_NE(ctlRc({"load-json", withSlaveKey("pulses_per_rev", 0)}, out), 0);
    EXPECT_NE(out.find("'pulses_per_rev' must be"), std::string::npos) << out;
    EXPECT_NE(ctlRc({"load-json", withSlaveKey("home", nullptr)}, out), 0) << "the home switch is always somewhere";
    EXPECT_NE(ctlRc({"load-json", withSlaveKey("pel", "far")}, out), 0);

    ctl({"load-json", withSlaveKey("pel", 4000)});
    // Null means no such limit, which is accepted for the limit switches though not for the home
    // switch above. Loading replaces the bench, so the pel of 4000 from the line before is gone.
    ctl({"load-json", withSlaveKey("mel", nullptr)});
    auto axis = nlohmann::json::parse(ctl({"show"}))["motion_cards"][0]["slaves"][0]["axes"][0];
    EXPECT_TRUE(axis["mel"].is_null());
    EXPECT_EQ(axis["pulses_per_rev"], 10000);
    EXPECT_NE(ctlRc({"set", "slave", "0", "1", "pel", "soon"}, out), 0);
    // The word none removes a limit switch or soft limit, but the following-error limit has to be
    // a number.
    EXPECT_NE(ctlRc({"set", "slave", "0", "1", "following_limit", "none"}, out), 0);
    // 0x10000 is one more than 16 bits can hold. The last command names slot 4, which the axis
    // routines refuse as well.
    EXPECT_NE(ctlRc({"fault", "alarm", "0", "1", "0x10000"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "stall", "0", "1", "maybe"}, out), 0);
    EXPECT_NE(ctlRc({"fault", "stall", "0", "1", "on", "4"}, out), 0);
}

} // namespace
} // namespace simtest
