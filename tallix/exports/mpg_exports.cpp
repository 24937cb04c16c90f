// Handwheel and jog: hardware and soft mode, the soft axis count, the pulse
// counter and the select and jog inputs, all in the handwheel control
// register and the counter register.
#include "frame/register_fields.h"

using namespace tallix;

namespace {

constexpr uint32_t kSoftAxes = 0xF;      // bits 3..0
constexpr uint32_t kModeBits = 3u << 8;  // 3 = soft mode
constexpr uint32_t kLowBits = 0x3FF;     // bits 9..0: mode and soft axis count
constexpr uint32_t kEnable = 1u << 27;   // handwheel enable
constexpr uint32_t kClear = 1u << 30;    // counter clear
constexpr uint32_t kRun = 1u << 31;      // counter run
constexpr uint32_t kSoftOn = 0xC000030A; // run, clear, soft mode, 0b1010 into the axis count
constexpr unsigned kMaxSoftAxes = 10;

bool SoftMode(uint32_t control)
{
    return (control & kModeBits) == kModeBits;
}

// Result bit i is register bit top - i, for count inputs.
uint16_t Reversed(uint32_t control, unsigned top, unsigned count)
{
    uint16_t out = 0;
    for (unsigned i = 0; i < count; ++i)
        out |= static_cast<uint16_t>((control >> (top - i) & 1u) << i);
    return out;
}

// Reads the control register once and hands back what pick makes of it.
template <class T, class Pick> uint16_t GetControl(uint8_t cardNo, T *out, Pick pick)
{
    return WithCard(cardNo, out != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgControl, v))
            return rc;
        *out = static_cast<T>(pick(v));
        return kOk;
    });
}

// Both enable operations: read, switch (e 0 or 1 only, writes unreported),
// read again and report that read.
template <class Switch> uint16_t SetMode(uint8_t cardNo, uint16_t e, Switch makeValue)
{
    return WithCard(cardNo, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgControl, v))
            return rc;
        if (e == 0 || e == 1) {
            uint32_t value = makeValue(v);
            if (e == 1)
                (void)WriteRegister(d, reg::kMpgCounter, 0);
            (void)WriteRegister(d, reg::kMpgControl, value);
        }
        return ReadRegister(d, reg::kMpgControl, v);
    });
}

} // namespace

extern "C" {

uint16_t _TALLIX_set_mpg_enable(uint8_t card_no, uint16_t enable)
{
    return SetMode(card_no, enable, [&](uint32_t v) {
        v = (v & ~(kLowBits | kEnable)) | (enable ? kEnable : 0);
        return enable ? v | kRun | kClear : v & ~kRun;
    });
}

uint16_t _TALLIX_set_mpg_soft_enable(uint8_t card_no, uint16_t enable)
{
    return SetMode(card_no, enable, [&](uint32_t v) {
        v = (v & ~kEnable) | (enable ? kEnable : 0);
        return enable ? v | kSoftOn : v & ~(kRun | kLowBits);
    });
}

uint16_t _TALLIX_set_mpg_soft_axes(uint8_t card_no, uint16_t axes)
{
    return WithCard(card_no, axes <= kMaxSoftAxes, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgControl, v))
            return rc;
        v = (v & ~kSoftAxes) | axes;
        return WriteRegister(d, reg::kMpgControl, v == 0 ? 4 : v);
    });
}

// The counter bits are cycled before the read. A failed first read stops
// here: writing back a value never read would change the card.
uint16_t _TALLIX_get_mpg_counter(uint8_t card_no, int32_t *counter)
{
    return WithCard(card_no, counter != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgControl, v))
            return rc;
        (void)WriteRegister(d, reg::kMpgControl, v & ~(kRun | kClear));
        (void)WriteRegister(d, reg::kMpgControl, (v & ~kClear) | kRun);
        uint32_t count = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgCounter, count))
            return rc;
        *counter = static_cast<int32_t>(count);
        return kOk;
    });
}

// Pulses the clear bit; only the first read's status is reported.
uint16_t _TALLIX_clear_mpg_counter(uint8_t card_no)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::kMpgControl, v))
            return rc;
        (void)WriteRegister(d, reg::kMpgControl, v | kClear);
        if (ReadRegister(d, reg::kMpgControl, v) == kOk)
            (void)WriteRegister(d, reg::kMpgControl, v & ~kClear);
        return kOk;
    });
}

uint16_t _TALLIX_get_mpg_enable(uint8_t card_no, uint16_t *enable)
{
    return GetControl(card_no, enable, [](uint32_t v) { return v >> 27 & 1; });
}

uint16_t _TALLIX_get_mpg_soft_enable(uint8_t card_no, uint16_t *enable)
{
    return GetControl(card_no, enable, [](uint32_t v) { return SoftMode(v) ? 1 : 0; });
}

uint16_t _TALLIX_get_mpg_soft_axes(uint8_t card_no, uint16_t *axes)
{
    return GetControl(card_no, axes, [](uint32_t v) { return v & kSoftAxes; });
}

uint16_t _TALLIX_get_mpg_status(uint8_t card_no, uint32_t *status)
{
    return GetControl(card_no, status, [](uint32_t v) { return v; });
}

// In soft mode the six jog inputs are axis-select inputs 4..9.
uint16_t _TALLIX_get_mpg_axis_io_state(uint8_t card_no, uint16_t *state)
{
    return GetControl(card_no, state, [](uint32_t v) { return Reversed(v, 19, SoftMode(v) ? 10 : 4); });
}

uint16_t _TALLIX_get_jog_io_state(uint8_t card_no, uint16_t *state)
{
    return GetControl(card_no, state, [](uint32_t v) { return Reversed(v, 15, 6); });
}

uint16_t _TALLIX_get_mpg_ratio_io_state(uint8_t card_no, uint16_t *state)
{
    return GetControl(card_no, state, [](uint32_t v) { return Reversed(v, 22, 3); });
}

} // extern "C"
