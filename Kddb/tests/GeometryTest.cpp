/*
 * Checks the plane geometry routines and a few numeric helpers against values worked out by hand.
 * Points, polylines, arcs, groups and insertions are tested against an outline, a text box or an
 * extents box, then lines are clipped so that a gap appears where a text or another graphic covers
 * them. The last tests cover angle reduction, integration and six-byte reals. Most tests run a
 * table of cases over shapes held in GraphicPtr, while matrices and drawings are raw pointers that
 * the test must dispose. Mind the return values: the polyline tests answer 1 for inside, whereas
 * GraphicInExtentsEx answers 0 for a hit.
 */
#include "kddb/Geometry.h"
#include "ArcTestSupport.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Insert.h"
#include "kddb/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

using namespace kddb;
using namespace kddb::test;

namespace {

constexpr double kPiValue = std::numbers::pi;

// The first corner is repeated at the end and the closed flag is set as well; with the same five
// vertices but no flag, VertexInPolyline refuses the outline.
GraphicPtr Square() {
    return Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, true);
}

TEST(GeometryTriangle, StrictInterior) {
    Vertex a = Point(0, 0);
    Vertex b = Point(4, 0);
    Vertex c = Point(0, 4);
    // (2, 0) lies on a side and (2, 2) on the slanted side x + y = 4, so both count as outside.
    const struct {
        Vertex p;
        int32_t inside;
    } cases[] = {{Point(1, 1), 1}, {Point(2, 0), 0}, {Point(0, 0), 0}, {Point(2, 2), 0}, {Point(3, 3), 0}};
    for (const auto& k : cases) {
        EXPECT_EQ(VertexInTriangle(&k.p, &a, &b, &c), k.inside) << k.p.x << "," << k.p.y;
        // Swapping two corners reverses the direction of the triangle, which must not change the
        // answer.
        EXPECT_EQ(VertexInTriangle(&k.p, &a, &c, &b), k.inside) << "clockwise";
    }
    // A degenerate triangle with all products +0 holds the point.
    Vertex p = Point(1, 1);
    EXPECT_EQ(VertexInTriangle(&p, &p, &p, &p), 1);
}

TEST(GeometryPolyline, EvenOddRuleWithTheOutlineOutside) {
    GraphicPtr square = Square();
    // The centre and the points of the diagonal from (0, 0) lie inside; the sides and corners do not.
    const struct {
        double x, y;
        int32_t inside;
    } cases[] = {{3, 1, 1}, {1, 3, 1}, {5, 1, 0}, {1, 1, 1}, {2, 2, 1}, {3.5, 3.5, 1}, {2, 0, 0},
                 {4, 2, 0}, {0, 0, 0}, {4, 4, 0}, {0, 1, 0}, {2, 4, 0}, {-1, 2, 0}, {2, -1e-9, 0}};
    // The last case is only 1e-9 below the bottom side, so the outline has no tolerance that would
    // draw nearby points in.
    for (const auto& c : cases) {
        Vertex p = Point(c.x, c.y);
        EXPECT_EQ(VertexInPolyline(&p, square.get()), c.inside) << c.x << "," << c.y;
    }

    // A non-convex outline against the even-odd rule of shapely 1.8.5 (Polygon.contains), computed
    // once: /usr/bin/python3 -c "from shapely.geometry import Polygon, Point;
    //   P=Polygon([(0,0),(6,0),(6,2),(2,2),(2,4),(5,4),(5,6),(0,6)]); print(P.contains(Point(4,3)))"
    GraphicPtr outline =
        Polyline({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 4}, {5, 4}, {5, 6}, {0, 6}, {0, 0}}, true);
    const struct {
        double x, y;
        int32_t inside;
    } shapely[] = {{1, 0.5, 1}, {4, 1, 1},     {4, 3, 0}, {1, 5, 1},    {4, 5, 1},
                   {3, 2.5, 0}, {5.5, 1.5, 1}, {7, 1, 0}, {1.5, 3.5, 1}};
    // The outline is shaped like a C whose notch, x above 2 and y from 2 to 4, opens to the right.
    // (4, 3) and (3, 2.5) fall into the notch and are outside, although the outline surrounds them
    // on three sides.
    for (const auto& c : shapely) {
        Vertex p = Point(c.x, c.y);
        EXPECT_EQ(VertexInPolyline(&p, outline.get()), c.inside) << c.x << "," << c.y;
    }
}

