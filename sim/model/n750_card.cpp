// The second card's moves in model time: starts, stops, homing and its searches,
// the motion cycle with what the signals do to a running move, and the
// position compare channels.
#include "n750_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace sim {

namespace {

// Index pulses come every `ppt` pulses: the next one from `from` in direction dir.
double nextIndex(double from, double dir, double ppt)
{
    // A pulse count of 0 or below would divide by zero, so it counts as 1.
    ppt = ppt > 0 ? ppt : 1;
    // The result lies strictly beyond from, even when from is itself an index: with ppt 1000, 1000
    // gives 2000 upwards and 0 downwards, and 1500 gives 2000 and 1000.
    const double k = dir > 0 ? std::floor(from / ppt) + 1 : std::ceil(from / ppt) - 1;
    return k * ppt;
}

N750Move::Segment lineSegment(double from, double to, double str, double max, double tacc, N750Signal seek)
{
    const Path p = Path::line({from, 0, 0}, {to, 0, 0});
    return {p, trapezoid(p.length(), str, max, tacc, tacc, false), 0, true, seek};
}

} // namespace

// Goes through the list in order and returns the code of the first entry that fails, or 0 when the
// axes may start together.
int16_t N750Card::checkAxes(const int *list, int n) const
{
    for (int i = 0; i < n; ++i) {
        // The range test has to come first, because the entry is used as an index into axes
        // further down.
        if (list[i] < 0 || list[i] > 3)
            return 11; // the axis number error of the second card
        for (int j = 0; j < i; ++j)
            if (list[j] == list[i])
                return kN750AxisCorrelation;
        if (moving(list[i]))
            return kN750MotionBusy;
        const N750Axis &a = axes[static_cast<size_t>(list[i])];
        if (a.alarmed() || a.active(N750Signal::Emg))
            return kN750IoAlarm;
    }
    return 0;
}

void N750Card::start(const int *list, int n, const Path &path, const Profile &prof, double tdec)
{
    std::deque<N750Move::Segment> segs;
    segs.push_back({path, prof});
    startSegments(list, n, std::move(segs), false);
    // startSegments has just appended this move, so back() is the one to complete.
    N750Move &m = moves.back();
    m.strVel = prof.n > 0 ? prof.ramps[0].v0 : 0;
    m.tdec = tdec;
    // Card moves run in command units: each axis moves its gear times as far.
    for (int i = 0; i < n; ++i)
        m.gear[static_cast<size_t>(i)] = axes[static_cast<size_t>(list[i])].cfg.gear;
    // Needs the gears filled in above. It replaces the targets startSegments took from the path
    // end without gearing.
    const Point3 end = m.machine(path.end());
    for (int i = 0; i < n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(list[i])];
        a.target = path.endless() ? a.cmd : end[static_cast<size_t>(i)];
    }
}

// segs must hold at least one segment, since its front and back are read without a check.
void N750Card::startSegments(const int *list, int n, std::deque<N750Move::Segment> segs, bool homing)
{
    N750Move m;
    m.n = n;
    for (int i = 0; i < n; ++i)
        m.axes[static_cast<size_t>(i)] = list[i];
    // last refers into segs, so the targets are worked out before segs is moved into the new move.
    const Path &last = segs.back().path;
    m.anchor = segs.front().path.at(0);
    for (int i = 0; i < n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(list[i])];
        a.target = last.endless() ? a.cmd : last.end()[static_cast<size_t>(i)];
    }
    m.segments = std::move(segs);
    m.homing = homing;
    moves.push_back(std::move(m));
}

