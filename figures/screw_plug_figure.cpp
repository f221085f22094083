#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount) {
    return ForEachMatchingRow(holeId, PlugInSettings.mLayerFrom2, PlugInSettings.mLayerTo2, ScrewPlugTable,
                              [&](Point center, const DimensionRow& row) {
                                  const int segment = DrawPlugHexagon(center, row.mAcrossFlats);
                                  ++plugCount;
                                  TagSegment(segment, kPlugTagNumber, kPlugTagText);
                              });
}
