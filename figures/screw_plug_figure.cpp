#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount, FigurePass& pass) {
    return ForEachMatchingRow(
        holeId, pass.plugRange, *pass.plugTable, pass, [&](Point center, const DimensionRow& row) {
            const int segment = DrawHexagon(center, row.mAcrossFlats, pass.plugPen, pass.plugLayer);
            ++plugCount;
            TagSegment(segment, kPlugTagNumber, kPlugTagText);
        });
}
