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

    int32_t position(int16_t node = 1);
    int32_t command(int16_t node = 1);
    int32_t servoCommand(int16_t node = 1);
    int16_t state(int16_t node = 1);
    int32_t status(int16_t node = 1);
    int16_t alarm(int16_t node = 1);
    int16_t lastMotionError(int16_t node = 1);
    int32_t monitor(int16_t node = 1);
    // Advances until the axis is done and its feedback settled on the command.
    void settle(int16_t node = 1, int maxMs = 10000);
};

// Status word bits.
constexpr int32_t kHomeSwitchBit = 1 << 4, kMovingBit = 1 << 7, kServoOnBit = 1 << 8, kAlarmBit = 1 << 9,
                  kTargetBit = 1 << 10, kHomedBit = 1 << 12, kPelBit = 1 << 14, kMelBit = 1 << 15;

} // namespace simtest
