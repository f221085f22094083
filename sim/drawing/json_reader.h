// The JSON side of the drawing file's reader: a SAX handler for rapidjson
// that keeps the open containers (for paths and the duplicate-key check),
// reads numbers exactly, refuses the texts the host cannot keep, and names
// every fault the way the drawing file's errors do, "LINE: PATH: message".
// The drawing's own fields are the derived reader's (drawing_reader.cpp).
#pragma once

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sim::json_reader {

// What a container of the file holds, by where it stands in a drawing; those
// before Attributes in the order of the drawing's table of schemas.
enum class Kind {
    Top,
    Segment,
    Figure,
    Hole,
    Item,
    Segments,
    Figures,
    Created,
    Holes,
    HoleSegments,
    Items,
    Attributes,
    Skipped
};

struct Schema;

struct Value {
    enum Type { Null, Bool, Number, String, Array, Object } type;
    std::size_t offset; // where it is: its line is all an offset tells
    double number = 0;
    std::string_view text = {};
};

// A fault, where the reader found it; its line is counted only if it is reported.
struct Fault {
    std::size_t offset = 0;
    std::string path;
    std::string message;
    bool Set() const { return !message.empty(); }
};

constexpr std::size_t kMaxFields = 12;

// One open object or array, and what was read of it so far.
struct Frame {
    Kind kind = Kind::Skipped;
    const Schema* schema = nullptr;
    bool array = false;
    bool inValue = false; // an object's: a field's value is being read
    std::size_t count = 0;
    std::size_t offset = 0;
    int field = -1;        // the schema's number of the field being read, -1 for none
    std::string_view name; // its name, when the schema has it
    std::string other;     // else the file's
    std::size_t next = 0;
    uint32_t seen = 0;
    std::unordered_set<std::string> otherKeys; // those of no schema field, for the duplicate check
    Fault unknown;                             // the first field of no schema field
    std::size_t unknownPosition = 0;
    Fault fault; // an object's: its first field's fault in the schema's order; an array's: its first item's
    int faultField = 32;
    double values[kMaxFields] = {};
    std::size_t valueOffset[kMaxFields] = {};
    std::size_t keyOffset[kMaxFields] = {};
    std::size_t position[kMaxFields] = {};
};

class JsonReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonReader> {
  public:
    // The SAX callbacks, for rapidjson.
    bool Null() { return Scalar({Value::Null, Tell()}); }
    bool Bool(bool) { return Scalar({Value::Bool, Tell()}); }
    bool Int(int value);
    bool Uint(unsigned value) { return Scalar({Value::Number, Tell(), static_cast<double>(value)}); }
    bool Int64(int64_t value) { return Scalar({Value::Number, Tell(), static_cast<double>(value)}); }
    bool Uint64(uint64_t value) { return Scalar({Value::Number, Tell(), static_cast<double>(value)}); }
    bool Double(double) { return Exactly(); }
    bool String(const char* text, rapidjson::SizeType length, bool);
    bool Key(const char* text, rapidjson::SizeType length, bool);
    bool StartObject() { return Begin(Value::Object); }
    bool StartArray() { return Begin(Value::Array); }
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool EndArray(rapidjson::SizeType) { return End(); }

  protected:
    explicit JsonReader(std::string_view text) : mText(text), mStream(text.data()) {}
    virtual ~JsonReader() = default;

    // The whole text as JSON, the drawing's hooks called on the way; false
    // with the fault of the JSON in error.
    bool ReadJson(std::string& error);
    // "LINE: PATH: message".
    std::string ErrorAt(const Fault& fault) const;

    // A value, or the opening of a container (whose kind it returns), where the reader stands.
    virtual Kind Accept(const Value& value) = 0;
    // A container opened (its frame reset).
    virtual void Open(Frame& frame) = 0;
    // The number of the schema field with this name (its name then in the
    // frame), -1 for none.
    virtual int FieldOf(Frame& frame, std::string_view key) = 0;
    // A field's name read, once it is known to be no repeat; position: its place in the object.
    virtual void OnKey(Frame& frame, std::string_view key, std::size_t offset, std::size_t position) = 0;
    // A container read to its end, before its frame goes.
    virtual void Close(Frame& frame) = 0;

    Frame& Top() { return mFrames[mDepth - 1]; }
    // Through the open containers up to depth; into: with the item or field
    // being read in the innermost one.
    std::string PathTo(std::size_t depth, bool into) const;
    Fault Here(std::size_t offset, std::string message) const {
        return {offset, PathTo(mDepth, true), std::move(message)};
    }
    // Of the object whose frame is the innermost: the object itself.
    Fault OfObject(std::string message) const {
        return {mFrames[mDepth - 1].offset, PathTo(mDepth - 1, true), std::move(message)};
    }

    std::vector<Frame> mFrames;
    std::size_t mDepth = 0;

  private:
    std::size_t Tell() const { return mStream.Tell(); }
    bool Scalar(const Value& value);
    bool Exactly();
    bool CheckText(std::string_view text, bool value);
    bool JsonError(std::size_t offset, std::string message);
    void Done();
    bool Begin(Value::Type type);
    bool End();
    Fault JsonFault(rapidjson::ParseErrorCode code, std::size_t offset) const;

    std::string_view mText;
    rapidjson::StringStream mStream;
    Fault mJsonFault;
};

} // namespace sim::json_reader
