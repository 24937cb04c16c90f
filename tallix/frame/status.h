// The library's return codes and the card registers the frame touches.
#pragma once

#include <cstdint>

namespace tallix {

enum Status : uint16_t {
    kOk = 0,
    kOpenFailed = 1,
    kBadCardNumber = 2,
    kNoDevice = 3,
    kPortReadFailed = 4,
    kPortWriteFailed = 5,
    kReadFailed = 6,
    kWriteFailed = 7,
    kOutOfRange = 14,
    kNoModuleInfo = 15,
};

constexpr unsigned kMaxCards = 16;
constexpr uint8_t kNoCard = 0xFF;

namespace reg {
constexpr uint32_t kIdentity = 0x00;
constexpr uint32_t kTestVersion = 0x04;
constexpr uint32_t kInterruptControl = 0x08;
constexpr uint32_t kInputLow = 0x10;
constexpr uint32_t kOutputLow = 0x18;
constexpr uint32_t kMpgControl = 0x30;
constexpr uint32_t kMpgCounter = 0x34;
constexpr uint32_t Trigger(unsigned ch)
{
    return 0x20 + 4 * ch;
}
constexpr uint32_t CounterControl(unsigned ch)
{
    return 0x40 + 8 * ch;
}
constexpr uint32_t CounterValue(unsigned ch)
{
    return 0x44 + 8 * ch;
}
constexpr uint32_t PwmPeriod(unsigned ch)
{
    return 0x80 + 8 * ch;
}
constexpr uint32_t PwmDutyWatchdog(unsigned ch)
{
    return 0x84 + 8 * ch;
}
constexpr uint32_t kIntEnable = 1u << 31;
constexpr uint32_t kIntStatus = 1u << 30;
// What a write of a trigger register puts in its status bit when it means no
// acknowledgement: the card ignores a 1 there, while writing back a 0 that
// was read would acknowledge a status raised between the read and the write
// with no callback. Only the service thread and close acknowledge.
constexpr uint32_t kIntStatusKept = kIntStatus;
constexpr uint32_t kTriggerCount = 0xFFFF;
constexpr uint32_t kPwmEnable = 3u << 30;
constexpr uint32_t kWatchdogEnable = 1u << 31;
constexpr uint32_t kWatchdogStatus = 1u << 20;
constexpr uint32_t kPwmTicks = 0xFFFFF; // bits 19..0 of both PWM registers
} // namespace reg

} // namespace tallix
