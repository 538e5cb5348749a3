// The circle tools through the tool manager: clicks, moves and typed values in, circles, undo steps,
// fields and prompts out.
#include "CurveToolFixture.h"
#include "Tools/Draw/CircleTools.h"

namespace kdwtest {
namespace {

// Scripts of clicks, moves and typed values are replayed through the tool manager, and the circle
// that results is compared by centre and radius. The table test covers the commands that give one
// circle per run, while the later tests look at edit bar fields, prompts and the concentric tool,
// which keeps its centre over several circles. A tool has to be started with StartCurve before any
// input, and a lock applies to the value its field holds at that moment.
class CircleToolsTest : public CurveToolFixture {};

// One step of a script. Clicks and moves use x and y, typing uses field and text, and a lock uses
// field alone.
struct Input {
    enum Kind { kClick, kMove, kType, kLock } kind;
    double x = 0, y = 0;
    int field = 0;
    const char* text = "";
};

Input At(double x, double y) { return {Input::kClick, x, y}; }
Input Over(double x, double y) { return {Input::kMove, x, y}; }
Input TypeIn(int field, const char* text) { return {Input::kType, 0, 0, field, text}; }
Input Lock(int field) { return {Input::kLock, 0, 0, field}; }

// A command with its script and the centre and radius of the one circle it must leave.
struct CircleCase {
    const char* name;
    int command;
    std::vector<Input> inputs;
    double cx, cy, r;
};

TEST_F(CircleToolsTest, ClicksAndTypedValuesGiveTheCircles) {
    // The offsets (3, 4) give a distance of 5, which is the radius for centre and point but the
    // diameter for double point. With the angle locked at 0, the click at (47, 54) counts as (47,
    // 50): diameter 3, centre x 48.5. A locked diameter of 4 towards (50, 60) ends at (50, 54), so
    // the centre is (50, 52). In the last case (14, 10) is in line with the first two points, so
    // the circle from the move to (10, 12) stays.
    const CircleCase cases[] = {
        {"centre and point", 32778, {At(50, 50), Over(52, 52), At(53, 54)}, 50, 50, 5},
        {"locked radius", 32778, {TypeIn(0, "2"), Lock(0), At(50, 50), Over(70, 70), At(80, 80)}, 50, 50, 2},
        {"typed circumference", 32778, {At(50, 50), TypeIn(1, "31.41592653589793"), Lock(1), At(90, 90)},
         50, 50, 5},
        {"double point", 32779, {At(10, 10), Over(11, 11), At(13, 14)}, 11.5, 12, 2.5},
        {"double point, angle locked at 0", 32779, {Lock(2), At(50, 50), At(47, 54)}, 48.5, 50, 1.5},
        {"double point, typed diameter locked", 32779, {TypeIn(0, "4"), Lock(0), At(50, 50), At(50, 60)},
         50, 52, 2},
        {"triple point", 32782, {At(10, 10), At(12, 10), Over(11, 11), At(10, 12)}, 11, 11, std::sqrt(2.0)},
        {"triple point, collinear third point keeps the circle", 32782,
         {At(10, 10), At(12, 10), Over(10, 12), At(14, 10)}, 11, 11, std::sqrt(2.0)},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartCurve(c.command);
        for (const Input& in : c.inputs) {
            switch (in.kind) {
            case Input::kClick:
                Click(in.x, in.y);
                break;
            case Input::kMove:
                MoveTo(in.x, in.y);
                break;
            case Input::kType:
                Type(in.field, in.text);
                break;
            case Input::kLock:
                EditBar(kEditBarLocked, in.field);
                break;
            }
        }
        Graphic* circle = Last();
        ExpectCircle(circle, c.cx, c.cy, c.r);
        EXPECT_EQ(GraphicGetFields(circle)->closed, 1);
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        EXPECT_EQ(Tool()->GetStep(), 0);
        // Undo also empties the drawing, so the next case starts without circles.
        manager_->OnUndo();
        EXPECT_TRUE(LiveGraphics().empty()) << "one undo step per circle";
        manager_->StopAllTools();
    }
}

TEST_F(CircleToolsTest, CentreAndPointFieldsAndPrompts) {
    StartCurve(32778);
    EXPECT_EQ(Prompt(), "Define the center point of the arc or circle");
    Click(50, 50);
    auto* tool = static_cast<CCircleCenterPointTool*>(Tool());
    EXPECT_NEAR(ArcGetMajor(tool->GetGraphic()), 1e-4, 1e-12) << "a tiny circle until the pointer moves";
    EXPECT_EQ(Prompt(), "Define a second point on the arc or circle's circumference");
    MoveTo(50, 60);
    // The search is limited to position 0, so this tests only the beginning of the field and
    // leaves the number of decimals open. A radius of 10 gives a circumference of 62.83.
    EXPECT_EQ(shell_.editBar.Text(1050).rfind("10", 0), 0u);
    EXPECT_EQ(shell_.editBar.Text(1052).rfind("62.83", 0), 0u);
    Type(0, "0");
    EXPECT_NEAR(tool->GetRadius(), 10, 1e-12) << "0 is refused";
    Type(0, "-3");
    EXPECT_NEAR(tool->GetRadius(), -3, 1e-12) << "a negative radius is taken as typed";
}

TEST_F(CircleToolsTest, DoublePointFollowsThePointer) {
    StartCurve(32779);
    Click(50, 50);
    MoveTo(53, 54);
    auto* tool = static_cast<CCircle2PointTool*>(Tool());
    // The offset (3, 4) from the first point gives the diameter 5.
    EXPECT_NEAR(tool->GetDiameter(), 5, 1e-12);
    EXPECT_NEAR(tool->GetAngle(), std::atan2(4, 3), 1e-12);
    EXPECT_EQ(shell_.editBar.Text(1052).rfind("15.7", 0), 0u) << "5 pi";
}

TEST_F(CircleToolsTest, ConcentricClicksEnterAndFinish) {
    StartCurve(32777);
    EXPECT_FALSE(manager_->OnUpdateLocalCommand(37034).enabled);
    Click(50, 50);
    // Every click commits a circle around the same centre, and the tool stays at step 1 for the
    // next radius.
    for (double r : {1.0, 2.0, 3.0})
        Click(50 + r, 50);
    EXPECT_EQ(Tool()->GetStep(), 1);
    Type(0, "4");
    EditBar(kEditBarEnter);
    // Finish commits the typed radius 5 as well, so three clicks, one Enter and one Finish make
    // five circles.
    Type(0, "5");
    EditBar(kEditBarFinish);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 5u);
    // The circles come back in the order they were made, so index i has radius i + 1.
    for (size_t i = 0; i < live.size(); ++i)
        ExpectCircle(live[i], 50, 50, static_cast<double>(i + 1));
    EXPECT_EQ(Tool()->GetStep(), 0) << "Finish asks for a new centre";
    EXPECT_EQ(Prompt(), "Define the center point of the circles");
    EXPECT_EQ(UndoCaption(), Caption(32777));
}

} // namespace
} // namespace kdwtest
