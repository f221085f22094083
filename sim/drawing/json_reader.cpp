#include "sim/drawing/json_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace sim::json_reader {

namespace {

// Deeper documents are refused rather than recursed into: no input may
// exhaust the stack.
constexpr std::size_t kMaxDepth = 64;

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

// The length of the well-formed UTF-8 character at the start, 0 for none.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(0);
    const std::size_t length = b0 < 0x80                  ? 1
                               : b0 >= 0xC2 && b0 <= 0xDF ? 2
                               : b0 >= 0xE0 && b0 <= 0xEF ? 3
                               : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                          : 0;
    unsigned cp = b0 & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    return overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? 0 : length;
}

// What the library lets through in a text and the host refuses: a byte that
// is no UTF-8, a \u0000 (the host's texts end at a NUL) or a lone low
// surrogate. The first of them from the text's opening quote up to stop, or
// nullptr for none.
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
        if (cp == 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) {
            return cp == 0 ? "a NUL character inside a text" : "a \\u surrogate without its pair";
        }
        i += text[i + 1] != 'u' ? 2 : cp >= 0xD800 && cp <= 0xDBFF ? 12 : 6;
    }
    return nullptr;
}

// A letter, digit or point right after a number makes it malformed.
bool NumberGoesOn(std::string_view text, std::size_t at) {
    return at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '.');
}

// The fault of the number starting at at that cannot be read as a double:
// one in its form comes first (or it is out of range after all).
const char* NumberFault(std::string_view text, std::size_t at) {
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        return at > from;
    };
    at += at < text.size() && text[at] == '-';
    digits();
    if (at < text.size() && text[at] == '.' && (++at, !digits())) {
        return "expected digits after the decimal point";
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += at < text.size() && (text[at] == '+' || text[at] == '-');
        if (!digits()) {
            return "expected digits in the exponent";
        }
    }
    return NumberGoesOn(text, at) ? "malformed number" : "number out of range";
}

// The opening quote of the text around offset: the last quote before it
// that no backslash escapes.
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

// The item index of an array, or the field of an object, after the path to it.
void AppendStep(std::string& path, const Frame& frame, std::size_t index) {
    if (frame.array) {
        path += '[';
        path += std::to_string(index);
        path += ']';
        return;
    }
    if (!path.empty()) {
        path += '.';
    }
    path += frame.name.empty() ? std::string_view(frame.other) : frame.name;
}

} // namespace

bool JsonReader::ReadJson(std::string& error) {
    rapidjson::Reader reader;
    // Its own UTF-8 check would cost more than the reader's, which texts get anyway.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseDefaultFlags>(mStream, *this);
    if (result.IsError()) {
        error = ErrorAt(JsonFault(result.Code(), result.Offset()));
        return false;
    }
    // A NUL byte ends the library's document, not the file.
    if (mStream.Tell() < mText.size()) {
        error = ErrorAt({mStream.Tell(), "", "unexpected text after the end of the document"});
        return false;
    }
    return true;
}