void N750Card::startHoming(int axis, int mode, double offset, double str, double max, double tacc)
{
    N750Axis &a = axes[static_cast<size_t>(axis)];
    const double cap = a.pulseCap();
    str = std::min(str, cap);
    max = std::min(max, cap);
    // Seven modes form a group: 0 seeks ORG, 1 ORG and then an index, 2 a limit, 3 a limit and
    // then an index, higher ones the index alone. Within a group the direction alternates,
    // starting with minus. Mode 9 gives group 8 / 7 = 1 and, as 8 % 7 = 1 is odd, the plus
    // direction.
    const int group = (mode - 1) / 7;
    const double dir = (mode - 1) % 7 % 2 == 0 ? -1 : 1;
    const double limit = dir > 0 ? a.pel : a.mel;
    const N750Signal seek = group <= 1   ? N750Signal::Org
                            : group <= 3 ? (dir > 0 ? N750Signal::ElPlus : N750Signal::ElMinus)
                                         : N750Signal::Ez;
    double sw = group <= 1 ? a.org : group <= 3 ? limit : nextIndex(a.cmd, dir, a.pulsesPerTurn);
    // These groups end on the first index past the switch: ORG at 1500 with 1000 pulses per turn
    // and the plus direction gives 2000.
    if (group == 1 || group == 3)
        sw = nextIndex(sw, dir, a.pulsesPerTurn);
    std::deque<N750Move::Segment> segs;
    double at = a.cmd;
    // Appends a run from the planned position and moves that position on; a run of no length is
    // left out.
    auto go = [&](double to, N750Signal looking) {
        if (to == at)
            return;
        segs.push_back(lineSegment(at, to, str, max, tacc, looking));
        at = to;
    };
    // A switch behind the search direction is found after the limit ahead.
    if ((sw - at) * dir < 0)
        go(limit, seek);
    // From 0 in the plus direction with ORG at -500, the run to the limit comes first and this one
    // leads back to -500.
    go(sw, seek);
    go(sw + offset, N750Signal::Count);
    // startSegments cannot take an empty list, so an axis already in place with no offset still
    // gets one step.
    if (segs.empty())
        go(at + dir, N750Signal::Count); // already there: a single step marks the search
    startSegments(&axis, 1, std::move(segs), true);
    // The search's values are kept in the move so that homeRest can plan again when the signal
    // comes early.
    N750Move &m = moves.back();
    m.homeGroup = group;
    m.homeDir = dir;
    m.homeOffset = offset;
    m.homeStr = str;
    m.homeMax = max;
    m.homeTacc = tacc;
    m.strVel = str;
    m.tdec = tacc;
}

// Plans what is left of a homing once its signal is seen at from: the run to the next index if
// wanted, then the offset. From 1200 upwards with 1000 pulses per turn and offset 50 it gives 1200
// to 2000 and 2000 to 2050. The result is empty when neither is needed, which the caller must
// handle.
std::deque<N750Move::Segment> N750Card::homeRest(const N750Move &m, const N750Axis &a, double from,
                                                 bool seekIndex) const
{
    std::deque<N750Move::Segment> segs;
    double at = from;
    if (seekIndex) {
        const double to = nextIndex(from, m.homeDir, a.pulsesPerTurn);
        segs.push_back(lineSegment(at, to, m.homeStr, m.homeMax, m.homeTacc, N750Signal::Ez));
        at = to;
    }
    if (m.homeOffset != 0)
        segs.push_back(lineSegment(at, at + m.homeOffset, m.homeStr, m.homeMax, m.homeTacc, N750Signal::Count));
    return segs;
}

// The pointer leads into moves, so it is stale once a move is added or erased.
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
    // moveOf changes nothing, so casting const away just lets both share one search.
    return const_cast<N750Card *>(this)->moveOf(axis) != nullptr;
}

void N750Card::stop(int axis, double tdec)
{
    N750Move *m = moveOf(axis);
    if (!m || m->holding)
        return; // a move waiting for INP has nothing left to slow down
    if (tdec <= 0) {
        stopNow(axis);
        return;
    }
    N750Move::Segment &seg = m->segments.front();
    double s = 0, v = 0;
    int phase = 0;
    // Reads distance and speed at this moment. The distance goes into s0, so the new profile,
    // which counts from 0, continues from the same point of the path at the same speed.
    seg.prof.at(m->t, s, v, phase);
    seg.s0 += s;
    seg.prof = rampDown(v, tdec);
    // The ramp ends short of the path's end, so step must place the axes by distance and not on
    // the end point.
    seg.toEnd = false;
    m->t = 0;
    // Later segments are dropped; otherwise step would go on with them after the ramp.
    m->segments.resize(1);
    const Point3 end = m->machine(seg.path.at(seg.s0 + seg.prof.distance()));
    for (int i = 0; i < m->n; ++i)
        axes[static_cast<size_t>(m->axes[static_cast<size_t>(i)])].target = end[static_cast<size_t>(i)];
    raise(*m, kEvDecelStart);
}

