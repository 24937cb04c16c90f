// The J904 card's register offsets and fields, as the card model uses them.
#pragma once

#include <cstdint>

namespace sim::j904::regs {

constexpr uint32_t kIdentity = 0x00, kTestVersion = 0x04, kInputLow = 0x10, kInputHigh = 0x14;
constexpr uint32_t kOutputLow = 0x18, kOutputHigh = 0x1C;
constexpr uint32_t kTrigger0 = 0x20, kMpgControl = 0x30, kMpgCounter = 0x34, kCounter0 = 0x40, kPwm0 = 0x80;

// Trigger registers.
constexpr uint32_t kIntEnable = 1u << 31, kIntStatus = 1u << 30, kTriggerCount = 0xFFFF;
// Handwheel control.
constexpr uint32_t kMpgInputs = 0x007FFC00; // bits 22..10 are the card's inputs
constexpr uint32_t kMpgEnable = 1u << 27, kMpgClear = 1u << 30, kMpgRun = 1u << 31;
// Counter control.
constexpr uint32_t kPulseWidth = 0xFF, kUnderflowShift = 8, kOverflowShift = 16;
constexpr uint32_t kCounterTimes = 0x00FFFF00; // overflow and underflow times
constexpr uint32_t kOutputModeShift = 24, kPulseInverse = 1u << 27, kPulseEnable = 1u << 28, kCountDown = 1u << 29;
constexpr uint32_t kCounterReset = 1u << 31, kTimesReset = 1u << 30;
// PWM period and duty/watchdog.
constexpr uint32_t kTicks = 0xFFFFF, kPwmOn = 1u << 30, kPwmEnableBits = 3u << 30;
constexpr uint32_t kWatchdogStatus = 1u << 20, kWatchdogEnable = 1u << 31, kWatchdogTimeShift = 21;
constexpr uint32_t kTicksPerUs = 50; // the PWM clock is 50 MHz

constexpr uint32_t counterControl(int k)
{
    return kCounter0 + 8u * static_cast<uint32_t>(k);
}
constexpr uint32_t counterValue(int k)
{
    return counterControl(k) + 4;
}
constexpr uint32_t pwmPeriod(int k)
{
    return kPwm0 + 8u * static_cast<uint32_t>(k);
}
constexpr uint32_t pwmDuty(int k)
{
    return pwmPeriod(k) + 4;
}

} // namespace sim::j904::regs
