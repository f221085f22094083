#include "figures/figures.h"
#include "figures/hexagon.h"
#include "master/master.h"
#include "settings/settings.h"

#include <vector>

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
    Point center;
    if (!GetHoleCenter(holeId, center)) {
        return false;
    }
    std::vector<double> radii;
    std::vector<uint32_t> codes;
    if (!GetHoleRadii(holeId, radii, codes)) {
        return false;
    }
    const CodeRange range = MakeCodeRange(PlugInSettings.mLayerFrom1, PlugInSettings.mLayerTo1);
    for (size_t i = 0; i < radii.size(); ++i) {
        if (!CodeMatches(range, codes[i])) {
            continue;
        }
        // No row means no size to draw with: the item gets nothing and is not counted.
        const DimensionRow* row = SelectDimensionRow(radii[i] * 2.0, BoltTable);
        if (row == nullptr) {
            continue;
        }
        const int segment = DrawBoltHexagon(center, row->mAcrossFlats);
        ++boltCount;
        TagSegment(segment, kBoltTagNumber, kBoltTagText);
        if (PlugInSettings.mIsCheckHead != 0) {
            DrawBoltHead(center, row->mHeadDia);
        }
    }
    return true;
}
