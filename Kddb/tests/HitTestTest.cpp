/*
 * Exercises the hit test, which takes a pick point and an aperture and yields the nearest graphic,
 * the nearest point on it and the distance, with -1 for a miss or refused input. Small factory
 * helpers build lines, arcs, ellipses and texts; a Group or a fixture takes them over, and Pick
 * runs the search and gathers its outputs into a Hit. Fixtures add what a bare group lacks: a
 * block table for insertions, layers for visibility, and a plug-in for custom entities. A
 * randomized test compares the search over a whole root with a plain loop over its children.
 */
#include "kddb/HitTest.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using kddb::test::TempFolder;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Kind bits say what may be tested and acceptance bits say which graphics qualify; a mode needs
// both. The snap bits and HIT_METHOD are not part of this value, so tests that want them OR them
// in.
constexpr uint16_t kAll = HIT_KINDS | HIT_ACCEPT_ALL;

void AddVertex(Graphic* g, double x, double y, uint16_t flags = VF_DEFAULT) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.flags = flags;
    GraphicVertexAdd(g, &v);
}

// Setting closed only raises the flag; no closing vertex is appended. Callers that want the last
// side therefore repeat the first point, so a square is passed as five points. Brush 0 leaves the
// shape unfilled, which decides whether a point inside it counts as a hit.
Graphic* Polyline(std::initializer_list<std::pair<double, double>> points, bool closed = false,
                  uint16_t brush = 0) {
    Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (auto [x, y] : points) {
        AddVertex(g, x, y);
    }
    g->closed = closed ? 1 : 0;
    GraphicSetBrushStyle(g, brush);
    return g;
}

Graphic* Line(double x1, double y1, double x2, double y2) {
    return Polyline({{x1, y1}, {x2, y2}});
}

Graphic* Circle(double x, double y, double r, uint16_t brush = 0) {
    Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
    EXPECT_EQ(ArcSetXYR(g, x, y, 0, r), 1);
    GraphicSetBrushStyle(g, brush);
    return g;
}

// Angles are in radians, counted from the positive x axis: start 0 and end kPi / 2 give the
// quarter from (r, 0) to (0, r) around the centre.
Graphic* OpenArc(double x, double y, double r, double start, double end) {
    Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
    EXPECT_EQ(ArcSetXYRSE(g, x, y, 0, r, start, end), 1);
    GraphicSetBrushStyle(g, 0);
    return g;
}

// Start and end are both 0, which gives the full ellipse rather than an empty arc. The rotation is
// in radians and turns the rx axis.
Graphic* Ellipse(double x, double y, double rx, double ry, double rotation) {
    Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
    EXPECT_EQ(ArcSetXYRRSERot(g, x, y, 0, rx, ry, 0, 0, rotation), 1);
    GraphicSetBrushStyle(g, 0);
    return g;
}

// Vertex 0 of the result is the text's anchor, and the box corners follow it: vertices 1 and 3 are
// opposite corners. Tests that index the vertices depend on this layout.
Graphic* Text(double x, double y, double width, double height) {
    Graphic* g = GraphicNewEx(GK_TEXT, nullptr, 1);
    Vertex p{};
    p.x = x;
    p.y = y;
    EXPECT_EQ(TextSetVWHAEx(g, &p, width, height, 0.0, "Ab"), 1);
    return g;
}

// The defaults describe a miss, so a fresh Hit can serve as the starting "best" in BruteForce. The
// graphic is a borrowed pointer, valid as long as the tree that was searched.
struct Hit {
    double distance = -1;
    Graphic* graphic = nullptr;
    double x = 0, y = 0;
    uint32_t scratchId = 0;
    uint8_t scratchKind = 0;
    uint32_t scratchVertices = 0;
};

// Each call gets a fresh scratch graphic, which the search fills with the element it hit. It is
// disposed before returning, so its id, kind and vertex count are copied into the Hit first; a
// test that needs the scratch vertices themselves has to call GraphicGetDistanceEx2 directly.
Hit Pick(Graphic* top, double x, double y, double aperture, uint16_t mode, const Matrix* matrix = nullptr,
         int32_t root = 1, uint16_t methodId = 0) {
    Vertex point{};
    point.x = x;
    point.y = y;
    Vertex nearest{};
    nearest.flags = VF_DEFAULT;
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    Hit hit;
    // The method id comes before the root flag here, the reverse of Pick's own parameter order.
    // Both are integers, so the compiler would accept them swapped.
    hit.distance = GraphicGetDistanceEx2(top, &point, matrix, &nearest, scratch, &hit.graphic, aperture, mode,
                                         methodId, root);
    hit.x = nearest.x;
    hit.y = nearest.y;
    hit.scratchId = GraphicGetID(scratch);
    hit.scratchKind = scratch->kind;
    hit.scratchVertices = GraphicVertexCount(scratch, 0, 0xFFFF);
    GraphicDispose(&scratch);
    return hit;
}

// A group of graphics owned by the test.
class Group {
public:
    Group() : group_(GraphicNewEx(GK_GROUP, nullptr, 0)) {}
    // Disposing the group takes the added graphics with it, so a pointer returned by Add must not
    // be disposed separately or used after the Group has gone.
    ~Group() { GraphicDispose(&group_); }
    Graphic* Add(Graphic* g) {
        GraphicAdd(group_, g);
        // Ids count up from 1 in the order of adding. The search copies the hit graphic's id to
        // the scratch graphic, so distinct ids let a test tell which graphic an element came from.
        GraphicSetID(g, ++ids_);
        return g;
    }
    Graphic* get() const { return group_; }

private:
    Graphic* group_;
    uint32_t ids_ = 0;
};

