// The Select tool: picks and windows, the frame and its handles, the drags and typed transforms with
// their undo records.
#include <cmath>

#include "SelectFixture.h"
#include "kddb/Matrix.h"

namespace kdwtest {
namespace {

// Exercises selecting and transforming with the Select tool on a 20 by 20 square with its centre
// at (20, 20). A test selects graphics, starts the tool so that it frames them, then drags a
// handle, drags inside the frame or types a value and presses Enter. Each committed transform
// leaves one undo record, whose caption tells which kind of change it was. A transform can put
// another graphic in the square's place, so results are read from the live graphics, while the
// stored pointer serves for the untouched or restored square. Modifier keys stay down until a test
// releases them.
constexpr double kPi = 3.141592653589793;

class SelectToolTest : public SelectFixture {
protected:
    // The base set-up has to run first, because the square is added to the drawing it prepares.
    void SetUp() override {
        SelectFixture::SetUp();
        square_ = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    }
    // The square selected and framed.
    void SelectSquare() {
        // The selection comes before the start, as the tool builds its frame around what is
        // selected at that moment.
        SelectOnly({square_});
        StartSelect();
        ASSERT_TRUE(Select()->HasFrame());
    }
    // The point turned by the angle about (cx, cy).
    static Point2 Turn(Point2 p, double angle, double cx = 20, double cy = 20) {
        // Positive angles turn counter-clockwise with y upwards: (30, 10) turned by 90 degrees
        // about (20, 20) becomes (30, 30).
        const double c = std::cos(angle), s = std::sin(angle);
        return {cx + (p.x - cx) * c - (p.y - cy) * s, cy + (p.x - cx) * s + (p.y - cy) * c};
    }
    void ExpectHandle(int index, Point2 p) {
        const Point2 got = HandleAt(index);
        EXPECT_NEAR(got.x, p.x, 1e-9) << "handle " << index;
        EXPECT_NEAR(got.y, p.y, 1e-9) << "handle " << index;
    }
    // One undo gives back the square exactly, as the same graphic.
    void ExpectOneUndoRestoresTheSquare(const std::string& caption) {
        EXPECT_EQ(UndoCaption(), caption);
        ASSERT_EQ(UndoEngineUndo(drawing_), 1);
        ASSERT_EQ(LiveGraphics().size(), 1u);
        EXPECT_EQ(LiveGraphics()[0], square_);
        // The tolerance is 0, so undo has to give back the stored coordinates; turning or scaling
        // back by calculation could leave rounding errors.
        ExpectVertices(square_, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, 0);
        // An empty caption means no record is left, so the whole transform was a single step.
        EXPECT_EQ(UndoCaption(), "");
    }
    // This points at a graphic of the drawing and is not released here. It is live again after an
    // undo, because undo brings back the same object and not a copy.
    Graphic* square_ = nullptr;
};

TEST_F(SelectToolTest, AClickPicksOneGraphicAndAMissOutsideClearsAndBeeps) {
    Graphic* line = AddLine(50, 50, 80, 50);
    StartSelect();
    EXPECT_FALSE(Select()->HasFrame());
    // The pick is half a unit off the line, so it needs the pick tolerance and not an exact hit.
    Click(60, 50.5);
    EXPECT_TRUE(Selected(line));
    EXPECT_FALSE(Selected(square_));
    EXPECT_TRUE(Select()->HasFrame()) << "the tool restarted around the pick";
    Click(30.5, 20);
    EXPECT_TRUE(Selected(square_));
    EXPECT_FALSE(Selected(line)) << "without Shift a pick replaces the selection";
    const size_t beeps = Beeps();
    Click(70, 90);
    EXPECT_FALSE(Selected(square_));
    EXPECT_FALSE(Select()->HasFrame());
    EXPECT_EQ(Beeps(), beeps + 1);
}

TEST_F(SelectToolTest, AClickOnEmptySpaceInsideTheFrameKeepsTheSelection) {
    SelectSquare();
    const size_t beeps = Beeps();
    // The point is 5 units from the nearest side, so it hits no graphic and only the frame around
    // it makes the click count as inside.
    Click(15, 25);
    EXPECT_TRUE(Selected(square_));
    EXPECT_EQ(Beeps(), beeps);
}

TEST_F(SelectToolTest, WindowsInBothDirectionsTakeWhatLiesWhollyInside) {
    Graphic* inside = AddLine(50, 50, 60, 60);
    Graphic* crossing = AddLine(55, 55, 95, 55);
    // The mode is set explicitly, since it decides whether a graphic that is only partly inside
    // the window is taken.
    DrawingSetOpenWindow(drawing_, 0);
    StartSelect();
    Drag(45, 45, 70, 70); // left to right
    EXPECT_TRUE(Selected(inside));
    EXPECT_FALSE(Selected(crossing));
    EXPECT_FALSE(Selected(square_));
    Drag(5, 70, 40, 5); // right to left and upwards: replaces the selection
    EXPECT_TRUE(Selected(square_));
    EXPECT_FALSE(Selected(inside));
    // Open window mode: crossing is enough.
    manager_->BuildToolLocalMenu();
    manager_->OnLocalCommand(37033);
    EXPECT_TRUE(DrawingGetOpenWindow(drawing_));
    Drag(70, 70, 45, 45);
    EXPECT_TRUE(Selected(inside));
    EXPECT_TRUE(Selected(crossing));
}

TEST_F(SelectToolTest, ShiftTogglesPicksAndWindows) {
    Graphic* a = AddLine(50, 50, 60, 60);
    Graphic* b = AddLine(70, 50, 80, 60);
    DrawingSetOpenWindow(drawing_, 0);
    StartSelect();
    Click(55, 55);
    // Key 16 is Shift. It stays down until the release at the end, so each click and window
    // between the two toggles.
    manager_->OnModifierKey(16, true);
    Click(75, 55);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b));
    Click(55, 55);
    EXPECT_FALSE(Selected(a)) << "Shift takes a selected graphic out";
    EXPECT_TRUE(Selected(b));
    // Before this window a is unselected and b is selected, so one window shows both directions of
    // the toggle.
    Drag(45, 45, 85, 65);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b)) << "the window toggles what lies inside";
    Click(90, 90);
    EXPECT_TRUE(Selected(a)) << "a miss with Shift clears nothing";
    manager_->OnModifierKey(16, false);
}

