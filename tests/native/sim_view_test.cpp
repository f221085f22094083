// The interactive window's view of the drawing, checked where it is
// portable: fitting, zooming about the cursor, clipping and what a click hits.
#include "sim/drawing/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Type 1 is a line: v holds the start point in v[0], v[1] and the end point in v[2], v[3].
sim::Figure Line(int id, double x1, double y1, double x2, double y2) {
    sim::Figure f;
    f.id = id;
    f.type = 1;
    f.v[0] = x1;
    f.v[1] = y1;
    f.v[2] = x2;
    f.v[3] = y2;
    return f;
}

// Built on Line, so the centre lands in v[0], v[1] and the radius in v[2]. The type has to be set
// afterwards, since Line has already written 1.
sim::Figure Circle(int id, double x, double y, double r) {
    sim::Figure f = Line(id, x, y, r, 0);
    f.type = 2;
    return f;
}

// Two edges of a 200 by 100 plate are enough to span its extents, and the circle at (50, 50) lies
// inside them. The hole refers to its segment by id.
sim::Drawing Plate() {
    sim::Drawing drawing;
    sim::Segment border;
    border.id = 1;
    border.figures = {Line(10, 0, 0, 200, 0), Line(11, 200, 0, 200, 100)};
    sim::Segment hole;
    hole.id = 2;
    hole.layer = 3;
    hole.figures = {Circle(20, 50, 50, 5)};
    hole.attributes[1] = "D6";
    drawing.AddSegment(border);
    drawing.AddSegment(hole);
    sim::Hole h;
    h.id = 7;
    h.segments = {2};
    drawing.AddHole(h);
    return drawing;
}

TEST(SimView, OnlyFiniteLinesAndCirclesWithARadiusNotBelowZeroAreDrawn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(sim::Drawable(Line(1, 0, 0, 1, 1)));
    EXPECT_TRUE(sim::Drawable(Circle(1, 0, 0, 0)));
    EXPECT_FALSE(sim::Drawable(Circle(1, 0, 0, -1)));
    EXPECT_FALSE(sim::Drawable(Line(1, 0, nan, 1, 1)));
    EXPECT_TRUE(sim::Drawable(Line(1, -1e12, -1e12, 1e12, 1e12))) << "the bound itself";
    EXPECT_FALSE(sim::Drawable(Line(1, 0, 0, 1.5e12, 1)));
    EXPECT_FALSE(sim::Drawable(Circle(1, 0, 0, 1e308)));
    sim::Figure other = Line(1, 0, 0, 1, 1);
    other.type = 3;
    EXPECT_FALSE(sim::Drawable(other));
}

TEST(SimView, FitCentresTheDrawingAndZoomKeepsThePointUnderTheCursor) {
    const sim::Drawing drawing = Plate();
    sim::View view;
    // The width allows 420 / 200 = 2.1 and the height 320 / 100 = 3.2. The smaller one rules, and
    // the factor 0.92 leaves a margin: 1.932.
    view.Fit(drawing, sim::ViewArea{0, 0, 420, 320});
    EXPECT_NEAR(view.ClientX(100), 210, 1e-9); // the middle of 0..200
    EXPECT_NEAR(view.ClientY(50), 160, 1e-9);  // the middle of 0..100, y up
    EXPECT_NEAR(view.scale, 420.0 / 200 * 0.92, 1e-12);

    const double x = view.DrawingX(37);
    const double y = view.DrawingY(91);
    view.ZoomAt(37, 91, 1.25);
    EXPECT_NEAR(view.DrawingX(37), x, 1e-9);
    EXPECT_NEAR(view.DrawingY(91), y, 1e-9);
    view.ZoomAt(37, 91, 1e9);
    EXPECT_NEAR(view.scale, view.fitScale * 5000, 1e-9) << "zoom stops where GDI coordinates still fit";
}

TEST(SimView, ClipLineKeepsThePartInsideTheRectangle) {
    // The output of a case that is not visible is left empty and never compared.
    const struct {
        double in[4];
        bool visible;
        double out[4];
    } cases[] = {
        {{-10, 5, 20, 5}, true, {0, 5, 10, 5}},
        {{2, 2, 8, 8}, true, {2, 2, 8, 8}},
        {{-5, -5, -1, 20}, false, {}},
        {{5, -10, 5, 30}, true, {5, 0, 5, 10}},
    };
    for (const auto& c : cases) {
        // ClipLine moves the end points in place, so it gets a copy and the table stays as
        // written.
        double v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ASSERT_EQ(sim::ClipLine(v[0], v[1], v[2], v[3], 0, 0, 10, 10), c.visible) << c.in[0] << " " << c.in[1];
        if (c.visible) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(v[i], c.out[i], 1e-12) << i;
            }
        }
    }
}

TEST(SimView, AClickHitsTheNearestFigureWithinTheToleranceAndNamesItsHole) {
    const sim::Drawing drawing = Plate();
    sim::View view; // one pixel per unit, origin at the client's top left
    // Client y runs down and drawing y runs up: with the origin at 100, drawing y 50 appears at
    // client y 50 and the bottom edge at 100.
    view.originY = 100;
    const sim::Figure* figure = nullptr;
    // (55, 50) lies on the circle's rim.
    EXPECT_EQ(sim::SegmentNear(drawing, view, 55, 100 - 50, 6, &figure), 2);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->id, 20);
    EXPECT_EQ(sim::SegmentNear(drawing, view, 100, 100 - 4, 6, nullptr), 1) << "4 px from the bottom edge";
    EXPECT_EQ(sim::SegmentNear(drawing, view, 100, 100 - 7, 6, nullptr), 0) << "7 px away is no hit";
    // Uses the figure the first click filled in, which is why a null pointer there has to end the
    // test.
    EXPECT_EQ(sim::DescribeSegment(drawing, 2, *figure),
              "segment 2, figure 20, circle, layer 3, colour 0, line type 0, hole 7, 1=D6");
    EXPECT_EQ(sim::HoleSegments(drawing), std::set<int>{2});
}

} // namespace
