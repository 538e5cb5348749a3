// The circles tangent to three circles (the solver and both tools, their refusals and messages) and
// the circles tangent to a line or an arc. The solver's circles are checked against shapely
// (python3-shapely): the distance of the centres is R + r for each given circle.
#include <sstream>

#include "CurveToolFixture.h"
#include "OutsideTool.h"
#include "Tools/Draw/TangentCircleTools.h"

namespace kdwtest {
namespace {

class TangentCircleToolsTest : public CurveToolFixture {
protected:
    // No pointer moves are sent between the clicks. Picking three circles involves no dragging, so
    // the click positions alone decide the result.
    void Clicks(std::initializer_list<Point2> points) {
        for (const Point2& p : points)
            Click(p.x, p.y);
    }
};

struct Found {
    double x, y, r;
};

// Callback for the solver. It copies the numbers out instead of keeping the vertex pointer, and
// returns 1 so that both circles arrive where a family has two.
int Collect(Vertex* centre, double radius, void* user) {
    static_cast<std::vector<Found>*>(user)->push_back({centre->x, centre->y, radius});
    return 1;
}

// The sign of a given radius r selects the kind of contact, with the centres |R + r| apart. A
// positive r puts the new circle outside the given one. A negative r puts one circle inside the
// other: for r = -1 and R = 19/6 the distance is 13/6, and for r = -30 and R = 35/3 it is 55/3.
struct SolverCase {
    const char* name;
    Point2 c[3];
    double r[3];
    std::vector<Found> expected;
};

TEST_F(TangentCircleToolsTest, SolverGivesTheCirclesOfTheFamily) {
    const SolverCase cases[] = {
        {"unit circles, outside", {{0, 0}, {4, 0}, {2, 3}}, {1, 1, 1}, {{2, 5.0 / 6, 7.0 / 6}}},
        {"unit circles, inside", {{0, 0}, {4, 0}, {2, 3}}, {-1, -1, -1}, {{2, 5.0 / 6, 19.0 / 6}}},
        {"third centre at (2, 4), outside", {{0, 0}, {4, 0}, {2, 4}}, {1, 1, 1}, {{2, 1.5, 1.5}}},
        {"third centre at (2, 4), inside", {{0, 0}, {4, 0}, {2, 4}}, {-1, -1, -1}, {{2, 1.5, 3.5}}},
        {"two inside one large circle", {{30, 35}, {50, 35}, {40, 40}}, {5, 5, -30},
         {{40, 65.0 / 3, 35.0 / 3}, {40, 53.75, 16.25}}},
        {"collinear centres", {{0, 0}, {4, 0}, {8, 0}}, {1, 1, 1}, {}},
    };
    std::ostringstream script;
    // 17 significant digits carry a double through text without loss. With the default of 6, the
    // rounding alone would exceed the 1e-9 tolerance.
    script.precision(17);
    script << "from shapely.geometry import Point\n";
    for (const SolverCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex* v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = VertexNewEx(c.c[i].x, c.c[i].y, 0);
        std::vector<Found> found;
        // The return value is the number of circles passed to the callback, and 0 for collinear
        // centres in this table.
        EXPECT_EQ(SolveTangentCircles(v[0], c.r[0], v[1], c.r[1], v[2], c.r[2], Collect, &found),
                  static_cast<int>(c.expected.size()));
        // Fatal, because the loop below indexes the expected list by the position of the found
        // circle.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_NEAR(found[k].x, c.expected[k].x, 1e-9);
            EXPECT_NEAR(found[k].y, c.expected[k].y, 1e-9);
            EXPECT_NEAR(found[k].r, c.expected[k].r, 1e-9);
            // Each printed number is the centre distance minus |R + r|. The absolute value lets
            // one formula serve both signs of r.
            for (int i = 0; i < 3; ++i)
                script << "print('%.12f' % (Point(" << found[k].x << ", " << found[k].y << ").distance(Point("
                       << c.c[i].x << ", " << c.c[i].y << ")) - abs(" << found[k].r << " + " << c.r[i] << ")))\n";
        }
        for (Vertex*& vertex : v)
            VertexDispose(&vertex);
    }
    const std::string path = folder_ + "tangency.py";
    std::ofstream(path) << script.str();
    std::string output;
    ASSERT_EQ(RunCommand("/usr/bin/python3 '" + path + "'", &output), 0) << output;
    std::istringstream lines(output);
    int checked = 0;
    for (double gap; lines >> gap; ++checked)
        EXPECT_NEAR(gap, 0, 1e-9) << "each circle touches each given circle";
    // The read loop passes silently on empty output, so the count proves that the script printed
    // everything: the table yields 1 + 1 + 1 + 1 + 2 + 0 = 6 circles, each measured against three
    // given ones.
    EXPECT_EQ(checked, 3 * 6);
}

TEST_F(TangentCircleToolsTest, QuadraticRootsAndTheirRefusals) {
    double t1 = 7, t2 = 7;
    // With a leading coefficient of zero, of either sign, there is no quadratic to solve. The call
    // on 1, 0, 1 is refused for another reason: its discriminant is 0 - 4 = -4. A refusal leaves
    // the outputs alone, so t1 keeps its 7.
    EXPECT_EQ(SolveTangentQuadratic(0.0, 1, 1, &t1, &t2), 0);
    EXPECT_EQ(SolveTangentQuadratic(-0.0, 1, 1, &t1, &t2), 0);
    EXPECT_EQ(SolveTangentQuadratic(1, 0, 1, &t1, &t2), 0);
    EXPECT_EQ(t1, 7);
    // For -1, 2, 3 the discriminant is 4 + 12 = 16, so the roots are -(2 + 4) / -2 = 3 and -(2 -
    // 4) / -2 = -1. The order matters as well as the values.
    ASSERT_EQ(SolveTangentQuadratic(-1, 2, 3, &t1, &t2), 1);
    EXPECT_NEAR(t1, 3, 1e-12) << "-(b + sqrt D) / 2a first";
    EXPECT_NEAR(t2, -1, 1e-12);
}

struct PickCase {
    const char* name;
    int command;
    Point2 clicks[3];
    double cx, cy, r;
};

TEST_F(TangentCircleToolsTest, TheClickSidesChooseTheFamily) {
    AddArc(20, 20, 10, 0, 0);
    AddArc(60, 20, 10, 0, 0);
    AddArc(40, 50, 10, 0, 0);
    // A click 12 from a centre is outside a circle of radius 10, one 8 away is inside, and one
    // exactly 10 away falls to the outside family. Both families here share the centre (40, 85/3),
    // which is 65/3 from the given centres, so the radius is 65/3 - 10 or 65/3 + 10.
    const PickCase cases[] = {
        {"outside", 32783, {{20, 8}, {60, 8}, {40, 62}}, 40, 85.0 / 3, 35.0 / 3},
        {"inside", 32783, {{20, 12}, {60, 12}, {40, 58}}, 40, 85.0 / 3, 95.0 / 3},
        {"on the circumference counts as outside", 32783, {{20, 10}, {60, 10}, {40, 40}}, 40, 85.0 / 3, 35.0 / 3},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartCurve(c.command);
        EXPECT_EQ(Prompt(), "Pick first circle/arc");
        Click(c.clicks[0].x, c.clicks[0].y);
        EXPECT_EQ(Prompt(), "Pick second circle/arc");
        Click(c.clicks[1].x, c.clicks[1].y);
        EXPECT_EQ(Prompt(), "Pick third circle/arc");
        Click(c.clicks[2].x, c.clicks[2].y);
        ExpectCircle(Last(), c.cx, c.cy, c.r);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        EXPECT_EQ(Tool()->GetStep(), 0);
        // Undo removes the new circle, so the next case starts from the three given ones again.
        manager_->OnUndo();
        manager_->StopAllTools();
    }
}

TEST_F(TangentCircleToolsTest, TheThirdClickChoosesTheNearestCandidate) {
    AddArc(30, 35, 5, 0, 0);
    AddArc(50, 35, 5, 0, 0);
    AddArc(40, 40, 30, 0, 0);
    StartCurve(32783);
    // The first two clicks are outside the small circles and the third is inside the large one,
    // which gives the family with two solutions. One touches the large circle at (40, 70) and the
    // other at (40, 10), so a click at y = 68 takes the upper one and a click at y = 12 the lower.
    Clicks({{24, 35}, {56, 35}, {40, 68}});
    ExpectCircle(Last(), 40, 53.75, 16.25);
    // The tool has gone back to its first pick by itself, so no new start is needed.
    Clicks({{24, 35}, {56, 35}, {40, 12}});
    ExpectCircle(Last(), 40, 65.0 / 3, 35.0 / 3);
}

TEST_F(TangentCircleToolsTest, ANewCircleInsideAnArcTouchesItTowardsItsCentre) {
    AddArc(30, 35, 5, 0, 0);
    AddArc(50, 35, 5, 0, 0);
    AddArc(40, 40, 30, 0, kPi); // the upper half: the new circle touches it at (40, 70)
    StartCurve(32783);
    // The contact must lie on the sweep of the arc. Seen from the arc's centre (40, 40), the
    // contact (40, 70) is at pi/2, inside 0 to pi, so the circle is accepted without a message.
    Clicks({{24, 35}, {56, 35}, {40, 68}});
    EXPECT_TRUE(Messages().empty());
    ExpectCircle(Last(), 40, 53.75, 16.25);
}

TEST_F(TangentCircleToolsTest, RefusalsShowTheirMessages) {
    AddArc(20, 20, 10, 0, 0);
    AddArc(60, 20, 10, 0, 0);
    Graphic* upper = AddArc(40, 50, 10, 0, kPi);
    AddArc(90, 20, 5, 0, 0);
    AddEllipse(80, 80, 8, 4, 0, 0, 0);
    StartCurve(32783);
    Click(20, 8);
    // The same circle again: the message appears and the tool stays at the second pick, with the
    // first one kept.
    Click(20, 8);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "This circle has already been picked.");
    EXPECT_EQ(Prompt(), "Pick second circle/arc");
    Click(88, 80); // an ellipse: refused without a message
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Tool()->GetStep(), 1);
    const size_t beeps = Beeps();
    Click(5, 95); // nothing there
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Tool()->GetStep(), 1);
    // The outside circle touches the upper half arc from below: outside its sweep.
    Click(60, 8);
    // The solution has its top at 85/3 + 35/3 = 40, so it would touch the third circle at (40,
    // 40). That is at 3 pi/2 from the centre (40, 50), while the arc covers 0 to pi. Unlike a
    // refused pick, this failure sends the tool back to the first pick.
    Click(40, 62);
    EXPECT_EQ(Messages().back(), "Tangent circle/arc doesn't have valid tangency points.");
    EXPECT_EQ(Tool()->GetStep(), 0);
    // The five graphics are the ones added at the top, so the refusals left nothing behind.
    EXPECT_EQ(LiveGraphics().size(), 5u);
    // Collinear centres.
    GraphicSetNormal(upper, 0);
    AddArc(40, 20, 5, 0, 0);
    // The three centres now all have y = 20, and the clicks lie outside the circles, so this is
    // the solver's collinear case reached through the tool.
    Clicks({{20, 8}, {40, 13}, {60, 8}});
    EXPECT_EQ(Messages().back(), "Tangent circle/arc doesn't exist.");
    EXPECT_EQ(Tool()->GetStep(), 0);
}

