/*
 * Pins the pen tables for 16 colours and 10 line types against copies written out here. A name is
 * looked up without regard to ASCII letter case and gives a row index from 1, from which the host
 * number, colour, bitmap and control id follow. An unknown name gives index 0, a slot that repeats
 * the first row, so it acts as that row instead of failing. The way back, from a control id to a
 * name or colour, does report an unknown id.
 */
#include "pens/pens.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ColorCase {
    const char* name;
    int32_t host;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Entry i here is row i + 1 of the table, as slot 0 there is the default; the host number equals
// i.
constexpr ColorCase kColors[] = {
    {"MAINCOLOR01", 0, 255, 255, 255}, {"MAINCOLOR02", 1, 0, 192, 255},    {"MAINCOLOR03", 2, 60, 255, 80},
    {"MAINCOLOR04", 3, 255, 64, 192},  {"MAINCOLOR05", 4, 224, 224, 0},    {"MAINCOLOR06", 5, 255, 0, 0},
    {"MAINCOLOR07", 6, 255, 128, 128}, {"MAINCOLOR08", 7, 0, 128, 255},    {"MAINCOLOR09", 8, 255, 255, 0},
    {"MAINCOLOR10", 9, 128, 128, 128}, {"MAINCOLOR11", 10, 0, 255, 255},   {"MAINCOLOR12", 11, 0, 0, 255},
    {"MAINCOLOR13", 12, 128, 0, 255},  {"MAINCOLOR14", 13, 128, 128, 255}, {"MAINCOLOR15", 14, 128, 0, 128},
    {"MAINCOLOR16", 15, 128, 128, 0},
};

struct LineTypeCase {
    const char* name;
    int32_t host;
    int bitmap;
    int control;
};

// Entries stand in table order. The bitmap ids follow it from 17046 on, but the host numbers run
// 0, 4, 5, 6, 1, 2, 3, 7, 8, 9, and the control ids jump from 17016 to 17078 after the first
// entry.
constexpr LineTypeCase kLineTypes[] = {
    {"LINETYPE01", 0, 17046, 17016}, {"LINETYPE02", 4, 17047, 17078}, {"LINETYPE03", 5, 17048, 17079},
    {"LINETYPE04", 6, 17049, 17080}, {"LINETYPE05", 1, 17050, 17081}, {"LINETYPE06", 2, 17051, 17082},
    {"LINETYPE07", 3, 17052, 17083}, {"LINETYPE08", 7, 17053, 17084}, {"LINETYPE09", 8, 17054, 17085},
    {"LINETYPE10", 9, 17055, 17086},
};

// The first swatch stands apart at 17015 and the other fifteen run from 17032 to 17046, so an id
// cannot be computed from the row by one addition.
constexpr int kSwatchIds[] = {17015, 17032, 17033, 17034, 17035, 17036, 17037, 17038,
                              17039, 17040, 17041, 17042, 17043, 17044, 17045, 17046};

// Builds the expected value in the layout of a Windows COLORREF, red lowest. The casts come before
// the shifts so that these work on unsigned values.
uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Describes slot 0, the slots behind the last row, and what RowAt gives for an index outside the
// rows.
void ExpectDefaultColorRow(const ColorRow& row) {
    EXPECT_STREQ(row.mName, "MAINCOLOR01");
    EXPECT_EQ(row.mHostColor, 0);
    EXPECT_EQ(row.mRed, 255);
    EXPECT_EQ(row.mGreen, 255);
    EXPECT_EQ(row.mBlue, 255);
}

TEST(ColorTable, HoldsEveryRowInOrderBehindTheDefaultSlot) {
    // Fatal, because the loop below relies on sixteen rows matching the sixteen entries of
    // kColors.
    ASSERT_EQ(kColorTable.count, 16);
    ExpectDefaultColorRow(kColorTable.rows[0]);
    for (int i = 1; i <= 16; ++i) {
        const ColorCase& expected = kColors[i - 1];
        const ColorRow& row = kColorTable.rows[i];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(row.mName, expected.name);
        EXPECT_EQ(row.mHostColor, expected.host);
        // Ties the host number to the row position as well, independently of the copied list.
        EXPECT_EQ(row.mHostColor, i - 1);
        EXPECT_EQ(row.mRed, expected.red);
        EXPECT_EQ(row.mGreen, expected.green);
        EXPECT_EQ(row.mBlue, expected.blue);
    }
    for (int i = 17; i < ColorTable::kSlots; ++i) {
        SCOPED_TRACE(i);
        ExpectDefaultColorRow(kColorTable.rows[i]);
    }
}

TEST(ColorTable, ResolvesEveryNameInAnyLetterCase) {
    for (int i = 1; i <= 16; ++i) {
        const ColorCase& c = kColors[i - 1];
        // The offset 9 skips the letters of "MAINCOLOR" and keeps the two digits, giving for
        // example "MainColor05".
        for (const std::string& name : {std::string(c.name), Lower(c.name), "MainColor" + std::string(c.name + 9)}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ColorTable::IndexOf(name), i);
            EXPECT_EQ(HostColorOf(name), c.host);
            EXPECT_EQ(ColorRefOf(name), Rgb(c.red, c.green, c.blue));
            EXPECT_EQ(SwatchIdOf(name), kSwatchIds[i - 1]);
        }
    }
}

