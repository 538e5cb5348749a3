// Select by Fence, Zoom Window, Save Named View, Pan to Point, Vector Pan and Relocate Origin: each
// on top of the tool that was running, which is current again when it ends.
#include "SelectFixture.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/ViewTools.h"

namespace kdwtest {
namespace {

// Each test feeds simulated clicks, drags, menu commands or Escape through the tool manager, then
// reads back the viewport's extents, the graphics' selection flags or the current tool. Commands
// are started by numeric id, and mouse positions are given in drawing coordinates, so expected
// windows follow directly from the clicked points. Tests that first start another tool expect that
// same tool back afterwards; those that start none expect a null current tool. The priority test
// leaves the manager out and calls the tools directly.
class ViewToolsTest : public SelectFixture {
protected:
    struct Window {
        double x1, y1, x2, y2;
    };
    // Copies the four bounds into plain numbers, so a Window taken before a command keeps the old
    // values after the view has changed.
    Window ViewWindow() {
        Extents* e = ViewportGetExtents(viewport_);
        return {ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
    }
    void StartLineTool() { manager_->StartTool(CreateDrawTool(32798), 32798); }
};

TEST_F(ViewToolsTest, TheFenceSelectsExactlyWhatLiesInside) {
    Graphic* inside = AddLine(20, 20, 30, 30);
    // Starts inside the fence at (25, 25) and leaves it at x = 50, so its selection depends on the
    // open window setting.
    Graphic* crossing = AddLine(25, 25, 90, 25);
    Graphic* outside = AddLine(80, 80, 90, 90);
    // Selected beforehand to show that the fence replaces the earlier selection rather than adding
    // to it.
    GraphicSetSelected(outside, 1);
    DrawingSetOpenWindow(drawing_, 0);
    StartSelect();
    StartEdit(38174);
    ASSERT_NE(dynamic_cast<CSelectFenceTool*>(manager_->GetCurrentTool()), nullptr);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptId(), 28740);
    manager_->BuildToolLocalMenu();
    EXPECT_TRUE(manager_->GetLocalMenuItems().at(1).disabled) << "Finish needs two points";
    Click(10, 10);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptId(), 28741);
    Click(50, 10);
    Click(50, 50);
    // The last corner arrives as press, release and double click on one spot, the order a real
    // double click gives. It completes a square from 10 to 50 on both axes.
    Mouse(kLeftButtonDown, 10, 50, kKeyLeftButton);
    Mouse(kLeftButtonUp, 10, 50, 0);
    Mouse(kLeftButtonDoubleClick, 10, 50, kKeyLeftButton);
    EXPECT_TRUE(Selected(inside));
    EXPECT_FALSE(Selected(crossing)) << "closed mode: wholly inside only";
    EXPECT_FALSE(Selected(outside)) << "selected before and outside: deselected";
    EXPECT_NE(Select(), nullptr) << "the Select tool below is current again";
}

TEST_F(ViewToolsTest, InOpenWindowModeTheFenceTakesCrossingGraphicsAndEscapeChangesNothing) {
    Graphic* crossing = AddLine(25, 25, 90, 25);
    DrawingSetOpenWindow(drawing_, 1);
    StartEdit(38174);
    // Three corners make a triangle that spans x = 25 to 50 at y = 25. The line therefore starts
    // on its slanted edge and runs out through its right side.
    for (Point2 p : {Point2{10, 10}, Point2{50, 10}, Point2{50, 50}})
        Click(p.x, p.y);
    manager_->BuildToolLocalMenu();
    manager_->OnLocalCommand(37019); // Finish: adds the cursor point and closes
    EXPECT_TRUE(Selected(crossing));
    // Cleared so that the last check can tell whether the cancelled fence selected anything.
    GraphicSetSelected(crossing, 0);
    StartEdit(38174);
    Click(10, 10);
    Click(50, 10);
    manager_->OnCancel();
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    EXPECT_FALSE(Selected(crossing));
}

TEST_F(ViewToolsTest, ZoomWindowByDragOrTwoClicksAndTheToolBelowResumes) {
    StartLineTool();
    // The pointer is kept to check that the very same tool object resumes, not a new one of its
    // kind.
    CTool* line = manager_->GetCurrentTool();
    StartEdit(34107);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptId(), 28684);
    Drag(20, 20, 60, 40);
    Window w = ViewWindow();
    // The bounds are tested one-sidedly because fitting a 40 by 20 window to a viewport of another
    // shape may show more than was dragged.
    EXPECT_LE(w.x1, 20 + 1e-9);
    EXPECT_GE(w.x2, 60 - 1e-9);
    EXPECT_LE(w.y1, 20 + 1e-9);
    EXPECT_GE(w.y2, 40 - 1e-9);
    EXPECT_LT(w.x2 - w.x1, 100) << "zoomed in";
    EXPECT_EQ(manager_->GetCurrentTool(), line);
    // Two clicks give the same.
    StartEdit(34107);
    Extents* e = ViewportGetExtents(viewport_);
    // The first zoom left about 40 by 20 units or more in view, so corners 5 units either side of
    // the centre lie well inside it.
    const double cx = (ExtentsGetX1(e) + ExtentsGetX2(e)) / 2, cy = (ExtentsGetY1(e) + ExtentsGetY2(e)) / 2;
    Click(cx - 5, cy - 5);
    Click(cx + 5, cy + 5);
    w = ViewWindow();
    EXPECT_LT(w.x2 - w.x1, 20);
    EXPECT_EQ(manager_->GetCurrentTool(), line);
}

