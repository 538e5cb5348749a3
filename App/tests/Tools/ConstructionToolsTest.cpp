// The construction tools through the tool manager: endless lines across the view, construction
// circles on the "$CONSTRUCTION" layer, Delete Construction, and the return to the tool below.
#include "CurveToolFixture.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "Tools/Draw/ConstructionTools.h"

namespace kdwtest {
namespace {

// Construction lines and circles are drawn through the tool manager and checked for their geometry
// and for the layer, pen and flag that mark them as construction. The lines are cut at the edges
// of the view, which runs from 0 to 100 in both directions in these tests. Further tests cover how
// a construction tool sits above a drawing tool and gives control back to it, and how Delete
// Construction tells construction graphics from ordinary ones.
class ConstructionToolsTest : public CurveToolFixture {
protected:
    // The layer is looked up by name on each call, so this holds only after a tool has created it.
    // A failed ASSERT leaves this helper but not the test that called it.
    void ExpectConstruction(Graphic* graphic) {
        ASSERT_NE(graphic, nullptr);
        EXPECT_TRUE(prGraphicGetFlags(graphic) & GF_UNLIMITED);
        const TableEntryID layer = LayerGetID(drawing_, "$CONSTRUCTION");
        ASSERT_NE(layer, 0u);
        EXPECT_EQ(GraphicGetLayer(graphic), layer);
        EXPECT_EQ(GraphicGetPenStyle(graphic), 0xFFFE) << "the layer's line style";
        EXPECT_EQ(GraphicGetPenColor(graphic), static_cast<uint32_t>(-3)) << "the layer's colour";
        EXPECT_NE(LineStyleGetID(LineStyleGetHandle(drawing_), "$CONSTRUCTION"), 0u);
    }
    // The order of the ends matters: in these tests the left or lower end comes first.
    void ExpectLine(Graphic* line, Point2 a, Point2 b) {
        const std::vector<Point2> v = VerticesOf(line);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[0].x, a.x, 1e-9);
        EXPECT_NEAR(v[0].y, a.y, 1e-9);
        EXPECT_NEAR(v[1].x, b.x, 1e-9);
        EXPECT_NEAR(v[1].y, b.y, 1e-9);
    }
};

TEST_F(ConstructionToolsTest, ALockedSlantSpansTheViewAtTheFirstClick) {
    // The layer does not exist in a new drawing; the tool brings it in.
    EXPECT_EQ(LayerGetID(drawing_, "$CONSTRUCTION"), 0u);
    StartCurve(32826);
    Type(0, "45");
    EditBar(kEditBarLocked, 0);
    EXPECT_EQ(Prompt(), "Define the first point of the construction line");
    Click(50, 40);
    auto* tool = static_cast<CConstructionLineTool*>(Tool());
    // At 45 degrees through (50, 40) the line is y = x - 10, which gives y = -10 at x = 0 and y =
    // 90 at x = 100.
    ExpectLine(tool->GetGraphic(), {0, -10}, {100, 90});
    EXPECT_EQ(Prompt(), "Define the second point of the construction line");
    // With the angle locked, neither the pointer nor the second click can turn the line; the click
    // only commits it.
    MoveTo(10, 80);
    ExpectLine(tool->GetGraphic(), {0, -10}, {100, 90});
    Click(10, 80);
    ExpectLine(Last(), {0, -10}, {100, 90});
    ExpectConstruction(Last());
    EXPECT_EQ(UndoCaption(), "Constr Line");
}

TEST_F(ConstructionToolsTest, TheLinesFollowThePointer) {
    StartCurve(32826);
    Click(50, 50);
    // The pointer straight above the first point makes the line vertical, so it runs over the full
    // height of the view.
    MoveTo(50, 60);
    Click(50, 60);
    ExpectLine(Last(), {50, 0}, {50, 100});
    manager_->StopAllTools();
    StartCurve(32828);
    EXPECT_EQ(Prompt(), "Define the position of the vertical construction line");
    MoveTo(30, 20);
    Click(30, 20);
    ExpectLine(Last(), {30, 0}, {30, 100});
    ExpectConstruction(Last());
    MoveTo(35, 20);
    Click(35, 20);
    // The slanted line from the first tool plus two vertical ones.
    EXPECT_EQ(LiveGraphics().size(), 3u) << "one line per click";
    manager_->StopAllTools();
    StartCurve(32827);
    EXPECT_EQ(Prompt(), "Define the position of the horizontal construction line");
    MoveTo(30, 20);
    Click(30, 20);
    ExpectLine(Last(), {0, 20}, {100, 20});
    EXPECT_EQ(UndoCaption(), "H Constr Line");
}

// The clicks that define the circle, then the expected centre and radius.
struct CircleCase {
    const char* name;
    int command;
    std::vector<Point2> clicks;
    double cx, cy, r;
};

TEST_F(ConstructionToolsTest, ConstructionCircles) {
    const CircleCase cases[] = {
        {"centre and radius", 33038, {{50, 50}, {53, 54}}, 50, 50, 5},
        {"diameter points", 33039, {{10, 10}, {13, 14}}, 11.5, 12, 2.5},
        {"three points", 33040, {{10, 10}, {12, 10}, {10, 12}}, 11, 11, std::sqrt(2.0)},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartCurve(c.command);
        Click(c.clicks[0].x, c.clicks[0].y);
        // After the first click the preview is a circle of radius 0.001, which takes its real size
        // from the moves that follow.
        EXPECT_NEAR(ArcGetMajor(static_cast<CGraphicTool*>(Tool())->GetGraphic()), 0.001, 1e-12);
        for (size_t i = 1; i < c.clicks.size(); ++i) {
            MoveTo(c.clicks[i].x, c.clicks[i].y);
            Click(c.clicks[i].x, c.clicks[i].y);
        }
        ExpectCircle(Last(), c.cx, c.cy, c.r);
        ExpectConstruction(Last());
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        EXPECT_EQ(Tool()->GetPriority(), 20);
        manager_->StopAllTools();
    }
}

TEST_F(ConstructionToolsTest, PushedOverSingleLineItReturnsOnFinishAndStepBack) {
    StartCommand(32798);
    CTool* line = Tool();
    StartCurve(32826);
    ASSERT_EQ(Tool()->GetToolBelow(), line);
    Click(50, 50);
    MoveTo(60, 60);
    // The step back does not rewind the same object: a new construction tool at step 0 takes its
    // place, still above Single Line.
    manager_->OnCancel(); // One Step Back at step 1: a new line
    EXPECT_EQ(Tool()->GetStep(), 0);
    EXPECT_NE(Tool(), line);
    // With no step left to take back, cancelling uncovers the very tool object that was running
    // before.
    manager_->OnCancel(); // at the first step: back to Single Line
    EXPECT_EQ(Tool(), line);
    StartCurve(32828);
    ASSERT_EQ(Tool()->GetToolBelow(), line);
    ASSERT_FALSE(manager_->GetLocalMenuItems().empty());
    EXPECT_EQ(manager_->GetLocalMenuItems().back().text, "Finish");
    // Finish does the same as the last cancel above, in this case before any line is placed.
    manager_->OnLocalCommand(37010);
    EXPECT_EQ(Tool(), line) << "Finish returns to the tool below";
    EXPECT_EQ(manager_->OfferCommand(38008, false) & kResultCommandDisabled, 0) << "the line tool is back";
}

TEST_F(ConstructionToolsTest, DeleteConstructionAndUndo) {
    StartCurve(32828);
    MoveTo(30, 20);
    Click(30, 20);
    Graphic* construction = Last();
    manager_->StopAllTools();
    // The ordinary line is at x = 31, one unit beside the construction line at x = 30, so a click
    // can be near both.
    Graphic* ordinary = AddLine(31, 0, 31, 100);
    StartCurve(34125);
    EXPECT_EQ(Prompt(), "Click on the construction lines or circle to delete");
    size_t beeps = Beeps();
    // This point is 0.5 from the ordinary line and 1.5 from the construction line. The tool beeps
    // and does not fall back to the construction line.
    Click(31.5, 50); // the ordinary line is nearer
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_TRUE(prGraphicGetFlags(construction) & GF_NORMAL);
    Click(29.5, 50);
    // Deleting clears GF_NORMAL but keeps the graphic, which is why the pointer can still be read
    // here and Undo can set the flag again.
    EXPECT_FALSE(prGraphicGetFlags(construction) & GF_NORMAL);
    EXPECT_TRUE(prGraphicGetFlags(ordinary) & GF_NORMAL);
    EXPECT_EQ(UndoCaption(), "Delete Construction");
    EXPECT_EQ(Tool()->GetCommandId(), 34125) << "the tool stays for the next click";
    manager_->OnUndo();
    EXPECT_TRUE(prGraphicGetFlags(construction) & GF_NORMAL) << "Undo brings the line back";
}

TEST_F(ConstructionToolsTest, DeleteConstructionWithoutTheLayerDeletesNothing) {
    Graphic* ordinary = AddLine(30, 0, 30, 100);
    // The case depends on the layer being absent, so the test stops here if it exists.
    ASSERT_EQ(LayerGetID(drawing_, "$CONSTRUCTION"), 0u);
    StartCurve(34125);
    const size_t beeps = Beeps();
    // The click is only 0.5 from the line, yet without the layer nothing counts as construction.
    Click(30.5, 50);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_TRUE(prGraphicGetFlags(ordinary) & GF_NORMAL);
}

} // namespace
} // namespace kdwtest
