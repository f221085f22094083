/*
 * Fills in the constant rows that describe the kinds and keeps the current list of them in one
 * global span. SymbolKinds hands out that span, MakeFigurePass reads the options through the rows'
 * member pointers, and SymbolKindsGuard swaps the span for a scope.
 */
#include "figures/symbol_kind.h"
#include "master/master.h"
#include "settings/settings.h"

namespace {

using R = PlugInSettingsRecord;

constexpr SymbolHead kBoltHead{&R::mIsCheckHead, &R::mColorHead, &R::mLTypeHead};

} // namespace

// A bolt's segments are its hexagon and its head circle; a plug is a hexagon only.
constinit const SymbolKind kHexBolt{
    .tagNumber = 8888,
    .tagText = "HexBolt1",
    .figureTypes = FigureTypeBit(kVekLine) | FigureTypeBit(kVekCircle),
    .enabled = &R::mIsCheck1,
    .codeFrom = &R::mLayerFrom1,
    .codeTo = &R::mLayerTo1,
    .layer = &R::mLayer1,
    .color = &R::mColor1,
    .lineType = &R::mLType1,
    .table = &BoltTable,
    .loadTable = LoadBoltTable,
    .tableError = "Vortane1.txt 파일에 오류가 발생하였습니다.",
    .summaryLabel = "-.육각볼트 작성수량 : ",
    .figure = DrawHexagon,
    .head = &kBoltHead,
};

// Giving this kind a head would also need the kVekCircle bit in figureTypes, since DrawHeadCircle
// creates a kVekCircle figure.
constinit const SymbolKind kScrewPlug{
    .tagNumber = 8889,
    .tagText = "HexBolt2",
    .figureTypes = FigureTypeBit(kVekLine),
    .enabled = &R::mIsCheck2,
    .codeFrom = &R::mLayerFrom2,
    .codeTo = &R::mLayerTo2,
    .layer = &R::mLayer2,
    .color = &R::mColor2,
    .lineType = &R::mLType2,
    .table = &ScrewPlugTable,
    .loadTable = LoadScrewPlugTable,
    .tableError = "Vortane2.txt 파일에 오류가 발생하였습니다.",
    .summaryLabel = "-.스크류 플러스 작성수량 : ",
    .figure = DrawHexagon,
    .head = nullptr,
};

namespace {

constinit const SymbolKind* const kKinds[] = {&kHexBolt, &kScrewPlug};

constinit std::span<const SymbolKind* const> gKinds = kKinds;

} // namespace

std::span<const SymbolKind* const> SymbolKinds() { return gKinds; }

// Only the span is kept, so the array behind it must outlive the guard. Nested guards must end in
// reverse order for the first list to come back.
SymbolKindsGuard::SymbolKindsGuard(std::span<const SymbolKind* const> kinds) : mPrevious(gKinds) { gKinds = kinds; }

SymbolKindsGuard::~SymbolKindsGuard() { gKinds = mPrevious; }
