// What every symbol is drawn from: a hole's centre and items, the machining
// code test, the dimension row and the hexagon's corners.
#pragma once

#include "host/VekLib.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct DimensionTable;
struct DimensionRow;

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
