/*
 * Checks the JSON and SVG text that sim::Drawing is written out as. A hand-built sample goes
 * through WriteDrawingJson, back through ParseDrawing and into a field-by-field comparison, and
 * the same sample feeds the main SVG test. Its ids, layers, colours and fault words therefore
 * reappear as literals in the expectations and must change together with them. The other tests
 * build small drawings of their own for infinite, oversized, empty or line-typed input. The SVG is
 * checked by searching its text, so attribute order and spacing matter to those checks.
 */
#include "sim/drawing/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace {

// Segment 1 has a fault and figures on layer 0, segment 2 has attributes on layer 910, and segment
// 3 has an id and nothing else. The SVG test expects the totals "3 segments, 4 figures, 2 holes",
// so adding anything here changes that text.
sim::Drawing SampleDrawing() {
    sim::Drawing drawing;
    sim::Segment hole;
    hole.id = 1;
    hole.layer = 0;
    // The fields run id, type, values, colour, line type. Type 2 is a circle and uses three
    // values, here centre 0,0 and radius 5, so the trailing 0 carries nothing.
    hole.figures.push_back({10, 2, {0, 0, 5, 0}, 0, 0, {}});
    hole.figures.push_back({11, 1, {-5, 0, 5, 0}, 3, 2, {}});
    hole.fault = "nofigures";
    sim::Segment tagged;
    tagged.id = 2;
    tagged.layer = 910;
    tagged.attributes[8888] = "HexBolt1";
    // The quote, the backslash and the line break must be escaped in JSON, and the Korean text
    // shows that characters outside ASCII survive the round trip.
    tagged.attributes[1] = "따옴표 \" 와 \\ 줄\n바꿈";
    // An attribute that is null is kept in a set apart from those with a value, so 8889 has no
    // entry in the attributes map.
    tagged.nullAttributes.insert(8889);
    // These values need enough digits to read back exactly: 0.1 has no exact binary form, and 1e-7
    // would become 0 if written with six decimals.
    tagged.figures.push_back({12, 1, {0.1, 1e-7, 123456.789, -3}, 5, 4, {}});
    // Type 7 is neither line nor circle: the JSON must still carry it, while the SVG leaves it
    // out.
    tagged.figures.push_back({13, 7, {1, 2, 3, 4}, 15, 9, {}});
    sim::Segment empty;
    empty.id = 3;
    for (const sim::Segment& segment : {hole, tagged, empty}) {
        drawing.AddSegment(segment);
    }
    // 4294967295 is the largest unsigned 32-bit number, so passing it through a signed 32-bit
    // integer on the way out or in would change it.
    drawing.AddHole({1, 0, {1}, {{401, 10}, {4294967295u, 8.5}}, ""});
    drawing.AddHole({2, 7, {}, {}, "read"});
    return drawing;
}

