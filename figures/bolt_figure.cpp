/*
 * Prepares the values for a drawing pass and draws the bolt symbols. MakeFigurePass turns the
 * option texts into code ranges, layers and pens; DrawBoltFigure then uses them for one hole,
 * drawing a hexagon for each match and, if asked for, a head circle. The head has its own segment
 * and pen but shares the bolt's layer and tag.
 */
#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

namespace {

void DrawBoltHead(Point center, double headDiameter, const LineAttribute& headPen, int32_t layer) {
    const int segment = ::VekSgmCreateSegment(kVekNewSegment, kVekNewSegment);
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[0] = center.x;
    circle.v[1] = center.y;
    // The third value is the radius: a head diameter of 16 gives 8.
    circle.v[2] = headDiameter * 0.5;
    const int figure = ::VekFigCreateFigure(segment, &circle);
    LineAttribute pen = headPen;
    ::VekFigSetLineType2(figure, &pen);
    ::VekSgmChangeLayer(segment, layer);
    TagSegment(segment, kBoltTagNumber, kBoltTagText);
}

} // namespace

FigurePass MakeFigurePass(const PlugInSettingsRecord& options, const DimensionTable& boltTable,
                          const DimensionTable& plugTable) {
    // The pass keeps pointers to both tables, so they must outlive it. The values go in by
    // position; two swapped layers would still compile.
    return FigurePass{&boltTable,
                      &plugTable,
                      MakeCodeRange(options.mLayerFrom1, options.mLayerTo1),
                      MakeCodeRange(options.mLayerFrom2, options.mLayerTo2),
                      TextToInt(options.mLayer1),
                      TextToInt(options.mLayer2),
                      MakeHostPenRecord(options.mColor1, options.mLType1),
                      MakeHostPenRecord(options.mColorHead, options.mLTypeHead),
                      MakeHostPenRecord(options.mColor2, options.mLType2),
                      options.mIsCheckHead != 0,
                      {},
                      {}};
}

bool DrawBoltFigure(int holeId, int32_t& boltCount, FigurePass& pass) {
    return ForEachMatchingRow(
        holeId, pass.boltRange, *pass.boltTable, pass, [&](Point center, const DimensionRow& row) {
            DrawHexagon(center, row.mAcrossFlats, pass.boltPen, pass.boltLayer, kBoltTagNumber, kBoltTagText);
            // Adds to the caller's count, one per hexagon; the head is not counted separately.
            ++boltCount;
            if (pass.boltHead) {
                DrawBoltHead(center, row.mHeadDia, pass.headPen, pass.boltLayer);
            }
        });
}
