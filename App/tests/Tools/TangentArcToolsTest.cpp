// The arcs tangent to a line or an arc through the tool manager: the circle phase, the angle steps,
// typed values and the angular direction.
#include "CurveToolFixture.h"
#include "Tools/Draw/TangentArcTools.h"

namespace kdwtest {
namespace {

class TangentArcToolsTest : public CurveToolFixture {
protected:
    // The pointer is moved to a point before the click there, so the tool has seen it as a drag
    // position when the click accepts it.
    void Clicks(std::initializer_list<Point2> points) {
        for (const Point2& p : points) {
            MoveTo(p.x, p.y);
            Click(p.x, p.y);
        }
    }
};

struct TangentArcCase {
    const char* name;
    int command;
    int angdir;
    bool line;
    std::vector<Point2> clicks;
    double cx, cy, r, start, end;
};

TEST_F(TangentArcToolsTest, TheArcTouchesThePickedGraphic) {
    // In the line case the second click, 10 above the line, sets radius 10. The third slides the
    // contact from x = 45 to 50, and the last two lie due right of and above the centre, at angles
    // 0 and pi/2. In the arc case the last click is at angle 0, which becomes 2 pi because the end
    // has to follow the start pi/2.
    const TangentArcCase cases[] = {
        {"tangent to a line", 32772, 0, true, {{45, 50.5}, {45, 60}, {50, 60}, {60, 60}, {50, 70}}, 50, 60, 10, 0,
         kPi / 2},
        {"tangent to a line, clockwise", 32772, 1, true, {{45, 50.5}, {45, 60}, {50, 60}, {60, 60}, {50, 70}}, 50,
         60, 10, kPi / 2, 0},
        {"tangent to an arc", 32837, 0, false, {{70.5, 50}, {78, 50}, {78, 50}, {78, 58}, {86, 50}}, 78, 50, 8,
         kPi / 2, 2 * kPi},
    };
    for (const TangentArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the previous case's graphics out of play, so that the pick meets this case's line
        // or arc.
        for (Graphic* g : LiveGraphics())
            GraphicSetNormal(g, 0);
        if (c.line)
            AddLine(20, 50, 70, 50);
        else
            AddArc(50, 50, 20, 0, 0);
        SetAngDir(c.angdir);
        StartCurve(c.command);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            MoveTo(c.clicks[i].x, c.clicks[i].y);
            Click(c.clicks[i].x, c.clicks[i].y);
            if (i == 2) {
                EXPECT_EQ(Tool()->GetStep(), 3) << "the angle steps follow the circle";
            }
        }
        ExpectArc(Last(), c.cx, c.cy, c.r, c.start, c.end);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        manager_->StopAllTools();
    }
}

TEST_F(TangentArcToolsTest, PromptsBandAndTypedValues) {
    AddLine(20, 50, 70, 50);
    StartCurve(32772);
    auto* tool = static_cast<CArcTanLineTool*>(Tool());
    EXPECT_EQ(Prompt(), "Click next to a line");
    const size_t beeps = Beeps();
    Type(4, "10");
    EXPECT_EQ(Beeps(), beeps + 1) << "no radius yet: a length is refused";
    EXPECT_EQ(tool->GetEndAngle(), 0);
    Clicks({{45, 50.5}});
    EXPECT_TRUE(Shape(tool->GetGraphic()).complete) << "both angles 0: the whole circle";
    Clicks({{45, 60}});
    EXPECT_EQ(Prompt(), "Drag the circle and click to set it's position");
    // The contact (45, 50) stays, so the centre drops from y = 60 to 55.
    Type(0, "5");
    ExpectCircle(tool->GetGraphic(), 45, 55, 5);
    Clicks({{45, 58}});
    EXPECT_EQ(Prompt(), "Define start angle");
    // The band starts at the point of contact.
    EXPECT_EQ(Tool()->GetStep(), 3);
    Clicks({{50, 55}});
    EXPECT_NEAR(tool->GetStartAngle(), 0, 1e-12);
    EXPECT_EQ(Prompt(), "Define end angle");
    // Field 4 takes a length along the arc: -7.854 over radius 5 is -pi/2. The tool keeps that
    // negative angle, and the committed arc has it a full turn higher, as 1.5 pi.
    Type(4, "-7.853981633974483"); // a negative quarter turn
    EXPECT_NEAR(tool->GetEndAngle(), -kPi / 2, 1e-12);
    EditBar(kEditBarFinish);
    ExpectArc(Last(), 45, 55, 5, 0, 1.5 * kPi);
}

TEST_F(TangentArcToolsTest, ALockedStartAngleStillAdvances) {
    AddArc(50, 50, 20, 0, 0);
    StartCurve(32837);
    Type(2, "90");
    EditBar(kEditBarLocked, 2);
    // The fourth click lies at about 151 degrees from the centre (78, 50). The lock keeps 90
    // degrees, yet the click still moves the tool on to the end angle.
    Clicks({{70.5, 50}, {78, 50}, {78, 50}, {60, 60}});
    auto* tool = static_cast<CArcTanArcTool*>(Tool());
    EXPECT_EQ(tool->GetStep(), 4);
    EXPECT_NEAR(tool->GetStartAngle(), kPi / 2, 1e-12);
    Clicks({{70, 50}});
    ExpectArc(Last(), 78, 50, 8, kPi / 2, kPi);
}

} // namespace
} // namespace kdwtest
