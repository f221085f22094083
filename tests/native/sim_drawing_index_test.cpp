// The drawing's id lookups through its own edits, which keep them current
// and refuse what would give an id twice.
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

// Sets the id alone. The other members keep their defaults, which is enough where a test asks only
// where a figure sits.
sim::Figure FigureWithId(int id) {
    sim::Figure figure;
    figure.id = id;
    return figure;
}

TEST(SimDrawingIndex, FindsEverySegmentFigureAndHoleOfALoadedDrawing) {
    sim::Drawing drawing = SmallDrawing();
    // The same number is put to all four lookups, because segments, figures and holes are each
    // looked up among their own kind.
    struct Case {
        int id;
        int segmentLayer; // -1: no segment has the id
        int ownerLayer;   // -1: no figure has the id
        int holeId;       // -1: no hole has the id
        int holeOfSegment;
    };
    // Id 2 shows the kinds apart: segment 2 has layer 200 and lies in hole 1, while the hole with
    // the id 2 is another one. Id 3 is a segment in hole 2, though no hole 3 exists.
    for (const Case c : {Case{1, 100, -1, 1, 1}, Case{2, 200, -1, 2, 1}, Case{3, 300, -1, -1, 2},
                         Case{11, -1, 100, -1, -1}, Case{12, -1, 100, -1, -1}, Case{21, -1, 200, -1, -1},
                         Case{32, -1, 300, -1, -1}, Case{4, -1, -1, -1, -1}, Case{0, -1, -1, -1, -1}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LayerOf(drawing.FindSegment(c.id)), c.segmentLayer);
        EXPECT_EQ(OwnerLayer(drawing, c.id), c.ownerLayer);
        EXPECT_EQ(HoleIdOf(drawing.FindHole(c.id)), c.holeId);
        EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(c.id)), c.holeOfSegment);
    }
    // Goes through a const reference, so the const forms of the lookups are the ones called.
    const sim::Drawing& view = drawing;
    EXPECT_EQ(LayerOf(view.FindSegment(3)), 300) << "a const drawing finds the same";
    EXPECT_EQ(HoleIdOf(view.FindHole(2)), 2);
}

TEST(SimDrawingIndex, SegmentsAppendedAreFound) {
    sim::Drawing drawing = SmallDrawing();
    // The layer is ten times the id, so the owner of a figure can be worked out from its number:
    // figure 41 belongs to segment 40 and gives (41 - 1) * 10 = 400.
    for (const int id : {40, 50, 60}) {
        ASSERT_NE(drawing.AddSegment(MakeSegment(id, {id + 1}, id * 10)), nullptr);
    }
    // A segment without figures must be found like the others, and its id alone moves the next id.
    drawing.AddSegment(MakeSegment(70, {}, 700));
    for (const int id : {40, 50, 60, 70}) {
        EXPECT_EQ(LayerOf(drawing.FindSegment(id)), id * 10) << id;
    }
    for (const int id : {41, 51, 61}) {
        EXPECT_EQ(OwnerLayer(drawing, id), (id - 1) * 10) << id;
    }
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 100) << "the earlier ones stay found";
    // One above the highest id held, which is segment 70 here; the highest figure is only 61.
    EXPECT_EQ(drawing.NextId(), 71);
}