TEST_F(ViewToolsTest, SaveNamedViewHandsTheWindowToTheMainFrameWhichStoresAndRestoresIt) {
    TableEntryID saved = 0;
    // The handler writes to a local by reference, so it must run before this test returns. An id
    // still 0 afterwards means that no view was stored.
    shell_.onNamedView = [&saved](Drawing* drawing, const Extents* extents) {
        saved = ViewNew(drawing, "Corner", extents);
    };
    StartEdit(34124);
    Drag(10, 60, 40, 90);
    ASSERT_NE(saved, 0);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    Extents* stored = ViewGetExtents(drawing_, saved);
    ASSERT_NE(stored, nullptr);
    // Exact equality holds because the dragged rectangle itself is stored, not the view fitted
    // around it.
    EXPECT_EQ(ExtentsGetX1(stored), 10);
    EXPECT_EQ(ExtentsGetY1(stored), 60);
    EXPECT_EQ(ExtentsGetX2(stored), 40);
    EXPECT_EQ(ExtentsGetY2(stored), 90);
    // Going to the named view shows that window.
    ASSERT_EQ(ViewportSetExtents(viewport_, stored, 3), 1);
    const Window w = ViewWindow();
    EXPECT_LE(w.x1, 10 + 1e-9);
    EXPECT_GE(w.y2, 90 - 1e-9);
}

TEST_F(ViewToolsTest, EscapeWhileDraggingTheRectangleEndsTheTool) {
    const Window before = ViewWindow();
    StartEdit(34107);
    // Press and release on one spot set only the first corner, so the cancel comes while the
    // rectangle is still following the cursor.
    Mouse(kLeftButtonDown, 20, 20, kKeyLeftButton);
    Mouse(kLeftButtonUp, 20, 20, 0);
    MoveTo(50, 50);
    manager_->OnCancel();
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    EXPECT_EQ(ViewWindow().x2, before.x2);
}

TEST_F(ViewToolsTest, PanToPointKeepsTheZoomAndCentresOnThePoint) {
    const Window before = ViewWindow();
    StartLineTool();
    CTool* line = manager_->GetCurrentTool();
    StartEdit(34118);
    Click(70, 30);
    const Window after = ViewWindow();
    EXPECT_NEAR(after.x2 - after.x1, before.x2 - before.x1, 1e-9);
    EXPECT_NEAR(after.y2 - after.y1, before.y2 - before.y1, 1e-9);
    EXPECT_NEAR((after.x1 + after.x2) / 2, 70, 1e-9);
    EXPECT_NEAR((after.y1 + after.y2) / 2, 30, 1e-9);
    EXPECT_EQ(manager_->GetCurrentTool(), line);
}

