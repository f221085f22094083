#include "sim/drawing/drawing.h"
#include "sim/drawing/text_out.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace sim {

namespace {

template <typename Int> void PutInt(TextOut& out, Int value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// JSON has no infinities: a coordinate the module computed badly shows as
// null, and the file then fails to load instead of passing for a drawing.
void PutNumber(TextOut& out, double value) {
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    // Whole values as integers, so a result file reads like the drawings people write.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        PutInt(out, static_cast<int64_t>(value));
        return;
    }
    // The JSON library's shortest round trip, as result files have always had it.
    char digits[64];
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// Plain texts as they are; anything to escape or to repair (a byte that is no
// UTF-8) as the JSON library writes it.
void PutText(TextOut& out, const std::string& text) {
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (plain) {
        out << '"' << text << '"';
    } else {
        out << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

void PutKey(TextOut& out, std::string_view key) { out << '"' << key << "\": "; }

void PutFigure(TextOut& out, const Figure& figure) {
    static constexpr std::string_view kCircle[] = {"cx", "cy", "r"};
    static constexpr std::string_view kLine[] = {"x1", "y1", "x2", "y2"};
    out << "{\"id\": ";
    PutInt(out, figure.id);
    out << ", \"type\": ";
    PutInt(out, figure.type);
    const bool circle = figure.type == 2;
    for (int i = 0; i < (circle ? 3 : 4); ++i) {
        out << ", ";
        PutKey(out, circle ? kCircle[i] : kLine[i]);
        PutNumber(out, figure.v[i]);
    }
    out << ", \"color\": ";
    PutInt(out, figure.color);
    out << ", \"linetype\": ";
    PutInt(out, figure.linetype);
    if (figure.penflag) {
        out << ", \"penflag\": ";
        PutInt(out, *figure.penflag);
    }
    out << '}';
}

// Numbers in ascending order, texts and nulls merged.
void PutAttributes(TextOut& out, const Segment& segment) {
    auto text = segment.attributes.begin();
    auto null = segment.nullAttributes.begin();
    bool first = true;
    out << '{';
    while (text != segment.attributes.end() || null != segment.nullAttributes.end()) {
        const bool takeText =
            text != segment.attributes.end() && (null == segment.nullAttributes.end() || text->first <= *null);
        const int number = takeText ? text->first : *null;
        out << (first ? "\"" : ", \"");
        PutInt(out, number);
        out << "\": ";
        if (takeText) {
            PutText(out, text->second);
            // A number given both ways is its text.
            if (null != segment.nullAttributes.end() && *null == number) {
                ++null;
            }
            ++text;
        } else {
            out << "null";
            ++null;
        }
        first = false;
    }
    out << '}';
}

void PutSegmentHead(TextOut& out, const Segment& segment) {
    out << "{\"id\": ";
    PutInt(out, segment.id);
    out << ", \"layer\": ";
    PutInt(out, segment.layer);
    if (!segment.attributes.empty() || !segment.nullAttributes.empty()) {
        out << ", \"attributes\": ";
        PutAttributes(out, segment);
    }
    if (!segment.fault.empty()) {
        out << ", \"fault\": ";
        PutText(out, segment.fault);
    }
    if (segment.created) {
        out << ", \"created\": [";
        PutInt(out, segment.created->first);
        out << ", ";
        PutInt(out, segment.created->second);
        out << ']';
    }
}

void PutHole(TextOut& out, const Hole& hole) {
    out << "{\"id\": ";
    PutInt(out, hole.id);
    out << ", \"status\": ";
    PutInt(out, hole.status);
    out << ", \"segments\": [";
    for (std::size_t i = 0; i < hole.segments.size(); ++i) {
        out << (i == 0 ? "" : ", ");
        PutInt(out, hole.segments[i]);
        out.Pass();
    }
    out << "], \"items\": [";
    for (std::size_t i = 0; i < hole.items.size(); ++i) {
        out << (i == 0 ? "{\"code\": " : ", {\"code\": ");
        PutInt(out, hole.items[i].code);
        out << ", \"diameter\": ";
        PutNumber(out, hole.items[i].diameter);
        out << '}';
        out.Pass();
    }
    out << ']';
    if (!hole.fault.empty()) {
        out << ", \"fault\": ";
        PutText(out, hole.fault);
    }
    out << '}';
}

} // namespace

// One segment or hole a line and one figure a line, with a blank after every
// colon and comma, so that result files stay easy to read and to diff.
bool WriteDrawingJson(const Drawing& drawing, const TextSink& sink) {
    TextOut out(sink);
    out << "{\n  \"segments\": [";
    bool first = true;
    for (const Segment& segment : drawing.segments) {
        out << (first ? "\n    " : ",\n    ");
        first = false;
        PutSegmentHead(out, segment);
        out << ", \"figures\": [";
        bool firstFigure = true;
        for (const Figure& figure : segment.figures) {
            out << (firstFigure ? "\n      " : ",\n      ");
            firstFigure = false;
            PutFigure(out, figure);
            out.Pass();
        }
        out << (firstFigure ? "]}" : "\n    ]}");
        out.Pass();
        if (!out.Ok()) {
            return false;
        }
    }
    out << (first ? "],\n" : "\n  ],\n");
    out << "  \"holes\": [";
    first = true;
    for (const Hole& hole : drawing.holes) {
        out << (first ? "\n    " : ",\n    ");
        first = false;
        PutHole(out, hole);
        out.Pass();
        if (!out.Ok()) {
            return false;
        }
    }
    out << (first ? "]\n}\n" : "\n  ]\n}\n");
    return out.Finish();
}

std::string WriteDrawingJson(const Drawing& drawing) {
    std::string text;
    WriteDrawingJson(drawing, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace sim
