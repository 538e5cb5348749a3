// The intersection engine against shapely (python3-shapely) for crossing pairs of every kind, and
// its own rules for the cases a sampled curve cannot decide (tangents, coincident curves, sweeps).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "EngineFixture.h"
#include "OutsideTool.h"
#include "Tools/Core/IntersectionEngine.h"
#include "kddb/Kddb.h"

namespace kdwtest {
namespace {

// Checks the intersection engine by building pairs of graphics, running them through it and
// comparing the points its callback reports. One test computes its expected points with a
// generated shapely script; the others state them by hand for tangents, coincident curves, hidden
// segments, groups, infinite lines, quadratic roots and tangent points. Shape describes a curve
// without tying it to either side: Make turns it into a graphic and Python into a script
// expression, so both must read the fields alike. Results reach the tests through Collect, which
// fills the vector handed over as user data.
constexpr double kPi = 3.141592653589793;

// Copies the coordinates out during the call, so no test keeps the reported vertex pointer. The
// answer 1 lets the walk go on; a callback that answers 0 ends it after the current point.
int Collect(Vertex* vertex, void* user) {
    static_cast<std::vector<Point2>*>(user)->push_back({vertex->x, vertex->y});
    return 1;
}

// Treats x values within 1e-6 as equal and then orders by y, so rounding noise in x does not
// decide the order. The circles around (40, 50) and (60, 50) with radius 20 meet at about (50,
// 32.68) and (50, 67.32); without the tolerance a last-digit difference in x could swap them.
std::vector<Point2> Sorted(std::vector<Point2> points) {
    std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) {
        return std::fabs(a.x - b.x) > 1e-6 ? a.x < b.x : a.y < b.y;
    });
    return points;
}

// A shape of a case: a polyline, or an elliptical arc (centre, semi-axes, rotation, parameter span;
// a circle when the axes agree, the whole curve when the span is 2 pi).
struct Shape {
    // Read only while arc is false; for an arc it stays empty.
    std::vector<Point2> points;
    bool arc = false;
    // Angles are in radians. A circle may give start equal to end for the whole curve, while the
    // ellipses here spell out 0 to 2 pi. An end at or below the start means the sweep passes angle
    // 0.
    double cx = 0, cy = 0, a = 0, b = 0, rotation = 0, start = 0, end = 0;
};
// Leaves arc false, which sends the shape down the polyline branch of both Make and Python.
Shape Line(std::initializer_list<Point2> p) { return Shape{p}; }
Shape Curve(double cx, double cy, double a, double b, double rotation, double start, double end) {
    Shape s;
    s.arc = true;
    s.cx = cx, s.cy = cy, s.a = a, s.b = b, s.rotation = rotation, s.start = start, s.end = end;
    return s;
}

// The name is used for SCOPED_TRACE, so a failure inside the loop tells which pair it belongs to.
struct Case {
    const char* name;
    Shape first;
    Shape second;
};

class IntersectionEngineTest : public EngineFixture {
protected:
    // Builds the graphic for a shape. A polyline starts as a dummy line whose vertices are
    // stripped and replaced by the shape's points, so it may have two vertices or many. An arc
    // goes to AddArc when the semi-axes are equal and to AddEllipse otherwise.
    Graphic* Make(const Shape& shape) {
        if (!shape.arc) {
            Graphic* g = AddLine(0, 0, 0, 0);
            // Takes the first vertex until none is left. Deleting removes it from the graphic and
            // the dispose then releases it, so both calls are needed, in this order.
            while (GraphicVertexCount(g, 0, 0xFFFF) > 0) {
                Vertex* v = GraphicVertexAt(g, 0);
                GraphicVertexDelete(g, v);
                VertexDispose(&v);
            }
            for (const Point2& p : shape.points) {
                Vertex* v = VertexNewEx(p.x, p.y, 0);
                GraphicVertexAdd(g, v);
                VertexDispose(&v);
            }
            return g;
        }
        // The rotation is not passed on for a circle, whereas the script's arc() does turn its
        // points by it. A partial circle in the case tables must therefore keep rotation 0, or the
        // two sides would describe different arcs.
        if (shape.a == shape.b)
            return AddArc(shape.cx, shape.cy, shape.a, shape.start, shape.end);
        return AddEllipse(shape.cx, shape.cy, shape.a, shape.b, shape.start, shape.end, shape.rotation);
    }
    // The final 0 leaves hidden segments out. The points come back sorted, so a test about the
    // engine's own reporting order has to call the engine directly.
    std::vector<Point2> Ours(const Shape& first, const Shape& second) {
        std::vector<Point2> points;
        IntersectGraphics(Make(first), Make(second), Collect, &points, 0);
        return Sorted(points);
    }
};

