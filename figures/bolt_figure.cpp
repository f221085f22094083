#include "figures/figures.h"
#include "figures/hexagon.h"
#include "figures/matching_rows.h"
#include "master/master.h"
#include "settings/settings.h"

namespace {

void DrawBoltHead(Point center, double headDiameter) {
    const int segment = ::VekSgmCreateSegment(0, 0);
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[0] = center.x;
    circle.v[1] = center.y;
    circle.v[2] = headDiameter * 0.5;
    const int figure = ::VekFigCreateFigure(segment, &circle);
    LineAttribute pen = MakePen(PlugInSettings.mColorHead, PlugInSettings.mLTypeHead);
    ::VekFigSetLineType2(figure, &pen);
    ::VekSgmChangeLayer(segment, TextToInt(PlugInSettings.mLayer1));
    TagSegment(segment, kBoltTagNumber, kBoltTagText);
}

} // namespace

bool DrawBoltFigure(int holeId, int32_t& boltCount) {
    return ForEachMatchingRow(holeId, PlugInSettings.mLayerFrom1, PlugInSettings.mLayerTo1, BoltTable,
                              [&](Point center, const DimensionRow& row) {
                                  const int segment = DrawBoltHexagon(center, row.mAcrossFlats);
                                  ++boltCount;
                                  TagSegment(segment, kBoltTagNumber, kBoltTagText);
                                  if (PlugInSettings.mIsCheckHead != 0) {
                                      DrawBoltHead(center, row.mHeadDia);
                                  }
                              });
}
