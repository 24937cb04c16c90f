#include "n750_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace sim {

namespace {

constexpr const char *kSignalNames[] = {"el+", "el-", "org", "ez", "alm", "emg", "sd", "inp", "di", "ltc"};

// The logic setting of each signal: routine and argument.
struct LogicOf {
    const char *routine;
    size_t arg;
};
constexpr LogicOf kLogic[] = {{"set_ell", 0}, {"set_ell", 0}, {"set_org", 0}, {"set_ez", 0}, {"set_alm", 0},
                              {"set_emg", 0}, {"set_sd", 1},  {"set_inp", 1}, {nullptr, 0},  {"set_ltc_logic", 0}};

constexpr double kAlarmTdec = 0.1; // an ALM set to decelerate, or an active SD, stops in this time

} // namespace

const char *n750SignalName(N750Signal s)
{
    return kSignalNames[static_cast<size_t>(s)];
}

int16_t N750Axis::logic(const char *routine, size_t arg) const
{
    auto it = settings.find(routine);
    if (it == settings.end() || it->second.size() <= arg)
        return 0;
    return static_cast<int16_t>(it->second[arg]);
}

bool N750Axis::active(N750Signal s) const
{
    const double x = enc;
    bool on = forced[static_cast<size_t>(s)];
    switch (s) {
    case N750Signal::ElPlus:
        on = on || x >= pel;
        break;
    case N750Signal::ElMinus:
        on = on || x <= mel;
        break;
    case N750Signal::Org:
        on = on || std::fabs(x - org) <= orgWidth;
        break;
    case N750Signal::Ez:
        on = on || (pulsesPerTurn > 0 && std::fabs(x - std::round(x / pulsesPerTurn) * pulsesPerTurn) < 0.5);
        break;
    default:
        break;
    }
    const LogicOf &l = kLogic[static_cast<size_t>(s)];
    return l.routine && logic(l.routine, l.arg) == 1 ? !on : on;
}

uint16_t N750Axis::statusWord() const
{
    auto bit = [](bool on, int b) { return on ? static_cast<uint16_t>(1u << b) : uint16_t{0}; };
    return static_cast<uint16_t>(
        bit(true, kRdy) | bit(active(N750Signal::Alm), kAlm) | bit(active(N750Signal::ElPlus), kElPlus) |
        bit(active(N750Signal::ElMinus), kElMinus) | bit(active(N750Signal::Org), kOrg) | bit(minusDir, kDir) |
        bit(active(N750Signal::Emg), kEmg) | bit(true, k24V) | bit(active(N750Signal::Ez), kEz) | bit(true, k5V) |
        bit(active(N750Signal::Ltc), kLtc) | bit(active(N750Signal::Sd), kSd) | bit(active(N750Signal::Inp), kInp) |
        bit(svon, kSvon) | bit(logic("set_erc_on") != 0, kErc) | bit(logic("set_ralm") != 0, kRalm));
}

double N750Axis::sdTdec() const
{
    auto it = settings.find("set_sd_time");
    return it != settings.end() && !it->second.empty() && it->second[0] > 0 ? it->second[0] : kAlarmTdec;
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

int16_t N750Card::checkAxes(const int *list, int n) const
{
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0 || list[i] > 3)
            return 11; // the axis number error of the second card
        for (int j = 0; j < i; ++j)
            if (list[j] == list[i])
                return kN750AxisCorrelation;
        if (moving(list[i]))
            return kN750MotionBusy;
        const N750Axis &a = axes[static_cast<size_t>(list[i])];
        if (a.active(N750Signal::Alm) || a.active(N750Signal::Emg))
            return kN750IoAlarm;
    }
    return 0;
}

void N750Card::start(const int *list, int n, const Path &path, const Profile &prof, bool homing)
{
    std::deque<N750Move::Segment> segs;
    segs.push_back({path, prof});
    startSegments(list, n, std::move(segs), homing);
}

void N750Card::startSegments(const int *list, int n, std::deque<N750Move::Segment> segs, bool homing)
{
    N750Move m;
    m.n = n;
    for (int i = 0; i < n; ++i)
        m.axes[static_cast<size_t>(i)] = list[i];
    const Path &last = segs.back().path;
    for (int i = 0; i < n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(list[i])];
        a.target = last.endless() ? a.cmd : last.end()[static_cast<size_t>(i)];
    }
    m.segments = std::move(segs);
    m.homing = homing;
    moves.push_back(std::move(m));
}