// Ends the whole move, so the other axes of an interpolated move stop too. It raises no event and
// sends no ERC; callers that want the pulse call pulseErc first.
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
    // The pointer difference is the move's index. References to moves held by a caller must not be
    // used after this.
    moves.erase(moves.begin() + (m - moves.data()));
}

void N750Card::pulseErc(const N750Move &m)
{
    for (int i = 0; i < m.n; ++i) {
        N750Axis &a = axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])];
        // A code outside 1 to 255 gives 0 and no pulse. Code 4 gives 108 + 5 * 4 = 128 us, so the
        // status word shows ERC until nowUs + 128.
        if (const int64_t us = n750ErcUs(a.cfg.ercCode))
            a.ercUntilUs = nowUs + us;
    }
}

int16_t N750Card::doneCode(int axis) const
{
    const N750Axis &a = axes[static_cast<size_t>(axis)];
    const N750Move *m = const_cast<N750Card *>(this)->moveOf(axis);
    if (!m)
        return std::fabs(a.cmd - a.enc) < 0.5 ? kDoneAtRest : kDoneDecel; // the encoder still settles
    // Tested before holding, so a homing axis that waits for INP still reports homing.
    if (m->homing)
        return kDoneHoming;
    if (m->holding)
        return kDoneDecel; // at the end, waiting for INP
    double s = 0, v = 0;
    int phase = 0;
    m->segments.front().prof.at(m->t, s, v, phase);
    return phase == 1 ? kDoneAccel : phase == 3 ? kDoneDecel : kDoneCruise;
}

// True when no move, encoder lag, latch edge or alarm latch change is waiting for another cycle.
bool N750Card::idle() const
{
    if (!moves.empty())
        return false;
    for (const N750Axis &a : axes) {
        // The exact comparison can succeed because cycle sets the encoder onto the command once
        // they are within half a pulse.
        if (a.cmd != a.enc || a.speed != 0 || a.latchLine() != a.ltcWas)
            return false;
        const bool alm = a.active(N750Signal::Alm);
        if ((alm && !a.almLatched) || (!alm && a.almLatched && a.cfg.ralm))
            return false;
    }
    return true;
}

// Takes the present feedback as the starting point, so a jump of the counter is not counted as
// positions crossed.
void N750Card::rebaseCompare(int axis)
{
    for (N750Compare &c : compare)
        if (c.source == axis)
            c.last = static_cast<int64_t>(axes[static_cast<size_t>(axis)].feedback());
}

namespace {

// Whether time T of a profile passed between t0 and t1.
bool passed(double T, double t0, double t1)
{
    // Open at t0 and closed at t1, so an instant on the border of two cycles counts once, in the
    // earlier one.
    return t0 < T && T <= t1;
}

} // namespace

