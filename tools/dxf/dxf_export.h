// A drawing file as DXF (R2000): layers named by their numbers, the host's
// colours as the nearest ACI plus the exact true colour, the host's line
// types as CONTINUOUS and the nine VEK_LT patterns, segment and figure ids
// and the segments' attributes as XDATA of the application "VEK".
#pragma once

#include "drawing_file.h"

#include <string>

namespace vekdxf {

constexpr const char* kXdataApp = "VEK";

struct ExportCounts {
    int lines = 0;
    int circles = 0;
    int skipped = 0; // figures of another type, circles without a positive radius
};

bool ExportDxf(const Drawing& drawing, const std::string& path, ExportCounts& counts, std::string& error);

} // namespace vekdxf
