// Moves on the card's interpolation in model time: profiles end on target at
// their predicted time, S-curves accelerate without steps, the feedback lags
// and settles, stops, the buffer, sync starts.
#include <algorithm>
#include <cmath>
#include <vector>

#include "servo_fixture.h"

namespace simtest {
namespace {

using Start = int16_t (*)(int16_t, int16_t, int16_t, int32_t, int32_t, int32_t, double, double);

// One move and its expected duration. The axis starts at 0, so dist is also the expected end
// position, whether the start routine takes a distance or an absolute target.
struct ProfileCase {
    const char *name;
    Start start;
    int32_t dist, strVel, maxVel;
    double tacc, tdec;
    double predictedMs; // worked out by hand from the ramps
};

// AbsoluteSCurve works out the same way: ramps 10000 / 2 * 0.2 s = 1000, then 2000 at 10000/s =
// 200 ms, 400 ms in all. The short move peaks at 14142/s, so it is two ramps of 70.71 ms.
const ProfileCase kProfiles[] = {
    // ramps (0 + 20000) / 2 * 0.3 s = 3000, then 7000 at 20000/s = 350 ms
    {"Trapezoid", _RVK_01_start_tr_move, 10000, 0, 20000, 0.1, 0.2, 650},
    // the same distances: an S-shaped ramp covers what a straight one does
    {"SCurve", _RVK_01_start_sr_move, 10000, 0, 20000, 0.1, 0.2, 650},
    // ramps (1000 + 11000) / 2 * 0.1 s = 600, then 4400 at 11000/s = 400 ms
    {"MinusWithStartSpeed", _RVK_01_start_tr_move, -5000, 1000, 11000, 0.05, 0.05, 500},
    // too short for the maximum speed: the peak is sqrt(2 * 1000 * 200000 / 2), 100 ms per 20000/s
    {"TooShortForMaxSpeed", _RVK_01_start_tr_move, 1000, 0, 20000, 0.1, 0.1, 141.42},
    // absolute move to 3000 from 0
    {"AbsoluteSCurve", _RVK_01_start_sa_move, 3000, 0, 10000, 0.1, 0.1, 400},
};

class ProfileTest : public ServoTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileTest, EndsExactlyOnTargetAtThePredictedTime)
{
    const ProfileCase &p = GetParam();
    ASSERT_EQ(p.start(0, 1, 0, p.dist, p.strVel, p.maxVel, p.tacc, p.tdec), 0);
    EXPECT_EQ(state(), 5) << "waits for the next bus cycle";
    std::vector<int32_t> path;
    // The predicate runs once before any time passes, so path starts with the command before the
    // move. The moving bit must already be set while the move waits, or that first check would end
    // the run with 0.
    int done = runUntil(
        [&] {
            path.push_back(command());
            return !(status() & kMovingBit);
        },
        2000);
    ASSERT_GE(done, 0) << "never done";
    EXPECT_NEAR(done, p.predictedMs, 1.0);
    EXPECT_EQ(path.back(), p.dist);
    // Repeated values pass; only a step the wrong way breaks the order. As the last value equals
    // dist, no earlier one can lie beyond it.
    EXPECT_TRUE(std::is_sorted(path.begin(), path.end(), [&](int32_t a, int32_t b) {
        return p.dist > 0 ? a < b : a > b;
    })) << "the command never turns back nor overshoots";
    int32_t target = 0;
    ASSERT_EQ(_RVK_01_get_target_pos(0, 1, 0, &target), 0);
    EXPECT_EQ(target, p.dist);
    // The command has arrived but the feedback may still trail it, so the position is compared
    // only after settling.
    settle();
    EXPECT_EQ(position(), p.dist);
    EXPECT_EQ(servoCommand(), p.dist);
}

INSTANTIATE_TEST_SUITE_P(Moves, ProfileTest, ::testing::ValuesIn(kProfiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ServoTest, SCurveAcceleratesWithoutSteps)
{
    // 20,000,000 pulses/s: a following error of 60,000 is no fault here.
    ctl({"set", "slave", "0", "1", "following_limit", "1000000"});
    // The largest change of acceleration from one cycle to the next (pulses
    // per ms³, the third difference of the command) while a move
    // accelerates for 200 ms and a little beyond.
    auto largestStep = [&](Start start) {
        // The ramp covers 2,000,000 pulses and the cruise 6,000,000 at 20000 per ms, so braking
        // begins at 500 ms. The 220 samples see both ends of the acceleration and nothing of the
        // braking.
        EXPECT_EQ(start(0, 1, 0, 10000000, 0, 20000000, 0.2, 0.2), 0);
        // Three equal samples at rest let the first third difference catch the jump at the start.
        // The weights 1, -3, 3, -1 add up to 0, so the position the move starts from cancels out.
        std::vector<int64_t> c = {command(), command(), command()};
        for (int i = 0; i < 220; ++i) {
            ms(1);
            c.push_back(command());
        }
        // A ramp of 100 per ms² sampled from its start reads 0, 50, 200, 450, with third
        // differences 50, 50 and 0. The jump is spread over two cycles, which is why the straight
        // ramp has to exceed 40 and not 100.
        int64_t worst = 0;
        for (size_t i = 3; i < c.size(); ++i)
            worst = std::max<int64_t>(worst, std::llabs(c[i] - 3 * c[i - 1] + 3 * c[i - 2] - c[i - 3]));
        return worst;
    };
    // The straight ramp jumps to 10^8 pulses/s² (100 per ms²) at once;
    // rounding to whole pulses adds at most 4 to a third difference.
    EXPECT_GT(largestStep(_RVK_01_start_tr_move), 40);
    // The first move is still cruising here. Without the stop the second would queue behind it and
    // the samples would show the wrong move.
    ASSERT_EQ(_RVK_01_emg_stop(0, 1, 0), 0);
    settle();
    // The limit leaves room for rounding: 2.5 + 4 = 6.5, still under 8.
    EXPECT_LT(largestStep(_RVK_01_start_sr_move), 8) << "about 2.5 per ms³ at the steepest";
}

TEST_F(ServoTest, FeedbackLagsWhileMovingAndSettlesOnTheCommand)
{
    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0.05, 0), 0);
    // The 50 ms ramp is long over, so speed and lag are steady. No time passes between the reads
    // below, so command, position and monitor word belong to the same cycle.
    ms(200);
    int32_t cmd = servoCommand(), pos = position();
    EXPECT_GT(cmd - pos, 20) << "the feedback follows behind";
    EXPECT_EQ(monitor(), cmd - pos) << "the monitor word shows the following error";
    int32_t speed = 0, rpm = 0;
    ASSERT_EQ(_RVK_01_get_current_speed(0, 1, 0, &speed), 0);
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    EXPECT_EQ(speed, 20000);
    EXPECT_EQ(rpm, 120) << "10000 pulses per revolution";
    // The rpm follows the setting at read time, with no cycle in between: 20000 * 60 / 10000 = 120
    // before, 20000 * 60 / 1000 = 1200 after.
    ctl({"set", "slave", "0", "1", "pulses_per_rev", "1000"});
    ASSERT_EQ(_RVK_01_get_current_speed_rpm(0, 1, 0, &rpm), 0);
    EXPECT_EQ(rpm, 1200);
    EXPECT_EQ(state(), 2);
    EXPECT_FALSE(status() & kTargetBit);

