// Control commands for the analog modules: an input channel's signal, wire
// and errors, an output channel's alarm causes, a calibration that stays
// busy.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "analog_module.h"
#include "bench.h"

namespace sim {

namespace {

// Succeeds only if strtod uses up the whole string: "5V" leaves end on 'V' and fails. errno is
// cleared first because strtod sets it on a range error but does not reset it. isfinite turns away
// "inf" and "nan", which strtod accepts. On failure v may already be overwritten.
bool toNumber(const std::string &s, double &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return !errno && !*end && std::isfinite(v);
}

// Base 0 lets the text choose its base, so "0x10" is 16 and "010" is 8. On failure v keeps its old
// value.
bool toWhole(const std::string &s, int64_t lo, int64_t hi, int64_t &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long long x = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end || x < lo || x > hi)
        return false;
    v = x;
    return true;
}

// NODE CHANNEL (args 3 and 4) of a module of the given kind.
std::string channelOf(MotionCard &c, const std::vector<std::string> &a, uint32_t kind, Slave *&s, size_t &ch)
{
    int64_t node = 0, k = 0;
    if (a.size() < 5 || !toWhole(a[3], 1, 12, node) || !toWhole(a[4], 0, 3, k))
        return "NODE must be 1..12 and CHANNEL 0..3";
    // s is set before the kind is checked, so callers may use s and ch only after an empty return.
    s = &c.slaves[static_cast<size_t>(node - 1)];
    if (s->deviceType != kind)
        return "node " + a[3] + " is no " + (kind == kAnalogInModule ? "NL-4AI" : "NL-4AO");
    ch = static_cast<size_t>(k);
    return {};
}

// Same order as AiSource from Constant to Square, because setSignal casts the index found here
// straight to the enum.
const char *const kSignals[] = {"constant", "sine", "ramp", "square"};

// KIND [level V] [amplitude V] [frequency HZ] [noise SIGMA], or wire NODE
// CHANNEL [noise SIGMA]: what is not named starts from 0 (frequency 1 Hz).
std::string setSignal(MotionCard &c, const std::vector<std::string> &a)
{
    Slave *s = nullptr;
    size_t k = 0;
    if (std::string why = channelOf(c, a, kAnalogInModule, s, k); !why.empty())
        return why;
    if (a.size() < 6)
        return "CARD NODE CHANNEL constant|sine|ramp|square [level V] [amplitude V] [frequency HZ] [noise SIGMA], "
               "or CARD NODE CHANNEL wire AO_NODE AO_CHANNEL [noise SIGMA]";
    // Changes go into a copy that is stored at the very end, so a bad setting late in the line
    // leaves the channel as it was. The copy also carries over range, averaging, errors and
    // calibration state.
    AiChannel next = s->analog.in.ch[k];
    next.level = next.amplitude = next.noise = 0;
    next.frequency = 1;
    size_t at = 6;
    if (a[5] == "wire") {
        int64_t node = 0, ch = 0;
        if (a.size() < 8 || !toWhole(a[6], 1, 12, node) || !toWhole(a[7], 0, 3, ch))
            return "wire AO_NODE AO_CHANNEL (node 1..12, channel 0..3)";
        if (c.slaves[static_cast<size_t>(node - 1)].deviceType != kAnalogOutModule)
            return "node " + a[6] + " is no NL-4AO";
        next.source = AiSource::Wire;
        next.wireNode = static_cast<int>(node);
        next.wireChannel = static_cast<int>(ch);
        at = 8;
    } else {
        int kind = 0;
        while (kind < 4 && a[5] != kSignals[kind])
            ++kind;
        if (kind == 4)
            return "the signal is constant, sine, ramp, square or wire";
        next.source = static_cast<AiSource>(kind);
    }
    // Name and value pairs: for "sine level 5 amplitude 2" the size is 10 and at visits 6 and 8. A
    // name given twice keeps its last value.
    for (; at < a.size(); at += 2) {
        double v = 0;
        if (at + 1 >= a.size() || !toNumber(a[at + 1], v))
            return "'" + a[at] + "' needs a number";
        const bool wire = next.source == AiSource::Wire;
        // A known name with a value out of bounds ends in the same error as an unknown name.
        // Frequency 0 is allowed: signalAt then holds the phase at 0, so a square stays at level +
        // amplitude.
        if (a[at] == "noise" && v >= 0 && v <= 100)
            next.noise = v;
        else if (a[at] == "level" && !wire)
            next.level = v;
        else if (a[at] == "amplitude" && !wire)
            next.amplitude = v;
        else if (a[at] == "frequency" && !wire && v >= 0 && v <= 10000)
            next.frequency = v;
        else
            return "unknown setting or value '" + a[at] + " " + a[at + 1] + "'";
    }
    s->analog.in.ch[k] = next;
    return {};
}

// OFFSET GAIN: the converter's errors (a new error needs a new calibration).
std::string setErrors(MotionCard &c, const std::vector<std::string> &a)
{
    Slave *s = nullptr;
    size_t k = 0;
    if (std::string why = channelOf(c, a, kAnalogInModule, s, k); !why.empty())
        return why;
    double offset = 0, gain = 0;
    // A gain below 1 in size keeps the factor 1 + gain in aiReading positive. With offset 0.05 and
    // gain 0.01, an input of 5 is converted as 5 * 1.01 + 0.05 = 5.1.
    if (a.size() != 7 || !toNumber(a[5], offset) || !toNumber(a[6], gain) || std::fabs(gain) >= 1)
        return "CARD NODE CHANNEL OFFSET GAIN (gain a fraction, e.g. 0.01)";
    AiChannel &ch = s->analog.in.ch[k];
    ch.offsetError = offset;
    ch.gainError = gain;
    // aiReading leaves out an error whose step is applied, so without this the new errors would
    // not show.
    ch.zero.applied = ch.full.applied = false;
    return {};
}

std::string aoAlarm(MotionCard &c, const std::vector<std::string> &a)
{
    Slave *s = nullptr;
    size_t k = 0;
    if (std::string why = channelOf(c, a, kAnalogOutModule, s, k); !why.empty())
        return why;
    int64_t code = 0;
    if (a.size() != 6 || !toWhole(a[5], 0, 1023, code))
        return "CARD NODE CHANNEL CODE (CODE 1..1023; 0 removes the cause)";
    AoChannel &ch = s->analog.out.ch[k];
    // Code 0 removes the cause but not an alarm already latched: aoUpdateAlarm only sets alarms,
    // and errorClear ends them.
    ch.faultCause = static_cast<int16_t>(code);
    aoUpdateAlarm(*s, ch);
    return {};
}

std::string aoOpenLoop(MotionCard &c, const std::vector<std::string> &a)
{
    Slave *s = nullptr;
    size_t k = 0;
    if (std::string why = channelOf(c, a, kAnalogOutModule, s, k); !why.empty())
        return why;
    if (a.size() != 6 || (a[5] != "on" && a[5] != "off"))
        return "CARD NODE CHANNEL on|off";
    AoChannel &ch = s->analog.out.ch[k];
    // Raises an alarm at once only if the channel is driving on a current range. Otherwise the
    // flag waits, and a later change of range, enable or gate raises it.
    ch.openLoop = a[5] == "on";
    aoUpdateAlarm(*s, ch);
    return {};
}

std::string aiCalibration(MotionCard &c, const std::vector<std::string> &a)
{
    Slave *s = nullptr;
    size_t k = 0;
    if (std::string why = channelOf(c, a, kAnalogInModule, s, k); !why.empty())
        return why;
    if (a.size() != 6 || (a[5] != "stuck" && a[5] != "ok"))
        return "CARD NODE CHANNEL stuck|ok";
    AiChannel &ch = s->analog.in.ch[k];
    // Matters only to a step that is running, since busy() needs doneAt >= 0. After "ok", the
    // aiSettle loop in analogControl finishes a step whose time has already passed.
    ch.zero.stuck = ch.full.stuck = a[5] == "stuck";
    return {};
}

} // namespace

bool isAnalogCommand(const std::vector<std::string> &a)
{
    if (a.size() < 2)
        return false;
    if (a[0] == "set")
        return a[1] == "ai-signal" || a[1] == "ai-error";
    if (a[0] == "fault")
        return a[1] == "ao-alarm" || a[1] == "ai-cal" || a[1] == "ao-open-loop";
    return false;
}

// Reads a[1] unchecked, so isAnalogCommand has to accept the arguments first.
std::string analogControl(MotionCard &c, const std::vector<std::string> &a, int64_t now)
{
    std::string why;
    if (a[1] == "ai-signal")
        why = setSignal(c, a);
    else if (a[1] == "ai-error")
        why = setErrors(c, a);
    else if (a[1] == "ao-alarm")
        why = aoAlarm(c, a);
    else if (a[1] == "ao-open-loop")
        why = aoOpenLoop(c, a);
    else if (a[1] == "ai-cal")
        why = aiCalibration(c, a);
    else
        why = "unknown command";
    // A calibration that was held busy may have finished meanwhile.
    for (Slave &s : c.slaves)
        for (AiChannel &ch : s.analog.in.ch)
            aiSettle(ch, now);
    return why;
}

} // namespace sim
