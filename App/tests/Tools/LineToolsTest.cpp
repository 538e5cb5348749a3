// The line tools through the tool manager: world points in, graphics, undo steps, fields and
// prompts out.
#include "ToolManagerFixture.h"
#include "Tools/Core/ToolStrings.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "kddb/Undo.h"

namespace kdwtest {
namespace {

// Runs the line, multiline, parallel and perpendicular tools through the tool manager and checks
// what they leave in the drawing, the edit bar, the preview and the undo list. A test starts a
// command by number, sends clicks, moves and edit bar events in world units, and then reads the
// live graphics or the current tool. The manager holds the running tool, so the casts to a tool
// class rely on the command just started. Locked fields, snapping and menu options change how a
// pointer position becomes a point.
constexpr double kPi = 3.141592653589793;

class LineToolsTest : public ToolManagerFixture {};

TEST_F(LineToolsTest, TwoClicksMakeOneLineAndOneUndoStep) {
    StartCommand(32798);
    Click(10, 20);
    MoveTo(25, 30);
    // From (10, 20) to (25, 30) the length is sqrt(225 + 100) = 18.03. The rfind at position 0
    // tests only the beginning of the text, so further digits do not matter.
    EXPECT_EQ(shell_.editBar.Text(1001).rfind("18.03", 0), 0u) << "the length follows the pointer";
    Click(30, 40);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(GraphicGetFields(live[0])->kind, GK_GROUP);
    ExpectVertices(live[0], {{10, 20}, {30, 40}});
    EXPECT_EQ(UndoCaption(), Caption(32798));
    EXPECT_EQ(manager_->GetCurrentTool()->GetLastGraphic(), live[0]);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    manager_->OnUndo();
    EXPECT_TRUE(LiveGraphics().empty());
}

// Both fields are locked before the first click, so the end is known as soon as the start is: 10
// units at 90 degrees from (20, 20) is (20, 30). The second click at (70, 70) merely commits.
TEST_F(LineToolsTest, LockedLengthAndAngleFixTheEndAtTheFirstClick) {
    StartCommand(32798);
    Type(0, "10");
    Type(1, "90");
    EditBar(kEditBarLocked, 0);
    EditBar(kEditBarLocked, 1);
    Click(20, 20);
    auto* line = static_cast<CLineTool*>(manager_->GetCurrentTool());
    EXPECT_NEAR(line->GetLength(), 10, 1e-12);
    Click(70, 70);
    ExpectVertices(LiveGraphics().at(0), {{20, 20}, {20, 30}});
}

// The pointer is projected onto the ray at angle 0 from (20, 20). At (25, 23) the offset (5, 3)
// gives the length 5; at (15, 23) the projection would be -5 and is held at 0.
TEST_F(LineToolsTest, ALockedAngleProjectsThePointer) {
    StartCommand(32798);
    EditBar(kEditBarLocked, 1); // the angle, 0
    Click(20, 20);
    auto* line = static_cast<CLineTool*>(manager_->GetCurrentTool());
    MoveTo(25, 23);
    EXPECT_NEAR(line->GetLength(), 5, 1e-12);
    MoveTo(15, 23);
    EXPECT_NEAR(line->GetLength(), 0, 1e-12);
    EXPECT_EQ(shell_.editBar.Text(1002), "0") << "a locked field is never refreshed";
    EXPECT_NE(shell_.editBar.Text(1001), "0");
}

TEST_F(LineToolsTest, TheRubberBandIsAnXorPreview) {
    StartCommand(32798);
    Click(10, 10);
    MoveTo(60, 40);
    // Takes a separate copy of the pixels, because the tool goes on drawing into image_.
    const QImage shown = image_.copy();
    manager_->GetCurrentTool()->HidePreview();
    EXPECT_NE(image_, shown);
    manager_->GetCurrentTool()->ShowPreview();
    EXPECT_EQ(image_, shown) << "drawing twice in XOR erases exactly";
    // Finish commits the line to the pointer's last position without a second click. Only the one
    // bit is tested, as the result may carry others; the second Finish finds no pending line.
    EXPECT_EQ(manager_->GetCurrentTool()->OnFinish() & kResultPointCommitted, kResultPointCommitted);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->OnFinish(), kResultHandled) << "nothing to commit";
}

// The first click is about 1.1 units from (40, 10), inside the aperture, and takes that end
// exactly. The refused click beeps and leaves the tool waiting, so the next accepted one, near
// (10, 10), still becomes the second point.
TEST_F(LineToolsTest, SnapToEndPointsWithinTheAperture) {
    AddLine(10, 10, 40, 10);
    manager_->OnSnapCommand(36001);
    StartCommand(32798);
    Click(40.5, 11); // 10 pixels = 2.5 units
    Click(60, 12);   // nothing near: refused
    EXPECT_EQ(Beeps(), 1u);
    Click(11, 9.5);
    ASSERT_EQ(LiveGraphics().size(), 2u);
    ExpectVertices(LiveGraphics()[1], {{40, 10}, {10, 10}});
}

TEST_F(LineToolsTest, AFourClickMultilineIsOnePolylineAndOneStep) {
    StartCommand(32802);
    for (Point2 p : {Point2{10, 10}, Point2{40, 10}, Point2{40, 40}, Point2{10, 40}})
        Click(p.x, p.y);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    ExpectVertices(live[0], {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    EXPECT_EQ(UndoCaption(), Caption(32802));
    EXPECT_EQ(manager_->OnUpdateUndo().text.rfind("&Undo " + Caption(32802), 0), 0u);
    // The polyline grows inside one undo step, however many points are clicked.
    EXPECT_EQ(UndoSteps(), 1);
    // One Step Back takes the fourth point away.
    const std::vector<LocalMenuItem>& items = manager_->GetLocalMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].text, "One Step Back");
    EXPECT_FALSE(items[3].disabled);
    manager_->OnLocalCommand(37020);
    // The graphic itself stays the same while its last point goes, so the pointer fetched earlier
    // can still be read.
    ExpectVertices(live[0], {{10, 10}, {40, 10}, {40, 40}});
    // Cancel removes the whole multiline and its step.
    manager_->OnCancel();
    // With no other step on top, Cancel takes the multiline's own step away rather than recording
    // a deletion.
    EXPECT_TRUE(LiveGraphics().empty());
    EXPECT_EQ(UndoSteps(), 0);
}

// Cancel can withdraw the multiline's step only while it is the newest. With another step above,
// it has to delete the polyline as a new step, which leaves three steps and the construction line
// untouched.
TEST_F(LineToolsTest, OneStepBackAfterAStepOnTopKeepsThatStep) {
    StartCommand(32802);
    Click(10, 10);
    Click(40, 10);
    Click(40, 40);
    Graphic* polyline = LiveGraphics().at(0);
    // A construction tool run on top commits a step of its own.
    Graphic* construction = AddLine(0, 50, 100, 50);
    // Records the step by hand under command 32826, standing in for the tool that would have
    // committed it.
    AddGraphicUndoStep(drawing_, construction, 32826, 1);
    manager_->OnCancel();
    // The graphic is only marked as not live, since the undo records still refer to it, so reading
    // its flags here is valid.
    EXPECT_FALSE(prGraphicGetFlags(polyline) & GF_NORMAL) << "deleted, kept for its records";
    EXPECT_TRUE(prGraphicGetFlags(construction) & GF_NORMAL);
    EXPECT_EQ(UndoSteps(), 3) << "the polyline, the construction line, the delete";
    UndoEngineUndo(drawing_);
    EXPECT_TRUE(prGraphicGetFlags(polyline) & GF_NORMAL) << "the delete is undone like any other";
}

TEST_F(LineToolsTest, UndoUnderAToolOnTopRestartsTheMultilineBelow) {
    StartCommand(32802);
    Click(10, 10);
    Click(40, 10);
    Click(40, 40);
    auto* multiline = static_cast<CMultilineTool*>(manager_->GetCurrentTool());
    ASSERT_NE(multiline->GetPolyline(), nullptr);
    // A zoom-like tool of priority 100 runs on top; Undo then takes the polyline's step away.
    struct Zoom : CPerpendicularLineTool {
        // The priority makes the manager put this tool on top of the multiline instead of
        // replacing it, as the check of GetToolBelow confirms.
        int GetPriority() override { return 100; }
    };
    manager_->StartTool(new Zoom, 38000);
    ASSERT_EQ(manager_->GetCurrentTool()->GetToolBelow(), multiline);
    // The undo arrives while another tool is current, yet the multiline below must drop its
    // pointer to the polyline and return to step 0; otherwise its next click would extend a
    // graphic that is no longer live.
    manager_->OnUndo();
    EXPECT_EQ(multiline->GetPolyline(), nullptr) << "the multiline below forgot the undone polyline";
    EXPECT_EQ(multiline->GetStep(), 0);
    EXPECT_TRUE(LiveGraphics().empty());
}

TEST_F(LineToolsTest, DoubleClickOnTheStartClosesTheMultiline) {
    StartCommand(32802);
    Click(10, 10);
    Click(40, 10);
    Click(40, 40);
    // Spelled out as press, release and double click on the first point. The closed flag is set on
    // the polyline and the tool is ready for a new one.
    Mouse(kLeftButtonDown, 10, 10, kKeyLeftButton);
    Mouse(kLeftButtonUp, 10, 10, 0);
    Mouse(kLeftButtonDoubleClick, 10, 10, kKeyLeftButton);
    Graphic* polyline = LiveGraphics().at(0);
    EXPECT_EQ(GraphicGetFields(polyline)->closed, 1);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
}

TEST_F(LineToolsTest, EnterAddsAPointAndCtrlFEndsTheMultiline) {
    StartCommand(32802);
    Click(10, 10);
    MoveTo(30, 10);
    // Enter uses the pointer's position as if it had been clicked, so the polyline already exists
    // after one click and one Enter.
    EditBar(kEditBarEnter);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    ExpectVertices(LiveGraphics()[0], {{10, 10}, {30, 10}});
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 2);
    MoveTo(30, 30);
    // Finish also takes in the pending position (30, 30); it does not stop at the last confirmed
    // point.
    EditBar(kEditBarFinish);
    ExpectVertices(LiveGraphics()[0], {{10, 10}, {30, 10}, {30, 30}});
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
}

