// The drawing reader's verdict on the JSON itself, against nlohmann-json as
// the oracle: bytes nlohmann refuses the reader refuses, and a fault the
// reader names as one of the JSON's is one nlohmann finds too. Refusals of
// the reader's own (a key given twice, a NUL in a text, a number beyond a
// double, nesting deeper than 64) and those of the drawing are not the JSON's.
#include "sim/drawing/drawing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The reader's words for a text that is not JSON, as an error ends.
bool IsJsonFault(std::string_view error) {
    static constexpr std::string_view kWhole[] = {
        "the file holds no JSON value",       "unexpected text after the end of the document",
        "expected digits in a number",        "expected digits after the decimal point",
        "expected digits in the exponent",    "malformed number",
        "the text has no closing quote",      "the text has no closing quote on its line",
        "a control character inside a text",  "a backslash without an escape after it",
        "expected four hex digits after \\u", "a \\u surrogate without its pair",
        "the text is not valid UTF-8",
    };
    static constexpr std::string_view kFound[] = {
        "expected a value",
        "expected a field name in quotes",
        "expected ':' after the field name",
        "expected ',' or '}' after a field",
        "expected ',' or ']' after an item",
    };
    const auto endsWith = [&](std::string_view message) {
        return error.size() > message.size() + 2 && error.substr(error.size() - message.size()) == message &&
               error.substr(error.size() - message.size() - 2, 2) == ": ";
    };
    if (std::any_of(std::begin(kWhole), std::end(kWhole), endsWith)) {
        return true;
    }
    // "unknown escape \q", "..., found 'x'": the last character is the file's.
    if (error.size() >= 2 && endsWith(std::string("unknown escape \\") + error.back())) {
        return true;
    }
    for (const std::string_view expected : kFound) {
        for (const std::string& found : {std::string("the end of the file"), std::string("a non-printing byte"),
                                         error.size() >= 2 ? std::string("'") + error[error.size() - 2] + "'" : ""}) {
            if (endsWith(std::string(expected) + ", found " + found)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool read = sim::ParseDrawing(text, error).has_value();
    const bool json = nlohmann::json::accept(text);
    if (!json) {
        Require(!read);
    }
    if (read) {
        return 0;
    }
    // One line that starts with a line of the file.
    Require(!error.empty() && error.find('\n') == std::string::npos);
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    std::size_t digits = 0;
    long line = 0;
    while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9' && line <= lines) {
        line = line * 10 + (error[digits++] - '0');
    }
    Require(digits > 0 && line >= 1 && line <= lines && error.compare(digits, 2, ": ") == 0);
    // nlohmann ends the document at a NUL byte; the reader reads on.
    if (IsJsonFault(error) && text.find('\0') == std::string::npos) {
        Require(!json);
    }
    return 0;
}
