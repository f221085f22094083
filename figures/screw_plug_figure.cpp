/*
 * Draws a hexagon, as wide as the selected row's mAcrossFlats, for each item ForEachMatchingRow
 * passes on, and counts it in the caller's running plugCount.
 */
#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount, FigurePass& pass) {
    return ForEachMatchingRow(
        holeId, pass.plugRange, *pass.plugTable, pass, [&](Point center, const DimensionRow& row) {
            DrawHexagon(center, row.mAcrossFlats, pass.plugPen, pass.plugLayer, kPlugTagNumber, kPlugTagText);
            ++plugCount;
        });
}
