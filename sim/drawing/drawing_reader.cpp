#include "sim/drawing/drawing.h"
#include "sim/drawing/json.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sim {

namespace {

using json::FieldOf;
using json::ItemOf;
using json::Kind;
using json::Path;
using json::Value;

// Ids stay well below the 32-bit limit so that new ids can always follow them.
constexpr double kMaxId = 999999999;

// A callable kept in place: the field readers are made for every object of
// the file, and none of them may cost an allocation.
template <typename Signature> class InlineFunction;
template <typename Result, typename... Args> class InlineFunction<Result(Args...)> {
  public:
    template <typename Function>
    InlineFunction(Function function) // NOLINT(google-explicit-constructor): built from lambdas in place
    {
        static_assert(sizeof(Function) <= sizeof(mStorage) && alignof(Function) <= alignof(std::max_align_t));
        static_assert(std::is_trivially_copyable_v<Function> && std::is_trivially_destructible_v<Function>);
        ::new (static_cast<void*>(mStorage)) Function(function);
        mCall = [](const void* storage, Args... args) -> Result {
            return (*static_cast<const Function*>(storage))(std::forward<Args>(args)...);
        };
    }
    Result operator()(Args... args) const { return mCall(mStorage, std::forward<Args>(args)...); }

  private:
    alignas(std::max_align_t) unsigned char mStorage[32];
    Result (*mCall)(const void*, Args...);
};

struct FieldReader {
    std::string_view name;
    bool required;
    InlineFunction<bool(const Value&, const Path&)> read;
};

// Ids seen so far: a bit each while they are about as dense as the host
// hands them out, a hash set for the ones far above.
class IdSet {
  public:
    // False when the id is in already.
    bool Insert(int id) {
        const auto bit = static_cast<std::size_t>(id);
        if (!mSparse.empty() && mSparse.count(id) != 0) {
            return false;
        }
        if (id >= 0 && bit < std::max(mBits.size(), 64 * mCount + 65536)) {
            if (bit >= mBits.size()) {
                mBits.resize(std::max(bit + 1, mBits.size() * 2), false);
            }
            if (mBits[bit]) {
                return false;
            }
            mBits[bit] = true;
        } else if (!mSparse.insert(id).second) {
            return false;
        }
        ++mCount;
        return true;
    }

  private:
    std::vector<bool> mBits;
    std::unordered_set<int> mSparse;
    std::size_t mCount = 0;
};

// Streamed: every segment and every hole is turned into the drawing as soon
// as it is parsed and its parse dropped. A file with several faults reports
// the one the whole document read first would: a fault of the JSON before
// an unknown field of the drawing, before one in the segments, before one
// in the holes, before a hole naming a segment wrongly.
class Reader final : public json::TopLevelHandler {
  public:
    std::string error;

    explicit Reader(Drawing& drawing) : mDrawing(drawing) {}

    // After the parse: the first fault in that order, or the holes' segment lists.
    bool Finish() {
        for (std::string* fault : {&mTopError, &mSegmentsError, &mHolesError}) {
            if (!fault->empty()) {
                error = std::move(*fault);
                return false;
            }
        }
        return CheckSegmentRefs();
    }

    void OnTop(Value&& top) override { mTopError = json::ErrorAt(top.line, "", "expected an object for the drawing"); }

    bool OnField(const std::string& key, int line) override {
        if (key != "segments" && key != "holes") {
            if (mTopError.empty()) {
                mTopError = json::ErrorAt(line, key, "not a field of the drawing");
            }
            return false;
        }
        return true;
    }

    void OnItem(const std::string& key, std::size_t index, const Value& item) override {
        const Path top{};
        const Path list = FieldOf(top, key);
        if (!mTopError.empty() || !mSegmentsError.empty()) {
            return;
        }
        if (key == "segments") {
            if (!ReadInto(mDrawing.segments, [&](Segment& s) { return ReadSegment(item, ItemOf(list, index), s); })) {
                mSegmentsError = std::move(error);
            }
        } else if (mHolesError.empty()) {
            mHoleIndex = index;
            if (!ReadInto(mDrawing.holes, [&](Hole& h) { return ReadHole(item, ItemOf(list, index), h); })) {
                mHolesError = std::move(error);
            }
        }
    }

