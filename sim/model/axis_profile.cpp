// Speed profiles of moves in closed form: a ramp covers (v0 + v1) / 2 * t
// whether straight or S-shaped, so both shapes share the distance sums and a
// move ends exactly on its distance.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "axis.h"

namespace sim {

namespace {

// Distance and speed tau seconds into a ramp.
void rampAt(const Ramp &r, double tau, double &s, double &v)
{
    double u = tau / r.t;
    double dv = r.v1 - r.v0;
    if (r.s) {
        v = r.v0 + dv * (1 - std::cos(std::numbers::pi * u)) / 2;
        s = r.v0 * tau + dv * (tau / 2 - r.t * std::sin(std::numbers::pi * u) / (2 * std::numbers::pi));
    } else {
        v = r.v0 + dv * u;
        s = r.v0 * tau + dv * tau * u / 2;
    }
}

int phaseOf(const Ramp &r)
{
    return r.v1 > r.v0 ? 1 : r.v1 < r.v0 ? 3 : 2;
}

} // namespace

double Profile::duration() const
{
    double d = 0;
    for (int i = 0; i < n; ++i)
        d += ramps[static_cast<size_t>(i)].t;
    return d;
}

double Profile::distance() const
{
    double d = 0;
    for (int i = 0; i < n; ++i) {
        const Ramp &r = ramps[static_cast<size_t>(i)];
        d += (r.v0 + r.v1) / 2 * r.t;
    }
    return d;
}

void Profile::at(double t, double &s, double &v, int &phase) const
{
    s = 0;
    v = 0;
    phase = 0;
    for (int i = 0; i < n; ++i) {
        const Ramp &r = ramps[static_cast<size_t>(i)];
        if (t < r.t) {
            double ds = 0;
            rampAt(r, t, ds, v);
            s += ds;
            phase = phaseOf(r);
            return;
        }
        s += (r.v0 + r.v1) / 2 * r.t;
        t -= r.t;
    }
    if (endless && n > 0) {
        v = ramps[static_cast<size_t>(n - 1)].v1;
        s += v * t;
        phase = 2;
    }
}

Profile trapezoid(double dist, double strVel, double maxVel, double tacc, double tdec, bool scurve)
{
    Profile p;
    double sv = std::fabs(strVel), mv = std::max(std::fabs(maxVel), sv);
    if (dist <= 0 || mv <= 0)
        return p;
    double a = rate(mv - sv, tacc), d = rate(mv - sv, tdec);
    double full = (sv + mv) / 2 * (std::max(tacc, 0.0) + std::max(tdec, 0.0));
    double vp = mv;
    if (mv > sv && full > dist) {
        // Too short to reach the maximum speed: the peak where the two ramps meet.
        double inv = (std::isinf(a) ? 0 : 1 / a) + (std::isinf(d) ? 0 : 1 / d);
        vp = std::sqrt(sv * sv + 2 * dist / inv);
    }
    double ta = mv > sv && !std::isinf(a) ? (vp - sv) / a : 0;
    double td = mv > sv && !std::isinf(d) ? (vp - sv) / d : 0;
    double ramps = (sv + vp) / 2 * (ta + td);
    p.ramps[0] = {ta, sv, vp, scurve};
    p.ramps[1] = {std::max(dist - ramps, 0.0) / vp, vp, vp, false};
    p.ramps[2] = {td, vp, sv, scurve};
    p.n = 3;
    return p;
}

Profile continuous(double strVel, double maxVel, double tacc, bool scurve)
{
    Profile p;
    double sv = std::fabs(strVel), mv = std::max(std::fabs(maxVel), sv);
    p.ramps[0] = {std::max(tacc, 0.0), sv, mv, scurve};
    p.n = 1;
    p.endless = true;
    return p;
}

Profile rampDown(double v, double tdec)
{
    Profile p;
    p.ramps[0] = {std::max(tdec, 0.0), std::fabs(v), 0, false};
    p.n = 1;
    return p;
}

} // namespace sim