// The shapely expression of a shape: arcs become polylines of 20000 pieces.
std::string Python(const Shape& s) {
    std::ostringstream out;
    // 17 significant digits let a double survive the trip through text, so shapely works on the
    // same coordinates as the engine.
    out.precision(17);
    if (!s.arc) {
        out << "LineString([";
        for (const Point2& p : s.points)
            out << "(" << p.x << "," << p.y << "),";
        out << "])";
    } else {
        // The argument order must match the signature of arc() in the script: cx, cy, a, b, r, s,
        // e.
        out << "arc(" << s.cx << "," << s.cy << "," << s.a << "," << s.b << "," << s.rotation << "," << s.start
            << "," << s.end << ")";
    }
    return out.str();
}

// Writes one script with a show() line per case, runs Python once and reads the answers back in
// the order of the table. The number of points must agree first, then their positions.
TEST_F(IntersectionEngineTest, CrossingsOfEveryPairOfKindsAgreeWithShapely) {
    KDW_REQUIRE_OUTSIDE_TOOL(OutsideTool::Shapely);
    // The arcs are chosen so that the sweep matters. The diagonal meets the full circle at 50 +-
    // 14.14 in both coordinates, but the quarter arc keeps only (64.14, 64.14). The wrapping arc
    // runs from 270 degrees through 0 to 180. The crossed ellipses meet where x^2/900 + x^2/100 =
    // 1 around the centre, so at offsets of +-9.49 in x and y.
    const Case cases[] = {
        {"segments crossing", Line({{0, 0}, {10, 10}}), Line({{0, 10}, {10, 0}})},
        {"polyline crossing a polyline three times", Line({{0, 0}, {10, 10}, {20, 0}, {30, 10}}),
         Line({{0, 6}, {30, 6}})},
        {"segment through a circle's centre", Line({{0, 50}, {100, 50}}), Curve(50, 50, 20, 20, 0, 0, 0)},
        {"segment ending inside a circle", Line({{0, 50}, {50, 50}}), Curve(50, 50, 20, 20, 0, 0, 0)},
        {"segment against a quarter arc", Line({{0, 0}, {100, 100}}), Curve(50, 50, 20, 20, 0, 0, kPi / 2)},
        {"segment against a wrapping arc", Line({{50, 0}, {50, 100}}), Curve(50, 50, 20, 20, 0, 3 * kPi / 2, kPi)},
        {"segment against a rotated ellipse", Line({{10, 40}, {90, 60}}), Curve(50, 50, 30, 10, 0.5, 0, 2 * kPi)},
        {"two circles", Curve(40, 50, 20, 20, 0, 0, 0), Curve(60, 50, 20, 20, 0, 0, 0)},
        {"circle and a half circle", Curve(40, 50, 20, 20, 0, 0, 0), Curve(60, 50, 20, 20, 0, 0, kPi)},
        {"ellipse and circle", Curve(50, 50, 30, 10, 0, 0, 2 * kPi), Curve(50, 50, 20, 20, 0, 0, 0)},
        {"two ellipses in four points", Curve(50, 50, 30, 10, 0, 0, 2 * kPi),
         Curve(50, 50, 30, 10, kPi / 2, 0, 2 * kPi)},
    };
    std::ostringstream script;
    // arc() closes a circle whose start equals its end and adds 2 pi when the end is not beyond
    // the start. With 20000 chords and a radius of 20 a chord strays from the curve by about
    // 2.5e-7, far below the 1e-4 allowed later. show() prints a count and then the pairs; a result
    // that is neither a point nor a collection counts as 0.
    script << "from shapely.geometry import LineString\n"
              "from math import cos, sin, pi\n"
              "def arc(cx, cy, a, b, r, s, e):\n"
              "    if a == b and s == e: e = s + 2 * pi\n"
              "    if e <= s: e += 2 * pi\n"
              "    n = 20000\n"
              "    pts = []\n"
              "    for i in range(n + 1):\n"
              "        t = s + (e - s) * i / n\n"
              "        u, v = a * cos(t), b * sin(t)\n"
              "        pts.append((cx + u * cos(r) - v * sin(r), cy + u * sin(r) + v * cos(r)))\n"
              "    return LineString(pts)\n"
              "def show(g):\n"
              "    pts = [g] if g.geom_type == 'Point' else list(getattr(g, 'geoms', []))\n"
              "    print(len(pts), ' '.join('%.9f %.9f' % (p.x, p.y) for p in pts))\n";
    for (const Case& c : cases)
        script << "show(" << Python(c.first) << ".intersection(" << Python(c.second) << "))\n";
    const std::string path = folder_ + "cases.py";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(path) << script.str();
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 '" + path + "'", &output), 0) << output;
    std::istringstream lines(output);
    // Must walk the same table in the same order as the loop that wrote the script, because the
    // output carries no case names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t count = 0;
        ASSERT_TRUE(lines >> count);
        std::vector<Point2> expected(count);
        for (Point2& p : expected)
            lines >> p.x >> p.y;
        expected = Sorted(expected);
        std::vector<Point2> ours = Ours(c.first, c.second);
        // Equal counts are needed before the pairing: the loop below removes one of our points for
        // each expected one and would otherwise run out or leave extras unnoticed.
        ASSERT_EQ(ours.size(), expected.size());
        // Each expected point has one of ours within 1e-4 (the marching of two curves is that close).
        for (const Point2& e : expected) {
            auto nearest = std::min_element(ours.begin(), ours.end(), [&](const Point2& a, const Point2& b) {
                return std::hypot(a.x - e.x, a.y - e.y) < std::hypot(b.x - e.x, b.y - e.y);
            });
            ASSERT_NE(nearest, ours.end());
            EXPECT_LT(std::hypot(nearest->x - e.x, nearest->y - e.y), 1e-4) << e.x << ", " << e.y;
            // A matched point is used up, so two expected points cannot both be satisfied by the
            // same one of ours.
            ours.erase(nearest);
        }
    }
}

