// The interactive window's view of the drawing, portable: what can be
// drawn, where it lies, drawing coordinates to pixels and back, what a
// click is near.
#pragma once

#include "sim/drawing/drawing.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace sim {

// A rectangle of client pixels (y down).
struct ViewArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A line or circle within the drawing's bound (and a radius not below
// zero): whatever the module computed, the picture's numbers stay finite.
bool Drawable(const Figure& figure);

// The extent of drawable figures; Empty() when there is none.
struct Bounds {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Extend(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
};

// Of the drawable figures of drawing and also (when given); a square of 100
// at the origin when there is none.
Bounds DrawingBounds(const Drawing& drawing, const Drawing* also = nullptr);

// Drawing coordinates (y up) to client pixels (y down).
struct View {
    double scale = 1; // pixels per drawing unit
    double originX = 0;
    double originY = 0;
    double fitScale = 1;

    double ClientX(double x) const { return originX + x * scale; }
    double ClientY(double y) const { return originY - y * scale; }
    double DrawingX(double cx) const { return (cx - originX) / scale; }
    double DrawingY(double cy) const { return (originY - cy) / scale; }

    // The whole drawing in the area, a little margin around it.
    void Fit(const Drawing& drawing, const ViewArea& area);
    // The drawing point under the cursor stays where it is.
    void ZoomAt(double cx, double cy, double factor);
};

// Liang-Barsky: the part of a line inside the rectangle; false when none is.
bool ClipLine(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom);

// How far a point is from a line or a circle's rim.
double DistanceToFigure(const Figure& f, double x, double y);

// The segments that belong to a hole.
std::set<int> HoleSegments(const Drawing& drawing);

// The segment of the figure nearest to a client point, within tolerance
// pixels; 0 for none near. figure, when given, is set to that figure.
int SegmentNear(const Drawing& drawing, const View& view, double cx, double cy, double tolerancePx,
                const Figure** figure);

// What the status row says of the segment under the cursor.
std::string DescribeSegment(const Drawing& drawing, int segmentId, const Figure& figure);

} // namespace sim
