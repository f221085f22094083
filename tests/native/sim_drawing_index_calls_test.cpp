// The drawing's id lookups through the host's calls: inserts, deletes and
// random edits answered like a scan of the same items.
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

// Gives every test its own host that holds the small drawing and is registered as the current one.
// The Vek calls take no host argument, so they act on whichever host is current, while the tests
// read host.drawing directly to see what a call really changed.
class SimDrawingIndexCalls : public testing::Test {
  protected:
    // The drawing is filled before the host becomes current. It holds segments 1 {11, 12}, 2 {21}
    // and 3 {31, 32}, with holes 1 {1, 2} and 2 {3}; the literal ids in the tests below refer to
    // these.
    void SetUp() override {
        host.drawing = SmallDrawing();
        sim::SetCurrentHost(&host);
    }
    // Runs before the fixture and its host member are destroyed, so the current host is not left
    // pointing at a dead object.
    void TearDown() override { sim::SetCurrentHost(nullptr); }

    // The record is zeroed first, so type and v[2] are the only fields that differ from 0 and the
    // line does not have both its ends at the same point.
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
    // The first figure needs the create call, which takes a segment id. The inserts after it take
    // a figure id instead, and the segment has to be worked out from that figure.
    const int first = VekFigCreateFigure(segment, &line);
    int previous = first;
    std::vector<int> ids = {first};
    for (int i = 0; i < 5; ++i) {
        // Each new id is the anchor of the next insert, so the five figures line up behind the
        // first in the order they are made.
        previous = VekFigInsertFigure(previous, &line);
        // A refused insert returns -1, which would then become the next anchor, so the test stops
        // here instead of going on with it.
        ASSERT_GT(previous, 0);
        ids.push_back(previous);
    }
    // The first figure already has a follower, so this one must land between the two and push five
    // figures back by one place. The list of expected ids gets it at index 1 for the same reason.
    const int between = VekFigInsertFigure(first, &line);
    ids.insert(ids.begin() + 1, between);
    // Figure 11 comes from the loaded drawing and has 12 behind it, so this insert shifts a figure
    // that no call created. Both must still be found in segment 1.
    const int intoLoaded = VekFigInsertFigure(11, &line);
    for (const int id : ids) {
        EXPECT_EQ(VekElmGetSegment(id), segment) << id;
    }
    EXPECT_EQ(VekElmGetSegment(intoLoaded), 1);
    EXPECT_EQ(VekElmGetSegment(12), 1) << "the figure after the inserted one";
    LineAttribute pen{};
    pen.color = 4;
    // The pen is set by figure id and checked below by position: color 4 must turn up at
    // figures[1], where the inserted figure sits.
    EXPECT_EQ(VekFigSetLineType2(between, &pen), 0);
    // Taken after the last edit, so the figures cannot move while they are read through this
    // pointer.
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
    // An element is a figure id with the id of its segment: figure 21 in segment 2, which belongs
    // to hole 1.
    ElementRef inHole{21, 2};
    EXPECT_EQ(VekHolGetHoleId(&inHole), 1);
    EXPECT_EQ(VekSgmDeleteSegment(2), 0);
    EXPECT_EQ(VekHolGetHoleId(&inHole), -1) << "the element went with its segment";
    // Segment 1 shares hole 1 with the deleted segment 2. The hole itself stays, so an element of
    // segment 1 still leads to it.
    ElementRef neighbour{12, 1};
    EXPECT_EQ(VekHolGetHoleId(&neighbour), 1);
    // Figure 31 and segment 1 both exist, but 31 sits in segment 3. The pair must fit together, or
    // a hole would be reported for an element that is not there.
    ElementRef wrongSegment{31, 1};
    EXPECT_EQ(VekHolGetHoleId(&wrongSegment), -1);
    ElementRef other{32, 3};
    EXPECT_EQ(VekHolGetHoleId(&other), 2);
    EXPECT_EQ(VekSgmDeleteSegment(2), -1) << "deleted twice";
}

