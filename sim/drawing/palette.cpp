/*
 * Looks up colours and dash patterns in the static tables of palette_data, turning a number
 * without an entry into an empty result.
 */
#include "sim/drawing/palette.h"

#include "sim/drawing/host_palette_data.h"

#include <iterator>

namespace sim {

std::optional<HostRgb> HostDisplayColor(int hostColor) {
    if (hostColor < 0 || hostColor >= static_cast<int>(std::size(palette_data::kColors))) {
        return std::nullopt;
    }
    const auto& c = palette_data::kColors[hostColor];
    return HostRgb{c[0], c[1], c[2]};
}

std::span<const int> HostDashPattern(int lineType) {
    for (const palette_data::LineType& type : palette_data::kLineTypes) {
        if (type.number == lineType) {
            // The span points into the table itself, so nothing is copied.
            return {type.pixels, type.count};
        }
    }
    return {};
}

} // namespace sim