// Compares in stored order, so the same segments in another order count as different. A failed
// ASSERT here leaves only this helper, and the calling test goes on.
void ExpectSameDrawing(const sim::Drawing& a, const sim::Drawing& b) {
    ASSERT_EQ(a.Segments().size(), b.Segments().size());
    // Only the first list's end is tested, which is why the sizes are asserted equal beforehand.
    for (auto at = a.Segments().begin(), bt = b.Segments().begin(); at != a.Segments().end(); ++at, ++bt) {
        const sim::Segment& x = *at;
        const sim::Segment& y = *bt;
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.layer, y.layer);
        EXPECT_EQ(x.attributes, y.attributes);
        EXPECT_EQ(x.nullAttributes, y.nullAttributes);
        EXPECT_EQ(x.fault, y.fault);
        ASSERT_EQ(x.figures.size(), y.figures.size());
        for (size_t f = 0; f < x.figures.size(); ++f) {
            EXPECT_EQ(x.figures[f].id, y.figures[f].id);
            EXPECT_EQ(x.figures[f].type, y.figures[f].type);
            EXPECT_EQ(x.figures[f].color, y.figures[f].color);
            EXPECT_EQ(x.figures[f].linetype, y.figures[f].linetype);
            // A circle's fourth value has no meaning and is not compared; all other types, even
            // the unknown type 7, compare all four.
            const int used = x.figures[f].type == 2 ? 3 : 4;
            for (int i = 0; i < used; ++i) {
                // The comparison is exact, with no tolerance, so a writer that rounds a coordinate
                // fails here.
                EXPECT_EQ(x.figures[f].v[i], y.figures[f].v[i]) << "figure " << x.figures[f].id << " value " << i;
            }
        }
    }
    ASSERT_EQ(a.Holes().size(), b.Holes().size());
    for (size_t h = 0; h < a.Holes().size(); ++h) {
        const sim::Hole& x = a.Holes()[h];
        const sim::Hole& y = b.Holes()[h];
        EXPECT_EQ(x.id, y.id);
        EXPECT_EQ(x.status, y.status);
        EXPECT_EQ(x.segments, y.segments);
        EXPECT_EQ(x.fault, y.fault);
        ASSERT_EQ(x.items.size(), y.items.size());
        for (size_t i = 0; i < x.items.size(); ++i) {
            EXPECT_EQ(x.items[i].code, y.items[i].code);
            EXPECT_EQ(x.items[i].diameter, y.items[i].diameter);
        }
    }
}

TEST(SimDrawingWriter, JsonReadsBackToTheSameDrawing) {
    const sim::Drawing drawing = SampleDrawing();
    const std::string json = sim::WriteDrawingJson(drawing);
    std::string error;
    const auto again = sim::ParseDrawing(json, error);
    // The result is dereferenced next, so a failed parse has to end the test here, with the
    // parser's message and the text it refused.
    ASSERT_TRUE(again) << error << "\n" << json;
    ExpectSameDrawing(drawing, *again);
    // Written twice, the same text: the output is stable for diffs.
    EXPECT_EQ(sim::WriteDrawingJson(*again), json);
}

TEST(SimDrawingWriter, JsonKeepsSegmentOrderAndShowsNullAttributes) {
    const std::string json = sim::WriteDrawingJson(SampleDrawing());
    // The comma belongs to the search: without it "id": 1 would also match the ids 10 to 13 of the
    // figures.
    EXPECT_LT(json.find("\"id\": 1,"), json.find("\"id\": 2,"));
    EXPECT_LT(json.find("\"id\": 2,"), json.find("\"id\": 3,"));
    EXPECT_NE(json.find("\"8889\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"8888\": \"HexBolt1\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"fault\": \"read\""), std::string::npos) << json;
}

TEST(SimDrawingWriter, JsonOfAnEmptyDrawingIsAnEmptyDrawing) {
    const std::string json = sim::WriteDrawingJson(sim::Drawing{});
    std::string error;
    const auto again = sim::ParseDrawing(json, error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->Segments().empty());
    EXPECT_TRUE(again->Holes().empty());
}

// A coordinate the module computed as infinity cannot pass for a drawing.
TEST(SimDrawingWriter, JsonWritesNonFiniteCoordinatesAsNullSoTheyFailToLoad) {
    sim::Drawing drawing;
    sim::Segment segment;
    segment.id = 1;
    // The four values of a line are x1, y1, x2, y2, so infinity lands in y1 and NaN in x2. JSON
    // has no notation for either.
    segment.figures.push_back({2, 1, {0, INFINITY, NAN, 1}, 0, 0, {}});
    drawing.AddSegment(segment);
    const std::string json = sim::WriteDrawingJson(drawing);
    EXPECT_NE(json.find("\"y1\": null, \"x2\": null"), std::string::npos) << json;
    std::string error;
    EXPECT_FALSE(sim::ParseDrawing(json, error));
    // Both y1 and x2 are null, and the message has to name y1, the earlier one, by its full path.
    EXPECT_NE(error.find("segments[0].figures[0].y1: expected a number"), std::string::npos) << error;
}