// Each case spoils exactly one argument and leaves the others valid, so a failure points at the
// check for that argument.
TEST(HitTestTest, RefusesMissingInputsWithNoSolution) {
    Group group;
    group.Add(Line(0, 0, 10, 0));
    Vertex point{};
    point.x = 5;
    Vertex nearest{};
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* eed = GraphicNewEx(GK_EED, nullptr, 0);
    struct Case {
        const char* what;
        Graphic* graphic;
        const Vertex* point;
        Vertex* nearest;
        Graphic* scratch;
    } cases[] = {
        {"no scratch graphic", group.get(), &point, &nearest, nullptr},
        {"a scratch graphic holding extended data", group.get(), &point, &nearest, eed},
        {"no pick point", group.get(), nullptr, &nearest, scratch},
        {"no nearest vertex", group.get(), &point, nullptr, scratch},
        {"no graphic", nullptr, &point, &nearest, scratch},
    };
    for (const Case& c : cases) {
        // The result code is reset before each call. Otherwise the RESULT_NO_SOLUTION left by the
        // previous case would satisfy the check even if this call set nothing.
        KDDBSetResult(RESULT_OK);
        Graphic* hit = nullptr;
        EXPECT_EQ(
            GraphicGetDistanceEx2(c.graphic, c.point, nullptr, c.nearest, c.scratch, &hit, 1.0, kAll, 0, 1),
            -1.0)
            << c.what;
        EXPECT_EQ(KDDBResult(1), RESULT_NO_SOLUTION) << c.what;
        EXPECT_EQ(hit, nullptr) << c.what;
    }
    // The same scratch graphic went through three refused calls and still holds no vertices, so a
    // refusal leaves it as it was.
    EXPECT_EQ(GraphicVertexCount(scratch, 0, 0xFFFF), 0u);
    GraphicDispose(&eed);
    GraphicDispose(&scratch);
}

// The line lies 0.5 from the point, well within the aperture of 1, so the two misses can come only
// from the mode: the first has acceptance bits without kinds, the second a kind without
// acceptance. The third has one of each and hits.
TEST(HitTestTest, ModesWithoutKindsOrAcceptanceTestNothing) {
    Group group;
    group.Add(Line(0, 0, 10, 0));
    EXPECT_EQ(Pick(group.get(), 5, 0.5, 1, HIT_ACCEPT_ALL).distance, -1.0);
    EXPECT_EQ(Pick(group.get(), 5, 0.5, 1, HIT_GROUPS).distance, -1.0);
    EXPECT_NEAR(Pick(group.get(), 5, 0.5, 1, HIT_GROUPS | HIT_SELECTABLE).distance, 0.5, 1e-12);
}

TEST(HitTestTest, ApertureIsExclusiveAndTheRootFlagChoosesTheDistanceOrItsSquare) {
    Group group;
    Graphic* line = group.Add(Line(0, 0, 10, 0));
    EXPECT_EQ(Pick(group.get(), 5, 1, 1.0, kAll).distance, -1.0);
    // nextafter gives the smallest double above 1.0. The distance of 1 misses at an aperture of
    // exactly 1.0 and hits one step above it, which pins the comparison to strictly less than.
    Hit hit = Pick(group.get(), 5, 1, std::nextafter(1.0, 2.0), kAll);
    EXPECT_DOUBLE_EQ(hit.distance, 1.0);
    EXPECT_EQ(hit.graphic, line);
    // With a root flag of 0 the result is the square, 2 * 2 = 4. The aperture stays a plain
    // distance in this form too: 4 is above 3, yet the line is hit.
    EXPECT_DOUBLE_EQ(Pick(group.get(), 5, 2, 3, kAll, nullptr, 0).distance, 4.0);
    // A point farther than the aperture from the line's box is rejected by the box.
    EXPECT_EQ(Pick(group.get(), 5, 3, 3, kAll).distance, -1.0);
}

// This calls the search directly because Pick disposes the scratch graphic, whose vertices are
// examined here.
TEST(HitTestTest, TheScratchGraphicCarriesTheHitSegment) {
    Group group;
    group.Add(Line(0, 0, 10, 0));
    Graphic* second = group.Add(Polyline({{0, 5}, {4, 5}, {4, 9}}));
    Vertex point{};
    // The point is 0.5 to the right of the vertical side from (4, 5) to (4, 9). The horizontal
    // side of the same polyline is about 2.06 away, at its end (4, 5), and the first line is 7
    // away.
    point.x = 4.5;
    point.y = 7;
    Vertex nearest{};
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* hit = nullptr;
    EXPECT_DOUBLE_EQ(
        GraphicGetDistanceEx2(group.get(), &point, nullptr, &nearest, scratch, &hit, 2, kAll, 0, 1), 0.5);
    EXPECT_EQ(hit, second);
    EXPECT_DOUBLE_EQ(nearest.x, 4);
    EXPECT_DOUBLE_EQ(nearest.y, 7);
    // Two vertices, although the polyline has three: the scratch graphic gets just the segment
    // that was hit, from y = 5 to y = 9, along with the id of the graphic it belongs to.
    ASSERT_EQ(GraphicVertexCount(scratch, 0, 0xFFFF), 2u);
    EXPECT_DOUBLE_EQ(GraphicVertexAt(scratch, 0)->y, 5);
    EXPECT_DOUBLE_EQ(GraphicVertexAt(scratch, 1)->y, 9);
    EXPECT_EQ(GraphicGetID(scratch), GraphicGetID(second));
    GraphicDispose(&scratch);
}

struct SnapCase {
    const char* what;
    int shape; // 0 the segment (0,0)-(10,0), 1 a circle of radius 5 at the origin, 2 a quarter arc
    double x, y;
    // Added to kAll. With 0 the result is the nearest point on the curve; with snap bits it is the
    // nearest of the requested special points.
    uint16_t snaps;
    double distance; // -1: no hit
    double nearX, nearY;
};

class HitTestSnapTest : public testing::TestWithParam<SnapCase> {};