// The expected points are exact, hence the tolerance of 1e-9 instead of the 1e-4 used against
// shapely. They are compared index by index with the sorted result, so a case with several points
// would have to list them in that order.
TEST_F(IntersectionEngineTest, TangentCoincidentAndDegenerateCases) {
    struct Expect {
        const char* name;
        Shape first;
        Shape second;
        // Empty means the engine must report nothing at all.
        std::vector<Point2> points;
    };
    // Coincident curves have no single crossing and give no point. The segment that stops at (4,
    // 4) would need to reach (5, 5). The segment of no length sits on the circle at (50, 30) and
    // still reports nothing. The sweep from -90 to 90 degrees keeps (70, 50) and drops (30, 50),
    // which lies at 180 degrees.
    const Expect cases[] = {
        {"collinear overlapping segments", Line({{0, 0}, {10, 0}}), Line({{5, 0}, {15, 0}}), {}},
        {"parallel segments", Line({{0, 0}, {10, 0}}), Line({{0, 1}, {10, 1}}), {}},
        {"segments meeting at an end", Line({{0, 0}, {10, 10}}), Line({{10, 10}, {20, 0}}), {{10, 10}}},
        {"segment stopping short", Line({{0, 0}, {4, 4}}), Line({{0, 10}, {10, 0}}), {}},
        {"line tangent to a circle", Line({{0, 70}, {100, 70}}), Curve(50, 50, 20, 20, 0, 0, 0), {{50, 70}}},
        {"segment of no length", Line({{50, 30}, {50, 30}}), Curve(50, 50, 20, 20, 0, 0, 0), {}},
        {"crossing outside a flipped sweep", Line({{0, 50}, {100, 50}}), Curve(50, 50, 20, 20, 0, -kPi / 2, kPi / 2),
         {{70, 50}}},
        {"equal circles", Curve(50, 50, 20, 20, 0, 0, 0), Curve(50, 50, 20, 20, 0, 0, 0), {}},
        {"separate circles", Curve(20, 50, 10, 10, 0, 0, 0), Curve(80, 50, 10, 10, 0, 0, 0), {}},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point2> ours = Ours(c.first, c.second);
        ASSERT_EQ(ours.size(), c.points.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i].x, c.points[i].x, 1e-9);
            EXPECT_NEAR(ours[i].y, c.points[i].y, 1e-9);
        }
    }
}

