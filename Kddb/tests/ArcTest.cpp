/*
 * Checks the geometry of arcs: setters, cached measures, bounding boxes, measures under a matrix,
 * the point-on-arc test and link vertices. An arc is a ring of vertices: centre, start, end and
 * the tip of the second axis, followed by any link vertices. Setters place the control vertices;
 * moving a vertex marks the arc with GF_REGEN, and the next getter recomputes the measures. The
 * helpers rebuild points from the vertices or from the cached measures, so that one description
 * can be checked against the other.
 */
#include "kddb/Arc.h"
#include "ArcTestSupport.h"
#include "GeometryInternal.h"
#include "kddb/Extents.h"
#include "kddb/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

using namespace kddb;
using namespace kddb::test;

namespace {

constexpr double kPiValue = std::numbers::pi;

struct XY {
    double x, y;
};

XY VertexXY(Graphic* arc, int index) {
    // There is no null check, so the ring must already hold a vertex at this index.
    Vertex* v = RingVertexAt(arc, index);
    return {v->x, v->y};
}

// The point of the (possibly transformed) arc at the parametric angle: C + a cos(phi) + b sin(phi).
XY ArcPoint(Graphic* arc, double phi, const Matrix* matrix = nullptr) {
    // Angle 0 gives the start vertex, because a runs from the centre to vertex 1 and b to vertex
    // 3. Transforming the four vertices first is enough: an affine map keeps such sums intact, so
    // the result is the transformed point of the arc.
    double p[4][3];
    for (int i = 0; i < 4; ++i) {
        Vertex* v = RingVertexAt(arc, i);
        p[i][0] = v->x;
        p[i][1] = v->y;
        p[i][2] = v->z;
        TransformPoint(matrix, p[i][0], p[i][1], p[i][2]);
    }
    return {p[0][0] + (p[1][0] - p[0][0]) * std::cos(phi) + (p[3][0] - p[0][0]) * std::sin(phi),
            p[0][1] + (p[1][1] - p[0][1]) * std::cos(phi) + (p[3][1] - p[0][1]) * std::sin(phi)};
}

// The counter-clockwise span of the drawn arc, as parametric angles of its own frame.
std::pair<double, double> Span(Graphic* arc) {
    double from = ArcGetStart(arc);
    double to = ArcGetEnd(arc);
    // A flipped arc runs clockwise from start to end, so the swap comes first. For start 0 and end
    // pi / 2 the span becomes pi / 2 to 0, and the branch below lifts the end to 2 pi.
    if (ArcIsFlipped(arc)) {
        std::swap(from, to);
    }
    // A complete arc can have equal start and end angles, which would otherwise give an empty
    // span.
    if (ArcIsComplete(arc)) {
        to = from + 2 * kPiValue;
    } else if (to < from) {
        to += 2 * kPiValue;
    }
    return {from, to};
}

// The point of the arc at its own parametric angle, from the cached data.
XY CachedPoint(Graphic* arc, double phi) {
    const Vertex* c = ArcGetCenter(arc);
    double r = ArcGetRotation(arc);
    // u and v are the coordinates along the two semi-axes before the rotation turns them into the
    // drawing's directions.
    double u = ArcGetMajor(arc) * std::cos(phi);
    double v = ArcGetMinor(arc) * std::sin(phi);
    return {c->x + u * std::cos(r) - v * std::sin(r), c->y + u * std::sin(r) + v * std::cos(r)};
}

TEST(ArcSetters, CircleFromCentreAndRadius) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 2), 1);
    ASSERT_EQ(RingCount(arc.get()), 4);
    EXPECT_EQ(VertexXY(arc.get(), 1).x, 2);
    // Start and end vertex coincide on a full circle. Both angles are then 0, so completeness has
    // to be asked for separately and cannot be read from the angles as a length.
    EXPECT_EQ(VertexXY(arc.get(), 2).x, 2);
    EXPECT_EQ(VertexXY(arc.get(), 3).y, 2);
    EXPECT_EQ(ArcGetMajor(arc.get()), 2);
    EXPECT_EQ(ArcGetMinor(arc.get()), 2);
    EXPECT_EQ(ArcGetRotation(arc.get()), 0);
    EXPECT_EQ(ArcGetStart(arc.get()), 0);
    EXPECT_EQ(ArcGetEnd(arc.get()), 0);
    EXPECT_EQ(ArcIsFlipped(arc.get()), 0);
    EXPECT_EQ(ArcIsComplete(arc.get()), 1);
    EXPECT_EQ(ArcIsCircular(arc.get()), 1);
    // The second-axis vertex is no snap target; the others are, and none is a link vertex.
    EXPECT_FALSE(RingVertexAt(arc.get(), 3)->flags & VF_SNAP);
    EXPECT_TRUE(RingVertexAt(arc.get(), 1)->flags & VF_SNAP);
    EXPECT_FALSE(RingVertexAt(arc.get(), 0)->flags & VF_LINK);
}