TEST_P(HitTestSnapTest, FindsTheAskedForPoint) {
    const SnapCase& c = GetParam();
    Group group;
    Graphic* g = group.Add(c.shape == 0   ? Line(0, 0, 10, 0)
                           : c.shape == 1 ? Circle(0, 0, 5)
                                          : OpenArc(0, 0, 5, 0, kPi / 2));
    Hit hit = Pick(group.get(), c.x, c.y, 1.0, static_cast<uint16_t>(kAll | c.snaps));
    // On a miss the nearest point and the scratch graphic have no defined expectation, so nothing
    // else is compared and the coordinates in such a table row are fillers.
    if (c.distance < 0) {
        EXPECT_EQ(hit.distance, -1.0);
        return;
    }
    EXPECT_EQ(hit.graphic, g);
    EXPECT_NEAR(hit.distance, c.distance, 1e-6);
    EXPECT_NEAR(hit.x, c.nearX, 1e-6);
    EXPECT_NEAR(hit.y, c.nearY, 1e-6);
    // The scratch graphic takes the form of the element that was hit: a group with two vertices
    // for a segment, an arc with four vertices for a circle or an open arc.
    EXPECT_EQ(hit.scratchKind, c.shape == 0 ? GK_GROUP : GK_ARC);
    EXPECT_EQ(hit.scratchVertices, c.shape == 0 ? 2u : 4u);
}

// The aperture of 1 limits the distance to the curve, not to the snapped point. From (4, 0.5) the
// segment is 0.5 away and so is hit, yet its nearest end (0, 0) is reported at hypot(4, 0.5),
// about 4.03. With middles allowed as well, (5, 0) at about 1.12 beats that end. A shape without a
// point of the requested sort misses even when its curve is near, as with centres on a segment or
// ends on a full circle.
INSTANTIATE_TEST_SUITE_P(
    Snaps, HitTestSnapTest,
    testing::Values(SnapCase{"segment, nearest point", 0, 4, 0.5, 0, 0.5, 4, 0},
                    SnapCase{"segment, end point", 0, 4, 0.5, HIT_SNAP_ENDS, std::hypot(4, 0.5), 0, 0},
                    SnapCase{"segment, mid point before end", 0, 4, 0.5, HIT_SNAP_ENDS | HIT_SNAP_MIDDLES,
                             std::hypot(1, 0.5), 5, 0},
                    SnapCase{"segment has no centre", 0, 4, 0.5, HIT_SNAP_CENTRES, -1, 0, 0},
                    SnapCase{"circle, nearest point", 1, 0, 5.5, 0, 0.5, 0, 5},
                    SnapCase{"circle, centre", 1, 0, 5.5, HIT_SNAP_CENTRES, 5.5, 0, 0},
                    SnapCase{"circle, quadrant", 1, 3.2, 3.6, HIT_SNAP_QUADRANTS, std::hypot(3.2, 1.4), 0, 5},
                    SnapCase{"circle, quadrant nearer than centre", 1, 0.6, -4.5,
                             HIT_SNAP_CENTRES | HIT_SNAP_QUADRANTS, std::hypot(0.6, 0.5), 0, -5},
                    SnapCase{"circle has no end points", 1, 5.5, 0, HIT_SNAP_ENDS, -1, 0, 0},
                    SnapCase{"mid points alone never hit an arc", 1, 5.5, 0, HIT_SNAP_MIDDLES, -1, 0, 0},
                    SnapCase{"open arc, end point", 2, 4.2, 2.8, HIT_SNAP_ENDS, std::hypot(0.8, 2.8), 5, 0},
                    SnapCase{"open arc, quadrant at its end", 2, 0.5, 5.3, HIT_SNAP_QUADRANTS,
                             std::hypot(0.5, 0.3), 0, 5},
                    SnapCase{"open arc, beyond its end the nearer end point", 2, -0.5, 5, 0, 0.5, 0, 5},
                    SnapCase{"open arc, away from its span", 2, -4, -3, 0, -1, 0, 0}),
    [](const testing::TestParamInfo<SnapCase>& info) {
        // gtest accepts only letters, digits and underscores in a parameter name, so other
        // characters become underscores. Two descriptions that differ only in punctuation would
        // give the same name, which gtest rejects.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(HitTestTest, AnEllipseIsHitAtItsNearestPoint) {
    Group group;
    Graphic* ellipse = group.Add(Ellipse(10, 10, 400, 100, 0.3));
    // A point just outside the ellipse along the normal at parameter 0.7.
    const double t = 0.7, c = std::cos(0.3), s = std::sin(0.3);
    // The work starts in the ellipse's own frame, centred and unrotated. (px, py) is the point at
    // parameter t, and (cos t / 400, sin t / 100) is the direction of the outward normal there,
    // since the gradient of x²/a² + y²/b² is proportional to it.
    double px = 400 * std::cos(t), py = 100 * std::sin(t);
    double nx = std::cos(t) / 400, ny = std::sin(t) / 100, len = std::hypot(nx, ny);
    // Moving 0.3 along the unit normal keeps (px, py) as the nearest point, so both the expected
    // distance and the expected point are known exactly. This 0.3 is an offset and has nothing to
    // do with the rotation angle of the same value.
    double ux = px + 0.3 * nx / len, uy = py + 0.3 * ny / len;
    // Rotates by 0.3 radians and then shifts by the centre (10, 10), the same placement the
    // ellipse was built with. The expected nearest point below goes through the same transform.
    double x = 10 + c * ux - s * uy, y = 10 + s * ux + c * uy;
    Hit hit = Pick(group.get(), x, y, 0.5, kAll);
    EXPECT_EQ(hit.graphic, ellipse);
    // Near the foot of the normal the distance changes only to second order as a point slides
    // along the curve, so it can be held to a tighter tolerance than the coordinates.
    EXPECT_NEAR(hit.distance, 0.3, 1e-3);
    EXPECT_NEAR(hit.x, 10 + c * px - s * py, 1e-2);
    EXPECT_NEAR(hit.y, 10 + s * px + c * py, 1e-2);
}

struct InsideCase {
    const char* what;
    int shape; // 0 square outline, 1 circle, 2 text box
    // Applies to the square and the circle; the text helper takes no brush, so its rows leave this
    // at 0.
    uint16_t brush;
    uint16_t mode;
    double distance; // -1: missed
};

class HitTestInsideTest : public testing::TestWithParam<InsideCase> {};

// The outline is far beyond the aperture of 2, so a hit here can come only from the point lying
// inside. The distance reported is still the one to the outline, not 0.
TEST_P(HitTestInsideTest, APointInsideAFilledShapeOrTextHitsItsOutline) {
    const InsideCase& c = GetParam();
    Group group;
    Graphic* g =
        group.Add(c.shape == 0   ? Polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}, true, c.brush)
                  : c.shape == 1 ? Circle(20, 20, 20, c.brush)
                                 : Text(0, 0, 40, 40));
    // (15, 22): 15 from the left side, 5 from the circle; the aperture is 2.
    Hit hit = Pick(group.get(), 15, 22, 2, c.mode);
    if (c.distance < 0) {
        EXPECT_EQ(hit.distance, -1.0);
        return;
    }
    EXPECT_EQ(hit.graphic, g);
    EXPECT_NEAR(hit.distance, c.distance, 1e-9);
}

