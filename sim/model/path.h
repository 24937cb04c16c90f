// Path geometry of interpolated moves, shared by every card kind's model: a
// straight line of up to three axes, or an arc in the first two axes with an
// optional straight travel of the third (a helix). A move runs a speed
// profile along the path's length; the path turns distance into positions.
#pragma once

#include <array>
#include <cmath>

namespace sim {

using Point3 = std::array<double, 3>;

class Path {
  public:
    // From `start` to `end` in a straight line (axes beyond `axes` stay put).
    static Path line(const Point3 &start, const Point3 &end);
    // An endless line from `start` along the unit direction `dir`.
    static Path ray(const Point3 &start, const Point3 &dir);
    // An arc about `center` (first two axes) sweeping `sweep` radians
    // (positive counter-clockwise) and ending exactly at `end`; the radius
    // changes evenly from the start's to the end's, and the third axis moves
    // evenly to end[2].
    static Path arc(const Point3 &start, const Point3 &center, double sweep, const Point3 &end);

    double length() const { return length_; }
    bool endless() const { return std::isinf(length_); }
    // Position `s` along the path; at or past the length, exactly the end.
    Point3 at(double s) const;
    const Point3 &end() const { return end_; }

  private:
    bool arc_ = false;
    Point3 start_{}, end_{}, dir_{};
    double length_ = 0;
    // arc
    double cx_ = 0, cy_ = 0, r0_ = 0, r1_ = 0, a0_ = 0, sweep_ = 0;
};

// The sweep from `start` to `end` about `center` turning clockwise (ccw
// false) or counter-clockwise; a full turn when they coincide.
double sweepBetween(const Point3 &start, const Point3 &end, double cx, double cy, bool ccw);

} // namespace sim
