// One second-card axis's connector: the input signals through their logic
// settings, the configuration values as the card acts on them, the feedback
// counter, the alarm latch, the latch capture and the I/O status word.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "n750_card.h"

namespace sim {

namespace {

constexpr const char *kSignalNames[] = {"el+", "el-", "org", "ez", "alm", "emg", "sd", "inp", "di", "ltc"};

// The logic setting that inverts a signal (1 inverts; other values do not).
int16_t logicOf(const N750Config &c, N750Signal s)
{
    switch (s) {
    case N750Signal::ElPlus:
    case N750Signal::ElMinus:
        return c.elLogic;
    case N750Signal::Org:
        return c.orgLogic;
    case N750Signal::Ez:
        return c.ezLogic;
    case N750Signal::Alm:
        return c.almLogic;
    case N750Signal::Emg:
        return c.emgInverse;
    case N750Signal::Sd:
        return c.sdLogic;
    case N750Signal::Inp:
        return c.inpLogic;
    default:
        return 0;
    }
}

constexpr double kDefaultSdTdec = 0.1; // an SD without an SD time slows down in this time

} // namespace

const char *n750SignalName(N750Signal s)
{
    return kSignalNames[static_cast<size_t>(s)];
}

double n750PulseRate(int width, bool fast)
{
    // 6553500 pulses/s divided by 4 (fast) or 64 and by the width step + 1.
    return 6553500.0 / ((fast ? 4.0 : 64.0) * (std::max(width, 0) + 1));
}

int64_t n750ErcUs(int code)
{
    // 4 -> 128 us, 8 -> 148 us ... 128 -> 748 us, 255 -> 1.38 ms: 108 us plus 5 us a step.
    return code >= 1 && code <= 255 ? 108 + 5 * code : 0;
}

int16_t N750Axis::logic(const char *routine, size_t arg) const
{
    auto it = settings.find(routine);
    if (it == settings.end() || it->second.size() <= arg)
        return 0;
    return static_cast<int16_t>(it->second[arg]);
}

double N750Axis::fbScale() const
{
    if (cfg.feedbackSource != 0)
        return 1; // the card's own output pulses
    const double mult = cfg.inputMode == 1 ? 2 : cfg.inputMode == 2 ? 4 : 1;
    return cfg.moveRatio * mult * (cfg.inputInverse ? -1 : 1);
}

double N750Axis::machineAt(double v, int frame) const
{
    if (frame != 1)
        return v - cmdOffset;
    return fbAnchor + (v - encOffset - fbBase) / fbScale();
}

void N750Axis::configure(const std::string &routine, const std::vector<double> &v)
{
    auto arg = [&](size_t k) { return k < v.size() ? v[k] : 0.0; };
    auto i16 = [&](size_t k) { return static_cast<int16_t>(arg(k)); };
    // A setting of the feedback counter changes how it counts from now on, not what it reads.
    const double reading = rawFeedback();
    bool counting = false;
    auto rebase = [&] { counting = true; };
    const std::string &r = routine;
    if (r == "set_alm") {
        cfg.almLogic = i16(0);
        cfg.almMode = i16(1);
    } else if (r == "set_inp") {
        cfg.inpEnable = i16(0);
        cfg.inpLogic = i16(1);
    } else if (r == "set_ell") {
        cfg.elLogic = i16(0);
    } else if (r == "set_org") {
        cfg.orgLogic = i16(0);
    } else if (r == "set_ez") {
        cfg.ezLogic = i16(0);
    } else if (r == "set_ltc_logic") {
        cfg.ltcEdge = i16(0);
    } else if (r == "set_ltc_src") {
        cfg.ltcSource = i16(0);
    } else if (r == "set_erc") {
        cfg.ercCode = i16(0);
    } else if (r == "set_erc_on") {
        cfg.ercOn = i16(0);
    } else if (r == "set_sd") {
        cfg.sdEnable = i16(0);
        cfg.sdLogic = i16(1);
        cfg.sdMode = i16(2);
    } else if (r == "set_sd_time") {
        cfg.sdTime = arg(0);
    } else if (r == "set_emg") {
        cfg.emgInverse = i16(0);
    } else if (r == "set_ralm") {
        cfg.ralm = i16(0);
        if (cfg.ralm && !active(N750Signal::Alm))
            almLatched = false;
    } else if (r == "set_dio_output") {
        cfg.dout = i16(0);
    } else if (r == "set_pls_outwidth") {
        cfg.outWidth = i16(0);
    } else if (r == "set_pls_outfastmode") {
        cfg.outFast = i16(0);
    } else if (r == "set_feedback_src") {
        rebase();
        cfg.feedbackSource = i16(0);
    } else if (r == "set_pls_iptmode") {
        rebase();
        cfg.inputMode = i16(0);
        cfg.inputInverse = i16(1);
    } else if (r == "set_move_ratio") {
        if (arg(0) > 0 && std::isfinite(arg(0))) { // a ratio of 0 or below cannot count: kept as it was
            rebase();
            cfg.moveRatio = arg(0);
        }
    } else if (r == "set_gear" || r == "set_electronic_cam") {
        // Numerator, denominator, on: a pair that is not positive leaves the gear as it was.
        if (arg(2) == 0)
            cfg.gear = 1;
        else if (arg(0) > 0 && arg(1) > 0 && std::isfinite(arg(0) / arg(1)))
            cfg.gear = arg(0) / arg(1);
    }
    if (counting) {
        fbBase = reading;
        fbAnchor = counted();
    }
}

bool N750Axis::atSwitch(N750Signal s, double x) const
{
    switch (s) {
    case N750Signal::ElPlus:
        return x >= pel;
    case N750Signal::ElMinus:
        return x <= mel;
    case N750Signal::Org:
        return std::fabs(x - org) <= orgWidth;
    case N750Signal::Ez:
        return pulsesPerTurn > 0 && std::fabs(x - std::round(x / pulsesPerTurn) * pulsesPerTurn) < 0.5;
    default:
        return false;
    }
}

bool N750Axis::active(N750Signal s) const
{
    const bool on = forced[static_cast<size_t>(s)] || atSwitch(s, enc);
    return logicOf(cfg, s) == 1 ? !on : on;
}

bool N750Axis::activeApartFromSwitch(N750Signal s) const
{
    return active(s) && (logicOf(cfg, s) == 1 || forced[static_cast<size_t>(s)]);
}

N750Signal N750Axis::latchSource() const
{
    switch (cfg.ltcSource) {
    case 0:
        return N750Signal::Di;
    case 1:
        return N750Signal::Ez;
    case 2:
        return N750Signal::Org;
    case 3:
        return N750Signal::ElMinus;
    default:
        return N750Signal::Count; // none: only the bench's latch line
    }
}

bool N750Axis::latchLine() const
{
    // The bench's `ltc` input drives the latch line whatever the source.
    if (forced[static_cast<size_t>(N750Signal::Ltc)])
        return true;
    const N750Signal s = latchSource();
    if (s == N750Signal::Di)
        return dioInput();
    return s != N750Signal::Count && active(s);
}

uint16_t N750Axis::statusWord(int64_t nowUs) const
{
    auto bit = [](bool on, int b) { return on ? static_cast<uint16_t>(1u << b) : uint16_t{0}; };
    return static_cast<uint16_t>(
        bit(true, kRdy) | bit(alarmed(), kAlm) | bit(active(N750Signal::ElPlus), kElPlus) |
        bit(active(N750Signal::ElMinus), kElMinus) | bit(active(N750Signal::Org), kOrg) | bit(minusDir, kDir) |
        bit(active(N750Signal::Emg), kEmg) | bit(true, k24V) | bit(active(N750Signal::Ez), kEz) | bit(true, k5V) |
        bit(latchLine(), kLtc) | bit(active(N750Signal::Sd), kSd) | bit(active(N750Signal::Inp), kInp) |
        bit(svon, kSvon) | bit(cfg.ercOn != 0 || nowUs < ercUntilUs, kErc) | bit(cfg.ralm != 0, kRalm));
}

double N750Axis::sdTdec() const
{
    return cfg.sdTime > 0 ? cfg.sdTime : kDefaultSdTdec;
}

std::string N750Axis::set(const std::string &what, const std::string &value)
{
    // "org on" asserts the signal, "org 1500" moves the switch.
    for (size_t s = 0; s < static_cast<size_t>(N750Signal::Count); ++s) {
        if (what == kSignalNames[s] && (value == "on" || value == "off")) {
            forced[s] = value == "on";
            return {};
        }
    }
    char *end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !std::isfinite(v))
        return "VALUE must be a number";
    if (what == "pel")
        pel = v;
    else if (what == "mel")
        mel = v;
    else if (what == "org")
        org = v;
    else if (what == "pulses_per_turn" && v > 0)
        pulsesPerTurn = v;
    else
        return "unknown signal or field '" + what + "'";
    return {};
}

