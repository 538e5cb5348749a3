// The tangent line tools through the tool manager, the common tangent of two circles against its
// closed form, and each committed line's distance from the circle's centre against shapely
// (python3-shapely).
#include <sstream>

#include "CurveToolFixture.h"
#include "OutsideTool.h"
#include "Tools/Draw/TangentLineTools.h"

namespace kdwtest {
namespace {

class TangentLineToolsTest : public CurveToolFixture {
protected:
    // The order of the ends is checked too: a is the first vertex of the line and b the second. A
    // fatal assertion in here leaves this helper, not the calling test.
    void ExpectLine(Graphic* line, Point2 a, Point2 b, double eps = 1e-9) {
        ASSERT_NE(line, nullptr);
        const std::vector<Point2> v = VerticesOf(line);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0].x, a.x, eps);
        EXPECT_NEAR(v[0].y, a.y, eps);
        EXPECT_NEAR(v[1].x, b.x, eps);
        EXPECT_NEAR(v[1].y, b.y, eps);
    }
    // shapely's distance of each line from the centre, one per line.
    std::vector<double> ShapelyDistances(const std::vector<std::pair<Graphic*, Point2>>& lines) {
        std::ostringstream script;
        script.precision(17);
        script << "from shapely.geometry import LineString, Point\n";
        for (const auto& [line, centre] : lines) {
            const std::vector<Point2> v = VerticesOf(line);
            script << "print('%.12f' % LineString([(" << v[0].x << ", " << v[0].y << "), (" << v[1].x << ", "
                   << v[1].y << ")]).distance(Point(" << centre.x << ", " << centre.y << ")))\n";
        }
        const std::string path = folder_ + "distances.py";
        std::ofstream(path) << script.str();
        std::string output;
        // Not a fatal assertion, because those need a function that returns void.
        EXPECT_EQ(RunCommand("/usr/bin/python3 '" + path + "'", &output), 0) << output;
        std::istringstream in(output);
        std::vector<double> distances;
        for (double d; in >> d;)
            distances.push_back(d);
        return distances;
    }
};

TEST_F(TangentLineToolsTest, TanToArcEndsAtTheTangentPointNearestTheClick) {
    AddArc(50, 50, 10, 0, 0);
    StartCurve(32807);
    EXPECT_EQ(Prompt(), "Define the start point of the line");
    Click(20, 50);
    EXPECT_EQ(Prompt(), "Define an arc to make tangent to");
    // The point is 30 from the centre of a circle of radius 10. The line joining the two tangent
    // points crosses the centre line at 10 * 10 / 30 = 3.33 from the centre, and the points lie
    // 9.43 to either side of it. The upper one is (46.67, 59.43), close to the click.
    const double k = 100.0 / 30, h = std::sqrt(100 - k * k);
    Click(46.75, 59.5);
    ExpectLine(Last(), {20, 50}, {50 - k, 50 + h});
    EXPECT_EQ(UndoCaption(), Caption(32807));
    // The other tangent, and the same with the length locked: it stops short along the tangent.
    Type(0, "5");
    EditBar(kEditBarLocked, 0);
    Click(20, 50);
    Click(46.75, 40.5);
    // The full tangent is sqrt(900 - 100) = 28.28 long. Dividing by it turns the direction into a
    // unit vector, which the locked length 5 then scales.
    const double len = std::hypot(30 - k, h);
    ExpectLine(Last(), {20, 50}, {20 + 5 * (30 - k) / len, 50 - 5 * h / len});
    // Index 1 is the first tangent, after the arc at index 0. The shortened line ends before the
    // circle, so its distance would be more than 10.
    const std::vector<double> d = ShapelyDistances({{LiveGraphics()[1], {50, 50}}});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(d[0], 10, 1e-9);
}

TEST_F(TangentLineToolsTest, TanToArcFromInsideTheCircleBeeps) {
    AddArc(50, 50, 10, 0, 0);
    StartCurve(32807);
    // The start point is 2 from the centre of a circle of radius 10, and no tangent passes through
    // a point inside a circle.
    Click(50, 52);
    const size_t beeps = Beeps();
    Click(50, 60);
    EXPECT_EQ(Beeps(), beeps + 1);
    // The tool still waits for the arc and keeps the start point, so another pick can follow.
    EXPECT_EQ(Tool()->GetStep(), 1);
    EXPECT_EQ(LiveGraphics().size(), 1u);
}