TEST_F(SelectToolTest, TheFrameAndItsTenHandles) {
    SelectSquare();
    ASSERT_EQ(Select()->HandleCount(), 10);
    // The eight frame handles start at the lower left corner and go round counter-clockwise, with
    // corners at even indexes and side middles at odd ones.
    const Point2 expected[8] = {{10, 10}, {20, 10}, {30, 10}, {30, 20}, {30, 30}, {20, 30}, {10, 30}, {10, 20}};
    for (int i = 0; i < 8; ++i) {
        ExpectHandle(i, expected[i]);
        // The tags are not the indexes: the frame handles have 3 to 10, while 1 and 2 belong to
        // the reference and rotation handles at indexes 8 and 9.
        EXPECT_EQ(Select()->GetHandle(i)->GetTag(), i + 3);
    }
    ExpectHandle(8, {20, 20});
    ExpectHandle(9, {35, 20}); // 20 pixels beyond the right side at 4 pixels a unit
    EXPECT_EQ(Select()->GetHandle(8)->GetTag(), 1);
    EXPECT_EQ(Select()->GetHandle(9)->GetTag(), 2);
    int px = 0, py = 0;
    Device(35, 20, &px, &py);
    EXPECT_EQ(Select()->HitTestHandles(px, py), 9);
    Device(20, 20, &px, &py);
    EXPECT_EQ(Select()->HitTestHandles(px, py), 8);
}

TEST_F(SelectToolTest, AHorizontalLineGetsAFlatFrameOnItsExactY) {
    Graphic* line = AddLine(40, 33.3, 70, 33.3);
    SelectOnly({line});
    StartSelect();
    Graphic* frame = Select()->GetFrame();
    ASSERT_NE(frame, nullptr);
    // The comparison is exact, so the frame must take the line's y unchanged, without padding or a
    // detour through pixels.
    for (const Point2& p : VerticesOf(frame))
        EXPECT_EQ(p.y, 33.3);
}