TEST(SimDrawingIndex, FarOutAndNegativeIdsAreFoundLikeNearOnes) {
    sim::Drawing drawing;
    // Far ids first, while few are held; then so many near ones that the far
    // ones would have fitted among them.
    drawing.AddSegment(MakeSegment(100000, {999999999}, 1));
    // The drawing itself takes negative ids. The reader's limit of 1 to 999999999 applies to
    // files, not to these edits.
    drawing.AddSegment(MakeSegment(-5, {-6}, 2));
    drawing.AddHole(MakeHole(999999998, {100000, -5}));
    ASSERT_NE(drawing.FindSegment(100000), nullptr);
    ASSERT_NE(drawing.FindHole(999999998), nullptr);
    // Layer 10 + i stays clear of the layers 1 and 2 of the far segments, so a mix-up between near
    // and far would show.
    for (int i = 1; i <= 10000; ++i) {
        drawing.AddSegment(MakeSegment(i, {}, 10 + i));
    }
    EXPECT_EQ(LayerOf(drawing.FindSegment(100000)), 1);
    EXPECT_EQ(LayerOf(drawing.FindSegment(-5)), 2);
    EXPECT_EQ(LayerOf(drawing.FindSegment(10000)), 10010);
    EXPECT_EQ(OwnerLayer(drawing, 999999999), 1);
    EXPECT_EQ(OwnerLayer(drawing, -6), 2);
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(-5)), 999999998);
    // The direct neighbours of far ids were not added. A lookup that only came close to the right
    // place would answer here instead of giving null.
    EXPECT_EQ(drawing.FindSegment(99999), nullptr);
    EXPECT_EQ(drawing.FindSegment(-4), nullptr);

    EXPECT_EQ(drawing.AddSegment(MakeSegment(100000, {}, 3)), nullptr) << "a far id held already";
    // Still layer 1 and not 3: the refused segment did not replace the one that holds the id.
    EXPECT_EQ(LayerOf(drawing.FindSegment(100000)), 1);
    EXPECT_TRUE(drawing.RemoveSegment(100000));
    EXPECT_EQ(drawing.FindSegment(100000), nullptr);
    // Figure 999999999 goes with its segment, though its id is nowhere near that of the segment.
    EXPECT_EQ(OwnerLayer(drawing, 999999999), -1);
    EXPECT_TRUE(drawing.RemoveSegment(-5));
    EXPECT_EQ(drawing.FindSegment(-5), nullptr);
    EXPECT_EQ(OwnerLayer(drawing, -6), -1);
    EXPECT_EQ(drawing.FindHoleOfSegment(-5), nullptr);
    EXPECT_TRUE(drawing.FindHole(999999998)->segments.empty()) << "holes name segments by id: both went";
    // One above figure 999999999, which was deleted a few lines earlier. Deleting does not lower
    // the next id.
    EXPECT_EQ(drawing.NextId(), 1000000000);
}

// Scattered ids beside near ones, erased in random order: what is left is
// found and what went is not, wherever it was kept.
TEST(SimDrawingIndex, ScatteredIdsStayFoundThroughInsertsAndErases) {
    // Each id is stored with its own index in the list as the value, so a lookup that lands on the
    // wrong entry gives a number that does not fit.
    IdMap<size_t> table;
    std::vector<int> ids;
    for (int i = 0; i < 5000; ++i) {
        // Even i gives far positive ids, from 200007 up to 999800007, which still fits an int. Odd
        // i gives negative ones, starting at -7920. No two are alike.
        ids.push_back(i % 2 == 0 ? 200000 * (i + 1) + 7 : -(i * 7919 + 1));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(table.Insert(ids[i], i));
    }
    EXPECT_FALSE(table.Insert(ids[10], 1)) << "an id held already";
    // Near ids after the far ones: the table grows past ids kept far.
    for (int i = 0; i < 70000; i += 7) {
        // These 10000 ids end at 69993, below the lowest positive scattered id, so none is
        // refused. Their values start at 1000000 and cannot be taken for an index below 5000.
        ASSERT_TRUE(table.Insert(i, 1000000 + i)) << i;
    }
    std::mt19937 random(12);
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // The order a given seed leads to may differ between libraries. The test does not depend on
    // it, as it notes in gone what it really erased.
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> gone(ids.size(), false);
    // Erases 2500 of the 5000 scattered ids and none of the near ones.
    for (size_t n = 0; n < order.size() / 2; ++n) {
        table.Erase(ids[order[n]]);
        gone[order[n]] = true;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const size_t* found = table.Find(ids[i]);
        // SIZE_MAX stands for not found on both sides, so one comparison covers both an erased id
        // that is still there and a surviving one that is lost or mixed up.
        EXPECT_EQ(found == nullptr ? SIZE_MAX : *found, gone[i] ? SIZE_MAX : i) << ids[i];
    }
    EXPECT_EQ(*table.Find(69993), 1069993u);
    table.Erase(69993);
    EXPECT_EQ(table.Find(69993), nullptr);
    // Only multiples of seven were put in, so 3 lies among held ids without being held itself.
    EXPECT_EQ(table.Find(3), nullptr);
    // The first in the shuffled order was also the first erased, so its id must be free again. The
    // lookup then has to give the new value 77 and not the old index.
    EXPECT_TRUE(table.Insert(ids[order.front()], 77)) << "an id erased can come back";
    EXPECT_EQ(*table.Find(ids[order.front()]), 77u);
}

