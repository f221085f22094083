/*
 * Draws bolt and plug figures into a simulated host and checks the segments, pens, layers, tags,
 * counts and host calls that result. A test may change the fixture's options or tables, loads a
 * small JSON drawing with hole 1, and then draws one kind at a time through a fresh pass. The
 * results are read back from the host as the segments added since loading, or as call names from
 * its trace. The size tables are global, so the fixture saves and restores them around each test,
 * and it also checks that no hole record stays open.
 */
#include "figures/figures.h"
#include "figures/symbol_kind.h"
#include "master/master.h"
#include "settings/settings.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// One entry of the hole's item list: the code selects the kind of figure and the diameter selects
// the row of that kind's table.
struct Item {
    uint32_t code;
    double diameter;
};

// Hole 1 over segment 1, whose circle puts the centre at (10, 20).
std::string HoleDrawing(const std::vector<Item>& items, std::string_view holeExtra = "",
                        std::string_view segmentExtra = "") {
    // The two extra texts go inside the segment and the hole object, so each must be empty or
    // start with a comma, such as ,"fault":"read".
    std::string json = R"({"segments":[{"id":1,"layer":5)" + std::string(segmentExtra) +
                       R"(,"figures":[{"id":10,"type":2,"cx":10,"cy":20,"r":5}]}],"holes":[{"id":1,"status":0)" +
                       std::string(holeExtra) + R"(,"segments":[1],"items":[)";
    for (size_t i = 0; i < items.size(); ++i) {
        json += (i ? "," : "") + std::string(R"({"code":)") + std::to_string(items[i].code) + R"(,"diameter":)" +
                std::to_string(items[i].diameter) + "}";
    }
    return json + "]}]}";
}

// Clearing the whole table first also resets the count, so rows of an earlier filling cannot
// remain in use.
void FillTable(DimensionTable& table, std::initializer_list<DimensionRow> rows) {
    table = DimensionTable{};
    for (const DimensionRow& row : rows) {
        table.rows[table.count++] = row;
    }
}

class FigureTest : public testing::Test {
  protected:
    sim::Host host;
    // Bolts take codes 401 to 450 on layer 910 with color 3 and line type 4, and their heads use 5
    // and 6. Plugs take codes 451 to 499 on layer 920 with 7 and 8. The expected values below come
    // from here.
    PlugInSettingsRecord options{1, "401", "450", "910", 3, 4, 1, 5, 6, 1, "451", "499", "920", 7, 8};
    // The kinds draw from the module's two tables; a test fills them and gets them back as they were.
    DimensionTable savedBoltTable = BoltTable;
    DimensionTable savedPlugTable = ScrewPlugTable;
    // References, not copies: what a test writes through them reaches the global tables that the
    // drawing code reads.
    DimensionTable& boltTable = BoltTable;
    DimensionTable& plugTable = ScrewPlugTable;

    // The saved copies are member initializers, so they are taken before this runs and hold the
    // tables as they were before the test rows go in. In a row the second value is matched with
    // the item's diameter, half the third is the head's radius and the fourth is the hexagon's
    // width across flats.
    void SetUp() override {
        sim::SetCurrentHost(&host);
        FillTable(boltTable, {{1, 8, 13, 13}, {2, 10, 16, 17}, {3, 12, 18, 19}});
        FillTable(plugTable, {{1, 8, 0, 12}, {2, 10, 0, 14}});
    }
    // The record checks run for every test of the fixture, including those where the hole cannot
    // be read, so a path that returns early must still release what it opened.
    void TearDown() override {
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        EXPECT_EQ(host.liveHoleRecords(), 0);
        sim::SetCurrentHost(nullptr);
        BoltTable = savedBoltTable;
        ScrewPlugTable = savedPlugTable;
    }