TEST(SimDrawingWriter, HostColorsFollowTheModulesColourTable) {
    // The table covers 0 to 15. The last two rows, 16 and -1, lie just outside on either side and
    // both get the fallback #ff00ff.
    const std::pair<int, const char*> expected[] = {
        {0, "#ffffff"},  {1, "#00c0ff"},  {2, "#3cff50"},  {3, "#ff40c0"},  {4, "#e0e000"},  {5, "#ff0000"},
        {6, "#ff8080"},  {7, "#0080ff"},  {8, "#ffff00"},  {9, "#808080"},  {10, "#00ffff"}, {11, "#0000ff"},
        {12, "#8000ff"}, {13, "#8080ff"}, {14, "#800080"}, {15, "#808000"}, {16, "#ff00ff"}, {-1, "#ff00ff"},
    };
    for (const auto& [color, css] : expected) {
        EXPECT_EQ(sim::HostColorCss(color), css) << "host colour " << color;
    }
}

TEST(SimDrawingWriter, SvgHasOneGroupPerLayerAndColoursDrawnFigures) {
    const sim::Drawing drawing = SampleDrawing();
    const std::string svg = sim::WriteDrawingSvg(drawing);
    // With a start position of 0, rfind can match only at the very beginning, so this tests a
    // prefix.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<g class=\"layer\" id=\"layer-0\" data-layer=\"0\">"), std::string::npos);
    EXPECT_NE(svg.find("<g class=\"layer\" id=\"layer-910\" data-layer=\"910\">"), std::string::npos);
    // The group for the earlier drawing appears only when a second drawing is passed, and none is
    // here.
    EXPECT_EQ(svg.find("id=\"before\""), std::string::npos);
    // Hole geometry is grey whatever its colour; drawn figures carry theirs.
    const std::regex holeLine("<line[^>]*stroke=\"#8a9099\"[^>]*data-figure=\"11\"");
    // Figure 11 has colour 3, which is #ff40c0 in the table, yet it must come out grey because its
    // segment is hole geometry.
    EXPECT_TRUE(std::regex_search(svg, holeLine)) << svg;
    // Figure 12 has colour 5, hence #ff0000, and line type 4, hence a dash array of two numbers.
    const std::regex drawnLine("<line[^>]*stroke=\"#ff0000\" stroke-dasharray=\"[0-9.e+-]+ [0-9.e+-]+\"[^>]*"
                               "data-segment=\"2\" data-figure=\"12\"");
    EXPECT_TRUE(std::regex_search(svg, drawnLine)) << svg;
    // A figure type that is neither line nor circle is not drawn.
    EXPECT_EQ(svg.find("data-figure=\"13\""), std::string::npos);
    EXPECT_NE(svg.find("id=\"legend\""), std::string::npos);
    // The total counts stored figures, not drawn ones: two in segment 1 and two in segment 2,
    // including the undrawn figure 13.
    EXPECT_NE(svg.find("3 segments, 4 figures, 2 holes"), std::string::npos);
}