// From (15, 22) the sides of the square are 15, 22, 25 and 18 away, so 15 is expected. For the
// circle the point is hypot(5, 2), about 5.39, from the centre, which leaves about 14.61 to the
// outline. A text is hit by its box without any fill, but only if HIT_TEXTS is in the mode.
INSTANTIATE_TEST_SUITE_P(
    Inside, HitTestInsideTest,
    testing::Values(InsideCase{"filled outline", 0, 1, kAll, 15},
                    InsideCase{"unfilled outline", 0, 0, kAll, -1},
                    InsideCase{"filled circle", 1, 1, kAll, 20 - std::hypot(5, 2)},
                    InsideCase{"unfilled circle", 1, 0, kAll, -1}, InsideCase{"text box", 2, 0, kAll, 15},
                    InsideCase{"text box, texts and outlines", 2, 0, HIT_TEXTS | HIT_SELECTABLE, 15},
                    InsideCase{"text box, texts not asked for", 2, 0, HIT_GROUPS | HIT_ARCS | HIT_SELECTABLE,
                               -1}),
    [](const testing::TestParamInfo<InsideCase>& info) { return std::to_string(info.index); });

// GraphicGetNearestPoint takes no aperture. From (-3, 4) the nearest point is the line's end (0,
// 0), at 5 by the 3-4-5 triangle. From (5000, 0) the circle's rightmost point (105, 0) is 4895
// away and beats the line's end at 4990.
TEST(HitTestTest, NearestPointOfAGraphicAtAnyDistance) {
    Group group;
    group.Add(Line(0, 0, 10, 0));
    group.Add(Circle(100, 0, 5));
    const struct {
        double x, y, distance, nearestX, nearestY;
    } cases[] = {{3, 4, 4, 3, 0}, {-3, 4, 5, 0, 0}, {5000, 0, 4895, 105, 0}};
    for (const auto& c : cases) {
        Vertex point{};
        point.x = c.x;
        point.y = c.y;
        Vertex nearest{};
        nearest.flags = VF_DEFAULT;
        EXPECT_NEAR(GraphicGetNearestPoint(group.get(), &point, &nearest, 0, kAll), c.distance, 1e-9) << c.x;
        EXPECT_NEAR(nearest.x, c.nearestX, 1e-9);
        EXPECT_NEAR(nearest.y, c.nearestY, 1e-9);
    }
    Vertex point{};
    Vertex nearest{};
    // A missing nearest vertex or a missing graphic yields -1, the same answer as a miss in the
    // other functions.
    EXPECT_EQ(GraphicGetNearestPoint(group.get(), &point, nullptr, 0, kAll), -1.0);
    EXPECT_EQ(GraphicGetNearestPoint(nullptr, &point, &nearest, 0, kAll), -1.0);
}

TEST(HitTestTest, ThePointsOfTheDiagonalFromTheFirstCornerAreInside) {
    // The centre of a filled square and the middle of a text box both lie on the diagonal from
    // the outline's first vertex.
    Group group;
    Graphic* square = group.Add(Polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}, true, 1));
    // The centre is 20 from each of the four sides, so the expected distance does not depend on
    // which side is found.
    Hit centre = Pick(group.get(), 20, 20, 2, kAll);
    EXPECT_EQ(centre.graphic, square);
    EXPECT_NEAR(centre.distance, 20, 1e-9);

    Group texts;
    Graphic* text = texts.Add(Text(0, 0, 40, 10));
    const Vertex* w1 = GraphicVertexAt(text, 1);
    const Vertex* w3 = GraphicVertexAt(text, 3);
    // The corners are dereferenced on the next line, so a text without these vertices has to stop
    // the test here.
    ASSERT_TRUE(w1 && w3);
    // The midpoint of two opposite corners is the middle of the box. The aperture of 0.01 is far
    // below the distance to any side, so only containment can produce this hit.
    Hit middle = Pick(texts.get(), (w1->x + w3->x) / 2, (w1->y + w3->y) / 2, 0.01, kAll);
    EXPECT_EQ(middle.graphic, text);
}

// The point is inside the filled square and 0.5 above the line. The square competes with the
// distance to its outline, 15, so the line wins although the square was added first and contains
// the point.
TEST(HitTestTest, AFilledShapeDoesNotMaskANearElement) {
    Group group;
    group.Add(Polyline({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}, true, 1));
    Graphic* line = group.Add(Line(10, 21, 30, 21));
    Hit hit = Pick(group.get(), 15, 21.5, 2, kAll);
    EXPECT_EQ(hit.graphic, line);
    EXPECT_DOUBLE_EQ(hit.distance, 0.5);
}

