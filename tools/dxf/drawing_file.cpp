/*
 * Reads a drawing from JSON text into the Drawing structures and writes it back as JSON. On
 * reading, ParseDrawing walks the tree through one reader per kind of object, and these fetch
 * values through checked field helpers while passing along a path such as "holes[0].items[1]". The
 * first bad value throws a Fault with its place, which ParseDrawing turns into the error text. On
 * writing, each segment or hole becomes a small JSON object of its own, and these are joined by
 * hand.
 */
#include "drawing_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vekdxf {
namespace {

using json = nlohmann::ordered_json;

// Not derived from std::exception, so ParseDrawing needs a handler of its own for it.
struct Fault {
    std::string text;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Fault{where + ": " + what}; }

// The result refers into the parsed tree and is valid only as long as that tree lives. A missing
// field is reported against the enclosing object, a wrongly typed one by the callers under the
// field's own path.
const json& Field(const json& object, const std::string& where, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        Fail(where, std::string("field \"") + name + "\" is missing");
    }
    return *it;
}

// An empty where stands for the top level, so a root field is named "segments" and not
// ".segments".
std::string Path(const std::string& where, const char* name) { return where.empty() ? name : where + "." + name; }

int IntField(const json& object, const std::string& where, const char* name) {
    const json& v = Field(object, where, name);
    // Reading 64 bits first lets the range test see a value such as 4294967297, which a direct
    // read as int would wrap to 1. The library stores 1.0 as floating point, so that is refused
    // too.
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        Fail(Path(where, name), "must be a 32-bit integer");
    }
    return static_cast<int>(v.get<int64_t>());
}

double NumberField(const json& object, const std::string& where, const char* name) {
    const json& v = Field(object, where, name);
    // Integers pass as well: 5 is read as 5.0.
    if (!v.is_number()) {
        Fail(Path(where, name), "must be a number");
    }
    return v.get<double>();
}

const json& ArrayField(const json& object, const std::string& where, const char* name) {
    const json& v = Field(object, where, name);
    if (!v.is_array()) {
        Fail(Path(where, name), "must be an array");
    }
    return v;
}

void ExpectObject(const json& v, const std::string& where) {
    if (!v.is_object()) {
        Fail(where, "must be an object");
    }
}

Figure ReadFigure(const json& f, const std::string& where) {
    ExpectObject(f, where);
    Figure figure;
    figure.id = IntField(f, where, "id");
    figure.type = IntField(f, where, "type");
    // Any other type number is accepted and leaves the coordinates at zero, so an unknown kind of
    // figure does not stop the file from loading.
    if (figure.type == kFigureLine) {
        const char* names[4] = {"x1", "y1", "x2", "y2"};
        for (int i = 0; i < 4; ++i) {
            figure.v[i] = NumberField(f, where, names[i]);
        }
    } else if (figure.type == kFigureCircle) {
        const char* names[3] = {"cx", "cy", "r"};
        for (int i = 0; i < 3; ++i) {
            figure.v[i] = NumberField(f, where, names[i]);
        }
    }
    // Colour and line type may be absent and then count as 0, but a value that is present must be
    // a proper integer.
    figure.color = f.contains("color") ? IntField(f, where, "color") : 0;
    figure.linetype = f.contains("linetype") ? IntField(f, where, "linetype") : 0;
    return figure;
}

Segment ReadSegment(const json& s, const std::string& where) {
    ExpectObject(s, where);
    Segment segment;
    segment.id = IntField(s, where, "id");
    segment.layer = IntField(s, where, "layer");
    // The contains test has to come first: on a const object, operator[] must not be given an
    // absent key.
    if (s.contains("attributes")) {
        const json& attributes = s["attributes"];
        ExpectObject(attributes, Path(where, "attributes"));
        for (const auto& [key, value] : attributes.items()) {
            if (!value.is_string()) {
                Fail(Path(where, "attributes") + "." + key, "must be a text");
            }
            // The map sorts keys as text, so "10" comes before "2" when the attributes are written
            // out again.
            segment.attributes[key] = value.get<std::string>();
        }
    }
    const json& figures = ArrayField(s, where, "figures");
    for (size_t i = 0; i < figures.size(); ++i) {
        segment.figures.push_back(ReadFigure(figures[i], where + ".figures[" + std::to_string(i) + "]"));
    }
    return segment;
}