TEST_F(ViewToolsTest, VectorPanMovesTheBasePointToTheDestination) {
    const Window before = ViewWindow();
    StartEdit(34119);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptId(), 28774);
    Click(40, 40);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptId(), 28775);
    Click(50, 20);
    const Window after = ViewWindow();
    // The window moves against the pan vector: from (40, 40) to (50, 20) is +10, -20, so its lower
    // left corner shifts by -10, +20.
    EXPECT_NEAR(after.x1, before.x1 - 10, 1e-9);
    EXPECT_NEAR(after.y1, before.y1 + 20, 1e-9);
    EXPECT_NEAR(after.x2 - after.x1, before.x2 - before.x1, 1e-9);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    // The destination on the base point leaves the view where it was.
    StartEdit(34119);
    Click(30, 30);
    Click(30, 30);
    EXPECT_NEAR(ViewWindow().x1, after.x1, 1e-9);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
}

TEST_F(ViewToolsTest, RelocateOriginMovesTheOriginToTheSnappedPoint) {
    AddLine(10, 10, 40, 40);
    manager_->OnSnapCommand(36001);
    StartEdit(34120);
    // Half a unit off the line's end on each axis, so the exact 40s below can come only from the
    // snapped point, not from the cursor.
    Click(40.5, 39.5);
    EXPECT_EQ(view_.origin.x, 40);
    EXPECT_EQ(view_.origin.y, 40);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
}

TEST_F(ViewToolsTest, PrioritiesCursorsAndTheOneShotRule) {
    struct Row {
        int id;
        int priority;
        int cursor;
    };
    for (const Row& row : {Row{38174, 2, 1012}, Row{34107, 100, 1116}, Row{34124, 100, 1116},
                           Row{34118, 101, 1114}, Row{34119, 101, 1115}, Row{34120, 99, 1120}}) {
        CTool* tool = CreateEditTool(row.id);
        ASSERT_NE(tool, nullptr) << row.id;
        EXPECT_EQ(tool->GetPriority(), row.priority) << row.id;
        EXPECT_EQ(tool->GetCursorId(), row.cursor) << row.id;
        // The fence tool is left out of the check that a second start finishes the tool.
        if (row.id != 38174) {
            EXPECT_FALSE(tool->Start(drawing_) & kResultFinished) << row.id;
            EXPECT_TRUE(tool->Start(drawing_) & kResultFinished) << "a second start ends it: " << row.id;
        }
        // These tools were never handed to the manager, so the test deletes them itself.
        delete tool;
    }
    // The line tool's id belongs to CreateDrawTool, so the edit factory returns null for it.
    EXPECT_EQ(CreateEditTool(32798), nullptr);
}

TEST_F(ViewToolsTest, EnterAddsAFencePointAndAnEarlyDoubleClickEndsWithoutChange) {
    Graphic* line = AddLine(20, 20, 30, 30);
    GraphicSetSelected(line, 1);
    StartEdit(38174);
    Click(10, 10);
    Mouse(kLeftButtonDoubleClick, 10, 10, kKeyLeftButton);
    EXPECT_EQ(manager_->GetCurrentTool(), nullptr);
    EXPECT_TRUE(Selected(line)) << "no fence yet: the selection stays";
    StartEdit(38174);
    auto* fence = dynamic_cast<CSelectFenceTool*>(manager_->GetCurrentTool());
    ASSERT_NE(fence, nullptr);
    Click(10, 10);
    Click(50, 10);
    // Moves without clicking, so that Enter has a new cursor position to add: two clicks and this
    // point make the three vertices counted below.
    MoveTo(50, 50);
    EditBar(kEditBarEnter);
    EXPECT_EQ(manager_->GetCurrentTool(), fence) << "Enter does not close the fence";
    EXPECT_EQ(GraphicVertexCount(fence->GetFence(), 0, 0xFFFF), 3u);
    manager_->BuildToolLocalMenu();
    EXPECT_FALSE(manager_->GetLocalMenuItems().at(1).disabled);
}

} // namespace
} // namespace kdwtest