TEST(HitTestTest, TheTextAnchorNeverTakesPart) {
    Group group;
    Graphic* text = group.Add(Text(0, 0, 40, 10));
    // The first pick lies 0.5 from the moved anchor and still misses. The second, at x = 41, is 1
    // from the box's right side at x = 40, which shows that moving the anchor left the box in
    // place.
    VertexSet(GraphicVertexAt(text, 0), 60, 5, 0); // the anchor away from the box
    EXPECT_EQ(Pick(group.get(), 60, 5.5, 2, kAll).distance, -1.0);
    EXPECT_DOUBLE_EQ(Pick(group.get(), 41, 5, 2, kAll).distance, 1.0);
}

// A later graphic has to be strictly nearer to replace an earlier one. BruteForce uses the same
// rule, and the comparison with it depends on that.
TEST(HitTestTest, OfTwoEqualSegmentsTheFirstWins) {
    Group group;
    Graphic* first = group.Add(Line(0, 0, 10, 0));
    group.Add(Line(0, 0, 10, 0));
    EXPECT_EQ(Pick(group.get(), 5, 0.5, 1, kAll).graphic, first);
}

// GraphicGetDistanceEx takes a cursor: null starts at the beginning, and each further call
// continues after the child the cursor rests on. The point lies halfway between the lines at y = 0
// and y = 1, so each is 0.5 away, while the line at y = 50 is passed over without ending the walk.
TEST(HitTestTest, ACursorVisitsEachHitChildOnce) {
    Group group;
    Graphic* a = group.Add(Line(0, 0, 10, 0));
    group.Add(Line(0, 50, 10, 50));
    Graphic* c = group.Add(Line(0, 1, 10, 1));
    Vertex point{};
    point.x = 5;
    point.y = 0.5;
    Vertex nearest{};
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* cursor = nullptr;
    std::vector<Graphic*> visited;
    // Three calls are expected: two hits and the final miss. The limit of five makes a cursor that
    // fails to advance show up as a wrong list instead of an endless loop.
    for (int guard = 0; guard < 5; ++guard) {
        Graphic* hit = nullptr;
        double d = GraphicGetDistanceEx(group.get(), &cursor, &point, nullptr, &nearest, scratch, &hit, 1,
                                        kAll, 0, 1);
        if (d < 0) {
            break;
        }
        EXPECT_DOUBLE_EQ(d, 0.5);
        EXPECT_EQ(hit, cursor);
        visited.push_back(hit);
    }
    EXPECT_EQ(visited, (std::vector<Graphic*>{a, c}));
    // The call that finds nothing more also sets the cursor back to null, so the next call would
    // start over.
    EXPECT_EQ(cursor, nullptr);
    GraphicDispose(&scratch);
}

// The matrix places the line from (100, 50) to (110, 50), 0.5 below the pick point. The nearest
// point comes back in those moved coordinates, (105, 50), and not in the line's own.
TEST(HitTestTest, AMatrixMovesWhatIsTested) {
    Group group;
    Graphic* line = group.Add(Line(0, 0, 10, 0));
    Vertex offset{};
    offset.x = 100;
    offset.y = 50;
    Matrix* m = MatrixOffset(nullptr, &offset);
    EXPECT_EQ(Pick(group.get(), 105, 50.5, 1, kAll).distance, -1.0);
    Hit hit = Pick(group.get(), 105, 50.5, 1, kAll, m);
    EXPECT_EQ(hit.graphic, line);
    EXPECT_DOUBLE_EQ(hit.x, 105);
    EXPECT_DOUBLE_EQ(hit.y, 50);
    // A filled circle seen through the matrix contains the moved point.
    Group filled;
    Graphic* circle = filled.Add(Circle(0, 0, 10, 1));
    // The circle's centre is seen at (100, 50), so the point is 1 from it and 10 - 1 = 9 from the
    // outline. With an aperture of 1 the hit rests on containment tested in the moved position.
    Hit inside = Pick(filled.get(), 101, 50, 1, kAll, m);
    EXPECT_EQ(inside.graphic, circle);
    EXPECT_NEAR(inside.distance, 9, 1e-3);
    MatrixDispose(&m);
}

class HitTestBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        blocks_ = BlocksFromDrawing(drawing_);
    }
    void TearDown() override {
        for (Graphic*& g : owned_) {
            GraphicDispose(&g);
        }
        DrawingDispose(&drawing_);
    }
    // The block starts with an empty group, which tests fill afterwards through BlockGetGraphic.
    // Having the id before the content exists is what lets a block insert itself or a block made
    // after it.
    TableEntryID Block(const char* name) {
        return BlocksAddBlock(blocks_, name, GraphicNewEx(GK_GROUP, nullptr, 0));
    }
    // Places the block shifted by (dx, dy). The caller has to add the returned insertion to a
    // group or block, which then disposes it.
    Graphic* Insertion(TableEntryID id, double dx, double dy) {
        Vertex offset{};
        offset.x = dx;
        offset.y = dy;
        Matrix* m = MatrixOffset(nullptr, &offset);
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        EXPECT_EQ(InsertSetData(insertion, blocks_, id, m), 1);
        MatrixDispose(&m);
        return insertion;
    }

    Drawing* drawing_ = nullptr;
    Table* blocks_ = nullptr;
    std::vector<Graphic*> owned_;
};

