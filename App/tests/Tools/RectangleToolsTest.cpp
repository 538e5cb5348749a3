// The rectangle tools through the tool manager: corners and sizes in, closed five-vertex boxes, one
// undo step each, fields and prompts out; the double-line rectangles as double-line entities.
#include "DrawToolsFixture.h"

namespace kdwtest {
namespace {

// Draws boxes through the rectangle commands and checks the vertices that reach the drawing.
// Clicks give the corners, or a base side and then a height, while the edit bar fields can type or
// lock the sizes. For the plain rectangle field 0 is size A and field 1 is size B; for the rotated
// one field 1 is the angle of the base and field 2 is size B. Checks before the last click read
// the tool's own graphic, and checks after it read the live graphics of the drawing.
constexpr double kPi = 3.141592653589793;

class RectangleToolsTest : public DrawToolsFixture {
protected:
    // A wrong count is reported but does not stop the test; an empty drawing gives null, otherwise
    // the first graphic is returned.
    Graphic* OnlyGraphic() {
        const std::vector<Graphic*> live = LiveGraphics();
        EXPECT_EQ(live.size(), 1u);
        return live.empty() ? nullptr : live[0];
    }
};

// The first corner is (20, 20) in each case. From there b runs along x, c is the clicked corner
// and d lies above or below the first corner, so the winding direction changes with the quadrant.
struct CornerCase {
    Point2 second;
    Point2 b, c, d;
};

TEST_F(RectangleToolsTest, TwoCornersGiveAClosedBoxInThePointersQuadrant) {
    const CornerCase cases[] = {
        {{30, 25}, {30, 20}, {30, 25}, {20, 25}},
        {{10, 25}, {10, 20}, {10, 25}, {20, 25}},
        {{10, 12}, {10, 20}, {10, 12}, {20, 12}},
        {{35, 5}, {35, 20}, {35, 5}, {20, 5}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second.x << "," << c.second.y);
        // Boxes from earlier cases stay in the drawing, so each case checks for one more graphic
        // and takes the last.
        const size_t before = LiveGraphics().size();
        Start(32806);
        EXPECT_EQ(Prompt(), "Define the first corner of the box");
        Click(20, 20);
        EXPECT_EQ(Prompt(), "Define the second corner of the box");
        MoveTo(c.second.x, c.second.y);
        EXPECT_NE(shell_.editBar.Text(1012), "0") << "size A follows the pointer";
        Click(c.second.x, c.second.y);
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        Graphic* box = LiveGraphics().back();
        ExpectVertices(box, {{20, 20}, c.b, c.c, c.d, {20, 20}});
        EXPECT_EQ(GraphicGetFields(box)->closed, 1);
        EXPECT_EQ(GraphicGetFields(box)->regenMethod, 0);
        EXPECT_EQ(UndoCaption(), "Rectangle");
        EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0) << "the tool starts the next box";
    }
}

TEST_F(RectangleToolsTest, LockedSizesFlipIntoThePointersQuadrant) {
    Start(32806);
    Type(0, "10");
    Type(1, "5");
    EditBar(kEditBarLocked, 0);
    EditBar(kEditBarLocked, 1);
    Click(20, 20);
    auto* tool = Current<CRectangleTool>();
    ASSERT_NE(tool, nullptr);
    // The pointer is left of and below (20, 20), so both locked sizes are subtracted: 20 - 10 = 10
    // and 20 - 5 = 15.
    MoveTo(5, 8);
    ExpectVertices(tool->GetGraphic(), {{20, 20}, {10, 20}, {10, 15}, {20, 15}, {20, 20}});
    MoveTo(20, 30); // on the vertical through the first corner: the positive side
    ExpectVertices(tool->GetGraphic(), {{20, 20}, {30, 20}, {30, 25}, {20, 25}, {20, 20}});
    EXPECT_DOUBLE_EQ(tool->GetSizeA(), 10);
    EXPECT_DOUBLE_EQ(tool->GetSizeB(), 5);
    // With both sizes locked the click only chooses the quadrant, so a click at (90, 90) still
    // gives a box of 10 by 5.
    Click(90, 90);
    ExpectVertices(OnlyGraphic(), {{20, 20}, {30, 20}, {30, 25}, {20, 25}, {20, 20}});
}

TEST_F(RectangleToolsTest, ATypedSizeResizesTheBoxAtOnce) {
    Start(32806);
    Click(20, 20);
    MoveTo(10, 30);
    // The pointer at (10, 30) had set the box to the left and upwards. The typed size keeps that
    // side, so the edge moves to 20 - 4 = 16 while size B stays 10.
    Type(0, "4");
    auto* tool = Current<CRectangleTool>();
    ExpectVertices(tool->GetGraphic(), {{20, 20}, {16, 20}, {16, 30}, {20, 30}, {20, 20}});
    // Ctrl+F commits the box as it is.
    EditBar(kEditBarFinish);
    ExpectVertices(OnlyGraphic(), {{20, 20}, {16, 20}, {16, 30}, {20, 30}, {20, 20}});
}

TEST_F(RectangleToolsTest, PressAndDragDrawsTheBoxInOneGesture) {
    Start(32806);
    // The press sets the first corner and the release the second; the point between leaves no
    // vertex in the result.
    Drag({{10, 10}, {20, 15}, {40, 30}});
    ExpectVertices(OnlyGraphic(), {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}});
    EXPECT_EQ(UndoSteps(), 1);
}

