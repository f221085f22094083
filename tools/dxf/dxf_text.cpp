/*
 * Converts texts between their DXF form and UTF-8. DecodeDxfText resolves the \U+XXXX escapes and
 * brings the bytes between them to UTF-8: runs that already are valid UTF-8 stay, others go
 * through iconv with the drawing's code page. EncodeDxfText goes the other way and writes plain
 * ASCII, so its output depends on no code page. Neither reports an error; what cannot be converted
 * becomes U+FFFD.
 */
#include "dxf_text.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace vekdxf {
namespace {

// Checks nothing: the caller must pass no surrogate and nothing above 0x10FFFF. U+00E9 takes the
// two-byte branch and gives 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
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

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "ANSI_949" -> "CP949"; the DXF names are Windows code pages.
std::string IconvName(std::string_view codePage) {
    std::string digits;
    for (char c : codePage) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    // A name without digits, or an empty one because the header has no $DWGCODEPAGE, falls back to
    // CP1252.
    return digits.empty() ? "CP1252" : "CP" + digits;
}

std::string FromCodePage(std::string_view bytes, std::string_view codePage) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", IconvName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = iconv_open("UTF-8", "CP1252");
    }
    // When iconv knows neither page, ASCII is kept and each other byte becomes U+FFFD.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : bytes) {
            AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : 0xFFFD);
        }
        return out;
    }
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[256];
    // iconv itself advances inPtr and inLeft. E2BIG only means that the buffer is full, and the
    // next round goes on from there. After other errors one byte is skipped by hand, without which
    // the loop would not end.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unconvertible or cut-off byte: mark it and go on.
            AppendUtf8(out, 0xFFFD);
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= text.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values beyond Unicode: the bytes 0xC0 0x80 decode
        // to 0, which is below the 0x80 that two bytes must reach.
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

std::string DecodeDxfText(std::string_view raw, std::string_view codePage) {
    // Escapes first: they are plain ASCII whatever the code page.
    std::string unescaped;
    std::string pending; // bytes in the code page, converted in runs
    // Bytes are converted in whole runs because one character may take several of them. UTF-8 is
    // tried first, so the code page counts only for runs that are not valid UTF-8.
    auto flush = [&] {
        if (!pending.empty()) {
            unescaped += IsValidUtf8(pending) ? pending : FromCodePage(pending, codePage);
            pending.clear();
        }
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        // An escape is seven characters long, and the size test keeps raw[i + 6] inside the text.
        // One that is cut off or has a wrong digit stays in the text as it is.
        if (raw[i] == '\\' && i + 7 <= raw.size() && (raw[i + 1] == 'U' || raw[i + 1] == 'u') && raw[i + 2] == '+') {
            uint32_t cp = 0;
            bool ok = true;
            for (int k = 3; k < 7; ++k) {
                const int h = HexValue(raw[i + k]);
                ok = ok && h >= 0;
                cp = cp * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
            }
            if (ok) {
                // The bytes before the escape have to be written first to keep the order.
                flush();
                AppendUtf8(unescaped, (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
                // Six here and one from the loop pass the seven characters of the escape.
                i += 6;
                continue;
            }
        }
        pending += raw[i];
    }
    flush();
    return unescaped;
}

// The limit counts bytes after escaping, and the text ends before the first piece that does not
// fit, so no escape is cut in two. With maxBytes 10, four ASCII letters followed by U+00E9 give
// just the letters, as 4 + 7 is more than 10.
std::string EncodeDxfText(std::string_view utf8, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::string piece;
        if (c < 0x80) {
            // A line break inside a text would end its line in the DXF and shift all code/value
            // pairs after it, so control characters become blanks.
            piece = (c < 0x20 || c == 0x7F) ? std::string(" ") : std::string(1, static_cast<char>(c));
            ++i;
        } else {
            const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            uint32_t cp = 0xFFFD;
            if (length > 1 && i + length <= utf8.size() && IsValidUtf8(utf8.substr(i, length))) {
                // The mask removes the length bits of the first byte: 0x1F for two bytes, 0x0F for
                // three, 0x07 for four.
                cp = c & (0x7F >> length);
                for (int k = 1; k < length; ++k) {
                    cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
                }
                i += length;
            } else {
                ++i;
            }
            // The escape has four hex digits: characters beyond them become U+FFFD.
            if (cp > 0xFFFF) {
                cp = 0xFFFD;
            }
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(cp));
            piece = escape;
        }
        if (out.size() + piece.size() > maxBytes) {
            break;
        }
        out += piece;
    }
    return out;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace vekdxf
