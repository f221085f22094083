// Small drawings for the drawing-index tests, and what they look up.
#pragma once

#include "sim/drawing/drawing.h"

#include <gtest/gtest.h>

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
    drawing.segments = {MakeSegment(1, {11, 12}, 100), MakeSegment(2, {21}, 200), MakeSegment(3, {31, 32}, 300)};
    drawing.holes.push_back(MakeHole(1, {1, 2}));
    drawing.holes.push_back(MakeHole(2, {3}));
    return drawing;
}

inline int LayerOf(const sim::Segment* segment) { return segment == nullptr ? -1 : segment->layer; }

inline int HoleIdOf(const sim::Hole* hole) { return hole == nullptr ? -1 : hole->id; }

// The segment holding a figure, as the layer tag of that segment; -1 for none.
inline int OwnerLayer(sim::Drawing& drawing, int figureId) {
    sim::Segment* owner = nullptr;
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
    for (const sim::Segment& segment : drawing.segments) {
        ids.push_back(segment.id);
    }
    return ids;
}

} // namespace sim_drawing_fixtures