    ASSERT_EQ(_RVK_01_sd_stop(0, 1, 0, 0.1), 0);
    settle();
    EXPECT_EQ(monitor(), 0);
    EXPECT_EQ(position(), command());
    EXPECT_EQ(servoCommand(), command());
    EXPECT_TRUE(status() & kTargetBit);
}

TEST_F(ServoTest, SlowStopTakesTdecAndEmergencyStopOneCycle)
{
    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0.05, 1), 0);
    ms(100);
    // Direction 1 runs towards negative positions, so the stopping distance is subtracted.
    int32_t from = command();
    ASSERT_EQ(_RVK_01_sd_stop(0, 1, 0, 0.2), 0);
    int took = runUntil([&] { return !(status() & kMovingBit); }, 1000);
    EXPECT_NEAR(took, 200, 1);
    EXPECT_EQ(command(), from - 2000) << "20000/s down to 0 in 0.2 s covers 2000";
    settle();

    ASSERT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 20000, 0.05, 0), 0);
    ms(100);
    ASSERT_EQ(_RVK_01_emg_stop(0, 1, 0), 0);
    // One cycle for the stop to take hold; after it even a short ramp would show as a change
    // within the next 50 ms.
    ms(1);
    int32_t stopped = command();
    ms(50);
    EXPECT_EQ(command(), stopped);
    settle(1, 100);
}