TEST(ArcSetters, WorkOnArcsOfTheGraphicCore) {
    // GraphicNewEx makes the four control vertices at the origin and the zeroed data block.
    GraphicPtr arc(GraphicNewEx(GK_ARC, nullptr, 1));
    ASSERT_NE(ArcDataOf(arc.get()), nullptr);
    ASSERT_EQ(RingCount(arc.get()), 4);
    ASSERT_EQ(ArcSetXYRSE(arc.get(), 1, 1, 2, 2, 0, kPiValue), 1);
    // The setter reuses the four vertices that are already there; appending new ones would make
    // eight.
    EXPECT_EQ(RingCount(arc.get()), 4);
    EXPECT_EQ(ArcGetMajor(arc.get()), 2);
    EXPECT_EQ(RingVertexAt(arc.get(), 3)->z, 2);
    GraphicPtr fresh(GraphicNewEx(GK_ARC, nullptr, 0));
    EXPECT_EQ(ArcGetMajor(fresh.get()), 0);
}

// One setter call with the measures, the start vertex and the completeness it must produce.
struct SetterCase {
    std::string name;
    std::function<int32_t(Graphic*)> set;
    double major, minor, rotation;
    XY startVertex;
    bool complete;
};

TEST(ArcSetters, PlaceVerticesOnTheEllipse) {
    // The lambdas capture nothing and therefore use the namespace constant; this local serves only
    // the expected values.
    const double pi = kPiValue;
    // Two ways to a full turn differ in where it starts. Equal angles of pi / 2 are replaced by a
    // start at 0, so the vertex is (1 + 1, 1). Angles 2 pi apart keep their start: 3 pi / 2 on
    // radius 2 gives (0, -2).
    const SetterCase cases[] = {
        {"full circle 0..2pi",
         [](Graphic* a) { return ArcSetXYRSE(a, 1, 1, 0, 1, 0, 2 * kPiValue); },
         1,
         1,
         0,
         {2, 1},
         true},
        {"equal angles is a full circle from 0",
         [](Graphic* a) { return ArcSetXYRSE(a, 1, 1, 0, 1, kPiValue / 2, kPiValue / 2); },
         1,
         1,
         0,
         {2, 1},
         true},
        {"3pi/2 .. -pi/2 is complete from 3pi/2",
         [](Graphic* a) { return ArcSetXYRSE(a, 0, 0, 0, 2, 1.5 * kPiValue, -0.5 * kPiValue); },
         2,
         2,
         0,
         {0, -2},
         true},
        {"quarter arc",
         [](Graphic* a) { return ArcSetXYRSE(a, 0, 0, 0, 3, 0.25 * kPiValue, 0.75 * kPiValue); },
         3,
         3,
         0,
         {3 * std::cos(pi / 4), 3 * std::sin(pi / 4)},
         false},
        {"ellipse polar angles",
         [](Graphic* a) { return ArcSetXYRRSE(a, 0, 0, 0, 4, 1, 0.5 * kPiValue, kPiValue); },
         4,
         1,
         0,
         {0, 1},
         false},
        {"ellipse with equal angles stays an ellipse",
         [](Graphic* a) { return ArcSetXYRRSE(a, 0, 0, 0, 4, 1, 0, 0); },
         4,
         1,
         0,
         {4, 0},
         true},
        {"rotated ellipse",
         [](Graphic* a) { return ArcSetXYRRSERot(a, 2, -1, 0, 3, 1, 0, kPiValue / 2, 0.5); },
         3,
         1,
         0.5,
         {2 + 3 * std::cos(0.5), -1 + 3 * std::sin(0.5)},
         false},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphicPtr arc = NewArc();
        ASSERT_EQ(c.set(arc.get()), 1);
        EXPECT_NEAR(ArcGetMajor(arc.get()), c.major, 1e-12);
        EXPECT_NEAR(ArcGetMinor(arc.get()), c.minor, 1e-12);
        EXPECT_NEAR(ArcGetRotation(arc.get()), c.rotation, 1e-12);
        EXPECT_NEAR(VertexXY(arc.get(), 1).x, c.startVertex.x, 1e-12);
        EXPECT_NEAR(VertexXY(arc.get(), 1).y, c.startVertex.y, 1e-12);
        EXPECT_EQ(ArcIsComplete(arc.get()), c.complete ? 1 : 0);
        EXPECT_EQ(ArcIsFlipped(arc.get()), 0);
        // The cached description reproduces the start and end vertex.
        XY s = CachedPoint(arc.get(), ArcGetStart(arc.get()));
        XY e = CachedPoint(arc.get(), ArcGetEnd(arc.get()));
        EXPECT_NEAR(s.x, VertexXY(arc.get(), 1).x, 1e-12);
        EXPECT_NEAR(s.y, VertexXY(arc.get(), 1).y, 1e-12);
        EXPECT_NEAR(e.x, VertexXY(arc.get(), 2).x, 1e-12);
        EXPECT_NEAR(e.y, VertexXY(arc.get(), 2).y, 1e-12);
    }
}

