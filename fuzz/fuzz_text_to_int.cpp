// Text to integer, the dialog's whole-number check and the machining code
// test on arbitrary texts, checked against the C library's reading clamped
// to 32 bits and a second formulation of the range test.
#include "figures/figures.h"
#include "settings/settings.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

int32_t Reference(std::string_view text) {
    // strtoll stops at a zero byte, TextToInt at the end of the view: compare up to the first one.
    const std::string copy(text.substr(0, text.find('\0')));
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// What the dialog accepts as a whole number: the C library reads at least one
// digit and leaves nothing but C blanks behind.
bool ReferenceIsWhole(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    (void)std::strtoll(copy.c_str(), &end, 10);
    const size_t read = static_cast<size_t>(end - copy.c_str());
    return read > 0 && copy.find_first_not_of(" \t\n\v\f\r", read) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view upToZero = text.substr(0, text.find('\0'));
    Require(TextToInt(upToZero) == Reference(upToZero));
    Require(IsWholeNumberText(upToZero) == ReferenceIsWhole(upToZero));
    (void)TextToInt(text);

    // Two bound texts and a code, split at the first two zero bytes.
    const size_t a = text.find('\0');
    if (a == std::string_view::npos) {
        return 0;
    }
    const std::string_view from = text.substr(0, a);
    const std::string_view rest = text.substr(a + 1);
    const size_t b = rest.find('\0');
    const std::string_view to = rest.substr(0, b);
    const uint32_t code = b == std::string_view::npos ? 0u : static_cast<uint32_t>(TextToInt(rest.substr(b + 1)));

    // The bounds against the C library's reading; the test as an unsigned
    // distance from the lower bound (a code below it wraps to a large one).
    const CodeRange range = MakeCodeRange(from, to);
    const uint32_t lo = static_cast<uint32_t>(Reference(from));
    const uint32_t hi = static_cast<uint32_t>(Reference(to));
    Require(range.from == lo && range.to == hi);
    const uint32_t width = lo < hi ? hi - lo : 0u;
    Require(CodeMatches(range, code) == (code - lo <= width));
    Require(CodeMatches(range, lo));
    return 0;
}