N750Move *N750Card::moveOf(int axis)
{
    for (N750Move &m : moves)
        for (int i = 0; i < m.n; ++i)
            if (m.axes[static_cast<size_t>(i)] == axis)
                return &m;
    return nullptr;
}

bool N750Card::moving(int axis) const
{
    return const_cast<N750Card *>(this)->moveOf(axis) != nullptr;
}

void N750Card::stop(int axis, double tdec)
{
    N750Move *m = moveOf(axis);
    if (!m)
        return;
    if (tdec <= 0) {
        stopNow(axis);
        return;
    }
    N750Move::Segment &seg = m->segments.front();
    double s = 0, v = 0;
    int phase = 0;
    seg.prof.at(m->t, s, v, phase);
    seg.s0 += s;
    seg.prof = rampDown(v, tdec);
    seg.toEnd = false;
    m->t = 0;
    m->segments.resize(1);
    for (int i = 0; i < m->n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(m->axes[static_cast<size_t>(i)])];
        a.target = seg.path.at(seg.s0 + seg.prof.distance())[static_cast<size_t>(i)];
    }
}

void N750Card::stopNow(int axis)
{
    N750Move *m = moveOf(axis);
    if (!m)
        return;
    for (int i = 0; i < m->n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(m->axes[static_cast<size_t>(i)])];
        a.speed = 0;
        a.target = a.cmd;
    }
    moves.erase(moves.begin() + (m - moves.data()));
}

int16_t N750Card::doneCode(int axis) const
{
    const N750Axis &a = axes[static_cast<size_t>(axis)];
    const N750Move *m = const_cast<N750Card *>(this)->moveOf(axis);
    if (!m)
        return std::fabs(a.cmd - a.enc) < 0.5 ? kDoneAtRest : kDoneDecel; // the encoder still settles
    if (m->homing)
        return kDoneHoming;
    double s = 0, v = 0;
    int phase = 0;
    m->segments.front().prof.at(m->t, s, v, phase);
    return phase == 1 ? kDoneAccel : phase == 3 ? kDoneDecel : kDoneCruise;
}

bool N750Card::idle() const
{
    if (!moves.empty())
        return false;
    for (const N750Axis &a : axes)
        if (a.cmd != a.enc || a.speed != 0 || a.active(N750Signal::Ltc) != a.ltcWas)
            return false;
    return true;
}

void N750Card::cycle(double dt)
{
    // An active EMG on any axis stops every axis of the card at once.
    for (const N750Axis &a : axes)
        if (a.active(N750Signal::Emg)) {
            while (!moves.empty())
                stopNow(moves.front().axes[0]);
            break;
        }
    for (size_t k = 0; k < moves.size();) {
        N750Move &m = moves[k];
        N750Move::Segment &seg = m.segments.front();
        m.t += dt;
        double s = 0, v = 0;
        int phase = 0;
        seg.prof.at(m.t, s, v, phase);
        const bool done = !seg.prof.endless && m.t >= seg.prof.duration();
        const Point3 p = done && seg.toEnd ? seg.path.end() : seg.path.at(seg.s0 + (done ? seg.prof.distance() : s));
        bool hitLimit = false, alarm = false, alarmSlow = false, slowDown = false;
        double slowTdec = kAlarmTdec;
        for (int i = 0; i < m.n; ++i) {
            N750Axis &a = axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])];
            const double d = p[static_cast<size_t>(i)] - a.cmd;
            a.speed = std::round(std::fabs(d) / dt); // whole pulses per second, as the card counts them
            if (d != 0)
                a.minusDir = d < 0;
            a.cmd = p[static_cast<size_t>(i)];
            hitLimit = hitLimit || (d > 0 && a.active(N750Signal::ElPlus)) || (d < 0 && a.active(N750Signal::ElMinus));
            if (a.active(N750Signal::Alm)) {
                alarm = true;
                alarmSlow = alarmSlow || a.logic("set_alm", 1) == 1;
            }
            if (a.logic("set_sd", 0) != 0 && a.active(N750Signal::Sd)) {
                slowDown = true;
                slowTdec = a.sdTdec();
            }
        }
        const int lead = m.axes[0];
        if (hitLimit || (alarm && !alarmSlow)) {
            stopNow(lead);
            continue;
        }
        if (done) {
            m.segments.pop_front();
            m.t = 0;
            if (m.segments.empty()) {
                for (int i = 0; i < m.n; ++i)
                    axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])].speed = 0;
                events[static_cast<size_t>(lead)] |= static_cast<uint16_t>(m.homing ? 0x11 : 0x01);
                moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
        } else if ((alarm || slowDown) && m.stopTdec == 0) {
            m.stopTdec = alarm ? kAlarmTdec : slowTdec;
            stop(lead, m.stopTdec);
        }
        ++k;
    }
    // The encoder follows the command with a first-order lag and settles on it at rest.
    for (size_t i = 0; i < axes.size(); ++i) {
        N750Axis &a = axes[i];
        a.enc += (a.cmd - a.enc) * (a.lagS > 0 ? 1 - std::exp(-dt / a.lagS) : 1);
        if (!moving(static_cast<int>(i))) {
            a.speed = 0;
            if (std::fabs(a.cmd - a.enc) < 0.5)
                a.enc = a.cmd;
        }
        for (N750Compare &c : compare)
            if (static_cast<size_t>(c.source) == i)
                c.pass(static_cast<int64_t>(a.feedback()));
        // The latch captures the feedback counter on the input's active edge.
        const bool ltc = a.active(N750Signal::Ltc);
        if (ltc && !a.ltcWas)
            a.ltcPos = a.feedback();
        a.ltcWas = ltc;
    }
}

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

} // namespace

