/*
 * Resolves a colour name to its row, and that row to the host's colour number or a packed RGB
 * value. A name in no row gets index 0, whose slot holds the default row, so it comes out as white
 * with host colour 0.
 */
#include "pens/row_table.h"

namespace {

constexpr ColorRow kDefaultColorRow{"MAINCOLOR01", 0, 255, 255, 255};

constexpr ColorRow kColorRows[] = {
    {"MAINCOLOR01", 0, 255, 255, 255}, {"MAINCOLOR02", 1, 0, 192, 255},    {"MAINCOLOR03", 2, 60, 255, 80},
    {"MAINCOLOR04", 3, 255, 64, 192},  {"MAINCOLOR05", 4, 224, 224, 0},    {"MAINCOLOR06", 5, 255, 0, 0},
    {"MAINCOLOR07", 6, 255, 128, 128}, {"MAINCOLOR08", 7, 0, 128, 255},    {"MAINCOLOR09", 8, 255, 255, 0},
    {"MAINCOLOR10", 9, 128, 128, 128}, {"MAINCOLOR11", 10, 0, 255, 255},   {"MAINCOLOR12", 11, 0, 0, 255},
    {"MAINCOLOR13", 12, 128, 0, 255},  {"MAINCOLOR14", 13, 128, 128, 255}, {"MAINCOLOR15", 14, 128, 0, 128},
    {"MAINCOLOR16", 15, 128, 128, 0},
};

} // namespace

// Built at compile time, so the lookups also work while other globals are still being initialised.
constinit const ColorTable kColorTable = MakeRowTable<ColorTable>(kDefaultColorRow, kColorRows);

int ColorTable::IndexOf(std::string_view name) { return IndexIn(kColorTable, name); }

const ColorRow& ColorTable::RowAt(int index) { return RowIn(kColorTable, index); }

int32_t HostColorOf(std::string_view name) { return ColorTable::RowAt(ColorTable::IndexOf(name)).mHostColor; }

// Packs red lowest and blue highest: MAINCOLOR02 (0, 192, 255) gives 0x00FFC000.
uint32_t ColorRefOf(std::string_view name) {
    const ColorRow& row = ColorTable::RowAt(ColorTable::IndexOf(name));
    return static_cast<uint32_t>(row.mRed & 0xFF) | (static_cast<uint32_t>(row.mGreen & 0xFF) << 8) |
           (static_cast<uint32_t>(row.mBlue & 0xFF) << 16);
}