    // Hole 1 through a pass of the fixture's options and tables, as a creation pass draws it.
    bool DrawBolt(int32_t& count) { return Draw(kHexBolt, count); }
    bool DrawPlug(int32_t& count) { return Draw(kScrewPlug, count); }
    bool Draw(const SymbolKind& kind, int32_t& count) {
        // The pass is built on each call, so options changed after the fixture was set up, or
        // between two draws, take effect. The kind is found by its address, and the count is added
        // to, not reset.
        FigurePass pass = MakeFigurePass(options);
        for (const SymbolPass& symbol : pass.symbols) {
            if (symbol.kind == &kind) {
                return DrawSymbolFigure(1, count, symbol, pass);
            }
        }
        // The recorded failure keeps a missing kind apart from an unreadable hole, since both
        // return false.
        ADD_FAILURE() << "no such kind in the pass";
        return false;
    }

    void Load(std::string_view json) { ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, json)); }

    // New segments are appended, so those past the number in the loaded drawing were added by the
    // test. The pointers refer into the host's drawing and are meant for use before it changes
    // again.
    std::vector<const sim::Segment*> NewSegments() const {
        std::vector<const sim::Segment*> added;
        const auto& segments = host.drawing.Segments();
        for (auto at = std::next(segments.begin(), host.loaded.Segments().size()); at != segments.end(); ++at) {
            added.push_back(&*at);
        }
        return added;
    }

    // The calls the drawing made: everything after the last hole-record release.
    std::vector<std::string> DrawingCalls() const {
        // Each trace line gives the run of letters, digits and underscores from its first "Vek".
        // Every release empties the list, which drops the calls that read the hole and leaves
        // those that draw.
        std::vector<std::string> names;
        for (const std::string& line : host.trace) {
            const size_t at = line.find("Vek");
            if (at == std::string::npos) {
                continue;
            }
            size_t end = at;
            // The cast matters because isalnum is undefined for negative char values, which bytes
            // outside ASCII can have.
            while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
                ++end;
            }
            names.push_back(line.substr(at, end - at));
            if (names.back() == "VekHoleFreeHoleData") {
                names.clear();
            }
        }
        return names;
    }
};

// The first side is created with the segment and the other five are inserted, each followed by its
// pen. Layer and tag come last, which makes 3 + 10 + 2 = 15 calls.
std::vector<std::string> HexagonCalls(std::string_view attribute = "VekSgmSetAttribute") {
    std::vector<std::string> calls{"VekSgmCreateSegment", "VekFigCreateFigure", "VekFigSetLineType2"};
    for (int i = 0; i < 5; ++i) {
        calls.insert(calls.end(), {"VekFigInsertFigure", "VekFigSetLineType2"});
    }
    calls.insert(calls.end(), {"VekSgmChangeLayer", std::string(attribute)});
    return calls;
}

const std::vector<std::string> kHeadCalls{"VekSgmCreateSegment", "VekFigCreateFigure", "VekFigSetLineType2",
                                          "VekSgmChangeLayer", "VekSgmSetAttribute"};

void ExpectHexagon(const sim::Segment& segment, Point center, double acrossFlats, int color, int lineType, int layer,
                   int tagNumber, const char* tagText) {
    // Indexes into the array of corners, named by angle, so the order of the names must match the
    // order in which HexagonCorners fills it.
    enum { C90, C150, C210, C270, C330, C30 };
    const auto c = HexagonCorners(center, acrossFlats);
    // Each side ends where the one before it starts: 30 to 90, then 330 to 30, down to 90 to 150,
    // which closes the outline. HexagonCorners supplies the points, so this checks which corners
    // are joined and in what direction.
    const Point order[6][2] = {{c[C30], c[C90]},   {c[C330], c[C30]},  {c[C270], c[C330]},
                               {c[C210], c[C270]}, {c[C150], c[C210]}, {c[C90], c[C150]}};
    // A wrong count ends the helper here, before the loop indexes six figures.
    ASSERT_EQ(segment.figures.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const sim::Figure& line = segment.figures[i];
        EXPECT_EQ(line.type, 1) << i;
        EXPECT_NEAR(line.v[0], order[i][0].x, 1e-9) << i;
        EXPECT_NEAR(line.v[1], order[i][0].y, 1e-9) << i;
        EXPECT_NEAR(line.v[2], order[i][1].x, 1e-9) << i;
        EXPECT_NEAR(line.v[3], order[i][1].y, 1e-9) << i;
        EXPECT_EQ(line.color, color) << i;
        EXPECT_EQ(line.linetype, lineType) << i;
    }
    EXPECT_EQ(segment.layer, layer);
    // Comparing the whole map also fails on an extra tag, not just on a wrong one.
    EXPECT_EQ(segment.attributes, (std::map<int, std::string>{{tagNumber, tagText}}));
}

