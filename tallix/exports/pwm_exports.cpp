// PWM channels and their watchdogs: the period register, the duty and
// watchdog register, and the frequency and duty the library remembers.
#include "frame/register_fields.h"

using namespace tallix;

namespace {

// WithCard gets channel < kChannels as its argument check, so a channel of 4 or more is refused
// with kOutOfRange before the register offset computed from it is used. The count must match
// pwmChannelDuty in CardServiceRecord, which is indexed with the same channel.
constexpr unsigned kChannels = 4;
constexpr uint32_t kClockHz = 50000000;
// The lowest frequency keeps the period inside the 20-bit tick field: 50000000 / 100 is 500000
// ticks, and the field holds at most 1048575. A limit below 48 Hz would no longer fit. Duty counts
// in thousandths, and 1023 is the largest value of the ten-bit watchdog time.
constexpr uint32_t kMinHz = 100, kMaxHz = 1000, kMaxDuty = 1000, kMaxWatchdogTime = 1023;

// The register is shared: bits 19..0 hold the high time in ticks, bit 20 the watchdog status, bits
// 30..21 the watchdog time and bit 31 the watchdog enable.
Field WatchdogField(uint16_t ch, unsigned shift, uint32_t mask)
{
    return {reg::PwmDutyWatchdog(ch), shift, mask};
}

// Replaces the tick field of a PWM register; a failed read or write returns
// its status.
uint16_t WriteTicks(const CDeviceObject &d, uint32_t offset, uint32_t ticks)
{
    uint32_t v = 0;
    if (uint16_t rc = ReadRegister(d, offset, v))
        return rc;
    // Only bits 19..0 change, so the PWM enable bits of one register and the watchdog bits of the
    // other survive.
    return WriteRegister(d, offset, (v & ~reg::kPwmTicks) | (ticks & reg::kPwmTicks));
}

} // namespace

extern "C" {

uint16_t _TALLIX_Set_PWM_Enable(uint8_t card_no, uint16_t channel, uint16_t enable)
{
    // Both enable bits are written together, and a value other than 1 switches the channel off.
    // The getter looks at bit 30 alone.
    return SetField(card_no, channel < kChannels, Field{reg::PwmPeriod(channel), 30, 3}, enable == 1 ? 3 : 0,
                    WriteStatus::Ignored);
}

uint16_t _TALLIX_Get_PWM_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable)
{
    return GetField(card_no, channel < kChannels, Field{reg::PwmPeriod(channel), 30, 1}, enable);
}

// The high time keeps this channel's own duty.
uint16_t _TALLIX_Set_PWM_Frequency(uint8_t card_no, uint16_t channel, uint32_t frequency)
{
    // Frequency 0 fails this check, so the division below never sees it.
    bool ok = channel < kChannels && frequency >= kMinHz && frequency <= kMaxHz;
    return WithCard(card_no, ok, [&](const CDeviceObject &d) -> uint16_t {
        CardServiceRecord &r = RecordOf(card_no);
        uint32_t period = kClockHz / frequency;
        r.pwmFrequency = frequency;
        // At 200 Hz the period is 250000 ticks, and a remembered duty of 250 gives a high time of
        // 62500.
        uint32_t high = static_cast<uint32_t>(uint64_t(period) * r.pwmChannelDuty[channel] / 1000);
        // The high time goes first; if that fails, the period register is not touched.
        if (uint16_t rc = WriteTicks(d, reg::PwmDutyWatchdog(channel), high))
            return rc;
        return WriteTicks(d, reg::PwmPeriod(channel), period);
    });
}

uint16_t _TALLIX_Set_PWM_Duty_Value(uint8_t card_no, uint16_t channel, uint32_t duty)
{
    return WithCard(card_no, channel < kChannels && duty <= kMaxDuty, [&](const CDeviceObject &d) -> uint16_t {
        CardServiceRecord &r = RecordOf(card_no);
        r.pwmDuty = duty;
        r.pwmChannelDuty[channel] = duty;
        uint32_t period = 0;
        if (uint16_t rc = ReadRegister(d, reg::PwmPeriod(channel), period))
            return rc;
        // The period comes from the card, with the enable bits masked off. With 50000 ticks and a
        // duty of 300 the high time is 15000.
        uint32_t high = static_cast<uint32_t>(uint64_t(duty) * (period & reg::kPwmTicks) / 1000);
        // A failed read is reported, but a failed write still ends in kOk.
        if (uint16_t rc = WriteTicks(d, reg::PwmDutyWatchdog(channel), high); rc == kReadFailed)
            return rc;
        return kOk;
    });
}

// The card's last frequency and duty, whichever channel they were set on.
uint16_t _TALLIX_Get_PWM_Frequency(uint8_t card_no, uint16_t channel, uint32_t *frequency)
{
    return WithCard(card_no, channel < kChannels && frequency, [&](const CDeviceObject &d) -> uint16_t {
        *frequency = RecordOf(card_no).pwmFrequency;
        // The value read is dropped; the read only supplies the returned status.
        uint32_t v = 0;
        return ReadRegister(d, reg::PwmPeriod(channel), v);
    });
}

uint16_t _TALLIX_Get_PWM_Duty_Value(uint8_t card_no, uint16_t channel, uint32_t *duty)
{
    return WithCard(card_no, channel < kChannels && duty, [&](const CDeviceObject &d) -> uint16_t {
        *duty = RecordOf(card_no).pwmDuty;
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::PwmPeriod(channel), v))
            return rc;
        return ReadRegister(d, reg::PwmDutyWatchdog(channel), v);
    });
}

uint16_t _TALLIX_set_watchdog_Enable(uint8_t card_no, uint16_t channel, uint16_t enable)
{
    return SetField(card_no, channel < kChannels, WatchdogField(channel, 31, 1), enable == 1, WriteStatus::Ignored);
}

uint16_t _TALLIX_get_watchdog_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable)
{
    return GetField(card_no, channel < kChannels, WatchdogField(channel, 31, 1), enable);
}

uint16_t _TALLIX_set_watchdog_Time(uint8_t card_no, uint16_t channel, uint32_t time)
{
    // The limit equals the field's mask, so no accepted time is cut.
    return SetField(card_no, channel < kChannels && time <= kMaxWatchdogTime, WatchdogField(channel, 21, 0x3FF), time,
                    WriteStatus::Reported);
}

uint16_t _TALLIX_get_watchdog_Time(uint8_t card_no, uint16_t channel, uint32_t *time)
{
    return GetField(card_no, channel < kChannels, WatchdogField(channel, 21, 0x3FF), time);
}

uint16_t _TALLIX_set_watchdog_clear(uint8_t card_no, uint16_t channel)
{
    // Clearing means writing 0 to bit 20; the time, enable and high time go back as read.
    return SetField(card_no, channel < kChannels, WatchdogField(channel, 20, 1), 0, WriteStatus::Reported);
}

uint16_t _TALLIX_get_watchdog_status(uint8_t card_no, uint16_t channel, uint16_t *status)
{
    return GetField(card_no, channel < kChannels, WatchdogField(channel, 20, 1), status);
}

} // extern "C"
