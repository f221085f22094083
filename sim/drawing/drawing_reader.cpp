// The drawing file, read by rapidjson's SAX reader straight into the model:
// no tree of the document is built, and a line is counted only for the
// fault reported. rapidjson rather than nlohmann-json's sax_parse: paired in
// one process on 100,000 holes, nlohmann's pass alone took 4.7 times as
// long as rapidjson's (it makes a string of every key and number); this
// whole reader takes 1.5 times as long as the hand-made parser before it.
#include "sim/drawing/drawing.h"
#include "sim/drawing/json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace sim {

namespace json_reader {

// How a value is read, and what a value of another kind is told.
enum class Check { Id, Int, Code, Number, Coordinate, SegmentFault, HoleFault, Array, Attributes, Object };

struct Field {
    std::string_view name;
    Check check;
    Kind opens = Kind::Skipped; // what an array or object value holds
};

// An object's fields in the order their faults are reported, or an array's item.
struct Schema {
    const char* what;
    std::vector<Field> fields;
    uint32_t required = 0;
    const char* idOf = nullptr; // field 0 is an id no other of these has
};

} // namespace json_reader

namespace {

using namespace json_reader;

// Ids stay well below the 32-bit limit so that new ids can always follow them.
constexpr double kMaxId = 999999999;

const char* const kExpected[] = {"expected an id (an integer from 1 to 999999999)",
                                 "expected an integer",
                                 "expected a code from 0 to 4294967295",
                                 "expected a number",
                                 "expected a number",
                                 "expected null, \"figures\" or \"nofigures\"",
                                 "expected null, \"read\" or \"segments\"",
                                 "expected an array",
                                 "expected an object of attribute numbers and texts"};
const std::string_view kFaultNames[][2] = {{"figures", "nofigures"}, {"read", "segments"}};

enum FigureField { kId, kType, kCx, kCy, kR, kX1, kY1, kX2, kY2, kColor, kLineType, kPenFlag };
// clang-format off
const Schema kSchemas[] = {
    {"the drawing", {{"segments", Check::Array, Kind::Segments}, {"holes", Check::Array, Kind::Holes}}},
    {"a segment", {{"id", Check::Id}, {"layer", Check::Int},
        {"attributes", Check::Attributes, Kind::Attributes}, {"figures", Check::Array, Kind::Figures},
        {"fault", Check::SegmentFault}, {"created", Check::Array, Kind::Created}}, 1, "segment"},
    // A circle takes cx, cy, r; a line and any other type x1, y1, x2, y2 (only a line needs them).
    {"a figure", {{"id", Check::Id}, {"type", Check::Int}, {"cx", Check::Coordinate},
        {"cy", Check::Coordinate}, {"r", Check::Coordinate}, {"x1", Check::Coordinate}, {"y1", Check::Coordinate},
        {"x2", Check::Coordinate}, {"y2", Check::Coordinate}, {"color", Check::Int}, {"linetype", Check::Int},
        {"penflag", Check::Int}}, 0, "figure"},
    {"a hole", {{"id", Check::Id}, {"status", Check::Int}, {"segments", Check::Array, Kind::HoleSegments},
        {"items", Check::Array, Kind::Items}, {"fault", Check::HoleFault}}, 1, "hole"},
    {"a machining item", {{"code", Check::Code}, {"diameter", Check::Number}}, 3},
    {"expected an object for a segment", {{"", Check::Object, Kind::Segment}}},
    {"expected an object for a figure", {{"", Check::Object, Kind::Figure}}},
    {"", {{"", Check::Int}}},
    {"expected an object for a hole", {{"", Check::Object, Kind::Hole}}},
    {"", {{"", Check::Id}}},
    {"expected an object for a machining item", {{"", Check::Object, Kind::Item}}},
};
// clang-format on
static_assert(std::size(kSchemas) == static_cast<std::size_t>(Kind::Attributes));

constexpr uint32_t Bits(std::initializer_list<int> fields) {
    uint32_t bits = 0;
    for (const int field : fields) {
        bits |= 1u << field;
    }
    return bits;
}

class Reader final : public JsonReader {
  public:
    Reader(std::string_view text, Drawing& drawing) : JsonReader(text), mDrawing(drawing) {}

