// The drawing's id lookups against what a scan of the same items finds,
// through the host's own edits and through edits from outside.
#include "host/VekLib.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

sim::Segment MakeSegment(int id, std::vector<int> figureIds, int layer = 0) {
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

sim::Hole MakeHole(int id, std::vector<int> segmentIds) {
    sim::Hole hole;
    hole.id = id;
    hole.segments = std::move(segmentIds);
    return hole;
}

// Segments 1, 2, 3 with figures 11-12, 21, 31-32; holes 1 over {1, 2} and 2 over {3}.
sim::Drawing SmallDrawing() {
    sim::Drawing drawing;
    drawing.segments = {MakeSegment(1, {11, 12}, 100), MakeSegment(2, {21}, 200), MakeSegment(3, {31, 32}, 300)};
    drawing.holes.push_back(MakeHole(1, {1, 2}));
    drawing.holes.push_back(MakeHole(2, {3}));
    return drawing;
}

int LayerOf(const sim::Segment* segment) { return segment == nullptr ? -1 : segment->layer; }

int HoleIdOf(const sim::Hole* hole) { return hole == nullptr ? -1 : hole->id; }

// The segment holding a figure, as the layer tag of that segment; -1 for none.
int OwnerLayer(sim::Drawing& drawing, int figureId) {
    sim::Segment* owner = nullptr;
    const sim::Figure* figure = drawing.FindFigure(figureId, &owner);
    if (figure == nullptr) {
        EXPECT_EQ(owner, nullptr);
        return -1;
    }
    EXPECT_EQ(figure->id, figureId);
    return LayerOf(owner);
}

std::vector<int> SegmentIds(const sim::Drawing& drawing) {
    std::vector<int> ids;
    for (const sim::Segment& segment : drawing.segments) {
        ids.push_back(segment.id);
    }
    return ids;
}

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

class SimDrawingIndexCalls : public testing::Test {
  protected:
    void SetUp() override {
        host.drawing = SmallDrawing();
        sim::SetCurrentHost(&host);
    }
    void TearDown() override { sim::SetCurrentHost(nullptr); }

    static FigureRecord Line() {
        FigureRecord record{};
        record.type = kVekLine;
        record.v[2] = 1;
        return record;
    }

    sim::Host host;
};

TEST_F(SimDrawingIndexCalls, FiguresInsertedAfterOthersAreFoundInTheirSegment) {
    FigureRecord line = Line();
    const int segment = VekSgmCreateSegment(0, 0);
    const int first = VekFigCreateFigure(segment, &line);
    int previous = first;
    std::vector<int> ids = {first};
    for (int i = 0; i < 5; ++i) {
        previous = VekFigInsertFigure(previous, &line);
        ASSERT_GT(previous, 0);
        ids.push_back(previous);
    }
    const int between = VekFigInsertFigure(first, &line);
    ids.insert(ids.begin() + 1, between);
    const int intoLoaded = VekFigInsertFigure(11, &line);
    for (const int id : ids) {
        EXPECT_EQ(VekElmGetSegment(id), segment) << id;
    }
    EXPECT_EQ(VekElmGetSegment(intoLoaded), 1);
    EXPECT_EQ(VekElmGetSegment(12), 1) << "the figure after the inserted one";
    LineAttribute pen{};
    pen.color = 4;
    EXPECT_EQ(VekFigSetLineType2(between, &pen), 0);
    const sim::Segment* created = host.drawing.FindSegment(segment);
    ASSERT_NE(created, nullptr);
    std::vector<int> order;
    for (const sim::Figure& figure : created->figures) {
        order.push_back(figure.id);
    }
    EXPECT_EQ(order, ids);
    EXPECT_EQ(created->figures[1].color, 4);
}

TEST_F(SimDrawingIndexCalls, HoleIdsOfPickedElementsFollowDeletes) {
    ElementRef inHole{21, 2};
    EXPECT_EQ(VekHolGetHoleId(&inHole), 1);
    EXPECT_EQ(VekSgmDeleteSegment(2), 0);
    EXPECT_EQ(VekHolGetHoleId(&inHole), -1) << "the element went with its segment";
    ElementRef neighbour{12, 1};
    EXPECT_EQ(VekHolGetHoleId(&neighbour), 1);
    ElementRef wrongSegment{31, 1};
    EXPECT_EQ(VekHolGetHoleId(&wrongSegment), -1);
    ElementRef other{32, 3};
    EXPECT_EQ(VekHolGetHoleId(&other), 2);
    EXPECT_EQ(VekSgmDeleteSegment(2), -1) << "deleted twice";
}

// What the create and delete commands ask of the host, hole by hole: the
// lookups never read the whole drawing again once they have read it once.
TEST_F(SimDrawingIndexCalls, PassesOfHostCallsNeverReadTheWholeDrawingAgain) {
    constexpr int kHoles = 300;
    sim::Drawing drawing;
    for (int h = 0; h < kHoles; ++h) {
        const int segment = 10 * h + 1;
        drawing.segments.push_back(MakeSegment(segment, {segment + 1, segment + 2}, h));
        drawing.holes.push_back(MakeHole(h + 1, {segment}));
    }
    host.drawing = drawing;
    EXPECT_EQ(host.drawing.FullIndexPasses(), 0);

    FigureRecord line = Line();
    LineAttribute pen{};
    AttributeValue tag{kVekAttributeText, {}, "HexBolt1"};
    std::vector<int> created;
    for (int h = 0; h < kHoles; ++h) {
        ElementRef element{10 * h + 2, 10 * h + 1};
        const int hole = VekHolGetHoleId(&element);
        ASSERT_EQ(hole, h + 1);
        HoleRecord record{};
        ASSERT_EQ(VekHolGetHoleData(hole, &record), 0);
        VekHoleFreeHoleData(&record);
        HoleSegmentEntry entries[4] = {};
        ASSERT_EQ(VekHolGetHoleSegmentId(hole, entries, 4), 1);
        FigureRecord figures[4];
        ASSERT_EQ(VekFigGetFigure2(&entries[0], figures, 4), 2);
        const int segment = VekSgmCreateSegment(0, 0);
        int previous = VekFigCreateFigure(segment, &line);
        VekFigSetLineType2(previous, &pen);
        for (int i = 1; i < 6; ++i) {
            previous = VekFigInsertFigure(previous, &line);
            ASSERT_EQ(VekFigSetLineType2(previous, &pen), 0);
        }
        ASSERT_EQ(VekSgmChangeLayer(segment, 7), 0);
        ASSERT_EQ(VekSgmSetAttribute(segment, 8888, &tag), 0);
        created.push_back(segment);
    }
    EXPECT_EQ(host.drawing.FullIndexPasses(), 2) << "one over the segments, one over the holes, at the first lookups";

    // The delete pass, with the lookups of what is gone already that a
    // selection holding several entries per segment makes.
    for (const int segment : created) {
        AttributeValue value{};
        ASSERT_EQ(VekSgmGetAttribute(segment, 8888, &value), 0);
        ASSERT_EQ(VekSgmDeleteSegment(segment), 0);
        EXPECT_EQ(VekSgmGetAttribute(segment, 8888, &value), -1);
        EXPECT_EQ(VekElmGetSegment(segment + 1), -1);
        EXPECT_EQ(VekSgmDeleteSegment(segment), -1);
    }
    for (int h = 0; h < kHoles; h += 7) {
        ASSERT_EQ(VekSgmDeleteSegment(10 * h + 1), 0);
        ElementRef element{10 * h + 2, 10 * h + 1};
        EXPECT_EQ(VekHolGetHoleId(&element), -1);
        EXPECT_EQ(host.drawing.FindHoleOfSegment(10 * h + 1), nullptr);
        ElementRef neighbour{10 * h + 12, 10 * h + 11};
        EXPECT_EQ(VekHolGetHoleId(&neighbour), h + 1 < kHoles ? h + 2 : -1);
    }
    EXPECT_EQ(host.drawing.FullIndexPasses(), 2);

    // Reading the list closes the gaps: the slots move, so the next lookup reads it all once.
    EXPECT_EQ(host.drawing.segments.size(), static_cast<size_t>(kHoles - (kHoles + 6) / 7));
    EXPECT_EQ(LayerOf(host.drawing.FindSegment(11)), 1);
    EXPECT_EQ(LayerOf(host.drawing.FindSegment(21)), 2);
    EXPECT_EQ(host.drawing.FullIndexPasses(), 3);
}

TEST_F(SimDrawingIndexCalls, IdsAreNeverGivenOutAgain) {
    // The highest id of the loaded drawing, deleted before anything was created.
    EXPECT_EQ(VekSgmDeleteSegment(3), 0);
    const int first = VekSgmCreateSegment(0, 0);
    EXPECT_GT(first, 32) << "above figure 32, which the drawing held";
    FigureRecord line = Line();
    const int figure = VekFigCreateFigure(first, &line);
    EXPECT_GT(figure, first);
    EXPECT_EQ(VekSgmDeleteSegment(first), 0);
    const int second = VekSgmCreateSegment(0, 0);
    EXPECT_GT(second, figure);
    // A segment put in from outside with a high id moves the next id above it.
    host.drawing.segments.push_back(MakeSegment(500, {600}));
    EXPECT_EQ(VekSgmCreateSegment(0, 0), 601);
    host.drawing.segments.clear();
    EXPECT_EQ(VekSgmCreateSegment(0, 0), 602) << "nor after the list was emptied";
}

// Random edits of every kind, checked after each one against a plain list
// that gets the same edits and is searched from the front.
TEST_F(SimDrawingIndexCalls, RandomEditsAnswerLikeAScanOfTheSameItems) {
    std::vector<sim::Segment> model = {MakeSegment(1, {11, 12}, 100), MakeSegment(2, {21}, 200),
                                       MakeSegment(3, {31, 32}, 300)};
    std::vector<sim::Hole> holes = {MakeHole(1, {1, 2}), MakeHole(2, {3})};
    std::mt19937 random(20261222);
    int nextTag = 1000;
    int highest = 32;
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    auto anyId = [&] { return 1 + pick(highest + 3); };
    FigureRecord line = Line();

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (pick(9)) {
        case 0: {
            const int id = VekSgmCreateSegment(0, 0);
            ASSERT_GT(id, highest);
            highest = id;
            host.drawing.FindSegment(id)->layer = ++nextTag;
            model.push_back(MakeSegment(id, {}, nextTag));
            break;
        }
        case 1:
        case 2: {
            const int target = anyId();
            const int id = VekFigCreateFigure(target, &line);
            const auto owner =
                std::find_if(model.begin(), model.end(), [&](const sim::Segment& s) { return s.id == target; });
            ASSERT_EQ(id == -1, owner == model.end());
            if (id != -1) {
                ASSERT_GT(id, highest);
                highest = id;
                owner->figures.push_back(MakeSegment(0, {id}).figures[0]);
            }
            break;
        }
        case 3: {
            const int after = anyId();
            const int id = VekFigInsertFigure(after, &line);
            sim::Segment* owner = nullptr;
            std::vector<sim::Figure>::iterator previous;
            for (sim::Segment& s : model) {
                previous = std::find_if(s.figures.begin(), s.figures.end(),
                                        [&](const sim::Figure& f) { return f.id == after; });
                if (previous != s.figures.end()) {
                    owner = &s;
                    break;
                }
            }
            ASSERT_EQ(id == -1, owner == nullptr);
            if (id != -1) {
                ASSERT_GT(id, highest);
                highest = id;
                owner->figures.insert(previous + 1, MakeSegment(0, {id}).figures[0]);
            }
            break;
        }
        case 4:
        case 5: {
            const int id = anyId();
            const auto found =
                std::find_if(model.begin(), model.end(), [&](const sim::Segment& s) { return s.id == id; });
            ASSERT_EQ(VekSgmDeleteSegment(id), found == model.end() ? -1 : 0);
            if (found != model.end()) {
                model.erase(found);
                for (sim::Hole& hole : holes) {
                    std::erase(hole.segments, id);
                }
            }
            break;
        }
        case 6: {
            // From outside: a new segment, sometimes with an id already held.
            const int id = pick(4) == 0 && !model.empty() ? model[pick(static_cast<int>(model.size()))].id : ++highest;
            sim::Segment segment = MakeSegment(id, {}, ++nextTag);
            host.drawing.segments.push_back(segment);
            model.push_back(segment);
            break;
        }
        case 7: {
            if (model.empty()) {
                break;
            }
            const int at = pick(static_cast<int>(model.size()));
            if (pick(2) == 0) {
                host.drawing.segments.erase(host.drawing.segments.begin() + at);
                model.erase(model.begin() + at);
            } else {
                host.drawing.segments[at].id = ++highest;
                model[at].id = highest;
            }
            break;
        }
        case 8: {
            if (model.empty()) {
                break;
            }
            const int segmentId = model[pick(static_cast<int>(model.size()))].id;
            const size_t hole = static_cast<size_t>(pick(2));
            host.drawing.holes[hole].segments.push_back(segmentId);
            holes[hole].segments.push_back(segmentId);
            break;
        }
        }

        for (int id = 0; id <= highest + 2; ++id) {
            const auto segment =
                std::find_if(model.begin(), model.end(), [&](const sim::Segment& s) { return s.id == id; });
            ASSERT_EQ(LayerOf(host.drawing.FindSegment(id)), segment == model.end() ? -1 : segment->layer) << id;
            int ownerLayer = -1;
            for (const sim::Segment& s : model) {
                if (std::any_of(s.figures.begin(), s.figures.end(), [&](const sim::Figure& f) { return f.id == id; })) {
                    ownerLayer = s.layer;
                    break;
                }
            }
            ASSERT_EQ(OwnerLayer(host.drawing, id), ownerLayer) << id;
            int holeId = -1;
            for (const sim::Hole& hole : holes) {
                if (std::find(hole.segments.begin(), hole.segments.end(), id) != hole.segments.end()) {
                    holeId = hole.id;
                    break;
                }
            }
            ASSERT_EQ(HoleIdOf(host.drawing.FindHoleOfSegment(id)), holeId) << id;
        }
        ASSERT_GT(host.drawing.NextSegmentId(), highest);
    }
    EXPECT_EQ(host.drawing.segments.size(), model.size());
    for (size_t h = 0; h < holes.size(); ++h) {
        EXPECT_EQ(host.drawing.holes[h].segments, holes[h].segments) << h;
    }
}

