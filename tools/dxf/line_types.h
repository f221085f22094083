// Host line types 0..9 as DXF line types: 0 is CONTINUOUS, 1..9 are our
// own dash patterns, written to the LTYPE table of every exported file.
#pragma once

#include <string_view>
#include <vector>

namespace vekdxf {

struct DxfLineType {
    const char* name;
    const char* description;
    // Dash lengths in drawing units: positive draws, negative is a gap, 0 a dot.
    std::vector<double> pattern;
};

constexpr int kHostLineTypeCount = 10;

// Host line types outside 0..9 are drawn solid, as the module's own table does.
const DxfLineType& LineTypeForHost(int hostLineType);
// Host number of a DXF line-type name, without regard to case; other names are solid (0).
int HostLineTypeOfName(std::string_view name);
double PatternLength(const DxfLineType& lineType);

} // namespace vekdxf
