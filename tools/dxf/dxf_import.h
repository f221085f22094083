// A DXF plate as a drawing file: every CIRCLE becomes a hole with one
// segment holding the circle and one machining item (the code its layer is
// given, diameter 2r); LINEs, ARCs and polylines become untagged segments
// of lines. Only model space is read; blocks are not expanded.
#pragma once

#include "drawing_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vekdxf {

struct ImportOptions {
    // DXF layer name (letter case ignored) -> machining code of its circles.
    std::vector<std::pair<std::string, uint32_t>> codes;
    // Code for circles on layers without an entry; without it they are an error.
    std::optional<uint32_t> defaultCode;
    // Circles with the same centre form one hole, one segment and item per circle.
    bool concentric = false;
};

struct LayerNumber {
    std::string name; // UTF-8
    int number = 0;
};

struct ImportResult {
    Drawing drawing;
    std::vector<LayerNumber> layers;    // the layers used, in order of first use
    std::map<std::string, int> ignored; // entity type -> how many were not taken
    // The drawing's units ($INSUNITS) and the factor that made millimetres of them.
    std::string units = "millimetres";
    double scale = 1.0;
};

// text: the whole file. nullopt with error set to one line when the file is
// no sound DXF or the options do not fit it.
std::optional<ImportResult> ImportDxf(std::string_view text, const ImportOptions& options, std::string& error);

} // namespace vekdxf
