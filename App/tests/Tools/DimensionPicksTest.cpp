// The picks and extent searches of the dimension tools on a drawing with the dimension plug-in.
#include <cmath>

#include "DimensionToolFixture.h"
#include "Tools/Draw/DimensionPicks.h"

namespace kdwtest {
namespace {

// The helper functions behind the dimension tools are called directly here, without a running
// tool. The extent search writes the lowest and highest points of a graphic, measured across a
// given direction, into two vertices. The pick functions take a point near a graphic and return a
// copy of a segment or arc, or the dimension itself, and nullptr when nothing suitable is near.
// They differ in whether a miss beeps, so the tests count beeps as well; the count runs on through
// a test.
constexpr double kPi = 3.141592653589793;

class DimensionPicksTest : public DimensionToolFixture {
protected:
    // The braces zero the remaining fields, so only the flags and the position are set.
    static Vertex At(double x, double y) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        return v;
    }
    // A linear dimension of the drawing through the points (not drawn).
    Graphic* AddLinear(std::initializer_list<Point2> points) {
        // A polyline becomes a linear dimension by changing its regeneration method. The
        // regeneration has to come after that change, since it is the method that generates the
        // dimension's children.
        Graphic* d = AddPolyline(points);
        GraphicGetFields(d)->regenMethod = Method("KDW25DIMLIN");
        GraphicRegen(d);
        return d;
    }
};

TEST_F(DimensionPicksTest, ExtentOfARectangleAcrossTheVerticalTakesTheCornerFartherAlong) {
    Graphic* rectangle = AddPolyline({{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}});
    // Both vertices start at a corner that is neither answer, so the search has to overwrite them.
    Vertex low = At(0, 0), high = At(0, 0);
    ASSERT_TRUE(DimEntityExtentAlong(rectangle, kPi / 2, &low, &high, 0));
    // Across pi/2 is v = -x: the right side is low, the left side high; ties go to the larger
    // u = y.
    EXPECT_NEAR(low.x, 10, 1e-9);
    EXPECT_NEAR(high.x, 0, 1e-9);
    // Corners (10, 0) and (10, 4) tie at v = -10, and the one with u = 4 wins; on the left side
    // (0, 4) wins over (0, 0) in the same way.
    EXPECT_NEAR(low.y, 4, 1e-9);
    EXPECT_NEAR(high.y, 4, 1e-9);
}

TEST_F(DimensionPicksTest, ExtentOfAQuarterArcCountsOnlyPointsInsideItsSweep) {
    Graphic* arc = AddArc(50, 50, 5, 0, kPi / 2);
    // Both start at the arc's start point. A search over the full circle would move low down to y
    // = 45.
    Vertex low = At(55, 50), high = At(55, 50);
    ASSERT_TRUE(DimEntityExtentAlong(arc, 0, &low, &high, 0));
    // Across angle 0 (v = y) the extremes are the start (55, 50) and the top (50, 55); the circle's
    // bottom point (50, 45) lies outside the sweep.
    EXPECT_NEAR(low.y, 50, 1e-9);
    EXPECT_NEAR(high.x, 50, 1e-9);
    EXPECT_NEAR(high.y, 55, 1e-9);
}

TEST_F(DimensionPicksTest, TheSegmentPickRefusesADimensionAndBeepsOnce) {
    AddLinear({{19, 20}, {20, 20}, {30, 20}, {25, 30}, {25, 30}, {25, 30}});
    Graphic* picked = nullptr;
    // This point is on the dimension's first extension line, which runs from (20, 20) up to the
    // line at y = 30, so the pick refuses something that is really there.
    const Vertex on = At(20, 25);
    EXPECT_EQ(DimPickSegment(drawing_, viewport_, &on, &picked), nullptr);
    EXPECT_EQ(Beeps(), 1u);
    const Vertex away = At(80, 80);
    EXPECT_EQ(DimPickSegment(drawing_, viewport_, &away, &picked), nullptr);
    EXPECT_EQ(Beeps(), 2u);
    // A failed pick leaves the output pointer as it was.
    EXPECT_EQ(picked, nullptr);
}

TEST_F(DimensionPicksTest, TheSegmentPickCopiesTheNearestSegment) {
    Graphic* line = AddPolyline({{10, 10}, {30, 10}, {30, 30}});
    Graphic* picked = nullptr;
    // Half a unit to the right of the second segment, from (30, 10) to (30, 30).
    const Vertex near = At(30.5, 20);
    Graphic* copy = DimPickSegment(drawing_, viewport_, &near, &picked);
    ASSERT_NE(copy, nullptr);
    Loose(copy);
    // The output names the whole polyline, while the returned copy holds just the segment that was
    // hit.
    EXPECT_EQ(picked, line);
    const std::vector<Point2> v = VerticesOf(copy);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0].x, 30, 1e-9);
    EXPECT_NEAR(v[0].y, 10, 1e-9);
    EXPECT_NEAR(v[1].y, 30, 1e-9);
}

TEST_F(DimensionPicksTest, TheArcPickAnswersArcsOnlyAndDoesNotBeep) {
    AddArc(50, 50, 5, 0, 0);
    AddLine(10, 10, 30, 10);
    // Only 0.2 above the line, so the line is within reach and is passed over because of its kind.
    const Vertex onLine = At(20, 10.2);
    EXPECT_EQ(DimPickArc(drawing_, viewport_, &onLine), nullptr);
    // 0.3 outside the circle of radius 5.
    const Vertex onCircle = At(55.3, 50);
    Graphic* copy = DimPickArc(drawing_, viewport_, &onCircle);
    ASSERT_NE(copy, nullptr);
    Loose(copy);
    EXPECT_EQ(GraphicGetFields(copy)->kind, GK_ARC);
    EXPECT_NEAR(ArcGetMajor(copy), 5, 1e-9);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(DimensionPicksTest, TheLinearDimensionPickTakesTheNearerOfTwo) {
    Graphic* first = AddLinear({{19, 20}, {20, 20}, {30, 20}, {25, 22}, {25, 22}, {25, 22}});
    Graphic* second = AddLinear({{19, 23}, {20, 23}, {30, 23}, {25, 24}, {25, 24}, {25, 24}});
    // The dimension lines are at y = 22 and y = 24, so this point is 0.2 from the second and 1.8
    // from the first.
    const Vertex nearSecond = At(25, 23.8);
    EXPECT_EQ(DimPickLinearDimension(drawing_, viewport_, &nearSecond), second);
    const Vertex nearFirst = At(25, 22.1);
    EXPECT_EQ(DimPickLinearDimension(drawing_, viewport_, &nearFirst), first);
    const Vertex away = At(80, 80);
    EXPECT_EQ(DimPickLinearDimension(drawing_, viewport_, &away), nullptr);
    // The single beep belongs to the miss at (80, 80); the two picks that found a dimension were
    // silent.
    EXPECT_EQ(Beeps(), 1u);
}

} // namespace
} // namespace kdwtest
