#include "figures/figures.h"
#include "settings/settings.h"

CodeRange MakeCodeRange(std::string_view fromText, std::string_view toText) {
    // Compared as unsigned, so "-1" stands for the largest code.
    return CodeRange{static_cast<uint32_t>(TextToInt(fromText)), static_cast<uint32_t>(TextToInt(toText))};
}

bool CodeMatches(const CodeRange& range, uint32_t code) {
    if (range.from < range.to) {
        return range.from <= code && code <= range.to;
    }
    return code == range.from;
}