namespace {

// Where the encoder, moving from e0 to e1, last entered (enter) or left a
// switch's zone [lo, hi] in this cycle; NAN when it did not.
double crossing(double e0, double e1, double lo, double hi, bool enter)
{
    if (e1 > e0) {
        const double at = enter ? lo : hi;
        return (enter ? (e0 < at && at <= e1) : (e0 <= at && at < e1)) ? at : NAN;
    }
    if (e1 < e0) {
        const double at = enter ? hi : lo;
        return (enter ? (e1 <= at && at < e0) : (e1 < at && at <= e0)) ? at : NAN;
    }
    return NAN;
}

} // namespace

void N750Axis::sense(double e0, double f0)
{
    // An alarm latches; RALM clears it once the input is off.
    if (active(N750Signal::Alm))
        almLatched = true;
    else if (almLatched && cfg.ralm)
        almLatched = false;

    // The latch: the chosen edge of the latch line captures the feedback
    // counter. A switch the encoder passes inside one cycle is found where it
    // lies, so a fast move misses no index pulse.
    const bool line = latchLine();
    const bool rising = cfg.ltcEdge != 1;
    const N750Signal src = latchSource();
    double at = NAN;
    if ((src == N750Signal::Ez || src == N750Signal::Org || src == N750Signal::ElMinus) &&
        !forced[static_cast<size_t>(N750Signal::Ltc)] && !forced[static_cast<size_t>(src)]) {
        // The line rises where the card starts to see the switch: entering its
        // zone, or leaving it under an inverting logic.
        const bool enter = rising == (logicOf(cfg, src) != 1);
        if (src == N750Signal::Ez && pulsesPerTurn > 0) {
            const double k = enc > e0 ? std::floor(enc / pulsesPerTurn) : std::ceil(enc / pulsesPerTurn);
            const double x = k * pulsesPerTurn;
            at = crossing(e0, enc, x, x, enter);
        } else if (src == N750Signal::Org) {
            at = crossing(e0, enc, org - orgWidth, org + orgWidth, enter);
        } else if (src == N750Signal::ElMinus) {
            at = crossing(e0, enc, -INFINITY, mel, enter);
        }
    }
    if (!std::isnan(at)) {
        const double f1 = rawFeedback();
        ltcPos = std::round(f0 + (f1 - f0) * (at - e0) / (enc - e0)) + encOffset;
    } else if (line != ltcWas && line == rising) {
        ltcPos = feedback();
    }
    ltcWas = line;
}

} // namespace sim
