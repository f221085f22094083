#include "sim/drawing/drawing.h"
#include "sim/drawing/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

// Shortest text that reads back to the same double; JSON has no infinities,
// so a coordinate the module computed badly shows as null (and fails to load).
std::string Number(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    if (value == 0.0) {
        return "0";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FigureJson(const Figure& figure) {
    std::string out = "{\"id\": " + std::to_string(figure.id) + ", \"type\": " + std::to_string(figure.type);
    if (figure.type == 2) {
        out +=
            ", \"cx\": " + Number(figure.v[0]) + ", \"cy\": " + Number(figure.v[1]) + ", \"r\": " + Number(figure.v[2]);
    } else {
        out += ", \"x1\": " + Number(figure.v[0]) + ", \"y1\": " + Number(figure.v[1]) +
               ", \"x2\": " + Number(figure.v[2]) + ", \"y2\": " + Number(figure.v[3]);
    }
    out += ", \"color\": " + std::to_string(figure.color) + ", \"linetype\": " + std::to_string(figure.linetype);
    if (figure.penflag) {
        out += ", \"penflag\": " + std::to_string(*figure.penflag);
    }
    out += "}";
    return out;
}

std::string AttributesJson(const Segment& segment) {
    // Numbers in ascending order, texts and nulls merged.
    std::map<int, std::string> all;
    for (const auto& [number, text] : segment.attributes) {
        all[number] = json::Quoted(text);
    }
    for (const int number : segment.nullAttributes) {
        all.emplace(number, "null");
    }
    std::string out = "{";
    for (const auto& [number, value] : all) {
        if (out.size() > 1) {
            out += ", ";
        }
        out += '"';
        out += std::to_string(number);
        out += "\": ";
        out += value;
    }
    return out + "}";
}

} // namespace

std::string WriteDrawingJson(const Drawing& drawing) {
    std::string out = "{\n  \"segments\": [";
    for (size_t s = 0; s < drawing.segments.size(); ++s) {
        const Segment& segment = drawing.segments[s];
        out += s == 0 ? "\n" : ",\n";
        out += "    {\"id\": " + std::to_string(segment.id) + ", \"layer\": " + std::to_string(segment.layer);
        if (!segment.attributes.empty() || !segment.nullAttributes.empty()) {
            out += ", \"attributes\": " + AttributesJson(segment);
        }
        if (!segment.fault.empty()) {
            out += ", \"fault\": " + json::Quoted(segment.fault);
        }
        if (segment.created) {
            out += ", \"created\": [" + std::to_string(segment.created->first) + ", " +
                   std::to_string(segment.created->second) + "]";
        }
        out += ", \"figures\": [";
        for (size_t f = 0; f < segment.figures.size(); ++f) {
            out += f == 0 ? "\n      " : ",\n      ";
            out += FigureJson(segment.figures[f]);
        }
        out += segment.figures.empty() ? "]}" : "\n    ]}";
    }
    out += drawing.segments.empty() ? "],\n" : "\n  ],\n";
    out += "  \"holes\": [";
    for (size_t h = 0; h < drawing.holes.size(); ++h) {
        const Hole& hole = drawing.holes[h];
        out += h == 0 ? "\n" : ",\n";
        out += "    {\"id\": " + std::to_string(hole.id) + ", \"status\": " + std::to_string(hole.status) +
               ", \"segments\": [";
        for (size_t i = 0; i < hole.segments.size(); ++i) {
            out += (i == 0 ? "" : ", ") + std::to_string(hole.segments[i]);
        }
        out += "], \"items\": [";
        for (size_t i = 0; i < hole.items.size(); ++i) {
            out += (i == 0 ? "{\"code\": " : ", {\"code\": ") + std::to_string(hole.items[i].code) +
                   ", \"diameter\": " + Number(hole.items[i].diameter) + "}";
        }
        out += "]";
        if (!hole.fault.empty()) {
            out += ", \"fault\": " + json::Quoted(hole.fault);
        }
        out += "}";
    }
    out += drawing.holes.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace sim
