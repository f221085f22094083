#include "figures/figures.h"
#include "figures/hexagon.h"
#include "master/master.h"
#include "settings/settings.h"

#include <vector>

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount) {
    Point center;
    if (!GetHoleCenter(holeId, center)) {
        return false;
    }
    std::vector<double> radii;
    std::vector<uint32_t> codes;
    if (!GetHoleRadii(holeId, radii, codes)) {
        return false;
    }
    const CodeRange range = MakeCodeRange(PlugInSettings.mLayerFrom2, PlugInSettings.mLayerTo2);
    for (size_t i = 0; i < radii.size(); ++i) {
        if (!CodeMatches(range, codes[i])) {
            continue;
        }
        // No row means no size to draw with: the item gets nothing and is not counted.
        const DimensionRow* row = SelectDimensionRow(radii[i] * 2.0, ScrewPlugTable);
        if (row == nullptr) {
            continue;
        }
        const int segment = DrawPlugHexagon(center, row->mAcrossFlats);
        ++plugCount;
        TagSegment(segment, kPlugTagNumber, kPlugTagText);
    }
    return true;
}
