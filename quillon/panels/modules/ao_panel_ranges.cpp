/*
 * Translates range codes, status words and output codes into units, alarms and display values, and
 * fits codes into 16 bits.
 */
#include "ao_panel_ranges.h"

#include <algorithm>
#include <cstdlib>

#include "ui/numtext.h"

namespace panels::modules {

namespace {

// The position in the table is the range code.
const AoRange kRanges[kAoRanges] = {
    {"0: 0 ~ 5V", 0, 5, "V"},       {"1: 0 ~ 10V", 0, 10, "V"},   {"2: -5 ~ 5V", -5, 10, "V"},
    {"3: -10 ~ 10V", -10, 20, "V"}, {"4: NULL", 0, 0, " "},       {"5: 4 ~ 20mA", 4, 16, "mA"},
    {"6: 0 ~ 20mA", 0, 20, "mA"},   {"7: 0 ~ 24mA", 0, 24, "mA"},
};

} // namespace

const AoRange &aoRange(int code)
{
    // A code outside the table takes the nearest entry: -1 gives entry 0.
    return kRanges[std::clamp(code, 0, kAoRanges - 1)];
}

bool aoBipolar(int code)
{
    return code == 2 || code == 3;
}

bool aoOverRangeAllowed(int code)
{
    return code >= 0 && code <= 3;
}

int aoRangeBits(uint16_t status)
{
    // The low three bits: 0x4B gives 3.
    return status % 8;
}

AoAlarm aoAlarm(uint16_t status)
{
    // With no bit set from bit 6 up there is no alarm, and the whole status is shown instead.
    const int code = status >> 6;
    if (code == 0)
        return {false, "0x" + ui::hex(status, 16)};
    return {true, "0x" + ui::hex(code, 16)};
}

double aoValue(int range, int64_t code, bool overRange)
{
    const AoRange &r = aoRange(range);
    const double c = static_cast<double>(code);
    // Over-range stretches minimum and span by a tenth: -10 ~ 10V becomes -11 to 11 V.
    const double v = overRange ? 1.1 * r.minimum + c * r.span * 1.1 / 65535 : r.minimum + c * r.span / 65535;
    return ui::truncTo(v, 4);
}

QString aoValueText(int range, int64_t code, bool overRange)
{
    return ui::plain(aoValue(range, code, overRange));
}

uint16_t aoClamp(int64_t code)
{
    return static_cast<uint16_t>(std::clamp<int64_t>(code, 0, 65535));
}

int16_t aoSigned(uint16_t code)
{
    return static_cast<int16_t>(code);
}

} // namespace panels::modules