void N750Compare::pass(int64_t now)
{
    if (now == last)
        return;
    // The positions crossed: moving up, those after last up to now; moving
    // down, those before last down to now.
    const int64_t lo = now > last ? last + 1 : now;
    const int64_t hi = now > last ? now : last - 1;
    last = now;
    if (!enable)
        return;
    if (mode == Table) {
        while (next < table.size() && table[next] >= lo && table[next] <= hi) {
            ++next;
            ++triggers;
        }
        return;
    }
    if (mode == None || step == 0 || points <= 0)
        return;
    // Grid points k with lo <= start + k * step <= hi, counted without visiting them.
    int64_t kmin = 0, kmax = 0;
    if (step > 0) {
        kmin = ceilDiv(lo - start, step);
        kmax = floorDiv(hi - start, step);
    } else {
        kmin = ceilDiv(hi - start, step);
        kmax = floorDiv(lo - start, step);
    }
    kmin = std::max<int64_t>(kmin, 0);
    kmax = std::min<int64_t>(kmax, points - 1);
    if (kmax >= kmin)
        triggers += kmax - kmin + 1;
}

nlohmann::json N750Compare::describe() const
{
    static constexpr const char *kModes[] = {"none", "count", "table", "high_speed", "level"};
    return {{"enabled", enable != 0},
            {"source", source},
            {"output", output},
            {"width", width},
            {"gpio", gpio},
            {"mode", kModes[mode]},
            {"start", start},
            {"step", step},
            {"points", mode == Table ? static_cast<int64_t>(table.size()) : points},
            {"triggers", triggers}};
}

nlohmann::json N750Card::describeCompare() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const N750Compare &c : compare)
        list.push_back(c.describe());
    return list;
}

nlohmann::json N750Card::describe() const
{
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < axes.size(); ++i) {
        const N750Axis &a = axes[i];
        nlohmann::json signals = nlohmann::json::array();
        for (size_t s = 0; s < static_cast<size_t>(N750Signal::Count); ++s)
            if (a.active(static_cast<N750Signal>(s)))
                signals.push_back(kSignalNames[s]);
        nlohmann::json settings = nlohmann::json::object();
        for (const auto &[name, values] : a.settings)
            settings[name] = values;
        char word[8];
        std::snprintf(word, sizeof word, "%04X", a.statusWord());
        list.push_back({{"axis", i},
                        {"command", std::llround(a.command())},
                        {"feedback", a.feedback()},
                        {"target", a.target + a.cmdOffset},
                        {"speed", a.speed},
                        {"motion_done", doneCode(static_cast<int>(i))},
                        {"servo", a.svon},
                        {"dio_input", a.dioInput()},
                        {"latched", a.ltcPos},
                        {"io_status", word},
                        {"active", signals},
                        {"pel", a.pel},
                        {"mel", a.mel},
                        {"org", a.org},
                        {"pulses_per_turn", a.pulsesPerTurn},
                        {"a_move_source", a.aMoveSource},
                        {"settings", settings}});
    }
    return list;
}

} // namespace sim
