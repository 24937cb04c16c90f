// The analog modules in bench files and in `cardsim show`.
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "analog_module.h"
#include "bench.h"

using nlohmann::json;

namespace sim {

namespace {

// A number written as a JSON number, a boolean or a "0x..." string.
double number(const json &j, const char *key, double def, const std::string &where)
{
    auto it = j.find(key);
    // Only an absent key takes the default; a key that is present with null or a list falls
    // through to the throw.
    if (it == j.end())
        return def;
    if (it->is_number())
        return it->get<double>();
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        char *end = nullptr;
        // A leading 0x selects base 16, so "0x10" gives 16, while "2.5" goes through strtod.
        const double v = s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0
                             ? static_cast<double>(std::strtoll(s.c_str(), &end, 16))
                             : std::strtod(s.c_str(), &end);
        // The end pointer must have reached the terminator, which rejects trailing text as in
        // "12abc". The finiteness test rejects "inf" and "nan", which strtod accepts.
        if (!s.empty() && end && !*end && std::isfinite(v))
            return v;
    }
    throw std::runtime_error(where + ": '" + key + "' is not a number");
}

// Builds on number, so booleans and numeric strings work here too: true gives 1 and "0x10" gives
// 16. The value passes through a double, which holds whole numbers exactly up to 2^53, so bounds
// should stay within that.
int64_t integer(const json &j, const char *key, int64_t def, int64_t lo, int64_t hi, const std::string &where)
{
    const double v = number(j, key, static_cast<double>(def), where);
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. A fraction such as 2.5 differs from its floor and is refused, not rounded.
    if (v != std::floor(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi))
        throw std::runtime_error(where + ": '" + key + "' must be a whole number " + std::to_string(lo) + ".." +
                                 std::to_string(hi));
    return static_cast<int64_t>(v);
}

// The readers fall back to defaults for absent keys, so a misspelt key would otherwise go
// unnoticed. Calling this first also guarantees them an object.
void onlyKeys(const json &j, std::initializer_list<const char *> keys, const std::string &where)
{
    if (!j.is_object())
        throw std::runtime_error(where + ": expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char *k : keys)
            known = known || it.key() == k;
        if (!known)
            throw std::runtime_error(where + ": unknown key '" + it.key() + "'");
    }
}

// The order must match the AiSource values, since entries are converted to and from that enum by
// position. "wire" has to stay last, because the signal search stops before it.
const char *const kSources[] = {"constant", "sine", "ramp", "square", "wire"};

// Settings without a key get the defaults given here, not the channel's earlier values. The source
// is the exception: with neither wired_to nor signal it stays as it was.
void readInput(const json &j, AiChannel &c, const std::string &where)
{
    onlyKeys(j,
             {"signal", "level", "amplitude", "frequency", "noise", "wired_to", "ao_channel", "range", "average",
              "enabled", "offset_error", "gain_error"},
             where);
    if (j.contains("wired_to")) {
        if (j.contains("signal"))
            throw std::runtime_error(where + ": a channel is either wired_to an output or has a signal");
        c.source = AiSource::Wire;
        // Nodes count from 1 and output channels from 0. Whether the node really is an output
        // module is left to analogCheckWires, as the slave it names may not have been read yet.
        c.wireNode = static_cast<int>(integer(j, "wired_to", 0, 1, 12, where));
        c.wireChannel = static_cast<int>(integer(j, "ao_channel", 0, 0, 3, where));
    } else if (j.contains("signal")) {
        const std::string s = j["signal"].is_string() ? j["signal"].get<std::string>() : "";
        int k = 0;
        // Searches the first four names only, so "wire" is no valid signal and a wire has to be
        // given through wired_to. For "ramp" the loop stops at k = 2, which is then cast to the
        // source.
        while (k < 4 && s != kSources[k])
            ++k;
        if (k == 4)
            throw std::runtime_error(where + ": signal must be constant, sine, ramp or square");
        c.source = static_cast<AiSource>(k);
    } else if (j.contains("ao_channel")) {
        throw std::runtime_error(where + ": ao_channel needs wired_to");
    }
    c.level = number(j, "level", 0, where);
    c.amplitude = number(j, "amplitude", 0, where);
    c.frequency = number(j, "frequency", 1, where);
    c.noise = number(j, "noise", 0, where);
    if (c.frequency < 0 || c.frequency > 10000)
        throw std::runtime_error(where + ": frequency must be 0..10000 Hz");
    if (c.noise < 0 || c.noise > 100)
        throw std::runtime_error(where + ": noise must be 0..100");
    c.range = static_cast<int16_t>(integer(j, "range", 0, 0, 5, where));
    c.average = static_cast<int16_t>(integer(j, "average", 0, 0, 5, where));
    c.enabled = integer(j, "enabled", 1, 0, 1, where) != 0;
    c.offsetError = number(j, "offset_error", 0, where);
    c.gainError = number(j, "gain_error", 0, where);
    if (std::fabs(c.gainError) >= 1)
        throw std::runtime_error(where + ": gain_error must lie between -1 and 1");
}

void readOutput(const json &j, AoChannel &c, const std::string &where)
{
    onlyKeys(j, {"range", "code", "offset", "enabled", "over_range", "error_handle", "open_loop"}, where);
    c.range = static_cast<int16_t>(integer(j, "range", 3, 0, 7, where));
    // The code may be written signed or unsigned, and the cast keeps the low 16 bits: -1 is stored
    // as 65535 and -32768 as 32768.
    c.code = static_cast<uint16_t>(integer(j, "code", 0, -32768, 65535, where));
    c.offset = static_cast<int16_t>(integer(j, "offset", 0, -32768, 32767, where));
    c.enabled = integer(j, "enabled", 1, 0, 1, where) != 0;
    c.overRange = integer(j, "over_range", 0, 0, 1, where) != 0;
    c.errorHandle = integer(j, "error_handle", 0, 0, 1, where) != 0;
    c.openLoop = integer(j, "open_loop", 0, 0, 1, where) != 0;
    // Depends on two keys, so it comes after both are read; leaving out range gives 3, which still
    // permits over_range.
    if (c.overRange && c.range > 3)
        throw std::runtime_error(where + ": over_range only on ranges 0..3");
}

// A wire shows its node and channel, so node 3, channel 1 reads "wire 3.1"; other sources show
// their signal name.
std::string sourceText(const AiChannel &c)
{
    if (c.source == AiSource::Wire)
        return "wire " + std::to_string(c.wireNode) + "." + std::to_string(c.wireChannel);
    return kSources[static_cast<int>(c.source)];
}

} // namespace