TEST_F(SelectToolTest, ATypedRotationTurnsTheSelectionAndTheHandlesAsOneRecord) {
    SelectSquare();
    Type(2, "30");
    EditBar(kEditBarEnter);
    const double a = 30 * kPi / 180;
    ExpectVertices(LiveGraphics().at(0), {Turn({10, 10}, a), Turn({30, 10}, a), Turn({30, 30}, a),
                                          Turn({10, 30}, a), Turn({10, 10}, a)});
    // The frame turned with it; the handles sit on its corners and sides.
    ExpectHandle(0, Turn({10, 10}, a));
    ExpectHandle(1, Turn({20, 10}, a));
    ExpectHandle(4, Turn({30, 30}, a));
    ExpectHandle(7, Turn({10, 20}, a));
    // The reference point is the centre of the turn, so it is the handle that stays where it was.
    ExpectHandle(8, {20, 20});
    ExpectHandle(9, Turn({35, 20}, a));
    // The field takes degrees, but the tool keeps the angle of its frame in radians.
    EXPECT_NEAR(Select()->GetBaseAngle(), a, 1e-12);
    ExpectOneUndoRestoresTheSquare("Modify");
}

TEST_F(SelectToolTest, ATypedScaleOfATurnedSelectionActsInItsOwnAxes) {
    SelectSquare();
    Type(2, "30");
    EditBar(kEditBarEnter);
    // The turned corners are saved before the second transform, as they are the input for the
    // expected positions.
    const std::vector<Point2> turned = VerticesOf(LiveGraphics().at(0));
    Type(0, "2");
    EditBar(kEditBarEnter);
    // rot(-base), scale (2, 1), rot(Rotation) about the pivot.
    const double a = 30 * kPi / 180;
    Vertex* pivot = VertexNewEx(20, 20, 0);
    // The z factor is 1, so the expected matrix leaves z alone.
    Vertex* factors = VertexNewEx(2, 1, 1);
    // Each call builds on the matrix before it, so the order is turn back, scale, turn again.
    // Scaling without the first turn would stretch along the drawing's axes and skew the square.
    Matrix* m1 = MatrixRotateZ(nullptr, -a, pivot);
    Matrix* m2 = MatrixScale(m1, factors, pivot);
    Matrix* m3 = MatrixRotateZ(m2, a, pivot);
    const std::vector<Point2> got = VerticesOf(LiveGraphics().at(0));
    ASSERT_EQ(got.size(), turned.size());
    for (size_t i = 0; i < got.size(); ++i) {
        Vertex* v = VertexNewEx(turned[i].x, turned[i].y, 0);
        VertexTransform(v, m3);
        EXPECT_NEAR(got[i].x, v->x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, v->y, 1e-9) << i;
        VertexDispose(&v);
    }
    // Along the turned first side the square is twice as long.
    EXPECT_NEAR(std::hypot(got[1].x - got[0].x, got[1].y - got[0].y), 40, 1e-9);
    EXPECT_NEAR(std::hypot(got[3].x - got[0].x, got[3].y - got[0].y), 20, 1e-9);
    // The calls give three separate matrices, and the test has to dispose of each one, not only
    // the last.
    MatrixDispose(&m1);
    MatrixDispose(&m2);
    MatrixDispose(&m3);
    VertexDispose(&pivot);
    VertexDispose(&factors);
    EXPECT_EQ(UndoCaption(), "Modify");
}

TEST_F(SelectToolTest, DraggingACornerHandleScalesAboutTheOppositeCorner) {
    SelectSquare();
    // The pivot is (10, 10) and the square is 20 wide. The factors are (40 - 10) / 20 = 1.5 and
    // (45 - 10) / 20 = 1.75.
    Drag(30, 30, 40, 45);
    ExpectVertices(LiveGraphics().at(0), {{10, 10}, {40, 10}, {40, 45}, {10, 45}, {10, 10}});
    EXPECT_EQ(Select()->GetXScale(), 1.0) << "the scales go back to 1 after the commit";
    ExpectOneUndoRestoresTheSquare("Scale");
}

TEST_F(SelectToolTest, DraggingACornerAcrossThePivotMirrors) {
    SelectSquare();
    // The x factor is (0 - 10) / 20 = -0.5 and y keeps 1. The vertices keep their order, so the
    // mirrored square runs the other way round.
    Drag(30, 30, 0, 30);
    ExpectVertices(LiveGraphics().at(0), {{10, 10}, {0, 10}, {0, 30}, {10, 30}, {10, 10}});
}

TEST_F(SelectToolTest, ShiftScalesProportionallyFromTheLongerMove) {
    SelectSquare();
    manager_->OnModifierKey(16, true);
    // The pointer moves 20 in x and 5 in y. The larger move gives (50 - 10) / 20 = 2, and that
    // factor is used for both axes.
    Drag(30, 30, 50, 35);
    manager_->OnModifierKey(16, false);
    ExpectVertices(LiveGraphics().at(0), {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}});
}