TEST(GeometryPolyline, RefusesWhatIsNoClosedPolyline) {
    Vertex p = Point(3, 1);
    GraphicPtr open = Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, false);
    EXPECT_EQ(VertexInPolyline(&p, open.get()), 0);
    // Closed flag or not, these three vertices have only two distinct corners and enclose no area.
    GraphicPtr triangle = Polyline({{0, 0}, {4, 0}, {0, 0}}, true);
    EXPECT_EQ(VertexInPolyline(&p, triangle.get()), 0);
    GraphicPtr arc = NewArc();
    // The circle of radius 10 does contain (3, 1), so the 0 comes from the kind of graphic and not
    // from the position.
    ArcSetXYR(arc.get(), 0, 0, 0, 10);
    EXPECT_EQ(VertexInPolyline(&p, arc.get()), 0);
    EXPECT_EQ(VertexInPolyline(&p, nullptr), 0);
}

TEST(GeometryPolyline, UnderAMatrixAndInATextBox) {
    GraphicPtr square = Square();
    Vertex offset = Point(10, 0);
    Matrix* move = MatrixOffset(nullptr, &offset);
    Vertex p = Point(13, 1);
    // The matrix moves the outline and not the point: the square then spans x from 10 to 14 and
    // holds (13, 1). Without a matrix the same point is outside.
    EXPECT_EQ(VertexInPolylineX(&p, move, square.get()), 1);
    EXPECT_EQ(VertexInPolylineX(&p, nullptr, square.get()), 0);
    GraphicPtr text = TextBox(0, 0, 2, 1);
    Vertex inText = Point(1.5, 0.2);
    Vertex moved = Point(11.5, 0.2);
    EXPECT_EQ(VertexInTextBox(&inText, nullptr, text.get()), 1);
    EXPECT_EQ(VertexInTextBox(&moved, nullptr, text.get()), 0);
    EXPECT_EQ(VertexInTextBox(&moved, move, text.get()), 1);
    // The point lies within the square, but the square is no text, so the answer is 0.
    EXPECT_EQ(VertexInTextBox(&inText, nullptr, square.get()), 0);
    // The middle of a box lies on the diagonal from its first corner: it is inside all the same.
    GraphicPtr wide = TextBox(0, 0, 4, 1);
    for (const Vertex& p : {Point(2, 0.5), Point(1, 0.25), Point(3.9, 0.9)}) {
        EXPECT_EQ(VertexInTextBox(&p, nullptr, wide.get()), 1) << p.x << "," << p.y;
    }
    for (const Vertex& p : {Point(2, 0), Point(4, 0.5), Point(2, 1.5)}) {
        EXPECT_EQ(VertexInTextBox(&p, nullptr, wide.get()), 0) << p.x << "," << p.y;
    }
    MatrixDispose(&move);
}

TEST(GeometryGraphicInPolyline, LinesAndCircles) {
    GraphicPtr square = Square();
    // The last argument of GraphicInPolyline chooses the question: 1 asks whether the whole
    // graphic is inside, 0 whether some part is. Merely touching a side from outside counts as
    // neither.
    struct {
        const char* name;
        GraphicPtr graphic;
        int32_t whole, part;
    } cases[] = {
        {"inside", Polyline({{3, 1}, {1, 3}}, false), 1, 1},
        {"leaving", Polyline({{3, 1}, {5, 5}}, false), 0, 1},
        {"starting on the diagonal from the first corner", Polyline({{1, 1}, {1, 3}}, false), 1, 1},
        {"starting on a side", Polyline({{0, 2}, {-2, 2}}, false), 0, 0},
        {"outside", Polyline({{5, 5}, {6, 7}}, false), 0, 0},
        {"entering from outside", Polyline({{5, 1}, {3, 1}}, false), 0, 1},
        {"circle inside", NewArc(), 1, 1},
        {"circle across the side", NewArc(), 0, 1},
        {"circle outside", NewArc(), 0, 0},
    };
    // The circles are set by their index in the table, so a case inserted before them shifts these
    // numbers.
    ArcSetXYR(cases[6].graphic.get(), 2, 2, 0, 1);
    ArcSetXYR(cases[7].graphic.get(), 4, 2, 0, 1);
    ArcSetXYR(cases[8].graphic.get(), 9, 2, 0, 1);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GraphicInPolyline(c.graphic.get(), square.get(), 1), c.whole);
        EXPECT_EQ(GraphicInPolyline(c.graphic.get(), square.get(), 0), c.part);
    }
    EXPECT_EQ(GraphicPolygonTest(cases[7].graphic.get(), square.get(), nullptr, 0, nullptr), 0x60u);
}

