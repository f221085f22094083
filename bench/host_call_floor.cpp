/*
 * Replays a creation pass from a plan worked out beforehand, so that only host calls and the
 * filling of their records remain. MakeFloorPlan runs first and turns the settings and the two
 * dimension tables into one symbol plan for the bolt and one for the plug. RunHostCallFloor then
 * walks the host's selection and hands each hole's first entry to Symbol twice, bolt before plug.
 * Symbol takes the centre from the host's figures and draws through Hexagon and, where the plan
 * asks for it, Head. The order of calls matters, because bench_main.cpp compares the two traces
 * entry by entry.
 */
#include "bench/host_call_floor.h"
#include "bench/module_fixture.h"
#include "figures/symbol_kind.h"
#include "master/master.h"
#include "settings/settings.h"

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// Start point in v[0] and v[1], end point in v[2] and v[3], both shifted from the origin to the
// hole's centre.
FigureRecord Line(Point center, Point from, Point to) {
    FigureRecord record{};
    record.type = kVekLine;
    // 0 + d is d, so centre + offset gives the module's corner to the bit.
    record.v[0] = center.x + from.x;
    record.v[1] = center.y + from.y;
    record.v[2] = center.x + to.x;
    record.v[3] = center.y + to.y;
    return record;
}

// Every symbol segment ends on its layer with its tag.
void LayerAndTag(int segment, const SymbolPlan& plan) {
    ::VekSgmChangeLayer(segment, plan.layer);
    AttributeValue tag{};
    tag.kind = kVekAttributeText;
    tag.text = plan.tagText;
    ::VekSgmSetAttribute(segment, plan.tagNumber, &tag);
}

// The enum names the plan's corners in array order, from 90 degrees on in steps of 60. The edges
// run the other way round: the first goes from 30 to 90, the second from 330 to 30, and the sixth
// from 90 to 150 closes the outline.
void Hexagon(Point center, const SymbolPlan& plan) {
    enum { C90, C150, C210, C270, C330, C30 };
    const auto& c = plan.corners;
    FigureRecord lines[6] = {Line(center, c[C30], c[C90]),   Line(center, c[C330], c[C30]),
                             Line(center, c[C270], c[C330]), Line(center, c[C210], c[C270]),
                             Line(center, c[C150], c[C210]), Line(center, c[C90], c[C150])};
    LineAttribute pen = plan.pen;
    const int segment = ::VekSgmCreateSegment(kVekNewSegment, kVekNewSegment);
    // The first line goes in by segment id, and each later one is inserted after the figure id
    // returned for the line before it.
    int previous = ::VekFigCreateFigure(segment, &lines[0]);
    ::VekFigSetLineType2(previous, &pen);
    for (int i = 1; i < 6; ++i) {
        previous = ::VekFigInsertFigure(previous, &lines[i]);
        ::VekFigSetLineType2(previous, &pen);
    }
    LayerAndTag(segment, plan);
}

// The circle gets a segment of its own, so a bolt with a head makes two segments and the plug one:
// the three per hole that creation_pass_bench.cpp checks for.
void Head(Point center, const SymbolPlan& plan) {
    const int segment = ::VekSgmCreateSegment(kVekNewSegment, kVekNewSegment);
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[0] = center.x;
    circle.v[1] = center.y;
    circle.v[2] = plan.headRadius;
    LineAttribute pen = plan.headPen;
    const int figure = ::VekFigCreateFigure(segment, &circle);
    ::VekFigSetLineType2(figure, &pen);
    LayerAndTag(segment, plan);
}

// One symbol's reads (record, segments, figures, record again) and drawing.
int Symbol(int hole, const SymbolPlan& plan) {
    // Neither this record nor the later one is used for drawing. They are read and freed because
    // the calls themselves are part of the floor.
    HoleRecord record{};
    ::VekHolGetHoleData(hole, &record);
    ::VekHoleFreeHoleData(&record);
    HoleSegmentEntry entries[kVekHoleSegmentCapacity] = {};
    const int segments = ::VekHolGetHoleSegmentId(hole, entries, kVekHoleSegmentCapacity);
    FigureRecord figures[kVekSegmentFigureCapacity];
    Point center;
    // With several segments the last one read sets the centre.
    for (int s = 0; s < segments; ++s) {
        ::VekFigGetFigure2(&entries[s], figures, kVekSegmentFigureCapacity);
        // The drawings put the hole's circle first.
        center = Point{figures[0].v[0], figures[0].v[1]};
    }
    HoleRecord items{};
    ::VekHolGetHoleData(hole, &items);
    ::VekHoleFreeHoleData(&items);
    Hexagon(center, plan);
    if (plan.head) {
        Head(center, plan);
    }
    return 1;
}

} // namespace