TEST_F(SelectToolTest, DraggingInsideTheFrameMovesTheSelection) {
    SelectSquare();
    // The press at (15, 25) is inside the frame but away from the handles, so it moves the
    // selection by (10, 10) and does not scale it.
    Drag(15, 25, 25, 35);
    ExpectVertices(LiveGraphics().at(0), {{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}});
    EXPECT_TRUE(Selected(LiveGraphics().at(0)));
    ExpectHandle(8, {30, 30});
    EXPECT_EQ(Modified(), 1);
    ExpectOneUndoRestoresTheSquare("Move");
}

TEST_F(SelectToolTest, DraggingTheRotationHandleTurnsAboutTheReferencePoint) {
    SelectSquare();
    // Only the direction from the reference point counts. It goes from straight right to straight
    // up, which is 90 degrees, although the release is 20 units away and the handle was 15.
    Drag(35, 20, 20, 40);
    const double a = kPi / 2;
    ExpectVertices(LiveGraphics().at(0), {Turn({10, 10}, a), Turn({30, 10}, a), Turn({30, 30}, a),
                                          Turn({10, 30}, a), Turn({10, 10}, a)});
    ExpectOneUndoRestoresTheSquare("Rotate");
}

TEST_F(SelectToolTest, MakeACopyLeavesTheSourceAndSelectsTheCopy) {
    SelectSquare();
    manager_->BuildToolLocalMenu();
    manager_->OnLocalCommand(37002);
    EXPECT_TRUE(Select()->IsMakeCopy());
    // The drag is 40 units to the right, so the copy starts at x = 50 while the source keeps its
    // place.
    Drag(15, 25, 55, 25);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0], square_);
    EXPECT_FALSE(Selected(square_));
    EXPECT_TRUE(Selected(live[1]));
    ExpectVertices(live[1], {{50, 10}, {70, 10}, {70, 30}, {50, 30}, {50, 10}});
    EXPECT_EQ(UndoCaption(), "Copy");
    UndoEngineUndo(drawing_);
    EXPECT_EQ(LiveGraphics().size(), 1u);
}