    // A file with several faults reports the one the whole document read
    // first would: a fault of the JSON before an unknown field of the
    // drawing, before one in the segments, before one in the holes, before
    // a hole naming a segment wrongly.
    bool Read(std::string& error) {
        if (!ReadJson(error)) {
            return false;
        }
        if (mDrawingFault.Set()) {
            error = ErrorAt(mDrawingFault);
            return false;
        }
        // Holes may come before the segments they name, so the names are checked last.
        for (std::size_t r = 0; r < mRefs.size() && r <= mConflict; ++r) {
            const SegmentRef& ref = mRefs[r];
            const bool missing = mDrawing.FindSegment(ref.segment) == nullptr;
            if (!missing && r != mConflict) {
                continue;
            }
            const std::string segment = std::to_string(ref.segment);
            error = ErrorAt(
                {ref.offset, "holes[" + std::to_string(ref.hole) + "].segments[" + std::to_string(ref.index) + "]",
                 missing ? "no segment has the id " + segment
                 : mConflictOwner == 0
                     ? "segment " + segment + " is listed twice"
                     : "segment " + segment + " already belongs to hole " + std::to_string(mConflictOwner)});
            return false;
        }
        return true;
    }

  private:
    struct SegmentRef {
        std::size_t offset;
        uint32_t hole;
        uint32_t index;
        int segment;
    };

    static const Fault* Refuse(Frame& frame, Fault fault) {
        frame.fault = std::move(fault);
        return &frame.fault;
    }

    // The first fault of an object by its schema's order of fields, or of an array.
    static void FieldFault(Frame& frame, Fault fault) {
        if (frame.field < frame.faultField) {
            frame.fault = std::move(fault);
            frame.faultField = frame.field;
        }
    }

    // The value as the check reads it, into out; false, with the fault in
    // the frame, when it is not what the check takes.
    bool ReadValue(Frame& frame, Check check, const Value& v, double& out) {
        static constexpr double kRanges[][2] = {{1, kMaxId}, {INT32_MIN, INT32_MAX}, {0, UINT32_MAX}};
        bool ok = v.type == Value::Number;
        out = v.number;
        if (check <= Check::Code) {
            // A fraction shows as a difference once the value is known to be in range.
            const auto [min, max] = kRanges[static_cast<int>(check)];
            ok = ok && v.number >= min && v.number <= max && std::trunc(v.number) == v.number;
        } else if (check == Check::SegmentFault || check == Check::HoleFault) {
            const auto& names = kFaultNames[check == Check::HoleFault];
            ok = v.type == Value::Null || (v.type == Value::String && (v.text == names[0] || v.text == names[1]));
            out = v.type == Value::Null ? 0 : v.text == names[0] ? 1 : 2;
        } else if (check == Check::Coordinate && ok && !(std::fabs(v.number) <= kMaxCoordinate)) {
            FieldFault(frame, Here(v.offset, "expected a number from -1e12 to 1e12"));
            return false;
        }
        if (!ok) {
            FieldFault(frame, Here(v.offset, kExpected[static_cast<int>(check)]));
        }
        return ok;
    }

    Kind Accept(const Value& v) override {
        if (mDepth == 0) {
            if (v.type != Value::Object) {
                mDrawingFault = Here(v.offset, "expected an object for the drawing");
                return Kind::Skipped;
            }
            return Kind::Top;
        }
        Frame& frame = Top();
        if (frame.kind == Kind::Attributes && !frame.fault.Set()) {
            if (v.type == Value::String) {
                mSegment.attributes[frame.field] = v.text;
            } else if (v.type == Value::Null) {
                mSegment.nullAttributes.insert(frame.field);
            } else {
                frame.fault = Here(v.offset, "expected a text or null");
            }
            return Kind::Skipped;
        }
        if (frame.schema == nullptr || (frame.array && frame.fault.Set()) || (!frame.array && frame.field < 0)) {
            return Kind::Skipped;
        }
        const Field& field = frame.schema->fields[frame.array ? 0 : frame.field];
        if (field.check >= Check::Array) {
            const Value::Type type = field.check == Check::Array ? Value::Array : Value::Object;
            if (v.type != type) {
                FieldFault(frame,
                           Here(v.offset, field.check == Check::Object ? frame.schema->what
                                                                       : kExpected[static_cast<int>(field.check)]));
                return Kind::Skipped;
            }
            return field.opens;
        }
        double value = 0;
        if (!ReadValue(frame, field.check, v, value)) {
            return Kind::Skipped;
        }
        // The items of these two lists are integers (an id, an int) by their check.
        const int number = frame.array ? static_cast<int>(value) : 0;
        if (frame.kind == Kind::Created) {
            mCreated[std::min<std::size_t>(frame.count, 2)] = number;
        } else if (frame.kind == Kind::HoleSegments) {
            mHole.segments.push_back(number);
            mRefs.push_back({v.offset, static_cast<uint32_t>(mFrames[mDepth - 3].count),
                             static_cast<uint32_t>(frame.count), number});
        } else {
            frame.values[frame.field] = value;
            frame.valueOffset[frame.field] = v.offset;
        }
        return Kind::Skipped;
    }

