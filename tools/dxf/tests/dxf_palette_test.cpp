/*
 * Checks the conversions between host colours, DXF colour indexes (ACI) and packed true colours,
 * and the lookups between host line types and their DXF names. Both parts centre on the round
 * trip: a host number sent through its DXF form must come back unchanged. Numbers outside the
 * tables must fall back to entry 0 and not read past the end.
 */
#include "tools/dxf/aci_palette.h"
#include "tools/dxf/line_types.h"

#include <gtest/gtest.h>

using namespace vekdxf;

TEST(AciPalette, HoldsThePublishedColoursAtKnownIndexes) {
    // Indexes 0 and 256 stand for ByBlock and ByLayer in DXF and have no colour of their own; they
    // give white, as 7 does.
    const struct {
        int aci;
        Rgb rgb;
    } cases[] = {
        {1, {255, 0, 0}},       {7, {255, 255, 255}},  {8, {128, 128, 128}},   {9, {192, 192, 192}},
        {10, {255, 0, 0}},      {11, {255, 127, 127}}, {12, {204, 0, 0}},      {13, {204, 102, 102}},
        {15, {153, 76, 76}},    {19, {76, 38, 38}},    {20, {255, 63, 0}},     {21, {255, 159, 127}},
        {23, {204, 127, 102}},  {43, {204, 178, 102}}, {52, {204, 204, 0}},    {60, {191, 255, 0}},
        {140, {0, 191, 255}},   {216, {127, 0, 127}},  {250, {51, 51, 51}},    {252, {132, 132, 132}},
        {255, {255, 255, 255}}, {0, {255, 255, 255}},  {256, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AciRgb(c.aci), c.rgb) << "ACI " << c.aci;
    }
}

TEST(AciPalette, GivesEachHostColourItsNearestIndexAndTheWayBack) {
    // Distinct indexes, so a file without true colours still maps back to the same host colour.
    const int expected[kHostColorCount] = {7, 140, 100, 231, 52, 1, 11, 150, 2, 8, 4, 5, 190, 171, 216, 56};
    for (int host = 0; host < kHostColorCount; ++host) {
        const int aci = NearestAci(HostDisplayColor(host));
        EXPECT_EQ(aci, expected[host]) << "host colour " << host;
        // Host colour 1, for example, goes to index 140, whose colour is (0, 191, 255), and that
        // has to lead back to 1 although it need not equal the host colour exactly.
        EXPECT_EQ(NearestHostColor(AciRgb(aci)), host) << "host colour " << host;
        EXPECT_EQ(NearestHostColor(HostDisplayColor(host)), host);
    }
}

TEST(AciPalette, SearchesEveryIndexAndBreaksTiesLow) {
    for (int aci = 1; aci <= 255; ++aci) {
        // Some colours occur more than once: 1 and 10 are both (255, 0, 0). The search may
        // therefore return a lower index than the one asked for, but never a different colour.
        const int found = NearestAci(AciRgb(aci));
        EXPECT_LE(found, aci);
        EXPECT_EQ(AciRgb(found), AciRgb(aci));
    }
    EXPECT_EQ(NearestAci({255, 255, 255}), 7); // not 255
}

TEST(AciPalette, TreatsHostColoursOutsideTheTableAsColourZero) {
    EXPECT_EQ(HostDisplayColor(-1), HostDisplayColor(0));
    // 16 is the first number past the table, which runs from 0 to 15.
    EXPECT_EQ(HostDisplayColor(16), HostDisplayColor(0));
}

TEST(AciPalette, PacksTrueColourAsRedGreenBlue) {
    // Red takes the highest byte: 0 * 65536 + 192 * 256 + 255 is 0x00C0FF.
    EXPECT_EQ(TrueColorOf({0, 192, 255}), 0x00C0FF);
    EXPECT_EQ(RgbOfTrueColor(0x3CFF50), (Rgb{60, 255, 80}));
}

TEST(LineTypes, MapHostNumbersToNamesAndBack) {
    EXPECT_STREQ(LineTypeForHost(0).name, "CONTINUOUS");
    EXPECT_TRUE(LineTypeForHost(0).pattern.empty());
    for (int host = 1; host < kHostLineTypeCount; ++host) {
        const DxfLineType& lt = LineTypeForHost(host);
        // The name is a C string; without std::string the comparison would not be one of text on
        // both sides.
        EXPECT_EQ(std::string(lt.name), "VEK_LT" + std::to_string(host));
        EXPECT_GE(lt.pattern.size(), 2u);
        EXPECT_GT(lt.pattern.front(), 0.0) << "a pattern starts with a dash";
        EXPECT_EQ(HostLineTypeOfName(lt.name), host);
    }
    EXPECT_EQ(HostLineTypeOfName("vek_lt7"), 7);
    // An unknown name gives 0 just as "Continuous" does, so both end as a solid line.
    EXPECT_EQ(HostLineTypeOfName("DASHED"), 0);
    EXPECT_EQ(HostLineTypeOfName("Continuous"), 0);
    EXPECT_STREQ(LineTypeForHost(10).name, "CONTINUOUS");
    EXPECT_STREQ(LineTypeForHost(-3).name, "CONTINUOUS");
}

TEST(LineTypes, PatternLengthIsTheSumOfDashesAndGaps) {
    EXPECT_DOUBLE_EQ(PatternLength(LineTypeForHost(1)), 5.0);
    // 3.0 + 1.5 + 0.0 + 1.5: the dot adds no length, the gaps count as positive.
    EXPECT_DOUBLE_EQ(PatternLength(LineTypeForHost(5)), 6.0);
    EXPECT_DOUBLE_EQ(PatternLength(LineTypeForHost(0)), 0.0);
}