TEST_F(SelectToolTest, ReadOnlyGraphicsRefuseTheDragWithAMessage) {
    // The lock bit is added to the flags already there, so the square stays an ordinary live
    // graphic that can still be selected.
    prGraphicSetFlags(square_, prGraphicGetFlags(square_) | GF_LOCKED);
    SelectSquare();
    Drag(15, 25, 25, 35);
    ExpectVertices(square_, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, 0);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Failed because selection contains graphics which are read only.");
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(SelectToolTest, ATypedScaleBeyondTheLimitIsRefused) {
    SelectSquare();
    const size_t beeps = Beeps();
    Type(0, "1e20");
    EXPECT_GT(Beeps(), beeps);
    // Enter follows the refused value to show that nothing of it is left to commit.
    EditBar(kEditBarEnter);
    ExpectVertices(square_, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, 0);
    EXPECT_EQ(Select()->GetXScale(), 1.0) << "the scales are reset at rest";
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(SelectToolTest, StepBackAtRestAndFinishingTheToolClearTheSelection) {
    SelectSquare();
    manager_->OnCancel();
    EXPECT_FALSE(Selected(square_));
    EXPECT_FALSE(Select()->HasFrame());
    manager_->StopAllTools();
    // The first cancel has already cleared the selection, so the square is selected again to test
    // that stopping the tool clears it too.
    SelectSquare();
    manager_->StopAllTools();
    EXPECT_FALSE(Selected(square_));
}

TEST_F(SelectToolTest, TheRubberStampAddsUnselectedCopies) {
    SelectSquare();
    manager_->BuildToolLocalMenu();
    manager_->OnLocalCommand(37015);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepStamp);
    // The stamp puts the reference point (20, 20) on the click. This copy is therefore shifted by
    // (40, 40), and the next one by (60, 0) from the source, not from the first copy.
    Click(60, 60);
    Click(80, 20);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_TRUE(Selected(square_));
    EXPECT_FALSE(Selected(live[1]));
    ExpectVertices(live[1], {{50, 50}, {70, 50}, {70, 70}, {50, 70}, {50, 50}});
    ExpectVertices(live[2], {{70, 10}, {90, 10}, {90, 30}, {70, 30}, {70, 10}});
    EXPECT_EQ(UndoCaption(), "Copy");
}

TEST_F(SelectToolTest, PromptsCursorsAndFields) {
    SelectSquare();
    EXPECT_EQ(Select()->GetPromptId(), 28681);
    EXPECT_EQ(Select()->GetCursorId(), kCursorArrow);
    MoveTo(35, 20);
    EXPECT_EQ(Select()->GetCursorId(), 1105) << "over the rotation handle";
    MoveTo(20, 10);
    EXPECT_EQ(Select()->GetCursorId(), 1101);
    std::string text;
    // The return value is the field's id, while the text comes back through the pointer.
    EXPECT_EQ(Select()->FormatField(0, &text), 1006);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(Select()->FormatField(2, &text), 1008);
    EXPECT_EQ(Select()->GetPriority(), 1);
}

TEST_F(SelectToolTest, CtrlOnTheReferenceHandleMovesThePivotForLaterTypedScales) {
    SelectSquare();
    manager_->OnModifierKey(17, true);
    MoveTo(20, 20);
    EXPECT_EQ(Select()->GetCursorId(), 1110);
    // Control is given both as a held modifier key and in the flags of the mouse message, so the
    // two agree.
    Mouse(kLeftButtonDown, 20, 20, kKeyLeftButton | kKeyControl);
    Mouse(kLeftButtonUp, 20, 20, kKeyControl);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRelocate);
    Click(10, 10);
    manager_->OnModifierKey(17, false);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRest);
    ExpectHandle(8, {10, 10});
    ExpectVertices(square_, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, 0); // nothing moved
    Type(0, "2");
    EditBar(kEditBarEnter);
    // About the new pivot the right side goes to 10 + 20 * 2 = 50 and the left side stays. About
    // the old centre the square would run from x = 0 to 40.
    ExpectVertices(LiveGraphics().at(0), {{10, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 10}});
    EXPECT_EQ(UndoCaption(), "Modify");
}

TEST_F(SelectToolTest, ClickingADimensionWhereItMeetsItsLineSelectsTheLine) {
    Graphic* line = AddLine(50, 60, 90, 60);
    Graphic* dimension = AddPolyline({{50, 60}, {50, 70}, {90, 70}, {90, 60}});
    // The two end vertices lie on the ends of the line and are marked as link points; the pick at
    // (50, 60) below falls on one of them.
    GraphicVertexAt(dimension, 0)->flags |= VF_LINK;
    GraphicVertexAt(dimension, 3)->flags |= VF_LINK;
    Link(line, dimension);
    StartSelect();
    Click(50, 60);
    EXPECT_TRUE(Selected(line));
    EXPECT_FALSE(Selected(dimension));
    // Stopping the tool clears the selection, so the second pick starts afresh.
    manager_->StopAllTools();
    StartSelect();
    Click(70, 70);
    EXPECT_TRUE(Selected(dimension)) << "elsewhere the dimension itself";
}

TEST_F(SelectToolTest, DraggingTheReferenceHandleWithTheButtonDownStartsAnOleDrag) {
    SelectSquare();
    Mouse(kLeftButtonDown, 20, 20, kKeyLeftButton);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepPressHandle);
    // The move goes straight to the tool and not through the manager, so the test can read the
    // result code that asks for the drag.
    EXPECT_EQ(Select()->OnMove(22, 22, kKeyLeftButton), kResultDragOut);
    ExpectVertices(square_, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}}, 0);
}

TEST_F(SelectToolTest, ADoubleClickEndsTheRubberStampAndEscapeRestoresADraggedFrame) {
    SelectSquare();
    manager_->BuildToolLocalMenu();
    manager_->OnLocalCommand(37015);
    Mouse(kLeftButtonDoubleClick, 60, 60, kKeyLeftButton);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRest);
    // A handle clicked and released follows the pointer; Escape puts the frame back.
    Click(30, 30);
    MoveTo(45, 45);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepDrag);
    // During a drag a cancel ends only the drag and keeps the selection; at rest the same call
    // clears it.
    manager_->OnCancel();
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRest);
    ExpectVertices(Select()->GetFrame(), {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    EXPECT_TRUE(Selected(square_));
    EXPECT_EQ(LiveGraphics().size(), 1u);
}

TEST_F(SelectToolTest, TheAutomationPressesAHandleByItsIndex) {
    SelectSquare();
    // The valid indexes are 0 to 9, so 10 is one past the end: the call is answered as handled and
    // the tool stays at rest.
    EXPECT_EQ(Select()->PressHandle(10), kResultHandled);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRest);
    // The result is masked, as it may carry other bits besides the committed point.
    EXPECT_EQ(Select()->PressHandle(4) & kResultPointCommitted, kResultPointCommitted);
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepPressHandle);
    EXPECT_EQ(Select()->GetPivot()->x, 10) << "the opposite corner of V3";
}

