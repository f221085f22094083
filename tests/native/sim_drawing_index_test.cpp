// The drawing's id lookups against what a scan of the same items finds,
// through the host's own edits and through edits from outside.
#include "host/VekLib.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_drawing_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sim_drawing_fixtures;

TEST(SimDrawingIndex, FindsEverySegmentFigureAndHoleOfALoadedDrawing) {
    sim::Drawing drawing = SmallDrawing();
    struct Case {
        int id;
        int segmentLayer; // -1: no segment has the id
        int ownerLayer;   // -1: no figure has the id
        int holeId;       // -1: no hole has the id
        int holeOfSegment;
    };
    for (const Case c : {Case{1, 100, -1, 1, 1}, Case{2, 200, -1, 2, 1}, Case{3, 300, -1, -1, 2},
                         Case{11, -1, 100, -1, -1}, Case{12, -1, 100, -1, -1}, Case{21, -1, 200, -1, -1},
                         Case{32, -1, 300, -1, -1}, Case{4, -1, -1, -1, -1}, Case{0, -1, -1, -1, -1}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LayerOf(drawing.FindSegment(c.id)), c.segmentLayer);
        EXPECT_EQ(OwnerLayer(drawing, c.id), c.ownerLayer);
        EXPECT_EQ(HoleIdOf(drawing.FindHole(c.id)), c.holeId);
        EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(c.id)), c.holeOfSegment);
    }
    const sim::Drawing& view = drawing;
    EXPECT_EQ(LayerOf(view.FindSegment(3)), 300) << "a const drawing finds the same";
    EXPECT_EQ(HoleIdOf(view.FindHole(2)), 2);
}

TEST(SimDrawingIndex, SegmentsAppendedByTheHostOrFromOutsideAreFound) {
    sim::Drawing drawing = SmallDrawing();
    ASSERT_NE(drawing.FindSegment(1), nullptr) << "index built before the appends";
    drawing.AddSegment(MakeSegment(40, {41}, 400));
    drawing.segments.push_back(MakeSegment(50, {51}, 500));
    drawing.segments.emplace_back(MakeSegment(60, {61}, 600));
    drawing.AddSegment(MakeSegment(70, {}, 700));
    for (const int id : {40, 50, 60, 70}) {
        EXPECT_EQ(LayerOf(drawing.FindSegment(id)), id * 10) << id;
    }
    for (const int id : {41, 51, 61}) {
        EXPECT_EQ(OwnerLayer(drawing, id), (id - 1) * 10) << id;
    }
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 100) << "the earlier ones stay found";
    EXPECT_EQ(drawing.NextSegmentId(), 71);
}

TEST(SimDrawingIndex, FarOutAndNegativeIdsAreFoundLikeNearOnes) {
    sim::Drawing drawing;
    // Far ids first, while few are held; then so many near ones that the far
    // ones would have fitted among them.
    drawing.segments.push_back(MakeSegment(100000, {999999999}, 1));
    drawing.segments.push_back(MakeSegment(-5, {-6}, 2));
    drawing.holes.push_back(MakeHole(999999998, {100000, -5}));
    ASSERT_NE(drawing.FindSegment(100000), nullptr);
    ASSERT_NE(drawing.FindHole(999999998), nullptr);
    for (int i = 1; i <= 10000; ++i) {
        drawing.AddSegment(MakeSegment(i, {}, 10 + i));
    }
    EXPECT_EQ(LayerOf(drawing.FindSegment(100000)), 1);
    EXPECT_EQ(LayerOf(drawing.FindSegment(-5)), 2);
    EXPECT_EQ(LayerOf(drawing.FindSegment(10000)), 10010);
    EXPECT_EQ(OwnerLayer(drawing, 999999999), 1);
    EXPECT_EQ(OwnerLayer(drawing, -6), 2);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(-5)), 999999998);
    EXPECT_EQ(drawing.FindSegment(99999), nullptr);
    EXPECT_EQ(drawing.FindSegment(-4), nullptr);

    drawing.AddSegment(MakeSegment(100000, {}, 3));
    EXPECT_EQ(LayerOf(drawing.FindSegment(100000)), 1) << "an id held twice finds the first";
    EXPECT_TRUE(drawing.RemoveSegment(100000));
    EXPECT_EQ(LayerOf(drawing.FindSegment(100000)), 3);
    EXPECT_EQ(OwnerLayer(drawing, 999999999), -1);
    const int passes = drawing.FullIndexPasses();
    EXPECT_TRUE(drawing.RemoveSegment(-5));
    EXPECT_EQ(drawing.FindSegment(-5), nullptr);
    EXPECT_EQ(OwnerLayer(drawing, -6), -1);
    EXPECT_EQ(drawing.FindHoleOfSegment(-5), nullptr);
    EXPECT_EQ(drawing.FullIndexPasses(), passes) << "a far id is deleted without reading everything again";
    EXPECT_TRUE(drawing.FindHole(999999998)->segments.empty()) << "holes name segments by id: both went";
    EXPECT_EQ(drawing.NextSegmentId(), 1000000000);
}

