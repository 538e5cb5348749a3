// The ellipse and elliptical arc tools through the tool manager.
#include "CurveToolFixture.h"
#include "Tools/Draw/EllipseTools.h"

namespace kdwtest {
namespace {

// Drives the ellipse and elliptical arc tools as a user would, with pointer moves, clicks, typed
// edit bar values and the Finish button, and checks the arc graphic that ends up in the drawing. A
// test starts a tool by its command number, feeds it points through the fixture and then reads
// either the live graphics or the running tool's own values. The table tests share one drawing
// between their cases, so each case ends by undoing its graphic and stopping the tools; without
// that the next case would not find exactly one live graphic.
class EllipseToolsTest : public CurveToolFixture {
protected:
    void Clicks(const std::vector<Point2>& points) {
        for (const Point2& p : points) {
            // The move comes first because the tools take their current radii and angles from
            // pointer moves; the click then fixes what the move has shown.
            MoveTo(p.x, p.y);
            Click(p.x, p.y);
        }
    }
    // The point of the committed ellipse at parametric angle t, as the engine lays it out.
    void ExpectEllipse(Graphic* arc, double cx, double cy, double a, double b, double rotation) {
        ASSERT_NE(arc, nullptr);
        ArcParams p{};
        ASSERT_EQ(ArcGetCRRSERotF(arc, nullptr, &p), 1);
        EXPECT_NEAR(p.centerX, cx, 1e-9);
        EXPECT_NEAR(p.centerY, cy, 1e-9);
        // The engine may describe the same ellipse with its axes exchanged and turned a quarter.
        const bool same = std::fabs(p.major - a) < 1e-9 && std::fabs(p.minor - b) < 1e-9;
        const bool swapped = std::fabs(p.major - b) < 1e-9 && std::fabs(p.minor - a) < 1e-9;
        EXPECT_TRUE(same || swapped) << p.major << " " << p.minor;
        // Half a turn maps an ellipse onto itself, so rotations are compared modulo pi: an engine
        // rotation of pi against an expected 0 leaves 0. The extra quarter is taken off only for
        // exchanged axes. With equal axes both tests hold and no quarter is subtracted.
        double turn = std::remainder(p.rotation - rotation - (swapped && !same ? kPi / 2 : 0), kPi);
        EXPECT_NEAR(turn, 0, 1e-9);
    }
};

// One row of the table: the clicks to feed, then the expected centre, semi-axes and rotation in
// radians. The rotation counts modulo pi, so a major axis drawn to the left is listed as 0.
struct EllipseCase {
    const char* name;
    int command;
    std::vector<Point2> clicks;
    double cx, cy, a, b, rotation;
};

TEST_F(EllipseToolsTest, ClicksGiveTheEllipses) {
    // In the first row the major axis runs from (50, 50) by (6, 8), so it is 10 long. The third
    // click lies 5 above the centre, and its distance from that axis is 5 * 0.6 = 3, the minor
    // radius. In the box rows the clicks are opposite corners, so a 20 by 10 box gives semi-axes
    // 10 and 5. The fixed ratio rows use ratio 2: a pointer 3 above the centre sets b = 3 and so a
    // = 6.
    const EllipseCase cases[] = {
        {"rotated", 32784, {{50, 50}, {56, 58}, {50, 50 + 5.0 / 0.6 * 0.6}}, 50, 50, 10, 3, std::atan2(8, 6)},
        {"rotated, straight left: rotation pi", 32784, {{50, 50}, {40, 50}, {40, 52}}, 50, 50, 10, 2, 0},
        {"box", 32785, {{10, 10}, {30, 20}}, 20, 15, 10, 5, 0},
        {"box towards the lower left", 32785, {{30, 20}, {10, 10}}, 20, 15, 10, 5, 0},
        {"fixed ratio", 32832, {{50, 50}, {56, 50}}, 50, 50, 6, 3, 0},
        {"fixed ratio, pointer straight left", 32832, {{50, 50}, {44, 50}}, 50, 50, 6, 3, 0},
        {"fixed ratio, pointer straight below", 32832, {{50, 50}, {50, 47}}, 50, 50, 6, 3, 0},
        {"fixed ratio, pointer straight above", 32832, {{50, 50}, {50, 53}}, 50, 50, 6, 3, 0},
    };
    for (const EllipseCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartCurve(c.command);
        Clicks(c.clicks);
        const std::vector<Graphic*> live = LiveGraphics();
        ASSERT_EQ(live.size(), 1u);
        ExpectEllipse(live[0], c.cx, c.cy, c.a, c.b, c.rotation);
        EXPECT_TRUE(Shape(live[0]).complete);
        EXPECT_EQ(GraphicGetFields(live[0])->closed, 1);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        manager_->OnUndo();
        EXPECT_TRUE(LiveGraphics().empty());
        manager_->StopAllTools();
    }
}

TEST_F(EllipseToolsTest, FixedRatioFollowsThePointerOnEitherAxis) {
    StartCurve(32832);
    // The cast is unchecked and holds only because the command just started is the one for this
    // tool.
    auto* tool = static_cast<CFixedRatioEllipseTool*>(Tool());
    Type(0, "3");
    EditBar(kEditBarLocked, 0);
    Click(50, 50);
    // With ratio 3, a pointer on the horizontal axis sets a and b follows as a / 3; on the
    // vertical axis it sets b and a is 3 * b. So (-6, 0) and (0, -2) both give 6 and 2.
    struct {
        double dx, dy, a, b;
    } const moves[] = {{3, 0, 3, 1}, {0, 1, 3, 1}, {-3, 0, 3, 1}, {0, -1, 3, 1}, {-6, 0, 6, 2}, {0, -2, 6, 2}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.dx * 10 + m.dy);
        MoveTo(50 + m.dx, 50 + m.dy);
        EXPECT_NEAR(tool->GetA(), m.a, 1e-9);
        EXPECT_NEAR(tool->GetB(), m.b, 1e-9);
    }
    // Changing the ratio keeps the ellipse through the last pointer position.
    MoveTo(53, 50);
    EditBar(kEditBarUnlocked, 0);
    // The pointer is 3 to the right of the centre, so a stays 3 and only b changes, to 3 / 1.5 =
    // 2.
    Type(0, "1.5");
    EXPECT_NEAR(tool->GetA(), 3, 1e-9);
    EXPECT_NEAR(tool->GetB(), 2, 1e-9);
    Click(53, 50);
    EXPECT_NEAR(tool->GetRatio(), 2.0, 0) << "an unlocked ratio returns to 2";
}

TEST_F(EllipseToolsTest, RotatedEllipsePromptsAndFinishAtTheAxis) {
    StartCurve(32784);
    EXPECT_EQ(Prompt(), "Define the center point of the arc or circle");
    Click(50, 50);
    EXPECT_EQ(Prompt(), "Define the MAJOR radius point");
    MoveTo(40, 50);
    auto* tool = static_cast<CRotatedEllipseTool*>(Tool());
    EXPECT_NEAR(tool->GetRotation(), kPi, 1e-12);
    EXPECT_NEAR(tool->GetMajor(), 10, 1e-12);
    // Only the centre has been clicked. Finish takes the major radius from the last pointer
    // position and gives the ellipse a minor radius of 1e-4, not zero.
    EditBar(kEditBarFinish);
    ExpectEllipse(Last(), 50, 50, 10, 1e-4, 0);
}

TEST_F(EllipseToolsTest, BoxEllipseTypedSemiAxesKeepTheSide) {
    StartCurve(32785);
    Click(30, 30);
    MoveTo(20, 20);
    // The pointer is to the lower left of the first corner, and the typed 4 and 2 keep that
    // direction: the centre is (30 - 4, 30 - 2) = (26, 28). The later click at (10, 10) cannot
    // change the locked values.
    Type(0, "4");
    EditBar(kEditBarLocked, 0);
    Type(1, "2");
    EditBar(kEditBarLocked, 1);
    Click(10, 10);
    ExpectEllipse(Last(), 26, 28, 4, 2, 0);
}

struct ArcCase {
    const char* name;
    int command;
    int angdir;
    std::vector<Point2> clicks;
    double cx, cy, sx, sy, ex, ey; // the stored start and end points
};

TEST_F(EllipseToolsTest, EllipticalArcsTakeStartAndEndAngles) {
    // The last two clicks give directions from the centre, and the stored ends lie on the ellipse
    // in those directions. In the rotated row the end click (40, 50) is 10 from the centre, but
    // the minor radius is 2, so the end is (48, 50). Clockwise drawing stores the same two points
    // exchanged.
    const ArcCase cases[] = {
        {"box", 32771, 0, {{10, 10}, {30, 20}, {30, 15}, {20, 20}}, 20, 15, 30, 15, 20, 20},
        {"box, clockwise", 32771, 1, {{10, 10}, {30, 20}, {30, 15}, {20, 20}}, 20, 15, 20, 20, 30, 15},
        {"rotated a quarter: straight above is angle 0", 32775, 0, {{50, 50}, {50, 60}, {52, 60}, {50, 60}, {40, 50}},
         50, 50, 50, 60, 48, 50},
        {"fixed ratio", 32833, 0, {{50, 50}, {56, 50}, {56, 50}, {50, 53}}, 50, 50, 56, 50, 50, 53},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAngDir(c.angdir);
        StartCurve(c.command);
        Clicks(c.clicks);
        const std::vector<Graphic*> live = LiveGraphics();
        ASSERT_EQ(live.size(), 1u);
        const ArcShape s = Shape(live[0]);
        EXPECT_NEAR(s.cx, c.cx, 1e-9);
        EXPECT_NEAR(s.cy, c.cy, 1e-9);
        EXPECT_NEAR(s.sx, c.sx, 1e-9);
        EXPECT_NEAR(s.sy, c.sy, 1e-9);
        EXPECT_NEAR(s.ex, c.ex, 1e-9);
        EXPECT_NEAR(s.ey, c.ey, 1e-9);
        EXPECT_FALSE(s.complete);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        manager_->StopAllTools();
        UndoEngineUndo(drawing_);
    }
}

TEST_F(EllipseToolsTest, ElllipticalArcKeepsTheWholeEllipseUntilTheEndAngleMoves) {
    StartCurve(32771);
    for (Point2 p : {Point2{10, 10}, Point2{30, 20}, Point2{30, 15}}) {
        MoveTo(p.x, p.y);
        Click(p.x, p.y);
    }
    auto* tool = static_cast<CEllipticalArcTool*>(Tool());
    EXPECT_EQ(Prompt(), "Define the end angle of the arc");
    // Equal start and end angles stand for the whole ellipse, which is why the shape is complete
    // until the pointer moves.
    EXPECT_NEAR(tool->GetEndAngle(), tool->GetStartAngle(), 0);
    EXPECT_TRUE(Shape(tool->GetGraphic()).complete);
    MoveTo(20, 20);
    EXPECT_FALSE(Shape(tool->GetGraphic()).complete);
    EXPECT_NEAR(tool->GetEndAngle(), kPi / 2, 1e-12);
}

TEST_F(EllipseToolsTest, RotatedArcAnglesAreMeasuredFromTheMajorAxis) {
    StartCurve(32775);
    Clicks({{50, 50}, {50, 60}, {53, 50}}); // major axis straight up
    auto* tool = static_cast<CRotatedEllipticalArcTool*>(Tool());
    EXPECT_EQ(Prompt(), "Define the start angle of the arc");
    MoveTo(50, 70);
    EXPECT_NEAR(tool->GetStartAngle(), 0, 1e-12);
    // The pointer's direction is 0 and the major axis stands at pi / 2, so the angle is 0 - pi /
    // 2. The distance from the centre plays no part, as these points lie outside the ellipse.
    MoveTo(70, 50);
    EXPECT_NEAR(tool->GetStartAngle(), -kPi / 2, 1e-12);
    MoveTo(50, 50);
    EXPECT_NEAR(tool->GetStartAngle(), -kPi / 2, 1e-12) << "on the centre: minus the rotation";
    EditBar(kEditBarFinish);
    ExpectEllipse(Last(), 50, 50, 10, 3, kPi / 2);
    EXPECT_TRUE(Shape(Last()).complete) << "Finish before the end angle commits the whole ellipse";
}

TEST_F(EllipseToolsTest, FixedRatioArcFollowsANewRatio) {
    StartCurve(32833);
    Clicks({{50, 50}});
    MoveTo(53, 50);
    auto* tool = static_cast<CFixedRatioEllipticalArcTool*>(Tool());
    EXPECT_NEAR(tool->GetA(), 3, 1e-12);
    EXPECT_NEAR(tool->GetB(), 1.5, 1e-12);
    // The ratio is typed but not locked, and still acts at once: a stays at the pointer's 3 and b
    // drops from 3 / 2 to 3 / 3.
    Type(0, "3");
    EXPECT_NEAR(tool->GetA(), 3, 1e-12);
    EXPECT_NEAR(tool->GetB(), 1, 1e-12);
    EXPECT_EQ(tool->GetFieldCount(), 3);
}

} // namespace
} // namespace kdwtest
