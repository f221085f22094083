/*
 * Answers line-type lookups in both directions from one fixed table, in which the position of an
 * entry is its host number. A number or a name without an entry ends at entry 0, the solid line,
 * so neither lookup reports a failure. Reordering the entries would therefore change what each
 * host number means.
 */
#include "line_types.h"

#include <cctype>
#include <cmath>

namespace vekdxf {
namespace {

// The dash patterns follow the host's line-type pictures at half a
// millimetre per pixel, so a hole of a few millimetres still shows them.
const DxfLineType kLineTypes[kHostLineTypeCount] = {
    {"CONTINUOUS", "Solid line", {}},
    {"VEK_LT1", "Vek 1: dashes __  __  __", {3.0, -2.0}},
    {"VEK_LT2", "Vek 2: long dash, short dash ____ _ ____ _", {5.5, -1.5, 2.0, -1.5}},
    {"VEK_LT3", "Vek 3: long dash, two short dashes ____ _ _ ____", {5.5, -1.0, 1.5, -1.0, 1.5, -1.0}},
    {"VEK_LT4", "Vek 4: short dashes _ _ _ _", {1.5, -1.0}},
    {"VEK_LT5", "Vek 5: dash, dot __ . __ .", {3.0, -1.5, 0.0, -1.5}},
    {"VEK_LT6", "Vek 6: dash, two dots __ . . __", {3.0, -1.0, 0.0, -1.0, 0.0, -1.0}},
    {"VEK_LT7", "Vek 7: long dashes, wide gaps ____    ____", {5.0, -3.5}},
    {"VEK_LT8", "Vek 8: very long dash, short dash ________ __", {13.0, -2.5, 3.0, -2.5}},
    {"VEK_LT9", "Vek 9: very long dash, two short dashes _______ __ __", {11.5, -2.0, 3.0, -2.0, 3.0, -2.0}},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, and char may be signed, so each byte goes
        // through unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

const DxfLineType& LineTypeForHost(int hostLineType) {
    if (hostLineType < 0 || hostLineType >= kHostLineTypeCount) {
        return kLineTypes[0];
    }
    return kLineTypes[hostLineType];
}

int HostLineTypeOfName(std::string_view name) {
    for (int i = 0; i < kHostLineTypeCount; ++i) {
        if (EqualsNoCase(name, kLineTypes[i].name)) {
            return i;
        }
    }
    // Callers cannot tell an unknown name from CONTINUOUS, since both give 0.
    return 0;
}

double PatternLength(const DxfLineType& lineType) {
    double total = 0.0;
    for (double dash : lineType.pattern) {
        // Gaps are stored as negative lengths, so a plain sum would cancel them: {3.0, -2.0} is
        // 5.0 long, not 1.0. An empty pattern gives 0.
        total += std::fabs(dash);
    }
    return total;
}

} // namespace vekdxf
