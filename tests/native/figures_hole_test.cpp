/*
 * Runs GetHoleCenter and GetHoleRadii against a simulated host loaded from small JSON drawings.
 * The fixture makes its host the current one, a test loads a drawing and calls the functions by
 * hole id, and the host's trace then shows which calls were made and with what result. Besides the
 * returned values, the tests pin down that failures leave the caller's output alone, that a hole
 * record once read is freed, and that a lookup sees no more than its buffer capacities let
 * through.
 */
#include "figures/figures.h"
#include "sim/drawing/drawing.h"
#include "sim/host/host.h"
#include "tests/native/sim_host_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The functions under test take no host argument, so the host must be made current before the
// first call and stay so until the test body ends.
class HoleAccessTest : public testing::Test {
  protected:
    sim::Host host;

    void SetUp() override { sim::SetCurrentHost(&host); }
    void TearDown() override {
        // No hole record may be live at the end, even in tests that look only at values. The
        // current-host pointer is cleared last, before the host member it points to is destroyed
        // with the fixture.
        EXPECT_TRUE(host.CheckHoleRecords()) << testing::PrintToString(host.errors);
        EXPECT_EQ(host.liveHoleRecords(), 0);
        sim::SetCurrentHost(nullptr);
    }

    void Load(std::string_view json) { ASSERT_TRUE(sim_host_fixtures::LoadDrawing(host, json)); }

    // Counts trace lines containing the name anywhere, so the name must not be part of another
    // call's name. VekHolGetHoleData and VekHoleFreeHoleData do not overlap.
    int Calls(std::string_view name) const {
        int n = 0;
        for (const std::string& line : host.trace) {
            n += line.find(name) != std::string::npos ? 1 : 0;
        }
        return n;
    }
};

// Segments 1..3 of hole 1: a circle, lines only, a line then two circles.
constexpr std::string_view kThreeSegments = R"({"segments":[
 {"id":1,"layer":0,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]},
 {"id":2,"layer":0,"figures":[{"id":20,"type":1,"x1":0,"y1":0,"x2":9,"y2":9}]},
 {"id":3,"layer":0,"figures":[{"id":30,"type":1,"x1":0,"y1":0,"x2":1,"y2":1},
                              {"id":31,"type":2,"cx":7,"cy":8,"r":3},
                              {"id":32,"type":2,"cx":70,"cy":80,"r":3}]}],
 "holes":[{"id":1,"status":0,"segments":[1,2,3],"items":[{"code":401,"diameter":10}]}]})";

TEST_F(HoleAccessTest, CentreIsTheFirstCircleOfTheLastSegmentHoldingOne) {
    Load(kThreeSegments);
    // Segment 1 offers (1, 2) and segment 3 offers (7, 8) before (70, 80), so the result tells the
    // last segment from the first and the first circle from the last.
    Point center{-1, -1};
    ASSERT_TRUE(GetHoleCenter(1, center));
    EXPECT_EQ(center.x, 7);
    EXPECT_EQ(center.y, 8);
    // Three queries for three segments: the search goes on after the hit in segment 1.
    EXPECT_EQ(Calls("VekFigGetFigure2"), 3);
}

TEST_F(HoleAccessTest, NoHoleIdAsksTheHostNothing) {
    Load(kThreeSegments);
    Point center;
    EXPECT_FALSE(GetHoleCenter(-1, center));
    EXPECT_TRUE(host.trace.empty()) << testing::PrintToString(host.trace);
}

struct FaultCase {
    const char* name;
    const char* json;
};

// GoogleTest finds this by argument type and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class UnreadableHoleTest : public HoleAccessTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(UnreadableHoleTest, CentreFailsAndLeavesTheCallersPointAlone) {
    Load(GetParam().json);
    // These values occur in no drawing below, so an overwritten point shows. In the figures case
    // segment 1 has already yielded (1, 2) when segment 2 fails, so the point may be written only
    // once the whole lookup has succeeded.
    Point center{42, 43};
    EXPECT_FALSE(GetHoleCenter(1, center));
    EXPECT_EQ(center.x, 42);
    EXPECT_EQ(center.y, 43);
}

