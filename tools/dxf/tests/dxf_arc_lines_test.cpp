/*
 * Checks the point chains that replace arcs, given either by centre, radius and angles or by two
 * end points and a bulge. The tests measure the returned points against the ideal circle: each
 * point must lie on it, and the chords may stray from it by no more than kArcTolerance. Direction
 * and end points are checked as well, since a chain on the right circle could still run the wrong
 * way round.
 */
#include "tools/dxf/arc_lines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vekdxf;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Largest distance between the chain's chords and the circle they approximate.
double MaxDeviation(const std::vector<Point>& points, Point c, double r) {
    double worst = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // With both ends on the circle, a chord is farthest from it at its midpoint, so one sample
        // per chord is enough. A single chord over 90 degrees at radius 10 has its midpoint 7.07
        // from the centre, a deviation of 2.93.
        const Point mid{(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2};
        worst = std::max(worst, std::fabs(std::hypot(mid.x - c.x, mid.y - c.y) - r));
    }
    return worst;
}

} // namespace

TEST(ArcPoints, StayOnTheArcWithinTheToleranceFromEndToEnd) {
    // Angles are in degrees. An end below the start runs on through 0: 350 to 10 sweeps 20, and 90
    // to 0 sweeps 270. Ends 360 apart make a full circle, not an empty arc.
    const struct {
        double r, start, end, sweep;
    } cases[] = {
        {10, 0, 90, 90}, {10, 90, 0, 270}, {0.5, 350, 10, 20}, {500, 0, 360, 360}, {20, -45, 45, 90}, {3, 30, 390, 360},
    };
    const Point c{5, -2};
    for (const auto& k : cases) {
        const auto points = ArcPoints(c, k.r, k.start, k.end);
        ASSERT_GE(points.size(), 2u);
        EXPECT_NEAR(points.front().x, c.x + k.r * std::cos(k.start * kPi / 180), 1e-9);
        EXPECT_NEAR(points.front().y, c.y + k.r * std::sin(k.start * kPi / 180), 1e-9);
        EXPECT_NEAR(points.back().x, c.x + k.r * std::cos(k.end * kPi / 180), 1e-9);
        EXPECT_NEAR(points.back().y, c.y + k.r * std::sin(k.end * kPi / 180), 1e-9);
        for (const Point& p : points) {
            EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), k.r, 1e-9);
        }
        EXPECT_LE(MaxDeviation(points, c, k.r), kArcTolerance + 1e-12) << "r " << k.r;
        // Counter-clockwise all the way: the signed angle of every step is positive.
        double swept = 0;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double a0 = std::atan2(points[i].y - c.y, points[i].x - c.x);
            const double a1 = std::atan2(points[i + 1].y - c.y, points[i + 1].x - c.x);
            // atan2 jumps at half a turn; the remainder folds the difference back into -pi..pi.
            // From 179 to -179 degrees the raw difference is -358, the step 2.
            double step = std::remainder(a1 - a0, 2 * kPi);
            EXPECT_GT(step, 0);
            swept += step;
        }
        // The sum tells an arc from its complement, which has the same circle and end points.
        EXPECT_NEAR(swept * 180 / kPi, k.sweep, 1e-6);
    }
}

TEST(BulgePoints, FollowTheArcThatTheBulgeDescribes) {
    // Bulge 1 is a half circle counter-clockwise: from (0,0) to (2,0) it passes below, through (1,-1).
    const auto half = BulgePoints({0, 0}, {2, 0}, 1.0);
    for (const Point& p : half) {
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-9);
        EXPECT_LE(p.y, 1e-12);
    }
    EXPECT_EQ(half.front().x, 0.0);
    EXPECT_EQ(half.back().x, 2.0);
    // Negative bulge: clockwise, above the chord.
    for (const Point& p : BulgePoints({0, 0}, {2, 0}, -1.0)) {
        EXPECT_GE(p.y, -1e-12);
    }
    // A quarter circle (bulge tan(22.5 deg)) from (10,0) to (0,10) about the origin.
    const auto quarter = BulgePoints({10, 0}, {0, 10}, std::tan(kPi / 8));
    // A bulge is the tangent of a quarter of the swept angle: 90 / 4 is 22.5 degrees, or pi/8.
    for (const Point& p : quarter) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);
    }
    EXPECT_LE(MaxDeviation(quarter, {0, 0}, 10), kArcTolerance + 1e-12);
}

TEST(BulgePoints, AreAStraightPartWithoutBulge) {
    const auto points = BulgePoints({1, 2}, {3, 4}, 0.0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 3.0);
    // Equal end points have no chord to define a circle, so even a bulge of 0.5 gives just the two
    // points.
    EXPECT_EQ(BulgePoints({1, 2}, {1, 2}, 0.5).size(), 2u);
}
