// The walk both symbols share: the hole's items in radius order, those whose
// code passes the test, each with the table row its diameter selects.
#pragma once

#include "figures/figures.h"
#include "master/master.h"

#include <vector>

// Calls draw(center, row) per matching item; false when the hole cannot be read.
template <typename Draw>
bool ForEachMatchingRow(int holeId, const CodeRange& range, const DimensionTable& table, FigurePass& pass,
                        Draw&& draw) {
    Point center;
    if (!GetHoleCenter(holeId, center)) {
        return false;
    }
    std::vector<double>& radii = pass.radii;
    std::vector<uint32_t>& codes = pass.codes;
    if (!GetHoleRadii(holeId, radii, codes)) {
        return false;
    }
    for (size_t i = 0; i < radii.size(); ++i) {
        if (!CodeMatches(range, codes[i])) {
            continue;
        }
        // No row, or a row without a width (a line of zeros), means no size to
        // draw with: the item gets nothing and is not counted.
        const DimensionRow* row = SelectDimensionRow(radii[i] * 2.0, table);
        if (row != nullptr && row->mAcrossFlats > 0.0) {
            draw(center, *row);
        }
    }
    return true;
}