TEST(ArcSetters, PolarEndAngleOfAnEllipseIsHonoured) {
    // The end vertex lies in the polar direction asked for, not at that parametric angle.
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYRRSE(arc.get(), 0, 0, 0, 4, 1, 0, kPiValue / 4), 1);
    // For the direction pi / 4 on semi-axes 4 and 1 the parametric angle is atan(4), about 1.33,
    // and the point is about (0.97, 0.97). Using pi / 4 as the parametric angle would give about
    // (2.83, 0.71), which lies in another direction.
    XY e = VertexXY(arc.get(), 2);
    EXPECT_NEAR(std::atan2(e.y, e.x), kPiValue / 4, 1e-12);
    EXPECT_NEAR(e.x * e.x / 16 + e.y * e.y, 1, 1e-12);
}

TEST(ArcSetters, RejectTinyAndNonFiniteRadii) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    GraphicPtr arc = NewArc();
    // The limit itself is refused: 1e-7 fails and 1.1e-7 passes. One tiny semi-axis is enough to
    // reject an ellipse.
    EXPECT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 1e-7), 0);
    EXPECT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, -1e-7), 0);
    EXPECT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, nan), 0);
    EXPECT_EQ(ArcSetXYRRSE(arc.get(), 0, 0, 0, 1, 1e-8, 0, 1), 0);
    EXPECT_EQ(RingCount(arc.get()), 0); // nothing changed
    EXPECT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 1.1e-7), 1);
}

TEST(ArcSetters, HugeAndNonFiniteAnglesEndWithADefinedResult) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    GraphicPtr arc = NewArc();
    // Angles this large are finite and so are accepted; the call must return and leave finite
    // angles behind.
    ASSERT_EQ(ArcSetXYRSE(arc.get(), 0, 0, 0, 1, 1e300, -1e300), 1);
    EXPECT_TRUE(std::isfinite(ArcGetStart(arc.get())));
    EXPECT_TRUE(std::isfinite(ArcGetEnd(arc.get())));
    ASSERT_EQ(ArcSetXYRRSERot(arc.get(), 0, 0, 0, 2, 1, -1e300, 1e299, 1), 1);
    EXPECT_NEAR(ArcGetMajor(arc.get()), 2, 1e-9);

    // Gives the arc a known centre at (5, 5). The failing calls below ask for (0, 0), so a setter
    // that wrote anything before rejecting its input would show.
    ASSERT_EQ(ArcSetXYR(arc.get(), 5, 5, 0, 1), 1);
    EXPECT_EQ(ArcSetXYRSE(arc.get(), 0, 0, 0, 1, inf, 1), 0);
    EXPECT_EQ(ArcSetXYRSE(arc.get(), 0, 0, 0, 1, 0, nan), 0);
    EXPECT_EQ(ArcSetXYRRSE(arc.get(), 0, 0, 0, 2, 1, -inf, 0), 0);
    EXPECT_EQ(ArcSetXYRRSERot(arc.get(), 0, 0, 0, 2, 1, 0, 1, nan), 0);
    EXPECT_EQ(VertexXY(arc.get(), 0).x, 5); // unchanged
}

TEST(ArcData, EllipseFromVertices) {
    // Start vertex (0, 2) and second axis (-1, 0): major runs along the rotation direction and is
    // here the shorter semi-axis.
    GraphicPtr arc = ArcFromVertices({0, 0}, {0, 2}, {0, 2}, {-1, 0});
    // The rotation is 0 although the start vertex points along pi / 2, so major measures the x
    // direction.
    EXPECT_EQ(ArcGetRotation(arc.get()), 0);
    EXPECT_NEAR(ArcGetMajor(arc.get()), 1, 1e-15);
    EXPECT_NEAR(ArcGetMinor(arc.get()), 2, 1e-15);
    EXPECT_EQ(ArcIsCircular(arc.get()), 0);

    // A circle given by rotated perpendicular vectors has rotation 0.
    double r = 3;
    double c = std::cos(kPiValue / 6);
    double s = std::sin(kPiValue / 6);
    GraphicPtr circle =
        ArcFromVertices({1, 1}, {1 + r * c, 1 + r * s}, {1 + r * c, 1 + r * s}, {1 - r * s, 1 + r * c});
    // A circle has no distinguished axis, so the 30 degrees of its start vector appear in the
    // start angle and not in the rotation.
    EXPECT_EQ(ArcGetRotation(circle.get()), 0);
    EXPECT_NEAR(ArcGetMajor(circle.get()), 3, 1e-12);
    EXPECT_NEAR(ArcGetStart(circle.get()), kPiValue / 6, 1e-12);
}

