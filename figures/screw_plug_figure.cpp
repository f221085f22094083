#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount) {
    FigurePass pass = MakeFigurePass();
    return DrawScrewPlugFigure(holeId, plugCount, pass);
}

bool DrawScrewPlugFigure(int holeId, int32_t& plugCount, FigurePass& pass) {
    const LineAttribute pen = MakePen(PlugInSettings.mColor2, PlugInSettings.mLType2);
    return ForEachMatchingRow(holeId, pass.plugRange, ScrewPlugTable, pass, [&](Point center, const DimensionRow& row) {
        const int segment = DrawHexagon(center, row.mAcrossFlats, pen, pass.plugLayer);
        ++plugCount;
        TagSegment(segment, kPlugTagNumber, kPlugTagText);
    });
}
