// The radius and diameter regen against the worked examples: the arrowhead inside the circle, the
// leader end pushed off the circle, the landing of horizontal text, the centre mark, a text the
// user moved, tolerances and the value text with its prefix.
#include "DimTestSupport.h"

#include "DimHelpers.h"

namespace kddim::test {
namespace {

class RadialRegenTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        UseRecordDefaults();
    }
    // A dimension of a circle about the origin: circle point and leader end as given, the text
    // points on the circle point (as the tools leave them).
    Graphic* Radial(const char* key, Point circle, Point leader) {
        return NewDimension(key, {{0, 0}, circle, leader, circle, circle});
    }
    enum { kText, kLine, kFar, kNear, kMark, kUpper, kLower };
};

TEST_F(RadialRegenTest, LeaderEndInsideTheCirclePutsTheArrowheadInside) {
    Graphic* dimension = Radial("KDW25DimRad", {2, 0}, {1, 0});
    Regen(dimension);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN);
    EXPECT_EQ(Int(dimension, kArrowInside), 1u);
    std::vector<Graphic*> children = Generated(dimension);
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(TextOf(children[kText]), "R2");
    // The arrowhead points outwards at the circle point; the leader runs inwards from it.
    std::vector<Point> near = PointsOf(children[kNear]);
    ASSERT_EQ(near.size(), 5u);
    EXPECT_POINT(near[0], 1.82, 0, 1e-12);
    EXPECT_POINT(near[1], 2, 0, 1e-12);
    std::vector<Point> line = PointsOf(children[kLine]);
    ASSERT_EQ(line.size(), 10u);
    EXPECT_POINT(line[8], 1, 0, 1e-12);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 2)), 1, 0, 1e-12);
    // No centre mark while the arrowhead is inside.
    EXPECT_TRUE(Drawn(children[kMark]).empty());
    // The far arrowhead is a radius's hidden one.
    EXPECT_EQ(PointsOf(children[kFar]).size(), 1u);
}

TEST_F(RadialRegenTest, ArrowInsideFollowsTheSideTheLeaderLeavesOn) {
    Graphic* dimension = Radial("KDW25DimRad", {2, 0}, {1, 0});
    Regen(dimension);
    ASSERT_EQ(Int(dimension, kArrowInside), 1u);
    // Out on the opposite side: still inside, now through the far side of the circle.
    VertexSet(GraphicVertexAt(dimension, 2), -3, 0, 0);
    Regen(dimension);
    EXPECT_EQ(Int(dimension, kArrowInside), 1u);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 1)), 2, 0, 1e-12);
    // Out on the circle point's side: the arrowhead goes outside.
    VertexSet(GraphicVertexAt(dimension, 2), 3, 0, 0);
    Regen(dimension);
    EXPECT_EQ(Int(dimension, kArrowInside), 0u);
    EXPECT_FALSE(GraphicGetFields(dimension)->flags & GF_REGEN) << "storing the flag does not leave a mark";
}

TEST_F(RadialRegenTest, DiameterLeaderEndIsPushedOffTheCircle) {
    Graphic* dimension = Radial("KDW25DimDia", {2, 0}, {2.1, 0});
    Regen(dimension);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 2)), 2.36, 0, 1e-12);
    std::vector<Graphic*> children = Generated(dimension);
    EXPECT_EQ(TextOf(children[kText]), "\xD8" "4");
    // The diameter draws both arrowheads, at both ends of the line through the centre.
    std::vector<Point> far = PointsOf(children[kFar]);
    std::vector<Point> near = PointsOf(children[kNear]);
    ASSERT_EQ(far.size(), 5u);
    ASSERT_EQ(near.size(), 5u);
    EXPECT_POINT(far[1], -2, 0, 1e-12);
    EXPECT_POINT(near[1], 2, 0, 1e-12);
    EXPECT_TRUE(Drawn(children[kMark]).empty());
}