TEST(ArcData, ClockwiseSecondAxisMakesTheArcFlipped) {
    // The cross product of (1, 0) and (0, -1) is -1, which makes the second axis clockwise. The
    // angles keep their ordinary values 0 and pi / 2; the flag alone says that the arc takes the
    // long way round between them.
    GraphicPtr arc = ArcFromVertices({0, 0}, {1, 0}, {0, 1}, {0, -1});
    EXPECT_EQ(ArcIsFlipped(arc.get()), 1);
    EXPECT_EQ(ArcGetStart(arc.get()), 0);
    EXPECT_NEAR(ArcGetEnd(arc.get()), kPiValue / 2, 1e-15);
}

TEST(ArcData, CircularAndCompleteTolerances) {
    // A relative difference of 0.00005 between the semi-axes still counts as a circle, in either
    // direction, while 0.0002 does not.
    struct {
        double minor;
        int circular;
    } circular[] = {{0.99995, 1}, {0.9998, 0}, {1.00005, 1}};
    for (auto c : circular) {
        GraphicPtr arc = ArcFromVertices({0, 0}, {1, 0}, {1, 0}, {0, c.minor});
        EXPECT_EQ(ArcIsCircular(arc.get()), c.circular) << c.minor;
    }
    // The angles given here are polar, but the comparison uses parametric ones. An end of 4e-7
    // becomes 2e-7, which is beyond the tolerance of 1e-7, while 1e-8 becomes 5e-9 and closes the
    // arc.
    struct {
        double end;
        int complete;
    } complete[] = {{1e-8, 1}, {4e-7, 0}, {2 * kPiValue - 5e-8, 1}, {2 * kPiValue - 4e-7, 0}};
    for (auto c : complete) {
        // Radii 1 and 2 halve the angles near 0 on the way to parametric angles.
        GraphicPtr arc = NewArc();
        ASSERT_EQ(ArcSetXYRRSE(arc.get(), 0, 0, 0, 1, 2, 0, c.end), 1);
        EXPECT_EQ(ArcIsComplete(arc.get()), c.complete) << c.end;
    }
    // Start just below pi and end just above -pi: they differ by 2 pi within 1e-7.
    GraphicPtr seam = ArcFromVertices({0, 0}, {-1, 1e-9}, {-1, -1e-9}, {-1e-9, -1});
    // Makes sure the case really straddles the seam, with raw angles almost 2 pi apart, before
    // completeness is checked.
    EXPECT_GT(ArcGetStart(seam.get()) - ArcGetEnd(seam.get()), 6);
    EXPECT_EQ(ArcIsComplete(seam.get()), 1);
}

TEST(ArcData, RefreshesLazilyAfterAVertexMoves) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 1), 1);
    EXPECT_FALSE(arc->flags & GF_REGEN);
    // Only the start vertex moves; the second axis keeps its length 1. Nothing is computed until
    // ArcGetMajor asks, and that call clears the flag.
    VertexSet(RingVertexAt(arc.get(), 1), 3, 0, 0);
    EXPECT_TRUE(arc->flags & GF_REGEN);
    EXPECT_EQ(ArcGetMajor(arc.get()), 3);
    EXPECT_FALSE(arc->flags & GF_REGEN);
}

TEST(ArcData, FailureValues) {
    // Three vertices with a refresh due: every getter fails, the flag stays set.
    GraphicPtr three = ArcFromVertices({0, 0}, {1, 0}, {1, 0}, {0, 1});
    // Removing the second axis leaves too few vertices to derive an ellipse and marks the arc for
    // a refresh that cannot succeed.
    Vertex* axis = RingVertexAt(three.get(), 3);
    VertexDispose(&axis);
    ASSERT_EQ(RingCount(three.get()), 3);
    EXPECT_EQ(ArcUpdate(three.get()), 0);
    EXPECT_EQ(ArcGetMajor(three.get()), HUGE_VAL);
    EXPECT_EQ(ArcGetStart(three.get()), HUGE_VAL);
    EXPECT_EQ(ArcIsFlipped(three.get()), 0);
    // The failure value depends on the getter: measures give HUGE_VAL, the flipped test 0 and the
    // circular test 1. A caller cannot recognise a failure from the last two.
    EXPECT_EQ(ArcIsCircular(three.get()), 1);
    EXPECT_TRUE(three->flags & GF_REGEN);

    // A fresh arc without vertices: the zeroed data.
    GraphicPtr fresh = NewArc();
    EXPECT_EQ(ArcGetMajor(fresh.get()), 0);
    // An empty ring is no error for the update, unlike a ring of three.
    EXPECT_EQ(ArcUpdate(fresh.get()), 1);

    // Not an arc: failure values, graphic untouched.
    GraphicPtr line = Polyline({{0, 0}, {1, 1}}, false);
    // Kept to show that asking a graphic of another kind does not even mark it for a refresh.
    uint32_t flags = line->flags;
    EXPECT_EQ(ArcGetMajor(line.get()), HUGE_VAL);
    EXPECT_EQ(ArcIsFlipped(line.get()), 0);
    EXPECT_EQ(ArcUpdate(line.get()), 0);
    EXPECT_EQ(ArcGetCenter(line.get()), nullptr);
    EXPECT_EQ(line->flags, flags);
}