// Passing the same graphic twice and passing null on either side must both return 0 without
// calling the callback, as the empty vector proves.
TEST_F(IntersectionEngineTest, ArcAgainstItselfAndNullGraphicsReportNothing) {
    Graphic* circle = AddArc(50, 50, 10, 0, 0);
    std::vector<Point2> points;
    EXPECT_EQ(IntersectArcs(circle, circle, Collect, &points), 0);
    EXPECT_EQ(IntersectGraphics(nullptr, circle, Collect, &points, 0), 0);
    EXPECT_EQ(IntersectGraphics(circle, nullptr, Collect, &points, 0), 0);
    EXPECT_TRUE(points.empty());
}

// Calls the engine directly and leaves the points unsorted, since the order is the subject: x = 30
// comes before x = 70. SolveQuadratic delivers the larger root first, so the smaller solution
// along this line is the second root.
TEST_F(IntersectionEngineTest, ALineThroughTheCentreReportsTheSecondRootFirst) {
    Graphic* line = AddLine(0, 50, 100, 50);
    Graphic* circle = AddArc(50, 50, 20, 0, 0);
    std::vector<Point2> points;
    ASSERT_EQ(IntersectPolylineArc(line, circle, Collect, &points, 0), 2);
    EXPECT_NEAR(points[0].x, 30, 1e-9);
    EXPECT_NEAR(points[1].x, 70, 1e-9);
}

TEST_F(IntersectionEngineTest, HiddenSegmentsTakePartOnlyWhenAsked) {
    Graphic* dashed = AddPolyline({{0, 0}, {10, 10}});
    // Clearing the flag on vertex 1, the end of the only segment, hides that segment: the pen
    // state belongs to the vertex a segment leads to. The crossing at (5, 5) then counts only when
    // the last argument is 1.
    GraphicVertexAt(dashed, 1)->flags &= ~VF_PEN_DOWN;
    Graphic* line = AddLine(0, 10, 10, 0);
    std::vector<Point2> points;
    EXPECT_EQ(IntersectGraphics(dashed, line, Collect, &points, 0), 0);
    EXPECT_EQ(IntersectGraphics(dashed, line, Collect, &points, 1), 1);
}

// The outer group has no vertices of its own, only three children that are vertical lines at x =
// 2, 4 and 6. The line y = 5 crosses each once, so the count is 3 whichever side the group is on.
TEST_F(IntersectionEngineTest, GroupsAreWalkedDownToTheirChildren) {
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    for (double x : {2.0, 4.0, 6.0}) {
        Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 1);
        for (double y : {0.0, 10.0}) {
            Vertex* v = VertexNewEx(x, y, 0);
            GraphicVertexAdd(child, v);
            VertexDispose(&v);
        }
        GraphicAdd(group, child);
    }
    GraphicAdd(root_, group);
    Graphic* line = AddLine(0, 5, 10, 5);
    std::vector<Point2> points;
    EXPECT_EQ(IntersectGraphics(group, line, Collect, &points, 0), 3);
    EXPECT_EQ(IntersectGraphics(line, group, Collect, &points, 0), 3);
}