TEST_F(TangentCircleToolsTest, ArcTangentToThreeArcsTakesItsAngles) {
    AddArc(20, 20, 10, 0, 0);
    AddArc(60, 20, 10, 0, 0);
    AddArc(40, 50, 10, 0, 0);
    StartCurve(32776);
    Clicks({{20, 8}, {60, 8}, {40, 62}});
    auto* tool = static_cast<CArcTan3ArcsTool*>(Tool());
    EXPECT_EQ(tool->GetStep(), 4);
    EXPECT_EQ(Prompt(), "Choose starting angle");
    // The circle is the outside solution for these three arcs, worked out by hand, and the angles
    // are measured from its centre.
    const double cy = 85.0 / 3, r = 35.0 / 3;
    MoveTo(40, cy + 10);
    EXPECT_NEAR(tool->GetStartAngle(), kPi / 2, 1e-12);
    Click(40, cy + 10);
    EXPECT_EQ(Prompt(), "Choose end angle");
    // The view has four pixels to a unit, so y = 28.333 is seen as 28.25. The pointer is then
    // slightly below the centre and the angle slightly above pi, which the expected end has to
    // include. The start angle needs no such care, since straight above the centre it is pi/2
    // whatever the rounding of y.
    const double py = std::round(cy * 4) / 4; // the pointer lies on a pixel
    const double end = std::atan2(py - cy, -10) + 2 * kPi;
    MoveTo(30, py);
    EXPECT_NEAR(tool->GetLength(), r * (end - kPi / 2), 1e-9);
    Click(30, py);
    ExpectArc(Last(), 40, cy, r, kPi / 2, end);
    EXPECT_EQ(UndoCaption(), Caption(32776));
    // Clockwise: the same clicks give the other part of the circle.
    SetAngDir(1);
    Clicks({{20, 8}, {60, 8}, {40, 62}});
    MoveTo(40, cy + 10);
    Click(40, cy + 10);
    MoveTo(30, py);
    Click(30, py);
    // With the other direction the same two angles come back with start and end exchanged.
    ExpectArc(Last(), 40, cy, r, end, kPi / 2);
}