// The slave's deviceType must be set before this call, as it decides which keys are accepted and
// which reader handles the channels. List entries map to channels by position, and channels past
// the end of a shorter list are not touched.
void analogReadSlave(const json &j, Slave &s, const std::string &where)
{
    const bool in = s.deviceType == kAnalogInModule, out = s.deviceType == kAnalogOutModule;
    if (!in && (j.contains("noise_seed") || j.contains("conversion_time")))
        throw std::runtime_error(where + ": noise_seed and conversion_time belong to an NL-4AI");
    if (!j.contains("channels"))
        return;
    if (!in && !out)
        throw std::runtime_error(where + ": only an analog module has channels");
    const json &chs = j["channels"];
    if (!chs.is_array() || chs.size() > 4)
        throw std::runtime_error(where + ": channels must be a list of at most 4");
    if (in) {
        // The upper limit is 2^53, up to which the double inside integer represents each whole
        // number exactly.
        s.analog.in.seed = static_cast<uint64_t>(integer(j, "noise_seed", 1, 0, int64_t{1} << 53, where));
        s.analog.in.conversionTime = static_cast<int16_t>(integer(j, "conversion_time", 0, 0, 6, where));
    }
    for (size_t k = 0; k < chs.size(); ++k) {
        const std::string at = where + ".channels[" + std::to_string(k) + "]";
        if (in)
            readInput(chs[k], s.analog.in.ch[k], at);
        else
            readOutput(chs[k], s.analog.out.ch[k], at);
    }
}

// Call this once the card's slaves all have their types, because a wire may point at a node that
// comes later in the list. Index n is reported as node n + 1, matching the numbering of wired_to.
void analogCheckWires(const MotionCard &c, const std::string &where)
{
    for (size_t n = 0; n < c.slaves.size(); ++n) {
        const Slave &s = c.slaves[n];
        if (s.deviceType != kAnalogInModule)
            continue;
        for (const AiChannel &ch : s.analog.in.ch)
            if (ch.source == AiSource::Wire &&
                c.slaves[static_cast<size_t>(ch.wireNode - 1)].deviceType != kAnalogOutModule)
                throw std::runtime_error(where + ": node " + std::to_string(n + 1) + " is wired to node " +
                                         std::to_string(ch.wireNode) + ", which is no NL-4AO");
    }
}

