#include "sim/drawing/drawing.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace sim {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no infinities: a coordinate the module computed badly shows as
// null, and the file then fails to load instead of passing for a drawing.
Json Number(double value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // Whole values as integers, so a result file reads like the drawings people write.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return static_cast<int64_t>(value);
    }
    return value;
}

Json FigureJson(const Figure& figure) {
    Json out = {{"id", figure.id}, {"type", figure.type}};
    static constexpr const char* kCircle[] = {"cx", "cy", "r"};
    static constexpr const char* kLine[] = {"x1", "y1", "x2", "y2"};
    if (figure.type == 2) {
        for (int i = 0; i < 3; ++i) {
            out[kCircle[i]] = Number(figure.v[i]);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            out[kLine[i]] = Number(figure.v[i]);
        }
    }
    out["color"] = figure.color;
    out["linetype"] = figure.linetype;
    if (figure.penflag) {
        out["penflag"] = *figure.penflag;
    }
    return out;
}

Json AttributesJson(const Segment& segment) {
    // Numbers in ascending order, texts and nulls merged.
    std::map<int, Json> all;
    for (const auto& [number, text] : segment.attributes) {
        all[number] = text;
    }
    for (const int number : segment.nullAttributes) {
        all.emplace(number, nullptr);
    }
    Json out = Json::object();
    for (auto& [number, value] : all) {
        out[std::to_string(number)] = std::move(value);
    }
    return out;
}

// One object on one line, with a blank after every colon and comma so that
// result files stay easy to read and to diff.
std::string Dump(const Json& value) {
    const std::string compact = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(compact.size() + compact.size() / 4);
    bool inString = false;
    for (size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        out += c;
        if (inString) {
            if (c == '\\') {
                out += compact[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ':' || c == ',') {
            out += ' ';
        }
    }
    return out;
}

} // namespace

// One segment or hole a line and one figure a line: the JSON values are the
// library's, the layout is ours.
std::string WriteDrawingJson(const Drawing& drawing) {
    std::string out = "{\n  \"segments\": [";
    bool first = true;
    for (const Segment& segment : drawing.Segments()) {
        Json head = {{"id", segment.id}, {"layer", segment.layer}};
        if (!segment.attributes.empty() || !segment.nullAttributes.empty()) {
            head["attributes"] = AttributesJson(segment);
        }
        if (!segment.fault.empty()) {
            head["fault"] = segment.fault;
        }
        if (segment.created) {
            head["created"] = {segment.created->first, segment.created->second};
        }
        std::string line = Dump(head);
        line.pop_back(); // the figures close the object
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += line + ", \"figures\": [";
        for (size_t f = 0; f < segment.figures.size(); ++f) {
            out += f == 0 ? "\n      " : ",\n      ";
            out += Dump(FigureJson(segment.figures[f]));
        }
        out += segment.figures.empty() ? "]}" : "\n    ]}";
    }
    out += drawing.Segments().empty() ? "],\n" : "\n  ],\n";
    out += "  \"holes\": [";
    for (size_t h = 0; h < drawing.Holes().size(); ++h) {
        const Hole& hole = drawing.Holes()[h];
        Json items = Json::array();
        for (const HoleItem& item : hole.items) {
            items.push_back({{"code", item.code}, {"diameter", Number(item.diameter)}});
        }
        Json line = {{"id", hole.id}, {"status", hole.status}, {"segments", hole.segments}, {"items", items}};
        if (!hole.fault.empty()) {
            line["fault"] = hole.fault;
        }
        out += h == 0 ? "\n    " : ",\n    ";
        out += Dump(line);
    }
    out += drawing.Holes().empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace sim