// An id kept far while few were held stays found, and held, once the flat
// table has grown past it.
TEST(SimDrawingIndex, AFarIdStaysFoundOnceTheTableGrowsPastIt) {
    IdMap<int> table;
    // Far is meant relative to how many ids are held. Beside an empty table 100000 is far out,
    // while 110000 is near once some 7000 ids are in.
    ASSERT_TRUE(table.Insert(100000, 1)) << "far: one id held";
    for (int id = 1; id <= 7000; ++id) {
        ASSERT_TRUE(table.Insert(id, id));
    }
    ASSERT_TRUE(table.Insert(110000, 2)) << "near by now: the table grows past 100000";
    // The id now lies within the range of the flat table but was stored before the table reached
    // that far. An empty place there must not be read as not held.
    ASSERT_NE(table.Find(100000), nullptr);
    EXPECT_EQ(*table.Find(100000), 1);
    // The insert has to notice the earlier entry as well. Otherwise the id would be held twice,
    // with the values 1 and 3.
    EXPECT_FALSE(table.Insert(100000, 3)) << "held, if far";
    table.Erase(100000);
    EXPECT_EQ(table.Find(100000), nullptr);
    // The erase has to remove the id from wherever it was kept. If the old entry stayed behind,
    // this insert would be refused or the value 1 would come back in place of 4.
    EXPECT_TRUE(table.Insert(100000, 4));
    EXPECT_EQ(*table.Find(100000), 4);
    EXPECT_EQ(*table.Find(110000), 2);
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
    // Figure 11 exists, so a delete that did not tell the kinds apart could take its segment 1
    // with it. The check below shows that segment 1 is still there.
    EXPECT_FALSE(drawing.RemoveSegment(11)) << "a figure id is no segment";
    EXPECT_EQ(LayerOf(drawing.FindSegment(1)), 100);

    // The list reads without the gap, in order.
    EXPECT_EQ(SegmentIds(drawing), (std::vector<int>{1, 3}));
    EXPECT_EQ(drawing.Segments().size(), 2u);
    EXPECT_EQ(LayerOf(drawing.FindSegment(3)), 300);
    EXPECT_EQ(OwnerLayer(drawing, 32), 300);
    // Deletes the rest from the back to the front, down to a drawing that holds no segments at
    // all.
    EXPECT_TRUE(drawing.RemoveSegment(3));
    EXPECT_TRUE(drawing.RemoveSegment(1));
    EXPECT_TRUE(drawing.Segments().empty());
}

TEST(SimDrawingIndex, ARunOfDeletesLeavesExactlyTheSurvivorsInOrder) {
    sim::Drawing drawing;
    for (int i = 1; i <= 50; ++i) {
        // Figure 1000 + i and layer i both follow from the segment id, so each survivor can be
        // checked without a second list.
        drawing.AddSegment(MakeSegment(i, {1000 + i}, i));
    }
    std::vector<int> survivors;
    for (int i = 1; i <= 50; ++i) {
        // Multiples of three stay, 3 to 48, so the deletes come in pairs with a survivor between
        // them.
        if (i % 3 == 0) {
            survivors.push_back(i);
        } else {
            ASSERT_TRUE(drawing.RemoveSegment(i)) << i;
            // Every lookup in between answers as if the list had shrunk.
            EXPECT_EQ(drawing.FindSegment(i), nullptr);
            // The next segment has not been reached yet and must still be found, whether it is to
            // stay or to go. After 50 there is no next one, hence -1.
            EXPECT_EQ(LayerOf(drawing.FindSegment(i + 1)), i + 1 <= 50 ? i + 1 : -1);
        }
    }
    EXPECT_EQ(SegmentIds(drawing), survivors);
    // Segments appended after the deletes are found too.
    drawing.AddSegment(MakeSegment(60, {61}, 60));
    EXPECT_EQ(LayerOf(drawing.FindSegment(60)), 60);
    EXPECT_EQ(OwnerLayer(drawing, 61), 60);
    for (const int id : survivors) {
        // The figures of the survivors must still lead to their own segments, although up to 32
        // segments before them have gone.
        EXPECT_EQ(OwnerLayer(drawing, 1000 + id), id);
    }
}