Hole ReadHole(const json& h, const std::string& where) {
    ExpectObject(h, where);
    Hole hole;
    hole.id = IntField(h, where, "id");
    hole.status = h.contains("status") ? IntField(h, where, "status") : 0;
    const json& segments = ArrayField(h, where, "segments");
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i].is_number_integer()) {
            Fail(where + ".segments[" + std::to_string(i) + "]", "must be a segment id");
        }
        hole.segments.push_back(segments[i].get<int>());
    }
    const json& items = ArrayField(h, where, "items");
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string at = where + ".items[" + std::to_string(i) + "]";
        ExpectObject(items[i], at);
        const json& code = Field(items[i], at, "code");
        // The parser stores non-negative integers as unsigned, so this one type test refuses both
        // -1 and 1.5.
        if (!code.is_number_unsigned() || code.get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
            Fail(at + ".code", "must be an unsigned 32-bit integer");
        }
        hole.items.push_back({static_cast<uint32_t>(code.get<uint64_t>()), NumberField(items[i], at, "diameter")});
    }
    return hole;
}

// Whole numbers as integers, as the host's own files write them.
json Number(double value) {
    // Below 1e15 the conversion to an integer is exact: 12.0 is written as 12, while 12.5 stays as
    // it is. NaN fails the first test and infinity the second, so neither reaches the cast.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return static_cast<int64_t>(value);
    }
    return value;
}

json FigureJson(const Figure& f) {
    // ordered_json keeps insertion order, so the fields appear in the file in the order they are
    // set here.
    json j = json::object();
    j["id"] = f.id;
    j["type"] = f.type;
    if (f.type == kFigureCircle) {
        j["cx"] = Number(f.v[0]);
        j["cy"] = Number(f.v[1]);
        j["r"] = Number(f.v[2]);
    } else {
        j["x1"] = Number(f.v[0]);
        j["y1"] = Number(f.v[1]);
        j["x2"] = Number(f.v[2]);
        j["y2"] = Number(f.v[3]);
    }
    j["color"] = f.color;
    j["linetype"] = f.linetype;
    return j;
}

} // namespace

std::optional<Drawing> ParseDrawing(std::string_view text, std::string& error) {
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Byte offset to line and column, as editors show them.
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON";
        return std::nullopt;
    }
    try {
        ExpectObject(root, "the drawing");
        // Filled locally and returned only once the whole tree has been read, so a fault halfway
        // never hands out a partial drawing.
        Drawing drawing;
        const json& segments = ArrayField(root, "", "segments");
        for (size_t i = 0; i < segments.size(); ++i) {
            drawing.segments.push_back(ReadSegment(segments[i], "segments[" + std::to_string(i) + "]"));
        }
        // Holes may be left out altogether, whereas the segments array is required even when
        // empty.
        if (root.contains("holes")) {
            const json& holes = ArrayField(root, "", "holes");
            for (size_t i = 0; i < holes.size(); ++i) {
                drawing.holes.push_back(ReadHole(holes[i], "holes[" + std::to_string(i) + "]"));
            }
        }
        return drawing;
    } catch (const Fault& fault) {
        error = fault.text;
    } catch (const json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

std::string DrawingToJson(const Drawing& drawing) {
    // The outer frame is assembled as text because dump would either put everything on one line or
    // spread out the nested objects as well.
    std::string out = "{\"segments\": [";
    for (size_t i = 0; i < drawing.segments.size(); ++i) {
        const Segment& s = drawing.segments[i];
        json j = json::object();
        j["id"] = s.id;
        j["layer"] = s.layer;
        j["attributes"] = json::object();
        for (const auto& [key, value] : s.attributes) {
            j["attributes"][key] = value;
        }
        j["figures"] = json::array();
        for (const Figure& f : s.figures) {
            j["figures"].push_back(FigureJson(f));
        }
        // Attribute texts may hold invalid UTF-8; the replace handler substitutes a replacement
        // character where the default one would throw.
        out += (i ? ",\n  " : "\n  ") + j.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += drawing.segments.empty() ? "],\n \"holes\": [" : "\n ],\n \"holes\": [";
    for (size_t i = 0; i < drawing.holes.size(); ++i) {
        const Hole& h = drawing.holes[i];
        json j = json::object();
        j["id"] = h.id;
        j["status"] = h.status;
        j["segments"] = h.segments;
        j["items"] = json::array();
        for (const HoleItem& item : h.items) {
            // The library takes a list of pairs that each begin with a string as an object, not as
            // nested arrays.
            j["items"].push_back({{"code", item.code}, {"diameter", Number(item.diameter)}});
        }
        j["fault"] = nullptr;
        // Holes hold only numbers and null, so the default error handling is enough here.
        out += (i ? ",\n  " : "\n  ") + j.dump();
    }
    out += drawing.holes.empty() ? "]}\n" : "\n ]}\n";
    return out;
}

} // namespace vekdxf