// Two levels are reported at once: the hit graphic is the insertion, the direct child of the
// searched group, while the scratch graphic carries id 77 of the line inside the block. The
// nearest point is in the group's coordinates, x = 104 for the block's own x = 4.
TEST_F(HitTestBlockTest, AGraphicInsideAnInsertionReportsTheInsertion) {
    TableEntryID id = Block("B");
    Graphic* line = Line(0, 0, 10, 0);
    GraphicSetID(line, 77);
    GraphicAdd(BlockGetGraphic(blocks_, id), line);
    Group group;
    Graphic* insertion = group.Add(Insertion(id, 100, 0));
    Hit hit = Pick(group.get(), 104, 0.25, 1, kAll);
    EXPECT_EQ(hit.graphic, insertion);
    EXPECT_EQ(hit.scratchId, 77u);
    EXPECT_DOUBLE_EQ(hit.distance, 0.25);
    EXPECT_DOUBLE_EQ(hit.x, 104);
    // Without HIT_INSERTS the block is not entered, even though the kind bit for the line inside
    // it is still set.
    EXPECT_EQ(Pick(group.get(), 104, 0.25, 1, kAll & ~HIT_INSERTS).distance, -1.0);
}

// A block that is already being entered is treated as having no content, which ends the recursion.
TEST_F(HitTestBlockTest, ABlockThatInsertsItselfCountsAsEmptyOnTheWayIn) {
    TableEntryID id = Block("SELF");
    Graphic* block = BlockGetGraphic(blocks_, id);
    GraphicAdd(block, Line(0, 0, 10, 0));
    GraphicAdd(block, Insertion(id, 0, 20)); // each level one more copy, 20 higher
    Group group;
    Graphic* insertion = group.Add(Insertion(id, 0, 0));
    // The block's own line is reached; the copy of the block inside it is not (it would be 20 higher).
    Hit hit = Pick(group.get(), 5, 0.5, 1, kAll);
    EXPECT_EQ(hit.graphic, insertion);
    EXPECT_DOUBLE_EQ(hit.distance, 0.5);
    // A copy one level down would have its line at y = 20, 0.5 from this point and within the
    // aperture. The miss shows that the copy is not tested.
    EXPECT_EQ(Pick(group.get(), 5, 20.5, 1, kAll).distance, -1.0);
}

TEST_F(HitTestBlockTest, NestingDeeperThanTheGuardAllowsCountsAsEmpty) {
    // Block i inserts block i + 1, each 10 higher. The fourth block holds a line at 30; the
    // seventieth, 65 blocks deeper than the guard allows, one at 30.2 that would be nearer.
    std::vector<TableEntryID> ids;
    // The blocks are made in a first pass because each insertion in the next loop needs the id of
    // the following block.
    for (int i = 0; i < 70; ++i) {
        ids.push_back(Block(("N" + std::to_string(i)).c_str()));
    }
    for (int i = 0; i + 1 < 70; ++i) {
        GraphicAdd(BlockGetGraphic(blocks_, ids[i]), Insertion(ids[i + 1], 0, 10));
    }
    // Block 69 is reached through 69 insertions of 10 each, a shift of 690, so the line appears at
    // y = 30.2. Block 3 is shifted by 30, which puts its line at y = 30.
    GraphicAdd(BlockGetGraphic(blocks_, ids[69]), Line(0, 30.2 - 690, 10, 30.2 - 690));
    GraphicAdd(BlockGetGraphic(blocks_, ids[3]), Line(0, 0, 10, 0));
    Group group;
    group.Add(Insertion(ids[0], 0, 0));
    // From y = 30.5 the shallow line is 0.5 away and the deep one would be 0.3. Getting 0.5 shows
    // that the search gave up before the last block and still kept what it had found on the way.
    EXPECT_DOUBLE_EQ(Pick(group.get(), 5, 30.5, 1, kAll).distance, 0.5);
}