TEST_F(RadialRegenTest, HorizontalTextLeftOfTheCentreLandsToTheLeft) {
    Graphic* dimension = Radial("KDW25DimRad", {2, 0}, {-3, 0});
    SetInt(dimension, kDimTofl, 0);
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    Graphic* text = children[kText];
    std::vector<Point> line = PointsOf(children[kLine]);
    EXPECT_POINT(At(GraphicVertexAt(dimension, 1)), -2, 0, 1e-12);
    EXPECT_POINT(line[8], -3, 0, 1e-12);
    EXPECT_POINT(line[9], -3.18, 0, 1e-12);
    EXPECT_TRUE(PenDown(children[kLine])[9]);
    const double width = TextGetW(text, nullptr);
    EXPECT_POINT(TextCentre(text), -3 - width / 2 - 0.09 - 0.18, 0, 1e-9);
    // Without the forced line the centre mark shows: two bars of the arrowhead size.
    std::vector<Point> mark = PointsOf(children[kMark]);
    EXPECT_POINT(mark[0], -0.09, 0, 1e-12);
    EXPECT_POINT(mark[1], 0.09, 0, 1e-12);
    EXPECT_POINT(mark[2], 0, -0.09, 1e-12);
    EXPECT_POINT(mark[3], 0, 0.09, 1e-12);
    EXPECT_EQ(PenDown(children[kMark]), (std::vector<bool>{true, true, false, true}));
}

TEST_F(RadialRegenTest, ForcedLineIsDroppedOnASmallCircle) {
    Graphic* dimension = Radial("KDW25DimRad", {0.1, 0}, {1, 0});
    Regen(dimension);
    std::vector<Graphic*> children = Generated(dimension);
    std::vector<bool> pens = PenDown(children[kLine]);
    EXPECT_FALSE(pens[3]);
    EXPECT_FALSE(pens[4]);
    EXPECT_FALSE(pens[5]);
    EXPECT_EQ(Drawn(children[kMark]).size(), 2u);
    // On a large circle the forced line runs from the centre.
    Graphic* large = Radial("KDW25DimRad", {2, 0}, {3, 0});
    Regen(large);
    std::vector<Graphic*> largeChildren = Generated(large);
    EXPECT_TRUE(Drawn(largeChildren[kMark]).empty());
    std::vector<Segment> drawn = Drawn(largeChildren[kLine]);
    ASSERT_FALSE(drawn.empty());
    EXPECT_POINT(drawn.front().from, 0, 0, 1e-12);
}

TEST_F(RadialRegenTest, MovedTextKeepsItsPlace) {
    Graphic* dimension = Radial("KDW25DimRad", {2, 0}, {3, 1});
    Regen(dimension);
    VertexSet(GraphicVertexAt(dimension, 4), 5, 5, 0);
    Regen(dimension);
    Graphic* text = Generated(dimension)[kText];
    EXPECT_POINT(TextCentre(text), 5, 5, 1e-9);
    // The circle follows the geometry; the text stays.
    VertexSet(GraphicVertexAt(dimension, 0), 0.5, 0, 0);
    const Point before = At(GraphicVertexAt(dimension, 1));
    const double radius = std::hypot(before.x - 0.5, before.y);
    Regen(dimension);
    EXPECT_POINT(TextCentre(text), 5, 5, 1e-9);
    const Point circle = At(GraphicVertexAt(dimension, 1));
    const Point leader = At(GraphicVertexAt(dimension, 2));
    EXPECT_NEAR(std::hypot(circle.x - 0.5, circle.y), radius, 1e-12);
    EXPECT_NEAR((circle.x - 0.5) * (leader.y - 0) - circle.y * (leader.x - 0.5), 0.0, 1e-12) << "on the leader's ray";
}

TEST_F(RadialRegenTest, TolerancesAndPrefixedValues) {
    Graphic* radius = Radial("KDW25DimRad", {1.5, 0}, {3, 0});
    Set(radius, kDimLfac, 2.0);
    SetInt(radius, kDimTol, 1);
    Set(radius, kDimTp, 0.1);
    Set(radius, kDimTm, 0.1);
    Regen(radius);
    std::vector<Graphic*> children = Generated(radius);
    EXPECT_EQ(TextOf(children[kText]), "R3");
    ASSERT_EQ(children.size(), 6u);
    Set(radius, kDimTm, 0.2);
    Regen(radius);
    EXPECT_EQ(Generated(radius).size(), 7u);

    Graphic* diameter = Radial("KDW25DimDia", {1.5, 0}, {3, 0});
    Set(diameter, kDimLfac, 2.0);
    Regen(diameter);
    EXPECT_EQ(TextOf(Generated(diameter)[kText]), "\xD8" "6");
}

TEST_F(RadialRegenTest, TooFewVerticesBuildNothing) {
    Graphic* dimension = NewDimension("KDW25DimDia", {{0, 0}, {1, 0}, {2, 0}, {1, 0}});
    Regen(dimension);
    EXPECT_TRUE(Generated(dimension).empty());
}

} // namespace
} // namespace kddim::test
