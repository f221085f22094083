#include "figures/figures.h"
#include "master/master.h"

#include <algorithm>

const DimensionRow* SelectDimensionRow(double diameter, const DimensionTable& table) {
    const int count = std::clamp(table.count, 0, MaxDimensionRows);
    const DimensionRow* selected = nullptr;
    // Rows in file order up to the first one that starts above the diameter;
    // the last row passed wins, so unsorted tables behave as they read.
    for (int i = 0; i < count; ++i) {
        if (table.rows[i].mHoleDia > diameter) {
            break;
        }
        selected = &table.rows[i];
    }
    return selected;
}
