/*
 * Checks the JSON form of a drawing in both directions. One test parses a sample, looks at the
 * resulting fields and sends the drawing through writer and parser again. The other feeds texts
 * with one fault each and expects the error to name the place, as a line and column for broken
 * JSON and as a path such as segments[0].id for a wrong field.
 */
#include "tools/dxf/drawing_file.h"

#include <gtest/gtest.h>

using namespace vekdxf;

TEST(DrawingFile, ReadsTheHostFormatAndWritesItBack) {
    const std::string text = R"({"segments":[{"id":1,"layer":910,"attributes":{"8888":"HexBolt1"},
        "figures":[{"id":10,"type":2,"cx":0.5,"cy":-1,"r":5,"color":3,"linetype":4},
                   {"id":11,"type":1,"x1":0,"y1":0,"x2":1,"y2":1.25,"color":0,"linetype":0}]}],
        "holes":[{"id":7,"status":0,"segments":[1],"items":[{"code":4294967295,"diameter":10.5}],"fault":null}]})";
    std::string error;
    const auto drawing = ParseDrawing(text, error);
    ASSERT_TRUE(drawing) << error;
    ASSERT_EQ(drawing->segments.size(), 1u);
    const Segment& s = drawing->segments[0];
    EXPECT_EQ(s.layer, 910);
    EXPECT_EQ(s.attributes.at("8888"), "HexBolt1");
    ASSERT_EQ(s.figures.size(), 2u);
    EXPECT_EQ(s.figures[0].type, kFigureCircle);
    EXPECT_EQ(s.figures[0].v[0], 0.5);
    EXPECT_EQ(s.figures[0].v[2], 5.0);
    EXPECT_EQ(s.figures[0].linetype, 4);
    // The array v holds the numbers in the order of their keys: cx, cy, r for a circle and x1, y1,
    // x2, y2 for a line, so v[3] is y2.
    EXPECT_EQ(s.figures[1].v[3], 1.25);
    // The largest unsigned 32-bit value would not survive a signed int.
    EXPECT_EQ(drawing->holes[0].items[0].code, 4294967295u);

    const auto again = ParseDrawing(DrawingToJson(*drawing), error);
    ASSERT_TRUE(again) << error;
    // The two written texts are compared with each other, not with the input, whose spacing and
    // line breaks are not kept.
    EXPECT_EQ(DrawingToJson(*again), DrawingToJson(*drawing));
    // Fixes the key order and the number form: -1 and 5 are written without a decimal point.
    EXPECT_NE(DrawingToJson(*drawing).find(R"({"id":10,"type":2,"cx":0.5,"cy":-1,"r":5,"color":3,"linetype":4})"),
              std::string::npos)
        << DrawingToJson(*drawing);
}

TEST(DrawingFile, NamesTheFaultyPlace) {
    const struct {
        std::string text, error;
    } cases[] = {
        {"{\"segments\": [\n  {\"id\": 1,,}]}", "line 2, column 12: not valid JSON"},
        {"[]", "the drawing: must be an object"},
        {"{}", "field \"segments\" is missing"},
        {R"({"segments":[{"id":1,"layer":"2","figures":[]}]})", "segments[0].layer: must be a 32-bit integer"},
        {R"({"segments":[{"id":1,"layer":2,"figures":[{"id":3,"type":2,"cx":0,"cy":0}]}]})",
         "segments[0].figures[0]: field \"r\" is missing"},
        {R"({"segments":[{"id":1,"layer":2,"figures":[{"id":3,"type":1,"x1":0,"y1":0,"x2":"1","y2":0}]}]})",
         "segments[0].figures[0].x2: must be a number"},
        {R"({"segments":[{"id":1,"layer":2,"attributes":{"8888":1},"figures":[]}]})",
         "segments[0].attributes.8888: must be a text"},
        {R"({"segments":[],"holes":[{"id":1,"segments":[1],"items":[{"code":-1,"diameter":3}]}]})",
         "holes[0].items[0].code: must be an unsigned 32-bit integer"},
        {R"({"segments":[{"id":4294967296,"layer":2,"figures":[]}]})", "segments[0].id: must be a 32-bit integer"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseDrawing(c.text, error));
        // Only a part of the message has to match, so the parser may add details around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
}
