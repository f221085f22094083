/*
 * Exercises the delete command's compare, ready and execute functions against a simulated host.
 * Each test loads one fixed drawing whose segments carry right, nearly right or missing tags, and
 * ends with a check that no selection list is left open. Some tests call the functions directly
 * and put entries into the host's selection by hand, while others let the host pick through the
 * installed compare function. Outcomes are read from the segments that remain and from the host's
 * trace, where calls are matched as text. The ready function comes before the picks, as it chooses
 * the mode and empties the selection.
 */
#include "plugin/commands.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Elements are figure ids. Segments: 1 bolt hexagon (with an element of
// type 3), 2 bolt head, 3 plug with a circle, 4 untagged, 5..11 near misses,
// 12 both tags, 13 and 14 text attributes without a text.
constexpr std::string_view kTagged = R"({"segments":[
 {"id":1,"attributes":{"8888":"HexBolt1"},"figures":[{"id":11,"type":1,"x1":0,"y1":0,"x2":1,"y2":0},
                                                    {"id":12,"type":3,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":2,"attributes":{"8888":"HexBolt1"},"figures":[{"id":21,"type":2,"cx":0,"cy":0,"r":8}]},
 {"id":3,"attributes":{"8889":"HexBolt2"},"figures":[{"id":31,"type":1,"x1":0,"y1":0,"x2":1,"y2":0},
                                                    {"id":32,"type":2,"cx":0,"cy":0,"r":3}]},
 {"id":4,"figures":[{"id":41,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":5,"attributes":{"8888":"hexbolt1"},"figures":[{"id":51,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":6,"attributes":{"8888":"HexBolt1 "},"figures":[{"id":61,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":7,"attributes":{"8888":"HexBolt12"},"figures":[{"id":71,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":8,"attributes":{"8888":"HexBolt2"},"figures":[{"id":81,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":9,"attributes":{"8888":"HexBolt2","8889":"HexBolt2"},"figures":[{"id":91,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":10,"attributes":{"8889":"HexBolt1"},"figures":[{"id":101,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":11,"attributes":{"8889":"HEXBOLT2","7":"HexBolt2"},"figures":[{"id":111,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":12,"attributes":{"8888":"HexBolt1","8889":"HexBolt2"},"figures":[{"id":121,"type":2,"cx":0,"cy":0,"r":1}]},
 {"id":13,"attributes":{"8888":null},"figures":[{"id":131,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]},
 {"id":14,"attributes":{"8888":null,"8889":null},"figures":[{"id":141,"type":1,"x1":0,"y1":0,"x2":1,"y2":0}]}],
 "holes":[]})";

// The plugin functions take no host argument and reach it through a global, so the fixture makes
// its own host the current one. The parameterized fixtures derive from it, and each of their cases
// starts from a freshly loaded drawing.
class DeleteCommandTest : public testing::Test {
  protected:
    // Belongs to one test, since gtest builds a new fixture object for each, so selection, trace
    // and output do not carry over.
    sim::Host host;

    // A drawing that fails to load is a fatal failure inside SetUp, and gtest then skips the test
    // body.
    void SetUp() override {
        sim::SetCurrentHost(&host);
        Load(kTagged);
    }
    void TearDown() override {
        // Checked after every test, so a path that opens a selection list without closing it fails
        // whichever test took it.
        EXPECT_TRUE(host.openLists.empty());
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        // The host dies with the fixture, so the global pointer is cleared first and cannot dangle
        // into the next test.
        sim::SetCurrentHost(nullptr);
    }

    void Load(std::string_view json) { ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, json)); }

    // Adds an entry past the compare function, so a test can hand DeleteExecute elements that a
    // filtered pick would refuse. The element id goes into the field named second. Neither id is
    // checked against the drawing.
    void Pick(int segment, int element) {
        SelectionEntry entry{};
        entry.segment = segment;
        entry.second = element;
        host.selection.push_back(entry);
    }

    // A set makes the comparison independent of the drawing's order; a repeated id would not show
    // here.
    std::set<int> SegmentIds() const {
        std::set<int> ids;
        for (const sim::Segment& segment : host.drawing.Segments()) {
            ids.insert(segment.id);
        }
        return ids;
    }

    // Counts the trace lines that contain the name anywhere, so a name that is part of a longer
    // call name would be counted too.
    int Calls(std::string_view name) const {
        return static_cast<int>(std::count_if(host.trace.begin(), host.trace.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos;
        }));
    }
};

// An element with the answer expected from each of the three compare functions: 1 accepts it for
// the pick, 0 refuses it.
struct CompareCase {
    int element;
    int all;
    int bolt;
    int screw;
};

// gtest finds this overload through the argument's type and uses it in failure messages; otherwise
// the struct would appear as raw bytes.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << "element " << c.element; }

class CompareTest : public DeleteCommandTest, public testing::WithParamInterface<CompareCase> {};

// Puts the same element to all three modes, so a row shows where they differ. Element 32, a circle
// in a plug segment, gives 1, 0 and 0: the all mode takes it, the bolt mode misses its tag, and
// the screw mode refuses circles.
TEST_P(CompareTest, AcceptsOnlyElementsOfTheModesTaggedSegments) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareAll(c.element), c.all) << "all, element " << c.element;
    EXPECT_EQ(CompareBolt(c.element), c.bolt) << "bolt, element " << c.element;
    EXPECT_EQ(CompareScrew(c.element), c.screw) << "screw, element " << c.element;
}

// The values stand in the order element, all, bolt, screw. Element 999 does not occur in the
// drawing, so an unknown id has to be refused as well.
INSTANTIATE_TEST_SUITE_P(Elements, CompareTest,
                         testing::Values(CompareCase{11, 1, 1, 0},  // bolt hexagon line
                                         CompareCase{12, 0, 0, 0},  // type 3, whatever the tags
                                         CompareCase{21, 1, 1, 0},  // bolt head circle
                                         CompareCase{31, 1, 0, 1},  // plug line
                                         CompareCase{32, 1, 0, 0},  // circle in a plug segment
                                         CompareCase{41, 0, 0, 0},  // untagged
                                         CompareCase{51, 0, 0, 0},  // lower case
                                         CompareCase{61, 0, 0, 0},  // trailing blank
                                         CompareCase{71, 0, 0, 0},  // a further digit
                                         CompareCase{81, 0, 0, 0},  // plug text under the bolt number
                                         CompareCase{91, 1, 0, 1},  // ... and the plug tag as well
                                         CompareCase{101, 0, 0, 0}, // bolt text under the plug number
                                         CompareCase{111, 0, 0, 0}, // upper case, and the text under another number
                                         CompareCase{121, 1, 1, 0}, // both tags, a circle
                                         CompareCase{131, 0, 0, 0}, // a text attribute without text
                                         CompareCase{141, 0, 0, 0}, CompareCase{999, 0, 0, 0}));

// The kind decides with the text: an attribute of another kind that points at the tag's text is no tag,
// whatever its kind (0 is what the record was cleared to; 0x102 differs from 2 only above the low byte).
TEST_F(DeleteCommandTest, AnAttributeOfAnotherKindWithTheTagsTextIsNoTag) {
    for (const int32_t kind : {0, 1, 3, -1, 0x102}) {
        // The same expectations run once for each kind, so a failure has to say which pass it came
        // from.
        SCOPED_TRACE("kind " + std::to_string(kind));
        // The key is {segment, attribute number}. Segment 12 is listed under 8888 alone, so its
        // 8889 attribute stays a text. The assignment replaces the whole map, and nothing remains
        // from the previous pass.
        host.attributeKinds = {{{1, 8888}, kind}, {{2, 8888}, kind}, {{3, 8889}, kind}, {{12, 8888}, kind}};
        EXPECT_EQ(CompareAll(11), 0);
        EXPECT_EQ(CompareBolt(11), 0);
        EXPECT_EQ(CompareBolt(21), 0);
        EXPECT_EQ(CompareAll(31), 0);
        EXPECT_EQ(CompareScrew(31), 0);
        // Segment 12's plug tag is still text: the all mode takes it through that one, the bolt mode not.
        EXPECT_EQ(CompareAll(121), 1);
        EXPECT_EQ(CompareBolt(121), 0);
        // The delete pass tests the tags again: a picked element of such a segment deletes nothing.
        DeleteAllReady();
        // Entered by hand, because the compare function refuses these elements and a real pick
        // would leave the delete pass nothing to judge.
        Pick(1, 11);
        Pick(3, 31);
        EXPECT_EQ(DeleteExecute(kVekEventProcess), kVekHandled);
        // Both segments have to survive, which also leaves the drawing whole for the next kind.
        EXPECT_EQ(SegmentIds().count(1), 1u);
        EXPECT_EQ(SegmentIds().count(3), 1u);
    }
    // Without overrides the segments report their own kinds again, which shows that the refusals
    // came from the kind and not from the drawing.
    host.attributeKinds.clear();
    EXPECT_EQ(CompareBolt(11), 1) << "the same segment with a text attribute is a tag";
}

// Element 31 is used because its lookup of the bolt tag fails, so both lookups take place and the
// trace holds five calls.
TEST_F(DeleteCommandTest, CompareAllAsksForTheSegmentAgainBeforeThePlugTag) {
    host.trace.clear();
    EXPECT_EQ(CompareAll(31), 1);
    const std::vector<std::string> order{"VekElmGetType", "VekElmGetSegment", "VekSgmGetAttribute", "VekElmGetSegment",
                                         "VekSgmGetAttribute"};
    // This check is fatal because the loop indexes the trace by the size of the expected list and
    // would run past a shorter trace.
    ASSERT_EQ(host.trace.size(), order.size()) << testing::PrintToString(host.trace);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_NE(host.trace[i].find(order[i]), std::string::npos) << host.trace[i];
    }
}

// A mode's ready function with the compare function it should install and the two texts it should
// show.
struct ReadyCase {
    const char* name;
    VekReadyFunc ready;
    VekCompareFunc compare;
    std::string cursor;
    std::string prompt;
};

void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.name; }

class DeleteReadyTest : public DeleteCommandTest, public testing::WithParamInterface<ReadyCase> {};

// The hole pick's entries are gone before the delete pick starts.
TEST_P(DeleteReadyTest, EmptiesTheSelectionThenArmsTheModesPick) {
    Pick(4, 41);
    Pick(1, 11);
    // Drops the lines of the setup, so the trace holds the ready function's calls alone and can be
    // compared index by index.
    host.trace.clear();
    EXPECT_EQ(GetParam().ready(), 0);
    EXPECT_EQ(host.eventMask, 32);
    EXPECT_EQ(host.compare, GetParam().compare);
    EXPECT_EQ(host.execute, &DeleteExecute);
    EXPECT_FALSE(host.pickArmed);
    EXPECT_TRUE(host.selection.empty());
    // The selection is cleared first and the execute function is set last. Names are matched as
    // parts of the trace lines, so this fixes the order; the values passed are checked through the
    // host's fields and output.
    const std::vector<std::string> order{"VekIddClearSysIdData",   "VekEvtSetEventMask", "VekEvtSetCompareFunction",
                                         "VekMsgPutCursorMessage", "VekMsgPutMessage",   "VekCtlSetExecuteFunc"};
    ASSERT_EQ(host.trace.size(), order.size()) << testing::PrintToString(host.trace);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_NE(host.trace[i].find(order[i]), std::string::npos) << host.trace[i];
    }
    EXPECT_EQ(host.output, (std::vector<std::string>{"cursor: " + GetParam().cursor, "prompt: " + GetParam().prompt}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeleteReadyTest,
                         testing::Values(ReadyCase{"all", DeleteAllReady, CompareAll, "All",
                                                   "삭제 범위선택(도면전체:Ctrl+A)"},
                                         ReadyCase{"bolt", DeleteBoltReady, CompareBolt, "Bolt",
                                                   "삭제할 육각볼트 범위선택(도면전체:Ctrl+A)"},
                                         ReadyCase{"screw", DeleteScrewReady, CompareScrew, "Screw",
                                                   "삭제할 스크류 플러그 범위선택(도면전체:Ctrl+A)"}),
                         [](const testing::TestParamInfo<ReadyCase>& info) { return std::string(info.param.name); });

// The confirm event counts as handled and the other events as unhandled, but none of them may
// reach the host. A tagged element stays selected throughout, so a deletion would show.
TEST_F(DeleteCommandTest, ConfirmationAndOtherEventsDeleteNothing) {
    DeleteAllReady();
    Pick(1, 11);
    host.trace.clear();
    EXPECT_EQ(DeleteExecute(kVekEventConfirm), kVekHandled);
    EXPECT_TRUE(host.trace.empty()) << testing::PrintToString(host.trace);
    for (int event : {2, 1, 5, -1}) {
        EXPECT_EQ(DeleteExecute(event), kVekUnhandled) << event;
    }
    EXPECT_TRUE(host.trace.empty()) << testing::PrintToString(host.trace);
    EXPECT_EQ(SegmentIds().count(1), 1u);
}

// The list has to be closed even when it yields no entry, and the user gets no message about it.
TEST_F(DeleteCommandTest, AnEmptySelectionOpensAndClosesTheListOnce) {
    DeleteAllReady();
    host.trace.clear();
    EXPECT_EQ(DeleteExecute(kVekEventProcess), kVekHandled);
    EXPECT_EQ(Calls("VekIddOpenSelIdData"), 1);
    EXPECT_EQ(Calls("VekIddCloseSelIdData"), 1);
    EXPECT_EQ(Calls("VekSgmDeleteSegment"), 0);
    for (const std::string& line : host.output) {
        // With a start of 0, rfind can match just at the beginning of the line. The output still
        // holds the cursor and prompt lines of the ready call, so it is searched and not expected
        // to be empty.
        EXPECT_NE(line.rfind("message:", 0), 0u) << line;
    }
}

struct DeleteCase {
    const char* name;
    VekReadyFunc ready;
    std::set<int> deleted;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteModeTest : public DeleteCommandTest, public testing::WithParamInterface<DeleteCase> {};

// Entries left over from a hole pick (untagged and near-miss segments) stay, whatever the mode.
TEST_P(DeleteModeTest, DeletesOnlySegmentsCarryingTheModesTag) {
    // Has to run before the picks below, because it empties the selection.
    GetParam().ready();
    const std::set<int> before = SegmentIds();
    for (const sim::Segment& segment : host.loaded.Segments()) {
        for (const sim::Figure& figure : segment.figures) {
            Pick(segment.id, figure.id);
        }
    }
    Pick(1, 11); // the same segment twice
    EXPECT_EQ(DeleteExecute(kVekEventProcess), kVekHandled);
    std::set<int> expected;
    // Both ranges are sets and therefore sorted, as set_difference requires. In the bolt mode, 14
    // segments less 1, 2 and 12 leave 11.
    std::set_difference(before.begin(), before.end(), GetParam().deleted.begin(), GetParam().deleted.end(),
                        std::inserter(expected, expected.end()));
    EXPECT_EQ(SegmentIds(), expected);
    // Segment 1 is selected through elements 11, 12 and 11 again, yet accounts for one delete call
    // in the all and bolt modes.
    EXPECT_EQ(Calls("VekSgmDeleteSegment"), static_cast<int>(GetParam().deleted.size()));
}

// The delete pass goes by the segment's tag and not by the figure, so the screw mode takes segment
// 12 here although its one figure is a circle.
INSTANTIATE_TEST_SUITE_P(Modes, DeleteModeTest,
                         testing::Values(DeleteCase{"all", DeleteAllReady, {1, 2, 3, 9, 12}},
                                         DeleteCase{"bolt", DeleteBoltReady, {1, 2, 12}},
                                         DeleteCase{"screw", DeleteScrewReady, {3, 9, 12}}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// Kept apart from DeleteCase because the sets differ once the compare function filters: the screw
// mode no longer reaches segment 12.
struct PickCase {
    const char* name;
    VekReadyFunc ready;
    std::set<int> deleted;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickAndDeleteTest : public DeleteCommandTest, public testing::WithParamInterface<PickCase> {};

// The host's own pick, filtered by the installed compare function, then the deletion.
TEST_P(PickAndDeleteTest, ThePickCatchesOnlyTheModesFiguresAndTheyGo) {
    // Installs the compare function that the scripted pick consults, so it has to come first.
    GetParam().ready();
    std::string error;
    ASSERT_TRUE(host.RunScript("pick all", error)) << error;
    // Called through the pointer that the ready function installed, so a wrong registration would
    // show.
    EXPECT_EQ(host.execute(kVekEventProcess), kVekHandled);
    std::set<int> remaining;
    for (const sim::Segment& segment : host.loaded.Segments()) {
        if (GetParam().deleted.count(segment.id) == 0) {
            remaining.insert(segment.id);
        }
    }
    EXPECT_EQ(SegmentIds(), remaining);
}

// Screw mode: the plug segments' lines are caught; segment 12 only through its circle, which is refused.
INSTANTIATE_TEST_SUITE_P(Modes, PickAndDeleteTest,
                         testing::Values(PickCase{"all", DeleteAllReady, {1, 2, 3, 9, 12}},
                                         PickCase{"bolt", DeleteBoltReady, {1, 2, 12}},
                                         PickCase{"screw", DeleteScrewReady, {3, 9}}),
                         [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A selection made by hand, in order, and the segments it should remove. Order matters, since
// entries of one segment may be neighbours or stand apart.
struct ListCase {
    const char* name;
    VekReadyFunc ready;
    std::vector<std::pair<int, int>> entries; // {segment, element} as the pick left them
    std::set<int> deleted;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SelectionListTest : public DeleteCommandTest, public testing::WithParamInterface<ListCase> {};

// One delete per segment, and once a segment is gone nothing is asked about it.
TEST_P(SelectionListTest, DeletesEachTaggedSegmentOnceAndNeverAsksAboutADeletedOne) {
    const ListCase& c = GetParam();
    c.ready();
    for (const auto& [segment, element] : c.entries) {
        Pick(segment, element);
    }
    host.trace.clear();
    EXPECT_EQ(DeleteExecute(kVekEventProcess), kVekHandled);
    // Grows while the trace is read in call order, so at each attribute query it holds the
    // segments deleted before that query.
    std::set<int> gone;
    std::map<int, int> deletes;
    for (const std::string& line : host.trace) {
        int segment = 0;
        // sscanf gives 1 when the line begins with this call and a number follows.
        if (std::sscanf(line.c_str(), "VekSgmDeleteSegment(%d)", &segment) == 1) {
            ++deletes[segment];
            gone.insert(segment);
        } else if (std::sscanf(line.c_str(), "VekSgmGetAttribute(%d,", &segment) == 1) {
            EXPECT_EQ(gone.count(segment), 0u) << "asked about deleted segment " << segment << ": " << line;
        }
    }
    EXPECT_EQ(gone, c.deleted);
    for (const auto& [segment, count] : deletes) {
        EXPECT_EQ(count, 1) << "segment " << segment;
    }
    // The count shows that nothing else went, and the loop below that the right ones did.
    EXPECT_EQ(SegmentIds().size(), host.loaded.Segments().size() - c.deleted.size());
    for (const int id : c.deleted) {
        EXPECT_EQ(SegmentIds().count(id), 0u) << id;
    }
}

// The case with entries apart puts segment 4 between two entries of segment 1, so comparing an
// entry with just its predecessor would not prevent a query about the deleted segment.
INSTANTIATE_TEST_SUITE_P(
    Lists, SelectionListTest,
    testing::Values(
        ListCase{"empty", DeleteAllReady, {}, {}},
        ListCase{"a_hexagon_line_and_its_head", DeleteAllReady, {{1, 11}, {2, 21}}, {1, 2}},
        ListCase{"one_segment_through_every_element", DeleteAllReady, {{1, 11}, {1, 12}, {1, 11}}, {1}},
        ListCase{"entries_of_one_segment_apart", DeleteBoltReady, {{1, 11}, {4, 41}, {1, 12}}, {1}},
        ListCase{"a_plug_twice_in_the_bolt_mode", DeleteBoltReady, {{3, 31}, {3, 32}}, {}},
        ListCase{"screw_mode_over_a_mix", DeleteScrewReady, {{3, 31}, {1, 11}, {3, 32}, {9, 91}, {3, 31}}, {3, 9}},
        ListCase{"both_tags_twice", DeleteAllReady, {{12, 121}, {12, 121}}, {12}},
        ListCase{"untagged_and_near_misses_only", DeleteAllReady, {{4, 41}, {5, 51}, {13, 131}, {4, 41}}, {}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

} // namespace
