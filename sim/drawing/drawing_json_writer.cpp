#include "sim/drawing/drawing.h"
#include "sim/drawing/text_out.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

// The shortest round trip of the JSON library, as result files have always
// had it. It is the writer's dearest step, and a hexagon's corner ends one
// line and starts the next: recent values are kept with their digits.
class DoubleDigits {
  public:
    void Put(TextOut& out, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Slot& slot = mSlots[(bits ^ bits >> 29) * 0x9e3779b97f4a7c15u >> 58];
        if (slot.size == 0 || slot.bits != bits) {
            slot.bits = bits;
            const char* end = nlohmann::detail::to_chars(slot.digits, slot.digits + sizeof slot.digits, value);
            slot.size = static_cast<unsigned char>(end - slot.digits);
        }
        char* at = out.Room(sizeof slot.digits);
        std::memcpy(at, slot.digits, sizeof slot.digits);
        out.Used(at + slot.size);
    }

  private:
    struct Slot {
        uint64_t bits = 0;
        unsigned char size = 0;
        char digits[32];
    };
    Slot mSlots[64];
};

// One segment or hole a line and one figure a line, with a blank after every
// colon and comma, so that result files stay easy to read and to diff.
class JsonWriter {
  public:
    explicit JsonWriter(const TextSink& sink) : mOut(sink) {}

    bool Write(const Drawing& drawing) {
        mOut << "{\n  \"segments\": [";
        const bool written = Lines(drawing.Segments(), "\n    ", [&](const Segment& segment) {
            SegmentHead(segment);
            mOut << ", \"figures\": [";
            Lines(segment.figures, "\n      ", [&](const Figure& figure) { PutFigure(figure); });
            mOut << "]}";
        });
        mOut << "],\n  \"holes\": [";
        if (!written || !Lines(drawing.Holes(), "\n    ", [&](const Hole& hole) { PutHole(hole); })) {
            return false;
        }
        mOut << "]\n}\n";
        return mOut.Finish();
    }

  private:
    // The items one a line at indent, the closing bracket on a line of its own
    // after any; false once the sink refused a piece.
    template <typename Items, typename Put> bool Lines(const Items& items, std::string_view indent, Put put) {
        bool first = true;
        for (const auto& item : items) {
            mOut << (first ? "" : ",") << indent;
            first = false;
            put(item);
            mOut.Pass();
            if (!mOut.Ok()) {
                return false;
            }
        }
        if (!first) {
            mOut << indent.substr(0, indent.size() - 2);
        }
        return true;
    }

    template <typename Int> void PutInt(Int value) {
        char* at = mOut.Room(24);
        mOut.Used(std::to_chars(at, at + 24, value).ptr);
    }
    template <typename Int> void PutInt(std::string_view label, Int value) {
        mOut << label;
        PutInt(value);
    }
    void PutNumber(std::string_view label, double value) {
        mOut << label;
        PutNumber(value);
    }

    // JSON has no infinities: a coordinate the module computed badly shows as
    // null, and the file then fails to load instead of passing for a drawing.
    void PutNumber(double value) {
        if (!std::isfinite(value)) {
            mOut << "null";
        } else if (value == std::trunc(value) && std::fabs(value) < 1e15) {
            // Whole values as integers, so a result file reads like the drawings people write.
            PutInt(static_cast<int64_t>(value));
        } else {
            mDigits.Put(mOut, value);
        }
    }

    // Plain texts as they are; anything to escape or to repair (a byte that is
    // no UTF-8) as the JSON library writes it.
    void PutText(const std::string& text) {
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
        if (plain) {
            mOut << '"' << text << '"';
        } else {
            mOut << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }

    void PutFigure(const Figure& figure) {
        static constexpr std::string_view kNames[2][4] = {{", \"x1\": ", ", \"y1\": ", ", \"x2\": ", ", \"y2\": "},
                                                          {", \"cx\": ", ", \"cy\": ", ", \"r\": "}};
        const bool circle = figure.type == 2;
        PutInt("{\"id\": ", figure.id);
        PutInt(", \"type\": ", figure.type);
        for (int i = 0; i < (circle ? 3 : 4); ++i) {
            PutNumber(kNames[circle][i], figure.v[i]);
        }
        PutInt(", \"color\": ", figure.color);
        PutInt(", \"linetype\": ", figure.linetype);
        if (figure.penflag) {
            PutInt(", \"penflag\": ", *figure.penflag);
        }
        mOut << '}';
    }

    // Numbers in ascending order, texts and nulls merged (a number given both
    // ways is its text).
    void PutAttributes(const Segment& segment) {
        std::string_view separator = "\"";
        const auto put = [&](int number, const std::string* text) {
            PutInt(separator, number);
            separator = ", \"";
            mOut << "\": ";
            text != nullptr ? PutText(*text) : void(mOut << "null");
        };
        auto null = segment.nullAttributes.begin();
        mOut << '{';
        for (const auto& [number, text] : segment.attributes) {
            for (; null != segment.nullAttributes.end() && *null <= number; ++null) {
                if (*null < number) {
                    put(*null, nullptr);
                }
            }
            put(number, &text);
        }
        for (; null != segment.nullAttributes.end(); ++null) {
            put(*null, nullptr);
        }
        mOut << '}';
    }

    void SegmentHead(const Segment& segment) {
        PutInt("{\"id\": ", segment.id);
        PutInt(", \"layer\": ", segment.layer);
        if (!segment.attributes.empty() || !segment.nullAttributes.empty()) {
            mOut << ", \"attributes\": ";
            PutAttributes(segment);
        }
        if (!segment.fault.empty()) {
            mOut << ", \"fault\": ";
            PutText(segment.fault);
        }
        if (segment.created) {
            PutInt(", \"created\": [", segment.created->first);
            PutInt(", ", segment.created->second);
            mOut << ']';
        }
    }

    void PutHole(const Hole& hole) {
        PutInt("{\"id\": ", hole.id);
        PutInt(", \"status\": ", hole.status);
        mOut << ", \"segments\": [";
        for (std::size_t i = 0; i < hole.segments.size(); ++i) {
            PutInt(i == 0 ? "" : ", ", hole.segments[i]);
            mOut.Pass();
        }
        mOut << "], \"items\": [";
        for (std::size_t i = 0; i < hole.items.size(); ++i) {
            PutInt(i == 0 ? "{\"code\": " : ", {\"code\": ", hole.items[i].code);
            PutNumber(", \"diameter\": ", hole.items[i].diameter);
            mOut << '}';
            mOut.Pass();
        }
        mOut << ']';
        if (!hole.fault.empty()) {
            mOut << ", \"fault\": ";
            PutText(hole.fault);
        }
        mOut << '}';
    }

    TextOut mOut;
    DoubleDigits mDigits;
};

} // namespace

bool WriteDrawingJson(const Drawing& drawing, const TextSink& sink) { return JsonWriter(sink).Write(drawing); }

std::string WriteDrawingJson(const Drawing& drawing) {
    return WholeText([&](const TextSink& sink) { return WriteDrawingJson(drawing, sink); });
}

} // namespace sim
