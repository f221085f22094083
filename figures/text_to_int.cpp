/*
 * Reads a decimal integer from the start of a text: blanks, one optional sign, then digits up to
 * the first other character. No digits there gives 0, and a value outside int32_t becomes the
 * nearer end of its range.
 */
#include "figures/figures.h"

#include <cstdint>
#include <limits>

int32_t TextToInt(std::string_view text) {
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and clamp early, so no digit count can overflow.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) {
            value = kLimit;
        }
        ++i;
    }
    if (negative) {
        value = -value;
    }
    // The limit is one above the maximum: "2147483648" becomes 2147483647 here, while
    // "-2147483648" already fits.
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}
