// The host checks that the module passes back only pairs it was handed, the
// latest batch without an index and every earlier one through it.
#include "sim/host/handed_pairs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<int, int>;

struct HandedCase {
    const char* name;
    std::vector<std::vector<Pair>> batches; // handed out in this order
    std::vector<Pair> asked;                // looked up in this order
    std::vector<bool> expected;
};

void PrintTo(const HandedCase& c, std::ostream* out) { *out << c.name; }

class HandedPairsTest : public ::testing::TestWithParam<HandedCase> {};

TEST_P(HandedPairsTest, AnswersAsTheSetOfEveryPairHanded) {
    const HandedCase& c = GetParam();
    sim::HandedPairs handed;
    for (const auto& batch : c.batches) {
        handed.StartBatch();
        for (const auto& [first, second] : batch) {
            handed.Add(first, second);
        }
    }
    ASSERT_EQ(c.asked.size(), c.expected.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
        EXPECT_EQ(handed.Contains(c.asked[i].first, c.asked[i].second), c.expected[i])
            << "{" << c.asked[i].first << ", " << c.asked[i].second << "}";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandedPairsTest,
    ::testing::Values(HandedCase{"none", {}, {{0, 0}, {1, 2}}, {false, false}},
                      HandedCase{"latest", {{{1, 2}}}, {{1, 2}, {2, 1}, {1, 3}}, {true, false, false}},
                      HandedCase{"earlier batches",
                                 {{{1, 2}, {3, 4}}, {{5, 6}}},
                                 {{3, 4}, {1, 2}, {5, 6}, {4, 3}},
                                 {true, true, true, false}},
                      // Negative numbers keep their own keys: the halves of a key never mix.
                      HandedCase{"negative",
                                 {{{-1, 2}}, {{1, -2}}},
                                 {{-1, 2}, {1, -2}, {-1, -2}, {1, 2}},
                                 {true, true, false, false}},
                      HandedCase{"empty latest batch", {{{7, 8}}, {}}, {{7, 8}, {8, 7}}, {true, false}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            c = (c == ' ') ? '_' : c;
        }
        return name;
    });

// Pairs handed after an earlier look-up through the index are found too.
TEST(HandedPairs, IndexFollowsLaterPairs) {
    sim::HandedPairs handed;
    handed.StartBatch();
    handed.Add(1, 1);
    handed.StartBatch();
    handed.Add(2, 2);
    EXPECT_TRUE(handed.Contains(1, 1)); // through the index
    handed.StartBatch();
    handed.Add(3, 3);
    handed.StartBatch();
    handed.Add(4, 4);
    EXPECT_TRUE(handed.Contains(3, 3));
    EXPECT_TRUE(handed.Contains(2, 2));
    EXPECT_FALSE(handed.Contains(5, 5));
}

// A batch longer than any the host hands out is looked up through the
// index, and still answers as the set of its pairs.
TEST(HandedPairs, LongBatchIsAnsweredInFull) {
    sim::HandedPairs handed;
    handed.StartBatch();
    for (int i = 0; i < 100; ++i) {
        handed.Add(i, -i);
    }
    EXPECT_TRUE(handed.Contains(99, -99));
    EXPECT_TRUE(handed.Contains(0, 0));
    EXPECT_FALSE(handed.Contains(100, -100));
    handed.Add(100, -100);
    EXPECT_TRUE(handed.Contains(100, -100));
}

} // namespace
