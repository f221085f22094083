#include "sim/drawing/json.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <tuple>

namespace sim::json {

std::string ItemPath(const std::string& parent, size_t index) { return parent + "[" + std::to_string(index) + "]"; }

std::string FieldPath(const std::string& parent, std::string_view key) {
    std::string path = parent;
    if (!path.empty()) {
        path += '.';
    }
    path += key;
    return path;
}

std::string Path::Text() const {
    if (parent == nullptr) {
        return "";
    }
    const std::string above = parent->Text();
    return item ? ItemPath(above, index) : FieldPath(above, key);
}

std::string ErrorAt(int line, const std::string& path, std::string_view message) {
    std::string text = path.empty() ? std::string(message) : path + ": " + std::string(message);
    // A field name from the file may hold any character; the error stays one line.
    std::string error = std::to_string(line) + ": ";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            error += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            error += escaped;
        } else {
            error += c;
        }
    }
    return error;
}

namespace {

// Deeper documents are refused rather than recursed into: no input may
// exhaust the stack.
constexpr int kMaxDepth = 64;

// Bytes a text takes as they stand: not its end, no escape, no control
// character, no part of a multi-byte character.
constexpr auto kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[c] = c != '"' && c != '\\';
    }
    return plain;
}();

// The keys of one object so far: a few are compared in turn, many are
// looked up, so no object costs more than its size, and a small one no
// allocation.
class KeySet {
  public:
    // fields: the object's count fields before this one.
    bool Insert(const Field* fields, size_t count, const std::string& key) {
        if (mMany) {
            return mMany->insert(key).second;
        }
        // A bit per key so far, by length and end bytes: a key whose bit is
        // still clear is new without a comparison (the usual case).
        const uint64_t bit = uint64_t{1} << (Mix(key) & 63);
        const bool maybeSeen = (mSeen & bit) != 0;
        mSeen |= bit;
        for (size_t i = 0; maybeSeen && i < count; ++i) {
            if (SameKey(fields[i].key, key)) {
                return false;
            }
        }
        if (count >= kFew) {
            mMany = std::make_unique<std::set<std::string, std::less<>>>();
            for (size_t i = 0; i < count; ++i) {
                mMany->insert(fields[i].key);
            }
            mMany->insert(key);
        }
        return true;
    }

  private:
    static unsigned Mix(const std::string& key) {
        if (key.empty()) {
            return 0;
        }
        const auto first = static_cast<unsigned char>(key.front());
        const auto last = static_cast<unsigned char>(key.back());
        return static_cast<unsigned>(key.size()) * 7 + first * 3 + last * 5;
    }

    static constexpr size_t kFew = 12;
    uint64_t mSeen = 0;
    std::unique_ptr<std::set<std::string, std::less<>>> mMany;
};

class Parser {
  public:
    explicit Parser(std::string_view text) : mText(text) {}

    bool ParseDocument(Value& root, std::string& error) {
        if (!Begin(error)) {
            return false;
        }
        if (!ParseValue(root, mTop, 0, error)) {
            return false;
        }
        return End(error);
    }

    bool ParseTopLevel(TopLevelHandler& handler, std::string& error) {
        if (!Begin(error)) {
            return false;
        }
        if (Peek() != '{') {
            Value top;
            if (!ParseValue(top, mTop, 0, error) || !End(error)) {
                return false;
            }
            handler.OnTop(std::move(top));
            return true;
        }
        std::vector<Field> seen; // keys only
        const bool parsed = ParseFields(seen, mTop, error, [&](Field& field, const Path& fieldPath) {
            if (handler.OnField(field.key, field.line) && Peek() == '[') {
                return StreamArray(field.key, fieldPath, handler, error);
            }
            Value value;
            if (!ParseValue(value, fieldPath, 1, error)) {
                return false;
            }
            handler.OnValue(field.key, std::move(value));
            return true;
        });
        return parsed && End(error);
    }

  private:
    bool Begin(std::string& error) {
        // A UTF-8 byte order mark is what some editors put first.
        if (mText.substr(0, 3) == "\xEF\xBB\xBF") {
            mPos = 3;
        }
        SkipSpace();
        if (mPos == mText.size()) {
            return Fail(error, mTop, "the file holds no JSON value");
        }
        return true;
    }

    bool End(std::string& error) {
        SkipSpace();
        if (mPos != mText.size()) {
            return Fail(error, mTop, "unexpected text after the end of the document");
        }
        return true;
    }