// A field name from the file may hold any character; the error stays one line.
std::string JsonReader::ErrorAt(const Fault& fault) const {
    const auto line = 1 + std::count(mText.begin(), mText.begin() + std::min(fault.offset, mText.size()), '\n');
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

std::string JsonReader::PathTo(std::size_t depth, bool into) const {
    std::string path;
    for (std::size_t d = 0; d < depth; ++d) {
        const Frame& frame = mFrames[d];
        if (frame.array ? into || d + 1 < depth : frame.inValue) {
            AppendStep(path, frame, frame.count);
        }
    }
    return path;
}

bool JsonReader::JsonError(std::size_t offset, std::string message) {
    mJsonFault = Here(offset, std::move(message));
    return false;
}

// Integers the library reads exactly; -0 and every other number are read
// again from the file, so that each rounds as from_chars rounds it and none
// beyond a double passes. (The library's full-precision mode reads out of
// bounds on -87640590774219.538650651505627543e-349, and its plain one is
// not exact.)
bool JsonReader::Int(int value) {
    return value == 0 ? Exactly() : Scalar({Value::Number, Tell(), static_cast<double>(value)});
}

bool JsonReader::Exactly() {
    // The stream stands at the number's start or just after it.
    std::size_t start = std::min(Tell(), mText.size());
    while (start > 0 && mText[start - 1] != 0 && std::strchr("0123456789+-.eE", mText[start - 1]) != nullptr) {
        --start;
    }
    double value = 0;
    if (std::from_chars(mText.data() + start, mText.data() + mText.size(), value).ec != std::errc()) {
        return JsonError(start, NumberFault(mText, start));
    }
    return Scalar({Value::Number, Tell(), value});
}

bool JsonReader::String(const char* text, rapidjson::SizeType length, bool) {
    return CheckText({text, length}, true) && Scalar({Value::String, Tell(), 0, {text, length}});
}

// A text that, read, is no valid UTF-8 or holds a NUL had a fault in the
// file: the first there is named. Only a text of bytes beyond ASCII can. The
// stream stands at the text's opening quote (rapidjson reads a text through a
// copy of it).
bool JsonReader::CheckText(std::string_view text, bool value) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) {
        return true;
    }
    const std::size_t at = std::min(Tell(), mText.size() - 1);
    const char* fault = TextFault(mText, mText[at] == '"' ? at : OpeningQuote(mText, at), mText.size());
    if (fault != nullptr) {
        mJsonFault = {Tell(), PathTo(mDepth, value), fault};
    }
    return fault == nullptr;
}

bool JsonReader::Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view key(text, length);
    Frame& frame = Top();
    frame.name = {};
    frame.field = FieldOf(frame, key);
    if (frame.field < 0) {
        if (!CheckText(key, false)) {
            return false;
        }
        frame.other.assign(key);
    }
    frame.inValue = true;
    const std::size_t position = frame.count++;
    if (frame.field >= 0 ? (frame.seen >> frame.field & 1) != 0 : !frame.otherKeys.emplace(key).second) {
        return JsonError(Tell(), "the field is given twice");
    }
    if (frame.field >= 0) {
        frame.seen |= 1u << frame.field;
        frame.keyOffset[frame.field] = Tell();
        frame.position[frame.field] = position;
    }
    OnKey(frame, key, Tell(), position);
    return true;
}

bool JsonReader::Scalar(const Value& value) {
    Accept(value);
    Done();
    return true;
}

// A value read: the next one is another field or item.
void JsonReader::Done() {
    if (mDepth > 0 && Top().array) {
        ++Top().count;
    } else if (mDepth > 0) {
        Top().inValue = false;
        Top().field = -1;
    }
}

bool JsonReader::Begin(Value::Type type) {
    const std::size_t offset = Tell();
    if (mDepth >= kMaxDepth) {
        return JsonError(offset, "nested too deeply");
    }
    const Kind kind = Accept({type, offset});
    if (mFrames.size() == mDepth) {
        mFrames.emplace_back();
    }
    Frame& frame = mFrames[mDepth++];
    frame.kind = kind;
    frame.array = type == Value::Array;
    frame.inValue = false;
    frame.count = 0;
    frame.offset = offset;
    frame.field = -1;
    frame.next = 0;
    frame.seen = 0;
    if (!frame.otherKeys.empty()) {
        frame.otherKeys = {};
    }
    frame.unknown.message.clear();
    frame.fault.message.clear();
    frame.faultField = 32;
    std::fill(std::begin(frame.values), std::end(frame.values), 0.0);
    Open(frame);
    return true;
}

bool JsonReader::End() {
    Close(Top());
    --mDepth;
    Done();
    return true;
}

