// The second card's axis routines: configuration stored per axis, moves,
// homing, stops, readouts and outputs, played on the card's N750Card.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "routines.h"

namespace sim {

namespace {

// Callers give arc angles in degrees, while std::sin, std::cos and the sweep of Path::arc work in
// radians.
constexpr double kDegree = std::numbers::pi / 180;

// The opened, initialised card a call addresses, and the axis in argument 1
// where the routine has one.
int16_t cardOf(Bench &b, wire::Call &c, SecondCard *&card)
{
    // The card pointer is written even on failure and may then be null, so callers use it only
    // after kOk. The null test has to come before the read of initialized.
    card = b.secondCard(static_cast<int>(c.in(0)));
    if (!card)
        return kCardNoError;
    if (!card->initialized)
        return kPciBootFirst;
    return kOk;
}

int16_t axisOf(Bench &b, wire::Call &c, SecondCard *&card, N750Axis *&axis)
{
    // The card is checked first, so a call with both a bad card and a bad axis reports the card's
    // error.
    if (int16_t st = cardOf(b, c, card))
        return st;
    const int64_t x = c.in(1);
    // The range is tested on the 64-bit value before it becomes an index into the four axes: 3 is
    // the last one accepted, while -1 and 4 are refused.
    if (x < 0 || x > 3)
        return kN750AxisNoError;
    axis = &card->motion.axes[static_cast<size_t>(x)];
    return kOk;
}

// The routines of one axis and of one card get the card (and axis) the call
// addresses once it passed the checks above.
using AxisRoutine = int16_t (*)(wire::Call &, SecondCard &, N750Axis &);
using CardRoutine = int16_t (*)(wire::Call &, SecondCard &);

// Turns a routine on one axis into a function with the handler signature. F is a template
// argument, so each instantiation is a plain function that can be registered, and F runs only with
// a valid card and axis.
template <AxisRoutine F> int16_t forAxis(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *card = nullptr;
    N750Axis *a = nullptr;
    if (int16_t st = axisOf(b, c, card, a))
        return st;
    // The motion's clock is brought up to the bench's time before the routine runs, because the
    // status word read in Read::Io is computed for nowUs.
    card->motion.nowUs = b.nowUs();
    return F(c, *card, *a);
}

// The counterpart of forAxis for routines whose argument 1 is not a single axis number: it may be
// an array of axes or a compare channel, so F has to check that argument itself.
template <CardRoutine F> int16_t forCard(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *card = nullptr;
    if (int16_t st = cardOf(b, c, card))
        return st;
    card->motion.nowUs = b.nowUs();
    return F(c, *card);
}

// Configuration: every value after the axis is kept under the routine's name.
int16_t storeSetting(wire::Call &c, SecondCard &, N750Axis &a)
{
    std::vector<double> values;
    // Arguments 0 and 1 are card and axis, so values[0] holds argument 2. Readers of the stored
    // settings, such as homeMove, count from there.
    for (int k = 2; k < c.nargs(); ++k)
        values.push_back(c.f64(k));
    // Adding the prefix length moves the pointer past the first six characters, so _n750_set_alm
    // is stored as set_alm. Lookups elsewhere must use this short form.
    const std::string name = c.routine->name + std::strlen("_n750_");
    // configure has to run before the next line, which moves the values out of the vector.
    a.configure(name, values);
    a.settings[name] = std::move(values);
    return kOk;
}

// The speeds every move ends with: start, maximum, acceleration, deceleration.
struct Speeds {
    double str, max, tacc, tdec;
};

// Speeds are tested before times, so a call with both wrong reports the speed error. A start speed
// of 0 and times of 0 pass, while infinite times are refused.
int16_t checkSpeeds(const Speeds &s)
{
    if (s.max <= 0 || s.str < 0)
        return kN750SpeedError;
    if (s.tacc < 0 || s.tdec < 0 || !std::isfinite(s.tacc) || !std::isfinite(s.tdec))
        return kN750AccTimeError;
    return kOk;
}

// The highest speed along a path at which no axis puts out more pulses than
// its pulse width and fast mode allow: rates[i] is how fast axis i moves for
// a unit of path, gear[i] how many pulses a command unit makes.
double vectorCap(const N750Card &card, const int *axes, int n, const Point3 &rates, const Point3 &gear)
{
    // The cap stays infinite when no axis moves, and the std::min in the caller then leaves the
    // requested speeds as they are.
    double cap = INFINITY;
    for (int i = 0; i < n; ++i) {
        const double per = rates[static_cast<size_t>(i)] * gear[static_cast<size_t>(i)];
        // An axis with rate 0.6 and gear 2 puts out 1.2 pulses per unit of path, so a pulse cap of
        // 120000 allows a path speed of 100000. Axes with rate 0 are skipped, which avoids a
        // division by zero and keeps them from limiting the others.
        if (per > 0)
            cap = std::min(cap, card.axes[static_cast<size_t>(axes[i])].pulseCap() / per);
    }
    return cap;
}

// Refuses a move that runs into an active limit on one of its axes.
int16_t limitsAllow(const N750Card &card, const int *axes, int n, const Point3 &start, const Point3 &end)
{
    for (int i = 0; i < n; ++i) {
        const N750Axis &a = card.axes[static_cast<size_t>(axes[i])];
        // Only the sign of the displacement from start to end matters. With the plus limit active,
        // a d of -10 passes, so an axis can be driven off its limit, and a d of 0 passes with
        // either limit active.
        const double d = end[static_cast<size_t>(i)] - start[static_cast<size_t>(i)];
        if ((d > 0 && a.active(N750Signal::ElPlus)) || (d < 0 && a.active(N750Signal::ElMinus)))
            return kN750RangeError;
    }
    return kOk;
}

// The arc families differ in what the caller gives: Arc a centre and an angle, Arc2 an end point
// and an angle, Arc3 a centre and an end point, Heli a centre, a depth and a pitch.
enum class Family { Move, Line2, Line3, Arc, Arc2, Arc3, Heli };

// Runs all coordinated and single-axis starts in one order: check axes and speeds, build the path
// in command units, check limits, cap the speeds, start. Every refusal returns before
// motion.start, so a refused call leaves the card's motion unchanged.
template <Family F> int16_t startMove(wire::Call &c, SecondCard &card)
{
    const char *name = c.routine->name; // _n750_start_XY_...: t/s trapezoid or S, r/a relative or absolute
    // The prefix _n750_start_ is 12 characters long, so the two variant letters stand at 12 and
    // 13: _n750_start_sa_move gives an S-curve and absolute values. registerStarts builds the
    // names in this layout.
    const bool scurve = name[12] == 's', absolute = name[13] == 'a';
    const int n = F == Family::Move ? 1 : F == Family::Line3 || F == Family::Heli ? 3 : 2;
    int axes[3] = {};
    // A single-axis move passes its axis as a plain value in argument 1, the other families pass
    // an array there.
    for (int i = 0; i < n; ++i)
        axes[i] = static_cast<int>(F == Family::Move ? c.in(1) : c.at(1, static_cast<uint32_t>(i)));
    if (int16_t st = card.motion.checkAxes(axes, n))
        return st;
    // The four speed values close every argument list, so counting from the end works for all
    // families. A two-axis line has 8 arguments: positions in 2 and 3, speeds in 4 to 7.
    const int last = c.nargs() - 1;
    const Speeds sp{c.f64(last - 3), c.f64(last - 2), c.f64(last - 1), c.f64(last)};
    if (int16_t st = checkSpeeds(sp))
        return st;

    Point3 start{}, gear{1, 1, 1};
    for (int i = 0; i < n; ++i) {
        const N750Axis &a = card.motion.axes[static_cast<size_t>(axes[i])];
        // The path starts at the machine position cmd, without cmdOffset, so a counter set by the
        // program does not shift the geometry.
        start[static_cast<size_t>(i)] = a.cmd;
        gear[static_cast<size_t>(i)] = a.cfg.gear;
    }
    // Values are command units, which the gear turns into pulses: relative
    // ones from where the axis is, absolute ones in the frame of the "A Move
    // reference" counter. The path runs in command units about the start.
    auto point = [&](int i, double v) {
        const size_t k = static_cast<size_t>(i);
        const N750Axis &a = card.motion.axes[static_cast<size_t>(axes[i])];
        // With start 100 and gear 2, a relative 50 gives a machine position of 200, and the
        // division by gear turns that into path coordinate 150. N750Move::machine multiplies the
        // distance from its anchor by the gear again, which gives back 200.
        const double to = absolute ? a.machineAt(v * gear[k], a.aMoveSource) : start[k] + v * gear[k];
        return start[k] + (to - start[k]) / gear[k];
    };
    Path path;
    switch (F) {
    case Family::Move:
    case Family::Line2:
    case Family::Line3: {
        Point3 end = start;
        for (int i = 0; i < n; ++i)
            end[static_cast<size_t>(i)] = point(i, c.f64(2 + i));
        path = Path::line(start, end);
        break;
    }
    case Family::Arc: {
        const Point3 center{point(0, c.f64(2)), point(1, c.f64(3)), 0};
        const double sweep = c.f64(4) * kDegree;
        const double dx = start[0] - center[0], dy = start[1] - center[1];
        // The end is the vector from centre to start, turned by the sweep: centre (0, 0), start
        // (100, 0) and 90 degrees end at (0, 100). A positive angle runs counter-clockwise.
        const Point3 end{center[0] + dx * std::cos(sweep) - dy * std::sin(sweep),
                         center[1] + dx * std::sin(sweep) + dy * std::cos(sweep), 0};
        path = Path::arc(start, center, sweep, end);
        break;
    }
    case Family::Arc2: {
        const Point3 end{point(0, c.f64(2)), point(1, c.f64(3)), 0};
        const double theta = c.f64(4) * kDegree;
        const double dx = end[0] - start[0], dy = end[1] - start[1], chord = std::hypot(dx, dy);
        // Without a chord, or with an angle of zero or a full turn or more, the end point and
        // angle do not fix one circle. The test also keeps the divisions by the chord and by the
        // sine below from hitting zero.
        if (chord == 0 || theta == 0 || std::fabs(theta) >= 2 * std::numbers::pi)
            return kN750AngleCalcu;
        const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
        // The distance from the chord's middle to the centre. A chord of 100 with 90 degrees gives
        // a radius of about 70.7 and h = 50. At half a turn h is 0, and the max keeps a rounding
        // error from putting a negative number under the root.
        const double h = std::sqrt(std::max(r * r - chord * chord / 4, 0.0));
        // Counter-clockwise arcs of up to half a turn have their centre left of the chord.
        const double side = (theta > 0 ? 1 : -1) * (std::fabs(theta) <= std::numbers::pi ? 1 : -1);
        // The centre lies h away from the chord's middle along its left normal (-dy, dx), or to
        // the right when side is -1. From (0, 0) to (100, 0), 90 degrees puts it at (50, 50) and
        // 270 degrees at (50, -50).
        const Point3 center{(start[0] + end[0]) / 2 - dy / chord * h * side,
                            (start[1] + end[1]) / 2 + dx / chord * h * side, 0};
        path = Path::arc(start, center, theta, end);
        break;
    }
    case Family::Arc3: {
        const Point3 center{point(0, c.f64(2)), point(1, c.f64(3)), 0};
        const Point3 end{point(0, c.f64(4)), point(1, c.f64(5)), 0};
        // This family gives neither angle nor pitch, so the sweep is derived from both points, the
        // centre and the flag in argument 6.
        path = Path::arc(start, center, sweepBetween(start, end, center[0], center[1], c.in(6) == 1), end);
        break;
    }
    case Family::Heli: {
        const Point3 center{point(0, c.f64(2)), point(1, c.f64(3)), 0};
        const double depth = c.f64(4), pitch = c.f64(5);
        if (pitch == 0)
            return kN750PitchZero;
        // One turn per pitch of depth: depth 50 with pitch 20 makes 2.5 turns, a sweep of 5 pi.
        // The signs of depth and pitch drop out here, and only argument 6 chooses the direction of
        // turning.
        const double sweep = (c.in(6) == 1 ? 2 : -2) * std::numbers::pi * std::fabs(depth / pitch);
        const double dx = start[0] - center[0], dy = start[1] - center[1];
        const Point3 end{center[0] + dx * std::cos(sweep) - dy * std::sin(sweep),
                         center[1] + dx * std::sin(sweep) + dy * std::cos(sweep), point(2, depth)};
        path = Path::arc(start, center, sweep, end);
        break;
    }
    }
    if (int16_t st = limitsAllow(card.motion, axes, n, start, path.end()))
        return st;
    // How far each axis moves for a unit of path: a line's share, the whole
    // of it for an arc's two axes (at the arc's steepest point).
    Point3 rates{};
    const double len = path.length();
    // The part of each path unit that goes into the third axis. It is 0 for flat arcs, and the
    // length test avoids dividing by zero on an empty path.
    const double zShare = F == Family::Heli && len > 0 ? std::fabs(path.end()[2] - start[2]) / len : 0;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A line of 30 by 40 has length 50 and rates 0.6 and 0.8. A helix with a zShare of 0.6
        // leaves 0.8 for each of its two circle axes, since the two shares are perpendicular; the
        // max guards the root against rounding.
        if (F == Family::Move || F == Family::Line2 || F == Family::Line3)
            rates[k] = len > 0 ? std::fabs(path.end()[k] - start[k]) / len : 0;
        else
            rates[k] = i < 2 ? std::sqrt(std::max(1 - zShare * zShare, 0.0)) : zShare;
    }
    const double cap = vectorCap(card.motion, axes, n, rates, gear);
    // Start and maximum speed are both cut to the cap, while the times go on as given: with a cap
    // of 100000, a requested 250000 runs at 100000.
    card.motion.start(axes, n, path,
                      trapezoid(len, std::min(sp.str, cap), std::min(sp.max, cap), sp.tacc, sp.tdec, scurve), sp.tdec);
    return kOk;
}

// Starts a move with no end point, so the limit check looks at the chosen direction instead of a
// displacement.
template <bool SCurve> int16_t continuousMove(wire::Call &c, SecondCard &card, N750Axis &a)
{
    const int axis = static_cast<int>(c.in(1));
    if (int16_t st = card.motion.checkAxes(&axis, 1))
        return st;
    // The call has no deceleration time. The 0 only satisfies checkSpeeds, and the acceleration
    // time is handed to start as the deceleration time further down.
    const Speeds sp{c.f64(2), c.f64(3), c.f64(4), 0};
    if (int16_t st = checkSpeeds(sp))
        return st;
    const double dir = c.in(5) == 1 ? -1 : 1;
    if (a.active(dir > 0 ? N750Signal::ElPlus : N750Signal::ElMinus))
        return kN750RangeError;
    // One path unit is one command unit, which makes gear pulses: a pulse cap of 200000 with gear
    // 2 allows a speed of 100000.
    const double cap = a.pulseCap() / a.cfg.gear;
    card.motion.start(&axis, 1, Path::ray({a.cmd, 0, 0}, {dir, 0, 0}),
                      continuous(std::min(sp.str, cap), std::min(sp.max, cap), sp.tacc, SCurve), sp.tacc);
    return kOk;
}

// Homing: mode 1..35 in five groups of seven (1-7 ORG, 8-14 ORG then the
// next EZ, 15-21 EL, 22-28 EL then the next EZ, 29-35 EZ); the first, third,
// fifth and seventh mode of a group search towards minus, the others towards
// plus. The axis ends at the switch plus the home offset.
int16_t homeMove(wire::Call &c, SecondCard &card, N750Axis &a)
{
    const int axis = static_cast<int>(c.in(1));
    if (int16_t st = card.motion.checkAxes(&axis, 1))
        return st;
    // The stored values are mode, offset, start speed, maximum speed and acceleration time, in
    // that order. Without a stored configuration the axis homes in mode 1 with offset 0, from
    // speed 0 to 1000 in 0.1 s. Testing count first keeps the lookup from inserting an empty
    // entry.
    const std::vector<double> cfg =
        a.settings.count("home_config") ? a.settings["home_config"] : std::vector<double>{1, 0, 0, 1000, 0.1};
    const int mode = static_cast<int>(cfg[0]);
    if (mode < 1 || mode > 35)
        return kNoSupportMode;
    // Homing has a single time, so it fills both time fields for the check.
    const Speeds sp{cfg[2], cfg[3], cfg[4], cfg[4]};
    if (int16_t st = checkSpeeds(sp))
        return st;
    card.motion.startHoming(axis, mode, cfg[1], sp.str, sp.max, sp.tacc);
    return kOk;
}

int16_t sdStop(wire::Call &c, SecondCard &card, N750Axis &)
{
    const double tdec = c.f64(2);
    // A time of 0 is accepted and means an immediate stop.
    if (tdec < 0 || !std::isfinite(tdec))
        return kN750AccTimeError;
    // The card's motion methods take an axis number rather than the N750Axis, so argument 1 is
    // read again; forAxis has already checked its range.
    card.motion.stop(static_cast<int>(c.in(1)), tdec);
    return kOk;
}

int16_t emgStop(wire::Call &c, SecondCard &card, N750Axis &)
{
    card.motion.stopNow(static_cast<int>(c.in(1)));
    return kOk;
}

// Readouts and outputs of one axis.
enum class Read { Io, Command, Position, Error, Target, Speed, Done };

// Each readout writes its value to argument 2 and leaves the axis unchanged.
template <Read R> int16_t read(wire::Call &c, SecondCard &card, N750Axis &a)
{
    switch (R) {
    case Read::Io:
        c.out(2, a.statusWord(card.motion.nowUs));
        break;
    case Read::Command:
        c.out(2, std::llround(a.command()));
        break;
    case Read::Position:
        c.outF(2, a.feedback());
        break;
    case Read::Error:
        // The difference is taken between machine positions, so setting either counter does not
        // change it. It is held to the 16-bit range: a lag of 40000 reads as 32767.
        c.out(2, std::clamp<int64_t>(std::llround(a.cmd - a.enc), -32768, 32767));
        break;
    case Read::Target:
        // The target is kept as a machine position, so the command offset is added here and taken
        // off again in Write::Target.
        c.outF(2, a.target + a.cmdOffset);
        break;
    case Read::Speed:
        c.outF(2, a.speed);
        break;
    case Read::Done:
        c.out(2, card.motion.doneCode(static_cast<int>(c.in(1))));
        break;
    }
    return kOk;
}

// Readouts of the connector and the latch.
enum class Peek { DioInput, LtcSource, HomeStart, LtcPosition };

template <Peek P> int16_t peek(wire::Call &c, SecondCard &card, N750Axis &a)
{
    switch (P) {
    case Peek::DioInput:
        c.out(2, a.dioInput() ? 1 : 0);
        break;
    case Peek::LtcSource:
        c.out(2, a.logic("set_ltc_src"));
        break;
    case Peek::HomeStart: {
        const N750Move *m = card.motion.moveOf(static_cast<int>(c.in(1)));
        // moveOf gives a null pointer when the axis has no move, so the flag reads 0 at rest as
        // well as during an ordinary move.
        c.out(2, m && m->homing ? 1 : 0);
        break;
    }
    case Peek::LtcPosition:
        c.outF(2, a.ltcPos);
        break;
    }
    return kOk;
}

// Position compare on channel 0 or 1 of a card.
enum class Cmp { Enable, Source, Count, Table, HighSpeed, Level, OneShot, Gpio, Triggers };

template <Cmp C> int16_t compare(wire::Call &c, SecondCard &card)
{
    const int64_t ch = c.in(1);
    if (ch < 0 || ch > 1)
        return kRangeError;
    N750Compare &k = card.motion.compare[static_cast<size_t>(ch)];
    // Points between start and end (inclusive) at the interval; none for a
    // zero interval or an end behind the start.
    auto span = [](int64_t s, int64_t e, int64_t i) -> int64_t {
        if (i == 0 || (e - s) / i < 0)
            return 0;
        // The added 1 counts the start itself: 0 to 100 at 30 gives 3 + 1 = 4 points, at 0, 30, 60
        // and 90. A falling range with a negative interval works too: 100 to 0 at -50 gives 3.
        return (e - s) / i + 1;
    };
    switch (C) {
    case Cmp::Enable:
        k.enable = static_cast<int16_t>(c.in(2));
        // Counting starts at the present reading, so travel from before this call is not taken as
        // points passed. The mask keeps the index within the four axes.
        k.last = static_cast<int64_t>(card.motion.axes[static_cast<size_t>(k.source & 3)].feedback());
        break;
    case Cmp::Source:
        // The axis is checked before anything is stored, so a refused call leaves the channel as
        // it was.
        if (c.in(2) < 0 || c.in(2) > 3)
            return kN750AxisNoError;
        k.source = static_cast<int16_t>(c.in(2));
        k.output = static_cast<int16_t>(c.in(3));
        k.width = static_cast<int16_t>(c.in(4)); // codes above 3 kept as given
        // The last reading has to come from the new axis. Otherwise the gap between two axes'
        // counters would count as travel.
        k.last = static_cast<int64_t>(card.motion.axes[static_cast<size_t>(k.source)].feedback());
        break;
    case Cmp::Count:
    case Cmp::Level:
        k.grid(C == Cmp::Count ? N750Compare::Count : N750Compare::Level, c.in(2), c.in(4),
               span(c.in(2), c.in(3), c.in(4)));
        break;
    case Cmp::HighSpeed:
        // Direction 1 makes the grid run downwards: start 1000, interval 10 and count 3 give 1000,
        // 990 and 980. A negative count becomes 0 points.
        k.grid(N750Compare::HighSpeed, c.in(2), c.in(3) == 1 ? -c.in(4) : c.in(4), std::max<int64_t>(c.in(5), 0));
        break;
    case Cmp::Table: {
        const int64_t n = c.in(3);
        // The requested length is compared with the number of elements the caller passed before
        // the table is resized, so a refused call keeps the old table.
        if (n < 0 || static_cast<uint32_t>(n) > c.count(2))
            return kRangeError;
        k.table.resize(static_cast<size_t>(n));
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
            k.table[i] = static_cast<int32_t>(c.at(2, i));
        // Matching begins again at the first entry. The grid call below then sets the mode and the
        // number of points and clears the trigger count, while the positions themselves stay in
        // the table.
        k.next = 0;
        k.grid(N750Compare::Table, 0, 1, n);
        break;
    }
    case Cmp::OneShot:
        // Counts one trigger without any motion, whether or not the channel is enabled.
        ++k.triggers;
        break;
    case Cmp::Gpio:
        k.gpio = static_cast<int16_t>(c.in(2));
        break;
    case Cmp::Triggers:
        c.out(2, static_cast<int32_t>(k.triggers));
        break;
    }
    return kOk;
}

enum class Write { Servo, Position, Command, Target, AMoveSource };

template <Write W> int16_t write(wire::Call &c, SecondCard &card, N750Axis &a)
{
    switch (W) {
    case Write::Servo:
        a.svon = c.in(2) != 0;
        break;
    case Write::Position:
        // The offset uses the same rounding as feedback(), so the counter reads exactly the value
        // set: with a raw 1234.4, setting 0 stores -1234. The encoder's machine position stays,
        // and with it its distance to the switches.
        a.encOffset = c.f64(2) - std::round(a.rawFeedback());
        // A counter set is no motion: compare channels count on from the new reading.
        card.motion.rebaseCompare(static_cast<int>(c.in(1)));
        break;
    case Write::Command:
        // With cmd at 500.25, setting 0 stores -500.25 and command() reads 0. The target readout
        // shifts by the same offset, while the axis does not move.
        a.cmdOffset = static_cast<double>(c.in(2)) - a.cmd;
        break;
    case Write::Target:
        // The inverse of Read::Target: with an offset of -500, a value of 100 is stored as 600 and
        // reads back as 100.
        a.target = c.f64(2) - a.cmdOffset;
        break;
    case Write::AMoveSource:
        if (c.in(2) != 0 && c.in(2) != 1)
            return kRangeError;
        // The choice takes effect at the next absolute start, where startMove passes it to
        // machineAt.
        a.aMoveSource = static_cast<int16_t>(c.in(2));
        break;
    }
    return kOk;
}

// Registers one handler under the four variant names of a family, such as _n750_start_tr_move_xy.
// startMove tells them apart by the letters in the name, so the prefix and its character positions
// must change together.
void registerStarts(const char *family, Handler h)
{
    for (const char *v : {"tr", "ta", "sr", "sa"})
        registerHandler(("_n750_start_" + std::string(v) + "_" + family).c_str(), h);
}

} // namespace

