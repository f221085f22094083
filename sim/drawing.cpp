#include "sim/drawing.h"

#include <algorithm>

namespace sim {

namespace {

// Segment and figure ids share one range, so that an id handed to the
// wrong kind of call finds nothing instead of something unrelated.
int HighestId(const Drawing& drawing) {
    int highest = 0;
    for (const Segment& segment : drawing.segments) {
        highest = std::max(highest, segment.id);
        for (const Figure& figure : segment.figures) {
            highest = std::max(highest, figure.id);
        }
    }
    return highest;
}

} // namespace

Segment* Drawing::FindSegment(int id) {
    return const_cast<Segment*>(static_cast<const Drawing*>(this)->FindSegment(id));
}

const Segment* Drawing::FindSegment(int id) const {
    for (const Segment& segment : segments) {
        if (segment.id == id) {
            return &segment;
        }
    }
    return nullptr;
}

Hole* Drawing::FindHole(int id) {
    for (Hole& hole : holes) {
        if (hole.id == id) {
            return &hole;
        }
    }
    return nullptr;
}

Figure* Drawing::FindFigure(int id, Segment** owner) {
    for (Segment& segment : segments) {
        for (Figure& figure : segment.figures) {
            if (figure.id == id) {
                if (owner != nullptr) {
                    *owner = &segment;
                }
                return &figure;
            }
        }
    }
    if (owner != nullptr) {
        *owner = nullptr;
    }
    return nullptr;
}

int Drawing::NextSegmentId() const { return HighestId(*this) + 1; }

int Drawing::NextFigureId() const { return HighestId(*this) + 1; }

} // namespace sim
