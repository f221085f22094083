// The kinds of symbol the module draws and deletes. A hex bolt and a screw
// plug differ only in their rows: the creation pass, the compare functions
// and the delete modes walk the table, so a new kind is a row and its figure.
#pragma once

#include "figures/figures.h"
#include "host/VekLib.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DimensionRow;
struct DimensionTable;
struct PlugInSettingsRecord;

// Draws a symbol's figures into its new segment, each in the pen; the caller
// then puts the segment on its layer and tags it.
using SymbolFigureFunc = void (*)(int segment, Point center, const DimensionRow& row, const LineAttribute& pen);

// A circle of the row's head diameter, drawn after each symbol in a segment of its own.
struct SymbolHead {
    int32_t PlugInSettingsRecord::*enabled;
    int32_t PlugInSettingsRecord::*color;
    int32_t PlugInSettingsRecord::*lineType;
};

// One bit per figure type as the host numbers them (kVekLine, kVekCircle).
constexpr uint32_t FigureTypeBit(int type) { return type >= 0 && type < 32 ? uint32_t{1} << type : 0; }

struct SymbolKind {
    // The attribute every segment of the kind carries.
    int tagNumber;
    const char* tagText;
    // The figure types its segments are made of: a delete pick takes no others.
    uint32_t figureTypes;
    // Its options in PlugInSettings.
    int32_t PlugInSettingsRecord::*enabled;
    std::string PlugInSettingsRecord::*codeFrom;
    std::string PlugInSettingsRecord::*codeTo;
    std::string PlugInSettingsRecord::*layer;
    int32_t PlugInSettingsRecord::*color;
    int32_t PlugInSettingsRecord::*lineType;
    // The rows the items' diameters select, read again by every creation
    // pass, and the message shown when they cannot be.
    const DimensionTable* table;
    bool (*loadTable)();
    const char* tableError;
    // Its line of the creation summary, up to the count.
    const char* summaryLabel;
    SymbolFigureFunc figure;
    const SymbolHead* head; // null: the kind has none
};

extern const SymbolKind kHexBolt;
extern const SymbolKind kScrewPlug;

// The kinds in drawing order: hex bolts, then screw plugs.
std::span<const SymbolKind* const> SymbolKinds();

// Puts another table of kinds in place for one scope (tests add a kind this
// way) and restores the one before it.
class SymbolKindsGuard {
  public:
    explicit SymbolKindsGuard(std::span<const SymbolKind* const> kinds);
    ~SymbolKindsGuard();
    SymbolKindsGuard(const SymbolKindsGuard&) = delete;
    SymbolKindsGuard& operator=(const SymbolKindsGuard&) = delete;

  private:
    std::span<const SymbolKind* const> mPrevious;
};

// One kind with its options worked out, as a creation pass draws it.
struct SymbolPass {
    const SymbolKind* kind;
    bool enabled;
    CodeRange range;
    int32_t layer;
    LineAttribute pen;
    bool head;
    LineAttribute headPen;
};

// Every kind's pass, and the lists a hole's items are read into: a creation
// pass makes it before its first hole.
struct FigurePass {
    std::vector<SymbolPass> symbols;
    std::vector<double> radii;
    std::vector<uint32_t> codes;
};
FigurePass MakeFigurePass(const PlugInSettingsRecord& options,
                          std::span<const SymbolKind* const> kinds = SymbolKinds());

// Draws the kind's symbol on every item of the hole whose code lies in its
// range and adds the number of symbols drawn to count (heads do not count);
// false when the hole cannot be read.
bool DrawSymbolFigure(int holeId, int32_t& count, const SymbolPass& symbol, FigurePass& pass);

// The host's pen record for a colour and a line type.
LineAttribute MakeHostPenRecord(int32_t color, int32_t lineType);

// The figure of both kinds: six lines round the centre, the row's width across flats apart.
void DrawHexagon(int segment, Point center, const DimensionRow& row, const LineAttribute& pen);
