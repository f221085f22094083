// A small JSON reader that keeps the line of every value, so that drawing
// files can be reported as "LINE: PATH: what is wrong".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sim::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

struct Field;

struct Value {
    Kind kind = Kind::Null;
    int line = 1;
    bool boolean = false;
    double number = 0.0;
    std::string text; // a string's content (UTF-8)
    std::vector<Value> items;
    std::vector<Field> fields; // in file order; keys are unique
};

struct Field {
    std::string key;
    int line = 1;
    Value value;
};

// Where a value sits, as a chain up to the top; its text is made only when
// an error names it, so reading a large file builds no paths.
struct Path {
    const Path* parent = nullptr; // nullptr: the top of the document
    std::string_view key;         // a field of the parent ...
    std::size_t index = 0;        // ... or, when item, an item of it
    bool item = false;

    std::string Text() const; // like segments[3].figures[0]; "" at the top
};
inline Path FieldOf(const Path& parent, std::string_view key) { return Path{&parent, key, 0, false}; }
inline Path ItemOf(const Path& parent, std::size_t index) { return Path{&parent, {}, index, true}; }

// Parses one JSON document. On a fault returns false and sets error to
// "LINE: PATH: message" (PATH like segments[3].figures[0], left out at the top).
bool Parse(std::string_view text, Value& root, std::string& error);

// Reads a document whose top is an object one field at a time, and a field
// whose value is an array one item at a time: only one item is ever held, so
// a large file costs little more than what is made of it. The handler sees
// every value that parsed; what it makes of them is its own business, and
// only faults of the JSON itself end the parse.
class TopLevelHandler {
  public:
    virtual ~TopLevelHandler() = default;
    // The top value is no object: all of it.
    virtual void OnTop(Value&& top) = 0;
    // A field of the top object, before its value; true to have an array
    // value handed over item by item.
    virtual bool OnField(const std::string& key, int line) = 0;
    // The item is the parser's, reused for the next one.
    virtual void OnItem(const std::string& key, std::size_t index, const Value& item) = 0;
    // The whole value of a field that is not streamed (or holds no array).
    virtual void OnValue(const std::string& key, Value&& value) = 0;
};
bool ParseTopLevel(std::string_view text, TopLevelHandler& handler, std::string& error);

// Keys are short: their lengths differ far more often than their bytes, and
// the bytes are compared a word at a time without a call.
inline bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const char* x = a.data();
    const char* y = b.data();
    std::size_t left = a.size();
    const auto differ = [&](auto word) {
        decltype(word) u;
        decltype(word) v;
        std::memcpy(&u, x, sizeof word);
        std::memcpy(&v, y, sizeof word);
        x += sizeof word;
        y += sizeof word;
        left -= sizeof word;
        return u != v;
    };
    while (left >= 8) {
        if (differ(uint64_t{})) {
            return false;
        }
    }
    if (left >= 4 && differ(uint32_t{})) {
        return false;
    }
    if (left >= 2 && differ(uint16_t{})) {
        return false;
    }
    return left == 0 || *x == *y;
}

// "segments" + 3 -> "segments[3]", "segments[3]" + "id" -> "segments[3].id".
std::string ItemPath(const std::string& parent, size_t index);
std::string FieldPath(const std::string& parent, std::string_view key);
// The one-line error form both the parser and the drawing reader use.
std::string ErrorAt(int line, const std::string& path, std::string_view message);

} // namespace sim::json