// A drawing with layers, for the visibility rules.
class HitTestDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The App is given a copy of the settings file in a temporary folder, so nothing it writes
        // there can reach the shared test data.
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        // A group is set only when the new drawing has no root yet; an existing one is kept.
        if (!drawing_->root) {
            DrawingSetGraphic(drawing_, GraphicNewEx(GK_GROUP, nullptr, 0));
        }
        root_ = drawing_->root;
        ASSERT_NE(root_, nullptr);
    }
    // The drawing was created through the App, so it is disposed first.
    void TearDown() override {
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    Graphic* Add(Graphic* g, uint16_t layer = 0) {
        GraphicSetLayer(g, layer);
        GraphicAdd(root_, g);
        return g;
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
};

// The four unwanted lines are 0.05, 0.05, 0.15 and 0.25 from the pick point and the visible one
// 0.85, so any rule that failed would let a nearer line win. Each of the four is excluded for a
// different reason: hidden layer, frozen layer, deleted graphic, special layer number.
TEST_F(HitTestDrawingTest, DeletedAndHiddenGraphicsAreIgnored) {
    TableEntryID hidden = LayerNew(drawing_, "HIDDEN", 0, 0, 0, 0, 0, 0);
    TableEntryID frozen = LayerNew(drawing_, "FROZEN", 1, 1, 0, 0, 0, 0);
    TableEntryID shown = LayerNew(drawing_, "SHOWN", 1, 0, 0, 0, 0, 0);
    ASSERT_NE(hidden, 0);
    ASSERT_NE(frozen, 0);
    Graphic* onHidden = Add(Line(0, 0, 10, 0), hidden);
    Add(Line(0, 0.1, 10, 0.1), frozen);
    Graphic* deleted = Add(Line(0, 0.2, 10, 0.2), shown);
    GraphicSetNormal(deleted, 0);
    Add(Line(0, 0.3, 10, 0.3))->layer = 0xFFFF; // the layer that hides what it holds
    Graphic* visible = Add(Line(0, 0.9, 10, 0.9), shown);
    Hit hit = Pick(root_, 5, 0.05, 1, kAll);
    EXPECT_EQ(hit.graphic, visible);
    EXPECT_NEAR(hit.distance, 0.85, 1e-12);
    // Showing the layer is enough to bring its line back. The frozen line is equally near, at
    // 0.05, and stays ignored.
    LayerSetVisible(drawing_, hidden, 1);
    EXPECT_EQ(Pick(root_, 5, 0.05, 1, kAll).graphic, onHidden);
}

// Brute force: every live child of the root on its own, in ring order, the first nearest winning.
Hit BruteForce(Graphic* root, double x, double y, double aperture, uint16_t mode) {
    Hit best;
    // Siblings form a ring whose last member points back to the first child, so the loop ends when
    // the next one is the first again rather than at null.
    for (Graphic* child = root->firstChild; child;
         child = child->nextSibling == root->firstChild ? nullptr : child->nextSibling) {
        if (!(child->flags & GF_NORMAL)) {
            continue;
        }
        Hit hit = Pick(child, x, y, aperture, mode);
        if (hit.distance >= 0 && (best.distance < 0 || hit.distance < best.distance)) {
            best = hit;
            // A graphic tested on its own is not named as its own hit, and a group names one of
            // its children. The child is filled in here so that the result matches a search from
            // the root.
            best.graphic = child;
        }
    }
    return best;
}

TEST(HitTestPropertyTest, TheBandedRootSearchAgreesWithBruteForce) {
    // The fixed seed repeats the same cases in each run of one build. Another compiler or standard
    // library may draw others, since the distribution's algorithm and the order in which function
    // arguments are evaluated are left open.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const uint16_t modes[] = {kAll,
                              static_cast<uint16_t>(kAll | HIT_SNAP_ENDS),
                              static_cast<uint16_t>(kAll | HIT_SNAP_ENDS | HIT_SNAP_MIDDLES),
                              static_cast<uint16_t>(kAll | HIT_SNAP_CENTRES | HIT_SNAP_QUADRANTS),
                              static_cast<uint16_t>(HIT_GROUPS | HIT_ARCS | HIT_TEXTS | HIT_SELECTABLE),
                              static_cast<uint16_t>(kAll | HIT_PEN_UP)};
    int hits = 0;
    for (int drawingCase = 0; drawingCase < 20; ++drawingCase) {
        Drawing* drawing = DrawingNew();
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing, root);
        const double side = 1000.0;
        auto at = [&] { return unit(random) * side; };
        int count = 20 + static_cast<int>(unit(random) * 300);
        for (int i = 0; i < count; ++i) {
            double x = at(), y = at(), size = 5 + unit(random) * 60;
            // Gives 0 to 8. Two of the nine values make ordinary lines, and 8 falls to the default
            // branch, which makes lines about one unit long.
            int kind = static_cast<int>(unit(random) * 9);
            Graphic* g = nullptr;
            switch (kind) {
            case 0:
            case 1:
                g = Line(x, y, x + (unit(random) - 0.5) * size, y + (unit(random) - 0.5) * size);
                break;
            case 2: {
                g = Polyline({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}},
                             unit(random) < 0.5, unit(random) < 0.5 ? 1 : 0);
                // Lifting the pen at one vertex gives the HIT_PEN_UP mode something to differ on
                // from plain kAll.
                if (unit(random) < 0.3) {
                    prVertexSetFlags(GraphicVertexAt(g, 2), VF_DEFAULT & ~VF_PEN_DOWN);
                }
                break;
            }
            case 3:
                g = Circle(x, y, size / 2, unit(random) < 0.5 ? 1 : 0);
                break;
            case 4:
                // Start and end are drawn independently, so the end angle may be smaller than the
                // start and the arc then runs through angle 0.
                g = OpenArc(x, y, size / 2, unit(random) * 6, unit(random) * 6);
                break;
            case 5:
                g = Ellipse(x, y, size / 2, size / 5, unit(random) * 3);
                break;
            case 6:
                g = Text(x, y, size, size / 4);
                break;
            // A nested group checks that both searches name the root's own child and not the line
            // or arc inside it.
            case 7: {
                g = GraphicNewEx(GK_GROUP, nullptr, 0);
                GraphicAdd(g, Line(x, y, x + size, y));
                GraphicAdd(g, OpenArc(x, y, size / 3, 0, 2));
                break;
            }
            default:
                g = Line(x, y, x + 1, y + unit(random));
                if (unit(random) < 0.3) {
                    GraphicSetUnlimited(g, 1);
                }
                break;
            }
            GraphicAdd(root, g);
            // About one graphic in twenty is marked deleted after being added. BruteForce skips
            // these by their flag, and the root search has to skip the same ones.
            if (unit(random) < 0.05) {
                GraphicSetNormal(g, 0);
            }
        }
        for (int pick = 0; pick < 25; ++pick) {
            double x = at(), y = at();
            double aperture = 1 + unit(random) * 40;
            // The factor 6 is the length of modes and has to change with it.
            uint16_t mode = modes[static_cast<int>(unit(random) * 6)];
            Hit banded = Pick(root, x, y, aperture, mode);
            Hit brute = BruteForce(root, x, y, aperture, mode);
            // Both sides are compared for exact equality, distance included. A root search that
            // reached the same graphic through different arithmetic would fail here, and so would
            // one that broke ties in another order.
            ASSERT_EQ(banded.graphic, brute.graphic) << "drawing " << drawingCase << " pick " << pick;
            ASSERT_EQ(banded.distance, brute.distance) << "drawing " << drawingCase << " pick " << pick;
            if (banded.distance >= 0) {
                ++hits;
                EXPECT_EQ(banded.x, brute.x);
                EXPECT_EQ(banded.y, brute.y);
                EXPECT_EQ(banded.scratchId, brute.scratchId);
            }
        }
        // The root was handed over by DrawingSetGraphic and goes with the drawing, so it is not
        // disposed separately.
        DrawingDispose(&drawing);
    }
    EXPECT_GT(hits, 50); // the drawings are dense enough for the comparison to mean something
}

