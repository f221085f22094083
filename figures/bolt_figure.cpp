#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

namespace {

void DrawBoltHead(Point center, double headDiameter, int32_t layer) {
    const int segment = ::VekSgmCreateSegment(0, 0);
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[0] = center.x;
    circle.v[1] = center.y;
    circle.v[2] = headDiameter * 0.5;
    const int figure = ::VekFigCreateFigure(segment, &circle);
    LineAttribute pen = MakePen(PlugInSettings.mColorHead, PlugInSettings.mLTypeHead);
    ::VekFigSetLineType2(figure, &pen);
    ::VekSgmChangeLayer(segment, layer);
    TagSegment(segment, kBoltTagNumber, kBoltTagText);
}

} // namespace

FigurePass MakeFigurePass() {
    return FigurePass{MakeCodeRange(PlugInSettings.mLayerFrom1, PlugInSettings.mLayerTo1),
                      MakeCodeRange(PlugInSettings.mLayerFrom2, PlugInSettings.mLayerTo2),
                      TextToInt(PlugInSettings.mLayer1),
                      TextToInt(PlugInSettings.mLayer2),
                      {},
                      {}};
}

bool DrawBoltFigure(int holeId, int32_t& boltCount) {
    FigurePass pass = MakeFigurePass();
    return DrawBoltFigure(holeId, boltCount, pass);
}

bool DrawBoltFigure(int holeId, int32_t& boltCount, FigurePass& pass) {
    const LineAttribute pen = MakePen(PlugInSettings.mColor1, PlugInSettings.mLType1);
    return ForEachMatchingRow(holeId, pass.boltRange, BoltTable, pass, [&](Point center, const DimensionRow& row) {
        const int segment = DrawHexagon(center, row.mAcrossFlats, pen, pass.boltLayer);
        ++boltCount;
        TagSegment(segment, kBoltTagNumber, kBoltTagText);
        if (PlugInSettings.mIsCheckHead != 0) {
            DrawBoltHead(center, row.mHeadDia, pass.boltLayer);
        }
    });
}