// The box against a dense sampling of the arc.
void ExpectExactBox(Graphic* arc) {
    // The function returns void so that ASSERT can be used. A failure ends this helper and not the
    // calling test.
    Extents box{};
    ASSERT_TRUE(ArcComputeBox(arc, &box));
    auto [from, to] = Span(arc);
    // The bounds start inverted at infinity, so the first sample sets all four.
    double x1 = HUGE_VAL, x2 = -HUGE_VAL, y1 = HUGE_VAL, y2 = -HUGE_VAL;
    constexpr int kSamples = 20000;
    // Both ends are sampled, since an end point can be the extreme. With radius 5 and a full turn
    // the step is about 0.000314, and the sampling error about 6e-8, far below the tolerance.
    for (int i = 0; i <= kSamples; ++i) {
        XY p = CachedPoint(arc, from + (to - from) * i / kSamples);
        x1 = std::fmin(x1, p.x);
        x2 = std::fmax(x2, p.x);
        y1 = std::fmin(y1, p.y);
        y2 = std::fmax(y2, p.y);
    }
    // Float bounds, and the sampling misses an extreme by at most r (1 - cos(step / 2)).
    const double tolerance = 1e-5;
    EXPECT_NEAR(box.x1, x1, tolerance);
    EXPECT_NEAR(box.x2, x2, tolerance);
    EXPECT_NEAR(box.y1, y1, tolerance);
    EXPECT_NEAR(box.y2, y2, tolerance);
}

