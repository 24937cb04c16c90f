// Digital inputs and outputs: whole ports, single points, the output error
// handle and the trigger counts of the four interrupt inputs.
#include "frame/register_fields.h"

using namespace tallix;

namespace {

constexpr unsigned kPorts = 8, kPoints = 64, kTriggerInputs = 4;
constexpr uint32_t kTriggerCount = 0xFFFF;

// Port p is byte p mod 4 of the low (p < 4) or high register of a pair.
Field PortField(uint32_t lowRegister, uint16_t port)
{
    return {lowRegister + 4u * (port / 4u), 8u * (port % 4u), 0xFF};
}

// Point b is bit b mod 32 of the low (b < 32) or high register of a pair.
Field PointField(uint32_t lowRegister, uint16_t point)
{
    return {lowRegister + 4u * (point / 32u), point % 32u, 1};
}

} // namespace

extern "C" {

uint16_t _TALLIX_set_output_error_handle(uint8_t card_no, uint16_t flag)
{
    return WithLibrary(card_no, [&](Library &lib) -> uint16_t {
        if (flag == 0 || flag == 1)
            lib.OutputErrorHandle[card_no] = flag;
        return kOk;
    });
}

uint16_t _TALLIX_get_output_error_handle(uint8_t card_no, uint16_t *flag)
{
    if (card_no < kMaxCards && !flag)
        return kOutOfRange;
    return WithLibrary(card_no, [&](Library &lib) -> uint16_t {
        *flag = lib.OutputErrorHandle[card_no];
        return kOk;
    });
}

uint16_t _TALLIX_set_output(uint8_t card_no, uint16_t port, uint8_t value)
{
    return SetField(card_no, port < kPorts, PortField(reg::kOutputLow, port), value, WriteStatus::Reported);
}

uint16_t _TALLIX_get_output(uint8_t card_no, uint16_t port, uint8_t *value)
{
    return GetField(card_no, port < kPorts, PortField(reg::kOutputLow, port), value);
}

uint16_t _TALLIX_get_input(uint8_t card_no, uint16_t port, uint8_t *value)
{
    return GetField(card_no, port < kPorts, PortField(reg::kInputLow, port), value);
}

uint16_t _TALLIX_set_single_output(uint8_t card_no, uint16_t point, uint16_t value)
{
    return SetField(card_no, point < kPoints, PointField(reg::kOutputLow, point), value != 0, WriteStatus::Reported);
}

uint16_t _TALLIX_get_single_output(uint8_t card_no, uint16_t point, uint16_t *value)
{
    return GetField(card_no, point < kPoints, PointField(reg::kOutputLow, point), value);
}

uint16_t _TALLIX_get_single_input(uint8_t card_no, uint16_t point, uint16_t *value)
{
    return GetField(card_no, point < kPoints, PointField(reg::kInputLow, point), value);
}

uint16_t _TALLIX_get_input_trigger_count(uint8_t card_no, uint16_t channel, uint16_t *count)
{
    return GetField(card_no, channel < kTriggerInputs, Field{reg::Trigger(channel), 0, kTriggerCount}, count);
}

// The write status is not reported.
uint16_t _TALLIX_reset_input_trigger_count(uint8_t card_no, uint16_t channel)
{
    return SetField(card_no, channel < kTriggerInputs, Field{reg::Trigger(channel), 0, kTriggerCount}, 0,
                    WriteStatus::Ignored, reg::kIntStatusKept);
}

} // extern "C"
