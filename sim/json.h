// A small JSON reader that keeps the line of every value, so that drawing
// files can be reported as "LINE: PATH: what is wrong".
#pragma once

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

// Parses one JSON document. On a fault returns false and sets error to
// "LINE: PATH: message" (PATH like segments[3].figures[0], left out at the top).
bool Parse(std::string_view text, Value& root, std::string& error);

// "segments" + 3 -> "segments[3]", "segments[3]" + "id" -> "segments[3].id".
std::string ItemPath(const std::string& parent, size_t index);
std::string FieldPath(const std::string& parent, std::string_view key);
// A JSON string literal of a UTF-8 text, control characters escaped.
std::string Quoted(std::string_view text);
// The one-line error form both the parser and the drawing reader use.
std::string ErrorAt(int line, const std::string& path, std::string_view message);

} // namespace sim::json