TEST(ArcBox, MatchesADenseSampling) {
    const std::pair<std::string, std::function<GraphicPtr()>> cases[] = {
        {"circle",
         [] {
             GraphicPtr a = NewArc();
             ArcSetXYR(a.get(), 1, 2, 0, 3);
             return a;
         }},
        {"quarter",
         [] {
             GraphicPtr a = NewArc();
             ArcSetXYRSE(a.get(), 0, 0, 0, 1, 0, kPiValue / 2);
             return a;
         }},
        {"flipped quarter",
         [] {
             return ArcFromVertices({0, 0}, {1, 0}, {0, 1}, {0, -1});
         }},
        {"wrapping arc",
         [] {
             // The span runs from 2.5 to 0.5 + 2 pi, about 6.78. It passes pi, 3 pi / 2 and 2 pi,
             // so three of the box sides come from extremes inside the arc and the top from an end
             // point.
             GraphicPtr a = NewArc();
             ArcSetXYRSE(a.get(), 0, 0, 0, 2, 2.5, 0.5);
             return a;
         }},
        {"rotated ellipse arc",
         [] {
             GraphicPtr a = NewArc();
             ArcSetXYRRSERot(a.get(), 3, -2, 0, 5, 2, -0.3, 2.2, 0.7);
             return a;
         }},
        {"rotated full ellipse",
         [] {
             GraphicPtr a = NewArc();
             ArcSetXYRRSERot(a.get(), 0, 0, 0, 5, 2, 1, 1, 1.1);
             return a;
         }},
        {"flipped rotated ellipse arc",
         [] {
             // a = 3 (cos 0.4, sin 0.4), b = (sin 0.4, -cos 0.4) turns clockwise; the end on the ellipse.
             double c = std::cos(0.4), s = std::sin(0.4);
             double ex = 1 + 3 * c * std::cos(2.0) + s * std::sin(2.0);
             double ey = 1 + 3 * s * std::cos(2.0) - c * std::sin(2.0);
             return ArcFromVertices({1, 1}, {1 + 3 * c, 1 + 3 * s}, {ex, ey}, {1 + s, 1 - c});
         }},
        {"small arc inside one quadrant",
         [] {
             // No extreme of the ellipse lies inside this span, so the end points alone must
             // determine the box.
             GraphicPtr a = NewArc();
             ArcSetXYRRSE(a.get(), 0, 0, 0, 4, 1, 0.2, 0.4);
             return a;
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        GraphicPtr arc = make();
        ExpectExactBox(arc.get());
    }
}

TEST(ArcBox, QuarterArcAndItsFlippedTwin) {
    GraphicPtr quarter = NewArc();
    ASSERT_EQ(ArcSetXYRSE(quarter.get(), 0, 0, 0, 1, 0, kPiValue / 2), 1);
    // Stores the box in the graphic itself and clears the dirty flag, whereas ArcComputeBox hands
    // it back in a separate record.
    ASSERT_EQ(ArcUpdateExtents(quarter.get()), 1);
    EXPECT_FALSE(quarter->flags & GF_EXTENTS_DIRTY);
    // Near 0 an absolute tolerance is needed, because EXPECT_FLOAT_EQ allows just a few
    // representable steps there.
    EXPECT_NEAR(quarter->x1, 0, 1e-7);
    EXPECT_NEAR(quarter->y1, 0, 1e-7);
    EXPECT_FLOAT_EQ(quarter->x2, 1);
    EXPECT_FLOAT_EQ(quarter->y2, 1);

    // Centre, start and end are those of the quarter above. The clockwise second axis makes the
    // arc cover the other three quarters, and so the box spans the full circle.
    GraphicPtr flipped = ArcFromVertices({0, 0}, {1, 0}, {0, 1}, {0, -1});
    Extents box{};
    ASSERT_TRUE(ArcComputeBox(flipped.get(), &box));
    EXPECT_FLOAT_EQ(box.x1, -1);
    EXPECT_FLOAT_EQ(box.y1, -1);
    EXPECT_FLOAT_EQ(box.x2, 1);
    EXPECT_FLOAT_EQ(box.y2, 1);
}

// ---- Under a matrix ----

struct MatrixDeleter {
    // MatrixDispose takes the address of a pointer; here that is the parameter, a local copy,
    // which is fine because unique_ptr drops its own pointer.
    void operator()(Matrix* m) const { MatrixDispose(&m); }
};
using MatrixPtr = std::unique_ptr<Matrix, MatrixDeleter>;

// Returns a new matrix owned by the caller. The z factor is set to 1 so that only x and y are
// scaled.
MatrixPtr Scale(double sx, double sy) {
    Vertex f = Point(sx, sy);
    f.z = 1;
    return MatrixPtr(MatrixScale(nullptr, &f, nullptr));
}

TEST(ArcUnderMatrix, ScaledCircleAndMirror) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 2), 1);
    MatrixPtr stretch = Scale(3, 1);
    EXPECT_NEAR(ArcGetXMajor(arc.get(), stretch.get()), 6, 1e-12);
    EXPECT_NEAR(ArcGetXMinor(arc.get(), stretch.get()), 2, 1e-12);
    EXPECT_EQ(ArcGetXRotation(arc.get(), stretch.get()), 0);
    EXPECT_EQ(ArcGetXFlipped(arc.get(), stretch.get()), 0);
    // Negating x reverses the turning direction, so a counter-clockwise circle counts as flipped
    // under this matrix. The arc itself stays as it is, as the next check without a matrix shows.
    MatrixPtr mirror = Scale(-1, 1);
    EXPECT_EQ(ArcGetXFlipped(arc.get(), mirror.get()), 1);
    EXPECT_EQ(ArcGetXFlipped(arc.get(), nullptr), 0);
}

TEST(ArcUnderMatrix, IdentityAgreesWithTheCachedData) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYRRSERot(arc.get(), 1, 2, 0, 3, 1, 0.3, 2, 0.5), 1);
    // A matrix that changes nothing still sends the arc through the calculation for transformed
    // arcs. Hence the tolerance here, while the null matrix must give the cached values exactly.
    MatrixPtr identity = Scale(1, 1);
    EXPECT_NEAR(ArcGetXRotation(arc.get(), identity.get()), 0.5, 1e-12);
    EXPECT_NEAR(ArcGetXMajor(arc.get(), identity.get()), 3, 1e-12);
    EXPECT_NEAR(ArcGetXMinor(arc.get(), identity.get()), 1, 1e-12);
    EXPECT_NEAR(ArcGetXStartAngle(arc.get(), identity.get()), ArcGetStart(arc.get()), 1e-12);
    EXPECT_NEAR(ArcGetXEndAngle(arc.get(), identity.get()), ArcGetEnd(arc.get()), 1e-12);
    // Without a matrix: exactly the cached values.
    EXPECT_EQ(ArcGetXMajor(arc.get(), nullptr), ArcGetMajor(arc.get()));
    EXPECT_EQ(ArcGetXStartAngle(arc.get(), nullptr), ArcGetStart(arc.get()));
}

