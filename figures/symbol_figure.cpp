#include "figures/symbol_kind.h"
#include "master/master.h"
#include "settings/settings.h"

namespace {

void TagSegment(int segmentId, const SymbolKind& kind) {
    AttributeValue value{};
    value.kind = kVekAttributeText;
    value.text = kind.tagText;
    ::VekSgmSetAttribute(segmentId, kind.tagNumber, &value);
}

// Every segment of a symbol: created, filled by its figure, put on the layer, tagged.
template <typename Figure> void DrawSymbolSegment(const SymbolPass& symbol, Figure&& figure) {
    const int segment = ::VekSgmCreateSegment(kVekNewSegment, kVekNewSegment);
    figure(segment);
    ::VekSgmChangeLayer(segment, symbol.layer);
    TagSegment(segment, *symbol.kind);
}

void DrawHeadCircle(int segment, Point center, const DimensionRow& row, const LineAttribute& headPen) {
    FigureRecord circle{};
    circle.type = kVekCircle;
    circle.v[0] = center.x;
    circle.v[1] = center.y;
    circle.v[2] = row.mHeadDia * 0.5;
    const int figure = ::VekFigCreateFigure(segment, &circle);
    LineAttribute pen = headPen;
    ::VekFigSetLineType2(figure, &pen);
}

} // namespace

FigurePass MakeFigurePass(const PlugInSettingsRecord& options, std::span<const SymbolKind* const> kinds) {
    FigurePass pass;
    pass.symbols.reserve(kinds.size());
    for (const SymbolKind* kind : kinds) {
        const SymbolHead* head = kind->head;
        pass.symbols.push_back(SymbolPass{
            kind,
            options.*kind->enabled != 0,
            MakeCodeRange(options.*kind->codeFrom, options.*kind->codeTo),
            TextToInt(options.*kind->layer),
            MakeHostPenRecord(options.*kind->color, options.*kind->lineType),
            head != nullptr && options.*head->enabled != 0,
            head != nullptr ? MakeHostPenRecord(options.*head->color, options.*head->lineType) : LineAttribute{},
        });
    }
    return pass;
}

bool DrawSymbolFigure(int holeId, int32_t& count, const SymbolPass& symbol, FigurePass& pass) {
    Point center;
    if (!GetHoleCenter(holeId, center)) {
        return false;
    }
    // Filled in place: the pass hands the same two lists in for every hole.
    if (!GetHoleRadii(holeId, pass.radii, pass.codes)) {
        return false;
    }
    for (size_t i = 0; i < pass.radii.size(); ++i) {
        if (!CodeMatches(symbol.range, pass.codes[i])) {
            continue;
        }
        // No row, or a row without a width (a line of zeros), means no size to
        // draw with: the item gets nothing and is not counted.
        const DimensionRow* row = SelectDimensionRow(pass.radii[i] * 2.0, *symbol.kind->table);
        if (row == nullptr || !(row->mAcrossFlats > 0.0)) {
            continue;
        }
        DrawSymbolSegment(symbol, [&](int segment) { symbol.kind->figure(segment, center, *row, symbol.pen); });
        ++count;
        if (symbol.head) {
            DrawSymbolSegment(symbol, [&](int segment) { DrawHeadCircle(segment, center, *row, symbol.headPen); });
        }
    }
    return true;
}
