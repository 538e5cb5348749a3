// The arc tools through the tool manager: circle phase, start and end angle, typed values, the
// angular direction, three-point arcs, and the refusals.
#include "CurveToolFixture.h"
#include "Tools/Draw/ArcTools.h"

namespace kdwtest {
namespace {

class ArcToolsTest : public CurveToolFixture {
protected:
    // The pointer moves to each point before the click, as it would with a real mouse, so the tool
    // sees the move first.
    void Clicks(std::initializer_list<Point2> points) {
        for (const Point2& p : points) {
            MoveTo(p.x, p.y);
            Click(p.x, p.y);
        }
    }
};

struct AngleCase {
    const char* name;
    int command;
    int angdir;
    std::vector<Point2> clicks;
    double cx, cy, r, start, end; // as the engine stores it: counterclockwise from start to end
};

TEST_F(ArcToolsTest, ClicksGiveTheArcInEitherAngularDirection) {
    // In the first case (55, 50) gives radius 5, (50, 55) the start at 90 degrees and (45, 50) the
    // end at 180. For two points, (10, 10) and (20, 10) are the ends of a diameter, so the centre
    // is (15, 10). Clockwise input swaps start and end, because the stored arc always runs
    // counterclockwise.
    const AngleCase cases[] = {
        {"centre, counterclockwise", 32769, 0, {{50, 50}, {55, 50}, {50, 55}, {45, 50}}, 50, 50, 5, kPi / 2, kPi},
        {"centre, clockwise: start and end exchanged", 32769, 1, {{50, 50}, {55, 50}, {50, 55}, {45, 50}}, 50, 50, 5,
         kPi, kPi / 2},
        {"two points", 32770, 0, {{10, 10}, {20, 10}, {15, 15}, {10, 10}}, 15, 10, 5, kPi / 2, kPi},
        {"two points, clockwise", 32770, 1, {{10, 10}, {20, 10}, {15, 15}, {10, 10}}, 15, 10, 5, kPi, kPi / 2},
        {"concentric", 32773, 0, {{50, 50}, {50, 58}, {58, 50}, {50, 42}}, 50, 50, 8, 0, 1.5 * kPi},
        {"triple point 1-3-2 over the top", 32774, 0, {{10, 10}, {30, 10}, {20, 20}}, 20, 10, 10, 0, kPi},
        {"triple point 1-3-2 under", 32774, 0, {{10, 10}, {30, 10}, {20, 0}}, 20, 10, 10, kPi, 2 * kPi},
        {"triple point 1-2-3", 32830, 0, {{10, 10}, {20, 20}, {30, 10}}, 20, 10, 10, 0, kPi},
        {"triple point ignores the angular direction", 32830, 1, {{10, 10}, {20, 20}, {30, 10}}, 20, 10, 10, 0, kPi},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAngDir(c.angdir);
        StartCurve(c.command);
        for (const Point2& p : c.clicks) {
            MoveTo(p.x, p.y);
            Click(p.x, p.y);
        }
        const std::vector<Graphic*> live = LiveGraphics();
        // Exactly one graphic is expected, which depends on the previous case having been undone.
        ASSERT_EQ(live.size(), 1u);
        ExpectArc(live[0], c.cx, c.cy, c.r, c.start, c.end);
        EXPECT_EQ(GraphicGetFields(live[0])->closed, 0);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        manager_->OnUndo();
        EXPECT_TRUE(LiveGraphics().empty()) << "one undo step";
        // The tool is stopped so that the next case starts at its first step with the new angular
        // direction.
        manager_->StopAllTools();
    }
}

TEST_F(ArcToolsTest, CentreArcFieldsAndPrompts) {
    StartCurve(32769);
    auto* tool = static_cast<CArcCenterPointTool*>(Tool());
    EXPECT_EQ(Prompt(), "Define the center point of the arc or circle");
    Click(50, 50);
    MoveTo(60, 50);
    // rfind with position 0 tests for a prefix, so the number of decimals shown does not matter.
    EXPECT_EQ(shell_.editBar.Text(1050).rfind("10", 0), 0u);
    EXPECT_EQ(shell_.editBar.Text(1034).rfind("62.83", 0), 0u) << "the length is the circumference";
    Click(60, 50);
    EXPECT_EQ(Prompt(), "Define the start angle of the arc");
    ASSERT_NE(tool->GetRubberBand(), nullptr);
    MoveTo(50, 60);
    EXPECT_NEAR(tool->GetStartAngle(), kPi / 2, 1e-12);
    Click(50, 60);
    EXPECT_EQ(Prompt(), "Define the end angle of the arc");
    MoveTo(40, 50);
    // From 90 to 180 degrees at radius 10 the length is 10 * pi / 2, about 15.7.
    EXPECT_NEAR(tool->GetLength(), 10 * kPi / 2, 1e-9);
    // The length field sets the end angle: a quarter turn more.
    Type(4, "31.41592653589793");
    // The typed length divided by the radius gives the sweep: 31.4159 / 10 is pi, added to the
    // start angle of pi / 2.
    EXPECT_NEAR(tool->GetEndAngle(), kPi / 2 + kPi, 1e-12);
    Type(4, "-1");
    EXPECT_NEAR(tool->GetLength(), 10 * kPi, 1e-9) << "not positive: ignored";
    // Finish commits with the typed end angle and needs no third angle click.
    EditBar(kEditBarFinish);
    ExpectArc(Last(), 50, 50, 10, kPi / 2, 1.5 * kPi);
    EXPECT_EQ(tool->GetRubberBand(), nullptr);
}

TEST_F(ArcToolsTest, EqualAnglesCommitAClosedFullCircle) {
    StartCurve(32769);
    // The last two clicks are the same point, so start and end are both 0. The tool takes this as
    // a whole circle, not as an empty arc, and marks it closed.
    Clicks({{50, 50}, {55, 50}, {55, 50}, {55, 50}});
    ExpectCircle(Last(), 50, 50, 5);
    EXPECT_EQ(GraphicGetFields(Last())->closed, 1);
}

TEST_F(ArcToolsTest, ALengthTypedBeforeTheRadiusIsRefused) {
    // A length becomes an angle only when divided by the radius, so without a radius it is refused
    // with a beep. The end angle must keep its initial value, 0 for the two-point tool and 2 * pi
    // for the others, compared with a tolerance of zero.
    for (int command : {32769, 32770, 32773}) {
        SCOPED_TRACE(command);
        StartCurve(command);
        const size_t beeps = Beeps();
        // The length is field 5 in the two-point tool and field 4 in the other two.
        const int lengthField = command == 32770 ? 5 : 4;
        Type(lengthField, "10");
        EXPECT_EQ(Beeps(), beeps + 1);
        if (command == 32770)
            EXPECT_NEAR(static_cast<CArc2PointTool*>(Tool())->GetEndAngle(), 0, 0);
        else
            EXPECT_NEAR(static_cast<CArcCenterPointTool*>(Tool())->GetEndAngle(), 2 * kPi, 0);
        manager_->StopAllTools();
    }
}

TEST_F(ArcToolsTest, LockedStartAngleIgnoresThePointerButTheClickAdvances) {
    StartCurve(32769);
    // The angle is typed in degrees and locked before the first point is given, so it has to last
    // through the centre and radius steps.
    Type(2, "45");
    EditBar(kEditBarLocked, 2);
    Clicks({{50, 50}, {54, 50}});
    auto* tool = static_cast<CArcCenterPointTool*>(Tool());
    // The pointer is straight below the centre, which without the lock would turn the start angle
    // away from 45 degrees.
    MoveTo(50, 30);
    EXPECT_NEAR(tool->GetStartAngle(), kPi / 4, 1e-12);
    Click(50, 30);
    EXPECT_EQ(tool->GetStep(), 3);
    Clicks({{46, 50}});
    ExpectArc(Last(), 50, 50, 4, kPi / 4, kPi);
    EXPECT_NEAR(tool->GetStartAngle(), kPi / 4, 1e-12) << "a locked angle survives the restart";
}

TEST_F(ArcToolsTest, ConcentricArcsGoOnAboutTheSameCentre) {
    StartCurve(32773);
    // These clicks give the centre, the radius 4, the start at 0 and the end at 90 degrees.
    Clicks({{50, 50}, {54, 50}, {54, 50}, {50, 54}});
    auto* tool = static_cast<CConcentricArcTool*>(Tool());
    EXPECT_EQ(tool->GetStep(), 1) << "the next click gives the next radius";
    EXPECT_TRUE(manager_->OnUpdateLocalCommand(37034).enabled);
    Clicks({{56, 50}});
    MoveTo(50, 56);
    // Enter is pressed while the start angle is being set and commits the second arc. Only its
    // centre and radius are compared.
    EditBar(kEditBarEnter);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    ExpectArc(live[0], 50, 50, 4, 0, kPi / 2);
    EXPECT_NEAR(Shape(live[1]).cx, 50, 1e-12);
    EXPECT_NEAR(Shape(live[1]).major, 6, 1e-12);
    EXPECT_EQ(tool->GetStep(), 1);
    manager_->OnLocalCommand(37034);
    // Finish returns to the centre step, and the two committed arcs remain.
    EXPECT_EQ(tool->GetStep(), 0) << "Finish drops the arc in progress";
    EXPECT_EQ(LiveGraphics().size(), 2u);
}

TEST_F(ArcToolsTest, ThreePointArcRefusesTheFirstPointTwice) {
    StartCurve(32774);
    Click(10, 10);
    const size_t beeps = Beeps();
    Click(10, 10);
    // A repeated point gives no chord to build the arc on, so the tool beeps and stays at the same
    // step with the same prompt.
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Tool()->GetStep(), 1);
    EXPECT_EQ(Prompt(), "Define the end point of the arc");
    Click(30, 10);
    EXPECT_EQ(Prompt(), "Define the middle point of the arc");
    // Before the pointer moves the arc is the flat one 100 chords to the left of the chord.
    const ArcShape flat = Shape(static_cast<CArc3PointTool*>(Tool())->GetGraphic());
    // The chord from (10, 10) to (30, 10) is 20 long with its middle at (20, 10). A hundred chords
    // are 2000, and the left of a chord running to the right is up, so the centre lies at y =
    // 2010.
    EXPECT_NEAR(flat.cx, 20, 1e-9);
    EXPECT_NEAR(flat.cy, 10 + 2000, 1e-9);
    MoveTo(20, 20);
    Click(20, 20);
    ExpectArc(Last(), 20, 10, 10, 0, kPi);
}

} // namespace
} // namespace kdwtest