// Scattered ids in the hash part, erased in random order: every probe run
// stays whole, so what is left is found and what went is not.
TEST(SimDrawingIndex, ScatteredIdsStayFoundThroughInsertsAndErases) {
    sim::IdTable table;
    std::vector<int> ids;
    for (int i = 0; i < 5000; ++i) {
        ids.push_back(i % 2 == 0 ? 200000 * (i + 1) + 7 : -(i * 7919 + 1));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(table.Insert(ids[i], i));
    }
    EXPECT_FALSE(table.Insert(ids[10], 1)) << "an id held already";
    std::mt19937 random(12);
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> gone(ids.size(), false);
    for (size_t n = 0; n < order.size() / 2; ++n) {
        table.Erase(ids[order[n]]);
        gone[order[n]] = true;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(table.Find(ids[i]), gone[i] ? sim::IdTable::kNone : i) << ids[i];
    }
    table.Set(ids[order.back()], 77);
    EXPECT_EQ(table.Find(ids[order.back()]), 77u);
    EXPECT_EQ(table.Find(3), sim::IdTable::kNone);
}

TEST(SimDrawingIndex, DeletedSegmentsAreGoneAndTheirNeighboursStayFound) {
    sim::Drawing drawing = SmallDrawing();
    EXPECT_TRUE(drawing.RemoveSegment(2));
    EXPECT_EQ(drawing.FindSegment(2), nullptr);
    EXPECT_EQ(OwnerLayer(drawing, 21), -1) << "its figures went with it";
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 100) << "the neighbour before";
    EXPECT_EQ(LayerOf(drawing.FindSegment(3)), 300) << "the neighbour after";
    EXPECT_EQ(OwnerLayer(drawing, 31), 300);
    EXPECT_FALSE(drawing.RemoveSegment(2)) << "the same id twice";
    EXPECT_FALSE(drawing.RemoveSegment(11)) << "a figure id is no segment";
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 100);

    // The list reads without the gap, in order, and the lookups follow the moved slots.
    EXPECT_EQ(SegmentIds(drawing), (std::vector<int>{1, 3}));
    EXPECT_EQ(drawing.segments.size(), 2u);
    EXPECT_EQ(drawing.segments[1].id, 3);
    EXPECT_EQ(LayerOf(drawing.FindSegment(3)), 300);
    EXPECT_EQ(OwnerLayer(drawing, 32), 300);
    EXPECT_TRUE(drawing.RemoveSegment(3));
    EXPECT_TRUE(drawing.RemoveSegment(1));
    EXPECT_TRUE(drawing.segments.empty());
}

TEST(SimDrawingIndex, ARunOfDeletesLeavesExactlyTheSurvivorsInOrder) {
    sim::Drawing drawing;
    for (int i = 1; i <= 50; ++i) {
        drawing.AddSegment(MakeSegment(i, {1000 + i}, i));
    }
    std::vector<int> survivors;
    for (int i = 1; i <= 50; ++i) {
        if (i % 3 == 0) {
            survivors.push_back(i);
        } else {
            ASSERT_TRUE(drawing.RemoveSegment(i)) << i;
            // Every lookup in between answers as if the list had shrunk.
            EXPECT_EQ(drawing.FindSegment(i), nullptr);
            EXPECT_EQ(LayerOf(drawing.FindSegment(i + 1)), i + 1 <= 50 ? i + 1 : -1);
        }
    }
    EXPECT_EQ(SegmentIds(drawing), survivors);
    // Slots appended by the host right after the gaps closed are found too.
    drawing.AddSegment(MakeSegment(60, {61}, 60));
    EXPECT_EQ(LayerOf(drawing.FindSegment(60)), 60);
    EXPECT_EQ(OwnerLayer(drawing, 61), 60);
    for (const int id : survivors) {
        EXPECT_EQ(OwnerLayer(drawing, 1000 + id), id);
    }
}