TEST(GeometryGraphicInPolyline, EllipseCrossingAndGroups) {
    GraphicPtr square = Square();
    // A rotated ellipse whose start lies inside and whose major axis sticks out of the square.
    GraphicPtr ellipse = NewArc();
    // Start and end angle are equal, which gives the full ellipse. The long axis reaches x = 2 +
    // 3·cos 0.6, about 4.48, beyond the side at 4, while the start point is inside; testing the
    // start alone would wrongly report the whole ellipse as inside.
    ASSERT_EQ(ArcSetXYRRSERot(ellipse.get(), 2, 2, 0, 3, 0.5, kPiValue / 2, kPiValue / 2, 0.6), 1);
    EXPECT_EQ(GraphicInPolyline(ellipse.get(), square.get(), 1), 0);
    EXPECT_EQ(GraphicInPolyline(ellipse.get(), square.get(), 0), 1);
    GraphicPtr slim = NewArc();
    ASSERT_EQ(ArcSetXYRRSERot(slim.get(), 2, 2, 0, 1.5, 0.5, 0, 0, 0.6), 1);
    EXPECT_EQ(GraphicInPolyline(slim.get(), square.get(), 1), 1);

    // A group without vertices of its own: its children decide.
    GraphicPtr group(GraphicNewEx(GK_GROUP, nullptr, 0));
    // release() gives up the pointer's ownership because the child now belongs to the group's
    // tree.
    GraphicAdd(group.get(), Polyline({{1, 2}, {3, 2}}, false).release());
    EXPECT_EQ(GraphicInPolyline(group.get(), square.get(), 1), 1);
    GraphicAdd(group.get(), Polyline({{5, 5}, {6, 6}}, false).release());
    EXPECT_EQ(GraphicInPolyline(group.get(), square.get(), 1), 0);
    EXPECT_EQ(GraphicInPolyline(group.get(), square.get(), 0), 1);
}

TEST(GeometryGraphicInPolyline, InsertionsAreTestedThroughTheirBlock) {
    Drawing* drawing = DrawingNew();
    Table* blocks = BlocksFromDrawing(drawing);
    TableEntryID id = BlocksAddBlock(blocks, "B", GraphicNewEx(GK_GROUP, nullptr, 0));
    Graphic* block = BlockGetGraphic(blocks, id);
    GraphicAdd(block, Polyline({{0, 0}, {1, 0}}, false).release());
    auto insertion = [&](double dx, double dy) {
        Vertex offset{};
        offset.x = dx;
        offset.y = dy;
        Matrix* m = MatrixOffset(nullptr, &offset);
        GraphicPtr g(GraphicNewEx(GK_INSERT, nullptr, 0));
        EXPECT_EQ(InsertSetData(g.get(), blocks, id, m), 1);
        // The matrix can go at once because the insertion keeps what it needs of it; the tests
        // further down rely on that.
        MatrixDispose(&m);
        return g;
    };
    GraphicPtr square = Square();
    GraphicPtr inside = insertion(1, 2);
    GraphicPtr across = insertion(3.5, 2);
    EXPECT_EQ(GraphicInPolyline(inside.get(), square.get(), 1), 1);
    EXPECT_EQ(GraphicInPolyline(across.get(), square.get(), 1), 0);
    EXPECT_EQ(GraphicInPolyline(across.get(), square.get(), 0), 1);

    // A block that inserts itself is entered once: the walk ends, the copy inside counts as empty.
    GraphicAdd(block, insertion(0, 10).release());
    // Counting the nested copy would put its line at y = 2 + 10 = 12, outside the square, and the
    // result would turn to 0.
    EXPECT_EQ(GraphicInPolyline(inside.get(), square.get(), 1), 1);
    DrawingDispose(&drawing);
}