// Advances move k by one cycle. True means it is still in moves; false means it was erased and the
// next move now sits at index k, which cycle relies on.
bool N750Card::step(size_t k, double dt)
{
    N750Move &m = moves[k];
    if (!m.holding && m.homing && m.segments.front().seek != N750Signal::Count) {
        // A search that sees its signal before the switch (asserted, or an
        // inverting logic) takes it where the axis is.
        N750Axis &a = axes[static_cast<size_t>(m.axes[0])];
        const N750Signal seek = m.segments.front().seek;
        if (a.activeApartFromSwitch(seek)) {
            // Groups 1 and 3 still need their index after the switch, unless the signal just seen
            // was the index.
            const bool thenIndex = seek != N750Signal::Ez && (m.homeGroup == 1 || m.homeGroup == 3);
            m.segments = homeRest(m, a, a.cmd, thenIndex);
            m.t = 0;
            // No index to find and no offset: the axis is home where it stands. Otherwise the new
            // first segment already runs in this cycle.
            if (m.segments.empty())
                return end(k);
            a.target = m.segments.back().path.end()[0];
            raise(m, kEvNextCommand);
        }
    }
    if (!m.holding) {
        N750Move::Segment &seg = m.segments.front();
        const double t0 = m.t;
        m.t += dt;
        double s = 0, v = 0;
        int phase = 0;
        seg.prof.at(m.t, s, v, phase);
        const Profile &pr = seg.prof;
        // A ramp of no time (an acceleration time of 0) is no phase and raises nothing.
        if (pr.n >= 1 && pr.ramps[0].v1 > pr.ramps[0].v0 && pr.ramps[0].t > 0 && passed(pr.ramps[0].t, t0, m.t))
            raise(m, kEvAccelEnd);
        // With three ramps, slowing down starts after the first two. Profiles from slowDownOnly
        // have one or two ramps, so they raise the event there and not here.
        if (pr.n == 3 && pr.ramps[2].v1 < pr.ramps[2].v0 && pr.ramps[2].t > 0 &&
            passed(pr.ramps[0].t + pr.ramps[1].t, t0, m.t))
            raise(m, kEvDecelStart);
        const bool done = !pr.endless && m.t >= pr.duration();
        // A finished segment lands on the path's exact end, so profile rounding leaves no
        // remainder. A segment cut short by stop ends at s0 plus its ramp's distance.
        const Point3 p =
            m.machine(done && seg.toEnd ? seg.path.end() : seg.path.at(seg.s0 + (done ? pr.distance() : s)));
        // The loop just collects flags; stopping inside it would erase the move it is walking
        // through.
        bool hitLimit = false, alarmNow = false, alarmSlow = false, slowDown = false, slowOnly = false;
        double slowTdec = 0;
        for (int i = 0; i < m.n; ++i) {
            N750Axis &a = axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])];
            const double d = p[static_cast<size_t>(i)] - a.cmd;
            // 5 pulses in 0.002 s give 2500. The step(k, 0) call from end does not come here to
            // divide by 0, because holding is already set.
            a.speed = std::round(std::fabs(d) / dt); // whole pulses per second, as the card counts them
            if (d != 0)
                a.minusDir = d < 0;
            // The limits below are judged by the encoder, which cycle moves after the steps, so a
            // switch takes effect one cycle or more after the command reaches it.
            a.cmd = p[static_cast<size_t>(i)];
            // A homing search runs onto the limit it looks for.
            hitLimit = hitLimit || (d > 0 && seg.seek != N750Signal::ElPlus && a.active(N750Signal::ElPlus)) ||
                       (d < 0 && seg.seek != N750Signal::ElMinus && a.active(N750Signal::ElMinus));
            if (a.alarmed()) {
                alarmSlow = alarmSlow || a.cfg.almMode == 1;
                alarmNow = alarmNow || a.cfg.almMode != 1;
            }
            // When several axes see SD, the last one in the move decides the time and the mode.
            if (a.cfg.sdEnable != 0 && a.active(N750Signal::Sd)) {
                slowDown = true;
                slowTdec = a.sdTdec();
                slowOnly = a.cfg.sdMode == 3;
            }
        }
        const int lead = m.axes[0];
        if (hitLimit || alarmNow) {
            // Must come before stopNow, which erases the move that m refers to.
            pulseErc(m);
            stopNow(lead);
            return false;
        }
        if (done) {
            // seg and pr refer to the segment removed here and must not be used below. The next
            // segment starts from time 0 in the next cycle.
            m.segments.pop_front();
            m.t = 0;
            if (m.segments.empty())
                return end(k);
            raise(m, kEvNextCommand);
            return true;
        }
        // stopTdec is 0 until a signal has started a stop. Without this test an alarm that stays
        // on would restart the ramp in each cycle.
        if (alarmSlow && m.stopTdec == 0) {
            // An ALM set to decelerate stops the move in its own deceleration time.
            if (m.tdec <= 0) {
                stopNow(lead);
                return false;
            }
            m.stopTdec = m.tdec;
            stop(lead, m.tdec);
        } else if (slowDown && m.stopTdec == 0 && !m.slowed) {
            if (slowOnly) {
                slowDownOnly(m, slowTdec);
            } else {
                m.stopTdec = slowTdec;
                stop(lead, slowTdec);
            }
        }
        return true;
    }
    // At the end of its path the move waits for every axis's INP where INP is enabled.
    for (int i = 0; i < m.n; ++i) {
        const N750Axis &a = axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])];
        if (a.cfg.inpEnable == 1 && !a.active(N750Signal::Inp))
            return true;
    }
    // Reached once no axis has to wait for INP; a homing also reports its finish and sends the ERC
    // pulse.
    raise(m, m.homing ? kEvNormalStop | kEvHomeFinish : kEvNormalStop);
    if (m.homing)
        pulseErc(m);
    moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(k));
    return false;
}

