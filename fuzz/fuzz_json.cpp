// The host's own JSON reader against nlohmann-json as the oracle. Where the
// two may differ by design: ours refuses duplicate keys (nlohmann keeps the
// last), numbers beyond a double, texts holding NUL, and text after a NUL
// byte (nlohmann ends the document there); everything else must agree
// value for value.
#include "sim/drawing/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// False when the oracle's document holds something our reader refuses by design.
bool Comparable(const nlohmann::json& j) {
    if (j.is_number_float()) {
        return std::isfinite(j.get<double>());
    }
    if (j.is_number_unsigned() || j.is_number_integer()) {
        return true;
    }
    // A text holding NUL (\u0000) cannot reach the module as a C string: ours refuses it.
    if (j.is_string()) {
        return j.get_ref<const std::string&>().find('\0') == std::string::npos;
    }
    if (j.is_array()) {
        for (const auto& item : j) {
            if (!Comparable(item)) {
                return false;
            }
        }
    }
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            if (key.find('\0') != std::string::npos || !Comparable(value)) {
                return false;
            }
        }
    }
    return true;
}

bool Same(const sim::json::Value& ours, const nlohmann::json& theirs) {
    using sim::json::Kind;
    switch (ours.kind) {
    case Kind::Null:
        return theirs.is_null();
    case Kind::Bool:
        return theirs.is_boolean() && theirs.get<bool>() == ours.boolean;
    case Kind::Number:
        if (!theirs.is_number()) {
            return false;
        }
        // Both round to the nearest double; large integers nlohmann keeps exact.
        return theirs.get<double>() == ours.number;
    case Kind::String:
        return theirs.is_string() && theirs.get<std::string>() == ours.text;
    case Kind::Array:
        if (!theirs.is_array() || theirs.size() != ours.items.size()) {
            return false;
        }
        for (size_t i = 0; i < ours.items.size(); ++i) {
            if (!Same(ours.items[i], theirs[i])) {
                return false;
            }
        }
        return true;
    case Kind::Object:
        if (!theirs.is_object() || theirs.size() != ours.fields.size()) {
            return false;
        }
        for (const sim::json::Field& field : ours.fields) {
            const auto found = theirs.find(field.key);
            if (found == theirs.end() || !Same(field.value, *found)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// Whether any object in the text repeats a key: nlohmann's SAX view.
struct DuplicateKeys : nlohmann::json_sax<nlohmann::json> {
    std::vector<std::set<std::string>> objects;
    bool duplicate = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        objects.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        duplicate = duplicate || !objects.back().insert(key).second;
        return true;
    }
    bool end_object() override {
        objects.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::json::Value ours;
    std::string error;
    const bool oursOk = sim::json::Parse(text, ours, error);
    const nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false);
    if (oursOk) {
        Require(!theirs.is_discarded());
        Require(Same(ours, theirs));
        return 0;
    }
    Require(!error.empty());
    // nlohmann stops reading at a NUL byte; ours refuses what follows it.
    if (theirs.is_discarded() || !Comparable(theirs) || text.find('\0') != std::string::npos) {
        return 0;
    }
    DuplicateKeys keys;
    nlohmann::json::sax_parse(text, &keys);
    // Valid JSON without duplicate keys or out-of-range numbers: ours must read it.
    Require(keys.duplicate);
    return 0;
}
