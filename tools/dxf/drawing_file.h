// The host's drawing file (JSON): segments of figures, holes over segments.
// The tool's own small reader and writer of it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vekdxf {

constexpr int kFigureLine = 1;
constexpr int kFigureCircle = 2;

struct Figure {
    int id = 0;
    int type = kFigureLine;
    // Line: x1, y1, x2, y2. Circle: cx, cy, r.
    double v[4] = {0, 0, 0, 0};
    int color = 0;
    int linetype = 0;
};

struct Segment {
    int id = 0;
    int layer = 0;
    std::map<std::string, std::string> attributes; // attribute number (as text) -> text
    std::vector<Figure> figures;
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
};

struct Drawing {
    std::vector<Segment> segments;
    std::vector<Hole> holes;
};

// nullopt with error set to one line naming the place ("segments[2].figures[0].r: ...").
std::optional<Drawing> ParseDrawing(std::string_view json, std::string& error);
// One segment or hole per line, so that generated files read and diff well.
std::string DrawingToJson(const Drawing& drawing);

} // namespace vekdxf