// The read, status and segments rows keep an ordinary circle in segment 1, so the fault or the
// non-zero status alone makes the lookup fail. The names become test name suffixes and must be
// unique, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnreadableHoleTest,
    testing::Values(
        FaultCase{"read", R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]}],
            "holes":[{"id":1,"status":0,"segments":[1],"items":[],"fault":"read"}]})"},
        FaultCase{"status", R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]}],
            "holes":[{"id":1,"status":3,"segments":[1],"items":[]}]})"},
        FaultCase{"segments", R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]}],
            "holes":[{"id":1,"status":0,"segments":[1],"items":[],"fault":"segments"}]})"},
        // A failed figure query ends the lookup even after a centre was found.
        FaultCase{"figures", R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]},
            {"id":2,"fault":"figures","figures":[{"id":20,"type":2,"cx":3,"cy":4,"r":5}]}],
            "holes":[{"id":1,"status":0,"segments":[1,2],"items":[]}]})"},
        FaultCase{"nofigures", R"({"segments":[{"id":1,"fault":"nofigures",
            "figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]}],
            "holes":[{"id":1,"status":0,"segments":[1],"items":[]}]})"},
        FaultCase{"nocircle", R"({"segments":[{"id":1,"figures":[{"id":10,"type":1,"x1":0,"y1":0,"x2":1,"y2":1}]}],
            "holes":[{"id":1,"status":0,"segments":[1],"items":[]}]})"},
        FaultCase{"nosegments", R"({"segments":[], "holes":[{"id":1,"status":0,"segments":[],"items":[]}]})"},
        FaultCase{"nosuchhole", R"({"segments":[], "holes":[]})"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The nofigures fault does not end the lookup as the figures fault does, and the circle (3, 4)
// behind it must not count. Segment 3 is plainly empty, and the centre from segment 1 outlasts
// both.
TEST_F(HoleAccessTest, ASegmentWithoutFiguresIsPassedOver) {
    Load(R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]},
        {"id":2,"fault":"nofigures","figures":[{"id":20,"type":2,"cx":3,"cy":4,"r":5}]},
        {"id":3,"figures":[]}],
        "holes":[{"id":1,"status":0,"segments":[1,2,3],"items":[]}]})");
    Point center;
    ASSERT_TRUE(GetHoleCenter(1, center));
    EXPECT_EQ(center.x, 1);
    EXPECT_EQ(center.y, 2);
}

TEST_F(HoleAccessTest, AFailedReadIsNeverHandedToTheFreeCall) {
    Load(R"({"segments":[], "holes":[{"id":1,"status":0,"segments":[],"items":[],"fault":"read"}]})");
    Point center;
    std::vector<double> radii;
    std::vector<uint32_t> codes;
    EXPECT_FALSE(GetHoleCenter(1, center));
    EXPECT_FALSE(GetHoleRadii(1, radii, codes));
    EXPECT_EQ(Calls("VekHolGetHoleData"), 2);
    EXPECT_EQ(Calls("VekHoleFreeHoleData"), 0);
}

TEST_F(HoleAccessTest, AReadRecordIsFreedOnceOnEveryPath) {
    Load(R"({"segments":[{"id":1,"figures":[{"id":10,"type":2,"cx":1,"cy":2,"r":5}]},
                        {"id":2,"figures":[{"id":20,"type":2,"cx":1,"cy":2,"r":5}]}],
        "holes":[{"id":1,"status":0,"segments":[1],"items":[{"code":1,"diameter":2}]},
                 {"id":2,"status":9,"segments":[2],"items":[{"code":1,"diameter":2}]}]})");
    Point center;
    std::vector<double> radii;
    std::vector<uint32_t> codes;
    EXPECT_TRUE(GetHoleCenter(1, center));
    EXPECT_TRUE(GetHoleRadii(1, radii, codes));
    // Status 9 rejects hole 2 after its record was read, so these calls leave early and still owe
    // a free. The four calls together make four reads and four frees.
    EXPECT_FALSE(GetHoleCenter(2, center));
    EXPECT_FALSE(GetHoleRadii(2, radii, codes));
    EXPECT_EQ(Calls("VekHolGetHoleData"), 4);
    EXPECT_EQ(Calls("VekHoleFreeHoleData"), 4);
}

