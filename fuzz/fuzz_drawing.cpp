// The harness's drawing-file reader on arbitrary bytes. What it accepts must
// be valid JSON to nlohmann-json, hold what the model holds field for field,
// write out and read back to the same file, and draw as a picture of finite
// numbers.
#include "sim/drawing/drawing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

// Traps rather than asserts, so a failed check stops the fuzzer in builds with NDEBUG too.
void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Every key of the object is one of these.
bool OnlyKeys(const json& object, std::initializer_list<std::string_view> names) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (std::string_view name : names) {
            known = known || key == name;
        }
        if (!known) {
            return false;
        }
    }
    return true;
}

// The type test comes first because get<double>() throws on a text or an object. The comparison is
// exact, so the reader must arrive at the very double nlohmann-json does.
bool SameValue(const json& value, double modelValue) { return value.is_number() && value.get<double>() == modelValue; }

// The number of the field; fallback stands for it when it is absent.
bool SameNumber(const json& object, const char* key, double fallback, double modelValue) {
    const auto found = object.find(key);
    return found == object.end() ? fallback == modelValue : SameValue(*found, modelValue);
}

// An array field (an empty one when absent), item for item as the model's list.
template <typename List, typename Same>
bool SameList(const json& object, const char* key, const List& list, const Same& same) {
    // Static, so that the reference below can bind to either array without a copy and stays valid
    // through the loop.
    static const json kEmpty = json::array();
    const auto found = object.find(key);
    const json& array = found == object.end() ? kEmpty : *found;
    // Equal sizes are checked before the loop, which keeps array[i++] in range and catches items
    // the reader dropped or added.
    if (!array.is_array() || array.size() != list.size()) {
        return false;
    }
    std::size_t i = 0;
    for (const auto& item : list) {
        if (!same(array[i++], item)) {
            return false;
        }
    }
    return true;
}

// An absent or null fault must be empty in the model. A fault given as "" matches nothing, so a
// reader that accepted one would trap.
bool SameFault(const json& object, const std::string& modelFault) {
    const auto found = object.find("fault");
    if (found == object.end() || found->is_null()) {
        return modelFault.empty();
    }
    return found->is_string() && found->get<std::string>() == modelFault && !modelFault.empty();
}

// Type 2 is compared as a circle and every other type, an absent one included, by line endpoints.
bool SameFigure(const json& j, const sim::Figure& figure) {
    const bool circle = figure.type == 2;
    if (!j.is_object() || !SameNumber(j, "id", 0, figure.id) || !SameNumber(j, "type", 0, figure.type)) {
        return false;
    }
    static const char* const kCircle[] = {"cx", "cy", "r"};
    static const char* const kLine[] = {"x1", "y1", "x2", "y2"};
    for (int c = 0; c < 4; ++c) {
        const char* name = circle ? (c < 3 ? kCircle[c] : nullptr) : kLine[c];
        // A circle has three named numbers, so its fourth slot must have stayed 0. For example, c
        // = 3 gives a null name for a circle but "y2" for a line.
        if (name == nullptr ? figure.v[c] != 0 : !SameNumber(j, name, 0, figure.v[c])) {
            return false;
        }
    }
    // The allowed keys depend on the type: a circle that also carries "x1" fails here, so the
    // reader has to refuse coordinates of the other shape.
    const bool coordinatesKnown =
        circle ? OnlyKeys(j, {"id", "type", "cx", "cy", "r", "color", "linetype", "penflag"})
               : OnlyKeys(j, {"id", "type", "x1", "y1", "x2", "y2", "color", "linetype", "penflag"});
    if (!coordinatesKnown || !SameNumber(j, "color", 0, figure.color) ||
        !SameNumber(j, "linetype", 0, figure.linetype)) {
        return false;
    }
    // Absence is kept apart from 0: a file without penflag needs an empty optional, and one with
    // "penflag": 0 needs an optional holding 0.
    if (!j.contains("penflag")) {
        return !figure.penflag.has_value();
    }
    return figure.penflag.has_value() && SameNumber(j, "penflag", 0, *figure.penflag);
}

