// Counters and their pulse outputs: the fields of each channel's control
// register, its value register, and the two pulsed resets.
#include "frame/register_fields.h"

using namespace tallix;

namespace {

constexpr unsigned kChannels = 8;

// ch is not checked here; callers pass the channel test to SetField or GetField next to the field.
Field ControlField(uint16_t ch, unsigned shift, uint32_t mask)
{
    return {reg::CounterControl(ch), shift, mask};
}

// A flag field takes 0 or 1; anything else writes 0.
uint32_t Flag(uint16_t v)
{
    return v <= 1 ? v : 0;
}

// Pulses one control bit 0 -> 1 -> 0; only the first read's status counts.
uint16_t PulseBit(uint16_t cardNo, uint16_t ch, uint32_t bit)
{
    // The channel test goes to WithCard together with the card number, ahead of the register work
    // in the lambda.
    return WithCard(cardNo, ch < kChannels, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, reg::CounterControl(ch), v))
            return rc;
        (void)WriteRegister(d, reg::CounterControl(ch), v & ~bit);
        // The bit was written as 0 above, so the first pass makes a rising edge even if it was
        // already set; the second clears it again. Each pass reads the register afresh to carry
        // the other bits over. With bit 31 and a register that reads back as written, 0x80000005
        // goes 0x00000005, 0x80000005, 0x00000005.
        for (bool set : {true, false}) {
            if (ReadRegister(d, reg::CounterControl(ch), v) != kOk)
                break;
            (void)WriteRegister(d, reg::CounterControl(ch), set ? v | bit : v & ~bit);
        }
        return kOk;
    });
}

} // namespace

extern "C" {

uint16_t _TALLIX_Set_Counter_Mode(uint8_t card_no, uint16_t channel, uint16_t mode)
{
    // Mode is bit 29, and a mode of 2 or more writes 0. This setter asks for the write status to
    // be reported; the other field setters here pass Ignored.
    return SetField(card_no, channel < kChannels, ControlField(channel, 29, 1), Flag(mode), WriteStatus::Reported);
}

uint16_t _TALLIX_Get_Counter_Mode(uint8_t card_no, uint16_t channel, uint16_t *mode)
{
    return GetField(card_no, channel < kChannels, ControlField(channel, 29, 1), mode, OnFailure::ZeroOut);
}

uint16_t _TALLIX_Get_Counter_Value(uint8_t card_no, uint16_t channel, uint32_t *value)
{
    // The value fills its own register, so the field is all 32 bits with no shift.
    return GetField(card_no, channel < kChannels, Field{reg::CounterValue(channel), 0, 0xFFFFFFFF}, value,
                    OnFailure::ZeroOut);
}

uint16_t _TALLIX_Reset_Counter_Value(uint16_t card_no, uint16_t channel)
{
    // Bit 31 resets the count; bit 30 of the same register, used further down, resets the trigger
    // times.
    return PulseBit(card_no, channel, 1u << 31);
}

uint16_t _TALLIX_Get_Overflow_Times(uint8_t card_no, uint16_t channel, uint16_t *times)
{
    // Overflows are bits 23..16 and underflows bits 15..8 of the control register: 0x00050300
    // reads as 5 overflows and 3 underflows.
    return GetField(card_no, channel < kChannels, ControlField(channel, 16, 0xFF), times);
}

uint16_t _TALLIX_Get_Underflow_Times(uint8_t card_no, uint16_t channel, uint16_t *times)
{
    return GetField(card_no, channel < kChannels, ControlField(channel, 8, 0xFF), times);
}

uint16_t _TALLIX_Reset_Counter_Trigger_Times(uint16_t card_no, uint16_t channel)
{
    return PulseBit(card_no, channel, 1u << 30);
}

uint16_t _TALLIX_Set_Output_Mode(uint8_t card_no, uint16_t channel, uint16_t mode)
{
    // A mode above 3 writes 0 instead of being cut to two bits: 5 gives 0, not 1.
    return SetField(card_no, channel < kChannels, ControlField(channel, 24, 3), mode <= 3 ? mode : 0,
                    WriteStatus::Ignored);
}

uint16_t _TALLIX_Get_Output_Mode(uint8_t card_no, uint16_t channel, uint16_t *mode)
{
    return GetField(card_no, channel < kChannels, ControlField(channel, 24, 3), mode);
}

uint16_t _TALLIX_Set_Output_Enable(uint8_t card_no, uint16_t channel, uint16_t enable)
{
    return SetField(card_no, channel < kChannels, ControlField(channel, 28, 1), Flag(enable), WriteStatus::Ignored);
}

uint16_t _TALLIX_Get_Output_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable)
{
    return GetField(card_no, channel < kChannels, ControlField(channel, 28, 1), enable);
}

uint16_t _TALLIX_Set_Output_Pulse_Width(uint8_t card_no, uint16_t channel, uint16_t width)
{
    // A width outside 1..255 fails the same test as a bad channel, whereas the mode and flag
    // setters turn a bad value into 0. The width sits in bits 7..0.
    return SetField(card_no, channel < kChannels && width >= 1 && width <= 255, ControlField(channel, 0, 0xFF), width,
                    WriteStatus::Ignored);
}

uint16_t _TALLIX_Get_Output_Pulse_Width(uint8_t card_no, uint16_t channel, uint16_t *width)
{
    // Only the channel is tested, so a register whose low byte is 0 reads as width 0, which the
    // setter would not accept.
    return GetField(card_no, channel < kChannels, ControlField(channel, 0, 0xFF), width);
}

uint16_t _TALLIX_Set_Output_Pulse_Inverse(uint8_t card_no, uint16_t channel, uint16_t inverse)
{
    return SetField(card_no, channel < kChannels, ControlField(channel, 27, 1), Flag(inverse), WriteStatus::Ignored);
}

uint16_t _TALLIX_Get_Output_Pulse_Inverse(uint8_t card_no, uint16_t channel, uint16_t *inverse)
{
    return GetField(card_no, channel < kChannels, ControlField(channel, 27, 1), inverse);
}

} // extern "C"