TEST(ColorTable, NamesInNoRowActAsTheFirstRow) {
    // Names must match whole and untrimmed: a space at either end, a missing digit or an extra one
    // already makes a name unknown.
    for (const char* name : {"MAINCOLOR17", "MAINCOLOR1", " MAINCOLOR02", "MAINCOLOR02 ", "", "MAINCOLOR",
                             "MAINCOLOR00", "MAINCOLOR021", "LINETYPE02"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ColorTable::IndexOf(name), 0);
        EXPECT_EQ(HostColorOf(name), 0);
        EXPECT_EQ(ColorRefOf(name), Rgb(255, 255, 255));
        EXPECT_EQ(SwatchIdOf(name), 17015);
    }
}

TEST(ColorTable, NameWithEmbeddedZeroIsNoPrefixMatch) {
    // The length is given because construction from a plain literal would stop at the zero and
    // leave the valid name MAINCOLOR02. Its 11 characters, the zero and the X make 13.
    const std::string name("MAINCOLOR02\0X", 13);
    EXPECT_EQ(ColorTable::IndexOf(name), 0);
}

TEST(ColorTable, KnownEdgeNamesResolveAsListed) {
    EXPECT_EQ(ColorTable::IndexOf("maincolor05"), 5);
    EXPECT_EQ(HostColorOf("maincolor05"), 4);
    EXPECT_EQ(ColorRefOf("maincolor05"), Rgb(224, 224, 0));
    EXPECT_EQ(HostColorOf("MAINCOLOR16"), 15);
    EXPECT_EQ(ColorRefOf("MAINCOLOR16"), Rgb(128, 128, 0));
    EXPECT_EQ(HostColorOf("MAINCOLOR02"), 1);
}

TEST(ColorTable, RowAtOutsideTheRowsGivesTheDefaultRow) {
    // 0 is the default slot and 17 the first index behind the last row; negative and far larger
    // indexes must be caught too.
    for (int index : {0, -1, 17, 39, 40, 1000}) {
        SCOPED_TRACE(index);
        ExpectDefaultColorRow(ColorTable::RowAt(index));
    }
    EXPECT_STREQ(ColorTable::RowAt(16).mName, "MAINCOLOR16");
    EXPECT_STREQ(ColorTable::RowAt(1).mName, "MAINCOLOR01");
}

TEST(ColorRef, PutsRedInTheLowestByte) {
    EXPECT_EQ(ColorRefOf("MAINCOLOR06"), 0x000000FFu);
    EXPECT_EQ(ColorRefOf("MAINCOLOR12"), 0x00FF0000u);
    // Red 0, green 192 and blue 255: 192 is 0xC0 in the second byte, 255 is 0xFF in the third.
    EXPECT_EQ(ColorRefOf("MAINCOLOR02"), 0x00FFC000u);
}

TEST(LineTypeTable, HoldsEveryRowInOrderBehindTheDefaultSlot) {
    ASSERT_EQ(kLineTypeTable.count, 10);
    EXPECT_STREQ(kLineTypeTable.rows[0].mName, "LINETYPE01");
    EXPECT_EQ(kLineTypeTable.rows[0].mHostLineType, 0);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(kLineTypes[i - 1].name);
        EXPECT_STREQ(kLineTypeTable.rows[i].mName, kLineTypes[i - 1].name);
        EXPECT_EQ(kLineTypeTable.rows[i].mHostLineType, kLineTypes[i - 1].host);
    }
    for (int i = 11; i < LineTypeTable::kSlots; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kLineTypeTable.rows[i].mName, "LINETYPE01");
        EXPECT_EQ(kLineTypeTable.rows[i].mHostLineType, 0);
    }
}

TEST(LineTypeTable, ResolvesEveryNameInAnyLetterCase) {
    for (int i = 1; i <= 10; ++i) {
        const LineTypeCase& c = kLineTypes[i - 1];
        // The offset 8 skips the letters of "LINETYPE" and keeps the digits.
        for (const std::string& name : {std::string(c.name), Lower(c.name), "LineType" + std::string(c.name + 8)}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(LineTypeTable::IndexOf(name), i);
            EXPECT_EQ(HostLineTypeOf(name), c.host);
            EXPECT_EQ(LineTypeBitmapOf(name), c.bitmap);
            EXPECT_EQ(LineTypeBitmapOf(name), 17045 + i);
            EXPECT_EQ(LineTypeCtrlIdOf(name), c.control);
        }
    }
}

