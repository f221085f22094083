#include "sim/host/host.h"

#include <cerrno>
#include <iconv.h>

namespace sim {

namespace {

// Converts with iconv; a byte sequence that does not convert becomes
// `replacement` and the conversion goes on after one byte.
std::string Convert(const char* to, const char* from, std::string_view text, std::string_view replacement) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(text);
    }
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append(replacement);
            // Skip the offending lead byte; for UTF-8 input the whole sequence.
            size_t skip = 1;
            if (std::string_view(from) == "UTF-8") {
                while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) {
                    ++skip;
                }
            }
            in += skip;
            inLeft -= skip;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return out;
}

} // namespace

std::string Cp949ToUtf8(std::string_view text) { return Convert("UTF-8", "CP949", text, "\xEF\xBF\xBD"); }

std::string Utf8ToCp949(std::string_view text) { return Convert("CP949", "UTF-8", text, "?"); }

} // namespace sim