TEST(ArcUnderMatrix, MeasuresDescribeTheTransformedEllipse) {
    // A rotated elliptical arc under a shearing, stretching and rotating matrix: the transformed
    // measures must reproduce every transformed point of the arc, and its start and end.
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYRRSERot(arc.get(), 1, -1, 0, 2, 0.5, 0.2, 2.5, 0.3), 1);
    Vertex centre = Point(1, 1);
    MatrixPtr turn(MatrixRotateZ(nullptr, 0.8, &centre));
    Vertex factors = Point(1.7, 0.6);
    factors.z = 1;
    // Scaling yields a separate matrix, so turn and m each own and dispose their own.
    MatrixPtr m(MatrixScale(turn.get(), &factors, nullptr));
    // The entries are changed in place: row 1 holds what y contributes and row 3 the translation.
    // After the shear the images of the old semi-axes are no longer perpendicular, so the new ones
    // have to be derived and cannot just be scaled.
    m->m[1][0] += 0.4; // shear x by y
    m->m[3][0] += 5;

    ArcParams p{};
    ASSERT_EQ(ArcGetCRRSERotF(arc.get(), m.get(), &p), 1);
    // Exact equality is intended: the record and the single getters must agree to the last bit.
    EXPECT_EQ(p.major, ArcGetXMajor(arc.get(), m.get()));
    EXPECT_EQ(p.rotation, ArcGetXRotation(arc.get(), m.get()));
    EXPECT_EQ(p.flipped, 0);
    EXPECT_EQ(p.complete, 0);
    double c = std::cos(p.rotation);
    double s = std::sin(p.rotation);
    // Seventeen steps of 0.4 reach 6.4, a little more than a full turn, so the whole ellipse is
    // tested and not just the drawn part.
    for (int i = 0; i <= 16; ++i) {
        XY q = ArcPoint(arc.get(), 0.4 * i, m.get());
        // u and v are the point in the frame of the transformed ellipse, divided by its semi-axes;
        // on the ellipse their squares add up to 1.
        double u = (c * (q.x - p.centerX) + s * (q.y - p.centerY)) / p.major;
        double v = (c * (q.y - p.centerY) - s * (q.x - p.centerX)) / p.minor;
        EXPECT_NEAR(u * u + v * v, 1, 1e-12) << i;
    }
    // The loop above would accept any start and end angle. This point function ties the two angles
    // to the transformed vertices.
    auto at = [&](double phi) {
        return XY{p.centerX + p.major * std::cos(phi) * c - p.minor * std::sin(phi) * s,
                  p.centerY + p.major * std::cos(phi) * s + p.minor * std::sin(phi) * c};
    };
    Vertex start = Point(0, 0);
    ASSERT_EQ(ArcGetXStartVertex(arc.get(), m.get(), &start), 1);
    EXPECT_NEAR(at(p.startAngle).x, start.x, 1e-12);
    EXPECT_NEAR(at(p.startAngle).y, start.y, 1e-12);
    EXPECT_NEAR(at(p.endAngle).x, p.endX, 1e-12);
    EXPECT_NEAR(at(p.endAngle).y, p.endY, 1e-12);
}

TEST(ArcParamsRecord, FlippedArcComesBackReversed) {
    GraphicPtr arc = ArcFromVertices({0, 0}, {1, 0}, {0, 1}, {0, -1});
    ArcParams p{};
    ASSERT_EQ(ArcGetCRRSERotF(arc.get(), nullptr, &p), 1);
    // The record describes the same curve counter-clockwise: the old end at pi / 2 becomes the
    // start, and the old start at 0 becomes the end, raised to 2 pi. The points are exchanged
    // along with the angles, and so the flag is 0.
    EXPECT_NEAR(p.startAngle, kPiValue / 2, 1e-15);
    EXPECT_NEAR(p.endAngle, 2 * kPiValue, 1e-15);
    EXPECT_EQ(p.startX, 0);
    EXPECT_EQ(p.startY, 1);
    EXPECT_EQ(p.endX, 1);
    EXPECT_EQ(p.flipped, 0);
    EXPECT_EQ(p.complete, 0);
}