    // A segment or hole starts empty.
    void Open(Frame& frame) override {
        frame.schema = frame.kind < Kind::Attributes ? &kSchemas[static_cast<int>(frame.kind)] : nullptr;
        if (frame.kind == Kind::Segment) {
            mSegment = Segment{};
            if (!mFigureIds.empty()) {
                mFigureIds = {};
            }
        } else if (frame.kind == Kind::Hole) {
            mHole = Hole{};
            mHoleRefs = mRefs.size();
        }
    }

    // Files written by the host give the fields in the schema's order: the
    // one after the last is tried first.
    int FieldOf(Frame& frame, std::string_view key) override {
        if (frame.schema == nullptr || frame.array) {
            return -1;
        }
        const std::size_t count = frame.schema->fields.size();
        for (std::size_t n = 0, f = frame.next; n < count; ++n, ++f) {
            f = f == count ? 0 : f;
            const std::string_view name = frame.schema->fields[f].name;
            if (name.size() == key.size() && name[0] == key[0] &&
                std::memcmp(name.data(), key.data(), key.size()) == 0) {
                frame.next = f + 1;
                frame.name = name;
                return static_cast<int>(f);
            }
        }
        return -1;
    }

    void OnKey(Frame& frame, std::string_view key, std::size_t offset, std::size_t position) override {
        if (frame.kind == Kind::Attributes) {
            // Only the one spelling of each number, so that no two fields name
            // one attribute; a name that is no number leaves it 0.
            int number = 0;
            std::from_chars(key.data(), key.data() + key.size(), number);
            if (key != std::to_string(number) && !frame.fault.Set()) {
                frame.fault = Here(offset, "expected an attribute number as the field name");
            }
            frame.field = number;
        } else if (frame.field < 0 && frame.schema != nullptr && !frame.unknown.Set()) {
            frame.unknown = Here(offset, std::string("not a field of ") + frame.schema->what);
            frame.unknownPosition = position;
        }
    }

    void Close(Frame& frame) override {
        const Fault* fault = frame.fault.Set() ? &frame.fault : nullptr;
        const auto value = [&](int field) { return static_cast<int>(frame.values[field]); };
        if (frame.kind == Kind::Figure) {
            fault = CloseFigure(frame);
        } else if (frame.kind == Kind::Created && fault == nullptr && frame.count != 2) {
            fault = Refuse(frame, OfObject("two integers, the arguments the segment was created with"));
        } else if (frame.kind == Kind::Created && fault == nullptr) {
            mSegment.created = std::make_pair(mCreated[0], mCreated[1]);
        } else if (!frame.array && frame.schema != nullptr &&
                   (fault = Resolve(frame, ~0u, frame.schema->required)) == nullptr) {
            if (frame.kind == Kind::Segment) {
                mSegment.id = value(0);
                mSegment.layer = value(1);
                mSegment.fault = value(4) == 0 ? "" : kFaultNames[0][value(4) - 1];
                mDrawing.AddSegment(std::move(mSegment));
            } else if (frame.kind == Kind::Hole) {
                mHole.id = value(0);
                mHole.status = value(1);
                mHole.fault = value(4) == 0 ? "" : kFaultNames[1][value(4) - 1];
                AddHole();
            } else if (frame.kind == Kind::Item) {
                mHole.items.push_back({static_cast<uint32_t>(frame.values[0]), frame.values[1]});
            }
        }
        if (frame.kind == Kind::Top) {
            mDrawingFault = fault != nullptr ? *fault : Fault{};
        } else if (fault != nullptr && mDepth > 1) {
            // The fault of what ends is that of the field or item holding it.
            FieldFault(mFrames[mDepth - 2], *fault);
        }
    }

    // The fault an object reports, or nullptr: its first field of no schema
    // field, else the first of fields missing or wrong in the schema's order.
    const Fault* Resolve(Frame& frame, uint32_t fields, uint32_t required) {
        if (frame.unknown.Set()) {
            return &frame.unknown;
        }
        const Schema& schema = *frame.schema;
        for (int f = 0; f < static_cast<int>(schema.fields.size()); ++f) {
            if ((fields >> f & 1) == 0) {
                continue;
            }
            if ((required >> f & 1) != 0 && (frame.seen >> f & 1) == 0) {
                return Refuse(frame, OfObject("missing field \"" + std::string(schema.fields[f].name) + "\""));
            }
            if (f == frame.faultField) {
                return &frame.fault;
            }
            // Field 0 of these is an id, read as one.
            const int id = schema.idOf != nullptr ? static_cast<int>(frame.values[0]) : 0;
            if (f == 0 && schema.idOf != nullptr && (frame.seen & 1) != 0 && !NewId(frame.kind, id)) {
                return Refuse(frame, {frame.valueOffset[0], PathTo(mDepth - 1, true) + ".id",
                                      std::string("another ") + schema.idOf + " has the id " + std::to_string(id)});
            }
        }
        return nullptr;
    }