// What the create and delete commands ask of the host, hole by hole.
TEST_F(SimDrawingIndexCalls, PassesOfHostCallsFindWhatTheyDrewAndForgetWhatTheyDeleted) {
    // Hole h + 1 gets segment 10h + 1 with figures 10h + 2 and 10h + 3, on layer h. For h = 2 that
    // is hole 3, segment 21, figures 22 and 23, layer 2. Steps of ten keep the ids of neighbours
    // apart.
    constexpr int kHoles = 300;
    sim::Drawing drawing;
    for (int h = 0; h < kHoles; ++h) {
        const int segment = 10 * h + 1;
        drawing.AddSegment(MakeSegment(segment, {segment + 1, segment + 2}, h));
        drawing.AddHole(MakeHole(h + 1, {segment}));
    }
    // The drawing is built on its own and assigned, so the host's lookups have to work on a copy
    // from the first call on.
    host.drawing = drawing;

    FigureRecord line = Line();
    LineAttribute pen{};
    AttributeValue tag{kVekAttributeText, {}, "HexBolt1"};
    std::vector<int> created;
    for (int h = 0; h < kHoles; ++h) {
        // Starts from a picked figure, as a selection would, and goes from it to the hole, the
        // hole's segment and that segment's figures before anything is drawn.
        ElementRef element{10 * h + 2, 10 * h + 1};
        const int hole = VekHolGetHoleId(&element);
        ASSERT_EQ(hole, h + 1);
        HoleRecord record{};
        ASSERT_EQ(VekHolGetHoleData(hole, &record), 0);
        // Nothing below reads the record, so what the call put into it is released at once in each
        // of the 300 passes.
        VekHoleFreeHoleData(&record);
        HoleSegmentEntry entries[4] = {};
        // There is room for four entries, but each hole has one segment, so the count returned
        // must be 1. The figure count below must likewise be 2 of 4.
        ASSERT_EQ(VekHolGetHoleSegmentId(hole, entries, 4), 1);
        FigureRecord figures[4];
        ASSERT_EQ(VekFigGetFigure2(&entries[0], figures, 4), 2);
        const int segment = VekSgmCreateSegment(0, 0);
        int previous = VekFigCreateFigure(segment, &line);
        VekFigSetLineType2(previous, &pen);
        // Starts at 1 because the create call has drawn the first figure already, which makes six
        // in all.
        for (int i = 1; i < 6; ++i) {
            previous = VekFigInsertFigure(previous, &line);
            ASSERT_EQ(VekFigSetLineType2(previous, &pen), 0);
        }
        ASSERT_EQ(VekSgmChangeLayer(segment, 7), 0);
        ASSERT_EQ(VekSgmSetAttribute(segment, 8888, &tag), 0);
        created.push_back(segment);
    }
    // Checked only after all passes, so a later pass that disturbed an earlier segment would show.
    // Ids are handed out in sequence, so the six figures of a segment are segment + 1 to segment +
    // 6.
    for (const int segment : created) {
        ASSERT_EQ(LayerOf(host.drawing.FindSegment(segment)), 7);
        ASSERT_EQ(host.drawing.FindSegment(segment)->figures.size(), 6u);
        ASSERT_EQ(VekElmGetSegment(segment + 6), segment) << "the last figure drawn into it";
    }

    // The delete pass, with the lookups of what is gone already that a
    // selection holding several entries per segment makes.
    for (const int segment : created) {
        AttributeValue value{};
        // The attribute is read while the segment still lives. This shows that the -1 after the
        // delete comes from the delete and not from a tag that was never set.
        ASSERT_EQ(VekSgmGetAttribute(segment, 8888, &value), 0);
        ASSERT_EQ(VekSgmDeleteSegment(segment), 0);
        EXPECT_EQ(VekSgmGetAttribute(segment, 8888, &value), -1);
        EXPECT_EQ(VekElmGetSegment(segment + 1), -1);
        EXPECT_EQ(VekSgmDeleteSegment(segment), -1);
    }
    // Takes every seventh of the loaded segments, h = 0, 7, ... 294, so that each one deleted has
    // neighbours that stay.
    for (int h = 0; h < kHoles; h += 7) {
        ASSERT_EQ(VekSgmDeleteSegment(10 * h + 1), 0);
        ElementRef element{10 * h + 2, 10 * h + 1};
        EXPECT_EQ(VekHolGetHoleId(&element), -1);
        EXPECT_EQ(host.drawing.FindHoleOfSegment(10 * h + 1), nullptr);
        // The next hole's segment was not deleted and must still be found. For h = 7 this is
        // figure 82 in segment 81, which is in hole 9. The last h is 294, so with 300 holes the
        // neighbour always exists.
        ElementRef neighbour{10 * h + 12, 10 * h + 11};
        EXPECT_EQ(VekHolGetHoleId(&neighbour), h + 1 < kHoles ? h + 2 : -1);
    }
    // Rounds up the number of sevenths: (300 + 6) / 7 is 43 deleted, which leaves 257. The 300
    // segments created above have all gone by now.
    EXPECT_EQ(host.drawing.Segments().size(), static_cast<size_t>(kHoles - (kHoles + 6) / 7));
    // Segments 11 and 21 come from h = 1 and 2, which the steps of seven skip. Their layers are
    // still the h they were built with.
    EXPECT_EQ(LayerOf(host.drawing.FindSegment(11)), 1);
    EXPECT_EQ(LayerOf(host.drawing.FindSegment(21)), 2);
}

