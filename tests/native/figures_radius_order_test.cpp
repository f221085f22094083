/*
 * Compares SortByRadius with a plain exchange sort, the reference for the final order, including
 * where equal radii and NaN end up. Inputs are generated exhaustively, at random or by pattern and
 * go through ExpectExchangeOrder, which numbers the items 0, 1, 2 and so on, sorts a copy each way
 * and demands the same codes. A code is thus also the item's starting index, which lets the radii
 * be checked against the input.
 */
#include "figures/radius_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The exchange sort as written, on the items' codes 0, 1, 2, ...
std::vector<uint32_t> ExchangeOrder(std::vector<double> radii) {
    std::vector<uint32_t> codes(radii.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<uint32_t>(i);
    }
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < radii.size(); ++i) {
        for (size_t k = i; k < radii.size(); ++k) {
            // Strictly greater: equal radii are not swapped with each other, and a NaN stays in
            // place because the comparison is false with it on either side.
            if (radii[i] > radii[k]) {
                std::swap(radii[i], radii[k]);
                std::swap(codes[i], codes[k]);
            }
        }
    }
    return codes;
}

std::string Describe(const std::vector<double>& radii) {
    std::string text;
    for (const double r : radii) {
        text += (text.empty() ? "" : " ") + (std::isnan(r) ? std::string("nan") : std::to_string(r));
    }
    return "{" + text + "}";
}

// The codes end in the exchange sort's order and each radius travels with its code, bit for bit.
void ExpectExchangeOrder(const std::vector<double>& radii) {
    const std::vector<uint32_t> expected = ExchangeOrder(radii);
    std::vector<double> sorted = radii;
    std::vector<uint32_t> codes(radii.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<uint32_t>(i);
    }
    SortByRadius(sorted, codes);
    ASSERT_EQ(codes, expected) << Describe(radii);
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Compared as bytes because NaN is unequal to itself and -0.0 equals 0.0. expected[i] is
        // the starting index of the item that belongs at i.
        ASSERT_EQ(std::memcmp(&sorted[i], &radii[expected[i]], sizeof(double)), 0) << Describe(radii) << " at " << i;
    }
}

// Every sequence of `length` radii drawn from `values`.
void ForEverySequence(const std::vector<double>& values, size_t length,
                      const std::function<void(const std::vector<double>&)>& check) {
    std::vector<size_t> digits(length, 0);
    std::vector<double> radii(length);
    for (;;) {
        for (size_t i = 0; i < length; ++i) {
            radii[i] = values[digits[i]];
        }
        check(radii);
        size_t i = 0;
        // Counts like an odometer with digit 0 fastest: over three values, digits {2, 0} become
        // {0, 1}. When the last digit wraps too, i reaches length and the run ends. Length 0
        // checks the empty list once; values itself must not be empty.
        while (i < length && ++digits[i] == values.size()) {
            digits[i++] = 0;
        }
        if (i == length) {
            return;
        }
    }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The longest length alone gives 3^8 = 6561 sequences, and all lengths together 9841.
TEST(RadiusOrderTest, EverySequenceOfUpToEightItemsOverThreeRadiiEndsAsTheExchangeSortLeavesIt) {
    for (size_t length = 0; length <= 8; ++length) {
        ForEverySequence({1, 2, 3}, length, ExpectExchangeOrder);
    }
}

TEST(RadiusOrderTest, NaNStaysWhereItIsAndTheOthersAreOrderedAroundIt) {
    for (size_t length = 0; length <= 7; ++length) {
        ForEverySequence({1, 2, kNan}, length, ExpectExchangeOrder);
    }
    std::vector<double> radii{3, kNan, 1, 2};
    std::vector<uint32_t> codes{0, 1, 2, 3};
    SortByRadius(radii, codes);
    // The 3 swaps with the 1 and then with the 2, past the NaN: the codes go from 0 1 2 3 to 2 1 0
    // 3 to 2 1 3 0.
    EXPECT_EQ(codes, (std::vector<uint32_t>{2, 1, 3, 0}));
}

TEST(RadiusOrderTest, RandomHolesWithManyEqualRadiiEndAsTheExchangeSortLeavesThem) {
    // The fixed seed repeats the same inputs on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(23);
    // Few distinct radii make long runs of equal ones; zero of both signs and infinities are equal or ordered as any.
    const std::vector<std::vector<double>> alphabets{
        {5}, {4, 5}, {1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {-0.0, 0.0, 2.5, kInf, -kInf}, {0.5, 1, kNan}};
    for (int round = 0; round < 3000; ++round) {
        const std::vector<double>& values = alphabets[round % alphabets.size()];
        std::vector<double> radii(std::uniform_int_distribution<size_t>(0, 150)(random));
        for (double& r : radii) {
            r = values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
        }
        ExpectExchangeOrder(radii);
    }
    // Distinct radii, and runs already in order with a few out of place: real holes.
    for (int round = 0; round < 200; ++round) {
        // At least one item here, since size() - 1 in the swaps below would wrap around for none.
        std::vector<double> radii(std::uniform_int_distribution<size_t>(1, 400)(random));
        for (size_t i = 0; i < radii.size(); ++i) {
            // Odd rounds start as 0 0 0 1 1 1 2 2 2, in order and in runs of three, before the
            // swaps disturb them.
            radii[i] =
                round % 2 == 0 ? std::uniform_real_distribution<double>(0, 50)(random) : static_cast<double>(i / 3);
        }
        for (int swaps = round % 5; swaps > 0; --swaps) {
            std::swap(radii[std::uniform_int_distribution<size_t>(0, radii.size() - 1)(random)],
                      radii[std::uniform_int_distribution<size_t>(0, radii.size() - 1)(random)]);
        }
        ExpectExchangeOrder(radii);
    }
}

TEST(RadiusOrderTest, LongRunsOfEqualRadiiBetweenManySmallerOnesEndAsTheExchangeSortLeavesThem) {
    // Equal radii far apart, each behind more smaller ones than there are equal ones: the ring turns more than once.
    std::vector<double> radii;
    // Thirty nines, each followed by 40 to 69 radii between 0 and 6, make 1665 items.
    for (int block = 0; block < 30; ++block) {
        radii.push_back(9);
        for (int small = 0; small < 40 + block; ++small) {
            radii.push_back(small % 7);
        }
    }
    ExpectExchangeOrder(radii);
    std::vector<double> descending;
    // Falls from 500 to 376 with four items of each radius, so ties occur in a fully reversed
    // list.
    for (int i = 0; i < 500; ++i) {
        descending.push_back(static_cast<double>(500 - i / 4));
    }
    ExpectExchangeOrder(descending);
}

} // namespace
