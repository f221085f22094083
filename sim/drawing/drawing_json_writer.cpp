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
        bool first = true;
        for (const Segment& segment : drawing.Segments()) {
            if (!first) {
                mOut << ',';
            }
            mOut << "\n    ";
            first = false;
            SegmentHead(segment);
            mOut << ", \"figures\": [";
            bool firstFigure = true;
            for (const Figure& figure : segment.figures) {
                if (!firstFigure) {
                    mOut << ',';
                }
                mOut << "\n      ";
                firstFigure = false;
                PutFigure(figure);
                mOut.Pass();
            }
            if (!firstFigure) {
                mOut << "\n    ";
            }
            mOut << "]}";
            mOut.Pass();
            if (!mOut.Ok()) {
                return false;
            }
        }
        if (!first) {
            mOut << "\n  ";
        }
        mOut << "],\n";
        mOut << "  \"holes\": [";
        first = true;
        for (const Hole& hole : drawing.Holes()) {
            if (!first) {
                mOut << ',';
            }
            mOut << "\n    ";
            first = false;
            PutHole(hole);
            mOut.Pass();
            if (!mOut.Ok()) {
                return false;
            }
        }
        if (!first) {
            mOut << "\n  ";
        }
        mOut << "]\n}\n";
        return mOut.Finish();
    }

  private:
    template <typename Int> void PutInt(Int value) {
        char* at = mOut.Room(24);
        mOut.Used(std::to_chars(at, at + 24, value).ptr);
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
        mOut << "{\"id\": ";
        PutInt(figure.id);
        mOut << ", \"type\": ";
        PutInt(figure.type);
        if (figure.type == 2) {
            mOut << ", \"cx\": ";
            PutNumber(figure.v[0]);
            mOut << ", \"cy\": ";
            PutNumber(figure.v[1]);
            mOut << ", \"r\": ";
            PutNumber(figure.v[2]);
        } else {
            mOut << ", \"x1\": ";
            PutNumber(figure.v[0]);
            mOut << ", \"y1\": ";
            PutNumber(figure.v[1]);
            mOut << ", \"x2\": ";
            PutNumber(figure.v[2]);
            mOut << ", \"y2\": ";
            PutNumber(figure.v[3]);
        }
        mOut << ", \"color\": ";
        PutInt(figure.color);
        mOut << ", \"linetype\": ";
        PutInt(figure.linetype);
        if (figure.penflag) {
            mOut << ", \"penflag\": ";
            PutInt(*figure.penflag);
        }
        mOut << '}';
    }

    // Numbers in ascending order, texts and nulls merged (a number given both
    // ways is its text).
    void PutAttributes(const Segment& segment) {
        auto text = segment.attributes.begin();
        auto null = segment.nullAttributes.begin();
        bool first = true;
        mOut << '{';
        while (text != segment.attributes.end() || null != segment.nullAttributes.end()) {
            const bool takeText =
                text != segment.attributes.end() && (null == segment.nullAttributes.end() || text->first <= *null);
            const int number = takeText ? text->first : *null;
            if (!first) {
                mOut << ", ";
            }
            mOut << '"';
            first = false;
            PutInt(number);
            mOut << "\": ";
            if (takeText) {
                PutText(text->second);
                if (null != segment.nullAttributes.end() && *null == number) {
                    ++null;
                }
                ++text;
            } else {
                mOut << "null";
                ++null;
            }
        }
        mOut << '}';
    }

    void SegmentHead(const Segment& segment) {
        mOut << "{\"id\": ";
        PutInt(segment.id);
        mOut << ", \"layer\": ";
        PutInt(segment.layer);
        if (!segment.attributes.empty() || !segment.nullAttributes.empty()) {
            mOut << ", \"attributes\": ";
            PutAttributes(segment);
        }
        if (!segment.fault.empty()) {
            mOut << ", \"fault\": ";
            PutText(segment.fault);
        }
        if (segment.created) {
            mOut << ", \"created\": [";
            PutInt(segment.created->first);
            mOut << ", ";
            PutInt(segment.created->second);
            mOut << ']';
        }
    }

    void PutHole(const Hole& hole) {
        mOut << "{\"id\": ";
        PutInt(hole.id);
        mOut << ", \"status\": ";
        PutInt(hole.status);
        mOut << ", \"segments\": [";
        for (std::size_t i = 0; i < hole.segments.size(); ++i) {
            if (i != 0) {
                mOut << ", ";
            }
            PutInt(hole.segments[i]);
            mOut.Pass();
        }
        mOut << "], \"items\": [";
        for (std::size_t i = 0; i < hole.items.size(); ++i) {
            if (i != 0) {
                mOut << ", ";
            }
            mOut << "{\"code\": ";
            PutInt(hole.items[i].code);
            mOut << ", \"diameter\": ";
            PutNumber(hole.items[i].diameter);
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
    std::string text;
    WriteDrawingJson(drawing, [&](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace sim