// Adds the module's settings and its state at time now to the slave object; node counts from 1.
void analogDescribe(const MotionCard &c, int node, int64_t now, json &slave)
{
    const Slave &s = c.slaves[static_cast<size_t>(node - 1)];
    json chs = json::array();
    if (s.deviceType == kAnalogInModule) {
        for (size_t k = 0; k < 4; ++k) {
            // A copy is settled to the present, so describing a card does not change its channel.
            AiChannel ch = s.analog.in.ch[k];
            aiSettle(ch, now);
            const uint16_t raw = aiReading(c, s, static_cast<int>(k), now);
            // The range's lower end m and its span scale the raw reading: raw 0 gives m and raw
            // 65535 gives m + span. With m = -10 and span = 20, full scale is 10.
            const auto [m, span] = aiRange(ch.range);
            auto cal = [&](const CalibrationStep &st) {
                // Busy is tested first, so an earlier applied calibration does not show while a
                // step is running, and "stuck" appears just for a step that is still busy.
                return st.busy(now) ? (st.stuck ? "stuck" : "busy") : st.applied ? "done" : "none";
            };
            json j = {{"range", ch.range},
                      {"average", ch.average},
                      {"enabled", ch.enabled},
                      {"input", sourceText(ch)},
                      {"raw", raw},
                      {"value", m + raw * span / 65535},
                      {"noise", ch.noise},
                      {"offset_error", ch.offsetError},
                      {"gain_error", ch.gainError},
                      {"zero_calibration", cal(ch.zero)},
                      {"full_calibration", cal(ch.full)}};
            // Parameters that do not apply to the source are left out: a wire has no level of its
            // own, and a constant shows its level but no amplitude or frequency.
            if (ch.source != AiSource::Wire && ch.source != AiSource::Constant) {
                j["amplitude"] = ch.amplitude;
                j["frequency"] = ch.frequency;
            }
            if (ch.source != AiSource::Wire)
                j["level"] = ch.level;
            chs.push_back(j);
        }
        slave["conversion_time"] = s.analog.in.conversionTime;
        slave["noise_seed"] = s.analog.in.seed;
    } else if (s.deviceType == kAnalogOutModule) {
        for (size_t k = 0; k < 4; ++k) {
            const AoChannel &ch = s.analog.out.ch[k];
            chs.push_back({{"range", ch.range},
                           {"code", ch.code},
                           {"offset", ch.offset},
                           {"read_back", aoReadBack(ch)},
                           {"enabled", ch.enabled},
                           {"over_range", ch.overRange},
                           {"error_handle", ch.errorHandle},
                           {"status_word", aoStatusWord(ch)},
                           {"alarm", ch.alarm},
                           {"alarm_cause", ch.faultCause},
                           {"open_loop", ch.openLoop},
                           {"level", aoLevel(s, static_cast<int>(k))}});
        }
        slave["output_active"] = s.analog.out.active;
    } else {
        // Other device types leave the slave object as it was, without a channels key.
        return;
    }
    slave["channels"] = chs;
}

json pidDescribe(const PidTable &t)
{
    json out = json::array();
    // Entries come out in the table's own order. A value group appears only if its set flag is on,
    // so one with no flag on still yields an object with just its pid number.
    for (const auto &[n, p] : t) {
        json j = {{"pid", n}};
        if (p.daSet)
            j["da_value"] = p.daValue;
        if (p.paramsSet) {
            // Names pair with p.params by position, so both must keep the same order, and params
            // may not outgrow the nine names.
            const char *names[] = {"gain_p",      "gain_i",      "gain_d",       "integral_max", "integral_min",
                                   "command_max", "command_min", "feedback_max", "feedback_min"};
            for (size_t k = 0; k < p.params.size(); ++k)
                j[names[k]] = p.params[k];
            j["cycle_time"] = p.cycleTime;
        }
        if (p.sourceSet)
            j["source_target"] = p.source;
        out.push_back(j);
    }
    return out;
}

} // namespace sim