// Sets holding and runs step again with no time, so a move that need not wait for INP finishes in
// the same cycle. The result is step's and has the same meaning.
bool N750Card::end(size_t k)
{
    N750Move &m = moves[k];
    for (int i = 0; i < m.n; ++i)
        axes[static_cast<size_t>(m.axes[static_cast<size_t>(i)])].speed = 0;
    m.holding = true;
    return step(k, 0);
}

void N750Card::slowDownOnly(N750Move &m, double tdec)
{
    // Down to the start speed (a tenth of the speed when the move has none) in
    // the SD time, and on to the end at that speed.
    N750Move::Segment &seg = m.segments.front();
    double s = 0, v = 0;
    int phase = 0;
    seg.prof.at(m.t, s, v, phase);
    // Set before the early return too, so step does not try again while SD stays on.
    m.slowed = true;
    // The minimum keeps a slow move from speeding up: at 5000 with start speed 500 the result is
    // 500, at 300 it stays 300.
    const double vs = m.strVel > 0 ? std::min(m.strVel, v) : v / 10;
    if (v <= 0 || vs <= 0 || !seg.toEnd)
        return;
    seg.s0 += s;
    m.t = 0;
    Profile p;
    if (seg.prof.endless) {
        p.ramps[0] = {tdec, v, vs, false};
        p.n = 1;
        p.endless = true;
    } else {
        const double rest = seg.path.length() - seg.s0;
        // The mean speed times the time: from 5000 to 500 in 0.1 s takes 2750 * 0.1 = 275 pulses.
        const double ramp = (v + vs) / 2 * tdec;
        if (rest <= ramp) {
            // Too little path for the full SD time, so the ramp is shortened to fit: 110 pulses
            // left give 220 / 5500 = 0.04 s.
            p.ramps[0] = {rest > 0 ? 2 * rest / (v + vs) : 0, v, vs, false};
            p.n = 1;
        } else {
            p.ramps[0] = {tdec, v, vs, false};
            // The rest of the path at low speed: with 1275 pulses left, (1275 - 275) / 500 = 2 s.
            p.ramps[1] = {(rest - ramp) / vs, vs, vs, false};
            p.n = 2;
        }
    }
    seg.prof = p;
    raise(m, kEvDecelStart);
}

// The order matters: EMG comes before the moves, the moves set the commands, the encoders follow
// them, and then the compare channels and sense see the new positions.
void N750Card::cycle(double dt)
{
    nowUs = nextCycleUs;
    // An active EMG on any axis stops every axis of the card at once.
    for (const N750Axis &a : axes)
        if (a.active(N750Signal::Emg)) {
            // stopNow erases the front move each time, so the loop ends with no moves left.
            while (!moves.empty()) {
                pulseErc(moves.front());
                stopNow(moves.front().axes[0]);
            }
            break;
        }
    // Taken before anything moves, because sense interpolates between the start and the end of the
    // cycle to find where a switch was passed.
    std::array<double, 4> e0{}, f0{};
    for (size_t i = 0; i < axes.size(); ++i) {
        e0[i] = axes[i].enc;
        f0[i] = axes[i].rawFeedback();
    }
    for (size_t k = 0; k < moves.size();)
        if (step(k, dt))
            ++k;
    // The encoder follows the command with a first-order lag and settles on it at rest.
    for (size_t i = 0; i < axes.size(); ++i) {
        N750Axis &a = axes[i];
        // When dt equals the lag, about 63 % of the gap closes: command 100 and encoder 0 give
        // about 63.2. Without a lag the encoder is on the command at once.
        a.enc += (a.cmd - a.enc) * (a.lagS > 0 ? 1 - std::exp(-dt / a.lagS) : 1);
        if (!moving(static_cast<int>(i))) {
            a.speed = 0;
            // The lag alone would only creep closer, and idle would wait for the two to become
            // equal.
            if (std::fabs(a.cmd - a.enc) < 0.5)
                a.enc = a.cmd;
        }
        for (N750Compare &c : compare)
            if (static_cast<size_t>(c.source) == i)
                c.pass(static_cast<int64_t>(a.feedback()));
        a.sense(e0[i], f0[i]);
    }
}