// Custom entities of the test plug-in's method FakeOne, which answers a hit test with the distance
// 7 for each of its own entities and has every other graphic tested as a plain one.
class HitTestMethodTest : public ::testing::Test {
protected:
    // The order matters: the program folder and the settings file have to be in place before the
    // App is made, because the App finds FakeOne through them. The method id is looked up after
    // that and given to the entity, which makes it a custom one.
    void SetUp() override {
        platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/../testbin/");
        folder_.Write("KDW30.INI", "[RegenMethod_Table32]\nFakeOne=KDFAKE32.DLL, Fake Entity\n\n");
        // Our own hold on the plug-in keeps its log readable after the App let it go.
        plugin_ = platform::ModuleLoad("KDFAKE32");
        ASSERT_NE(plugin_, nullptr) << platform::ModuleLastError();
        log_ = reinterpret_cast<const char* (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenLog"));
        clearLog_ = reinterpret_cast<void (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenClearLog"));
        ASSERT_TRUE(log_ && clearLog_);
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        method_ = static_cast<uint16_t>(RegenMethodFromName(app_, "FakeOne"));
        ASSERT_NE(RegenMethodGetBaseID(app_, method_), 0); // loaded
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root);
        group_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicAdd(root, group_);
        // The entity's own vertices run along y = 0; a plain line runs along y = 3.
        entity_ = Line(0, 0, 10, 0);
        entity_->regenMethod = method_;
        // The ids are set by hand so that scratchId in the cases tells the entity (1) from the
        // line (2).
        GraphicSetID(entity_, 1);
        GraphicAdd(group_, entity_);
        line_ = Line(0, 3, 10, 3);
        GraphicSetID(line_, 2);
        GraphicAdd(group_, line_);
        // A new entity is regenerated before its box is first used: done here, so that the log
        // holds the hit tests alone.
        GraphicRegen(entity_);
        clearLog_();
    }
    // The plug-in is freed last, after the drawing with its custom entity and the App that uses
    // the method. log_ and clearLog_ point into it and are dead from then on.
    void TearDown() override {
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        platform::ModuleFree(plugin_);
        platform::SetProgramFolder("");
    }
    std::string Log() { return log_(); }

    TempFolder folder_;
    platform::Module* plugin_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clearLog_)() = nullptr;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    uint16_t method_ = 0;
    Graphic* group_ = nullptr;
    Graphic* entity_ = nullptr;
    Graphic* line_ = nullptr;
};

// The method is asked only when the mode has HIT_METHOD, a method id is given and the point is
// near enough to the entity's box. If either of the first two is absent, the entity is measured by
// its own vertices.
TEST_F(HitTestMethodTest, ACustomEntityIsHitThroughItsMethod) {
    constexpr uint16_t kWithMethod = kAll | HIT_METHOD;
    struct Case {
        const char* name;
        double y;
        uint16_t mode;
        bool askMethod; // the method id is given
        int32_t root;
        double distance;
        int hit;            // 1 the entity, 2 the line
        uint32_t scratchId; // the graphic whose element the scratch graphic carries
        const char* log;
    };
    // At y = 0.5 the method answers 7, which counts as a hit although the aperture is 1; without
    // the root flag it comes back as 7 * 7 = 49. The scratch id is then 0, as no element of the
    // entity was copied. At y = 2.5 the line is 0.5 away and the entity 2.5, so the log stays
    // empty. At y = 5 both are out of reach, the line by 2 and the entity by 5.
    const Case cases[] = {
        {"the method's distance", 0.5, kWithMethod, true, 1, 7, 1, 0,
         "FakeOne.GetDistance 5,0.5 1 1 0x1ff 0x1ff;"},
        {"squared without the root flag", 0.5, kWithMethod, true, 0, 49, 1, 0,
         "FakeOne.GetDistance 5,0.5 1 1 0x1ff 0x1ff;"},
        {"without the mode bit, its own vertices", 0.5, kAll, true, 1, 0.5, 1, 1, ""},
        {"without a method id, its own vertices", 0.5, kWithMethod, false, 1, 0.5, 1, 1, ""},
        {"a plain graphic beside it", 2.5, kWithMethod, true, 1, 0.5, 2, 2, ""},
        {"away from the entity's box, not asked", 5, kWithMethod, true, 1, -1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // The log accumulates over calls, so it is emptied for each case to leave just the
        // requests of the pick that follows.
        clearLog_();
        Hit hit = Pick(group_, 5, c.y, 1, c.mode, nullptr, c.root, c.askMethod ? method_ : 0);
        EXPECT_DOUBLE_EQ(hit.distance, c.distance) << c.name;
        EXPECT_EQ(hit.graphic, c.hit == 1 ? entity_ : c.hit == 2 ? line_ : nullptr) << c.name;
        EXPECT_EQ(hit.scratchId, c.scratchId) << c.name;
        EXPECT_EQ(Log(), c.log) << c.name;
    }
    // Outside a call the plug-in's handle names no request.
    EXPECT_EQ(HitTestGetMethodRequest(1), nullptr);
}

TEST_F(HitTestMethodTest, AnEntityTestedOnItsOwnIsNotItsOwnHitGraphic) {
    // The method's answer is the result; only a parent names the child under which a hit lies.
    Hit hit = Pick(entity_, 5, 0.5, 1, kAll | HIT_METHOD, nullptr, 1, method_);
    EXPECT_DOUBLE_EQ(hit.distance, 7);
    EXPECT_EQ(hit.graphic, nullptr);
    EXPECT_EQ(hit.scratchKind, GK_GROUP);
    EXPECT_EQ(hit.scratchVertices, 2u); // the work vertices left, nothing of the entity
    EXPECT_EQ(Log(), "FakeOne.GetDistance 5,0.5 1 1 0x1ff 0x1ff;");
}

} // namespace