TEST(GeometryInExtents, BoxThenOutline) {
    Extents box{};
    ExtentsSet(&box, 0, 0, 0, 4, 4, 0);
    GraphicPtr corner = Polyline({{3, 5.5}, {5.5, 3}}, false); // box overlaps, segment passes outside
    GraphicPtr across = Polyline({{-1, 2}, {5, 2}}, false);
    GraphicPtr inside = Polyline({{1, 1}, {2, 3}}, false);
    // The segment runs along x + y = 8.5 and so misses the box corner (4, 4), where the sum is 8.
    // Overlapping boxes alone are therefore not a hit.
    EXPECT_EQ(GraphicInExtentsEx(corner.get(), nullptr, &box, 0), 15);
    EXPECT_EQ(GraphicInExtentsEx(across.get(), nullptr, &box, 0), 0);
    EXPECT_EQ(GraphicInExtentsEx(inside.get(), nullptr, &box, 1), 0);
    // A segment wholly inside that starts on the diagonal from the box's first corner.
    GraphicPtr diagonal = Polyline({{1, 1}, {1, 3}}, false);
    EXPECT_EQ(GraphicInExtentsEx(diagonal.get(), nullptr, &box, 0), 0);
    EXPECT_EQ(GraphicInExtentsEx(diagonal.get(), nullptr, &box, 1), 0);
    EXPECT_NE(GraphicInExtentsEx(across.get(), nullptr, &box, 1), 0);
    GraphicPtr far = Polyline({{10, 10}, {11, 11}}, false);
    EXPECT_NE(GraphicInExtentsEx(far.get(), nullptr, &box, 0), 0);
    // Under a matrix that moves the far line into the box.
    Vertex offset = Point(-9, -9);
    Matrix* move = MatrixOffset(nullptr, &offset);
    EXPECT_EQ(GraphicInExtentsEx(far.get(), move, &box, 1), 0);
    MatrixDispose(&move);
}

TEST(GeometryClipToText, SegmentAndArc) {
    GraphicPtr text = TextBox(0, 0, 2, 2);
    Vertex p1 = Point(-10, 1);
    Vertex p2 = Point(10, 1);
    double tmin = 0;
    double tmax = 0;
    EXPECT_EQ(SegmentClipToText(&p1, &p2, text.get(), &tmin, &tmax), 1);
    // The limits are fractions of the segment: it is 20 long and starts at x = -10, so x = 0 gives
    // 10/20 and x = 2 gives 12/20.
    EXPECT_DOUBLE_EQ(tmin, 0.5);
    EXPECT_DOUBLE_EQ(tmax, 0.6);
    Vertex q2 = Point(-5, 1);
    // On this shorter segment the box would be reached at fractions 2 and 2.4, outside 0 to 1.
    EXPECT_EQ(SegmentClipToText(&p1, &q2, text.get(), &tmin, &tmax), 0); // the line's part lies beyond
    GraphicPtr line = Polyline({{0, 0}}, false);
    EXPECT_EQ(SegmentClipToText(&p1, &p2, line.get(), &tmin, &tmax), 0);

    // A circle of radius 1.2 about (1, 1) crosses each side of the box twice; radius 1 only
    // touches them, which is no crossing.
    Vertex centre = Point(1, 1);
    double amin = 0;
    double amax = 0;
    // The circle meets the side x = 2 at a height of sqrt(1.44 - 1) above its centre, which gives
    // an angle of about 0.586. By symmetry the other crossings lie at the same angle on either
    // side of each axis direction.
    const double first = std::atan(std::sqrt(0.44));
    EXPECT_EQ(ArcClipToText(&centre, 1.2, 0, 2 * kPiValue, text.get(), &amin, &amax), 8);
    EXPECT_NEAR(amin, first, 1e-12);
    EXPECT_NEAR(amax, 2 * kPiValue - first, 1e-12);
    EXPECT_EQ(ArcClipToText(&centre, 1.2, 0.1, 1.4, text.get(), &amin, &amax), 2);
    // The neighbouring crossings are at about 2.157 and 2.556, so this range falls between them
    // and holds none.
    EXPECT_EQ(ArcClipToText(&centre, 1.2, 2.2, 2.5, text.get(), &amin, &amax), 0);
    EXPECT_EQ(ArcClipToText(&centre, 1, 0, 2 * kPiValue, text.get(), &amin, &amax), 0);
}

