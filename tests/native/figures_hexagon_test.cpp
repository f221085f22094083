/*
 * Checks the six corners HexagonCorners returns for a centre and a width across flats, first
 * against worked coordinates, then by geometry alone.
 */
#include "figures/figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Index of each corner in the returned array, so the order here must match it. Neighbours in this
// list are neighbours on the hexagon.
enum { C90, C150, C210, C270, C330, C30 };

void ExpectPoint(const Point& actual, double x, double y, const char* name) {
    EXPECT_NEAR(actual.x, x, 1e-9) << name;
    EXPECT_NEAR(actual.y, y, 1e-9) << name;
}

TEST(HexagonCornersTest, AcrossFlats17AtTheOrigin) {
    const auto c = HexagonCorners(Point{0, 0}, 17);
    // The corner radius is half the width over cos 30 degrees: 8.5 / 0.8660 = 9.81495.
    const double r = 9.814954576223638;
    ExpectPoint(c[C90], 0, r, "C90");
    ExpectPoint(c[C150], -8.5, r / 2, "C150");
    ExpectPoint(c[C210], -8.5, -r / 2, "C210");
    ExpectPoint(c[C270], 0, -r, "C270");
    ExpectPoint(c[C330], 8.5, -r / 2, "C330");
    ExpectPoint(c[C30], 8.5, r / 2, "C30");
}

TEST(HexagonCornersTest, AcrossFlats14AtTenTwenty) {
    const auto c = HexagonCorners(Point{10, 20}, 14);
    ExpectPoint(c[C90], 10, 28.08290376865476, "C90");
    // The right-hand flat, at half the width from the centre.
    ExpectPoint(c[C330], 17, 15.958548115672619, "C330");
    ExpectPoint(c[C30], 17, 24.041451884327381, "C30");
    ExpectPoint(c[C150], 3, 24.041451884327381, "C150");
    ExpectPoint(c[C210], 3, 15.958548115672619, "C210");
    ExpectPoint(c[C270], 10, 11.91709623134524, "C270");
}

TEST(HexagonCornersTest, AllCornersLieOnTheCornerCircleAndSidesAreEqual) {
    const Point center{-3.5, 7.25};
    const auto c = HexagonCorners(center, 24);
    // atan(1) * 4 / 6 is 30 degrees in radians, giving 12 / 0.8660 = 13.856. A regular hexagon's
    // side equals this radius, so one value serves both checks.
    const double r = 12 / std::cos(std::atan(1.0) * 4 / 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::hypot(c[i].x - center.x, c[i].y - center.y), r, 1e-9) << i;
        const Point& next = c[(i + 1) % 6];
        EXPECT_NEAR(std::hypot(next.x - c[i].x, next.y - c[i].y), r, 1e-9) << i;
    }
}

} // namespace