TEST(SimDrawingIndex, EditsThroughTheListAreFollowed) {
    struct Case {
        const char* name;
        void (*edit)(sim::Drawing&);
        std::vector<int> segments; // the ids found afterwards, in list order
        std::vector<int> gone;
        int ownerOf21; // the segment holding figure 21 afterwards, -1 for none
    };
    const std::vector<Case> cases = {
        {"push_back", [](sim::Drawing& d) { d.segments.push_back(MakeSegment(9, {91}, 900)); }, {1, 2, 3, 9}, {}, 2},
        {"erase_by_iterator", [](sim::Drawing& d) { d.segments.erase(d.segments.begin() + 1); }, {1, 3}, {2}, -1},
        {"erase_range",
         [](sim::Drawing& d) { d.segments.erase(d.segments.begin(), d.segments.begin() + 2); },
         {3},
         {1, 2},
         -1},
        {"insert_in_front",
         [](sim::Drawing& d) { d.segments.insert(d.segments.begin(), MakeSegment(8, {}, 800)); },
         {8, 1, 2, 3},
         {},
         2},
        {"id_changed_in_place", [](sim::Drawing& d) { d.segments[1].id = 7; }, {1, 7, 3}, {2}, 7},
        {"id_changed_through_back", [](sim::Drawing& d) { d.segments.back().id = 6; }, {1, 2, 6}, {3}, 2},
        {"pop_back", [](sim::Drawing& d) { d.segments.pop_back(); }, {1, 2}, {3}, 2},
        {"clear", [](sim::Drawing& d) { d.segments.clear(); }, {}, {1, 2, 3}, -1},
        {"assigned", [](sim::Drawing& d) { d.segments = {MakeSegment(5, {})}; }, {5}, {1, 2, 3}, -1},
        {"range_for_write",
         [](sim::Drawing& d) {
             for (sim::Segment& segment : d.segments) {
                 segment.id += 100;
             }
         },
         {101, 102, 103},
         {1, 2, 3},
         102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Drawing drawing = SmallDrawing();
        ASSERT_NE(drawing.FindSegment(1), nullptr) << "index built before the edit";
        ASSERT_NE(drawing.FindFigure(21), nullptr);
        c.edit(drawing);
        for (const int id : c.segments) {
            const sim::Segment* segment = drawing.FindSegment(id);
            ASSERT_NE(segment, nullptr) << id;
            EXPECT_EQ(segment->id, id);
        }
        for (const int id : c.gone) {
            EXPECT_EQ(drawing.FindSegment(id), nullptr) << id;
        }
        sim::Segment* owner = nullptr;
        drawing.FindFigure(21, &owner);
        EXPECT_EQ(owner == nullptr ? -1 : owner->id, c.ownerOf21);
        EXPECT_EQ(SegmentIds(drawing), c.segments);
    }
}

TEST(SimDrawingIndex, FiguresAddedThroughTheListAreFound) {
    sim::Drawing drawing = SmallDrawing();
    ASSERT_NE(drawing.FindFigure(12), nullptr) << "index built before the edits";
    sim::Figure added;
    added.id = 25;
    drawing.segments[1].figures.push_back(added);
    drawing.segments[0].figures[0].id = 15;
    EXPECT_EQ(OwnerLayer(drawing, 25), 200);
    EXPECT_EQ(OwnerLayer(drawing, 15), 100);
    EXPECT_EQ(OwnerLayer(drawing, 11), -1) << "its old id";
}

TEST(SimDrawingIndex, AReferenceKeptFromEarlierNeverMakesALookupAnswerWithAnotherItem) {
    sim::Drawing drawing = SmallDrawing();
    sim::Segment& first = drawing.segments[0];
    sim::Segment& second = drawing.segments[1];
    sim::Hole& firstHole = drawing.holes[0];
    sim::Hole& secondHole = drawing.holes[1];
    ASSERT_NE(drawing.FindSegment(1), nullptr) << "index built after the references were taken";
    ASSERT_NE(drawing.FindFigure(21), nullptr);
    ASSERT_NE(drawing.FindHoleOfSegment(2), nullptr);
    // Segments 1 and 2 swap their ids, figure 21 becomes 27, segment 2 moves to hole 2.
    first.id = 2;
    second.id = 1;
    second.figures[0].id = 27;
    firstHole.segments = {1};
    secondHole.segments.push_back(2);
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 200);
    EXPECT_EQ(LayerOf(drawing.FindSegment(2)), 100);
    EXPECT_EQ(OwnerLayer(drawing, 21), -1);
    EXPECT_EQ(OwnerLayer(drawing, 27), 200);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(2)), 2);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(1)), 1);
}

