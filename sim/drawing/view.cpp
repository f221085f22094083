/*
 * Geometry for showing a drawing and picking from it: what can be drawn, how it fits an area, and
 * which figure lies near a screen point. Drawable is the shared gate, so a figure left out of the
 * bounds cannot be picked either. Fit turns the bounds into a scale and origin, which ZoomAt then
 * changes and SegmentNear uses to map the pointer back into the drawing. Fit has to run before
 * ZoomAt, whose limits are multiples of the fitted scale.
 */
#include "sim/drawing/view.h"

namespace sim {

bool Drawable(const Figure& figure) {
    if (figure.type != 1 && figure.type != 2) {
        return false;
    }
    // A circle (type 2) uses centre x, centre y and radius; a line uses two end points.
    const int used = figure.type == 2 ? 3 : 4;
    for (int i = 0; i < used; ++i) {
        // Written as a negated <= so that NaN, for which each comparison is false, is refused too.
        if (!(std::fabs(figure.v[i]) <= kMaxCoordinate)) {
            return false;
        }
    }
    return figure.type != 2 || figure.v[2] >= 0;
}

Bounds DrawingBounds(const Drawing& drawing, const Drawing* also) {
    Bounds bounds;
    for (const Drawing* each : {&drawing, also}) {
        if (each == nullptr) {
            continue;
        }
        for (const Segment& segment : each->Segments()) {
            for (const Figure& f : segment.figures) {
                if (!Drawable(f)) {
                    continue;
                }
                if (f.type == 2) {
                    bounds.Extend(f.v[0] - f.v[2], f.v[1] - f.v[2]);
                    bounds.Extend(f.v[0] + f.v[2], f.v[1] + f.v[2]);
                } else {
                    bounds.Extend(f.v[0], f.v[1]);
                    bounds.Extend(f.v[2], f.v[3]);
                }
            }
        }
    }
    // With nothing drawable, a 100 by 100 square keeps callers supplied with a usable extent.
    return bounds.Empty() ? Bounds{0, 0, 100, 100} : bounds;
}

bool ClipLine(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
    // The visible part is kept as the range t0..t1 along the line. For x from 0 to 10 with left 2
    // and right 5, t0 becomes 0.2 and t1 0.5, giving x from 2 to 5. When false is returned the end
    // points are unchanged.
    double t0 = 0;
    double t1 = 1;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the line is either wholly outside it or not limited by it, and
        // dividing by zero is avoided.
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    // The new start waits in ax and ay because the new end is still computed from the old x1 and
    // y1.
    const double ax = x1 + t0 * dx;
    const double ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

double DistanceToFigure(const Figure& f, double x, double y) {
    if (f.type == 2) {
        // Measured to the outline, not the disc: the centre of a circle of radius 5 is 5 away.
        return std::abs(std::hypot(x - f.v[0], y - f.v[1]) - f.v[2]);
    }
    const double dx = f.v[2] - f.v[0];
    const double dy = f.v[3] - f.v[1];
    const double length2 = dx * dx + dy * dy;
    // A line of no length is treated as its start point.
    double t = length2 > 0 ? ((x - f.v[0]) * dx + (y - f.v[1]) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (f.v[0] + t * dx), y - (f.v[1] + t * dy));
}

void View::Fit(const Drawing& drawing, const ViewArea& area) {
    const Bounds b = DrawingBounds(drawing);
    const double w = std::max(b.maxX - b.minX, 1e-6);
    const double h = std::max(b.maxY - b.minY, 1e-6);
    const double areaW = std::max(area.right - area.left, 10.0);
    const double areaH = std::max(area.bottom - area.top, 10.0);
    // The tighter direction decides, and 0.92 leaves a margin of 4 percent on either side of it.
    scale = std::min(areaW / w, areaH / h) * 0.92;
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 1;
    }
    fitScale = scale;
    originX = (area.left + area.right) / 2.0 - (b.minX + b.maxX) / 2 * scale;
    // The sign differs from originX because y grows upwards in the drawing and downwards on
    // screen.
    originY = (area.top + area.bottom) / 2.0 + (b.minY + b.maxY) / 2 * scale;
}

void View::ZoomAt(double cx, double cy, double factor) {
    // Taken before the scale changes, so that the drawing point under (cx, cy) can be put back
    // there afterwards.
    const double x = DrawingX(cx);
    const double y = DrawingY(cy);
    // Far enough to see a whole plate small or a hair's breadth large, and
    // never so far that pixel coordinates stop fitting GDI.
    scale = std::clamp(scale * factor, fitScale / 50, fitScale * 5000);
    originX = cx - x * scale;
    originY = cy + y * scale;
}

std::set<int> HoleSegments(const Drawing& drawing) {
    std::set<int> segments;
    for (const Hole& hole : drawing.Holes()) {
        segments.insert(hole.segments.begin(), hole.segments.end());
    }
    return segments;
}

int SegmentNear(const Drawing& drawing, const View& view, double cx, double cy, double tolerancePx,
                const Figure** figure) {
    const double x = view.DrawingX(cx);
    const double y = view.DrawingY(cy);
    // The pixel tolerance becomes drawing units, so the reach on screen is the same at any zoom.
    double best = tolerancePx / view.scale;
    int found = 0;
    for (const Segment& segment : drawing.Segments()) {
        for (const Figure& f : segment.figures) {
            if (!Drawable(f)) {
                continue;
            }
            const double d = DistanceToFigure(f, x, y);
            // On equal distances the later figure wins. If none is within reach, 0 is returned and
            // *figure is left as it was.
            if (d <= best) {
                best = d;
                found = segment.id;
                if (figure != nullptr) {
                    *figure = &f;
                }
            }
        }
    }
    return found;
}

std::string DescribeSegment(const Drawing& drawing, int segmentId, const Figure& figure) {
    // The id must be one this drawing holds, since the segment is used unchecked below.
    const Segment* segment = drawing.FindSegment(segmentId);
    std::string out = "segment " + std::to_string(segmentId) + ", figure " + std::to_string(figure.id) + ", " +
                      (figure.type == 2 ? "circle" : "line") + ", layer " + std::to_string(segment->layer) +
                      ", colour " + std::to_string(figure.color) + ", line type " + std::to_string(figure.linetype);
    if (const Hole* hole = drawing.FindHoleOfSegment(segmentId)) {
        out += ", hole " + std::to_string(hole->id);
    }
    for (const auto& [number, text] : segment->attributes) {
        out += ", " + std::to_string(number) + "=" + text;
    }
    return out;
}

} // namespace sim
