/*
 * Reads drawings from JSON text and checks both ways this can end: a drawing with every field in
 * its place, or one error line that gives the line number, the path of the field and the reason.
 * Tables of named cases cover the refusals and the limit on coordinates, and there the whole error
 * text must match. Drawings within the limit are also written out as SVG, to show that their
 * numbers stay finite. The remaining tests compare numbers bit by bit, nest arrays too deeply, and
 * cut or damage a good text at each of its bytes.
 */
#include "sim/drawing/drawing.h"
#include "tests/native/sim_drawing_fixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

using sim_drawing_fixtures::SegmentAt;

// Holds each kind of field at least once: texts and nulls, both shapes that have coordinates, one
// figure without any, faults given, null and absent, and a number with an exponent. The test with
// damaged input starts from this text too, so a field added here is also tried there.
constexpr const char* kGood = R"({
  "segments": [
    {"id": 1, "layer": 3, "attributes": {"8888": "HexBolt1", "9": null}, "figures": [
      {"id": 10, "type": 2, "cx": 1.5, "cy": -2, "r": 5, "color": 4, "linetype": 1},
      {"id": 11, "type": 1, "x1": 0, "y1": 0, "x2": 1e2, "y2": -0.25}
    ]},
    {"id": 2, "fault": "nofigures", "figures": [{"id": 12, "type": 3}]},
    {"id": 3, "fault": null}
  ],
  "holes": [
    {"id": 7, "status": 2, "segments": [1, 2], "items": [{"code": 4294967295, "diameter": 8.5}], "fault": "read"}
  ]
})";

TEST(SimDrawingReader, ReadsEveryFieldOfAWellFormedDrawing) {
    std::string error;
    // The result is empty when the text is refused, and only then does error say why. That is why
    // each test that expects a drawing prints error when it gets none.
    const auto drawing = sim::ParseDrawing(kGood, error);
    ASSERT_TRUE(drawing) << error;
    ASSERT_EQ(drawing->Segments().size(), 3u);
    const sim::Segment& first = SegmentAt(*drawing, 0);
    const sim::Segment& second = SegmentAt(*drawing, 1);
    const sim::Segment& third = SegmentAt(*drawing, 2);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.layer, 3);
    EXPECT_EQ(first.attributes.at(8888), "HexBolt1");
    // An attribute given as null is not the same as one that is absent. Its number goes into a set
    // of its own and it gets no text.
    EXPECT_EQ(first.nullAttributes, std::set<int>{9});
    ASSERT_EQ(first.figures.size(), 2u);
    EXPECT_EQ(first.figures[0].type, 2);
    // A circle keeps cx, cy and r in v[0] to v[2], while a line keeps x1, y1, x2 and y2 in v[0] to
    // v[3]. So v[2] is a radius in figure 10 and an end point in figure 11.
    EXPECT_DOUBLE_EQ(first.figures[0].v[0], 1.5);
    EXPECT_DOUBLE_EQ(first.figures[0].v[1], -2);
    EXPECT_DOUBLE_EQ(first.figures[0].v[2], 5);
    EXPECT_EQ(first.figures[0].color, 4);
    EXPECT_EQ(first.figures[0].linetype, 1);
    // Written as 1e2 in the text: an exponent is allowed for a coordinate and gives 100.
    EXPECT_DOUBLE_EQ(first.figures[1].v[2], 100);
    EXPECT_DOUBLE_EQ(first.figures[1].v[3], -0.25);
    // Figure 11 names no color. A field left out reads as 0, not as the 4 of the figure before it.
    EXPECT_EQ(first.figures[1].color, 0);
    EXPECT_EQ(second.fault, "nofigures");
    ASSERT_EQ(second.figures.size(), 1u);
    EXPECT_EQ(second.figures[0].type, 3);
    // Nothing of one segment carries over into the next.
    EXPECT_TRUE(second.attributes.empty());
    // Segment 1 has a text, a null attribute and a layer, and segment 2 has none of these, so
    // anything found here would be left over from segment 1.
    EXPECT_TRUE(second.nullAttributes.empty());
    EXPECT_EQ(second.layer, 0);
    // A fault of null reads as an empty text, the same as for a segment that has no fault field.
    EXPECT_EQ(third.fault, "");
    EXPECT_TRUE(third.figures.empty());
    ASSERT_EQ(drawing->Holes().size(), 1u);
    const sim::Hole& hole = drawing->Holes()[0];
    EXPECT_EQ(hole.id, 7);
    EXPECT_EQ(hole.status, 2);
    EXPECT_EQ(hole.segments, (std::vector<int>{1, 2}));
    ASSERT_EQ(hole.items.size(), 1u);
    // The largest code allowed. It does not fit a signed 32-bit integer, where it would turn into
    // -1.
    EXPECT_EQ(hole.items[0].code, 4294967295u);
    EXPECT_DOUBLE_EQ(hole.items[0].diameter, 8.5);
    EXPECT_EQ(hole.fault, "read");
}