TEST(ArcParamsRecord, DegenerateSemiAxes) {
    GraphicPtr flat = ArcFromVertices({0, 0}, {0, 0}, {0, 0}, {0, 2}); // major 0
    ArcParams p{};
    ASSERT_EQ(ArcGetCRRSERotF(flat.get(), nullptr, &p), 1);
    // A zero semi-axis is replaced by a ten-thousandth of the other: 2 * 0.0001 = 0.0002. When
    // both are zero there is nothing to scale from, and the call fails.
    EXPECT_DOUBLE_EQ(p.major, 0.0002);
    EXPECT_EQ(p.minor, 2);
    GraphicPtr point = ArcFromVertices({0, 0}, {0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(ArcGetCRRSERotF(point.get(), nullptr, &p), 0);
    GraphicPtr empty = NewArc();
    MatrixPtr identity = Scale(1, 1);
    EXPECT_EQ(ArcGetCRRSERotF(empty.get(), identity.get(), &p), 0);
}

TEST(ArcOnArc, VertexOnArcSpanAndSlack) {
    GraphicPtr open = NewArc();
    ASSERT_EQ(ArcSetXYRSE(open.get(), 0, 0, 0, 2, 0.5, 2.0), 1);
    EXPECT_EQ(VertexOnArc(open.get(), RingVertexAt(open.get(), 1)), 1);
    EXPECT_EQ(VertexOnArc(open.get(), RingVertexAt(open.get(), 2)), 1);
    // The three points test the two conditions apart: 1.0 lies within the span 0.5 to 2.0, 3.0 is
    // on the circle but beyond the span, and the last has a good angle but is 5 percent too far
    // out.
    Vertex inside = Point(2 * std::cos(1.0), 2 * std::sin(1.0));
    Vertex outsideSpan = Point(2 * std::cos(3.0), 2 * std::sin(3.0));
    Vertex offEllipse = Point(2.1 * std::cos(1.0), 2.1 * std::sin(1.0));
    EXPECT_EQ(VertexOnArc(open.get(), &inside), 1);
    EXPECT_EQ(VertexOnArc(open.get(), &outsideSpan), 0);
    EXPECT_EQ(VertexOnArc(open.get(), &offEllipse), 0);

    GraphicPtr circle = NewArc();
    ASSERT_EQ(ArcSetXYR(circle.get(), 0, 0, 0, 1), 1);
    // On a complete arc the span excludes nothing, although start and end are both at angle 0.
    Vertex opposite = Point(-1, 0);
    EXPECT_EQ(VertexOnArc(circle.get(), &opposite), 1);

    // An arc ending at pi also takes its end point when it comes out at -pi.
    GraphicPtr upper = NewArc();
    ASSERT_EQ(ArcSetXYRSE(upper.get(), 0, 0, 0, 1, 0, kPiValue), 1);
    Vertex seam = Point(-1, -1e-17);
    EXPECT_EQ(VertexOnArc(upper.get(), &seam), 1);
}

TEST(ArcLinks, LinkVerticesFollowANewShape) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 1), 1);
    GraphicPtr dimension = Polyline({{1, 0}, {-1, 0}, {0, 0}, {0.5, 0.5}, {9, 9}}, false);
    for (Vertex* v = dimension->firstVertex; v; v = RingNext(dimension.get(), v)) {
        v->flags |= VF_LINK;
    }
    // Clears the mark on the fifth point again, so that it is skipped for lack of the flag.
    RingVertexAt(dimension.get(), 4)->flags &= static_cast<uint16_t>(~VF_LINK);
    // On the arc: (1,0), (-1,0); at the centre: (0,0); (0.5,0.5) is neither; (9,9) no link point.
    EXPECT_EQ(ArcAddLinkVertices(arc.get(), dimension.get()), 3);
    // A second call adds nothing, because the arc already has link vertices at these places.
    EXPECT_EQ(ArcAddLinkVertices(arc.get(), dimension.get()), 0);
    ASSERT_EQ(RingCount(arc.get()), 7);
    Vertex* link = RingVertexAt(arc.get(), 4);
    EXPECT_TRUE(link->flags & VF_LINK);
    EXPECT_FALSE(link->flags & (VF_SNAP | VF_SELECTOR | VF_OUTLINE));

    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 2), 1);
    // The link vertices are brought onto the new circle by this call: (1, 0) moves out to (2, 0)
    // in the same direction.
    ArcUpdateLinkVertices(arc.get());
    ASSERT_EQ(RingCount(arc.get()), 7);
    EXPECT_DOUBLE_EQ(VertexXY(arc.get(), 4).x, 2);
    EXPECT_NEAR(VertexXY(arc.get(), 4).y, 0, 1e-15);
    EXPECT_DOUBLE_EQ(VertexXY(arc.get(), 5).x, -2);
    EXPECT_EQ(VertexXY(arc.get(), 6).x, 0); // the centre stays

    // A degenerate ellipse (second semi-axis 0): the link vertices off the centre go.
    VertexSet(RingVertexAt(arc.get(), 3), 0, 0, 0);
    ArcUpdateLinkVertices(arc.get());
    EXPECT_EQ(RingCount(arc.get()), 5);
    EXPECT_EQ(VertexXY(arc.get(), 4).x, 0);
}

TEST(ArcLinks, GeneratedArcTakesNoLinks) {
    GraphicPtr arc = NewArc();
    ASSERT_EQ(ArcSetXYR(arc.get(), 0, 0, 0, 1), 1);
    arc->flags |= GF_GENERATED;
    // The same point at (1, 0) is accepted by an ordinary unit circle, so the result 0 is due to
    // the flag.
    GraphicPtr dimension = Polyline({{1, 0}}, false);
    dimension->firstVertex->flags |= VF_LINK;
    EXPECT_EQ(ArcAddLinkVertices(arc.get(), dimension.get()), 0);
}

} // namespace
