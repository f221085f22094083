/*
 * Turns arcs into point chains. Both public functions reduce their curve to a centre, a radius, a
 * start angle and a signed sweep in radians; Sweep then spaces points evenly on that circle, with
 * StepsFor choosing the number of chords. The sign of the sweep carries the direction.
 */
#include "arc_lines.h"

#include <algorithm>
#include <cmath>

namespace vekdxf {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSteps = 1024;

int StepsFor(double radius, double sweep, double tolerance) {
    // The chord of angle t deviates r (1 - cos(t/2)) from the arc.
    double step = kPi / 18.0;
    // The guard keeps the acos argument in range. Radius 10 with tolerance 0.01 gives a step of
    // about 0.0894 rad, so a quarter circle takes 18 chords; the step never exceeds ten degrees.
    if (tolerance < radius) {
        step = std::min(step, 2.0 * std::acos(1.0 - tolerance / radius));
    }
    const double steps = std::ceil(std::fabs(sweep) / step);
    // The upper limit wins over the tolerance on very large arcs.
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(kMaxSteps)));
}

std::vector<Point> Sweep(Point centre, double radius, double start, double sweep, double tolerance) {
    const int steps = StepsFor(radius, sweep, tolerance);
    std::vector<Point> points;
    points.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        const double a = start + sweep * i / steps;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

} // namespace

std::vector<Point> ArcPoints(Point centre, double radius, double startDeg, double endDeg, double tolerance) {
    // fmod keeps the sign: 350 to 10 degrees gives -340, then 20. Equal angles give 0 and so a
    // full circle.
    double sweepDeg = std::fmod(endDeg - startDeg, 360.0);
    if (sweepDeg <= 0.0) {
        sweepDeg += 360.0;
    }
    return Sweep(centre, radius, startDeg * kPi / 180.0, sweepDeg * kPi / 180.0, tolerance);
}

std::vector<Point> BulgePoints(Point a, Point b, double bulge, double tolerance) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    // Both the bulge and the chord are divisors below.
    if (bulge == 0.0 || chord == 0.0 || !std::isfinite(bulge)) {
        return {a, b};
    }
    const double sweep = 4.0 * std::atan(bulge);
    const double radius = chord / (2.0 * std::fabs(std::sin(sweep / 2.0)));
    // The centre lies off the chord's midpoint, to the left for a positive bulge.
    const double offset = chord / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
    const Point centre{(a.x + b.x) / 2.0 - dy / chord * offset, (a.y + b.y) / 2.0 + dx / chord * offset};
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    std::vector<Point> points = Sweep(centre, radius, start, sweep, tolerance);
    // Rounding moves the computed ends slightly; the given points let neighbouring parts join
    // exactly.
    points.front() = a;
    points.back() = b;
    return points;
}

} // namespace vekdxf