TEST_F(TangentLineToolsTest, TanFromArcFollowsThePointerOnTheSameSide) {
    AddArc(50, 50, 10, 0, 0);
    StartCurve(32835);
    EXPECT_EQ(Prompt(), "Pick an arc");
    Click(50, 60);
    EXPECT_EQ(Prompt(), "Choose the tangent");
    // The same right triangle as for the tangent to an arc, mirrored: the end point is 30 to the
    // right of the centre, so k is added.
    const double k = 100.0 / 30, h = std::sqrt(100 - k * k);
    // The arc was picked at its top, and the upper tangent is the one kept while the pointer moves
    // about the height of the centre.
    MoveTo(80, 50);
    MoveTo(80, 51);
    Click(80, 50);
    ExpectLine(Last(), {50 + k, 50 + h}, {80, 50});
    EXPECT_EQ(UndoCaption(), Caption(32835));
}

TEST_F(TangentLineToolsTest, TanArcPointSlidesAndSticksToTheArcEnd) {
    // The quarter arc gives the sliding contact an end to stop at, which a full circle would not
    // have.
    AddArc(50, 50, 10, 0, kPi / 2); // the quarter from (60, 50) to (50, 60)
    StartCurve(32799);
    EXPECT_EQ(Prompt(), " Click next to an arc");
    // The length is typed and locked before the first click, so the pointer can change just the
    // position of the tangent.
    Type(0, "6");
    EditBar(kEditBarLocked, 0);
    Click(60, 50.5);
    auto* tool = static_cast<CLineTanArcPointTool*>(Tool());
    ASSERT_EQ(tool->GetStep(), 1);
    Click(70, 50);
    EXPECT_EQ(Prompt(), " Drag the tangent and click to set it's position");
    // From the centre the pointer is at (16, 12), a distance of 20. Scaled to radius 10 this is
    // (8, 6), so the contact is (58, 56).
    MoveTo(66, 62);
    EXPECT_NEAR(tool->GetAngle(), std::atan2(12, 16), 1e-9);
    EXPECT_NEAR(tool->GetTangentPoint()->x, 58, 1e-9);
    EXPECT_NEAR(tool->GetTangentPoint()->y, 56, 1e-9);
    // The pointer is at 135 degrees and the arc ends at 90, so the contact stays on the end point.
    MoveTo(30, 70); // beyond the arc's end at (50, 60)
    EXPECT_NEAR(tool->GetTangentPoint()->x, 50, 1e-9);
    EXPECT_NEAR(tool->GetTangentPoint()->y, 60, 1e-9);
    Click(30, 70);
    // The contact is the middle of the line: at the top of the circle the tangent is horizontal,
    // with 3 of the 6 units on either side of x = 50.
    ExpectLine(Last(), {53, 60}, {47, 60});
}

// For an inner tangent the side applies to the contact on the first circle. The contact on the
// second is on the opposite side, as the line crosses between the circles.
struct CommonTangentCase {
    const char* name;
    Point2 c1, c2;
    double r;
    Point2 firstPick, pointer, secondPick;
    bool inner, upper; // which tangent: outer or inner, on the left (upper) side of c1 -> c2 or not
};