// The tag is fixed because only bolts have a head, and it carries the same tag as its hexagon.
void ExpectHead(const sim::Segment& segment, Point center, double radius, int color, int lineType, int layer) {
    ASSERT_EQ(segment.figures.size(), 1u);
    const sim::Figure& circle = segment.figures[0];
    EXPECT_EQ(circle.type, 2);
    EXPECT_DOUBLE_EQ(circle.v[0], center.x);
    EXPECT_DOUBLE_EQ(circle.v[1], center.y);
    EXPECT_DOUBLE_EQ(circle.v[2], radius);
    EXPECT_EQ(circle.color, color);
    EXPECT_EQ(circle.linetype, lineType);
    EXPECT_EQ(segment.layer, layer);
    EXPECT_EQ(segment.attributes, (std::map<int, std::string>{{8888, "HexBolt1"}}));
}

// The hexagon must be complete with layer and tag before the head's segment begins. The two
// segments still count as one figure.
TEST_F(FigureTest, BoltItemCallsTheHostInOrderWithItsHead) {
    Load(HoleDrawing({{401, 10}}));
    int32_t count = 0;
    EXPECT_TRUE(DrawBolt(count));
    std::vector<std::string> expected = HexagonCalls();
    expected.insert(expected.end(), kHeadCalls.begin(), kHeadCalls.end());
    EXPECT_EQ(DrawingCalls(), expected);
    EXPECT_EQ(count, 1);
}

TEST_F(FigureTest, PlugItemCallsTheHostInOrder) {
    Load(HoleDrawing({{460, 10}}));
    int32_t count = 0;
    EXPECT_TRUE(DrawPlug(count));
    EXPECT_EQ(DrawingCalls(), HexagonCalls());
    EXPECT_EQ(count, 1);
}

TEST_F(FigureTest, BoltIsAHexagonAndAHeadOnTheBoltLayerInTheirPens) {
    Load(HoleDrawing({{401, 10}}));
    int32_t count = 0;
    ASSERT_TRUE(DrawBolt(count));
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 2u);
    // Diameter 10 matches the row {2, 10, 16, 17}: 17 across the flats here, and a head of radius
    // 16 / 2 = 8 below.
    ExpectHexagon(*added[0], {10, 20}, 17, 3, 4, 910, 8888, "HexBolt1");
    ExpectHead(*added[1], {10, 20}, 8, 5, 6, 910);
}

TEST_F(FigureTest, TwoBoltItemsInRangeGiveTwoHexagonsSmallerFirst) {
    // Code 500 is outside the range. Diameter 12.5 has no row of its own and takes the one for 12,
    // the largest not above it. The count starts at 5 and ends at 7.
    Load(HoleDrawing({{420, 12.5}, {500, 30}, {401, 10}}));
    int32_t count = 5;
    ASSERT_TRUE(DrawBolt(count));
    EXPECT_EQ(count, 7);
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 4u);
    ExpectHexagon(*added[0], {10, 20}, 17, 3, 4, 910, 8888, "HexBolt1");
    ExpectHead(*added[1], {10, 20}, 8, 5, 6, 910);
    ExpectHexagon(*added[2], {10, 20}, 19, 3, 4, 910, 8888, "HexBolt1");
    ExpectHead(*added[3], {10, 20}, 9, 5, 6, 910);
}

TEST_F(FigureTest, WithoutTheHeadOptionEachBoltIsOneSegment) {
    options.mIsCheckHead = 0;
    // The item of diameter 8 is listed second and has the higher code, yet it is drawn first, so
    // the order follows the diameter.
    Load(HoleDrawing({{401, 10}, {450, 8}}));
    int32_t count = 0;
    ASSERT_TRUE(DrawBolt(count));
    EXPECT_EQ(count, 2);
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 2u);
    ExpectHexagon(*added[0], {10, 20}, 13, 3, 4, 910, 8888, "HexBolt1");
    ExpectHexagon(*added[1], {10, 20}, 17, 3, 4, 910, 8888, "HexBolt1");
}

