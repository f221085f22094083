// The host draws lines and circles only: arcs and bulged polyline parts
// become chains of short lines that stay within a tolerance of the curve.
#pragma once

#include <vector>

namespace vekdxf {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

constexpr double kArcTolerance = 0.01; // drawing units (mm): far below what a plot shows

// Points along the arc counter-clockwise from startDeg to endDeg (degrees,
// end taken past start by whole turns as DXF does); first and last lie on
// the arc's ends. At least two points.
std::vector<Point> ArcPoints(Point centre, double radius, double startDeg, double endDeg,
                             double tolerance = kArcTolerance);

// Points from a to b along a polyline part with the given bulge (tan of a
// quarter of the included angle, negative clockwise); a and b included.
std::vector<Point> BulgePoints(Point a, Point b, double bulge, double tolerance = kArcTolerance);

} // namespace vekdxf