// Expected radii are half the diameters, and codes move with them: diameters 20, 8.5, 10 give
// radii 4.25, 5, 10 and codes 2, 3, 1.
struct SortCase {
    const char* name;
    std::vector<double> diameters;
    std::vector<double> radii;
    std::vector<uint32_t> codes; // items are coded 1, 2, 3... in record order
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class HoleRadiiTest : public HoleAccessTest, public testing::WithParamInterface<SortCase> {};

TEST_P(HoleRadiiTest, SortsByRadiusMovingTheCodesAlong) {
    std::string items;
    for (size_t i = 0; i < GetParam().diameters.size(); ++i) {
        // std::to_string writes six decimals, so a diameter that needs more would be rounded in
        // the JSON and could miss the exact comparison below.
        items += (i ? "," : "") + std::string(R"({"code":)") + std::to_string(i + 1) + R"(,"diameter":)" +
                 std::to_string(GetParam().diameters[i]) + "}";
    }
    Load(R"({"segments":[], "holes":[{"id":1,"status":0,"segments":[],"items":[)" + items + "]}]}");
    // Stale contents of unequal length: success must replace both arrays, and the case without
    // items expects them empty.
    std::vector<double> radii{99};
    std::vector<uint32_t> codes{99, 98};
    ASSERT_TRUE(GetHoleRadii(1, radii, codes));
    EXPECT_EQ(radii, GetParam().radii);
    EXPECT_EQ(codes, GetParam().codes);
}

// Equal radii end where an exchange sort that swaps only on strictly greater leaves them, which
// need not be their record order. In the descending case the codes go from 1 2 3 4 to 4 1 2 3
// after the first pass, then 4 3 1 2, then 4 3 2 1.
INSTANTIATE_TEST_SUITE_P(
    Items, HoleRadiiTest,
    testing::Values(SortCase{"none", {}, {}, {}}, SortCase{"one", {12}, {6}, {1}},
                    SortCase{"mixed", {20, 8.5, 10}, {4.25, 5, 10}, {2, 3, 1}},
                    SortCase{"equalNeverSwapped", {10, 10}, {5, 5}, {1, 2}},
                    SortCase{"equalBehindSmaller", {4, 10, 10}, {2, 5, 5}, {1, 2, 3}},
                    // Position 0 swaps with the smaller item at 2, which carries the first 10 past the second.
                    SortCase{"exchangeCarriesEqualPast", {10, 10, 4}, {2, 5, 5}, {3, 2, 1}},
                    SortCase{"allEqual", {6, 6, 6}, {3, 3, 3}, {1, 2, 3}},
                    SortCase{"descending", {8, 6, 4, 2}, {1, 2, 3, 4}, {4, 3, 2, 1}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(HoleAccessTest, RadiiOfAnUnreadableHoleLeaveTheArraysAlone) {
    Load(R"({"segments":[], "holes":[{"id":1,"status":0,"segments":[],"items":[{"code":1,"diameter":2}],"fault":"read"},
        {"id":2,"status":1,"segments":[],"items":[{"code":1,"diameter":2}]}]})");
    // Hole 1 fails at the read and hole 2 at its status; the preset 7 and 8 must outlast both.
    std::vector<double> radii{7};
    std::vector<uint32_t> codes{8};
    EXPECT_FALSE(GetHoleRadii(1, radii, codes));
    EXPECT_FALSE(GetHoleRadii(2, radii, codes));
    EXPECT_EQ(radii, std::vector<double>{7});
    EXPECT_EQ(codes, std::vector<uint32_t>{8});
}

} // namespace

namespace {

// Hole 1 over `segments` segments of one line each but the last, which holds
// `figures` figures: lines, and the circle (centre 7, 8) as the very last one.
std::string LimitDrawing(int segments, int figures) {
    std::string json = R"({"segments":[)";
    int id = 1000;
    for (int s = 1; s <= segments; ++s) {
        json += (s > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(s) + R"(,"figures":[)";
        const int count = s == segments ? figures : 1;
        for (int f = 1; f <= count; ++f) {
            // The circle comes last of all, so one segment or figure too many puts it out of
            // reach. With 1 segment and 101 figures, entries 1 to 100 are lines and the circle is
            // entry 101.
            const bool circle = s == segments && f == count;
            json += (f > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(++id) +
                    (circle ? R"(,"type":2,"cx":7,"cy":8,"r":3})" : R"(,"type":1,"x1":0,"y1":0,"x2":1,"y2":1})");
        }
        json += "]}";
    }
    json += R"(],"holes":[{"id":1,"status":0,"segments":[)";
    for (int s = 1; s <= segments; ++s) {
        json += (s > 1 ? "," : "") + std::to_string(s);
    }
    return json + R"(],"items":[{"code":401,"diameter":10}]}]})";
}

// lastQuery is the whole trace line of the final figure query: the segment id first in the braces,
// then the capacity passed and the number of figures returned.
struct LimitCase {
    const char* name;
    int segments;
    int figures;
    bool found; // the circle lies within what the capacities let the host hand over
    const char* lastQuery;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CapacityLimitTest : public HoleAccessTest, public testing::WithParamInterface<LimitCase> {};

// The host fills as many entries as the capacity passed: the buffers must hold
// exactly that many, and what lies beyond is never seen.
TEST_P(CapacityLimitTest, TheHostFillsUpToTheCapacityAndNothingBeyondIsSeen) {
    const LimitCase& c = GetParam();
    Load(LimitDrawing(c.segments, c.figures));
    Point center{-1, -1};
    EXPECT_EQ(GetHoleCenter(1, center), c.found);
    if (c.found) {
        EXPECT_EQ(center.x, 7);
        EXPECT_EQ(center.y, 8);
    }
    std::vector<std::string> queries;
    for (const std::string& line : host.trace) {
        // rfind at position 0 tests for a prefix. Other calls are left out so that the front, back
        // and size checks below see just these queries.
        if (line.rfind("VekHolGetHoleSegmentId", 0) == 0 || line.rfind("VekFigGetFigure2", 0) == 0) {
            queries.push_back(line);
        }
    }
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.front(), "VekHolGetHoleSegmentId(1, 20) = " + std::to_string(std::min(c.segments, 20)));
    EXPECT_EQ(queries.back(), c.lastQuery);
    // One segment query plus one figure query per segment handed over: 21 in all for 20 or 21
    // segments, 2 for a single one.
    EXPECT_EQ(queries.size(), 1u + std::min(c.segments, 20));
}

// In both_one_over the 101 figures sit in segment 21, which is not handed over, so the last query
// is for segment 20 with its single line and returns 1, not 100.
INSTANTIATE_TEST_SUITE_P(
    Limits, CapacityLimitTest,
    testing::Values(LimitCase{"twenty_segments", 20, 1, true, "VekFigGetFigure2({20, 1}, 100) = 1"},
                    LimitCase{"twenty_one_segments", 21, 1, false, "VekFigGetFigure2({20, 1}, 100) = 1"},
                    LimitCase{"a_hundred_figures", 1, 100, true, "VekFigGetFigure2({1, 1}, 100) = 100"},
                    LimitCase{"a_hundred_and_one_figures", 1, 101, false, "VekFigGetFigure2({1, 1}, 100) = 100"},
                    LimitCase{"both_at_the_limit", 20, 100, true, "VekFigGetFigure2({20, 1}, 100) = 100"},
                    LimitCase{"both_one_over", 21, 101, false, "VekFigGetFigure2({20, 1}, 100) = 1"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

} // namespace
