// Small drawings for the drawing-index tests, and what they look up.
#pragma once

#include "sim/drawing/drawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sim_drawing_fixtures {

inline sim::Segment MakeSegment(int id, std::vector<int> figureIds, int layer = 0) {
    sim::Segment segment;
    segment.id = id;
    segment.layer = layer;
    for (const int figureId : figureIds) {
        sim::Figure figure;
        figure.id = figureId;
        segment.figures.push_back(figure);
    }
    return segment;
}

inline sim::Hole MakeHole(int id, std::vector<int> segmentIds) {
    sim::Hole hole;
    hole.id = id;
    hole.segments = std::move(segmentIds);
    return hole;
}

// Segments 1, 2, 3 with figures 11-12, 21, 31-32; holes 1 over {1, 2} and 2 over {3}.
inline sim::Drawing SmallDrawing() {
    sim::Drawing drawing;
    for (sim::Segment segment :
         {MakeSegment(1, {11, 12}, 100), MakeSegment(2, {21}, 200), MakeSegment(3, {31, 32}, 300)}) {
        EXPECT_NE(drawing.AddSegment(std::move(segment)), nullptr);
    }
    EXPECT_TRUE(drawing.AddHole(MakeHole(1, {1, 2})));
    EXPECT_TRUE(drawing.AddHole(MakeHole(2, {3})));
    return drawing;
}

// The drawing built anew with each segment and hole edited: a drawing keeps
// its lists to itself.
inline sim::Drawing Rebuilt(const sim::Drawing& drawing, const std::function<void(sim::Segment&)>& editSegment,
                            const std::function<void(sim::Hole&)>& editHole = {}) {
    sim::Drawing rebuilt;
    for (sim::Segment segment : drawing.Segments()) {
        if (editSegment) {
            editSegment(segment);
        }
        EXPECT_NE(rebuilt.AddSegment(std::move(segment)), nullptr);
    }
    for (sim::Hole hole : drawing.Holes()) {
        if (editHole) {
            editHole(hole);
        }
        EXPECT_TRUE(rebuilt.AddHole(std::move(hole)));
    }
    return rebuilt;
}

// The segment at this place in drawing order.
inline const sim::Segment& SegmentAt(const sim::Drawing& drawing, std::size_t index) {
    return *std::next(drawing.Segments().begin(), static_cast<std::ptrdiff_t>(index));
}

inline int LayerOf(const sim::Segment* segment) { return segment == nullptr ? -1 : segment->layer; }

inline int HoleIdOf(const sim::Hole* hole) { return hole == nullptr ? -1 : hole->id; }

// The segment holding a figure, as the layer tag of that segment; -1 for none.
inline int OwnerLayer(const sim::Drawing& drawing, int figureId) {
    const sim::Segment* owner = nullptr;
    const sim::Figure* figure = drawing.FindFigure(figureId, &owner);
    if (figure == nullptr) {
        EXPECT_EQ(owner, nullptr);
        return -1;
    }
    EXPECT_EQ(figure->id, figureId);
    return LayerOf(owner);
}

inline std::vector<int> SegmentIds(const sim::Drawing& drawing) {
    std::vector<int> ids;
    for (const sim::Segment& segment : drawing.Segments()) {
        ids.push_back(segment.id);
    }
    return ids;
}

} // namespace sim_drawing_fixtures
