// The fixed colour and line-type tables: names to host numbers, display
// colours and pattern bitmaps.
#pragma once

#include <cstdint>
#include <string_view>

struct ColorRow {
    const char* mName;
    int32_t mHostColor;
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
};

struct LineTypeRow {
    const char* mName;
    int32_t mHostLineType;
};

// Row slots as the tables hold them: slot 0 is the default row, 1..count the rows.
template <typename Row, int Slots> struct RowTable {
    static constexpr int kSlots = Slots;
    int32_t count;
    Row rows[Slots];
};

struct ColorTable : RowTable<ColorRow, 40> {
    // 1..count of the first row equal to name without regard to case, 0 for none.
    static int IndexOf(std::string_view name);
    // 0..count; 0 and any index out of range give the default row.
    static const ColorRow& RowAt(int index);
};

struct LineTypeTable : RowTable<LineTypeRow, 20> {
    static int IndexOf(std::string_view name);
    static const LineTypeRow& RowAt(int index);
};

extern const ColorTable kColorTable;
extern const LineTypeTable kLineTypeTable;

int32_t HostColorOf(std::string_view name);
// Windows COLORREF layout: red in the lowest byte.
uint32_t ColorRefOf(std::string_view name);
int32_t HostLineTypeOf(std::string_view name);
// 17046..17055; 17046 for a name in no row.
int LineTypeBitmapOf(std::string_view name);

// Control ids of the two pickers: 17015 / 17016 for a name in no row.
int SwatchIdOf(std::string_view name);
int LineTypeCtrlIdOf(std::string_view name);
// The other way: the row name of a picker's control, null for an id the picker has not.
const char* ColorNameOfSwatch(int controlId);
const char* LineTypeNameOfCtrl(int controlId);
// The fixed colour of a colour-picker swatch by its control id; false for an id the picker has not.
bool SwatchColorOf(int controlId, uint32_t& colorRef);

// Whole-text comparison without regard to ASCII letter case, as the names need.
bool EqualsNoCase(std::string_view a, std::string_view b);
