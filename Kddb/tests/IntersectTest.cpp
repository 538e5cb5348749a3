/*
 * Checks the routines that intersect segments, circular arcs, lines and ellipses, plus the
 * quadratic solver, mostly through tables of cases. Their results come in different forms: the
 * segment test returns 1 or 0 and writes parameters, the arc tests return a count, and the ellipse
 * tests return a bit mask telling which of the two output points are valid. Where exact values are
 * awkward, the tests put the result back into the segment or ellipse equation and check that it
 * fits.
 */
#include "kddb/Intersect.h"
#include "ArcTestSupport.h"
#include "kddb/Arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kddb;
using namespace kddb::test;

namespace {

constexpr double kPiValue = std::numbers::pi;

// The parameter t runs from 0 at p1 to 1 at p2, and u likewise from q1 to q2. "written" is
// separate from "result": lines that cross outside the segments give 0 but still deliver t and u.
struct SegmentCase {
    const char* name;
    Vertex p1, p2, q1, q2;
    int32_t result;
    bool written;
    double t, u;
};

// A touch at parameter 0 does not count while one at 1 does, so a vertex shared by consecutive
// segments of a chain is not counted for both. The segment from (0, 0) to (1, 0) meets x = 3 at t
// = 3, which is written although the result is 0.
TEST(SegmentsIntersection, Cases) {
    // In the last case the directions are (1e-4, 0) and (0, 5e-4), which gives the 5e-8. The
    // segments cross at their middles, yet nothing is written.
    const SegmentCase cases[] = {
        {"crossing", Point(0, 0), Point(2, 0), Point(1, -1), Point(1, 1), 1, true, 0.5, 0.5},
        {"at the second start", Point(0, 0), Point(1, 0), Point(1, 0), Point(1, 1), 0, true, 1, 0},
        {"at the first start", Point(1, 0), Point(0, 0), Point(1, 1), Point(1, 0), 0, true, 0, 1},
        {"at both ends", Point(0, 0), Point(1, 0), Point(1, 1), Point(1, 0), 1, true, 1, 1},
        {"lines cross beyond the segments", Point(0, 0), Point(1, 0), Point(3, -1), Point(3, 1), 0, true, 3,
         0.5},
        {"parallel", Point(0, 0), Point(1, 0), Point(0, 1), Point(1, 1), 0, false, 0, 0},
        {"coincident", Point(0, 0), Point(2, 0), Point(1, 0), Point(3, 0), 0, false, 0, 0},
        // A direction cross product of 5e-8 counts as parallel, although the segments are not.
        {"short, cross product 5e-8", Point(0, 0), Point(1e-4, 0), Point(5e-5, -2.5e-4), Point(5e-5, 2.5e-4),
         0, false, 0, 0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -7, so finding it afterwards proves that the outputs were left alone.
        double t = -7;
        double u = -7;
        EXPECT_EQ(SegmentsIntersection(&c.p1, &c.p2, &c.q1, &c.q2, &t, &u), c.result);
        if (c.written) {
            EXPECT_DOUBLE_EQ(t, c.t);
            EXPECT_DOUBLE_EQ(u, c.u);
        } else {
            EXPECT_EQ(t, -7);
            EXPECT_EQ(u, -7);
        }
    }
}

TEST(SegmentsIntersection, AgreesWithShapely) {
    // Golden points from shapely 1.8.5 (LineString(p).intersection(LineString(q))), computed once:
    //   /usr/bin/python3 -c "from shapely.geometry import LineString as L;
    //     print(L([(0.3,-1.2),(4.1,2.7)]).intersection(L([(-0.5,3.3),(3.9,-0.4)])))"  (and alike)
    const struct {
        Vertex p1, p2, q1, q2;
        double x, y;
    } cases[] = {
        {Point(0.3, -1.2), Point(4.1, 2.7), Point(-0.5, 3.3), Point(3.9, -0.4), 2.34971172325432,
         0.903651505445227},
        {Point(1, 1), Point(7, 3), Point(2, 5), Point(5, -2), 3.375, 1.79166666666667},
        {Point(-3.5, 0.25), Point(2.5, 1.75), Point(0, -4), Point(0.5, 4), 0.325396825396825,
         1.20634920634921},
    };
    for (const auto& c : cases) {
        double t = 0;
        double u = 0;
        ASSERT_EQ(SegmentsIntersection(&c.p1, &c.p2, &c.q1, &c.q2, &t, &u), 1);
        EXPECT_NEAR(c.p1.x + t * (c.p2.x - c.p1.x), c.x, 1e-13);
        EXPECT_NEAR(c.p1.y + t * (c.p2.y - c.p1.y), c.y, 1e-13);
        // The x coordinate alone is enough to check u, because none of the second segments is
        // vertical.
        EXPECT_NEAR(c.q1.x + u * (c.q2.x - c.q1.x), c.x, 1e-13);
    }
}

// "first" and "second" are compared only as far as the count reaches; the zeros beyond it are
// fillers.
struct ArcCase {
    const char* name;
    Vertex p1, p2;
    double start, end;
    int32_t count;
    double first, second; // t (segment form) of the counted points
};

// The point farther along the segment comes first: from x = -2 to 2 the unit circle is met at x =
// 1 and x = -1, so t is 3/4 and then 1/4. A tangent counts as no hit. When the span drops one
// point, the remaining one moves into t1, as with (0, -1) at t = 0.75.
TEST(SegmentArcIntersection, Cases) {
    const Vertex centre = Point(0, 0);
    const double full = 2 * kPiValue;
    const ArcCase cases[] = {
        {"through a full circle", Point(-2, 0), Point(2, 0), 0, full, 2, 0.75, 0.25},
        {"tangent", Point(-2, 1), Point(2, 1), 0, full, 0, 0, 0},
        {"missing", Point(-2, 3), Point(2, 3), 0, full, 0, 0, 0},
        {"lower chord against the upper half", Point(-2, -0.5), Point(2, -0.5), 0, kPiValue, 0, 0, 0},
        {"upper chord against the upper half", Point(-2, 0.5), Point(2, 0.5), 0, kPiValue, 2,
         (2 + std::sqrt(0.75)) / 4, (2 - std::sqrt(0.75)) / 4},
        {"only the far point on the span", Point(0, 2), Point(0, -2), -kPiValue / 2 - 0.1, 0, 1, 0.75, 0},
        {"segment ends inside the circle", Point(0, 0), Point(2, 0), 0, full, 1, 0.5, 0},
        {"zero length", Point(0.5, 0), Point(0.5, 0), 0, full, 0, 0, 0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        double t1 = -1;
        double t2 = -1;
        int32_t n = SegmentArcIntersection(&c.p1, &c.p2, &centre, 1, c.start, c.end, &t1, &t2);
        EXPECT_EQ(n, c.count);
        if (n >= 1) {
            EXPECT_NEAR(t1, c.first, 1e-15);
        }
        if (n == 2) {
            EXPECT_NEAR(t2, c.second, 1e-15);
        }
    }
}

// The same intersections given as angles on the arc. The unit circle around (1, 1) meets the
// segment at (2, 1) and (0, 1), which are angles 0 and pi.
TEST(ArcSegmentIntersection, AnglesRaisedAboveStart) {
    const Vertex centre = Point(1, 1);
    Vertex p1 = Point(-1, 1);
    Vertex p2 = Point(3, 1);
    double a1 = 0;
    double a2 = 0;
    // The span -pi/2 .. 3pi/2 holds both ends of the horizontal diameter.
    ASSERT_EQ(ArcSegmentIntersection(&centre, 1, -kPiValue / 2, 1.5 * kPiValue, &p1, &p2, &a1, &a2), 2);
    EXPECT_NEAR(a1, 0, 1e-15); // the first point lies along the segment's direction from the foot
    EXPECT_NEAR(a2, kPiValue, 1e-15);
    // A start of 3 turns: the angles are raised by whole turns until they reach it.
    double start = 6 * kPiValue - 0.1;
    // The span is one radian long from just below 6 pi, so it holds 6 pi. The opposite point,
    // raised to 7 pi, falls outside.
    ASSERT_EQ(ArcSegmentIntersection(&centre, 1, start, start + 1, &p1, &p2, &a1, &a2), 1);
    EXPECT_NEAR(a1, 6 * kPiValue, 1e-12);
    // A far-off start from a damaged file ends too.
    EXPECT_EQ(ArcSegmentIntersection(&centre, 1, 1e300, 2e300, &p1, &p2, &a1, &a2), 2);
    // At this size adding 2 pi leaves a double unchanged, so raising the angle turn by turn would
    // never reach the start. The call must still return, with an angle not below it.
    EXPECT_GE(a1, 1e300);
}

// A double root counts once. With c = 1 + 1e-15 the discriminant is about -4e-15 and still counts
// as zero, while c = 2 makes it -4 and gives no root. For two roots the larger comes first here.
TEST(IntersectQuadratic, Roots) {
    double x1 = 0;
    double x2 = 0;
    EXPECT_EQ(SolveQuadratic(1, 2, 1, &x1, &x2), 1);
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(SolveQuadratic(1, 2, 1 + 1e-15, &x1, &x2), 1);
    EXPECT_EQ(SolveQuadratic(1, 2, 2, &x1, &x2), 0);
    ASSERT_EQ(SolveQuadratic(1, -1, -6, &x1, &x2), 2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(x2, -2);
}

// Equal start and end angles stand for the complete ellipse, whether both are 0 or both are 1.
GraphicPtr Ellipse(double cx, double cy, double major, double minor, double start, double end,
                   double rotation) {
    GraphicPtr arc = NewArc();
    EXPECT_EQ(ArcSetXYRRSERot(arc.get(), cx, cy, 0, major, minor, start, end, rotation), 1);
    return arc;
}

TEST(IntersectLineEllipse, FullEllipse) {
    GraphicPtr ellipse = Ellipse(0, 0, 3, 1, 0, 0, 0);
    double x1 = -5, y1 = 0, x2 = 5, y2 = 0;
    double p1[2] = {0, 0};
    double p2[2] = {0, 0};
    ASSERT_EQ(lineXell(&x1, &y1, &x2, &y2, ellipse.get(), p1, p2), 3);
    // Which end of the axis lands in p1 is left open: the test asks only for distance 3 and
    // opposite signs.
    EXPECT_DOUBLE_EQ(std::fabs(p1[0]), 3);
    EXPECT_DOUBLE_EQ(p1[0] + p2[0], 0);
    EXPECT_EQ(p1[1], 0);

    // Tangent at the top, a steep line (solved for v), a miss and two equal line points.
    double tx1 = -4, ty1 = 1, tx2 = 4, ty2 = 1;
    EXPECT_EQ(lineXell(&tx1, &ty1, &tx2, &ty2, ellipse.get(), p1, p2), 1);
    EXPECT_NEAR(p1[0], 0, 1e-12);
    EXPECT_NEAR(p1[1], 1, 1e-12);
    double sx1 = 1.5, sy1 = -3, sx2 = 1.5, sy2 = 3;
    ASSERT_EQ(lineXell(&sx1, &sy1, &sx2, &sy2, ellipse.get(), p1, p2), 3);
    EXPECT_NEAR(p1[0], 1.5, 1e-12);
    // At x = 1.5 the ellipse gives (1.5 / 3)² + y² = 1, so y is plus or minus the root of 0.75.
    EXPECT_NEAR(std::fabs(p1[1]), std::sqrt(0.75), 1e-12);
    double mx1 = -5, my1 = 2, mx2 = 5, my2 = 2;
    EXPECT_EQ(lineXell(&mx1, &my1, &mx2, &my2, ellipse.get(), p1, p2), 0);
    EXPECT_EQ(lineXell(&x1, &y1, &x1, &y1, ellipse.get(), p1, p2), 0);
}

TEST(IntersectLineEllipse, RotatedEllipsePointsLieOnIt) {
    GraphicPtr ellipse = Ellipse(2, -1, 4, 1.5, 0, 0, 0.6);
    double x1 = -3, y1 = -2, x2 = 6, y2 = 1.5;
    double p[2][2];
    ASSERT_EQ(lineXell(&x1, &y1, &x2, &y2, ellipse.get(), p[0], p[1]), 3);
    for (auto& q : p) {
        double dx = q[0] - 2;
        double dy = q[1] + 1;
        // Undoing the centre and the rotation and dividing by the radii turns the ellipse into the
        // unit circle, so u² + v² must be 1.
        double u = (std::cos(0.6) * dx + std::sin(0.6) * dy) / 4;
        double v = (std::cos(0.6) * dy - std::sin(0.6) * dx) / 1.5;
        EXPECT_NEAR(u * u + v * v, 1, 1e-12);
        // And on the line.
        EXPECT_NEAR((q[0] - x1) * (y2 - y1) - (q[1] - y1) * (x2 - x1), 0, 1e-11);
    }
}

// Bit 1 of the mask stands for p1 and bit 2 for p2. The line meets the ellipse at angles 0 and pi,
// exactly the ends of the upper half, so rounding there could drop a point without some slack.
TEST(IntersectLineArc, SpanDecidesTheMask) {
    double x1 = -5, y1 = 0, x2 = 5, y2 = 0;
    double p1[2];
    double p2[2];
    GraphicPtr upper = Ellipse(0, 0, 3, 1, 0, kPiValue, 0);
    EXPECT_EQ(lineXarc(&x1, &y1, &x2, &y2, upper.get(), p1, p2), 3); // both ends, with the slack
    GraphicPtr top = Ellipse(0, 0, 3, 1, kPiValue / 4, 3 * kPiValue / 4, 0);
    EXPECT_EQ(lineXarc(&x1, &y1, &x2, &y2, top.get(), p1, p2), 0);

    // A vertical line through x = 1 against the right half (-pi/2 .. pi/2) and its flipped twin.
    double vx1 = 1, vy1 = -5, vx2 = 1, vy2 = 5;
    GraphicPtr right = Ellipse(0, 0, 3, 1, -kPiValue / 2, kPiValue / 2, 0);
    EXPECT_EQ(lineXarc(&vx1, &vy1, &vx2, &vy2, right.get(), p1, p2), 3);
    double wx1 = -1, wx2 = -1;
    EXPECT_EQ(lineXarc(&wx1, &vy1, &wx2, &vy2, right.get(), p1, p2), 0);
    // The upper-right quarter only keeps the point above the axis.
    GraphicPtr quarter = Ellipse(0, 0, 3, 1, 0, kPiValue / 2, 0);
    int32_t mask = lineXarc(&vx1, &vy1, &vx2, &vy2, quarter.get(), p1, p2);
    ASSERT_TRUE(mask == 1 || mask == 2);
    // Either slot may hold the surviving point, so the mask chooses which one to look at.
    EXPECT_GT((mask == 1 ? p1 : p2)[1], 0);
    // A complete ellipse keeps every point.
    GraphicPtr full = Ellipse(0, 0, 3, 1, 1, 1, 0);
    // The right half rejected this same line at x = -1; with equal angles there is no span to
    // fail.
    EXPECT_EQ(lineXarc(&wx1, &vy1, &wx2, &vy2, full.get(), p1, p2), 3);
}

} // namespace
