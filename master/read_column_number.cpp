#include "master/master.h"

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

size_t SkipDigits(std::string_view text, size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

} // namespace

// Decimal only, point as the separator whatever the process locale says;
// "inf", "nan" and hex forms are no numbers, and neither is a value out of
// the range of a double.
double ReadColumnNumber(std::string_view column) {
    size_t pos = 0;
    while (pos < column.size() && IsBlank(column[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < column.size() && (column[pos] == '+' || column[pos] == '-')) {
        negative = column[pos] == '-';
        ++pos;
    }
    const size_t start = pos;
    pos = SkipDigits(column, pos);
    size_t digits = pos - start;
    if (pos < column.size() && column[pos] == '.') {
        const size_t fraction = pos + 1;
        pos = SkipDigits(column, fraction);
        digits += pos - fraction;
    }
    if (digits == 0) {
        return 0.0;
    }
    // An exponent counts only with at least one digit.
    if (pos < column.size() && (column[pos] == 'e' || column[pos] == 'E')) {
        size_t exponent = pos + 1;
        if (exponent < column.size() && (column[exponent] == '+' || column[exponent] == '-')) {
            ++exponent;
        }
        const size_t end = SkipDigits(column, exponent);
        if (end > exponent) {
            pos = end;
        }
    }
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(column.data() + start, column.data() + pos, value);
    if (error != std::errc() || ptr != column.data() + pos || !std::isfinite(value)) {
        return 0.0;
    }
    return negative ? -value : value;
}