    void OnValue(const std::string& key, Value&& value) override {
        if (key != "segments" && key != "holes") {
            return;
        }
        const Path top{};
        std::string& fault = key == "segments" ? mSegmentsError : mHolesError;
        if (fault.empty() && !Expect(value, FieldOf(top, key), Kind::Array, "an array")) {
            fault = std::move(error);
        }
    }

  private:
    struct SegmentRef {
        int line;
        uint32_t holeIndex;
        uint32_t itemIndex;
        int segment;
        int hole;
    };

    // Holes may come before the segments they name, so they are checked last.
    bool CheckSegmentRefs() {
        const Drawing& drawing = mDrawing;
        // Slot of a segment -> the first hole naming it (hole ids are never 0).
        std::vector<int> holeOfSlot(drawing.segments.size(), 0);
        for (const SegmentRef& ref : mSegmentRefs) {
            const Path top{};
            const Path holes = FieldOf(top, "holes");
            const Path hole = ItemOf(holes, ref.holeIndex);
            const Path list = FieldOf(hole, "segments");
            const Path path = ItemOf(list, ref.itemIndex);
            const Segment* segment = drawing.FindSegment(ref.segment);
            if (segment == nullptr) {
                return Fail(ref.line, path, "no segment has the id " + std::to_string(ref.segment));
            }
            int& owner = holeOfSlot[static_cast<std::size_t>(segment - &*drawing.segments.begin())];
            if (owner != 0) {
                return Fail(ref.line, path,
                            owner == ref.hole ? "segment " + std::to_string(ref.segment) + " is listed twice"
                                              : "segment " + std::to_string(ref.segment) + " already belongs to hole " +
                                                    std::to_string(owner));
            }
            owner = ref.hole;
        }
        return true;
    }

    [[gnu::noinline, gnu::cold]] bool Fail(int line, const Path& path, const std::string& message) {
        error = json::ErrorAt(line, path.Text(), message);
        return false;
    }

    // Out of line: the checks that call it stay small enough to inline.
    [[gnu::noinline, gnu::cold]] bool FailExpected(const Value& v, const Path& path, const char* what) {
        return Fail(v.line, path, std::string("expected ") + what);
    }

    bool Expect(const Value& v, const Path& path, Kind kind, const char* what) {
        return v.kind == kind || FailExpected(v, path, what);
    }

    // Each field of the object matched to one of the names, in found (nullptr
    // for a name no field has); a field none of them names is a fault.
    bool MatchFields(const Value& v, const Path& path, const char* what, const std::string_view* names,
                     std::size_t count, const json::Field** found) {
        // Files written by the host give the fields in the names' order: the
        // name after the last match is tried first.
        std::size_t next = 0;
        for (const json::Field& field : v.fields) {
            std::size_t r = next;
            if (r >= count || !json::SameKey(field.key, names[r])) {
                r = 0;
                while (r < count && !json::SameKey(field.key, names[r])) {
                    ++r;
                }
                if (r == count) {
                    return NotAField(field, path, what);
                }
            }
            found[r] = &field;
            next = r + 1;
        }
        return true;
    }

    [[gnu::noinline, gnu::cold]] bool NotAField(const json::Field& field, const Path& path, const char* what) {
        return Fail(field.line, FieldOf(path, field.key), std::string("not a field of ") + what);
    }

    [[gnu::noinline, gnu::cold]] bool Missing(const Value& v, const Path& path, std::string_view name) {
        return Fail(v.line, path, "missing field \"" + std::string(name) + "\"");
    }