// ASCII texts skip the conversion; the others still go through it both ways.
TEST_F(SimDrawingIndexCalls, AttributeTextsAreKeptInUtf8AndHandedOutInCp949) {
    struct Case {
        const char* cp949;
        const char* utf8;
    };
    for (const Case c : {Case{"HexBolt1", "HexBolt1"}, Case{"", ""}, Case{"\xB1\xB8\xB8\xDB", "구멍"},
                         Case{"M10 \xB1\xB8", "M10 구"}}) {
        SCOPED_TRACE(c.utf8);
        AttributeValue value{kVekAttributeText, {}, c.cp949};
        ASSERT_EQ(VekSgmSetAttribute(1, 8888, &value), 0);
        EXPECT_EQ(host.drawing.FindSegment(1)->attributes.at(8888), c.utf8);
        AttributeValue read{};
        ASSERT_EQ(VekSgmGetAttribute(1, 8888, &read), 0);
        EXPECT_STREQ(read.text, c.cp949);
    }
}

TEST_F(SimDrawingIndexCalls, WithTheTraceOffCallsAnswerTheSameAndLeaveNoLines) {
    struct Result {
        std::vector<int> answers;
        std::string drawing;
    };
    auto run = [&](bool traced) {
        host = sim::Host();
        host.drawing = SmallDrawing();
        host.traceEnabled = traced;
        FigureRecord line = Line();
        ElementRef element{21, 2};
        AttributeValue tag{kVekAttributeText, {}, "HexBolt1"};
        AttributeValue read{};
        LineAttribute pen{};
        const int segment = VekSgmCreateSegment(0, 0);
        const int figure = VekFigCreateFigure(segment, &line);
        Result result;
        result.answers = {segment,
                          figure,
                          VekFigInsertFigure(figure, &line),
                          VekFigSetLineType2(figure, &pen),
                          VekSgmChangeLayer(segment, 5),
                          VekSgmSetAttribute(segment, 8888, &tag),
                          VekSgmGetAttribute(segment, 8888, &read),
                          VekHolGetHoleId(&element),
                          VekElmGetSegment(figure),
                          VekSgmDeleteSegment(2),
                          VekSgmDeleteSegment(2)};
        result.drawing = sim::WriteDrawingJson(host.drawing);
        return result;
    };
    const Result traced = run(true);
    const size_t tracedLines = host.trace.size();
    const Result silent = run(false);
    EXPECT_EQ(tracedLines, 11u) << "one line per call";
    EXPECT_TRUE(host.trace.empty());
    EXPECT_EQ(silent.answers, traced.answers);
    EXPECT_EQ(silent.drawing, traced.drawing);
}

} // namespace
