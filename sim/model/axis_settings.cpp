// The axis settings a bench file and the control client share (one table, one
// set of checks), and what `cardsim show` tells of an axis.
#include "axis_settings.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace sim {

namespace {

// apply does no checking of its own. A row with noneAllowed false may dereference the optional
// only because applyAxisSetting has refused an empty one before the call.
struct SettingRow {
    const char *key;
    bool noneAllowed;
    double min, max;
    void (*apply)(AxisSettings &, std::optional<double>);
};

// 2^31 - 1, the largest int32 value. The lower bound is its negative, so -2147483648 is refused.
constexpr double kFar = 2147483647.0;

// Rows that accept none copy the optional as it is, the others unwrap it. di loses its three
// lowest bits after the range check: 13 is stored as 8, and 7 as 0.
const SettingRow kSettings[] = {
    {"pulses_per_rev", false, 1, 1e7, [](AxisSettings &s, std::optional<double> v) { s.pulsesPerRev = *v; }},
    {"home", false, -kFar, kFar, [](AxisSettings &s, std::optional<double> v) { s.home = *v; }},
    {"pel", true, -kFar, kFar, [](AxisSettings &s, std::optional<double> v) { s.pel = v; }},
    {"mel", true, -kFar, kFar, [](AxisSettings &s, std::optional<double> v) { s.mel = v; }},
    {"soft_plus", true, -kFar, kFar, [](AxisSettings &s, std::optional<double> v) { s.softPlus = v; }},
    {"soft_minus", true, -kFar, kFar, [](AxisSettings &s, std::optional<double> v) { s.softMinus = v; }},
    {"following_limit", false, 1, kFar, [](AxisSettings &s, std::optional<double> v) { s.followingLimit = *v; }},
    {"di", false, 0, 65535,
     [](AxisSettings &s, std::optional<double> v) { s.diExtra = static_cast<int32_t>(*v) & ~7; }},
};

const SettingRow *row(const std::string &key)
{
    for (const SettingRow &r : kSettings)
        if (key == r.key)
            return &r;
    return nullptr;
}

} // namespace

bool isAxisSetting(const std::string &key)
{
    return row(key) != nullptr;
}

std::string applyAxisSetting(AxisSettings &s, const std::string &key, std::optional<double> v)
{
    const SettingRow *r = row(key);
    if (!r)
        return "unknown axis setting '" + key + "'";
    if (!v && !r->noneAllowed)
        return "'" + key + "' needs a number";
    // NaN compares false with both bounds, so only the isfinite test stops it. The bounds are
    // inclusive, and are cast to integers so that the message reads 1..10000000 without decimals.
    if (v && (!std::isfinite(*v) || *v < r->min || *v > r->max))
        return "'" + key + "' must be a number in " + std::to_string(static_cast<int64_t>(r->min)) + ".." +
               std::to_string(static_cast<int64_t>(r->max));
    r->apply(s, v);
    return {};
}

// Written by hand and not built from kSettings, so a row added there needs its name added here.
const char *axisSettingNames()
{
    return "pulses_per_rev, home, pel|mel|soft_plus|soft_minus (POS or none), following_limit, di";
}

nlohmann::json Axis::describe() const
{
    using nlohmann::json;
    // An unset position becomes null, a set one is rounded: 12.5 gives 13.
    auto opt = [](const std::optional<double> &v) { return v ? json(std::llround(*v)) : json(nullptr); };
    // A braced list becomes a JSON object only while each element is a pair that starts with a
    // string, and an array otherwise. So motion_error and soft_limits come out as two-element
    // arrays, the minus limit first, and pulse_settings as an object.
    return {
        {"pos", std::llround(feedback())},
        {"cmd", std::llround(cmd)},
        {"servo_cmd", std::llround(servoCommand())},
        {"speed_pps", std::llround(fbVel)},
        {"speed_rpm", std::llround(rpm(fbVel))},
        {"torque", std::llround(torque)},
        {"state", motionState()},
        {"mode", static_cast<int>(mode)},
        {"moving", busy()},
        {"svon", svon},
        {"alarm", alarm},
        {"stalled", stalled},
        {"buffer", queue.size()},
        {"target", std::llround(lastTarget)},
        {"status", statusWord()},
        {"control", controlWord()},
        {"di", diWord()},
        {"do", doWord()},
        {"monitor_code", monitorCode},
        {"motion_error", {motionErrorCode, motionErrorCount}},
        {"sync_armed", syncArmed},
        {"home", std::llround(set.home)},
        {"pel", opt(set.pel)},
        {"mel", opt(set.mel)},
        {"soft_limits", {opt(set.softMinus), opt(set.softPlus)}},
        {"pulses_per_rev", std::llround(set.pulsesPerRev)},
        {"pulse_settings",
         {{"pel_polarity", pelPolarity},
          {"mel_polarity", melPolarity},
          {"svon_polarity", svonPolarity},
          {"do2", do2},
          {"ipulser", ipulserMode},
          {"opulser", opulserMode},
          {"homing_ratio", homingRatio},
          {"alm_polarity", almPolarity}}},
    };
}

} // namespace sim