TEST_F(SimDrawingIndexCalls, IdsAreNeverGivenOutAgain) {
    // The highest id of the loaded drawing, deleted before anything was created.
    EXPECT_EQ(VekSgmDeleteSegment(3), 0);
    // With segment 3 went figures 31 and 32, so the highest id still held is 21. A next id worked
    // out from what is left would be 22 and give an old id a second time.
    const int first = VekSgmCreateSegment(0, 0);
    EXPECT_GT(first, 32) << "above figure 32, which the drawing held";
    FigureRecord line = Line();
    const int figure = VekFigCreateFigure(first, &line);
    EXPECT_GT(figure, first);
    EXPECT_EQ(VekSgmDeleteSegment(first), 0);
    const int second = VekSgmCreateSegment(0, 0);
    // The deleted segment took its figure along. The new id must lie above that figure too, not
    // just above the deleted segment.
    EXPECT_GT(second, figure);
    // A segment put in with a high id moves the next id above it.
    host.drawing.AddSegment(MakeSegment(500, {600}));
    // It is figure 600, not segment 500, that sets the next id, since figures and segments draw on
    // one counter.
    EXPECT_EQ(VekSgmCreateSegment(0, 0), 601);
    EXPECT_TRUE(host.drawing.RemoveSegment(500));
    EXPECT_EQ(VekSgmCreateSegment(0, 0), 602) << "nor after it was deleted";
}

