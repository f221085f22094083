// Reading holes from the host and drawing the two symbols.
#pragma once

#include "host/VekLib.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct DimensionTable;
struct DimensionRow;
struct PlugInSettingsRecord;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

bool GetHoleCenter(int holeId, Point& center);
bool GetHoleRadii(int holeId, std::vector<double>& radii, std::vector<uint32_t>& codes);

struct CodeRange {
    uint32_t from;
    uint32_t to;
};
CodeRange MakeCodeRange(std::string_view fromText, std::string_view toText);
bool CodeMatches(const CodeRange& range, uint32_t code);

// nullptr when no row qualifies.
const DimensionRow* SelectDimensionRow(double diameter, const DimensionTable& table);

// C90, C150, C210, C270, C330, C30.
std::array<Point, 6> HexagonCorners(Point center, double acrossFlats);

// What the figures take from the options and the two tables, worked out
// once, and the lists a hole's items are read into: a creation pass makes
// it before its first hole.
struct FigurePass {
    const DimensionTable* boltTable;
    const DimensionTable* plugTable;
    CodeRange boltRange;
    CodeRange plugRange;
    int32_t boltLayer;
    int32_t plugLayer;
    LineAttribute boltPen;
    LineAttribute headPen;
    LineAttribute plugPen;
    bool boltHead;
    std::vector<double> radii;
    std::vector<uint32_t> codes;
};
FigurePass MakeFigurePass(const PlugInSettingsRecord& options, const DimensionTable& boltTable,
                          const DimensionTable& plugTable);
bool DrawBoltFigure(int holeId, int32_t& boltCount, FigurePass& pass);
bool DrawScrewPlugFigure(int holeId, int32_t& plugCount, FigurePass& pass);

constexpr int kBoltTagNumber = 8888;
constexpr int kPlugTagNumber = 8889;
constexpr const char* kBoltTagText = "HexBolt1";
constexpr const char* kPlugTagText = "HexBolt2";