namespace {

// C++ division rounds towards zero, so a negative quotient with a remainder goes one lower: -7 / 2
// is -3 there and -4 here. b must not be 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Negating twice turns rounding down into rounding up: for 7 and 2, -floorDiv(-7, 2) = 4.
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
    // The position last stood on is left out, so it does not trigger twice: from 100 to 105 covers
    // 101 to 105, from 100 to 95 covers 95 to 99.
    const int64_t hi = now > last ? now : last - 1;
    // Updated before the enable test, so travel made while the channel is off does not trigger
    // when it is switched on.
    last = now;
    if (!enable)
        return;
    if (mode == Table) {
        // Entries are taken in table order and the first one outside the range stops the scan:
        // with 10, 20, 30 and a range of 5 to 25, two trigger and 30 is next.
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
    // With start 0 and step 100, moving from 150 to 350 gives lo 151 and hi 350, so k runs from 2
    // to 3: the points 200 and 300.
    if (step > 0) {
        kmin = ceilDiv(lo - start, step);
        kmax = floorDiv(hi - start, step);
    } else {
        // A negative step turns the inequality round, so hi gives the smallest k and lo the
        // largest.
        kmin = ceilDiv(hi - start, step);
        kmax = floorDiv(lo - start, step);
    }
    // The grid has the points 0 to points - 1; a range wholly outside it leaves kmax below kmin
    // and adds nothing.
    kmin = std::max<int64_t>(kmin, 0);
    kmax = std::min<int64_t>(kmax, points - 1);
    if (kmax >= kmin)
        triggers += kmax - kmin + 1;
}

// Starts a new grid with the trigger count at 0. last is kept, so crossings are still counted from
// the latest position.
void N750Compare::grid(Mode m, int64_t from, int64_t by, int64_t count)
{
    mode = m;
    start = from;
    step = by;
    points = count;
    triggers = 0;
}

nlohmann::json N750Compare::describe() const
{
    // Indexed by mode, so the names must stay in the order of the Mode values.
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

nlohmann::json N750Card::describe(int64_t now) const
{
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < axes.size(); ++i) {
        const N750Axis &a = axes[i];
        nlohmann::json signals = nlohmann::json::array();
        // Lists the signals as the card sees them, after the logic settings, so an inverted input
        // shows up while its line is off.
        for (size_t s = 0; s < static_cast<size_t>(N750Signal::Count); ++s)
            if (a.active(static_cast<N750Signal>(s)))
                signals.push_back(n750SignalName(static_cast<N750Signal>(s)));
        nlohmann::json settings = nlohmann::json::object();
        for (const auto &[name, values] : a.settings)
            settings[name] = values;
        // The status word has 16 bits, so four hex digits and the terminator fit.
        char word[8];
        std::snprintf(word, sizeof word, "%04X", a.statusWord(now));
        list.push_back({{"axis", i},
                        {"command", std::llround(a.command())},
                        {"feedback", a.feedback()},
                        {"target", a.target + a.cmdOffset},
                        {"speed", a.speed},
                        {"motion_done", doneCode(static_cast<int>(i))},
                        {"servo", a.svon},
                        {"dio_input", a.dioInput()},
                        {"latched", a.ltcPos},
                        {"alarm_latched", a.almLatched},
                        {"pulse_rate", a.pulseCap()},
                        {"gear", a.cfg.gear},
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
