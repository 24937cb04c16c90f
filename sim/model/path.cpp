/*
 * Builds straight, endless and arc paths and turns a distance along one into a point. The
 * factories fix the start, end and length once; at() then picks its formula from the infinite
 * length or the arc flag.
 */
#include "path.h"

#include <numbers>

namespace sim {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

Path Path::line(const Point3 &start, const Point3 &end)
{
    Path p;
    p.start_ = start;
    p.end_ = end;
    double sq = 0;
    for (size_t i = 0; i < 3; ++i)
        sq += (end[i] - start[i]) * (end[i] - start[i]);
    p.length_ = std::sqrt(sq);
    return p;
}

Path Path::ray(const Point3 &start, const Point3 &dir)
{
    Path p;
    p.start_ = start;
    p.dir_ = dir;
    p.end_ = start;
    p.length_ = INFINITY;
    return p;
}

Path Path::arc(const Point3 &start, const Point3 &center, double sweep, const Point3 &end)
{
    Path p;
    p.arc_ = true;
    p.start_ = start;
    p.end_ = end;
    p.cx_ = center[0];
    p.cy_ = center[1];
    p.r0_ = std::hypot(start[0] - p.cx_, start[1] - p.cy_);
    p.r1_ = std::hypot(end[0] - p.cx_, end[1] - p.cy_);
    p.a0_ = std::atan2(start[1] - p.cy_, start[0] - p.cx_);
    p.sweep_ = sweep;
    // Mean radius times angle gives the in-plane length: radius 10 at both ends over pi/2 is about
    // 15.7, and a rise of 5 makes the helix about 16.5.
    const double planar = std::fabs(sweep) * (p.r0_ + p.r1_) / 2;
    p.length_ = std::hypot(planar, end[2] - start[2]);
    return p;
}

Point3 Path::at(double s) const
{
    // This test and the next keep a zero-length path from reaching the division by length_.
    if (!endless() && s >= length_)
        return end_;
    if (s <= 0)
        return start_;
    if (endless())
        return {start_[0] + dir_[0] * s, start_[1] + dir_[1] * s, start_[2] + dir_[2] * s};
    const double u = s / length_;
    if (!arc_)
        return {start_[0] + (end_[0] - start_[0]) * u, start_[1] + (end_[1] - start_[1]) * u,
                start_[2] + (end_[2] - start_[2]) * u};
    const double a = a0_ + sweep_ * u, r = r0_ + (r1_ - r0_) * u;
    return {cx_ + r * std::cos(a), cy_ + r * std::sin(a), start_[2] + (end_[2] - start_[2]) * u};
}

double sweepBetween(const Point3 &start, const Point3 &end, double cx, double cy, bool ccw)
{
    const double a0 = std::atan2(start[1] - cy, start[0] - cx), a1 = std::atan2(end[1] - cy, end[0] - cx);
    double d = std::fmod(a1 - a0, kTwoPi);
    // fmod keeps the sign of a1 - a0, so d may point the wrong way: from 10 to -10 degrees it is
    // -20, which counter-clockwise becomes 340.
    if (ccw) {
        if (d <= 1e-12)
            d += kTwoPi;
    } else {
        if (d >= -1e-12)
            d -= kTwoPi;
    }
    return d;
}

} // namespace sim