TEST(SimDrawingIndex, AnIdHeldTwiceFindsTheFirstAndAfterItsDeleteTheNext) {
    sim::Drawing drawing = SmallDrawing();
    drawing.segments.push_back(MakeSegment(2, {22}, 222));
    EXPECT_EQ(LayerOf(drawing.FindSegment(2)), 200) << "the first in drawing order, as a scan finds";
    EXPECT_TRUE(drawing.RemoveSegment(2));
    EXPECT_EQ(LayerOf(drawing.FindSegment(2)), 222);
    EXPECT_TRUE(drawing.RemoveSegment(2));
    EXPECT_EQ(drawing.FindSegment(2), nullptr);
}

TEST(SimDrawingIndex, ACopyLooksUpItsOwnItems) {
    sim::Drawing original = SmallDrawing();
    ASSERT_NE(original.FindSegment(3), nullptr);
    sim::Drawing copy = original;
    EXPECT_TRUE(copy.RemoveSegment(3));
    copy.AddSegment(MakeSegment(4, {41}, 400));
    EXPECT_EQ(LayerOf(original.FindSegment(3)), 300) << "the original keeps what the copy deleted";
    EXPECT_EQ(original.FindSegment(4), nullptr);
    EXPECT_EQ(copy.FindSegment(3), nullptr);
    EXPECT_EQ(OwnerLayer(copy, 41), 400);
    sim::Drawing assigned;
    assigned = copy;
    EXPECT_EQ(SegmentIds(assigned), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(OwnerLayer(assigned, 41), 400);
    EXPECT_EQ(HoleIdOf(assigned.FindHoleOfSegment(3)), -1) << "the hole forgot segment 3 in the copy";
    EXPECT_EQ(HoleIdOf(original.FindHoleOfSegment(3)), 2);
}

TEST(SimDrawingIndex, HoleLookupsFollowDeletesAndEditsOfTheHoles) {
    sim::Drawing drawing = SmallDrawing();
    ASSERT_EQ(HoleIdOf(drawing.FindHoleOfSegment(2)), 1);
    EXPECT_TRUE(drawing.RemoveSegment(2));
    EXPECT_EQ(drawing.FindHoleOfSegment(2), nullptr);
    EXPECT_EQ(drawing.FindHole(1)->segments, std::vector<int>{1}) << "the hole forgets the segment";
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(1)), 1) << "its other segment stays in it";

    drawing.holes[1].segments.push_back(1);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(1)), 1) << "the first hole holding it";
    EXPECT_TRUE(drawing.RemoveSegment(1));
    EXPECT_TRUE(drawing.FindHole(1)->segments.empty());
    EXPECT_EQ(drawing.FindHole(2)->segments, std::vector<int>{3}) << "every hole forgets it";

    drawing.holes[0].id = 9;
    drawing.holes.push_back(MakeHole(5, {3}));
    EXPECT_EQ(drawing.FindHole(1), nullptr);
    EXPECT_EQ(HoleIdOf(drawing.FindHole(9)), 9);
    EXPECT_EQ(HoleIdOf(drawing.FindHole(5)), 5);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(3)), 2);
}

} // namespace