// The zigzag crosses y = 5 at x = 5, 15 and 25. The callback answers 0 at the first, so one call
// is made, and the returned count still includes that crossing.
TEST_F(IntersectionEngineTest, ACallbackAnsweringZeroEndsTheWalk) {
    Graphic* zigzag = AddPolyline({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
    Graphic* line = AddLine(0, 5, 30, 5);
    int calls = 0;
    auto once = [](Vertex*, void* user) {
        ++*static_cast<int*>(user);
        return 0;
    };
    EXPECT_EQ(IntersectPolylines(zigzag, line, once, &calls, 0), 1);
    EXPECT_EQ(calls, 1);
}

// The line from (0, 0) to (1, 1) touches nothing itself, but y = x meets the side x = 5 at (5, 5).
// The polyline's segments stay bounded: y = x reaches the height 10 at x = 10, beyond the side
// that ends at x = 8.
TEST_F(IntersectionEngineTest, TheFirstSegmentActsAsAnInfiniteLineAgainstAPolyline) {
    Graphic* shortLine = AddLine(0, 0, 1, 1);
    Graphic* zigzag = AddPolyline({{5, 0}, {5, 10}, {8, 10}});
    std::vector<Point2> points;
    ASSERT_EQ(IntersectSegmentWithPolyline(shortLine, zigzag, Collect, &points, 0), 1);
    EXPECT_NEAR(points[0].x, 5, 1e-12);
    EXPECT_NEAR(points[0].y, 5, 1e-12);
}

// x^2 + 1 has no real root, (x - 1)^2 has one that fills both outputs, and x^2 - 4 gives the
// larger root first. These values are exact in a double, so plain equality is right.
TEST_F(IntersectionEngineTest, SolveQuadraticCountsItsRoots) {
    double r1 = 0, r2 = 0;
    EXPECT_EQ(SolveQuadratic(1, 0, 1, &r1, &r2), 0);
    EXPECT_EQ(SolveQuadratic(1, -2, 1, &r1, &r2), 1);
    EXPECT_EQ(r1, 1.0);
    EXPECT_EQ(r2, 1.0);
    EXPECT_EQ(SolveQuadratic(1, 0, -4, &r1, &r2), 2);
    EXPECT_EQ(r1, 2.0);
    EXPECT_EQ(r2, -2.0);
}

// From (10, 0) to a circle of radius 5 the tangent points lie at x = 25 / 10 = 2.5, with y^2 = 25
// - 6.25 = 18.75. A point inside gives none and a point on the curve gives one.
TEST_F(IntersectionEngineTest, TangentPointsFromAPoint) {
    Graphic* circle = AddArc(0, 0, 5, 0, 0);
    std::vector<Point2> points;
    EXPECT_EQ(TangentPointsFromPoint(1, 1, circle, Collect, &points), 0) << "inside";
    EXPECT_EQ(TangentPointsFromPoint(5, 0, circle, Collect, &points), 1) << "on the curve";
    // The call for the point on the curve has already added to the vector, which would upset the
    // loop over the two tangent points.
    points.clear();
    ASSERT_EQ(TangentPointsFromPoint(10, 0, circle, Collect, &points), 2);
    for (const Point2& p : points) {
        EXPECT_NEAR(p.x, 2.5, 1e-9);
        EXPECT_NEAR(std::fabs(p.y), std::sqrt(18.75), 1e-9);
        // The radius is perpendicular to the tangent through (10, 0).
        EXPECT_NEAR(p.x * (10 - p.x) + p.y * (0 - p.y), 0, 1e-9);
    }
    Graphic* ellipse = AddEllipse(0, 0, 4, 2, 0, 2 * kPi, 0);
    points.clear();
    ASSERT_EQ(TangentPointsFromPoint(0, 4, ellipse, Collect, &points), 2);
    for (const Point2& p : points) // the tangent at (x, y) of x^2/16 + y^2/4 = 1 through (0, 4): y = 1
        EXPECT_NEAR(p.y, 1, 1e-9);
    // A graphic that is not an arc or ellipse yields no tangent points; only the returned count
    // matters here.
    Graphic* line = AddLine(0, 0, 1, 1);
    EXPECT_EQ(TangentPointsFromPoint(10, 0, line, Collect, &points), 0);
}

} // namespace
} // namespace kdwtest