// Three lines: a window around two, the corner handle scales them, a typed rotation of 30 turns
// them, they become a group; each step undoes on its own.
TEST_F(SelectToolTest, SelectScaleTurnGroupAndUndoEachStep) {
    manager_->StopAllTools();
    // The square is taken out of the live graphics, so the counts and indexes below refer to the
    // three lines only.
    GraphicSetNormal(square_, 0);
    Graphic* a = AddLine(10, 10, 30, 10);
    Graphic* b = AddLine(10, 20, 30, 30);
    Graphic* c = AddLine(60, 60, 80, 60);
    DrawingSetOpenWindow(drawing_, 0);
    StartSelect();
    Drag(40, 35, 5, 5);
    EXPECT_TRUE(Selected(a) && Selected(b));
    EXPECT_FALSE(Selected(c));
    Drag(30, 30, 50, 50); // corner V3 from (30, 30): scale about (10, 10)
    Type(2, "30");
    EditBar(kEditBarEnter);
    // With false the command is only offered, to learn whether the tool would take it; the call
    // with true carries it out.
    ASSERT_EQ(manager_->OfferCommand(38050, false), kResultHandled);
    manager_->OfferCommand(38050, true);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(GraphicCount(live[0], 0, GF_NORMAL), 2u);
    // The captions are listed newest first, since each undo uncovers the record before it.
    for (const char* caption : {"Create Group", "Modify", "Scale"}) {
        EXPECT_EQ(UndoCaption(), caption);
        ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    }
    live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    // The pointers are compared, so the undone steps must bring back the original lines and not
    // equal copies.
    EXPECT_EQ(live[0], a);
    EXPECT_EQ(live[1], b);
    ExpectVertices(b, {{10, 20}, {30, 30}}, 0);
}

TEST_F(SelectToolTest, TheLocalMenuFollowsTheSelection) {
    StartSelect();
    manager_->BuildToolLocalMenu();
    std::vector<LocalMenuItem> items = manager_->GetLocalMenuItems();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].text, "Node edit");
    EXPECT_TRUE(items[1].disabled);
    EXPECT_TRUE(items[3].disabled) << "Rubber Stamp without a selection";
    EXPECT_TRUE(items[4].disabled) << "Properties without a selection";
    EXPECT_EQ(items[5].text, "Open Window mode");
    manager_->StopAllTools();
    SelectSquare();
    manager_->BuildToolLocalMenu();
    items = manager_->GetLocalMenuItems();
    EXPECT_FALSE(items[1].disabled) << "one graphic with vertices";
    EXPECT_FALSE(items[4].disabled);
    manager_->OnLocalCommand(38008);
    ASSERT_FALSE(shell_.commands.empty());
    // The tool does not handle this command itself but passes it on to the shell, where the test
    // finds it recorded.
    EXPECT_EQ(shell_.commands.back(), 38008u) << "the view's Properties runs";
    manager_->OnLocalCommand(37001);
    EXPECT_EQ(shell_.commands.back(), 34117u) << "Node edit starts Reshape";
}

TEST_F(SelectToolTest, EnterEndsAHandleDragWhereTheGhostStands) {
    SelectSquare();
    Click(30, 30); // a corner clicked and released follows the pointer
    MoveTo(40, 40);
    // No second click is needed: Enter takes the last pointer position, so the factor is (40 - 10)
    // / 20 = 1.5 on both axes.
    EditBar(kEditBarEnter);
    ExpectVertices(LiveGraphics().at(0), {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}});
    EXPECT_EQ(UndoCaption(), "Scale");
    EXPECT_EQ(Select()->GetStep(), CSelectTool::kStepRest);
}

} // namespace
} // namespace kdwtest