    // The array of a top field (depth 1), its items (depth 2) handed over one by one.
    bool StreamArray(const std::string& key, const Path& path, TopLevelHandler& handler, std::string& error) {
        Value item;
        size_t count = 0;
        return ParseItems(path, error, count, [&](size_t index) {
            if (!ParseValue(item, ItemOf(path, index), 2, error)) {
                return false;
            }
            handler.OnItem(key, index, item);
            return true;
        });
    }

    [[gnu::noinline, gnu::cold]] bool Fail(std::string& error, const Path& path, std::string_view message) {
        error = ErrorAt(mLine, path.Text(), message);
        return false;
    }

    // Out of line: the parse loops that can fail here stay small.
    [[gnu::noinline, gnu::cold]] bool FailFound(std::string& error, const Path& path, std::string_view expected,
                                                char found) {
        return Fail(error, path, std::string(expected) + ", found " + Describe(found));
    }

    static bool Printable(char c) { return static_cast<unsigned char>(c) > ' '; }

    void SkipSpace() {
        const char* const text = mText.data();
        const size_t size = mText.size();
        size_t pos = mPos;
        // Between the tokens of a line there is no space or one.
        if (pos < size && Printable(text[pos])) {
            return;
        }
        if (pos + 1 < size && text[pos] == ' ' && Printable(text[pos + 1])) {
            mPos = pos + 1;
            return;
        }
        int line = mLine;
        while (pos < size) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                break;
            }
            ++pos;
        }
        mPos = pos;
        mLine = line;
    }

    bool AtEnd() const { return mPos >= mText.size(); }
    char Peek() const { return AtEnd() ? '\0' : mText[mPos]; }

    static std::string Describe(char c) {
        if (c == '\0') {
            return "the end of the file";
        }
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return "a non-printing byte";
        }
        return std::string("'") + c + "'";
    }

    // out may hold an earlier value: what it holds is reused, so that the
    // items of a streamed array, alike in shape, cost no allocation after
    // the first.
    bool ParseValue(Value& out, const Path& path, int depth, std::string& error) {
        out.line = mLine;
        out.boolean = false;
        out.number = 0.0;
        const char c = Peek();
        if (c != '"') {
            out.text.clear();
        }
        if (c != '{') {
            out.fields.clear();
        }
        if (c != '[') {
            out.items.clear();
        }
        // Most values of a drawing are numbers: they are asked for first.
        if (c == '-' || (c >= '0' && c <= '9')) {
            return ParseNumber(out, path, error);
        }
        if (c == '{' || c == '[') {
            if (depth >= kMaxDepth) {
                return Fail(error, path, "nested too deeply");
            }
            return c == '{' ? ParseObject(out, path, depth, error) : ParseArray(out, path, depth, error);
        }
        if (c == '"') {
            out.kind = Kind::String;
            return ParseString(out.text, path, error);
        }
        for (const auto& [word, kind, truth] : {std::tuple{std::string_view("true"), Kind::Bool, true},
                                                std::tuple{std::string_view("false"), Kind::Bool, false},
                                                std::tuple{std::string_view("null"), Kind::Null, false}}) {
            if (mText.substr(mPos, word.size()) == word) {
                mPos += word.size();
                out.kind = kind;
                out.boolean = truth;
                return true;
            }
        }
        return FailFound(error, path, "expected a value", c);
    }

    bool ParseObject(Value& out, const Path& path, int depth, std::string& error) {
        out.kind = Kind::Object;
        return ParseFields(out.fields, path, error, [&](Field& field, const Path& fieldPath) {
            return ParseValue(field.value, fieldPath, depth + 1, error);
        });
    }

    // After an item or field: a ',' and what follows it, or the closing mark
    // (closed set); anything else is left in place and refused.
    bool AfterItem(char close, bool& closed) {
        SkipSpace();
        if (Peek() == ',') {
            ++mPos;
            SkipSpace();
            return true;
        }
        if (Peek() == close) {
            ++mPos;
            closed = true;
            return true;
        }
        return false;
    }

    // The fields of an object from its '{' on, into fields (whose items are
    // reused); parseValue(field, path) reads the value of each after its key.
    template <typename ParseFieldValue>
    bool ParseFields(std::vector<Field>& fields, const Path& path, std::string& error,
                     const ParseFieldValue& parseValue) {
        KeySet keys;
        size_t count = 0;
        const bool parsed =
            ParseMembers('}', "expected ',' or '}' after a field", path, error, count, [&](size_t index) {
                if (Peek() != '"') {
                    return FailFound(error, path, "expected a field name in quotes", Peek());
                }
                Field& field = index < fields.size() ? fields[index] : fields.emplace_back();
                field.line = mLine;
                if (!ParseString(field.key, path, error)) {
                    return false;
                }
                const Path fieldPath = FieldOf(path, field.key);
                if (!keys.Insert(fields.data(), index, field.key)) {
                    return Fail(error, fieldPath, "the field is given twice");
                }
                SkipSpace();
                if (Peek() != ':') {
                    return FailFound(error, fieldPath, "expected ':' after the field name", Peek());
                }
                ++mPos;
                SkipSpace();
                return parseValue(field, fieldPath);
            });
        if (parsed) {
            fields.resize(count);
        }
        return parsed;
    }

    bool ParseArray(Value& out, const Path& path, int depth, std::string& error) {
        out.kind = Kind::Array;
        size_t count = 0;
        const bool parsed = ParseItems(path, error, count, [&](size_t index) {
            Value& item = index < out.items.size() ? out.items[index] : out.items.emplace_back();
            return ParseValue(item, ItemOf(path, index), depth + 1, error);
        });
        out.items.resize(count);
        return parsed;
    }

    // The items of an array from its '[' on; parseItem(index) reads each,
    // count says how many did.
    template <typename ParseItem>
    bool ParseItems(const Path& path, std::string& error, size_t& count, const ParseItem& parseItem) {
        return ParseMembers(']', "expected ',' or ']' after an item", path, error, count, parseItem);
    }

    // The members of an array or an object from its opening mark on, up to
    // close: parseMember(index) reads each, count says how many did.
    template <typename ParseMember>
    bool ParseMembers(char close, std::string_view notClosed, const Path& path, std::string& error, size_t& count,
                      const ParseMember& parseMember) {
        ++mPos;
        SkipSpace();
        if (Peek() == close) {
            ++mPos;
            return true;
        }
        while (true) {
            if (!parseMember(count)) {
                return false;
            }
            ++count;
            bool closed = false;
            if (!AfterItem(close, closed)) {
                return FailFound(error, path, notClosed, Peek());
            }
            if (closed) {
                return true;
            }
        }
    }

    bool ParseNumber(Value& out, const Path& path, std::string& error) {
        const size_t start = mPos;
        // Most numbers of a drawing are short: up to 15 digits and no
        // exponent make an exact integer and an exact power of ten, so one
        // division rounds as the full conversion would. The digits are
        // gathered while the number is checked.
        int64_t mantissa = 0;
        int count = 0;
        // Locals: a store to mPos could otherwise be the text's length for all the compiler knows.
        const char* const text = mText.data();
        const size_t size = mText.size();
        auto digits = [&] {
            const size_t from = mPos;
            size_t pos = from;
            while (pos < size && text[pos] >= '0' && text[pos] <= '9') {
                if (count < 16) {
                    mantissa = mantissa * 10 + (text[pos] - '0');
                    ++count;
                }
                ++pos;
            }
            mPos = pos;
            return pos - from;
        };
        const bool negative = Peek() == '-';
        if (negative) {
            ++mPos;
        }
        if (Peek() == '0') {
            ++mPos;
            ++count;
        } else if (digits() == 0) {
            return Fail(error, path, "expected digits in a number");
        }
        size_t decimals = 0;
        if (Peek() == '.') {
            ++mPos;
            decimals = digits();
            if (decimals == 0) {
                return Fail(error, path, "expected digits after the decimal point");
            }
        }
        bool exponent = false;
        if (Peek() == 'e' || Peek() == 'E') {
            exponent = true;
            ++mPos;
            if (Peek() == '+' || Peek() == '-') {
                ++mPos;
            }
            if (digits() == 0) {
                return Fail(error, path, "expected digits in the exponent");
            }
        }
        const char after = Peek();
        if ((after >= '0' && after <= '9') || (after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') ||
            after == '.') {
            return Fail(error, path, "malformed number");
        }
        out.kind = Kind::Number;
        if (!exponent && count <= 15) {
            static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            double value = static_cast<double>(mantissa);
            if (decimals > 0) {
                value /= kPowers[decimals];
            }
            out.number = negative ? -value : value;
            return true;
        }
        const char* first = mText.data() + start;
        const char* last = mText.data() + mPos;
        double value = 0.0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
            return Fail(error, path, "number out of range");
        }
        out.number = value;
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool ParseHex4(uint32_t& out) {
        if (mText.size() - mPos < 4) {
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = mText[mPos + i];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= c - '0';
            } else if (c >= 'a' && c <= 'f') {
                out |= c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                out |= c - 'A' + 10;
            } else {
                return false;
            }
        }
        mPos += 4;
        return true;
    }

    // Length of one well-formed UTF-8 sequence at mPos, 0 when it is not one.
    size_t Utf8Length() const {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(mText[mPos + i]); };
        const size_t left = mText.size() - mPos;
        const unsigned char b0 = byte(0);
        size_t length = 0;
        uint32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
        } else {
            return 0;
        }
        if (left < length) {
            return 0;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) {
                return 0;
            }
            cp = (cp << 6) | (byte(i) & 0x3F);
        }
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (overlong || surrogate || cp > 0x10FFFF) {
            return 0;
        }
        return length;
    }

    bool ParseString(std::string& out, const Path& path, std::string& error) {
        ++mPos; // opening quote
        // Most texts and every usual key are plain up to their closing quote:
        // taken in one piece, and not even copied when out holds them already
        // (the keys of a reused item).
        {
            const char* const first = mText.data() + mPos;
            const char* const last = mText.data() + mText.size();
            const char* p = first;
            while (p != last && kPlainByte[static_cast<unsigned char>(*p)]) {
                ++p;
            }
            if (p != last && *p == '"') {
                const auto length = static_cast<size_t>(p - first);
                if (!SameKey(out, std::string_view(first, length))) {
                    out.assign(first, length);
                }
                mPos += length + 1;
                return true;
            }
        }
        out.clear();
        while (true) {
            if (AtEnd()) {
                return Fail(error, path, "the text has no closing quote");
            }
            const unsigned char c = static_cast<unsigned char>(mText[mPos]);
            if (c == '"') {
                ++mPos;
                return true;
            }
            if (c < 0x20) {
                return Fail(error, path,
                            c == '\n' ? "the text has no closing quote on its line"
                                      : "a control character inside a text");
            }
            if (c >= 0x80) {
                const size_t length = Utf8Length();
                if (length == 0) {
                    return Fail(error, path, "the text is not valid UTF-8");
                }
                out.append(mText.substr(mPos, length));
                mPos += length;
                continue;
            }
            if (c != '\\') {
                // A run of plain characters in one append.
                size_t end = mPos + 1;
                while (end < mText.size()) {
                    const auto next = static_cast<unsigned char>(mText[end]);
                    if (next == '"' || next == '\\' || next < 0x20 || next >= 0x80) {
                        break;
                    }
                    ++end;
                }
                out.append(mText.data() + mPos, end - mPos);
                mPos = end;
                continue;
            }
            ++mPos;
            const char e = Peek();
            ++mPos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = 0;
                if (!ParseHex4(cp)) {
                    return Fail(error, path, "expected four hex digits after \\u");
                }
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low = 0;
                    if (mText.substr(mPos, 2) != "\\u" || (mPos += 2, !ParseHex4(low)) || low < 0xDC00 ||
                        low > 0xDFFF) {
                        return Fail(error, path, "a \\u surrogate without its pair");
                    }
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return Fail(error, path, "a \\u surrogate without its pair");
                }
                // The host's texts end at a NUL; one inside would cut them silently.
                if (cp == 0) {
                    return Fail(error, path, "a NUL character inside a text");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                if (e <= ' ' || static_cast<unsigned char>(e) >= 0x7F) {
                    return Fail(error, path, "a backslash without an escape after it");
                }
                return Fail(error, path, "unknown escape \\" + std::string(1, e));
            }
        }
    }

    std::string_view mText;
    size_t mPos = 0;
    int mLine = 1;
    const Path mTop{};
};

} // namespace

bool Parse(std::string_view text, Value& root, std::string& error) {
    root = Value{};
    return Parser(text).ParseDocument(root, error);
}

bool ParseTopLevel(std::string_view text, TopLevelHandler& handler, std::string& error) {
    return Parser(text).ParseTopLevel(handler, error);
}

} // namespace sim::json