    // An id no other of its kind read so far has. A few figures of the
    // segment being read are compared in turn, many are looked up.
    bool NewId(Kind kind, int id) {
        if (kind != Kind::Figure) {
            return kind == Kind::Segment ? mDrawing.FindSegment(id) == nullptr : mDrawing.FindHole(id) == nullptr;
        }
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

    // The fields a figure takes depend on its type, so the type comes first.
    const Fault* CloseFigure(Frame& frame) {
        if ((frame.seen >> kType & 1) == 0) {
            return Refuse(frame, OfObject("missing field \"type\""));
        }
        if (frame.faultField == kType) {
            return &frame.fault;
        }
        Figure figure;
        figure.type = static_cast<int>(frame.values[kType]);
        const bool circle = figure.type == 2;
        const bool line = figure.type == 1;
        const uint32_t fields = circle ? Bits({kId, kType, kCx, kCy, kR, kColor, kLineType, kPenFlag})
                                       : Bits({kId, kType, kX1, kY1, kX2, kY2, kColor, kLineType, kPenFlag});
        // The first field, in the file's order, that the type does not take.
        for (int f = kCx; f <= kY2; ++f) {
            if ((frame.seen >> f & 1) != 0 && (fields >> f & 1) == 0 &&
                (!frame.unknown.Set() || frame.position[f] < frame.unknownPosition)) {
                frame.unknownPosition = frame.position[f];
                frame.unknown = {frame.keyOffset[f],
                                 PathTo(mDepth - 1, true) + "." + std::string(frame.schema->fields[f].name), "?"};
            }
        }
        if (frame.unknown.Set()) {
            frame.unknown.message = std::string("not a field of ") + (circle ? "a circle (type 2)"
                                                                      : line ? "a line (type 1)"
                                                                             : "a figure");
            return &frame.unknown;
        }
        const uint32_t required = circle ? Bits({kId, kType, kCx, kCy, kR})
                                  : line ? Bits({kId, kType, kX1, kY1, kX2, kY2})
                                         : Bits({kId, kType});
        if (const Fault* fault = Resolve(frame, fields, required)) {
            return fault;
        }
        figure.id = static_cast<int>(frame.values[kId]);
        std::copy_n(frame.values + (circle ? kCx : kX1), circle ? 3 : 4, figure.v);
        figure.color = static_cast<int>(frame.values[kColor]);
        figure.linetype = static_cast<int>(frame.values[kLineType]);
        if ((frame.seen >> kPenFlag & 1) != 0) {
            figure.penflag = static_cast<int>(frame.values[kPenFlag]);
        }
        mSegment.figures.push_back(figure);
        return nullptr;
    }

    void AddHole() {
        const std::size_t firstRef = mHoleRefs;
        if (mDrawing.AddHole(std::move(mHole)) || mConflict != SIZE_MAX) {
            return;
        }
        // The first segment of the hole that another hole holds or this one named before.
        std::unordered_set<int> named;
        for (std::size_t r = firstRef; r < mRefs.size() && mConflict == SIZE_MAX; ++r) {
            // Its holder now: a later hole may still take a segment this one named twice.
            const Hole* owner = mDrawing.FindHoleOfSegment(mRefs[r].segment);
            if (owner != nullptr || !named.insert(mRefs[r].segment).second) {
                mConflict = r;
                mConflictOwner = owner != nullptr ? owner->id : 0;
            }
        }
    }

    Drawing& mDrawing;
    Fault mDrawingFault;
    // What is being read; each kind is read one at a time.
    Segment mSegment;
    int mCreated[3] = {};
    Hole mHole;
    std::unordered_set<int> mFigureIds; // of a segment of many figures
    std::vector<SegmentRef> mRefs;
    std::size_t mHoleRefs = 0;        // where the hole being read starts in mRefs
    std::size_t mConflict = SIZE_MAX; // the first ref to a segment already in a hole
    int mConflictOwner = 0;           // that hole, 0 for the hole naming the segment twice
};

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
