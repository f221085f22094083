// The creation pass's host calls without the module: the same calls with
// the same records, in the same order, for the drawings of module_fixture.h.
// What the module decides (which holes are new, which items match, which
// row applies, the hexagon's corners) is worked out once beforehand.
#pragma once

#include "figures/figures.h"
#include "host/VekLib.h"

#include <array>
#include <cstdint>

namespace bench {

struct SymbolPlan {
    std::array<Point, 6> corners; // hexagon corners around (0, 0)
    LineAttribute pen{};
    int layer = 0;
    int tagNumber = 0;
    const char* tagText = "";
    bool head = false;
    double headRadius = 0.0;
    LineAttribute headPen{};
};

struct FloorPlan {
    SymbolPlan bolt;
    SymbolPlan plug;
    int entriesPerHole = 1;
};

// Loads the master files and reads the settings the module has loaded.
FloorPlan MakeFloorPlan(int entriesPerHole);
void RunHostCallFloor(const FloorPlan& plan);

} // namespace bench