TEST_F(ServoTest, QueuedMovesCountFromTheEndOfTheBuffer)
{
    // Two relative moves and an absolute one, all queued before a cycle runs. Counted from the
    // command at the time of the call, the second would end at 1000 and the peak would stay there.
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1000, 0, 10000, 0.01, 0.01), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1000, 0, 10000, 0.01, 0.01), 0);
    ASSERT_EQ(_RVK_01_start_ta_move(0, 1, 0, 500, 0, 10000, 0.01, 0.01), 0);
    int16_t length = 0;
    ASSERT_EQ(_RVK_01_get_buffer_length(0, 1, 0, &length), 0);
    EXPECT_EQ(length, 3);
    ms(1);
    ASSERT_EQ(_RVK_01_get_buffer_length(0, 1, 0, &length), 0);
    EXPECT_EQ(length, 2) << "the first move runs";
    int32_t peak = 0;
    runUntil(
        [&] {
            peak = std::max(peak, command());
            return state() == 0;
        },
        2000);
    EXPECT_EQ(peak, 2000) << "the second move went on from the first one's end";
    EXPECT_EQ(command(), 500);
    EXPECT_EQ(position(), 500);
}

TEST_F(ServoTest, BufferHoldsTwoThousandAndFortyEightMoves)
{
    // No time advances in the loop, so no move leaves the buffer and the count is exact.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 10, 0, 10000, 0, 0), 0) << "move " << i + 1;
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 10, 0, 10000, 0, 0), 127);
    int16_t length = 0;
    ASSERT_EQ(_RVK_01_get_buffer_length(0, 1, 0, &length), 0);
    EXPECT_EQ(length, 2048);
    EXPECT_EQ(lastMotionError(), 127);
    EXPECT_EQ(lastMotionError(), 0) << "reading takes the code";
    int32_t count = 0;
    ASSERT_EQ(_RVK_01_get_motion_error_cnt(0, 1, 0, &count), 0);
    EXPECT_EQ(count, 1);
    // One cycle takes the first move out of the buffer, which frees a single place.
    ms(1);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 10, 0, 10000, 0, 0), 0) << "room again once one runs";
}

TEST_F(ServoTest, SyncStartsEveryArmedAxisInOneCycle)
{
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 3, 0, 1), 0);
    ASSERT_EQ(_RVK_01_sync_move_config(0, 1, 0, 1), 0);
    ASSERT_EQ(_RVK_01_sync_move_config(0, 4, 0, 1), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1000, 0, 10000, 0, 0), 0);
    // Axis 1 is armed, so its move must still be held after these 30 ms, while axis 3 below starts
    // without waiting for the sync call.
    ms(30);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 4, 0, -500, 0, 10000, 0, 0), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 3, 0, 700, 0, 10000, 0, 0), 0);
    ms(30);
    EXPECT_EQ(state(1), 6);
    EXPECT_EQ(state(4), 6);
    EXPECT_EQ(command(1), 0);
    EXPECT_EQ(command(4), 0);
    EXPECT_NE(command(3), 0) << "an axis not armed starts at once";

    ASSERT_EQ(_RVK_01_sync_move(0), 0);
    EXPECT_EQ(command(1), 0);
    ms(1);
    EXPECT_GT(command(1), 0);
    EXPECT_LT(command(4), 0) << "both in the same cycle";

    // Disarmed, an axis runs its moves as they come.
    settle(1);
    // Axis 1 rests at 1000 now. If it were still armed the next move would be held there, so a
    // command above 1000 shows that it ran.
    ASSERT_EQ(_RVK_01_sync_move_config(0, 1, 0, 0), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1000, 0, 10000, 0.01, 0.01), 0);
    ms(5);
    EXPECT_GT(command(1), 1000);
}

TEST_F(ServoTest, ContinuousMoveRunsUntilStoppedAndRefusesWhatCannotFollow)
{
    ASSERT_EQ(_RVK_01_sv_move(0, 1, 0, 0, 10000, 0.1, 0), 0);
    // The ramp covers 500 and the remaining 900 ms at 10000/s cover 9000, about 9500 in all.
    ms(1000);
    EXPECT_GT(command(), 8000);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 10, 0, 10000, 0, 0), 114) << "nothing ends a continuous move";
    EXPECT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 10000, 0.1, 1), 114);
    // The continuous move is still running, yet these calls return their own codes and not 114:
    // bad arguments are reported ahead of the state of the buffer.
    EXPECT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 10000, 0.1, 2), 310) << "direction 0 or 1";
    EXPECT_EQ(_RVK_01_tv_move(0, 1, 0, 0, 0, 0.1, 0), 116);
    EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 10, 0, 10000, -1, 0), 117);
}

} // namespace
} // namespace simtest