// penDown belongs to the piece that ends at the point: {0, 1, true}, {2, 1, false} means that
// nothing is drawn from x = 0 to x = 2.
struct RingPoint {
    double x, y;
    bool penDown;
};

void ExpectRing(Graphic* g, std::initializer_list<RingPoint> expected) {
    // A failed ASSERT leaves only this helper and not the calling test. The index is raised before
    // the checks, so their messages count positions from 1.
    ASSERT_EQ(RingCount(g), static_cast<int>(expected.size()));
    int i = 0;
    for (const RingPoint& e : expected) {
        Vertex* v = RingVertexAt(g, i++);
        EXPECT_NEAR(v->x, e.x, 1e-12) << i;
        EXPECT_NEAR(v->y, e.y, 1e-12) << i;
        EXPECT_EQ((v->flags & VF_PEN_DOWN) != 0, e.penDown) << i;
    }
}

TEST(GeometryClipToText, GraphicGetsGaps) {
    GraphicPtr text = TextBox(0, 0, 2, 2);
    GraphicPtr through = Polyline({{-2, 1}, {4, 1}}, false);
    GraphicClipToText(through.get(), text.get());
    ExpectRing(through.get(), {{-2, 1, true}, {0, 1, true}, {2, 1, false}, {4, 1, true}});

    GraphicPtr ending = Polyline({{-2, 1}, {1, 1}}, false);
    GraphicClipToText(ending.get(), text.get());
    // The line ends inside the box, so one vertex is added where it enters, and the old end point
    // is marked pen up.
    ExpectRing(ending.get(), {{-2, 1, true}, {0, 1, true}, {1, 1, false}});

    // Children are clipped too; a graphic away from the box is left alone.
    GraphicPtr parent = Polyline({{5, 5}, {6, 6}}, false);
    GraphicAdd(parent.get(), Polyline({{1, -3}, {1, 3}}, false).release());
    GraphicClipToText(parent.get(), text.get());
    ExpectRing(parent.get(), {{5, 5, true}, {6, 6, true}});
    ExpectRing(parent->firstChild, {{1, -3, true}, {1, 0, true}, {1, 2, false}, {1, 3, true}});
}

TEST(GeometryClipToGraphic, CutterOutline) {
    // The cutter's outline is closed back to its first vertex by the routine itself.
    GraphicPtr cutter = Polyline({{1, -1}, {3, -1}, {3, 1}, {1, 1}}, false);
    GraphicPtr line = Polyline({{0, 0}, {5, 0}, {5, 5}}, false);
    // Taking the snap flag off the first vertex makes it visible where the new vertices get their
    // flags from.
    RingVertexAt(line.get(), 0)->flags = VF_DEFAULT & ~VF_SNAP;
    // The crossing at x = 1 lies on the side from (1, 1) back to (1, -1), which the cutter's
    // vertices do not contain; without the closing step only x = 3 would be found.
    EXPECT_EQ(GraphicClipToGraphic(line.get(), cutter.get()), 2);
    ExpectRing(line.get(), {{0, 0, true}, {1, 0, true}, {3, 0, false}, {5, 0, true}, {5, 5, true}});
    EXPECT_FALSE(RingVertexAt(line.get(), 1)->flags & VF_SNAP); // the first vertex's flags
    GraphicPtr away = Polyline({{10, 10}, {11, 10}}, false);
    EXPECT_EQ(GraphicClipToGraphic(away.get(), cutter.get()), 0);
}