// Random edits of every kind, checked after each one against plain lists
// that get the same edits and are searched from the front.
TEST_F(SimDrawingIndexCalls, RandomEditsAnswerLikeAScanOfTheSameItems) {
    // The same content as the fixture's drawing. Each segment of the model keeps a layer of its
    // own, so comparing layers is enough to tell which segment a lookup found.
    std::vector<sim::Segment> model = {MakeSegment(1, {11, 12}, 100), MakeSegment(2, {21}, 200),
                                       MakeSegment(3, {31, 32}, 300)};
    std::vector<sim::Hole> holes = {MakeHole(1, {1, 2}), MakeHole(2, {3})};
    // The seed is fixed, so a failing step comes back on every run. The remainder below is used
    // for the same end: a standard distribution may give other numbers with another library.
    std::mt19937 random(20261222);
    // Tags start above the layers 100 to 300 of the loaded segments and go up by one with each
    // use, so no two segments share one.
    int nextTag = 1000;
    // The highest id ever held, not the highest held now. It stays up after deletes, because new
    // ids must lie above it even then.
    int highest = 32;
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // Draws from 1 to highest + 3, so the edits also meet deleted ids, ids of the other kind and
    // up to three that were never held. At the start that is 1 to 35.
    auto anyId = [&] { return 1 + pick(highest + 3); };
    FigureRecord line = Line();

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Nine equal chances. Adding a figure, deleting a segment and adding a built segment own
        // two cases each and so come up twice as often as the rest.
        switch (pick(9)) {
        case 0: {
            const int id = VekSgmCreateSegment(0, 0);
            ASSERT_GT(id, highest);
            highest = id;
            // The layer is set to a fresh tag after the call, so that this segment too can be told
            // apart by its layer.
            ASSERT_TRUE(host.drawing.SetLayer(id, ++nextTag));
            model.push_back(MakeSegment(id, {}, nextTag));
            break;
        }
        case 1:
        case 2: {
            const int target = anyId();
            const int id = VekFigCreateFigure(target, &line);
            const auto owner =
                std::find_if(model.begin(), model.end(), [&](const sim::Segment& s) { return s.id == target; });
            // The call must fail exactly when the scan finds no such segment, so both a wrong
            // refusal and a wrong success stop the test.
            ASSERT_EQ(id == -1, owner == model.end());
            if (id != -1) {
                ASSERT_GT(id, highest);
                highest = id;
                // A figure made by the fixture helper will do, since the model is compared by ids
                // and layers and not by shape.
                owner->figures.push_back(MakeSegment(0, {id}).figures[0]);
            }
            break;
        }
        case 3: {
            const int after = anyId();
            const int id = VekFigInsertFigure(after, &line);
            sim::Segment* owner = nullptr;
            // Declared outside the loop because the insert below needs it. It is used only when an
            // owner was found, and the break then leaves it pointing into that owner's figures.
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
                // The place right behind the anchor. If the anchor is the last figure, previous +
                // 1 is the end and the new one is appended.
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
                // A deleted segment also leaves the list of its hole, while the hole stays, even
                // when it is empty. The id is used here since the iterator is no longer valid
                // after the erase.
                for (sim::Hole& hole : holes) {
                    std::erase(hole.segments, id);
                }
            }
            break;
        }
        case 6:
        case 7: {
            // A new segment, sometimes with an id or a figure id already held: refused whole.
            const bool repeat = pick(4) == 0 && !model.empty();
            // About one time in four a clash is tried, and half of those reuse a segment id.
            // Otherwise both ids are new: with highest at 32, segment 33 and figure 34.
            const int id = repeat && pick(2) == 0 ? model[pick(static_cast<int>(model.size()))].id : highest + 1;
            const int figure = repeat ? anyId() : highest + 2;
            // Segment ids are compared with segment ids and figure ids with figure ids. A figure
            // that has the number of some segment is no clash.
            const bool held = std::any_of(model.begin(), model.end(), [&](const sim::Segment& s) {
                return s.id == id || std::any_of(s.figures.begin(), s.figures.end(),
                                                 [&](const sim::Figure& f) { return f.id == figure; });
            });
            sim::Segment segment = MakeSegment(id, {figure}, ++nextTag);
            ASSERT_EQ(host.drawing.AddSegment(segment) != nullptr, !held);
            if (!held) {
                model.push_back(segment);
                // The figure may lie above its segment or far below it, so all three are compared.
                // A refused segment leaves the mark where it was.
                highest = std::max({highest, id, figure});
            }
            break;
        }
        case 8: {
            // A new hole over segments that may be in a hole already, or none.
            sim::Hole hole = MakeHole(static_cast<int>(holes.size()) + 1, {anyId(), anyId()});
            const bool taken =
                hole.segments[0] == hole.segments[1] ||
                std::any_of(holes.begin(), holes.end(), [&](const sim::Hole& h) {
                    return std::find_first_of(h.segments.begin(), h.segments.end(), hole.segments.begin(),
                                              hole.segments.end()) != h.segments.end();
                });
            // The segments need not exist: a hole is refused for a segment repeated or taken, not
            // for an unknown one. If a segment with that id is added later, the lookup must
            // already give this hole.
            ASSERT_EQ(host.drawing.AddHole(hole), !taken);
            if (!taken) {
                holes.push_back(hole);
            }
            break;
        }
        }

        // Asks every id from 0 to two above the highest after each edit, so a wrong answer is
        // caught at the step that caused it and not hundreds of edits later.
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
        // Holds after deletes too, as highest does not go down when its owner goes.
        ASSERT_GT(host.drawing.NextId(), highest);
    }
    EXPECT_EQ(host.drawing.Segments().size(), model.size());
    // The loop below indexes the drawing's holes by the model's count, so a difference has to stop
    // the test first.
    ASSERT_EQ(host.drawing.Holes().size(), holes.size());
    for (size_t h = 0; h < holes.size(); ++h) {
        EXPECT_EQ(host.drawing.Holes()[h].segments, holes[h].segments) << h;
    }
}