TEST_F(TangentCircleToolsTest, TangentToLineGrowsAndSlides) {
    AddLine(20, 50, 70, 50);
    StartCurve(32780);
    EXPECT_EQ(Prompt(), "Click next to a line");
    Click(45, 50.5);
    MoveTo(45, 65);
    auto* tool = static_cast<CCircleTanLineTool*>(Tool());
    ExpectCircle(tool->GetGraphic(), 45, 65, 15);
    Click(45, 65);
    EXPECT_EQ(Prompt(), "Drag the circle and click to set it's position");
    // The pointer's x of 90 is beyond the end of the line at 70, so the contact is held there. The
    // radius was fixed at 15 by the click before.
    MoveTo(90, 60);
    {
        SCOPED_TRACE("the contact stops at the segment's end");
        ExpectCircle(tool->GetGraphic(), 70, 65, 15);
    }
    MoveTo(50, 40);
    {
        SCOPED_TRACE("the other side of the line");
        ExpectCircle(tool->GetGraphic(), 50, 35, 15);
    }
    // The circle is below the line with its contact at (50, 50), so radius 4 puts the centre at y
    // = 46.
    Type(0, "4");
    {
        SCOPED_TRACE("a typed radius keeps contact and side");
        ExpectCircle(tool->GetGraphic(), 50, 46, 4);
    }
    Click(50, 40);
    ExpectCircle(Last(), 50, 46, 4);
    EXPECT_EQ(UndoCaption(), Caption(32780));
}