TEST(LineTypeTable, NamesInNoRowActAsTheFirstRow) {
    for (const char* name : {"LINETYPE11", "LINETYPE1", " LINETYPE05", "", "LINETYPE00", "MAINCOLOR05"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LineTypeTable::IndexOf(name), 0);
        EXPECT_EQ(HostLineTypeOf(name), 0);
        EXPECT_EQ(LineTypeBitmapOf(name), 17046);
        EXPECT_EQ(LineTypeCtrlIdOf(name), 17016);
    }
    // 11 is the first index behind the ten rows.
    for (int index : {0, -3, 11, 19, 20}) {
        SCOPED_TRACE(index);
        EXPECT_STREQ(LineTypeTable::RowAt(index).mName, "LINETYPE01");
        EXPECT_EQ(LineTypeTable::RowAt(index).mHostLineType, 0);
    }
}

// Deriving the number from the row, as would work for colours, gives 4 for LINETYPE05 where the
// host expects 1.
TEST(LineTypeTable, HostNumbersDoNotFollowTheTableOrder) {
    EXPECT_EQ(HostLineTypeOf("LINETYPE05"), 1);
    EXPECT_EQ(HostLineTypeOf("LINETYPE02"), 4);
    EXPECT_EQ(HostLineTypeOf("LINETYPE08"), 7);
    EXPECT_EQ(HostLineTypeOf("linetype10"), 9);
    EXPECT_EQ(LineTypeBitmapOf("linetype10"), 17055);
}

TEST(SwatchColor, GivesEachPickerSwatchItsRowColour) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(kSwatchIds[i]);
        uint32_t color = 0xDEADBEEF;
        EXPECT_TRUE(SwatchColorOf(kSwatchIds[i], color));
        EXPECT_EQ(color, Rgb(kColors[i].red, kColors[i].green, kColors[i].blue));
    }
}

TEST(SwatchColor, UnknownControlIsBlackAndFalse) {
    // 17014 and 17016 enclose the first swatch, 17031 and 17047 the run of the others. 17016 and
    // 17079 are controls of the line type picker, which must not count as swatches.
    for (int id : {0, -1, 17014, 17016, 17031, 17047, 12011, 17079}) {
        SCOPED_TRACE(id);
        // Starts from a value that no row has, so the 0 below shows that the function itself
        // writes black when it fails.
        uint32_t color = 0xDEADBEEF;
        EXPECT_FALSE(SwatchColorOf(id, color));
        EXPECT_EQ(color, 0u);
    }
}

TEST(PickerControls, NameTheirOwnRowAndNoOtherControl) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(kSwatchIds[i]);
        EXPECT_STREQ(ColorNameOfSwatch(kSwatchIds[i]), kColors[i].name);
    }
    for (const LineTypeCase& c : kLineTypes) {
        SCOPED_TRACE(c.control);
        EXPECT_STREQ(LineTypeNameOfCtrl(c.control), c.name);
    }
    // The two pickers' id ranges touch and overlap: each names only its own controls.
    for (int id : {0, -1, 17014, 17016, 17031, 17047, 12011, 17079}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ColorNameOfSwatch(id), nullptr);
    }
    // The same check from the other side: 17015 and 17046 are swatches, 17017 lies just behind the
    // first line type control, and 17077 and 17087 enclose the run of the other nine.
    for (int id : {0, -1, 17015, 17017, 17046, 17077, 17087, 12012}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LineTypeNameOfCtrl(id), nullptr);
    }
}

TEST(ResourceIds, MatchThePickerMappings) {
    EXPECT_EQ(IDC_SWATCH01, SwatchIdOf("MAINCOLOR01"));
    EXPECT_EQ(IDC_SWATCH16, SwatchIdOf("MAINCOLOR16"));
    EXPECT_EQ(IDC_LTYPE01, LineTypeCtrlIdOf("LINETYPE01"));
    EXPECT_EQ(IDC_LTYPE10, LineTypeCtrlIdOf("LINETYPE10"));
    EXPECT_EQ(IDB_LTYPE01, 17046);
    EXPECT_EQ(IDB_LTYPE10, 17055);
    EXPECT_EQ(IDD_VORTANE, 12000);
    // 17079 and 17080 are also the controls of LINETYPE03 and LINETYPE04. Dialog templates and
    // controls are looked up separately, so the equal numbers do not clash.
    EXPECT_EQ(IDD_COLOR_PICKER, 17079);
    EXPECT_EQ(IDD_LTYPE_PICKER, 17080);
}

struct NoCaseCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(EqualsNoCase, ComparesWholeTextsIgnoringAsciiCaseOnly) {
    // The pairs "[" and "{", "@" and "`", and 0xC0 and 0xE0 differ by 0x20 just as "A" and "a" do.
    // Folding case by that bit alone would wrongly make them equal.
    const NoCaseCase cases[] = {
        {"abc", "ABC", true}, {"", "", true},       {"aBc", "AbC", true},   {"abc", "abd", false},
        {"abc", "ab", false}, {"ab", "abc", false}, {" abc", "abc", false}, {"abc ", "abc", false},
        {"1", "1", true},     {"[", "{", false},    {"@", "`", false},      {"\xC0", "\xE0", false},
    };
    for (const NoCaseCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
        // Swapping the sides catches a comparison that ends with the shorter text on one side
        // only, as "abc" with "ab" would show.
        EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
    }
}

} // namespace
