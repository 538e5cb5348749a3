// The angular regen against the worked examples: the measured sector, the value in degrees, both
// vertex layouts, arrowheads outside a narrow sector, a dragged text and ticks.
#include "DimTestSupport.h"

#include "DimHelpers.h"

#include "kddb/Arc.h"

namespace kddim::test {
namespace {

class AngularRegenTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        UseRecordDefaults();
    }
    // Rays along x and y from the origin, the arc point at the angle and radius given.
    Graphic* RightAngle(double degrees, double radius = 2.0) {
        const double a = degrees * kPi / 180.0;
        const Point arc{radius * std::cos(a), radius * std::sin(a)};
        return NewDimension("KDW25DimAng", {{0, 0}, {1, 0}, {0, 1}, arc, {0, 0}, {0, 0}});
    }
    enum { kExt1, kExt2, kEndArc, kStartArc, kStartArrow, kEndArrow, kText };
};

TEST_F(AngularRegenTest, QuarterBetweenTheRays) {
    Graphic* dimension = RightAngle(45);
    Regen(dimension);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(TextOf(children[kText]), "90\xB0");
    const double r = std::sqrt(2.0);
    EXPECT_POINT(TextCentre(children[kText]), r, r, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 5)), r, r, 1e-12);
    // The arrowheads point at the rays from inside the sector.
    EXPECT_POINT(PointsOf(children[kStartArrow])[1], 2, 0, 1e-12);
    EXPECT_POINT(PointsOf(children[kEndArrow])[1], 0, 2, 1e-12);
    // The arc runs in two pieces from the arrowheads to the text.
    const double alpha = DimChordAngle(2.0, 0.18);
    Graphic* start = children[kStartArc];
    Graphic* end = children[kEndArc];
    EXPECT_NEAR(ArcGetMajor(start), 2.0, 1e-12);
    EXPECT_NEAR(ArcGetStart(start), alpha, 1e-9);
    EXPECT_LT(ArcGetEnd(start), kPi / 4);
    EXPECT_GT(ArcGetStart(end), kPi / 4);
    EXPECT_NEAR(ArcGetEnd(end), kPi / 2 - alpha, 1e-9);
    // The extension lines run along their rays to beyond the arc.
    std::vector<Point> ext1 = PointsOf(children[kExt1]);
    EXPECT_POINT(ext1[0], 1.0625, 0, 1e-12);
    EXPECT_POINT(ext1[1], 2.18, 0, 1e-12);
    std::vector<Point> ext2 = PointsOf(children[kExt2]);
    EXPECT_POINT(ext2[1], 0, 2.18, 1e-12);
}

TEST_F(AngularRegenTest, ArcPointPicksTheSector) {
    Graphic* dimension = RightAngle(200);
    Regen(dimension);
    EXPECT_EQ(TextOf(Generated(dimension)[kText]), "270\xB0");
    // Across a ray the measured sector flips; the extension lines keep to their rays.
    VertexSet(GraphicVertexAt(dimension, 3), 2 * std::cos(-kPi / 4), 2 * std::sin(-kPi / 4), 0);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_EQ(TextOf(children[kText]), "270\xB0");
    EXPECT_POINT(PointsOf(children[kExt1])[1], 2.18, 0, 1e-12);
    EXPECT_POINT(PointsOf(children[kExt2])[1], 0, 2.18, 1e-12);
    VertexSet(GraphicVertexAt(dimension, 3), 1, 1, 0);
    Regen(dimension);
    EXPECT_EQ(TextOf(children[kText]), "90\xB0");
}

TEST_F(AngularRegenTest, TwoLinesMeetAtTheApex) {
    Graphic* dimension = NewDimension("KDW25DimAng", {{9, 9}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {1.5, 1.5}, {0, 0}, {0, 0}});
    Regen(dimension);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 0)), 0, 0, 1e-12);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(TextOf(children[kText]), "90\xB0");
    EXPECT_POINT(PointsOf(children[kExt1])[0], 2.0625, 0, 1e-12);

    Graphic* parallel = NewDimension("KDW25DimAng", {{9, 9}, {0, 0}, {0, 1}, {1, 0}, {1, 1}, {1.5, 1.5}, {0, 0}, {0, 0}});
    GraphicSetDirty(parallel, 1);
    Regen(parallel);
    EXPECT_TRUE(Generated(parallel).empty());
    EXPECT_FALSE(GraphicGetFields(parallel)->flags & GF_REGEN);
}

