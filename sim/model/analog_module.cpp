// The analog modules' physics: output levels, the wire between modules,
// input signals with seeded noise, averaging over the conversion rate and
// the calibration that removes a channel's offset and gain errors.
#include "analog_module.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bench.h"

namespace sim {

namespace {

constexpr std::array<std::pair<double, double>, 6> kAiRanges{{{-10, 20}, {0, 10}, {-5, 10}, {0, 5}, {0, 0}, {0, 20}}};
constexpr std::array<std::pair<double, double>, 8> kAoRanges{
    {{0, 5}, {0, 10}, {-5, 10}, {-10, 20}, {0, 0}, {4, 16}, {0, 20}, {0, 24}}};
constexpr std::array<double, 7> kAiRates{200, 520, 1040, 1300, 2500, 3100, 6200};
// How many level changes a channel keeps: enough to cover the longest
// averaging window (32 samples at 200 per second) at any realistic rate of
// writes from a panel.
constexpr size_t kHistory = 256;

// A counter-based generator: the same seed, channel and sample index give
// the same number, whatever was read before.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double unit(uint64_t x)
{
    return (static_cast<double>(x >> 11) + 0.5) / 9007199254740992.0; // (0, 1)
}

// A standard normal sample (Box-Muller).
double gauss(uint64_t seed, int node, int channel, int64_t k)
{
    const uint64_t base = mix(seed ^ mix(static_cast<uint64_t>(node * 4 + channel)) ^ mix(static_cast<uint64_t>(k)));
    const double u1 = unit(mix(base)), u2 = unit(mix(base ^ 0x5851F42D4C957F2DULL));
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

bool currentRange(int code)
{
    return code >= 5;
}

// An output channel's level given its state, without the module's gate.
double channelLevel(const AoChannel &c)
{
    if (c.range < 0 || c.range > 7 || c.range == 4)
        return 0;
    const auto [m, s] = kAoRanges[static_cast<size_t>(c.range)];
    const double code = aoReadBack(c);
    const double widen = c.overRange && c.range <= 3 ? 1.1 : 1.0;
    return widen * m + code * s * widen / 65535;
}

// What a wire from an output channel carries at model time t.
double wireLevel(const MotionCard &card, const AiChannel &in, int64_t t)
{
    if (in.wireNode < 1 || in.wireNode > 12 || in.wireChannel < 0 || in.wireChannel > 3)
        return 0;
    const Slave &src = card.slaves[static_cast<size_t>(in.wireNode - 1)];
    if (src.deviceType != kAnalogOutModule)
        return 0;
    const AoChannel &o = src.analog.out.ch[static_cast<size_t>(in.wireChannel)];
    // Before the last change: what the channel drove then.
    if (!o.history.empty() && t < o.history.back().first) {
        auto it = std::upper_bound(o.history.begin(), o.history.end(), t,
                                   [](int64_t v, const std::pair<int64_t, double> &h) { return v < h.first; });
        return it == o.history.begin() ? 0 : std::prev(it)->second;
    }
    return aoLevel(src, in.wireChannel);
}

double signalAt(const MotionCard &card, const AiChannel &c, int64_t tUs)
{
    const double t = static_cast<double>(tUs) / 1e6;
    const double phase = c.frequency > 0 ? t * c.frequency - std::floor(t * c.frequency) : 0;
    switch (c.source) {
    case AiSource::Constant:
        return c.level;
    case AiSource::Sine:
        return c.level + c.amplitude * std::sin(2 * std::numbers::pi * phase);
    case AiSource::Ramp:
        return c.level - c.amplitude + 2 * c.amplitude * phase;
    case AiSource::Square:
        return c.level + (phase < 0.5 ? c.amplitude : -c.amplitude);
    case AiSource::Wire:
        return wireLevel(card, c, tUs);
    }
    return 0;
}

} // namespace

std::pair<double, double> aiRange(int code)
{
    return code >= 0 && code <= 5 ? kAiRanges[static_cast<size_t>(code)] : std::pair<double, double>{0, 0};
}

std::pair<double, double> aoRange(int code)
{
    return code >= 0 && code <= 7 ? kAoRanges[static_cast<size_t>(code)] : std::pair<double, double>{0, 0};
}

double aiRate(int code)
{
    return kAiRates[static_cast<size_t>(std::clamp(code, 0, 6))];
}

uint16_t aiRawOf(double v, int range)
{
    const auto [m, s] = aiRange(range);
    if (s <= 0 || !std::isfinite(v))
        return 0;
    const double raw = std::round((v - m) / s * 65535);
    return static_cast<uint16_t>(std::clamp(raw, 0.0, 65535.0));
}

uint16_t aoReadBack(const AoChannel &c)
{
    return static_cast<uint16_t>(std::clamp(static_cast<int32_t>(c.code) + c.offset, 0, 65535));
}

uint16_t aoStatusWord(const AoChannel &c)
{
    return static_cast<uint16_t>((c.range & 0x7) | (c.overRange ? 0x10 : 0) | (c.errorHandle ? 0x20 : 0) |
                                 ((c.alarm & 0x3FF) << 6));
}

double aoLevel(const Slave &s, int channel)
{
    const AoChannel &c = s.analog.out.ch[static_cast<size_t>(channel)];
    if (!s.analog.out.active || !c.enabled)
        return 0;
    // Off the ring a channel with error handling holds its level; one
    // without falls to 0.
    if (!s.present && !c.errorHandle)
        return 0;
    return channelLevel(c);
}

void aoUpdateAlarm(const Slave &s, AoChannel &c)
{
    const bool driving = s.analog.out.active && c.enabled;
    int16_t cause = c.faultCause;
    if (!cause && c.openLoop && currentRange(c.range) && driving)
        cause = kOpenLoopAlarm;
    if (cause)
        c.alarm = cause;
}

void aoRecordLevel(Slave &s, int channel, int64_t now)
{
    AoChannel &c = s.analog.out.ch[static_cast<size_t>(channel)];
    const double v = aoLevel(s, channel);
    if (!c.history.empty() && c.history.back().second == v)
        return;
    if (!c.history.empty() && c.history.back().first == now)
        c.history.back().second = v;
    else
        c.history.emplace_back(now, v);
    while (c.history.size() > kHistory)
        c.history.pop_front();
}

void aiSettle(AiChannel &c, int64_t now)
{
    for (CalibrationStep *st : {&c.zero, &c.full}) {
        if (st->doneAt >= 0 && !st->busy(now)) {
            st->doneAt = -1;
            st->applied = true;
        }
    }
}

uint16_t aiReading(const MotionCard &card, const Slave &s, int channel, int64_t now)
{
    const AiModule &m = s.analog.in;
    AiChannel c = m.ch[static_cast<size_t>(channel)];
    if (!c.enabled)
        return 0;
    aiSettle(c, now);
    const double rate = aiRate(m.conversionTime);
    const int64_t last = static_cast<int64_t>(std::floor(static_cast<double>(now) * rate / 1e6));
    const int n = 1 << std::clamp<int>(c.average, 0, 5);
    const int node = static_cast<int>(&s - card.slaves.data()) + 1;
    double sum = 0;
    for (int64_t k = last - n + 1; k <= last; ++k) {
        const auto t = static_cast<int64_t>(std::llround(static_cast<double>(k) * 1e6 / rate));
        double v = signalAt(card, c, t);
        if (c.noise > 0)
            v += c.noise * gauss(m.seed, node, channel, k);
        sum += v;
    }
    double v = sum / n;
    // The converter's own errors, less what calibration has measured.
    v = v * (1 + (c.full.applied ? 0 : c.gainError)) + (c.zero.applied ? 0 : c.offsetError);
    return aiRawOf(v, c.range);
}

} // namespace sim
