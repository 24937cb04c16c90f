// The output ranges of the NL-4AO module, its channel status word, and the
// value an output code stands for in a range.
#pragma once

#include <QString>
#include <cstdint>

namespace panels::modules {

struct AoRange {
    const char *text; // as the range box lists it
    double minimum, span;
    const char *unit;
};

constexpr int kAoRanges = 8;
// Range code i is list entry i ("4: NULL" has no span and a blank unit).
const AoRange &aoRange(int code);
// Codes 2 and 3 sit around 0 V: their mid-scale code is 0 V.
bool aoBipolar(int code);
// Over-range (±10 %) exists only for the voltage ranges 0-3.
bool aoOverRangeAllowed(int code);

// The channel status word: range code in bits 0-2, over-range enabled in
// bit 4, error handling enabled in bit 5, alarm code in bits 6-15.
constexpr uint16_t kAoOverRangeBit = 0x10, kAoErrorHandleBit = 0x20;
int aoRangeBits(uint16_t status);

// What the alarm label shows for a status word: a word with alarm code 0 in
// bits 6-15 is no alarm and shows itself ("0x23"); any other shows its alarm
// code ("0x5", "0x3FF" whatever the range bits below it).
struct AoAlarm {
    bool alarm;
    QString text;
};
AoAlarm aoAlarm(uint16_t status);

// The value of an output code (0-65535) in a range, cut toward zero after
// 4 decimals; over-range widens the range by 10 %.
double aoValue(int range, int64_t code, bool overRange);
QString aoValueText(int range, int64_t code, bool overRange);

// An output code as the module takes it: kept within 0..65535 (a read-back
// code minus an offset can leave that span) and passed as signed 16 bits.
uint16_t aoClamp(int64_t code);
int16_t aoSigned(uint16_t code);

} // namespace panels::modules