TEST_F(AngularRegenTest, ThreePointsNeedTheApexMark) {
    Graphic* dimension = RightAngle(45);
    prVertexSetSomeFlags(GraphicVertexAt(dimension, 0), 0, VF_LINK);
    Regen(dimension);
    EXPECT_TRUE(Generated(dimension).empty());
}

TEST_F(AngularRegenTest, ArcUnderTheTextIsNotDrawn) {
    // The text covers the whole arc of the small sector: both ends lie in its box and no edge
    // crosses the arc, so arcs and arrowheads go outside and are suppressed there.
    Graphic* dimension = RightAngle(45, 0.2);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_FALSE(GraphicGetFields(children[kEndArc])->flags & GF_VISIBLE);
    EXPECT_FALSE(GraphicGetFields(children[kStartArc])->flags & GF_VISIBLE);
    EXPECT_EQ(PointsOf(children[kStartArrow]).size(), 1u);
    EXPECT_EQ(PointsOf(children[kEndArrow]).size(), 1u);
    // A larger radius brings them back.
    VertexSet(GraphicVertexAt(dimension, 3), 1.5, 1.5, 0);
    Regen(dimension);
    EXPECT_TRUE(GraphicGetFields(children[kEndArc])->flags & GF_VISIBLE);
    EXPECT_EQ(PointsOf(children[kEndArrow]).size(), 5u);
}

TEST_F(AngularRegenTest, PiecesWithoutExtentAreNotDrawnAsCircles) {
    // Arrowheads longer than the sector leave the arc pieces without extent.
    Graphic* dimension = RightAngle(45, 2.0);
    Set(dimension, kDimAsz, 2.0);
    VertexSet(GraphicVertexAt(dimension, 4), 9, 9, 0); // the text away from the arc
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_FALSE(GraphicGetFields(children[kEndArc])->flags & GF_VISIBLE);
    EXPECT_FALSE(GraphicGetFields(children[kStartArc])->flags & GF_VISIBLE);
    EXPECT_EQ(PointsOf(children[kStartArrow]).size(), 5u) << "the arrowheads stay";
}

TEST_F(AngularRegenTest, DraggedTextStaysAndTheArcCloses) {
    Graphic* dimension = RightAngle(45);
    Regen(dimension);
    VertexSet(GraphicVertexAt(dimension, 4), 5, 5, 0);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_POINT(TextCentre(children[kText]), 5, 5, 1e-9);
    // No crossing: the two pieces meet at the middle of the sector.
    EXPECT_NEAR(ArcGetEnd(children[kStartArc]), kPi / 4, 1e-9);
    EXPECT_NEAR(ArcGetStart(children[kEndArc]), kPi / 4, 1e-9);
    Regen(dimension);
    EXPECT_POINT(TextCentre(children[kText]), 5, 5, 1e-9);
}

TEST_F(AngularRegenTest, TickAtTheStart) {
    Graphic* dimension = RightAngle(45);
    SetInt(dimension, kDimBlk1, kArrowTick);
    Set(dimension, kDimDle, 0.1);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_NEAR(std::remainder(ArcGetStart(children[kStartArc]) + DimChordAngle(2.0, 0.1), kTwoPi), 0.0, 1e-9);
    std::vector<Point> tick = PointsOf(children[kStartArrow]);
    ASSERT_EQ(tick.size(), 4u);
    EXPECT_POINT(tick[1], 2, 0, 1e-12);
    // Drawn from 0.0001 radians inside the start ray: the tick stands across the arc.
    const Point from{2 * std::cos(0.0001), 2 * std::sin(0.0001)};
    const Point d = Point{2, 0} - from;
    const double length = std::hypot(d.x, d.y);
    const Point u{d.x / length, d.y / length};
    EXPECT_POINT(tick[3], 2 + 0.1 * u.x, 0.1 * u.y, 1e-9);
}

TEST_F(AngularRegenTest, SuppressedSidesAndRounding) {
    Graphic* dimension = RightAngle(45);
    SetInt(dimension, kDimSd1, 1);
    Set(dimension, kDimRnd, 25.0);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_FALSE(GraphicGetFields(children[kEndArc])->flags & GF_VISIBLE);
    EXPECT_EQ(PointsOf(children[kEndArrow]).size(), 1u);
    EXPECT_TRUE(GraphicGetFields(children[kStartArc])->flags & GF_VISIBLE);
    EXPECT_EQ(TextOf(children[kText]), "100\xB0");
}

} // namespace
} // namespace kddim::test
