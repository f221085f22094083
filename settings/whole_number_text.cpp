#include "settings/settings.h"

#include <algorithm>
#include <limits>

namespace {

// The blanks the C library's number reading skips.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct WholeNumber {
    bool negative;
    size_t digitsBegin;
    size_t digitsEnd;
};

// Leading blanks, an optional sign and the decimal digits after it (maybe none).
WholeNumber ScanWholeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || negative)) {
        ++i;
    }
    const size_t digitsBegin = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    return {negative, digitsBegin, i};
}

} // namespace

bool IsWholeNumberText(std::string_view text) {
    const WholeNumber number = ScanWholeNumber(text);
    if (number.digitsBegin == number.digitsEnd) {
        return false;
    }
    size_t i = number.digitsEnd;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return i == text.size();
}

int32_t TextToInt(std::string_view text) {
    const WholeNumber number = ScanWholeNumber(text);
    // Accumulate in 64 bits and clamp early, so no digit count can overflow.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (size_t i = number.digitsBegin; i < number.digitsEnd; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (number.negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}