// Compares the file's one object with the model's two containers: text values live in attributes,
// null values in nullAttributes. The sizes must add up first, so an entry the model holds beyond
// the file's is noticed.
bool SameAttributes(const json& j, const sim::Segment& segment) {
    const auto found = j.find("attributes");
    if (found == j.end()) {
        return segment.attributes.empty() && segment.nullAttributes.empty();
    }
    if (!found->is_object() || found->size() != segment.attributes.size() + segment.nullAttributes.size()) {
        return false;
    }
    for (const auto& [key, value] : found->items()) {
        char* end = nullptr;
        const long long number = std::strtoll(key.c_str(), &end, 10);
        // The key must be a whole number that fits an int. strtoll saturates on longer digit
        // strings, and the saturated value falls outside the int range too, so the cast below
        // cannot truncate.
        if (key.empty() || *end != '\0' || number < INT32_MIN || number > INT32_MAX) {
            return false;
        }
        const int n = static_cast<int>(number);
        // A null value must be listed once in nullAttributes. Any other value must be a text equal
        // to the one stored under that number; contains is tested before at, which would throw on
        // a missing key.
        if (value.is_null() ? segment.nullAttributes.count(n) != 1
                            : !value.is_string() || !segment.attributes.contains(n) ||
                                  segment.attributes.at(n) != value.get<std::string>()) {
            return false;
        }
    }
    return true;
}

bool SameSegment(const json& j, const sim::Segment& segment) {
    if (!j.is_object() || !OnlyKeys(j, {"id", "layer", "attributes", "figures", "fault", "created"}) ||
        !SameNumber(j, "id", 0, segment.id) || !SameNumber(j, "layer", 0, segment.layer) ||
        !SameAttributes(j, segment) || !SameFault(j, segment.fault)) {
        return false;
    }
    if (!SameList(j, "figures", segment.figures, SameFigure)) {
        return false;
    }
    // Absent and present are kept apart, as with penflag. A present field must be an array of
    // exactly two numbers, compared in order by turning the model's pair into an array for
    // SameList.
    if (!j.contains("created")) {
        return !segment.created.has_value();
    }
    return segment.created.has_value() &&
           SameList(j, "created", std::array{segment.created->first, segment.created->second}, SameValue);
}

// The diameter is required, so its fallback of 0 is never used, whereas an item without a code
// must have -1 in the model.
bool SameItem(const json& j, const sim::HoleItem& item) {
    return j.is_object() && OnlyKeys(j, {"code", "diameter"}) && j.contains("diameter") &&
           SameNumber(j, "code", -1, item.code) && SameNumber(j, "diameter", 0, item.diameter);
}

bool SameHole(const json& j, const sim::Hole& hole) {
    if (!j.is_object() || !OnlyKeys(j, {"id", "status", "segments", "items", "fault"}) ||
        !SameNumber(j, "id", 0, hole.id) || !SameNumber(j, "status", 0, hole.status) || !SameFault(j, hole.fault)) {
        return false;
    }
    return SameList(j, "segments", hole.segments, SameValue) && SameList(j, "items", hole.items, SameItem);
}

// The drawing as nlohmann-json reads the same file.
bool SameDrawing(const json& doc, const sim::Drawing& drawing) {
    return doc.is_object() && OnlyKeys(doc, {"segments", "holes"}) &&
           SameList(doc, "segments", drawing.Segments(), SameSegment) &&
           SameList(doc, "holes", drawing.Holes(), SameHole);
}

} // namespace

// Checks run from cheap to derived: the verdict, the model against nlohmann-json's reading, the
// round trip, then the picture. Later steps dereference the parsed drawing, so a refused input
// returns early, once it is known to carry a message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto drawing = sim::ParseDrawing(text, error);
    if (!drawing) {
        Require(!error.empty());
        return 0;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // turns into a trap.
    const json doc = json::parse(text, nullptr, false);
    Require(!doc.is_discarded());
    Require(SameDrawing(doc, *drawing));
    const std::string written = sim::WriteDrawingJson(*drawing);
    std::string again;
    const auto reread = sim::ParseDrawing(written, again);
    Require(reread.has_value());
    // The two written texts are compared rather than the models, so anything the writer leaves out
    // goes unnoticed here. The first text need not equal the input, whose spacing or field order
    // may differ.
    Require(sim::WriteDrawingJson(*reread) == written);
    // Every coordinate is within the bound: no picture holds a number that is not one.
    const std::string svg = sim::WriteDrawingSvg(*drawing, &*drawing);
    // A NaN or infinity printed as a number would show up as "nan" or "inf", so searching the
    // whole text covers every coordinate without parsing the SVG.
    Require(svg.find("nan") == std::string::npos && svg.find("inf") == std::string::npos);
    return 0;
}