// An edit that would give an id twice, or a segment a second hole, is
// refused whole: every lookup answers as before.
TEST(SimDrawingIndex, AnEditThatWouldRepeatAnIdChangesNothing) {
    struct Case {
        const char* name;
        // Returns whether the drawing took the edit, so adding segments, figures and holes can
        // share one check. The lambdas capture nothing, which lets them convert to a plain
        // function pointer.
        bool (*edit)(sim::Drawing&);
    };
    const Case cases[] = {
        {"segment_id_held", [](sim::Drawing& d) { return d.AddSegment(MakeSegment(2, {29}, 900)) != nullptr; }},
        {"figure_id_held_by_another_segment",
         [](sim::Drawing& d) {
             // Figure 91 is free and comes first, and only 31 clashes. If figures were entered one
             // by one until the clash, 91 would stay behind, which the check of the ids 29, 91 and
             // 92 below would find.
             return d.AddSegment(MakeSegment(9, {91, 31}, 900)) != nullptr;
         }},
        {"figure_id_twice_in_the_segment",
         [](sim::Drawing& d) {
             // Here 91 is new to the drawing and repeated only inside the segment, so comparing
             // with the ids already held would not be enough.
             return d.AddSegment(MakeSegment(9, {91, 92, 91}, 900)) != nullptr;
         }},
        {"figure_added_with_an_id_held",
         [](sim::Drawing& d) { return d.AddFigure(1, 0, FigureWithId(21)) != nullptr; }},
        {"figure_added_to_no_segment", [](sim::Drawing& d) { return d.AddFigure(9, 0, FigureWithId(91)) != nullptr; }},
        {"hole_id_held", [](sim::Drawing& d) { return d.AddHole(MakeHole(2, {8})); }},
        {"segment_in_another_hole",
         [](sim::Drawing& d) {
             // Segment id 8 is free and 3 belongs to hole 2. The refusal must leave no trace of 8
             // either, which is why its hole is looked up below.
             return d.AddHole(MakeHole(3, {8, 3}));
         }},
        {"segment_twice_in_the_hole",
         [](sim::Drawing& d) {
             return d.AddHole(MakeHole(3, {8, 9, 8}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each edit gets a fresh drawing, so what one case leaves behind cannot hide or cause the
        // failure of another.
        sim::Drawing drawing = SmallDrawing();
        EXPECT_FALSE(c.edit(drawing));
        EXPECT_EQ(SegmentIds(drawing), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(drawing.Holes().size(), 2u);
        EXPECT_EQ(drawing.FindSegment(9), nullptr);
        EXPECT_EQ(drawing.FindHole(3), nullptr);
        for (const int figure : {29, 91, 92}) {
            EXPECT_EQ(OwnerLayer(drawing, figure), -1) << figure;
        }
        EXPECT_EQ(OwnerLayer(drawing, 21), 200);
        EXPECT_EQ(OwnerLayer(drawing, 31), 300);
        EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(3)), 2);
        EXPECT_EQ(drawing.FindHoleOfSegment(8), nullptr);
        // The next id is part of what must not change. Had a refused segment with figure 92 been
        // counted, this would be 93.
        EXPECT_EQ(drawing.NextId(), 33);
        // What was refused can be added under ids of its own.
        EXPECT_NE(drawing.AddSegment(MakeSegment(9, {91, 92})), nullptr);
        // Works only if the refused edits have left neither hole 3 nor the ids 8 and 9 noted
        // anywhere.
        EXPECT_TRUE(drawing.AddHole(MakeHole(3, {8, 9})));
    }
}

TEST(SimDrawingIndex, FiguresPutInAmongOthersAreFoundWhereTheySit) {
    sim::Drawing drawing = SmallDrawing();
    ASSERT_NE(drawing.AddFigure(1, 0, FigureWithId(13)), nullptr);  // in front
    ASSERT_NE(drawing.AddFigure(1, 2, FigureWithId(14)), nullptr);  // between 11 and 12
    ASSERT_NE(drawing.AddFigure(1, 99, FigureWithId(15)), nullptr); // past the end: last
    // Step by step: 11 12, then 13 11 12, then 13 11 14 12, and last 13 11 14 12 15. The position
    // 99 is cut down to the end.
    const std::vector<int> order = {13, 11, 14, 12, 15};
    for (size_t i = 0; i < order.size(); ++i) {
        const sim::Segment* owner = nullptr;
        // Starts at a value that no figure here can have, so a lookup that does not fill in the
        // position is noticed.
        size_t position = 99;
        const sim::Figure* figure = drawing.FindFigure(order[i], &owner, &position);
        ASSERT_NE(figure, nullptr) << order[i];
        EXPECT_EQ(figure->id, order[i]);
        EXPECT_EQ(owner->id, 1);
        EXPECT_EQ(position, i) << order[i];
    }
    // Figures 13 to 15 lie below 32, so the next id does not move. The order of adding does not
    // matter, only the highest number.
    EXPECT_EQ(drawing.NextId(), 33) << "below the highest id held";
    EXPECT_TRUE(drawing.SetPen(14, 5, 4, 1));
    // Figure 14 moved to index 2 through the inserts. The pen has to reach it there and not the
    // figure that used to sit at that place.
    EXPECT_EQ(drawing.FindFigure(14)->color, 5);
    EXPECT_EQ(drawing.FindFigure(14)->penflag, 1);
    EXPECT_EQ(drawing.FindFigure(12)->color, 0) << "its neighbour keeps its pen";
    EXPECT_FALSE(drawing.SetPen(99, 5, 4, 1));
}

TEST(SimDrawingIndex, ACopyLooksUpItsOwnItems) {
    sim::Drawing original = SmallDrawing();
    ASSERT_NE(original.FindSegment(3), nullptr);
    // From here on both drawings are edited or read separately. Lookups that still led into the
    // other drawing's items would give the wrong answer in one of them.
    sim::Drawing copy = original;
    EXPECT_TRUE(copy.RemoveSegment(3));
    // The copy gets a segment that the original lacks and has lost one that it keeps, so the two
    // differ both ways.
    copy.AddSegment(MakeSegment(4, {41}, 400));
    EXPECT_EQ(LayerOf(original.FindSegment(3)), 300) << "the original keeps what the copy deleted";
    EXPECT_EQ(original.FindSegment(4), nullptr);
    EXPECT_EQ(copy.FindSegment(3), nullptr);
    EXPECT_EQ(OwnerLayer(copy, 41), 400);
    sim::Drawing assigned;
    // Assignment to an existing drawing is a path of its own beside copy construction, and it must
    // carry over the edits made to the copy as well.
    assigned = copy;
    EXPECT_EQ(SegmentIds(assigned), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(OwnerLayer(assigned, 41), 400);
    EXPECT_EQ(HoleIdOf(assigned.FindHoleOfSegment(3)), -1) << "the hole forgot segment 3 in the copy";
    // The original still has segment 3 in hole 2. The delete in the copy cleared only the copy's
    // list of that hole.
    EXPECT_EQ(HoleIdOf(original.FindHoleOfSegment(3)), 2);
}

TEST(SimDrawingIndex, HoleLookupsFollowDeletes) {
    sim::Drawing drawing = SmallDrawing();
    ASSERT_EQ(HoleIdOf(drawing.FindHoleOfSegment(2)), 1);
    EXPECT_TRUE(drawing.RemoveSegment(2));
    EXPECT_EQ(drawing.FindHoleOfSegment(2), nullptr);
    EXPECT_EQ(drawing.FindHole(1)->segments, std::vector<int>{1}) << "the hole forgets the segment";
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(1)), 1) << "its other segment stays in it";

    // No segment 2 exists at this point. Holes take ids without asking for a segment, and the
    // delete has freed this one from hole 1.
    EXPECT_TRUE(drawing.AddHole(MakeHole(5, {2}))) << "a deleted segment's id is free in the holes";
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(2)), 5);
    EXPECT_TRUE(drawing.RemoveSegment(1));
    // Hole 1 has lost both its segments by now but is still found: deleting segments empties a
    // hole and does not remove it.
    EXPECT_TRUE(drawing.FindHole(1)->segments.empty());
    EXPECT_EQ(drawing.FindHole(2)->segments, std::vector<int>{3});
    EXPECT_EQ(HoleIdOf(drawing.FindHoleOfSegment(3)), 2);
}

} // namespace