TEST_F(FigureTest, ItemsOutOfRangeDrawNothingButTheHoleWasRead) {
    Load(HoleDrawing({{400, 10}, {451, 10}}));
    int32_t bolts = 3;
    int32_t plugs = 4;
    // By default code 451 would be a plug; raising the lower bound leaves both items outside both
    // ranges. The draws still return true, because that reports a readable hole and not a drawn
    // figure.
    options.mLayerFrom2 = "452";
    EXPECT_TRUE(DrawBolt(bolts));
    EXPECT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts, 3);
    EXPECT_EQ(plugs, 4);
    EXPECT_TRUE(NewSegments().empty());
}

TEST_F(FigureTest, AHoleWithoutItemsDrawsNothing) {
    Load(HoleDrawing({}));
    int32_t count = 0;
    EXPECT_TRUE(DrawBolt(count));
    EXPECT_TRUE(DrawPlug(count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(NewSegments().empty());
}

struct LayerCase {
    const char* text;
    int layer;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LayerTextTest : public FigureTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(LayerTextTest, BothBoltSegmentsAndThePlugGoOnTheLayerNumber) {
    options.mLayer1 = GetParam().text;
    options.mLayer2 = GetParam().text;
    // Widening the bolt range puts code 455 in both ranges, so one hole gives three segments: bolt
    // hexagon, bolt head and plug.
    options.mLayerTo1 = "460";
    Load(HoleDrawing({{455, 10}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    ASSERT_TRUE(DrawBolt(bolts));
    ASSERT_TRUE(DrawPlug(plugs));
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 3u);
    for (const sim::Segment* segment : added) {
        EXPECT_EQ(segment->layer, GetParam().layer);
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTextTest,
                         testing::Values(LayerCase{"910", 910}, LayerCase{"", 0}, LayerCase{" 12x", 12},
                                         LayerCase{"layer", 0}));

TEST_F(FigureTest, PlugIsOneTaggedHexagonWhateverTheHeadOptionSays) {
    for (int head : {0, 1}) {
        options.mIsCheckHead = head;
        // Loading again starts a new drawing, so the second round also finds exactly one added
        // segment. Diameter 10.5 uses the plug row for 10, which gives width 14.
        Load(HoleDrawing({{470, 10.5}}));
        int32_t count = 0;
        ASSERT_TRUE(DrawPlug(count));
        EXPECT_EQ(count, 1);
        const auto added = NewSegments();
        ASSERT_EQ(added.size(), 1u) << "head " << head;
        ExpectHexagon(*added[0], {10, 20}, 14, 7, 8, 920, 8889, "HexBolt2");
    }
}

TEST_F(FigureTest, AnItemInBothRangesGetsBothFiguresFromTheirOwnTables) {
    options.mLayerTo1 = "460";
    options.mIsCheckHead = 0;
    Load(HoleDrawing({{455, 10}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    ASSERT_TRUE(DrawBolt(bolts));
    ASSERT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts, 1);
    EXPECT_EQ(plugs, 1);
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 2u);
    // The same diameter of 10 gives 17 from the bolt table and 14 from the plug table, so a
    // mixed-up table would show.
    ExpectHexagon(*added[0], {10, 20}, 17, 3, 4, 910, 8888, "HexBolt1");
    ExpectHexagon(*added[1], {10, 20}, 14, 7, 8, 920, 8889, "HexBolt2");
}

TEST_F(FigureTest, DefaultBoundsSplitAt450And451) {
    options.mIsCheckHead = 0;
    Load(HoleDrawing({{450, 8}, {451, 10}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    ASSERT_TRUE(DrawBolt(bolts));
    ASSERT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts, 1);
    EXPECT_EQ(plugs, 1);
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 2u);
    ExpectHexagon(*added[0], {10, 20}, 13, 3, 4, 910, 8888, "HexBolt1");
    ExpectHexagon(*added[1], {10, 20}, 14, 7, 8, 920, 8889, "HexBolt2");
}

TEST_F(FigureTest, AnItemNoRowQualifiesForGetsNoFigureAndNoCount) {
    options.mIsCheckHead = 0;
    // 6 is below every bolt row; the later item still draws with its own row.
    Load(HoleDrawing({{401, 6}, {402, 10}, {460, 6}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    ASSERT_TRUE(DrawBolt(bolts));
    ASSERT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts, 1);
    EXPECT_EQ(plugs, 0);
    const auto added = NewSegments();
    ASSERT_EQ(added.size(), 1u);
    ExpectHexagon(*added[0], {10, 20}, 17, 3, 4, 910, 8888, "HexBolt1");
}

TEST_F(FigureTest, AnEmptyTableDrawsNothing) {
    // Only the counts are cleared and the rows keep their values, so this shows that the count
    // alone decides which rows are used.
    boltTable.count = 0;
    plugTable.count = 0;
    Load(HoleDrawing({{401, 10}, {460, 10}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    EXPECT_TRUE(DrawBolt(bolts));
    EXPECT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts + plugs, 0);
    EXPECT_TRUE(NewSegments().empty());
}

struct WidthCase {
    const char* name;
    double width;
    bool draws;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class RowWidthTest : public FigureTest, public testing::WithParamInterface<WidthCase> {};

// A row without a positive width across flats (a line of zeros) draws
// nothing, not even the head, and counts nothing; the next item still draws.
TEST_P(RowWidthTest, OnlyAPositiveWidthAcrossFlatsDrawsAndCounts) {
    const WidthCase& c = GetParam();
    FillTable(boltTable, {{1, 8, 13, c.width}, {2, 12, 18, 19}});
    FillTable(plugTable, {{1, 8, 0, c.width}, {2, 12, 0, 14}});
    Load(HoleDrawing({{401, 8}, {402, 12}, {460, 8}}));
    int32_t bolts = 0;
    int32_t plugs = 0;
    ASSERT_TRUE(DrawBolt(bolts));
    ASSERT_TRUE(DrawPlug(plugs));
    EXPECT_EQ(bolts, c.draws ? 2 : 1);
    EXPECT_EQ(plugs, c.draws ? 1 : 0);
    const auto added = NewSegments();
    // With a positive width there are two bolts of two segments each and one plug, five in all.
    // Otherwise only the bolt of diameter 12 remains with its hexagon and head, and it moves from
    // index 2 to 0.
    ASSERT_EQ(added.size(), c.draws ? 5u : 2u);
    const size_t next = c.draws ? 2 : 0;
    if (c.draws) {
        ExpectHexagon(*added[0], {10, 20}, c.width, 3, 4, 910, 8888, "HexBolt1");
        ExpectHead(*added[1], {10, 20}, 6.5, 5, 6, 910);
    }
    ExpectHexagon(*added[next], {10, 20}, 19, 3, 4, 910, 8888, "HexBolt1");
    ExpectHead(*added[next + 1], {10, 20}, 9, 5, 6, 910);
    if (c.draws) {
        ExpectHexagon(*added[4], {10, 20}, c.width, 7, 8, 920, 8889, "HexBolt2");
    }
}

// The value 1e-300 shows that any width above zero counts, with no tolerance. The names become
// part of the test names, which allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Widths, RowWidthTest,
                         testing::Values(WidthCase{"zero", 0.0, false}, WidthCase{"negative", -13.0, false},
                                         WidthCase{"negative_zero", -0.0, false},
                                         WidthCase{"smallest_positive", 1e-300, true},
                                         WidthCase{"ordinary", 13.0, true}),
                         [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

struct FigureFault {
    const char* name;
    std::string json;
};

void PrintTo(const FigureFault& c, std::ostream* os) { *os << c.name; }

class FigureFaultTest : public FigureTest, public testing::WithParamInterface<FigureFault> {};

// The counts start at 2 and 3 so that a reset to zero would show as well as an increase.
TEST_P(FigureFaultTest, AnUnreadableHoleGetsNothingAndIsNotCounted) {
    Load(GetParam().json);
    int32_t bolts = 2;
    int32_t plugs = 3;
    EXPECT_FALSE(DrawBolt(bolts));
    EXPECT_FALSE(DrawPlug(plugs));
    EXPECT_EQ(bolts, 2);
    EXPECT_EQ(plugs, 3);
    EXPECT_TRUE(NewSegments().empty());
    // The trace is searched too, because a segment created and then deleted again would leave no
    // new segment behind.
    for (const std::string& line : host.trace) {
        for (const char* call : {"VekSgmCreateSegment", "VekFigCreateFigure", "VekSgmSetAttribute"}) {
            EXPECT_EQ(line.find(call), std::string::npos) << line;
        }
    }
}

// One item in each range, so with a readable hole both kinds would draw; the false result must
// come from the fault.
const std::vector<Item> kBothKinds{{401, 10}, {460, 10}};

// The first four faults are requested from the host through the JSON. The others are in the data:
// a status of 2, a segment with a line but no circle to give the centre, and no hole 1 at all. Two
// of these hold only a bolt item, yet the plug draw must fail too, so the hole is judged before
// its items are matched.
INSTANTIATE_TEST_SUITE_P(
    Faults, FigureFaultTest,
    testing::Values(FigureFault{"read", HoleDrawing(kBothKinds, R"(,"fault":"read")")},
                    FigureFault{"segments", HoleDrawing(kBothKinds, R"(,"fault":"segments")")},
                    FigureFault{"figures", HoleDrawing(kBothKinds, "", R"(,"fault":"figures")")},
                    FigureFault{"nofigures", HoleDrawing(kBothKinds, "", R"(,"fault":"nofigures")")},
                    FigureFault{"status", R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]}],
                        "holes":[{"id":1,"status":2,"segments":[1],"items":[{"code":401,"diameter":10}]}]})"},
                    FigureFault{"nocircle",
                                R"({"segments":[{"id":1,"figures":[{"id":10,"type":1,"x1":0,"y1":0,"x2":1,"y2":1}]}],
                        "holes":[{"id":1,"status":0,"segments":[1],"items":[{"code":401,"diameter":10}]}]})"},
                    FigureFault{"nohole", R"({"segments":[],"holes":[]})"}),
    [](const testing::TestParamInfo<FigureFault>& info) { return std::string(info.param.name); });

// A kind that read another group's option would draw with the wrong frame's values.
TEST(SymbolKinds, EachReadsOnlyTheOptionsOfOneGroup) {
    // Finds the settings row that names an option and returns its group, or 0 if no row does. The
    // options are pointers to members of two types, and the compile-time branch keeps each from
    // being compared with the field of the other type.
    const auto groupOf = [](auto member) {
        for (const SettingRow& row : kSettings) {
            if constexpr (std::is_same_v<decltype(member), int32_t PlugInSettingsRecord::*>) {
                if (row.number == member) {
                    return row.group;
                }
            } else if (row.text == member) {
                return row.group;
            }
        }
        return 0;
    };
    // The order here is also the expected drawing order, since each entry is compared with the one
    // at the same index in SymbolKinds().
    const std::pair<const SymbolKind*, int> kinds[] = {{&kHexBolt, kHexBoltGroup}, {&kScrewPlug, kScrewPlugGroup}};
    ASSERT_EQ(SymbolKinds().size(), std::size(kinds));
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const auto [kind, group] = kinds[k];
        SCOPED_TRACE(kind->tagText);
        EXPECT_EQ(SymbolKinds()[k], kind) << "drawn in table order";
        for (int got : {groupOf(kind->enabled), groupOf(kind->codeFrom), groupOf(kind->codeTo), groupOf(kind->layer),
                        groupOf(kind->color), groupOf(kind->lineType)}) {
            EXPECT_EQ(got, group);
        }
        if (kind->head != nullptr) {
            for (int got : {groupOf(kind->head->enabled), groupOf(kind->head->color), groupOf(kind->head->lineType)}) {
                EXPECT_EQ(got, group);
            }
        }
    }
    // The loop skips a kind without a head, so these two lines make sure that the bolt's head
    // options were really checked.
    EXPECT_NE(kHexBolt.head, nullptr);
    EXPECT_EQ(kScrewPlug.head, nullptr);
}

} // namespace