// A fault rapidjson found, in the reader's words, where it found it.
Fault JsonReader::JsonFault(rapidjson::ParseErrorCode code, std::size_t offset) const {
    using namespace rapidjson;
    const auto byte = [&](std::size_t at) { return at < mText.size() ? static_cast<unsigned char>(mText[at]) : 0; };
    const auto found = [&](const char* expected, bool into) {
        return Fault{offset, PathTo(mDepth, into), std::string(expected) + ", found " + Describe(mText, offset)};
    };
    // A number's last digit right before a letter, digit or point: the number's own fault.
    if (offset > 0 && std::isdigit(byte(offset - 1)) && NumberGoesOn(mText, offset) &&
        (code == kParseErrorDocumentRootNotSingular || code == kParseErrorObjectMissCommaOrCurlyBracket ||
         code == kParseErrorArrayMissCommaOrSquareBracket)) {
        std::string path = PathTo(mDepth, false);
        if (mDepth > 0) {
            AppendStep(path, mFrames[mDepth - 1], mFrames[mDepth - 1].count - 1);
        }
        return {offset, path, "malformed number"};
    }
    // A fault the library finds in a text comes after any it let through before it.
    const char* message = code >= kParseErrorStringUnicodeEscapeInvalidHex && code <= kParseErrorStringInvalidEncoding
                              ? TextFault(mText, OpeningQuote(mText, offset), offset)
                              : nullptr;
    switch (message != nullptr ? kParseErrorNone : code) {
    case kParseErrorDocumentEmpty:
        return offset < mText.size() ? found("expected a value", false)
                                     : Fault{offset, "", "the file holds no JSON value"};
    case kParseErrorDocumentRootNotSingular:
        return {offset, "", "unexpected text after the end of the document"};
    case kParseErrorValueInvalid:
        // The library stops inside a misspelt word; the reader names its start.
        while (offset > 0 && std::isalpha(byte(offset - 1))) {
            --offset;
        }
        return byte(offset - 1) == '-' ? Here(offset, "expected digits in a number") : found("expected a value", true);
    case kParseErrorObjectMissName:
        return found("expected a field name in quotes", false);
    case kParseErrorObjectMissColon:
        return found("expected ':' after the field name", false);
    case kParseErrorObjectMissCommaOrCurlyBracket:
        return found("expected ',' or '}' after a field", false);
    case kParseErrorArrayMissCommaOrSquareBracket:
        return found("expected ',' or ']' after an item", false);
    case kParseErrorNumberTooBig:
        message = NumberFault(mText, offset);
        break;
    case kParseErrorNumberMissFraction:
        message = "expected digits after the decimal point";
        break;
    case kParseErrorNumberMissExponent:
        message = "expected digits in the exponent";
        break;
    case kParseErrorStringUnicodeEscapeInvalidHex: {
        // A bad second half of a pair is the pair's fault.
        unsigned cp = 0;
        const char* hex = mText.data() + offset + 2;
        const bool high = offset + 6 <= mText.size() && std::from_chars(hex, hex + 4, cp, 16).ptr == hex + 4 &&
                          cp >= 0xD800 && cp <= 0xDBFF;
        message = high ? "a \\u surrogate without its pair" : "expected four hex digits after \\u";
        break;
    }
    case kParseErrorStringUnicodeSurrogateInvalid:
        message = "a \\u surrogate without its pair";
        break;
    case kParseErrorStringInvalidEncoding:
        message = "the text is not valid UTF-8";
        break;
    case kParseErrorStringMissQuotationMark:
        message = offset >= mText.size() ? "the text has no closing quote" : "a control character inside a text";
        break;
    case kParseErrorStringEscapeInvalid:
        if (byte(offset) != '\\') {
            message = byte(offset) == '\n' ? "the text has no closing quote on its line"
                                           : "a control character inside a text";
        } else if (byte(offset + 1) <= ' ' || byte(offset + 1) >= 0x7F) {
            message = "a backslash without an escape after it";
        } else {
            return Here(offset, std::string("unknown escape \\") + static_cast<char>(byte(offset + 1)));
        }
        break;
    case kParseErrorTermination:
        return mJsonFault;
    default:
        message = message != nullptr ? message : "not JSON";
        break;
    }
    return Here(offset, message);
}

} // namespace sim::json_reader