// Throws instead of returning a partial plan, so a caller that gets one can draw both symbols from
// it.
FloorPlan MakeFloorPlan(int entriesPerHole) {
    // The module started sets the base folder the master files are found in.
    Module();
    if (!LoadBoltTable() || !LoadScrewPlugTable()) {
        throw std::runtime_error("the master files do not load");
    }
    const DimensionRow* boltRow = SelectDimensionRow(kBoltHoleDiameter, BoltTable);
    const DimensionRow* plugRow = SelectDimensionRow(kPlugHoleDiameter, ScrewPlugTable);
    // RunHostCallFloor draws bolt and plug without looking at the settings, so both must be
    // enabled here. The null checks also guard the row reads below.
    if (boltRow == nullptr || plugRow == nullptr || PlugInSettings.mIsCheck1 == 0 || PlugInSettings.mIsCheck2 == 0) {
        throw std::runtime_error("the floor needs both symbols enabled and both tables loaded");
    }
    FloorPlan plan;
    plan.entriesPerHole = entriesPerHole;
    // Corners around the origin serve every hole, since Line adds the centre later.
    plan.bolt.corners = HexagonCorners(Point{}, boltRow->mAcrossFlats);
    plan.bolt.pen = MakeHostPenRecord(PlugInSettings.mColor1, PlugInSettings.mLType1);
    plan.bolt.layer = TextToInt(PlugInSettings.mLayer1);
    plan.bolt.tagNumber = kHexBolt.tagNumber;
    plan.bolt.tagText = kHexBolt.tagText;
    plan.bolt.head = PlugInSettings.mIsCheckHead != 0;
    // The table holds a diameter, the circle record takes a radius.
    plan.bolt.headRadius = boltRow->mHeadDia * 0.5;
    plan.bolt.headPen = MakeHostPenRecord(PlugInSettings.mColorHead, PlugInSettings.mLTypeHead);
    plan.plug.corners = HexagonCorners(Point{}, plugRow->mAcrossFlats);
    plan.plug.pen = MakeHostPenRecord(PlugInSettings.mColor2, PlugInSettings.mLType2);
    plan.plug.layer = TextToInt(PlugInSettings.mLayer2);
    plan.plug.tagNumber = kScrewPlug.tagNumber;
    plan.plug.tagText = kScrewPlug.tagText;
    return plan;
}

// Needs entriesPerHole to be at least 1 and equal to the number of entries the selection holds for
// each hole, as it is the divisor that finds a hole's first entry.
void RunHostCallFloor(const FloorPlan& plan) {
    int32_t bolts = 0;
    int32_t plugs = 0;
    const intptr_t list = ::VekIddOpenSelIdData(1);
    SelectionEntry entry{};
    int index = 0;
    // The index also advances on skipped entries. With three entries per hole, 0, 3 and 6 are
    // drawn, while 1, 2, 4 and 5 only have their hole looked up.
    for (int more = ::VekIddGetHeadSelIdData(list, &entry); more != kVekFailed;
         more = ::VekIddGetNextSelIdData(list, &entry), ++index) {
        // The element takes the figure id first and the segment second, the reverse of the
        // selection entry.
        ElementRef element{entry.second, entry.segment};
        const int hole = ::VekHolGetHoleId(&element);
        // The selections hold a hole's entries one after another.
        if (hole == kVekNoHole || index % plan.entriesPerHole != 0) {
            continue;
        }
        bolts += Symbol(hole, plan.bolt);
        plugs += Symbol(hole, plan.plug);
    }
    ::VekIddCloseSelIdData(list);
    char summary[160];
    // The text has to equal the module's byte for byte, because the collected output is compared
    // too.
    std::snprintf(summary, sizeof summary, "-.육각볼트 작성수량 : %d\n-.스크류 플러스 작성수량 : %d", bolts, plugs);
    ::VekDlgMessageBox(summary);
}

} // namespace bench