// The typed distance 5 is locked, so the pointer only chooses the side: above the line at y = 50
// the copy lies at 55, below it at 45. The length of 40 comes from the picked line.
TEST_F(LineToolsTest, ParallelWithALockedDistanceMirrorsAcrossTheLine) {
    AddLine(20, 50, 60, 50);
    StartCommand(32805);
    Type(1, "5");
    EditBar(kEditBarLocked, 1);
    Click(30, 51);
    auto* tool = static_cast<CParallelLineTool*>(manager_->GetCurrentTool());
    ASSERT_EQ(tool->GetStep(), 1);
    EXPECT_NEAR(tool->GetLength(), 40, 1e-9) << "keep length";
    MoveTo(35, 58);
    // The same preview graphic is changed in place by later moves, which is why it is fetched
    // once.
    Graphic* preview = tool->GetGraphic();
    EXPECT_NEAR(VerticesOf(preview)[0].y, 55, 1e-9);
    MoveTo(35, 42);
    EXPECT_NEAR(VerticesOf(preview)[0].y, 45, 1e-9);
    EXPECT_NEAR(VerticesOf(preview)[1].y, 45, 1e-9);
    Click(35, 42);
    ASSERT_EQ(LiveGraphics().size(), 2u);
    ExpectVertices(LiveGraphics()[1], {{20, 45}, {60, 45}});
    EXPECT_EQ(UndoCaption(), Caption(32805));
}

