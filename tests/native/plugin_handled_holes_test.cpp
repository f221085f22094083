#include "plugin/handled_holes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each hole is handled once, whichever part of the set it went to: near,
// far, negative, and a far one that the near table later grows past.
TEST(PluginHandledHoles, EachHoleIsNewExactlyOnce) {
    HandledHoles holes;
    const std::vector<int> firstTime = {5, 0, 200000, 999999999, -3, 64, 63};
    for (const int hole : firstTime) {
        EXPECT_TRUE(holes.Insert(hole)) << hole;
    }
    for (const int hole : firstTime) {
        EXPECT_FALSE(holes.Insert(hole)) << hole;
    }
    for (int hole = 1000; hole < 9000; ++hole) {
        ASSERT_TRUE(holes.Insert(hole)) << hole;
    }
    EXPECT_FALSE(holes.Insert(200000)) << "far when it came";
    EXPECT_TRUE(holes.Insert(200001));
    EXPECT_FALSE(holes.Insert(200001));
    EXPECT_FALSE(holes.Insert(8999));
}

} // namespace
