// A servo drive on the small bench (card 0, node 1, 1 ms bus cycle) with its
// rings running and the servo on, read through the stand-in library.
#pragma once

#include <functional>
#include <string>

#include "bench_fixture.h"

namespace simtest {

class ServoTest : public BenchTest {
  protected:
    void SetUp() override;

    void ms(int n) { ctl({"advance", std::to_string(n) + "ms"}); }
    // Advances 1 ms at a time until pred holds; the milliseconds taken, or -1
    // after maxMs.
    int runUntil(const std::function<bool()> &pred, int maxMs);

    // One value of axis (card 0, node, slot 0), the routine succeeding.
    template <class T> static T readAxis(int16_t (*routine)(int16_t, int16_t, int16_t, T *), int16_t node)
    {
        T v{};
        EXPECT_EQ(routine(0, node, 0, &v), 0);
        return v;
    }
    int32_t position(int16_t node = 1) { return readAxis(_RVK_01_get_position, node); }
    int32_t command(int16_t node = 1) { return readAxis(_RVK_01_get_command, node); }
    int32_t servoCommand(int16_t node = 1) { return readAxis(_RVK_01_get_servo_command, node); }
    int16_t state(int16_t node = 1) { return readAxis(_RVK_01_motion_done, node); }
    int32_t status(int16_t node = 1) { return readAxis(_RVK_01_motion_status, node); }
    int16_t alarm(int16_t node = 1) { return readAxis(_RVK_01_get_alm_code, node); }
    int16_t lastMotionError(int16_t node = 1) { return readAxis(_RVK_01_get_motion_error_code, node); }
    int32_t monitor(int16_t node = 1) { return readAxis(_RVK_01_get_monitor, node); }
    // Advances until the axis is done and its feedback settled on the command.
    void settle(int16_t node = 1, int maxMs = 10000);
};

// Status word bits.
constexpr int32_t kHomeSwitchBit = 1 << 4, kMovingBit = 1 << 7, kServoOnBit = 1 << 8, kAlarmBit = 1 << 9,
                  kTargetBit = 1 << 10, kHomedBit = 1 << 12, kPelBit = 1 << 14, kMelBit = 1 << 15;

} // namespace simtest
