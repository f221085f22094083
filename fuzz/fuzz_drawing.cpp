// The harness's drawing-file reader on arbitrary bytes. What it accepts must
// be valid JSON to nlohmann-json, hold what the model holds field for field,
// and write out and read back to the same file.
#include "sim/drawing/drawing.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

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

// The number of the field, fallback when it is absent; false when it is no number.
bool NumberOf(const json& object, const char* key, double fallback, double& out) {
    const auto found = object.find(key);
    if (found == object.end()) {
        out = fallback;
        return true;
    }
    out = found->is_number() ? found->get<double>() : 0;
    return found->is_number();
}

bool SameNumber(const json& object, const char* key, double fallback, double modelValue) {
    double value = 0;
    return NumberOf(object, key, fallback, value) && value == modelValue;
}

// An array field (an empty one when absent), as long as the model's list.
const json* ArrayOf(const json& object, const char* key, std::size_t size) {
    static const json kEmpty = json::array();
    const auto found = object.find(key);
    const json* array = found == object.end() ? &kEmpty : &*found;
    return array->is_array() && array->size() == size ? array : nullptr;
}

bool SameFault(const json& object, const std::string& modelFault) {
    const auto found = object.find("fault");
    if (found == object.end() || found->is_null()) {
        return modelFault.empty();
    }
    return found->is_string() && found->get<std::string>() == modelFault && !modelFault.empty();
}

bool SameFigure(const json& j, const sim::Figure& figure) {
    const bool circle = figure.type == 2;
    if (!j.is_object() || !SameNumber(j, "id", 0, figure.id) || !SameNumber(j, "type", 0, figure.type)) {
        return false;
    }
    static const char* const kCircle[] = {"cx", "cy", "r"};
    static const char* const kLine[] = {"x1", "y1", "x2", "y2"};
    for (int c = 0; c < 4; ++c) {
        const char* name = circle ? (c < 3 ? kCircle[c] : nullptr) : kLine[c];
        if (name == nullptr ? figure.v[c] != 0 : !SameNumber(j, name, 0, figure.v[c])) {
            return false;
        }
    }
    const bool coordinatesKnown =
        circle ? OnlyKeys(j, {"id", "type", "cx", "cy", "r", "color", "linetype", "penflag"})
               : OnlyKeys(j, {"id", "type", "x1", "y1", "x2", "y2", "color", "linetype", "penflag"});
    if (!coordinatesKnown || !SameNumber(j, "color", 0, figure.color) ||
        !SameNumber(j, "linetype", 0, figure.linetype)) {
        return false;
    }
    if (!j.contains("penflag")) {
        return !figure.penflag.has_value();
    }
    return figure.penflag.has_value() && SameNumber(j, "penflag", 0, *figure.penflag);
}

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
        if (key.empty() || *end != '\0' || number < INT32_MIN || number > INT32_MAX) {
            return false;
        }
        const int n = static_cast<int>(number);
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
    const json* figures = ArrayOf(j, "figures", segment.figures.size());
    if (figures == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < segment.figures.size(); ++i) {
        if (!SameFigure((*figures)[i], segment.figures[i])) {
            return false;
        }
    }
    if (!j.contains("created")) {
        return !segment.created.has_value();
    }
    const json* created = ArrayOf(j, "created", 2);
    return created != nullptr && segment.created.has_value() && (*created)[0].is_number() &&
           (*created)[1].is_number() && (*created)[0].get<double>() == segment.created->first &&
           (*created)[1].get<double>() == segment.created->second;
}

bool SameHole(const json& j, const sim::Hole& hole) {
    if (!j.is_object() || !OnlyKeys(j, {"id", "status", "segments", "items", "fault"}) ||
        !SameNumber(j, "id", 0, hole.id) || !SameNumber(j, "status", 0, hole.status) || !SameFault(j, hole.fault)) {
        return false;
    }
    const json* segments = ArrayOf(j, "segments", hole.segments.size());
    const json* items = ArrayOf(j, "items", hole.items.size());
    if (segments == nullptr || items == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < hole.segments.size(); ++i) {
        if (!(*segments)[i].is_number() || (*segments)[i].get<double>() != hole.segments[i]) {
            return false;
        }
    }
    for (std::size_t i = 0; i < hole.items.size(); ++i) {
        const json& item = (*items)[i];
        if (!item.is_object() || !OnlyKeys(item, {"code", "diameter"}) || !item.contains("diameter") ||
            !SameNumber(item, "code", -1, hole.items[i].code) ||
            !SameNumber(item, "diameter", 0, hole.items[i].diameter)) {
            return false;
        }
    }
    return true;
}

// The drawing as nlohmann-json reads the same file.
bool SameDrawing(const json& doc, const sim::Drawing& drawing) {
    if (!doc.is_object() || !OnlyKeys(doc, {"segments", "holes"})) {
        return false;
    }
    const json* segments = ArrayOf(doc, "segments", drawing.segments.size());
    const json* holes = ArrayOf(doc, "holes", drawing.holes.size());
    if (segments == nullptr || holes == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < drawing.segments.size(); ++i) {
        if (!SameSegment((*segments)[i], drawing.segments[i])) {
            return false;
        }
    }
    for (std::size_t i = 0; i < drawing.holes.size(); ++i) {
        if (!SameHole((*holes)[i], drawing.holes[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto drawing = sim::ParseDrawing(text, error);
    if (!drawing) {
        Require(!error.empty());
        return 0;
    }
    const json doc = json::parse(text, nullptr, false);
    Require(!doc.is_discarded());
    Require(SameDrawing(doc, *drawing));
    const std::string written = sim::WriteDrawingJson(*drawing);
    std::string again;
    const auto reread = sim::ParseDrawing(written, again);
    Require(reread.has_value());
    Require(sim::WriteDrawingJson(*reread) == written);
    (void)sim::WriteDrawingSvg(*drawing, &*drawing);
    return 0;
}