TEST_F(LineToolsTest, ParallelMissAndKeepLengthQuestion) {
    AddLine(20, 50, 60, 50);
    StartCommand(32805);
    Click(80, 80);
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    Click(30, 51.5);
    auto* tool = static_cast<CParallelLineTool*>(manager_->GetCurrentTool());
    ASSERT_TRUE(tool->KeepsLength());
    // The answer must be queued before typing, because the question comes up while the typed
    // length is being handled. No leaves the length at 40; Yes takes the 12 and clears the option.
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdNo);
    Type(0, "12");
    EXPECT_NEAR(tool->GetLength(), 40, 1e-9) << "No keeps the length";
    EXPECT_EQ(Messages().back(), "You have Keep Length checked. Do you want to uncheck it?");
    platform::DefaultHeadlessHost().QueueAnswer(platform::kIdYes);
    Type(0, "12");
    EXPECT_NEAR(tool->GetLength(), 12, 1e-9);
    EXPECT_FALSE(tool->KeepsLength());
    EXPECT_FALSE(manager_->OnUpdateLocalCommand(37043).checked);
}

// The foot of the perpendicular follows the pointer along the line: the pointer at (45, 60) gives
// (45, 50). Once limited to the segment, a pointer at (80, 40) would put the foot at x = 80, so it
// is held at the end (60, 50) and the height 40 is kept.
TEST_F(LineToolsTest, PerpendicularLimitedToTheSegment) {
    AddLine(20, 50, 60, 50);
    StartCommand(32800);
    Click(40, 51);
    auto* tool = static_cast<CPerpendicularLineTool*>(manager_->GetCurrentTool());
    ASSERT_EQ(tool->GetStep(), 1);
    MoveTo(45, 60);
    ExpectVertices(tool->GetGraphic(), {{45, 50}, {45, 60}});
    Click(45, 60);
    EXPECT_EQ(UndoCaption(), Caption(32800));
    manager_->OnLocalCommand(37000);
    EXPECT_TRUE(tool->LimitsToSegment());
    EXPECT_TRUE(manager_->OnUpdateLocalCommand(37000).checked);
    Click(59, 51);
    MoveTo(80, 40);
    ExpectVertices(tool->GetGraphic(), {{60, 50}, {60, 40}});
    Click(80, 40);
    ExpectVertices(LiveGraphics().back(), {{60, 50}, {60, 40}});
}

TEST_F(LineToolsTest, AReadOnlyCurrentLayerIsReported) {
    StartCommand(32798);
    const TableEntryID locked = LayerNew(drawing_, "Locked", 1, 0, 1, 0, 0, 0);
    auto* tool = static_cast<CLineTool*>(manager_->GetCurrentTool());
    GraphicSetLayer(tool->GetGraphic(), static_cast<uint16_t>(locked));
    VariableChangeNotice notice{};
    notice.variableId = 20669;
    // The reaction re-applies the drawing's style tree first; the layer then is the drawing's
    // current one, so make that the read-only layer too.
    LayerSetReadOnly(drawing_, LayerGetID(drawing_, "0"), 1);
    // The notice is handed straight to the tool, so the test depends on the tool's reaction alone.
    // It shows the message and sends a command to the shell.
    tool->OnVariableChanged(0, &notice);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "You cannot add entities to a Layer which is not Editable.");
    EXPECT_EQ(shell_.commands.back(), 39246u);
}

} // namespace
} // namespace kdwtest