TEST(SimDrawingReader, TakesAnEmptyDrawingAndAByteOrderMark) {
    std::string error;
    // Both lists may be left out, so an empty object is a whole drawing.
    EXPECT_TRUE(sim::ParseDrawing("{}", error)) << error;
    // The three bytes in front are the UTF-8 byte order mark that some editors write. It is
    // skipped and not taken for an unexpected character.
    EXPECT_TRUE(sim::ParseDrawing("\xEF\xBB\xBF{\"segments\": [], \"holes\": []}", error)) << error;
}

TEST(SimDrawingReader, DecodesEscapesIntoUtf8) {
    std::string error;
    // The raw string hands the backslashes to the reader as they are, so it is the reader and not
    // the C++ compiler that decodes the escapes.
    const auto drawing = sim::ParseDrawing(
        R"({"segments": [{"id": 1, "attributes": {"1": "a\"b\\c\n\u00e9\uD83D\uDE00\uAD6C", "2": "구멍"}}]})", error);
    ASSERT_TRUE(drawing) << error;
    // D83D and DE00 form one character: 10000 + (3D << 10) + 200 in hex is 1F600, which takes the
    // four bytes F0 9F 98 80. Decoding each half alone would give bytes that are not valid UTF-8.
    EXPECT_EQ(SegmentAt(*drawing, 0).attributes.at(1), "a\"b\\c\n\xC3\xA9\xF0\x9F\x98\x80\xEA\xB5\xAC");
    // Text that is already in UTF-8 goes through unchanged beside the escaped one.
    EXPECT_EQ(SegmentAt(*drawing, 0).attributes.at(2), "구멍");
}

// One text that must be refused, with the one line that says why. The error starts with the line
// of the fault, counted from 1: in figure_type_not_int the text has six line breaks before the bad
// type, so its error begins with 7.
struct BadDrawing {
    // Also becomes the end of the test's name, so it has to be unique in the table and may hold
    // only letters, digits and underscores.
    const char* name;
    const char* json;
    // The complete line, not a part of it. A change to the wording of an error therefore has to be
    // made here as well.
    const char* error;
};

// GoogleTest finds this by the type of the parameter and uses it in its messages. Without it the
// struct would be shown as raw bytes.
void PrintTo(const BadDrawing& c, std::ostream* os) { *os << c.name; }

class SimDrawingReaderErrors : public testing::TestWithParam<BadDrawing> {};

// Runs once for each row of the table. Comparing the whole text checks three things at once: the
// line, the path of the field, and which of several faults is reported.
TEST_P(SimDrawingReaderErrors, NameTheLineAndTheField) {
    std::string error;
    EXPECT_FALSE(sim::ParseDrawing(GetParam().json, error));
    EXPECT_EQ(error, GetParam().error);
}