TEST_F(TangentCircleToolsTest, TangentToAConstructionLineIsNotLimited) {
    Graphic* line = AddLine(20, 50, 70, 50);
    GraphicSetUnlimited(line, 1);
    StartCurve(32780);
    Type(0, "2");
    EditBar(kEditBarLocked, 0);
    // The pick is half a unit below the line, which decides the side: the locked radius 2 puts the
    // centre at y = 48.
    Click(45, 49.5);
    auto* tool = static_cast<CCircleTanLineTool*>(Tool());
    {
        SCOPED_TRACE("a locked radius below the line");
        ExpectCircle(tool->GetGraphic(), 45, 48, 2);
    }
    Click(45, 45);
    // An unlimited line has no end to hold the contact, so it follows the pointer to x = 90, past
    // the drawn end at 70. The pointer is above the line now, hence y = 52.
    MoveTo(90, 60);
    ExpectCircle(tool->GetGraphic(), 90, 52, 2);
}

TEST_F(TangentCircleToolsTest, TangentToArcFromOutsideAndInside) {
    AddArc(50, 50, 20, 0, 0);
    StartCurve(32834);
    EXPECT_EQ(Prompt(), "Click next to an arc");
    Click(70.5, 50);
    auto* tool = static_cast<CCircleTanArcTool*>(Tool());
    // The radius is the pointer's distance from the arc: 28 - 20 = 8 outside it, and 20 - 12 = 8
    // for the next position inside it.
    MoveTo(78, 50);
    ExpectCircle(tool->GetGraphic(), 78, 50, 8);
    MoveTo(62, 50);
    ExpectCircle(tool->GetGraphic(), 62, 50, 8);
    Click(62, 50);
    // With the radius fixed, the pointer gives the direction and the side. Inside, the centre is
    // 20 - 8 = 12 from the arc's centre; outside it is 20 + 8 = 28.
    MoveTo(50, 60);
    {
        SCOPED_TRACE("slides inside along the arc");
        ExpectCircle(tool->GetGraphic(), 50, 62, 8);
    }
    MoveTo(50, 80);
    {
        SCOPED_TRACE("the pointer outside takes the circle out");
        ExpectCircle(tool->GetGraphic(), 50, 78, 8);
    }
    // The last pointer move was outside the arc, yet the circle lands inside: the position of the
    // click itself counts.
    Click(50, 60);
    ExpectCircle(Last(), 50, 62, 8);
    EXPECT_EQ(UndoCaption(), Caption(32834));
}

} // namespace
} // namespace kdwtest