// The height member is a clicked point, of which only the distance from the base line and the side
// count. farEnd lies opposite baseEnd, and farStart opposite the start at (10, 10).
struct RotatedCase {
    const char* name;
    Point2 baseEnd, height;
    Point2 farEnd, farStart;
};

TEST_F(RectangleToolsTest, RotatedRectangleFromASideAndAHeight) {
    // In the diagonal case the base (3, 4) has length 5 and its left normal is (-0.8, 0.6). The
    // height point is offset (-4, 3) from the start, which is 5 along that normal, so both far
    // corners are shifted by (-4, 3).
    const RotatedCase cases[] = {
        {"along x, left", {20, 10}, {15, 15}, {20, 15}, {10, 15}},
        {"along x, right", {20, 10}, {12, 7}, {20, 7}, {10, 7}},
        {"upwards, left", {10, 20}, {5, 15}, {5, 20}, {5, 10}},
        {"diagonal", {13, 14}, {6, 13}, {9, 17}, {6, 13}},
    };
    for (const RotatedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = LiveGraphics().size();
        Start(32831);
        Click(10, 10);
        Click(c.baseEnd.x, c.baseEnd.y);
        EXPECT_EQ(Prompt(), "Define the height of the box");
        MoveTo(c.height.x, c.height.y);
        Click(c.height.x, c.height.y);
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        Graphic* box = LiveGraphics().back();
        ExpectVertices(box, {{10, 10}, c.baseEnd, c.farEnd, c.farStart, {10, 10}}, 1e-9);
        EXPECT_EQ(GraphicGetFields(box)->closed, 1);
        EXPECT_EQ(UndoCaption(), "Rotated Rectangle");
    }
}

TEST_F(RectangleToolsTest, RotatedRectangleLocks) {
    Start(32831);
    Type(1, "90");
    EditBar(kEditBarLocked, 1);
    Click(10, 10);
    auto* tool = Current<CRotatedRectangleTool>();
    MoveTo(15, 5); // behind the base start along the locked direction
    EXPECT_DOUBLE_EQ(tool->GetSizeA(), 0);
    // The offset from the start is (5, 8), and only its part along the locked 90 degrees counts,
    // which is 8.
    MoveTo(15, 18);
    EXPECT_NEAR(tool->GetSizeA(), 8, 1e-12) << "the projection on the locked direction";
    manager_->OnCancel();

    Start(32831);
    Type(0, "6");
    EditBar(kEditBarLocked, 0);
    Type(1, "0");
    Click(30, 30);
    // The tool pointer has to be fetched again, because the cancel and the new Start put another
    // tool in place.
    tool = Current<CRotatedRectangleTool>();
    ExpectVertices(tool->GetGraphic(), {{30, 30}, {36, 30}}); // a locked length places the end at once
}

