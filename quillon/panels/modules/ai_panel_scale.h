// The NL-4AI's lists and the scaling of its readings: range, averaging and
// conversion-rate codes with their texts, the channel colours, and the
// trend's scale steps.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace panels::modules::ai {

struct Range {
    const char *text;
    double minimum, span;
    const char *unit;
};

// Range codes 0-5 in list order; an unknown code reads as "4:NULL".
const Range &range(int code);
QStringList rangeTexts();
QStringList averageTexts();
QStringList rateTexts();

// The value of a raw reading on a range: the 16 bits taken unsigned.
double value(int16_t raw, int code);

QColor channelColor(int channel);

// The column (ms) and row (V or mA) steps of the trend.
constexpr std::array<int, 5> kColumnSteps{50, 100, 200, 500, 1000};
constexpr std::array<double, 5> kRowSteps{0.2, 0.5, 1, 2, 5};

// Samples per trend for a column scale.
constexpr int samplesFor(int msPerColumn)
{
    return 4 * msPerColumn;
}

} // namespace panels::modules::ai