TEST(GeometryPerpendicular, FootAndDegenerateLine) {
    Vertex p = Point(1, 5);
    Vertex a = Point(0, 0);
    a.z = 2;
    Vertex b = Point(2, 0);
    double t = 0;
    Vertex foot = Point(9, 9);
    Perpendicular(&p, &a, &b, &t, &foot);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(foot.x, 1);
    EXPECT_EQ(foot.y, 0);
    // The foot takes its z from the first point of the line.
    EXPECT_EQ(foot.z, 2);
    Vertex beyond = Point(6, 1);
    Perpendicular(&beyond, &a, &b, &t, nullptr);
    // The fraction is 6 / 2 = 3, so the foot may lie beyond the end of the segment. The foot
    // itself is optional and may be null.
    EXPECT_DOUBLE_EQ(t, 3); // not clamped
    // Both line points are the same, which would mean dividing by a length of zero; the routine
    // answers with fraction 1 and that point.
    Perpendicular(&p, &a, &a, &t, &foot);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(foot.x, 0);
}

TEST(NumericPositiveAngle, Reduction) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in, out;
    } cases[] = {
        {-kPiValue / 2, 1.5 * kPiValue},
        {5 * kPiValue, kPiValue},
        {2 * kPiValue, 2 * kPiValue},
        {4 * kPiValue, 2 * kPiValue},
        {-2 * kPiValue, 0},
        {0, 0},
        {1, 1},
        {-7 * kPiValue, kPiValue},
        {inf, 0},
        {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Both ends of the range 0 to 2π occur: 4π reduces to 2π and not to 0, while -2π gives 0.
    // Infinite values and NaN become 0, and the reduced angle is also written back through the
    // pointer.
    for (const auto& c : cases) {
        double a = c.in;
        EXPECT_NEAR(NumericPositiveAngle(&a), c.out, 1e-12) << c.in;
        EXPECT_NEAR(a, c.out, 1e-12);
    }
    // Far-off angles from a file end at once, inside the range.
    for (double huge : {1e300, -1e300, 1e17}) {
        double a = huge;
        // Subtracting 2π repeatedly would never end here: near 1e17 neighbouring doubles are 16
        // apart, so taking away 6.28 rounds back to the same value.
        double r = NumericPositiveAngle(&a);
        EXPECT_GE(r, 0) << huge;
        EXPECT_LE(r, 2 * kPiValue) << huge;
    }
}

// Degree 11 is the highest that a six-point Gauss-Legendre rule integrates exactly, 2·6 - 1, so a
// slightly wrong node or weight shows up.
double Power11(void*, const double* x) {
    return std::pow(*x, 11);
}

// The context pointer is handed through by Integral6 and carries the list in which the sampled
// positions are noted.
double CountingCos(void* context, const double* x) {
    auto* calls = static_cast<std::vector<double>*>(context);
    calls->push_back(*x);
    return std::cos(*x);
}

TEST(NumericIntegral6, KnownIntegrals) {
    double a = 0;
    double b = 1;
    EXPECT_NEAR(Integral6(Power11, nullptr, &a, &b), 1.0 / 12, 1e-14);
    double c = -1;
    double d = 3;
    EXPECT_NEAR(Integral6(Power11, nullptr, &c, &d), (std::pow(3, 12) - 1) / 12, 1e-8);
    std::vector<double> calls;
    double zero = 0;
    double half = kPiValue / 2;
    EXPECT_NEAR(Integral6(CountingCos, &calls, &zero, &half), 1, 1e-9);
    // Six calls, innermost pair first, the lower node of each pair before the upper one.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_LT(calls[0], calls[1]);
    EXPECT_LT(calls[1] - calls[0], calls[3] - calls[2]);
    EXPECT_LT(calls[3] - calls[2], calls[5] - calls[4]);
}

TEST(Numeric6, RoundTripAndOverflow) {
    double value = -1234.5;
    unsigned char real[6];
    ASSERT_EQ(Numeric8to6(&value, real), 1);
    double back = 0;
    Numeric6to8(real, &back);
    // Exact equality is fair because 1234.5 needs far fewer bits than the six-byte format keeps.
    EXPECT_EQ(back, value);
    unsigned char untouched[6] = {1, 2, 3, 4, 5, 6};
    double big = 1e300;
    EXPECT_EQ(Numeric8to6(&big, untouched), 0);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[5], 6);
}

} // namespace