TEST(SimDrawingWriter, SvgPointsTheYAxisUpAndDrawsTheBeforeDrawingFaintly) {
    sim::Drawing before;
    sim::Segment segment;
    segment.id = 1;
    segment.figures.push_back({2, 1, {0, 0, 100, 50}, 0, 0, {}});
    before.AddSegment(segment);
    // The copy is taken before the circle is added, so only the later drawing holds figure 3.
    sim::Drawing after = before;
    after.AddFigure(1, 1, {3, 2, {50, 25, 10, 0}, 2, 0, {}});
    const std::string svg = sim::WriteDrawingSvg(after, &before);
    // SVG's y axis points down, so the minus before the fourth matrix number turns the picture
    // upright. The two captures are the x and y scales without their sign, and equal text means
    // circles stay round.
    const std::regex flip("<g id=\"drawing\" transform=\"matrix\\(([0-9.e+-]+) 0 0 -([0-9.e+-]+) ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, flip)) << svg;
    EXPECT_EQ(m[1].str(), m[2].str());
    const size_t faint = svg.find("<g id=\"before\">");
    ASSERT_NE(faint, std::string::npos);
    // SVG paints in document order, so what comes earlier in the text lies underneath.
    EXPECT_LT(faint, svg.find("class=\"layer\"")) << "the before drawing lies underneath";
    EXPECT_NE(svg.find("drawing before the run"), std::string::npos);
}

TEST(SimDrawingWriter, SvgLineTypesBecomeDashArraysAndUnknownOnesStaySolid) {
    sim::Drawing drawing;
    sim::Segment segment;
    segment.id = 1;
    for (int type = 0; type <= 10; ++type) {
        // Figure 100 + type carries that line type, so the id alone finds it again in the SVG.
        // Each line has its own y and none covers another.
        segment.figures.push_back({100 + type, 1, {0, double(type), 10, double(type)}, 1, type, {}});
    }
    drawing.AddSegment(segment);
    const std::string svg = sim::WriteDrawingSvg(drawing);
    std::vector<int> withDashes;
    for (int type = 0; type <= 10; ++type) {
        const std::string id = "data-figure=\"" + std::to_string(100 + type) + "\"";
        const size_t at = svg.find(id);
        ASSERT_NE(at, std::string::npos);
        // Steps back from the id to the start of its own element, so a neighbour's dashes are not
        // counted. This relies on stroke-dasharray being written before data-figure.
        const size_t start = svg.rfind("<line", at);
        if (svg.substr(start, at - start).find("stroke-dasharray") != std::string::npos) {
            withDashes.push_back(type);
        }
    }
    // Types 0 and 10 are the solid ones, on either side of the dashed range 1 to 9.
    EXPECT_EQ(withDashes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The host keeps whatever the module computes; the picture leaves out what
// lies beyond the drawing's bound, so none of its numbers is infinite.
TEST(SimDrawingWriter, SvgLeavesOutFiguresBeyondTheBoundAndHoldsOnlyFiniteNumbers) {
    struct Case {
        const char* name;
        sim::Figure huge;
    };
    // Being finite is not enough to be drawn: the diameter of a circle of radius 1e308 is 2e308,
    // which overflows a double, and -2e12 is an ordinary number that still lies beyond the bound.
    const Case cases[] = {
        {"radius_1e308", {3, 2, {0, 0, 1e308, 0}, 1, 0, {}}},
        {"centre_beyond", {3, 2, {-2e12, 0, 1, 0}, 1, 0, {}}},
        {"line_to_the_largest_double", {3, 1, {0, 0, 1.7976931348623157e308, 1}, 1, 0, {}}},
        {"line_through_infinity", {3, 1, {-INFINITY, 0, 1, 1}, 1, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Drawing drawing;
        sim::Segment segment;
        segment.id = 1;
        segment.figures = {{2, 1, {0, 0, 10, 10}, 1, 0, {}}, c.huge};
        drawing.AddSegment(segment);
        // The second SVG passes the same drawing as the earlier one too, so the faint layer has to
        // leave out the huge figure as well.
        for (const std::string& svg : {sim::WriteDrawingSvg(drawing), sim::WriteDrawingSvg(drawing, &drawing)}) {
            // These are plain substring searches, so a label or attribute containing "nan" or
            // "inf" would fail the test too.
            EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
            EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
            EXPECT_NE(svg.find("data-figure=\"2\""), std::string::npos) << "the line within the bound is drawn";
            EXPECT_EQ(svg.find("data-figure=\"3\""), std::string::npos);
            EXPECT_NE(svg.find("viewBox=\"0 0 1048 "), std::string::npos) << "the page fits the drawn line";
        }
    }
}

// With no figures there is no extent to fit the page to, and dividing by a zero width would put
// nan or inf into the text.
TEST(SimDrawingWriter, SvgOfAnEmptyDrawingIsStillAPicture) {
    const std::string svg = sim::WriteDrawingSvg(sim::Drawing{});
    EXPECT_NE(svg.find("<svg "), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

} // namespace