    bool ReadObject(const Value& v, const Path& path, const char* what, std::initializer_list<FieldReader> readers) {
        if (v.kind != Kind::Object) {
            return Fail(v.line, path, std::string("expected an object for ") + what);
        }
        // Each field matched to its reader once; every object of the file comes through here.
        constexpr std::size_t kMaxReaders = 12;
        assert(readers.size() <= kMaxReaders);
        std::string_view names[kMaxReaders];
        std::size_t count = 0;
        for (const FieldReader& reader : readers) {
            names[count++] = reader.name;
        }
        const json::Field* found[kMaxReaders] = {};
        if (!MatchFields(v, path, what, names, count, found)) {
            return false;
        }
        std::size_t r = 0;
        for (const FieldReader& reader : readers) {
            const json::Field* field = found[r++];
            if (field == nullptr) {
                if (reader.required) {
                    return Missing(v, path, reader.name);
                }
                continue;
            }
            if (!reader.read(field->value, FieldOf(path, reader.name))) {
                return false;
            }
        }
        return true;
    }

    template <typename ReadItem> bool ReadArray(const Value& v, const Path& path, const ReadItem& readItem) {
        if (!Expect(v, path, Kind::Array, "an array")) {
            return false;
        }
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (!readItem(v.items[i], ItemOf(path, i))) {
                return false;
            }
        }
        return true;
    }

    // One element read into list, kept only when read whole.
    template <typename List, typename ReadOne> static bool ReadInto(List& list, const ReadOne& readOne) {
        typename List::value_type one;
        if (!readOne(one)) {
            return false;
        }
        list.push_back(std::move(one));
        return true;
    }

    // An array, each item read by readOne into a new element of list.
    template <typename List, typename Element>
    bool ReadList(const Value& v, const Path& path, List& list,
                  bool (Reader::*readOne)(const Value&, const Path&, Element&)) {
        list.reserve(v.items.size());
        return ReadArray(v, path, [&](const Value& item, const Path& ip) {
            return ReadInto(list, [&](Element& one) { return (this->*readOne)(item, ip, one); });
        });
    }

    bool Integer(const Value& v, const Path& path, double min, double max, const char* what, int64_t& out) {
        // In range first: then the cast is defined, and a fraction shows as a difference.
        if (v.kind != Kind::Number || !(v.number >= min && v.number <= max) ||
            static_cast<double>(static_cast<int64_t>(v.number)) != v.number) {
            return FailExpected(v, path, what);
        }
        out = static_cast<int64_t>(v.number);
        return true;
    }

