// The drawing file, read by rapidjson's SAX reader straight into the model:
// no tree of the document is built, and a line is counted only for a fault.
// rapidjson rather than nlohmann-json's sax_parse: on 100,000 holes, paired
// in one process, rapidjson's reader took 0.2 us per hole and nlohmann's 1.9
// (which makes a string of every key and number), against 3 us for the load.
#include "sim/drawing/drawing.h"

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sim {

namespace {

// Deeper documents are refused rather than recursed into: no input may
// exhaust the stack.
constexpr std::size_t kMaxDepth = 64;
// Ids stay well below the 32-bit limit so that new ids can always follow them.
constexpr double kMaxId = 999999999;
// The library's own UTF-8 check costs more than the reader's, which the
// texts' other checks need anyway.
constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;

// What a container of the file holds, by where it stands.
enum class Kind {
    Skipped,
    Top,
    Segments,
    Segment,
    Attributes,
    Figures,
    Figure,
    Created,
    Holes,
    Hole,
    HoleSegments,
    Items,
    Item
};

struct Value {
    enum Type { Null, Bool, Number, String, Array, Object } type;
    std::size_t offset; // just after it (a container: after its opening mark)
    double number = 0;
    std::string_view text = {};
};

// A fault of the drawing, found where the reader stands; its line is
// counted only if it is the one reported.
struct Fault {
    std::size_t offset = 0;
    std::string path;
    std::string message;
    bool Set() const { return !message.empty(); }
};

// The fields an object may have, in the order their faults are reported.
struct Schema {
    const char* what;
    std::vector<std::string_view> names;
    uint32_t required;
};
const Schema kTop{"the drawing", {"segments", "holes"}, 0};
const Schema kSegment{"a segment", {"id", "layer", "attributes", "figures", "fault", "created"}, 1};
const Schema kHole{"a hole", {"id", "status", "segments", "items", "fault"}, 1};
const Schema kItem{"a machining item", {"code", "diameter"}, 3};
// A figure's fields by its type (which is read first): a circle takes cx,
// cy, r; a line and any other type x1, y1, x2, y2 (only a line needs them).
enum FigureField { kId, kType, kCx, kCy, kR, kX1, kY1, kX2, kY2, kColor, kLineType, kPenFlag, kFigureFields };
const Schema kFigure{
    "a figure", {"id", "type", "cx", "cy", "r", "x1", "y1", "x2", "y2", "color", "linetype", "penflag"}, 0};
constexpr uint32_t Bits(std::initializer_list<int> fields) {
    uint32_t bits = 0;
    for (const int field : fields) {
        bits |= 1u << field;
    }
    return bits;
}
constexpr uint32_t kCircleFields = Bits({kId, kType, kCx, kCy, kR, kColor, kLineType, kPenFlag});
constexpr uint32_t kLineFields = Bits({kId, kType, kX1, kY1, kX2, kY2, kColor, kLineType, kPenFlag});

// One open object or array.
struct Frame {
    Kind kind = Kind::Skipped;
    bool array = false;
    bool inValue = false; // an object's: key names the field being read
    std::size_t count = 0;
    std::size_t offset = 0;
    std::string_view name; // the field's, when the schema has it
    std::string other;     // else the file's
    std::string Key() const { return name.empty() ? other : std::string(name); }
    int field = -1; // the schema's number of the field being read, -1 for none
    std::size_t next = 0;
    uint32_t seen = 0;
    std::unordered_set<std::string> otherKeys; // those of no schema field, for the duplicate check
    Fault unknown;                             // the first field of no schema field
    Fault fault; // an object's: that of its first field in the schema's order; an array's: its first item's
    int faultField = 32;
    std::size_t keyOffset[kFigureFields] = {}; // a figure's: where each field's name came
    std::size_t position[kFigureFields] = {};  // a figure's: each field's place among them
    std::size_t unknownPosition = 0;
};

std::string Describe(std::string_view text, std::size_t offset) {
    const unsigned char c = offset < text.size() ? static_cast<unsigned char>(text[offset]) : 0;
    if (c == 0) {
        return "the end of the file";
    }
    if (c < 0x20 || c >= 0x7F) {
        return "a non-printing byte";
    }
    return std::string("'") + static_cast<char>(c) + "'";
}

// "LINE: PATH: message", one line whatever a field name from the file holds.
std::string ErrorAt(std::string_view text, const Fault& fault) {
    const auto line = 1 + std::count(text.begin(), text.begin() + std::min(fault.offset, text.size()), '\n');
    std::string out = std::to_string(line) + ": ";
    for (const char c : fault.path.empty() ? fault.message : fault.path + ": " + fault.message) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// The length of the well-formed UTF-8 character at the start, 0 for none.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(0);
    if (b0 < 0x80) {
        return 1;
    }
    const std::size_t length = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                               : b0 >= 0xE0 && b0 <= 0xEF ? 3
                               : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                          : 0;
    unsigned cp = b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    return overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? 0 : length;
}

// What the library lets through in a text and the host refuses: a byte
// that is no UTF-8, a \u0000 (the host's texts end at a NUL) or a lone low
// surrogate. The first of them in the text from its opening quote up to
// stop, or nullptr.
const char* TextFault(std::string_view text, std::size_t quote, std::size_t stop) {
    stop = std::min(stop, text.size());
    for (std::size_t i = quote + 1; i < stop && text[i] != '"';) {
        if (text[i] != '\\') {
            const std::size_t length = Utf8Length(text.substr(i));
            if (length == 0) {
                return "the text is not valid UTF-8";
            }
            i += length;
            continue;
        }
        unsigned cp = 1;
        if (i + 6 <= stop && text[i + 1] == 'u') {
            std::from_chars(text.data() + i + 2, text.data() + i + 6, cp, 16);
        }
        if (cp == 0) {
            return "a NUL character inside a text";
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return "a \\u surrogate without its pair";
        }
        i += text[i + 1] != 'u' ? 2 : cp >= 0xD800 && cp <= 0xDBFF ? 12 : 6;
    }
    return nullptr;
}

// The opening quote of the text around offset: the last quote before it
// with no backslash escaping it.
std::size_t OpeningQuote(std::string_view text, std::size_t offset) {
    while (offset > 0) {
        --offset;
        std::size_t backslashes = 0;
        while (offset > backslashes && text[offset - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        if (text[offset] == '"' && backslashes % 2 == 0) {
            break;
        }
    }
    return offset;
}

class Reader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Reader> {
  public:
    Reader(std::string_view text, Drawing& drawing) : mText(text), mStream(text.data()), mDrawing(drawing) {}

    // A file with several faults reports the one the whole document read
    // first would: a fault of the JSON before an unknown field of the
    // drawing, before one in the segments, before one in the holes, before
    // a hole naming a segment wrongly.
    bool Read(std::string& error) {
        rapidjson::Reader reader;
        const rapidjson::ParseResult result = reader.Parse<kFlags>(mStream, *this);
        if (result.IsError()) {
            error = ErrorAt(mText, JsonFault(result.Code(), result.Offset()));
            return false;
        }
        // A NUL byte ends the library's document, not the file.
        if (mStream.Tell() < mText.size()) {
            error = ErrorAt(mText, {mStream.Tell(), "", "unexpected text after the end of the document"});
            return false;
        }
        for (const Fault* fault : {&mTopFault, &mSegmentsFault, &mHolesFault}) {
            if (fault->Set()) {
                error = ErrorAt(mText, *fault);
                return false;
            }
        }
        // Holes may come before the segments they name, so the names are checked last.
        for (std::size_t r = 0; r < mRefs.size() && r <= mConflict; ++r) {
            const SegmentRef& ref = mRefs[r];
            const std::string path =
                "holes[" + std::to_string(ref.hole) + "].segments[" + std::to_string(ref.index) + "]";
            if (mDrawing.FindSegment(ref.segment) == nullptr) {
                error = ErrorAt(mText, {ref.offset, path, "no segment has the id " + std::to_string(ref.segment)});
                return false;
            }
            if (r == mConflict) {
                const Hole* owner = mDrawing.FindHoleOfSegment(ref.segment);
                error =
                    ErrorAt(mText, {ref.offset, path,
                                    "segment " + std::to_string(ref.segment) +
                                        (owner == nullptr ? " is listed twice"
                                                          : " already belongs to hole " + std::to_string(owner->id))});
                return false;
            }
        }
        return true;
    }

    bool Null() { return Scalar({Value::Null, Tell()}); }
    bool Bool(bool) { return Scalar({Value::Bool, Tell()}); }
    // Integers the library reads exactly; -0 and every other number are
    // read again from the file, so that each rounds as from_chars rounds it
    // and none beyond a double passes. (The library's full-precision mode
    // reads out of bounds on -87640590774219.538650651505627543e-349, and
    // its plain one is not exact.)
    bool Int(int value) { return value == 0 ? Exactly() : Number(value); }
    bool Uint(unsigned value) { return Number(value); }
    bool Int64(int64_t value) { return Number(static_cast<double>(value)); }
    bool Uint64(uint64_t value) { return Number(static_cast<double>(value)); }
    bool Double(double) { return Exactly(); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view view(text, length);
        return CheckText(view, true) && Scalar({Value::String, Tell(), 0, view});
    }
    bool StartObject() { return Begin(Value::Object); }
    bool StartArray() { return Begin(Value::Array); }
    bool Key(const char* text, rapidjson::SizeType length, bool);
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool EndArray(rapidjson::SizeType) { return End(); }

  private:
    struct SegmentRef {
        std::size_t offset;
        uint32_t hole;
        uint32_t index;
        int segment;
    };

    std::size_t Tell() const { return mStream.Tell(); }
    Frame& Top() { return mFrames[mDepth - 1]; }

    // Through the open containers; into: with the item or field being read
    // in the innermost one.
    std::string PathTo(std::size_t depth, bool into) const {
        std::string path;
        for (std::size_t d = 0; d < depth; ++d) {
            const Frame& frame = mFrames[d];
            if (frame.array && (into || d + 1 < depth)) {
                path += "[" + std::to_string(frame.count) + "]";
            } else if (!frame.array && frame.inValue) {
                path += (path.empty() ? "" : ".") + frame.Key();
            }
        }
        return path;
    }
    Fault Here(std::size_t offset, std::string message) const {
        return {offset, PathTo(mDepth, true), std::move(message)};
    }
    Fault Here(const Value& value, std::string message) const { return Here(value.offset, std::move(message)); }
    // Of the object whose frame is at depth - 1: the object itself.
    Fault OfObject(std::size_t depth, std::string message) const {
        return {mFrames[depth - 1].offset, PathTo(depth - 1, true), std::move(message)};
    }

    bool JsonError(std::size_t offset, std::string path, std::string message) {
        mJsonFault = {offset, std::move(path), std::move(message)};
        return false;
    }

    bool Number(double value) { return Scalar({Value::Number, Tell(), value}); }
    bool Exactly() {
        // The stream stands at the number's start or just after it.
        std::size_t start = std::min(Tell(), mText.size());
        while (start > 0 && std::strchr("0123456789+-.eE", mText[start - 1]) != nullptr && mText[start - 1] != 0) {
            --start;
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(mText.data() + start, mText.data() + mText.size(), value);
        if (ec != std::errc()) {
            return JsonError(start, PathTo(mDepth, true), "number out of range");
        }
        return Number(value);
    }

    // A decoded text that is no valid UTF-8, or holds a NUL or a surrogate,
    // had a fault in the file: the first one there is named.
    bool CheckText(std::string_view text, bool value) {
        if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) {
            return true;
        }
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t length = text[i] == 0 ? 0 : Utf8Length(text.substr(i));
            if (length == 0) {
                // The stream stands at the text's opening quote or just after its closing one.
                std::size_t quote = std::min(Tell(), mText.size() - 1);
                quote = mText[quote] == '"' ? quote : OpeningQuote(mText, quote - 1);
                const char* fault = TextFault(mText, quote, mText.size());
                return JsonError(Tell(), PathTo(mDepth, value),
                                 fault != nullptr ? fault : "the text is not valid UTF-8");
            }
            i += length;
        }
        return true;
    }

    // The first fault of an object by the schema's order of its fields.
    static void FieldFault(Frame& frame, Fault fault) {
        if (frame.field < frame.faultField) {
            frame.fault = std::move(fault);
            frame.faultField = frame.field;
        }
    }
    void FailField(const Value& value, std::string message) { FieldFault(Top(), Here(value, std::move(message))); }

    bool ReadInteger(const Value& v, double min, double max, const char* what, double& out) {
        // A fraction shows as a difference once the value is known to be in range.
        if (v.type != Value::Number || !(v.number >= min && v.number <= max) ||
            static_cast<double>(static_cast<int64_t>(v.number)) != v.number) {
            FailField(v, std::string("expected ") + what);
            return false;
        }
        out = v.number;
        return true;
    }
    template <typename T> bool ReadInt(const Value& v, T& out) {
        double value = 0;
        if (!ReadInteger(v, INT32_MIN, INT32_MAX, "an integer", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }
    bool ReadId(const Value& v, int& out) {
        double value = 0;
        if (!ReadInteger(v, 1, kMaxId, "an id (an integer from 1 to 999999999)", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }
    bool ReadNumber(const Value& v, double& out) {
        if (v.type != Value::Number) {
            FailField(v, "expected a number");
            return false;
        }
        out = v.number;
        return true;
    }
    void FaultName(const Value& v, const char* first, const char* second, std::string& out) {
        if (v.type == Value::Null) {
            out.clear();
        } else if (v.type == Value::String && (v.text == first || v.text == second)) {
            out = v.text;
        } else {
            FailField(v, std::string("expected null, \"") + first + "\" or \"" + second + "\"");
        }
    }
    // A container where a value of another kind belongs is skipped.
    static Kind Container(const Value& v, Value::Type type, Kind kind) { return v.type == type ? kind : Kind::Skipped; }
    Kind Expect(const Value& v, Value::Type type, Kind kind, const char* what) {
        if (v.type != type) {
            FailField(v, std::string("expected ") + what);
        }
        return Container(v, type, kind);
    }

    // A value, or the opening of a container (whose kind it returns), where the reader stands.
    Kind Accept(const Value& v) {
        if (mDepth == 0) {
            if (v.type != Value::Object) {
                mTopFault = Here(v, "expected an object for the drawing");
            }
            return Container(v, Value::Object, Kind::Top);
        }
        Frame& frame = Top();
        switch (frame.kind) {
        case Kind::Skipped:
            return Kind::Skipped;
        case Kind::Top: {
            if (frame.field < 0) {
                return Kind::Skipped;
            }
            Fault& fault = frame.field == 0 ? mSegmentsFault : mHolesFault;
            if (v.type != Value::Array && !fault.Set()) {
                fault = Here(v, "expected an array");
            }
            return Container(v, Value::Array, frame.field == 0 ? Kind::Segments : Kind::Holes);
        }
        case Kind::Segments:
        case Kind::Holes:
            return AcceptListItem(frame, v);
        case Kind::Segment:
            return AcceptSegmentField(frame.field, v);
        case Kind::Attributes:
            if (!frame.fault.Set()) {
                if (v.type == Value::String) {
                    mSegment.attributes[frame.field] = v.text;
                } else if (v.type == Value::Null) {
                    mSegment.nullAttributes.insert(frame.field);
                } else {
                    frame.fault = Here(v, "expected a text or null");
                }
            }
            return Kind::Skipped;
        case Kind::Figures:
            return AcceptItemObject(frame, v, Kind::Figure, "expected an object for a figure");
        case Kind::Figure:
            return AcceptFigureField(frame.field, v);
        case Kind::Created:
            if (!frame.fault.Set()) {
                ReadInt(v, mCreated[std::min<std::size_t>(frame.count, 2)]);
            }
            return Kind::Skipped;
        case Kind::Hole:
            return AcceptHoleField(frame.field, v);
        case Kind::HoleSegments: {
            int id = 0;
            if (!frame.fault.Set() && ReadId(v, id)) {
                mHole.segments.push_back(id);
                mRefs.push_back({v.offset, static_cast<uint32_t>(mFrames[mDepth - 3].count),
                                 static_cast<uint32_t>(frame.count), id});
            }
            return Kind::Skipped;
        }
        case Kind::Items:
            return AcceptItemObject(frame, v, Kind::Item, "expected an object for a machining item");
        case Kind::Item:
            if (frame.field == 0) {
                double code = 0;
                if (ReadInteger(v, 0, UINT32_MAX, "a code from 0 to 4294967295", code)) {
                    mItem.code = static_cast<uint32_t>(code);
                }
            } else if (frame.field == 1) {
                ReadNumber(v, mItem.diameter);
            }
            return Kind::Skipped;
        }
        return Kind::Skipped;
    }

    Kind AcceptListItem(Frame& frame, const Value& v) {
        const bool segments = frame.kind == Kind::Segments;
        Fault& fault = segments ? mSegmentsFault : mHolesFault;
        // Once the drawing has a fault that comes first, the rest is only read as JSON.
        if (mTopFault.Set() || mSegmentsFault.Set() || fault.Set()) {
            return Kind::Skipped;
        }
        if (v.type != Value::Object) {
            fault = Here(v, segments ? "expected an object for a segment" : "expected an object for a hole");
            return Kind::Skipped;
        }
        if (segments) {
            mSegment = Segment{};
            if (!mFigureIds.empty()) {
                mFigureIds = {};
            }
            return Kind::Segment;
        }
        mHole = Hole{};
        mHoleRefs = mRefs.size();
        return Kind::Hole;
    }

    Kind AcceptItemObject(Frame& frame, const Value& v, Kind kind, const char* what) {
        if (frame.fault.Set()) {
            return Kind::Skipped;
        }
        if (v.type != Value::Object) {
            FailField(v, what);
            return Kind::Skipped;
        }
        mFigure = Figure{};
        std::fill(std::begin(mCoordinates), std::end(mCoordinates), 0.0);
        mItem = HoleItem{};
        return kind;
    }

    Kind AcceptSegmentField(int field, const Value& v) {
        switch (field) {
        case 0:
            if (ReadId(v, mSegment.id) && mDrawing.FindSegment(mSegment.id) != nullptr) {
                FailField(v, "another segment has the id " + std::to_string(mSegment.id));
            }
            break;
        case 1:
            ReadInt(v, mSegment.layer);
            break;
        case 2:
            return Expect(v, Value::Object, Kind::Attributes, "an object of attribute numbers and texts");
        case 3:
            return Expect(v, Value::Array, Kind::Figures, "an array");
        case 4:
            FaultName(v, "figures", "nofigures", mSegment.fault);
            break;
        case 5:
            return Expect(v, Value::Array, Kind::Created, "an array");
        }
        return Kind::Skipped;
    }

    Kind AcceptFigureField(int field, const Value& v) {
        if (field == kId) {
            ReadId(v, mFigure.id);
            mIdOffset = v.offset;
        } else if (field == kType) {
            ReadInt(v, mFigure.type);
        } else if (field >= kCx && field <= kY2) {
            if (ReadNumber(v, mCoordinates[field - kCx]) && !(std::fabs(mCoordinates[field - kCx]) <= kMaxCoordinate)) {
                FailField(v, "expected a number from -1e12 to 1e12");
            }
        } else if (field == kColor) {
            ReadInt(v, mFigure.color);
        } else if (field == kLineType) {
            ReadInt(v, mFigure.linetype);
        } else if (field == kPenFlag) {
            int flag = 0;
            if (ReadInt(v, flag)) {
                mFigure.penflag = flag;
            }
        }
        return Kind::Skipped;
    }

    Kind AcceptHoleField(int field, const Value& v) {
        switch (field) {
        case 0:
            if (ReadId(v, mHole.id) && mDrawing.FindHole(mHole.id) != nullptr) {
                FailField(v, "another hole has the id " + std::to_string(mHole.id));
            }
            break;
        case 1:
            ReadInt(v, mHole.status);
            break;
        case 2:
            return Expect(v, Value::Array, Kind::HoleSegments, "an array");
        case 3:
            return Expect(v, Value::Array, Kind::Items, "an array");
        case 4:
            FaultName(v, "read", "segments", mHole.fault);
            break;
        }
        return Kind::Skipped;
    }

    bool Scalar(const Value& v) {
        Accept(v);
        Done();
        return true;
    }

    // A value read: the next one is another field or item.
    void Done() {
        if (mDepth == 0) {
            return;
        }
        Frame& frame = Top();
        if (frame.array) {
            ++frame.count;
        } else {
            frame.inValue = false;
            frame.field = -1;
        }
    }

    bool Begin(Value::Type type) {
        const Value v{type, Tell()};
        if (mDepth >= kMaxDepth) {
            return JsonError(v.offset, PathTo(mDepth, true), "nested too deeply");
        }
        const Kind kind = Accept(v);
        if (mFrames.size() == mDepth) {
            mFrames.emplace_back();
        }
        Frame& frame = mFrames[mDepth++];
        frame.kind = kind;
        frame.array = type == Value::Array;
        frame.inValue = false;
        frame.count = 0;
        frame.offset = v.offset;
        frame.field = -1;
        frame.next = 0;
        frame.seen = 0;
        if (!frame.otherKeys.empty()) {
            frame.otherKeys = {};
        }
        frame.unknown.message.clear();
        frame.fault.message.clear();
        frame.faultField = 32;
        return true;
    }

    bool End() {
        Frame& frame = Top();
        Frame& parent = mFrames[mDepth > 1 ? mDepth - 2 : 0];
        switch (frame.kind) {
        case Kind::Segment:
            if (const Fault* fault = Resolve(frame, kSegment, ~0u, kSegment.required)) {
                mSegmentsFault = *fault;
            } else {
                mDrawing.AddSegment(std::move(mSegment));
            }
            break;
        case Kind::Figure:
            if (const Fault* fault = EndFigure(frame)) {
                FieldFault(parent, *fault);
            }
            break;
        case Kind::Item:
            if (const Fault* fault = Resolve(frame, kItem, ~0u, kItem.required)) {
                FieldFault(parent, *fault);
            } else {
                mHole.items.push_back(mItem);
            }
            break;
        case Kind::Hole:
            EndHole(frame);
            break;
        case Kind::Created:
            if (!frame.fault.Set() && frame.count != 2) {
                frame.fault = OfObject(mDepth, "two integers, the arguments the segment was created with");
            } else if (!frame.fault.Set()) {
                mSegment.created = std::make_pair(mCreated[0], mCreated[1]);
            }
            [[fallthrough]];
        case Kind::Attributes:
        case Kind::Figures:
        case Kind::HoleSegments:
        case Kind::Items:
            // The first item that failed is the fault of the field holding them.
            if (frame.fault.Set()) {
                FieldFault(parent, std::move(frame.fault));
            }
            break;
        default:
            break;
        }
        --mDepth;
        Done();
        return true;
    }

    // The fault an object reports, or nullptr: its first field of no
    // schema field, else the first field missing or wrong in the schema's order.
    const Fault* Resolve(Frame& frame, const Schema& schema, uint32_t fields, uint32_t required) {
        if (frame.unknown.Set()) {
            return &frame.unknown;
        }
        if (frame.faultField == 32 && (required & ~frame.seen) == 0) {
            return nullptr;
        }
        for (int f = 0; f < static_cast<int>(schema.names.size()); ++f) {
            if ((fields >> f & 1) == 0) {
                continue;
            }
            if ((required >> f & 1) != 0 && (frame.seen >> f & 1) == 0) {
                frame.fault = OfObject(mDepth, "missing field \"" + std::string(schema.names[f]) + "\"");
                return &frame.fault;
            }
            if (f == frame.faultField) {
                return &frame.fault;
            }
        }
        return nullptr;
    }

    // The coordinates a figure takes depend on its type, so the type comes
    // first; the figure, when read whole, goes to its segment.
    const Fault* EndFigure(Frame& frame) {
        if ((frame.seen >> kType & 1) == 0) {
            frame.fault = OfObject(mDepth, "missing field \"type\"");
            return &frame.fault;
        }
        if (frame.faultField == kType) {
            return &frame.fault;
        }
        const bool circle = mFigure.type == 2;
        const bool line = mFigure.type == 1;
        const uint32_t fields = circle ? kCircleFields : kLineFields;
        // The first field, in the file's order, that the type does not take.
        for (int f = kCx; f <= kY2; ++f) {
            if ((frame.seen >> f & 1) != 0 && (fields >> f & 1) == 0 &&
                (!frame.unknown.Set() || frame.position[f] < frame.unknownPosition)) {
                frame.unknownPosition = frame.position[f];
                frame.unknown = {frame.keyOffset[f], PathTo(mDepth - 1, true) + "." + std::string(kFigure.names[f]),
                                 "?"};
            }
        }
        if (frame.unknown.Set()) {
            frame.unknown.message = std::string("not a field of ") + (circle ? "a circle (type 2)"
                                                                      : line ? "a line (type 1)"
                                                                             : "a figure");
            return &frame.unknown;
        }
        if ((frame.seen & 1) != 0 && frame.faultField > kId && !NewFigureId(mFigure.id)) {
            frame.field = kId;
            FieldFault(frame, {mIdOffset, PathTo(mDepth - 1, true) + ".id",
                               "another figure has the id " + std::to_string(mFigure.id)});
        }
        const uint32_t required = circle ? Bits({kId, kType, kCx, kCy, kR})
                                  : line ? Bits({kId, kType, kX1, kY1, kX2, kY2})
                                         : Bits({kId, kType});
        if (const Fault* fault = Resolve(frame, kFigure, fields, required)) {
            return fault;
        }
        const std::size_t first = circle ? kCx - kCx : kX1 - kCx;
        std::copy(mCoordinates + first, mCoordinates + first + (circle ? 3 : 4), mFigure.v);
        mSegment.figures.push_back(mFigure);
        return nullptr;
    }

    // An id no figure read so far has: few figures of the segment are
    // compared in turn, many are looked up.
    bool NewFigureId(int id) {
        const std::vector<Figure>& figures = mSegment.figures;
        if (mDrawing.FindFigure(id) != nullptr) {
            return false;
        }
        if (figures.size() < 16) {
            return std::none_of(figures.begin(), figures.end(), [id](const Figure& f) { return f.id == id; });
        }
        if (mFigureIds.empty()) {
            for (const Figure& figure : figures) {
                mFigureIds.insert(figure.id);
            }
        }
        return mFigureIds.insert(id).second;
    }

    void EndHole(Frame& frame) {
        if (const Fault* fault = Resolve(frame, kHole, ~0u, kHole.required)) {
            mHolesFault = *fault;
            return;
        }
        const std::size_t firstRef = mHoleRefs;
        if (mDrawing.AddHole(std::move(mHole)) || mConflict != SIZE_MAX) {
            return;
        }
        // The first segment of the hole that another hole holds or this one named before.
        std::unordered_set<int> named;
        for (std::size_t r = firstRef; r < mRefs.size(); ++r) {
            if (mDrawing.FindHoleOfSegment(mRefs[r].segment) != nullptr || !named.insert(mRefs[r].segment).second) {
                mConflict = r;
                return;
            }
        }
    }

    // A fault rapidjson found, in the reader's words, where it found it.
    Fault JsonFault(rapidjson::ParseErrorCode code, std::size_t offset) {
        using namespace rapidjson;
        if (code == kParseErrorTermination) {
            return mJsonFault;
        }
        const auto found = [&](const char* expected, bool into) {
            return Fault{offset, PathTo(mDepth, into), std::string(expected) + ", found " + Describe(mText, offset)};
        };
        const auto byte = [&](std::size_t at) { return at < mText.size() ? static_cast<unsigned char>(mText[at]) : 0; };
        // A number's last digit followed by a letter, digit or point.
        const bool malformed =
            offset > 0 && std::isdigit(byte(offset - 1)) && (std::isalnum(byte(offset)) || byte(offset) == '.');
        if (malformed &&
            (code == kParseErrorDocumentRootNotSingular || code == kParseErrorObjectMissCommaOrCurlyBracket ||
             code == kParseErrorArrayMissCommaOrSquareBracket)) {
            std::string path = PathTo(mDepth, false);
            if (mDepth > 0) {
                const Frame& frame = mFrames[mDepth - 1];
                path += frame.array ? "[" + std::to_string(frame.count - 1) + "]"
                                    : (path.empty() ? "" : ".") + frame.Key();
            }
            return {offset, path, "malformed number"};
        }
        switch (code) {
        case kParseErrorDocumentEmpty:
            return offset >= mText.size() ? Fault{offset, "", "the file holds no JSON value"}
                                          : found("expected a value", false);
        case kParseErrorDocumentRootNotSingular:
            return {offset, "", "unexpected text after the end of the document"};
        case kParseErrorValueInvalid: {
            // The library stops inside a misspelt word; the reader names its start.
            std::size_t start = offset;
            while (start > 0 && std::isalpha(byte(start - 1))) {
                --start;
            }
            if (start > 0 && mText[start - 1] == '-') {
                return {offset, PathTo(mDepth, true), "expected digits in a number"};
            }
            offset = start;
            return found("expected a value", true);
        }
        case kParseErrorObjectMissName:
            return found("expected a field name in quotes", false);
        case kParseErrorObjectMissColon:
            return found("expected ':' after the field name", false);
        case kParseErrorObjectMissCommaOrCurlyBracket:
            return found("expected ',' or '}' after a field", false);
        case kParseErrorArrayMissCommaOrSquareBracket:
            return found("expected ',' or ']' after an item", false);
        case kParseErrorNumberTooBig:
            return {offset, PathTo(mDepth, true), "number out of range"};
        case kParseErrorNumberMissFraction:
            return {offset, PathTo(mDepth, true), "expected digits after the decimal point"};
        case kParseErrorNumberMissExponent:
            return {offset, PathTo(mDepth, true), "expected digits in the exponent"};
        default:
            return InText(code, offset);
        }
    }

    // A fault the library found in a text, after any it let through before it.
    Fault InText(rapidjson::ParseErrorCode code, std::size_t offset) {
        using namespace rapidjson;
        const char* message = TextFault(mText, OpeningQuote(mText, offset), offset);
        const unsigned char at = offset < mText.size() ? static_cast<unsigned char>(mText[offset]) : 0;
        const unsigned char next = offset + 1 < mText.size() ? static_cast<unsigned char>(mText[offset + 1]) : 0;
        if (message != nullptr) {
        } else if (code == kParseErrorStringUnicodeEscapeInvalidHex) {
            // A bad second half of a pair is the pair's fault.
            unsigned cp = 0;
            const char* hex = mText.data() + offset + 2;
            const bool whole = offset + 6 <= mText.size() && std::from_chars(hex, hex + 4, cp, 16).ptr == hex + 4;
            const bool high = whole && cp >= 0xD800 && cp <= 0xDBFF;
            message = high ? "a \\u surrogate without its pair" : "expected four hex digits after \\u";
        } else if (code == kParseErrorStringUnicodeSurrogateInvalid) {
            message = "a \\u surrogate without its pair";
        } else if (code == kParseErrorStringMissQuotationMark && offset >= mText.size()) {
            message = "the text has no closing quote";
        } else if (at == '\\') {
            if (next <= ' ' || next >= 0x7F) {
                message = "a backslash without an escape after it";
            } else {
                return {offset, PathTo(mDepth, true), std::string("unknown escape \\") + static_cast<char>(next)};
            }
        } else {
            message = at == '\n' ? "the text has no closing quote on its line" : "a control character inside a text";
        }
        return {offset, PathTo(mDepth, true), message};
    }

    std::string_view mText;
    rapidjson::StringStream mStream;
    Drawing& mDrawing;
    std::vector<Frame> mFrames;
    std::size_t mDepth = 0;
    Fault mJsonFault;
    Fault mTopFault;
    Fault mSegmentsFault;
    Fault mHolesFault;
    // What is being read, one of each at most.
    Segment mSegment;
    Figure mFigure;
    double mCoordinates[kY2 - kCx + 1] = {};
    std::size_t mIdOffset = 0;
    int mCreated[3] = {};
    Hole mHole;
    HoleItem mItem;
    std::unordered_set<int> mFigureIds; // of a segment of many figures
    std::vector<SegmentRef> mRefs;
    std::size_t mHoleRefs = 0;        // where the hole being read starts in mRefs
    std::size_t mConflict = SIZE_MAX; // the first ref to a segment already in a hole
};

bool Reader::Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view key(text, length);
    Frame& frame = Top();
    const Schema* schema = frame.kind == Kind::Top       ? &kTop
                           : frame.kind == Kind::Segment ? &kSegment
                           : frame.kind == Kind::Figure  ? &kFigure
                           : frame.kind == Kind::Hole    ? &kHole
                           : frame.kind == Kind::Item    ? &kItem
                                                         : nullptr;
    frame.field = -1;
    frame.name = {};
    if (schema != nullptr) {
        // Files written by the host give the fields in the schema's order:
        // the one after the last is tried first.
        const std::size_t count = schema->names.size();
        for (std::size_t n = 0; n < count && frame.field < 0; ++n) {
            const std::size_t f = (frame.next + n) % count;
            const std::string_view name = schema->names[f];
            if (name.size() == key.size() && name[0] == key[0] &&
                std::memcmp(name.data(), key.data(), key.size()) == 0) {
                frame.field = static_cast<int>(f);
                frame.next = f + 1;
                frame.name = name;
            }
        }
    }
    if (frame.field < 0) {
        if (!CheckText(key, false)) {
            return false;
        }
        frame.other.assign(key);
    }
    frame.inValue = true;
    const std::size_t offset = Tell();
    const std::size_t position = frame.count++;
    const bool repeated =
        frame.field >= 0 ? (frame.seen >> frame.field & 1) != 0 : !frame.otherKeys.emplace(key).second;
    if (repeated) {
        return JsonError(offset, PathTo(mDepth, true), "the field is given twice");
    }
    if (frame.field >= 0) {
        frame.seen |= 1u << frame.field;
        if (frame.kind == Kind::Figure) {
            frame.keyOffset[frame.field] = offset;
            frame.position[frame.field] = position;
            mIdOffset = frame.field == kId ? offset : mIdOffset;
        }
        return true;
    }
    if (frame.kind == Kind::Attributes) {
        int number = 0;
        const auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
        // Only the one spelling of each number, so that no two fields name one attribute.
        if (ec != std::errc() || ptr != key.data() + key.size() || key != std::to_string(number)) {
            if (!frame.fault.Set()) {
                frame.fault = Here(offset, "expected an attribute number as the field name");
            }
        }
        frame.field = number;
    } else if (frame.kind == Kind::Top) {
        if (!mTopFault.Set()) {
            mTopFault = Here(offset, "not a field of the drawing");
        }
    } else if (schema != nullptr && !frame.unknown.Set()) {
        frame.unknown = Here(offset, std::string("not a field of ") + schema->what);
        frame.unknownPosition = position;
    }
    return true;
}

} // namespace

std::optional<Drawing> ParseDrawing(const std::string& json, std::string& error) {
    std::string_view text = json;
    // A UTF-8 byte order mark is what some editors put first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::optional<Drawing> drawing(std::in_place);
    if (!Reader(text, *drawing).Read(error)) {
        return std::nullopt;
    }
    error.clear();
    return drawing;
}

} // namespace sim