TEST_F(RectangleToolsTest, TypedValuesAtTheHeightStepPutTheBoxOnTheLeft) {
    Start(32831);
    Click(10, 10);
    Click(20, 10);
    MoveTo(15, 4); // the right of the base: height 6
    auto* tool = Current<CRotatedRectangleTool>();
    ExpectVertices(tool->GetGraphic(), {{10, 10}, {20, 10}, {20, 4}, {10, 4}, {10, 10}});
    // The typed size also drops the side the pointer chose: the base grows to 10 + 12 = 22 and the
    // far side jumps from y = 4 to 10 + 6 = 16.
    Type(0, "12"); // size A at the height step: both far corners to the left at B
    ExpectVertices(tool->GetGraphic(), {{10, 10}, {22, 10}, {22, 16}, {10, 16}, {10, 10}});
    Type(2, "-3"); // not above 0: ignored
    Type(2, "0");
    EXPECT_DOUBLE_EQ(tool->GetSizeB(), 6);
    // Size A follows the same rule as size B: a value not above 0 leaves the old size of 12.
    Type(0, "-1");
    EXPECT_DOUBLE_EQ(tool->GetSizeA(), 12);
    Type(2, "2"); // the far side stays where it is (left)
    ExpectVertices(tool->GetGraphic(), {{10, 10}, {22, 10}, {22, 12}, {10, 12}, {10, 10}});
}

TEST_F(RectangleToolsTest, FinishAtTheBaseStepClosesWithTheTypedHeight) {
    Start(32831);
    Click(10, 10);
    MoveTo(10, 20);
    // The height is typed before the base is finished and is kept for the finish command. Left of
    // a base that runs upwards means smaller x, so the far side is at 10 - 3 = 7.
    Type(2, "3");
    EditBar(kEditBarFinish);
    ExpectVertices(OnlyGraphic(), {{10, 10}, {10, 20}, {7, 20}, {7, 10}, {10, 10}});
}

TEST_F(RectangleToolsTest, DoubleRectanglesAreClosedDoubleLines) {
    const int ids[] = {32814, 33037};
    const uint16_t method = Method("KDW25DBLLINE");
    ASSERT_NE(method, 0) << "the double-line plug-in did not load";
    for (int id : ids) {
        SCOPED_TRACE(id);
        Start(id);
        Click(10, 10);
        // The plain tool takes the opposite corner (30, 20). The rotated one takes the base end
        // (30, 10) and then a height point at y = 20, so both draw the same 20 by 10 box.
        Click(30, id == 33037 ? 10 : 20);
        if (id == 33037)
            Click(20, 20);
        Graphic* box = LiveGraphics().back();
        EXPECT_EQ(GraphicGetFields(box)->regenMethod, method);
        EXPECT_EQ(GraphicGetFields(box)->closed, 1);
        EXPECT_EQ(VerticesOf(box).size(), 5u);
        EXPECT_EQ(UndoCaption(), id == 33037 ? "Rotated Rectangle" : "Rectangle");
        // The box is regenerated first, as the check below looks for child graphics flagged as
        // generated and not for the five vertices.
        GraphicRegen(box);
        Graphic* cursor = nullptr;
        EXPECT_NE(GraphicFirst(box, &cursor, 0, GF_GENERATED), nullptr) << "the plug-in built the outline";
    }
    // This is read after the loop, so it belongs to the rotated double rectangle, the last tool
    // started.
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29303);
}

} // namespace
} // namespace kdwtest