    bool Int(const Value& v, const Path& path, int& out) {
        int64_t value = 0;
        if (!Integer(v, path, INT32_MIN, INT32_MAX, "an integer", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

    bool Id(const Value& v, const Path& path, int& out) {
        int64_t value = 0;
        if (!Integer(v, path, 1, kMaxId, "an id (an integer from 1 to 999999999)", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

    // An id no other item of its kind has.
    bool NewId(const Value& v, const Path& path, IdSet& ids, const char* kind, int& out) {
        if (!Id(v, path, out)) {
            return false;
        }
        if (!ids.Insert(out)) {
            return Fail(v.line, path, std::string("another ") + kind + " has the id " + std::to_string(out));
        }
        return true;
    }

    bool Number(const Value& v, const Path& path, double& out) {
        if (!Expect(v, path, Kind::Number, "a number")) {
            return false;
        }
        out = v.number;
        return true;
    }

    bool Fault(const Value& v, const Path& path, const char* first, const char* second, std::string& out) {
        if (v.kind == Kind::Null) {
            out.clear();
            return true;
        }
        if (v.kind == Kind::String && (v.text == first || v.text == second)) {
            out = v.text;
            return true;
        }
        return Fail(v.line, path, std::string("expected null, \"") + first + "\" or \"" + second + "\"");
    }

    bool ReadAttributes(const Value& v, const Path& path, Segment& segment) {
        if (!Expect(v, path, Kind::Object, "an object of attribute numbers and texts")) {
            return false;
        }
        for (const json::Field& field : v.fields) {
            const Path fieldPath = FieldOf(path, field.key);
            int number = 0;
            const char* first = field.key.data();
            const char* last = first + field.key.size();
            const auto [ptr, ec] = std::from_chars(first, last, number);
            // Only the one spelling of each number, so that no two fields name one attribute.
            if (ec != std::errc() || ptr != last || field.key != std::to_string(number)) {
                return Fail(field.line, fieldPath, "expected an attribute number as the field name");
            }
            if (field.value.kind == Kind::Null) {
                segment.nullAttributes.insert(number);
            } else if (field.value.kind == Kind::String) {
                segment.attributes[number] = field.value.text;
            } else {
                return Fail(field.value.line, fieldPath, "expected a text or null");
            }
        }
        return true;
    }

    bool ReadFigure(const Value& v, const Path& path, Figure& figure) {
        if (!Expect(v, path, Kind::Object, "an object for a figure")) {
            return false;
        }
        // The coordinates a figure takes depend on its type, so the type comes first.
        int type = 0;
        const json::Field* typeField = nullptr;
        for (const json::Field& field : v.fields) {
            if (json::SameKey(field.key, "type")) {
                typeField = &field; // keys are unique: the first is the one
                break;
            }
        }
        if (typeField == nullptr) {
            return Fail(v.line, path, "missing field \"type\"");
        }
        if (!Int(typeField->value, FieldOf(path, "type"), type)) {
            return false;
        }
        // Three of these in every hole: read field by field, in the order
        // and with the faults ReadObject would give.
        static constexpr std::string_view kCircleFields[] = {"id", "type",  "cx",       "cy",
                                                             "r",  "color", "linetype", "penflag"};
        static constexpr std::string_view kLineFields[] = {"id", "type",  "x1",       "y1",     "x2",
                                                           "y2", "color", "linetype", "penflag"};
        const bool circle = type == kCircleType;
        const bool line = type == kLineType;
        const std::string_view* names = circle ? kCircleFields : kLineFields;
        const std::size_t count = circle ? std::size(kCircleFields) : std::size(kLineFields);
        const std::size_t coordinates = circle ? 3 : 4;
        const json::Field* found[std::size(kLineFields)] = {};
        if (!MatchFields(v, path,
                         circle ? "a circle (type 2)"
                         : line ? "a line (type 1)"
                                : "a figure",
                         names, count, found)) {
            return false;
        }
        figure.type = type;
        const json::Field* const idField = found[0];
        if (idField == nullptr) {
            return Missing(v, path, names[0]);
        }
        if (!NewId(idField->value, FieldOf(path, names[0]), mFigureIds, "figure", figure.id)) {
            return false;
        }
        int ignoredType = 0;
        if (found[1] == nullptr) {
            return Missing(v, path, names[1]);
        }
        if (!Int(found[1]->value, FieldOf(path, names[1]), ignoredType)) {
            return false;
        }
        for (std::size_t c = 0; c < coordinates; ++c) {
            const json::Field* const field = found[2 + c];
            if (field == nullptr) {
                if (circle || line) {
                    return Missing(v, path, names[2 + c]);
                }
                continue;
            }
            if (!Number(field->value, FieldOf(path, names[2 + c]), figure.v[c])) {
                return false;
            }
        }
        const std::size_t color = 2 + coordinates;
        if (found[color] != nullptr && !Int(found[color]->value, FieldOf(path, names[color]), figure.color)) {
            return false;
        }
        if (found[color + 1] != nullptr &&
            !Int(found[color + 1]->value, FieldOf(path, names[color + 1]), figure.linetype)) {
            return false;
        }
        if (found[color + 2] != nullptr) {
            int flag = 0;
            if (!Int(found[color + 2]->value, FieldOf(path, names[color + 2]), flag)) {
                return false;
            }
            figure.penflag = flag;
        }
        return true;
    }

    // The two arguments of the segment's creation, as a result file keeps them.
    bool ReadCreated(const Value& v, const Path& path, Segment& segment) {
        std::vector<int> values;
        const bool ok = ReadArray(v, path, [&](const Value& item, const Path& ip) {
            int value = 0;
            if (!Int(item, ip, value)) {
                return false;
            }
            values.push_back(value);
            return true;
        });
        if (!ok) {
            return false;
        }
        if (values.size() != 2) {
            return Fail(v.line, path, "two integers, the arguments the segment was created with");
        }
        segment.created = std::make_pair(values[0], values[1]);
        return true;
    }

    // Segments, holes and their items are each a table of fields for
    // ReadObject, with the checks of each field beside its name.
    bool ReadSegment(const Value& v, const Path& path, Segment& segment) {
        return ReadObject(
            v, path, "a segment",
            {{"id", true,
              [&](const Value& c, const Path& p) { return NewId(c, p, mSegmentIds, "segment", segment.id); }},
             {"layer", false, [&](const Value& c, const Path& p) { return Int(c, p, segment.layer); }},
             {"attributes", false, [&](const Value& c, const Path& p) { return ReadAttributes(c, p, segment); }},
             {"figures", false,
              [&](const Value& c, const Path& p) { return ReadList(c, p, segment.figures, &Reader::ReadFigure); }},
             {"fault", false,
              [&](const Value& c, const Path& p) { return Fault(c, p, "figures", "nofigures", segment.fault); }},
             {"created", false, [&](const Value& c, const Path& p) { return ReadCreated(c, p, segment); }}});
    }

    bool ReadItem(const Value& v, const Path& path, HoleItem& item) {
        return ReadObject(
            v, path, "a machining item",
            {{"code", true,
              [&](const Value& c, const Path& p) {
                  int64_t code = 0;
                  if (!Integer(c, p, 0, UINT32_MAX, "a code from 0 to 4294967295", code)) {
                      return false;
                  }
                  item.code = static_cast<uint32_t>(code);
                  return true;
              }},
             {"diameter", true, [&](const Value& c, const Path& p) { return Number(c, p, item.diameter); }}});
    }

    bool ReadHole(const Value& v, const Path& path, Hole& hole) {
        return ReadObject(
            v, path, "a hole",
            {{"id", true, [&](const Value& c, const Path& p) { return NewId(c, p, mHoleIds, "hole", hole.id); }},
             {"status", false, [&](const Value& c, const Path& p) { return Int(c, p, hole.status); }},
             {"segments", false,
              [&](const Value& c, const Path& p) {
                  hole.segments.reserve(c.items.size());
                  return ReadArray(c, p, [&](const Value& item, const Path& ip) {
                      int id = 0;
                      if (!Id(item, ip, id)) {
                          return false;
                      }
                      hole.segments.push_back(id);
                      mSegmentRefs.push_back(
                          {item.line, static_cast<uint32_t>(mHoleIndex), static_cast<uint32_t>(ip.index), id, hole.id});
                      return true;
                  });
              }},
             {"items", false,
              [&](const Value& c, const Path& p) { return ReadList(c, p, hole.items, &Reader::ReadItem); }},
             {"fault", false,
              [&](const Value& c, const Path& p) { return Fault(c, p, "read", "segments", hole.fault); }}});
    }

    static constexpr int kLineType = 1;
    static constexpr int kCircleType = 2;

    Drawing& mDrawing;
    IdSet mSegmentIds;
    IdSet mFigureIds;
    IdSet mHoleIds;
    std::vector<SegmentRef> mSegmentRefs;
    std::size_t mHoleIndex = 0;
    std::string mTopError;
    std::string mSegmentsError;
    std::string mHolesError;
};

} // namespace

std::optional<Drawing> ParseDrawing(std::string_view json, std::string& error) {
    std::optional<Drawing> drawing(std::in_place);
    Reader reader(*drawing);
    if (!json::ParseTopLevel(json, reader, error)) {
        return std::nullopt;
    }
    if (!reader.Finish()) {
        error = std::move(reader.error);
        return std::nullopt;
    }
    error.clear();
    return drawing;
}

} // namespace sim
