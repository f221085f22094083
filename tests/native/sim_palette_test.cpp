// The module keeps its own colour and line-type tables (it must not depend
// on the host's code); the host's palette has to show the same colours and
// know a pattern for every line type the module offers.
#include "pens/pens.h"
#include "sim/drawing/drawing.h"
#include "sim/drawing/palette.h"

#include <gtest/gtest.h>

namespace {

TEST(SimPalette, EveryModuleColourShowsAsTheModuleDefinesIt) {
    ASSERT_EQ(kColorTable.count, 16);
    for (int i = 1; i <= kColorTable.count; ++i) {
        const ColorRow& row = kColorTable.rows[i];
        const std::optional<sim::HostRgb> rgb = sim::HostDisplayColor(row.mHostColor);
        ASSERT_TRUE(rgb.has_value()) << row.mName;
        EXPECT_EQ(rgb->red, row.mRed) << row.mName;
        EXPECT_EQ(rgb->green, row.mGreen) << row.mName;
        EXPECT_EQ(rgb->blue, row.mBlue) << row.mName;
    }
    EXPECT_FALSE(sim::HostDisplayColor(-1));
    EXPECT_FALSE(sim::HostDisplayColor(16));
    EXPECT_EQ(sim::HostColorCss(1), "#00c0ff");
    EXPECT_EQ(sim::HostColorCss(16), "#ff00ff") << "an unknown colour is loud";
}

TEST(SimPalette, EveryModuleLineTypeButSolidHasADashPattern) {
    ASSERT_EQ(kLineTypeTable.count, 10);
    for (int i = 1; i <= kLineTypeTable.count; ++i) {
        const LineTypeRow& row = kLineTypeTable.rows[i];
        const std::span<const int> dashes = sim::HostDashPattern(row.mHostLineType);
        if (row.mHostLineType == 0) {
            EXPECT_TRUE(dashes.empty()) << row.mName;
            continue;
        }
        ASSERT_FALSE(dashes.empty()) << row.mName;
        EXPECT_EQ(dashes.size() % 2, 0u) << row.mName << ": on and off lengths in pairs";
    }
    EXPECT_TRUE(sim::HostDashPattern(10).empty());
    const std::span<const int> five = sim::HostDashPattern(5);
    EXPECT_EQ(std::vector<int>(five.begin(), five.end()), (std::vector<int>{6, 3, 3, 3}));
}

} // namespace
