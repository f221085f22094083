// The host's display colours and line-type dash patterns, one table for the
// SVG picture and the interactive window (data: host_palette.json, which
// the DXF converter reads too).
#pragma once

#include <optional>
#include <span>

namespace sim {

struct HostRgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The sixteen display colours by host colour number; none outside 0..15.
std::optional<HostRgb> HostDisplayColor(int hostColor);

// On-off lengths in screen pixels of a host line type (on, off, on, ...);
// empty for 0 (solid) and any number the host does not know.
std::span<const int> HostDashPattern(int lineType);

} // namespace sim
