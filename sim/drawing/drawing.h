// The simulated host's drawing: segments of figures, holes over segments.
// Portable; the VekLib calls and the harness work on it.
#pragma once

#include "host/id_map.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// The largest coordinate or radius a drawing file may give, in mm: far
// beyond any plate, and small enough that no sum, extent or scale of a
// drawing's numbers overflows.
constexpr double kMaxCoordinate = 1e12;

struct Figure {
    int id = 0;
    int type = 1; // 1 line, 2 circle, anything else is kept as it is
    // Line: x1, y1, x2, y2. Circle: cx, cy, r.
    double v[4] = {0, 0, 0, 0};
    int color = 0;
    int linetype = 0;
    // The pen record's field after the line type, once the module set a pen.
    std::optional<int> penflag;
};

struct Segment {
    int id = 0;
    int layer = 0;
    std::map<int, std::string> attributes; // UTF-8
    std::set<int> nullAttributes;          // given as null: a text attribute without text
    std::vector<Figure> figures;
    std::string fault; // "", "figures" or "nofigures"
    // The two arguments the module created the segment with.
    std::optional<std::pair<int, int>> created;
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

// Segments and holes in drawing order, looked up by id. Every change goes
// through the edits below, which keep the lookups current: ids are unique
// per kind, a segment belongs to one hole at most, and an edit that would
// break either changes nothing.
class Drawing {
  public:
    Drawing() = default;
    Drawing(const Drawing& other);
    Drawing& operator=(const Drawing& other);
    Drawing(Drawing&&) noexcept = default;
    Drawing& operator=(Drawing&&) noexcept = default;

    const std::list<Segment>& Segments() const { return mSegments; }
    const std::vector<Hole>& Holes() const { return mHoles; }

    const Segment* FindSegment(int id) const;
    const Hole* FindHole(int id) const;
    // The figure with this id, or nullptr; owner: the segment holding it,
    // position: where it sits among that segment's figures.
    const Figure* FindFigure(int id, const Segment** owner = nullptr, std::size_t* position = nullptr) const;
    // The hole whose segments hold this segment, or nullptr.
    const Hole* FindHoleOfSegment(int segmentId) const;
    // Above every segment and figure id the drawing holds or held: the two
    // share one range, so an id handed to the wrong kind of call finds nothing.
    int NextId() const { return mHighestId + 1; }

    // nullptr when the segment's id or one of its figures' ids is taken.
    const Segment* AddSegment(Segment segment);
    // Puts the figure at position (at most the end) among the segment's
    // figures; nullptr when there is no such segment or the id is taken.
    const Figure* AddFigure(int segmentId, std::size_t position, Figure figure);
    // False when the id is taken or a segment it names is in a hole already
    // (or named twice); the segments need not exist.
    bool AddHole(Hole hole);
    // False when there is no such segment or figure.
    bool SetLayer(int segmentId, int layer);
    bool SetAttribute(int segmentId, int number, std::string text);
    bool SetPen(int figureId, int color, int linetype, int penflag);
    // Deletes the segment and drops it from its hole; false when there is none.
    bool RemoveSegment(int id);

  private:
    struct Place {
        Segment* segment;
        std::size_t position;
    };
    using SegmentAt = std::list<Segment>::iterator;

    Segment* Find(int id) const;

    std::list<Segment> mSegments;
    std::vector<Hole> mHoles;
    IdMap<SegmentAt> mSegmentById;
    IdMap<Place> mFigureById;
    IdMap<std::size_t> mHoleById;
    IdMap<std::size_t> mHoleOfSegment; // segment id -> its hole's slot
    // Never lowered: new ids stay above every id the drawing holds or held.
    int mHighestId = 0;
};

// Reads a drawing file (whole, as its std::string ends it); on a fault
// returns nullopt and sets error to one line naming the field and the line
// of the file.
std::optional<Drawing> ParseDrawing(const std::string& json, std::string& error);

// Where a writer's text goes, in order, a piece of about 1 MiB at a time:
// no whole document is held. false refuses the piece and ends the writing.
using TextSink = std::function<bool(std::string_view piece)>;

// The result file; false when the sink refused a piece.
bool WriteDrawingJson(const Drawing& drawing, const TextSink& sink);
// The picture; before: the drawing as loaded, shown faintly under the result when given.
bool WriteDrawingSvg(const Drawing& drawing, const Drawing* before, const TextSink& sink);
// The same texts whole, for small drawings.
std::string WriteDrawingJson(const Drawing& drawing);
std::string WriteDrawingSvg(const Drawing& drawing, const Drawing* before = nullptr);

// Display colour of a host colour number (the module's sixteen), as "#rrggbb".
std::string HostColorCss(int hostColor);

} // namespace sim