// ASCII texts skip the conversion; the others still go through it both ways.
TEST_F(SimDrawingIndexCalls, AttributeTextsAreKeptInUtf8AndHandedOutInCp949) {
    // The text as the host's callers pass and receive it, and the same text as the drawing stores
    // it.
    struct Case {
        const char* cp949;
        const char* utf8;
    };
    // In the last text ASCII and Korean are mixed: M10 and the blank keep their bytes, while the
    // two bytes B1 B8 become the three UTF-8 bytes of one letter.
    for (const Case c : {Case{"HexBolt1", "HexBolt1"}, Case{"", ""}, Case{"\xB1\xB8\xB8\xDB", "구멍"},
                         Case{"M10 \xB1\xB8", "M10 구"}}) {
        SCOPED_TRACE(c.utf8);
        AttributeValue value{kVekAttributeText, {}, c.cp949};
        ASSERT_EQ(VekSgmSetAttribute(1, 8888, &value), 0);
        // Reads the stored text past the host's calls. Setting and getting alone would also agree
        // if neither of them converted anything.
        EXPECT_EQ(host.drawing.FindSegment(1)->attributes.at(8888), c.utf8);
        AttributeValue read{};
        ASSERT_EQ(VekSgmGetAttribute(1, 8888, &read), 0);
        EXPECT_STREQ(read.text, c.cp949);
    }
}

TEST_F(SimDrawingIndexCalls, WithTheTraceOffCallsAnswerTheSameAndLeaveNoLines) {
    // All that a run can be compared by: what each call returned, and the drawing that was left at
    // the end.
    struct Result {
        std::vector<int> answers;
        std::string drawing;
    };
    auto run = [&](bool traced) {
        // Assigning to the member clears the old trace and drawing but keeps the address, so the
        // host registered in SetUp stays the current one.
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
        // The items of a braced list are evaluated from left to right, so the calls run in the
        // order written. The hole of element 21 must be asked before segment 2 is deleted, and the
        // second delete must come last to fail.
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
    // Counted before the second run, which replaces the host and its trace with it.
    const size_t tracedLines = host.trace.size();
    const Result silent = run(false);
    // Two create calls and the nine in the list make eleven. The delete that fails is traced like
    // the others.
    EXPECT_EQ(tracedLines, 11u) << "one line per call";
    EXPECT_TRUE(host.trace.empty());
    EXPECT_EQ(silent.answers, traced.answers);
    EXPECT_EQ(silent.drawing, traced.drawing);
}

} // namespace
