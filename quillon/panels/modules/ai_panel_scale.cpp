/*
 * Looks up a range by its code and turns a raw 16-bit count into volts or milliamps with that
 * range's minimum and span; it also supplies the texts of the panel's lists.
 */
#include "ai_panel_scale.h"

namespace panels::modules::ai {

namespace {

const Range kRanges[] = {
    {"0:-10~10V", -10, 20, "V"}, {"1:0~10V", 0, 10, "V"}, {"2:-5~5V", -5, 10, "V"},
    {"3:0~5V", 0, 5, "V"},       {"4:NULL", 0, 0, "V"},   {"5:0~20mA", 0, 20, "mA"},
};
constexpr int kNull = 4;

} // namespace

const Range &range(int code)
{
    return code >= 0 && code < 6 ? kRanges[code] : kRanges[kNull];
}

QStringList rangeTexts()
{
    QStringList out;
    for (const Range &r : kRanges)
        out << r.text;
    return out;
}

QStringList averageTexts()
{
    return {"0:No avg", "1:2 times", "2:4 times", "3:8 times", "4:16 times", "5:32 times"};
}

QStringList rateTexts()
{
    return {"0 : 200", "1 : 520", "2 : 1040", "3 : 1300", "4 : 2500", "5 : 3100", "6 : 6200"};
}

double value(int16_t raw, int code)
{
    const Range &r = range(code);
    const double u = static_cast<uint16_t>(raw);
    // Count 0 gives the minimum, 65535 the minimum plus span: on code 0, raw -1 is 65535 unsigned
    // and reads 10 V. Code 4 has no span and reads 0.
    return u * r.span / 65535.0 + r.minimum;
}

QColor channelColor(int channel)
{
    static const QColor colours[] = {QColor(255, 0, 0), QColor(255, 255, 48), QColor(0, 192, 0), QColor(0, 128, 255)};
    return colours[channel & 3];
}

} // namespace panels::modules::ai