TEST_F(TangentLineToolsTest, TangentTo2ArcsGivesTheClosedFormTangents) {
    // The picks lie near the expected contacts, since they select one of the four tangents. For
    // the upward inner tangent these are (32.5, 54.33) and (47.5, 45.67), and the clicks are at
    // (32, 54.5) and (49, 45.25).
    const CommonTangentCase cases[] = {
        {"equal circles four radii apart, upper outer", {30, 50}, {50, 50}, 5, {30, 55}, {50, 56}, {50, 55}, false, true},
        {"equal circles four radii apart, lower outer", {30, 50}, {50, 50}, 5, {30, 45}, {50, 44}, {50, 45}, false, false},
        {"equal circles four radii apart, inner upwards", {30, 50}, {50, 50}, 5, {32, 54.5}, {49, 44}, {49, 45.25},
         true, true},
        {"equal circles four radii apart, inner downwards", {30, 50}, {50, 50}, 5, {32, 45.5}, {49, 56}, {49, 54.75},
         true, false},
        {"tangent along the x axis", {20, 5}, {60, 5}, 5, {20, 0.25}, {60, -1}, {60, 0.25}, false, false},
        {"circles on the y axis", {0, 20}, {0, 60}, 5, {5, 20}, {6, 60}, {5, 60}, false, false},
    };
    for (const CommonTangentCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (Graphic* g : LiveGraphics())
            GraphicSetNormal(g, 0);
        AddArc(c.c1.x, c.c1.y, c.r, 0, 0);
        AddArc(c.c2.x, c.c2.y, c.r, 0, 0);
        StartCurve(32801);
        Click(c.firstPick.x, c.firstPick.y);
        MoveTo(c.pointer.x, c.pointer.y);
        Click(c.secondPick.x, c.secondPick.y);
        // Fatal, because without a new line the last graphic would be one of the circles.
        ASSERT_EQ(Tool()->GetStep(), 0) << "a tangent was found";
        // Closed form: u along the centres, n to its left.
        const double d = std::hypot(c.c2.x - c.c1.x, c.c2.y - c.c1.y);
        // The normal is the direction between the centres turned a quarter left. For the circles
        // on the y axis left is towards negative x, so the lower side is x = +5.
        const double ux = (c.c2.x - c.c1.x) / d, uy = (c.c2.y - c.c1.y) / d, nx = -uy, ny = ux;
        const double side = c.upper ? 1 : -1;
        Point2 t1, t2;
        if (!c.inner) {
            t1 = {c.c1.x + side * c.r * nx, c.c1.y + side * c.r * ny};
            t2 = {c.c2.x + side * c.r * nx, c.c2.y + side * c.r * ny};
        } else {
            // With equal radii an inner tangent crosses the centre line halfway, at d/2. The
            // triangle of centre, contact and crossing has its right angle at the contact, so cos
            // alpha = r / (d/2). With r = 5 and d = 20 that is 60 degrees.
            const double alpha = std::acos(c.r / (d / 2));
            t1 = {c.c1.x + c.r * (std::cos(alpha) * ux + side * std::sin(alpha) * nx),
                  c.c1.y + c.r * (std::cos(alpha) * uy + side * std::sin(alpha) * ny)};
            // The figure is symmetric about the midpoint between the centres, so the second
            // contact is the first one reflected through it.
            t2 = {c.c1.x + c.c2.x - t1.x, c.c1.y + c.c2.y - t1.y};
        }
        ExpectLine(Last(), t1, t2, 1e-9);
        EXPECT_EQ(UndoCaption(), Caption(32801));
        manager_->StopAllTools();
    }
}

TEST_F(TangentLineToolsTest, TangentTo2ArcsMissKeepsTheFirstArc) {
    AddArc(30, 50, 5, 0, 0);
    StartCurve(32801);
    Click(30, 55);
    const size_t beeps = Beeps();
    // Nothing lies at (80, 80), so the second pick is refused and the tool goes on waiting for it.
    Click(80, 80);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Tool()->GetStep(), 1);
    EXPECT_EQ(LiveGraphics().size(), 1u);
}

TEST_F(TangentLineToolsTest, CommonTangentSettlesNearZeroCoordinates) {
    Graphic* a = Loose(GraphicNewEx(GK_ARC, nullptr, 1));
    Graphic* b = Loose(GraphicNewEx(GK_ARC, nullptr, 1));
    ArcSetXYRSE(a, -20, 5, 0, 5, 0, 0);
    ArcSetXYRSE(b, 20, 5, 0, 5, 0, 0);
    // The two points go in as guesses half a unit above the x axis and come back as the contacts.
    // The tangent is the x axis itself, so both y values have to settle at 0.
    double p1[2] = {-20, 0.5}, p2[2] = {20, 0.5};
    ASSERT_EQ(CommonTangent(a, b, p1, p2), 1);
    EXPECT_NEAR(p1[0], -20, 1e-9);
    EXPECT_NEAR(p1[1], 0, 1e-9);
    EXPECT_NEAR(p2[0], 20, 1e-9);
    EXPECT_NEAR(p2[1], 0, 1e-9);
}

} // namespace
} // namespace kdwtest