// clang-format off
const BadDrawing kBadDrawings[] = {
    {"empty", "", "1: the file holds no JSON value"},
    {"not_json", "segments", "1: expected a value, found 's'"},
    {"top_is_array", "[]", "1: expected an object for the drawing"},
    {"trailing_text", "{} x", "1: unexpected text after the end of the document"},
    {"unknown_top_field", "{\n\"segment\": []}", "2: segment: not a field of the drawing"},
    {"segments_not_array", "{\"segments\": {}}", "1: segments: expected an array"},
    {"missing_comma", "{\"segments\": [\n{\"id\": 1}\n{\"id\": 2}]}", "3: segments: expected ',' or ']' after an item, found '{'"},
    {"missing_colon", "{\"segments\" []}", "1: segments: expected ':' after the field name, found '['"},
    {"unclosed_object", "{\"segments\": [\n", "2: segments[0]: expected a value, found the end of the file"},
    {"unquoted_key", "{segments: []}", "1: expected a field name in quotes, found 's'"},
    {"duplicate_key", "{\"holes\": [],\n \"holes\": []}", "2: holes: the field is given twice"},
    {"figure_type_not_int",
     "{\"segments\": [\n {\"id\": 1},\n {\"id\": 2},\n {\"id\": 3},\n {\"id\": 4, \"figures\": [\n  {\"id\": 5,\n   \"type\": \"line\"}]}]}",
     "7: segments[3].figures[0].type: expected an integer"},
    {"fractional_id", "{\"segments\": [{\"id\": 1.5}]}", "1: segments[0].id: expected an id (an integer from 1 to 999999999)"},
    {"zero_id", "{\"segments\": [{\"id\": 0}]}", "1: segments[0].id: expected an id (an integer from 1 to 999999999)"},
    {"huge_layer", "{\"segments\": [{\"id\": 1, \"layer\": 2147483648}]}", "1: segments[0].layer: expected an integer"},
    {"missing_id", "{\"segments\": [\n{\"layer\": 1}]}", "2: segments[0]: missing field \"id\""},
    {"missing_type", "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 2}]}]}", "1: segments[0].figures[0]: missing field \"type\""},
    {"line_without_y2", "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 2, \"type\": 1, \"x1\": 0, \"y1\": 0, \"x2\": 1}]}]}",
     "1: segments[0].figures[0]: missing field \"y2\""},
    {"radius_on_a_line", "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 2, \"type\": 1, \"x1\": 0, \"y1\": 0, \"x2\": 1, \"y2\": 1,\n \"r\": 3}]}]}",
     "2: segments[0].figures[0].r: not a field of a line (type 1)"},
    {"x1_on_a_circle", "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 2, \"type\": 2, \"cx\": 0, \"cy\": 0, \"r\": 1, \"x1\": 3}]}]}",
     "1: segments[0].figures[0].x1: not a field of a circle (type 2)"},
    {"coordinate_is_text", "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 2, \"type\": 2, \"cx\": \"0\", \"cy\": 0, \"r\": 1}]}]}",
     "1: segments[0].figures[0].cx: expected a number"},
    {"unknown_segment_field", "{\"segments\": [{\"id\": 1, \"colour\": 3}]}", "1: segments[0].colour: not a field of a segment"},
    {"duplicate_segment_id", "{\"segments\": [{\"id\": 4},\n{\"id\": 4}]}", "2: segments[1].id: another segment has the id 4"},
    {"duplicate_figure_id_across_segments",
     "{\"segments\": [{\"id\": 1, \"figures\": [{\"id\": 9, \"type\": 3}]},\n{\"id\": 2, \"figures\": [{\"id\": 9, \"type\": 3}]}]}",
     "2: segments[1].figures[0].id: another figure has the id 9"},
    {"duplicate_hole_id", "{\"holes\": [{\"id\": 1}, {\"id\": 1}]}", "1: holes[1].id: another hole has the id 1"},
    {"hole_names_missing_segment", "{\"segments\": [{\"id\": 1}], \"holes\": [{\"id\": 1, \"segments\": [1,\n 8]}]}",
     "2: holes[0].segments[1]: no segment has the id 8"},
    {"hole_before_missing_segment", "{\"holes\": [{\"id\": 1, \"segments\": [3]}], \"segments\": []}",
     "1: holes[0].segments[0]: no segment has the id 3"},
    {"segment_listed_twice", "{\"segments\": [{\"id\": 1}], \"holes\": [{\"id\": 1, \"segments\": [1, 1]}]}",
     "1: holes[0].segments[1]: segment 1 is listed twice"},
    {"segment_listed_twice_then_taken_by_a_later_hole",
     "{\"segments\": [{\"id\": 1}], \"holes\": [{\"id\": 1, \"segments\": [1, 1]}, {\"id\": 2, \"segments\": [1]}]}",
     "1: holes[0].segments[1]: segment 1 is listed twice"},
    {"segment_in_two_holes", "{\"segments\": [{\"id\": 1}], \"holes\": [{\"id\": 1, \"segments\": [1]}, {\"id\": 2, \"segments\": [1]}]}",
     "1: holes[1].segments[0]: segment 1 already belongs to hole 1"},
    {"bad_hole_fault", "{\"holes\": [{\"id\": 1, \"fault\": \"figures\"}]}", "1: holes[0].fault: expected null, \"read\" or \"segments\""},
    {"bad_segment_fault", "{\"segments\": [{\"id\": 1, \"fault\": \"read\"}]}",
     "1: segments[0].fault: expected null, \"figures\" or \"nofigures\""},
    {"fault_not_text", "{\"segments\": [{\"id\": 1, \"fault\": 1}]}", "1: segments[0].fault: expected null, \"figures\" or \"nofigures\""},
    {"negative_code", "{\"holes\": [{\"id\": 1, \"items\": [{\"code\": -1, \"diameter\": 3}]}]}",
     "1: holes[0].items[0].code: expected a code from 0 to 4294967295"},
    {"item_without_diameter", "{\"holes\": [{\"id\": 1, \"items\": [{\"code\": 1}]}]}", "1: holes[0].items[0]: missing field \"diameter\""},
    {"attribute_key_not_number", "{\"segments\": [{\"id\": 1, \"attributes\": {\"x8\": \"a\"}}]}",
     "1: segments[0].attributes.x8: expected an attribute number as the field name"},
    // Two spellings of one number would name one attribute twice.
    {"attribute_key_with_leading_zero", "{\"segments\": [{\"id\": 1, \"attributes\": {\"-5\": \"a\", \"-05\": \"b\"}}]}",
     "1: segments[0].attributes.-05: expected an attribute number as the field name"},
    {"attribute_key_minus_zero", "{\"segments\": [{\"id\": 1, \"attributes\": {\"0\": null, \"-0\": \"b\"}}]}",
     "1: segments[0].attributes.-0: expected an attribute number as the field name"},
    {"attribute_value_number", "{\"segments\": [{\"id\": 1, \"attributes\": {\"8\": 8}}]}", "1: segments[0].attributes.8: expected a text or null"},
    {"unterminated_text", "{\"segments\": [{\"id\": 1, \"attributes\": {\"8\": \"abc\n\"}}]}",
     "1: segments[0].attributes.8: the text has no closing quote on its line"},
    {"bad_escape", "{\"holes\": [{\"id\": 1, \"fault\": \"re\\qd\"}]}", "1: holes[0].fault: unknown escape \\q"},
    {"lone_surrogate", "{\"holes\": [{\"id\": 1, \"fault\": \"\\uD800\"}]}", "1: holes[0].fault: a \\u surrogate without its pair"},
    {"nul_escape", "{\"holes\": [{\"id\": 1, \"fault\": \"\\u0000\"}]}", "1: holes[0].fault: a NUL character inside a text"},
    {"invalid_utf8", "{\"holes\": [{\"id\": 1, \"fault\": \"\xC3\x28\"}]}", "1: holes[0].fault: the text is not valid UTF-8"},
    {"overlong_utf8", "{\"holes\": [{\"id\": 1, \"fault\": \"\xE0\x80\xAF\"}]}", "1: holes[0].fault: the text is not valid UTF-8"},
    {"leading_plus", "{\"holes\": [{\"id\": +1}]}", "1: holes[0].id: expected a value, found '+'"},
    {"leading_zero", "{\"holes\": [{\"id\": 01}]}", "1: holes[0].id: malformed number"},
    {"number_too_big", "{\"holes\": [{\"id\": 1, \"status\": 1e999}]}", "1: holes[0].status: number out of range"},
    {"bare_minus", "{\"holes\": [{\"id\": -}]}", "1: holes[0].id: expected digits in a number"},
    {"nan_word", "{\"holes\": [{\"id\": NaN}]}", "1: holes[0].id: expected a value, found 'N'"},
    {"number_too_small", "{\"holes\": [{\"id\": 1, \"status\": 1e-400}]}", "1: holes[0].status: number out of range"},
    // Of two faults in one text, the first is named, whichever finds it.
    {"nul_before_bad_escape", "{\"holes\": [{\"id\": 1, \"fault\": \"\\u0000\\q\"}]}", "1: holes[0].fault: a NUL character inside a text"},
    {"bad_utf8_before_bad_escape", "{\"holes\": [{\"id\": 1, \"fault\": \"\xFF\\q\"}]}", "1: holes[0].fault: the text is not valid UTF-8"},
    {"bad_escape_before_bad_utf8", "{\"holes\": [{\"id\": 1, \"fault\": \"\\q\xFF\"}]}", "1: holes[0].fault: unknown escape \\q"},
    {"lone_low_surrogate", "{\"holes\": [{\"id\": 1, \"fault\": \"a\\uDC00\"}]}", "1: holes[0].fault: a \\u surrogate without its pair"},
    {"surrogate_bytes_in_the_file", "{\"holes\": [{\"id\": 1, \"fault\": \"a\xED\xB0\x80\"}]}", "1: holes[0].fault: the text is not valid UTF-8"},
    {"pair_with_bad_second_half", "{\"holes\": [{\"id\": 1, \"fault\": \"\\uD800\\u12\"}]}", "1: holes[0].fault: a \\u surrogate without its pair"},
    {"nul_in_a_field_name", "{\"segments\": [{\"id\": 1, \"\\u0000\": 1}]}", "1: segments[0]: a NUL character inside a text"},
    {"repeated_unknown_field", "{\"segments\": [{\"id\": 1, \"x\": 1,\n \"x\": 2}]}", "2: segments[0].x: the field is given twice"},
    {"repeated_attribute", "{\"segments\": [{\"id\": 1, \"attributes\": {\"8\": 8, \"8\": \"a\"}}]}", "1: segments[0].attributes.8: the field is given twice"},
    // A field unknown to the object comes before a fault of a field it has.
    {"unknown_field_after_bad_id", "{\"segments\": [{\"id\": 0, \"colour\": 3}]}", "1: segments[0].colour: not a field of a segment"},
    {"coordinate_before_type", "{\"segments\": [{\"id\": 1, \"figures\": [{\"cx\": 0, \"id\": 2, \"x1\": 0, \"type\": 1}]}]}",
     "1: segments[0].figures[0].cx: not a field of a line (type 1)"},
    {"id_fault_before_layer_fault", "{\"segments\": [{\"layer\": \"x\", \"id\": 0}]}", "1: segments[0].id: expected an id (an integer from 1 to 999999999)"},
    // Of several faults, the JSON's own comes first, then the drawing's fields, the segments, the holes.
    {"bad_json_after_bad_segment", "{\"segments\": [{\"id\": 0}],\n \"holes\": [}", "2: holes[0]: expected a value, found '}'"},
    {"unknown_field_after_bad_segment", "{\"segments\": [{\"id\": 0}],\n \"extra\": 1}", "2: extra: not a field of the drawing"},
    {"bad_segment_after_bad_hole", "{\"holes\": [{\"id\": 0}],\n \"segments\": [{\"id\": 0}]}",
     "2: segments[0].id: expected an id (an integer from 1 to 999999999)"},
    {"segments_not_array_after_bad_hole", "{\"holes\": [{\"id\": 1, \"x\": 2}],\n \"segments\": 5}", "2: segments: expected an array"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SimDrawingReaderErrors, testing::ValuesIn(kBadDrawings),
                         [](const testing::TestParamInfo<BadDrawing>& info) { return std::string(info.param.name); });

// Coordinates and radii beyond the bound are refused, so that no sum, extent
// or scale of a drawing's numbers can overflow; a hole item's diameter is
// only compared, never drawn, and may be any number.
struct BoundCase {
    // Ends the name of the test, so the same rule holds as for the table above: unique, and made
    // of letters, digits and underscores.
    const char* name;
    // One figure as JSON, placed into a whole drawing by the test. A row that is to be read must
    // use the id 2, because the test looks for that figure in the SVG.
    const char* figure;
    const char* error; // nullptr: the drawing is read
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

// Has its own parameter type because these rows can also end in a drawing, not only in an error.
class SimDrawingReaderBounds : public testing::TestWithParam<BoundCase> {};

// A row with an error must be refused with exactly that text. A row without one must be read and
// then drawn, since a number that passes the reader could still overflow when extents and scales
// are worked out.
TEST_P(SimDrawingReaderBounds, RefuseWhatLiesBeyondAndDrawWhatIsWithin) {
    // Each row comes with a hole item of diameter 1e308, far beyond the limit for coordinates. The
    // rows that are read show that the limit does not apply to it. The text has no line break, so
    // all errors here start with 1.
    const std::string json =
        R"({"segments": [{"id": 1, "figures": [)" + std::string(GetParam().figure) +
        R"(]}], "holes": [{"id": 1, "segments": [1], "items": [{"code": 1, "diameter": 1e308}]}]})";
    std::string error;
    const auto drawing = sim::ParseDrawing(json, error);
    if (GetParam().error != nullptr) {
        EXPECT_FALSE(drawing);
        EXPECT_EQ(error, GetParam().error);
        // There is no drawing to look at after a refusal, so the SVG checks are left out.
        return;
    }
    ASSERT_TRUE(drawing) << error;
    // The same drawing is passed as both arguments, so the far coordinates go through whatever the
    // writer does with either of them.
    const std::string svg = sim::WriteDrawingSvg(*drawing, &*drawing);
    // A sum or scale that overflowed would be printed as inf, and a calculation going on from
    // there as nan. The widest row has ends at -1e12 and 1e12, so its extent is 2e12, well within
    // a double.
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
    // Without this, a writer that simply left out the figure would pass the two checks above.
    EXPECT_NE(svg.find("data-figure=\"2\""), std::string::npos) << "drawn";
}

// clang-format off
const BoundCase kBoundCases[] = {
    {"circle_at_the_bound", R"({"id": 2, "type": 2, "cx": 1e12, "cy": -1e12, "r": 1e12})", nullptr},
    {"line_across_the_whole_range", R"({"id": 2, "type": 1, "x1": -1e12, "y1": 1e12, "x2": 1000000000000, "y2": -1e12})", nullptr},
    {"radius_1e308", R"({"id": 2, "type": 2, "cx": 0, "cy": 0, "r": 1e308})",
     "1: segments[0].figures[0].r: expected a number from -1e12 to 1e12"},
    {"centre_just_beyond", R"({"id": 2, "type": 2, "cx": 1.000001e12, "cy": 0, "r": 1})",
     "1: segments[0].figures[0].cx: expected a number from -1e12 to 1e12"},
    {"negative_beyond", R"({"id": 2, "type": 1, "x1": 0, "y1": -1e13, "x2": 0, "y2": 0})",
     "1: segments[0].figures[0].y1: expected a number from -1e12 to 1e12"},
    {"largest_double", R"({"id": 2, "type": 1, "x1": 0, "y1": 0, "x2": 1.7976931348623157e308, "y2": 0})",
     "1: segments[0].figures[0].x2: expected a number from -1e12 to 1e12"},
    {"other_type_beyond", R"({"id": 2, "type": 5, "x1": 1e20})", "1: segments[0].figures[0].x1: expected a number from -1e12 to 1e12"},
    {"text_before_bound", R"({"id": 2, "type": 2, "cx": "far", "cy": 1e300, "r": 1})", "1: segments[0].figures[0].cx: expected a number"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, SimDrawingReaderBounds, testing::ValuesIn(kBoundCases),
                         [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Numbers are read exactly as from_chars reads them, whatever the library
// makes of them on its own; -0 keeps its sign.
TEST(SimDrawingReader, ReadsEveryNumberExactly) {
    // Chosen where reading a number tends to go wrong. 9007199254740993 is 2^53 + 1, lies halfway
    // between two doubles and becomes 9007199254740992. 18446744073709551617 is 2^64 + 1 and fits
    // no 64-bit integer. The long one is 1 + 2^-53, again a tie, and becomes 1. 4.9e-324 gives the
    // smallest double above 0.
    for (const char* number : {"-0", "-0.0", "0.1", "4.9e-324", "2.2250738585072011e-308", "9007199254740993",
                               "18446744073709551617", "1.00000000000000011102230246251565404236316680908203125",
                               "-87640590774219.538650651505627543e-12", "123456.789e-3", "-2147483648"}) {
        SCOPED_TRACE(number);
        std::string error;
        // The diameter is used because it has no bounds. As a coordinate, 18446744073709551617
        // would be refused for lying beyond 1e12 before its value could be compared.
        const auto drawing = sim::ParseDrawing(
            std::string(R"({"holes": [{"id": 1, "items": [{"code": 1, "diameter": )") + number + "}]}]}", error);
        ASSERT_TRUE(drawing) << error;
        double expected = 0;
        // Parses the same characters straight from the list. The result is rounded to the nearest
        // double and does not depend on the locale, so it can serve as the measure.
        std::from_chars(number, number + std::strlen(number), expected);
        const double read = drawing->Holes()[0].items[0].diameter;
        // Compares the bytes because == takes -0 and 0 for equal, and a lost sign would go
        // unnoticed.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " against " << expected;
    }
}

TEST(SimDrawingReader, RefusesNestingDeeperThanItCanFollow) {
    std::string error;
    // The brackets are balanced, so as plain JSON the text is well formed and its depth is what
    // stops the reader. Following any depth by recursion could exhaust the stack.
    const std::string deep = "{\"segments\": " + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_FALSE(sim::ParseDrawing(deep, error));
    // Looks for a part of the message only, so this test does not fix the line, the path or the
    // exact limit.
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

// Every prefix and every single-byte change of a good file is either a
// drawing or one error line with a line number: never a crash.
TEST(SimDrawingReader, NeverCrashesOnCutOrDamagedInput) {
    // Kept as a std::string because the changed texts can hold a NUL in the middle, which a plain
    // C string would end at.
    const std::string good = kGood;
    // Characters that open, close or separate something in JSON, start a number or an escape, end
    // a line, or cannot occur in UTF-8 at all. A list of single characters gets no terminator, so
    // sizeof is exactly their number, 11.
    const char replacements[] = {'\0', '"', '{', ']', ',', ':', '-', 'e', '\\', '\n', '\xFF'};
    size_t checked = 0;
    // Does not say which texts must fail, since some damage still leaves a valid drawing. Only the
    // form of the error is checked, and only when there is one.
    auto check = [&](const std::string& text) {
        std::string error;
        if (!sim::ParseDrawing(text, error)) {
            EXPECT_FALSE(error.empty());
            // The length 3 is given so that the NUL belongs to the set. Without it the constructor
            // would stop there and look for the two line ends only. Any of the three would break
            // the rule of one printable line.
            EXPECT_EQ(error.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << error;
            // Line numbers count from 1, so the first character is a digit other than 0. This also
            // shows that even a fault in the JSON itself is reported with its line.
            EXPECT_TRUE(!error.empty() && error[0] >= '1' && error[0] <= '9') << error;
        }
        ++checked;
    };
    // Cuts from the empty text up to all but the last byte. The whole text is left out because it
    // is not damaged.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        check(good.substr(0, cut));
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (const char c : replacements) {
            // Starts again from the good text each time, so exactly one place is changed. Where
            // the new character equals the old one, the text stays good and is read as a drawing.
            std::string damaged = good;
            damaged[at] = c;
            check(damaged);
        }
    }
    // Each byte stands for one cut and eleven replacements, so twelve checks per byte. The count
    // makes sure that the loops really ran, as the checks inside would also pass if nothing was
    // tried.
    EXPECT_EQ(checked, good.size() * (1 + sizeof replacements));
}

} // namespace
