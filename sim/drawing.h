// The simulated host's drawing: segments of figures, holes over segments.
// Portable; the VekLib calls and the harness work on it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Figure {
    int id = 0;
    int type = 1; // 1 line, 2 circle, anything else is kept as it is
    // Line: x1, y1, x2, y2. Circle: cx, cy, r.
    double v[4] = {0, 0, 0, 0};
    int color = 0;
    int linetype = 0;
};

struct Segment {
    int id = 0;
    int layer = 0;
    std::map<int, std::string> attributes; // UTF-8
    std::set<int> nullAttributes;          // given as null: a text attribute without text
    std::vector<Figure> figures;
    std::string fault; // "", "figures" or "nofigures"
};

struct HoleItem {
    uint32_t code = 0;
    double diameter = 0.0;
};

struct Hole {
    int id = 0;
    int status = 0;
    std::vector<int> segments;
    std::vector<HoleItem> items;
    std::string fault; // "", "read" or "segments"
};

struct Drawing {
    std::vector<Segment> segments;
    std::vector<Hole> holes;

    Segment* FindSegment(int id);
    const Segment* FindSegment(int id) const;
    Hole* FindHole(int id);
    // The figure with this id and the segment holding it, or nullptrs.
    Figure* FindFigure(int id, Segment** owner = nullptr);
    int NextSegmentId() const;
    int NextFigureId() const;
};

// Reads a drawing file; on a fault returns nullopt and sets error to one
// line naming the field and the line of the file.
std::optional<Drawing> ParseDrawing(std::string_view json, std::string& error);
std::string WriteDrawingJson(const Drawing& drawing);
// before: the drawing as loaded, shown faintly under the result when given.
std::string WriteDrawingSvg(const Drawing& drawing, const Drawing* before = nullptr);

// Display colour of a host colour number (the module's sixteen), as "#rrggbb".
std::string HostColorCss(int hostColor);

} // namespace sim