// Ties each routine name to its handler. The wrapper depends on argument 1: forAxis where it is
// one axis number, forCard where it is an array of axes or a compare channel.
void registerN750AxisRoutines()
{
    // These names share one handler because storeSetting takes its key from the called routine's
    // name. A name added here has its values stored without further code; acting on them is up to
    // configure or to a reader of settings.
    for (const char *name : {"_n750_set_alm",
                             "_n750_set_inp",
                             "_n750_set_ell",
                             "_n750_set_org",
                             "_n750_set_ez",
                             "_n750_set_ltc_logic",
                             "_n750_set_ltc_src",
                             "_n750_set_erc",
                             "_n750_set_sd",
                             "_n750_set_pls_outmode",
                             "_n750_set_pls_outwidth",
                             "_n750_set_feedback_src",
                             "_n750_set_pls_iptmode",
                             "_n750_set_pls_outfastmode",
                             "_n750_set_move_ratio",
                             "_n750_home_config",
                             "_n750_set_electronic_cam",
                             "_n750_set_int_factor",
                             "_n750_home_stop_mode",
                             "_n750_set_erc_on",
                             "_n750_set_sd_time",
                             "_n750_set_emg",
                             "_n750_set_ralm",
                             "_n750_set_dio_output",
                             "_n750_set_gear",
                             "_n750_int_enable"})
        registerHandler(name, forAxis<storeSetting>);
    // The single-axis start uses forCard too, because it shares startMove with the families that
    // pass an axis array.
    registerStarts("move", forCard<startMove<Family::Move>>);
    registerStarts("move_xy", forCard<startMove<Family::Line2>>);
    registerStarts("move_xyz", forCard<startMove<Family::Line3>>);
    registerStarts("arc_xy", forCard<startMove<Family::Arc>>);
    registerStarts("arc2_xy", forCard<startMove<Family::Arc2>>);
    registerStarts("arc3_xy", forCard<startMove<Family::Arc3>>);
    registerStarts("heli_xy", forCard<startMove<Family::Heli>>);
    registerHandler("_n750_tv_move", forAxis<continuousMove<false>>);
    registerHandler("_n750_sv_move", forAxis<continuousMove<true>>);
    registerHandler("_n750_home_move", forAxis<homeMove>);
    registerHandler("_n750_sd_stop", forAxis<sdStop>);
    registerHandler("_n750_emg_stop", forAxis<emgStop>);
    registerHandler("_n750_get_io_status", forAxis<read<Read::Io>>);
    registerHandler("_n750_get_command", forAxis<read<Read::Command>>);
    registerHandler("_n750_get_position", forAxis<read<Read::Position>>);
    registerHandler("_n750_get_error_counter", forAxis<read<Read::Error>>);
    registerHandler("_n750_get_target_pos", forAxis<read<Read::Target>>);
    registerHandler("_n750_get_current_speed", forAxis<read<Read::Speed>>);
    registerHandler("_n750_motion_done", forAxis<read<Read::Done>>);
    registerHandler("_n750_get_dio_input", forAxis<peek<Peek::DioInput>>);
    registerHandler("_n750_get_ltc_src", forAxis<peek<Peek::LtcSource>>);
    registerHandler("_n750_get_home_start_flag", forAxis<peek<Peek::HomeStart>>);
    registerHandler("_n750_get_ltc_position", forAxis<peek<Peek::LtcPosition>>);
    registerHandler("_n750_set_trigger_enable", forCard<compare<Cmp::Enable>>);
    registerHandler("_n750_set_trigger_src", forCard<compare<Cmp::Source>>);
    registerHandler("_n750_position_cmp", forCard<compare<Cmp::Count>>);
    registerHandler("_n750_position_cmp_table", forCard<compare<Cmp::Table>>);
    registerHandler("_n750_position_cmp_high_speed", forCard<compare<Cmp::HighSpeed>>);
    registerHandler("_n750_position_cmp_level", forCard<compare<Cmp::Level>>);
    registerHandler("_n750_cmp_oneshut", forCard<compare<Cmp::OneShot>>);
    registerHandler("_n750_cmp_gpio", forCard<compare<Cmp::Gpio>>);
    registerHandler("_n750_get_trigger_cnt", forCard<compare<Cmp::Triggers>>);
    registerHandler("_n750_set_servo", forAxis<write<Write::Servo>>);
    registerHandler("_n750_set_position", forAxis<write<Write::Position>>);
    registerHandler("_n750_set_command", forAxis<write<Write::Command>>);
    registerHandler("_n750_reset_target_pos", forAxis<write<Write::Target>>);
    registerHandler("_n750_set_a_move_feedback_src", forAxis<write<Write::AMoveSource>>);
}

} // namespace sim
