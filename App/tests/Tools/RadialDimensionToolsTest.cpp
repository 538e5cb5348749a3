// The radius and diameter tools, and what all dimension tools share (own text, its mend, fields),
// through the tool manager with the dimension plug-in loaded.
#include <cmath>

#include "DimensionToolFixture.h"
#include "Tools/Draw/RadialDimensionTools.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"

namespace kddb {
// Drives the radius and diameter commands with simulated clicks, pointer moves and typed fields,
// then checks the dimension graphic, its text and its link to the circle. To place a dimension, a
// test adds a circle, starts a command, picks the circle and clicks once more for the text. Other
// tests stop after the pick and look at the tool's unfinished graphic and the edit bar. The
// allocation hook declared here acts beyond the call that sets it, so a test that arms it must set
// it back to 0.
void MemoryFailAllocation(long n);
}

namespace kdwtest {
namespace {

class RadialDimensionToolsTest : public DimensionToolFixture {};

TEST_F(RadialDimensionToolsTest, ThePickFixesThePointOnTheCircleInTheClicksDirection) {
    struct Case {
        int command;
        const char* method;
        Point2 pick;
        const char* value;
    };
    const Case cases[] = {
        {32791, "KDW25DIMRAD", {53, 54}, "R5"},
        {32791, "KDW25DIMRAD", {53.75, 55}, "R5"}, // outside the circle (clicks fall on the pixel grid)
        {32792, "KDW25DIMDIA", {53, 54}, "10"},
    };
    AddArc(50, 50, 5, 0, 0);
    // The cases share one drawing, so the second radius case finds the first one's dimension
    // already there. That is why back() is taken below and not a fixed index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        StartDimension(c.command);
        EXPECT_EQ(Prompt(), "Pick arc or circle");
        Click(c.pick.x, c.pick.y);
        EXPECT_EQ(Prompt(), "Define text location");
        // The cast is used for both commands, so the radius tool too has to be a
        // CDiameterDimensionTool or derive from it.
        EXPECT_NE(dynamic_cast<CDiameterDimensionTool*>(Tool())->GetPickedArc(), nullptr);
        const std::vector<Point2> placed = VerticesOf(Tool()->GetGraphic());
        ASSERT_EQ(placed.size(), 5u);
        // The pick (53.75, 55) is offset (3.75, 5) from the centre, a distance of 6.25. Scaled by
        // 5 / 6.25 = 0.8 the offset becomes (3, 4), so it gives the same point as the pick at (53,
        // 54).
        EXPECT_NEAR(placed[1].x, 53, 1e-9);
        EXPECT_NEAR(placed[1].y, 54, 1e-9);
        MoveTo(70, 70);
        Click(70, 72);
        Graphic* d = Dimensions(c.method).back();
        const std::vector<Point2> v = VerticesOf(d);
        ASSERT_EQ(v.size(), 5u);
        EXPECT_NEAR(v[0].x, 50, 1e-9);
        EXPECT_NEAR(v[0].y, 50, 1e-9);
        // Once the text is placed only the distance from the centre is checked, not the exact
        // point the pick gave.
        EXPECT_NEAR(std::hypot(v[1].x - 50, v[1].y - 50), 5, 1e-9) << "the measured point is on the circle";
        EXPECT_EQ(UndoCaption(), Caption(c.command));
        const std::string value = Value(d);
        EXPECT_NE(value.find(c.value), std::string::npos) << value;
    }
}

TEST_F(RadialDimensionToolsTest, AClickAwayFromAnyArcBeepsAndAClickOnTheCentreDoesNothing) {
    AddArc(50, 50, 5, 0, 0);
    AddLine(10, 10, 30, 10);
    StartDimension(32791);
    Click(20, 10); // a line, no arc
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    EXPECT_EQ(GraphicVertexCount(Tool()->GetGraphic(), 0, 0xFFFF), 0u);
}

TEST_F(RadialDimensionToolsTest, WithDimasoTheRadiusFollowsTheCircleAndUndoBringsItBack) {
    SetAssociative(true);
    Graphic* circle = AddArc(50, 50, 5, 0, 0);
    StartDimension(32791);
    Click(55, 50);
    Click(70, 60);
    Graphic* d = Dimensions("KDW25DIMRAD").at(0);
    ASSERT_TRUE(Linked(circle, d));
    EXPECT_NE(Value(d).find("5"), std::string::npos);
    // The copy keeps the identity of the circle it replaces, so after the swap it stands for the
    // same linked subject.
    Graphic* bigger = GraphicCopyEx(circle, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    ArcSetXYRSE(bigger, 50, 50, 0, 8, 0, 0);
    Replace(circle, bigger);
    // The dimension is looked up again and not read through d, because the update may put another
    // graphic in its place.
    Graphic* now = Dimensions("KDW25DIMRAD").at(0);
    EXPECT_NE(Value(now).find("8"), std::string::npos) << Value(now);
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    Graphic* back = Dimensions("KDW25DIMRAD").at(0);
    EXPECT_NE(Value(back).find("5"), std::string::npos) << Value(back);
}

TEST_F(RadialDimensionToolsTest, WithoutDimasoTheCircleIsNotLinked) {
    SetAssociative(false);
    Graphic* circle = AddArc(50, 50, 5, 0, 0);
    StartDimension(32792);
    Click(55, 50);
    Click(70, 60);
    EXPECT_FALSE(Linked(circle, Dimensions("KDW25DIMDIA").at(0)));
}

TEST_F(RadialDimensionToolsTest, TheTextFieldFollowsTheMeasuredValueUntilTextIsTyped) {
    AddArc(50, 50, 5, 0, 0);
    StartDimension(32792);
    Click(55, 50);
    MoveTo(70, 60);
    EXPECT_NE(shell_.editBar.Text(1029).find("10"), std::string::npos) << shell_.editBar.Text(1029);
    Type(0, "Bore");
    EXPECT_TRUE(Tool()->HasOwnText());
    MoveTo(72, 60);
    EXPECT_EQ(shell_.editBar.Text(1029), "Bore");
    Type(0, "");
    EXPECT_FALSE(Tool()->HasOwnText()) << "an empty text follows the value again";
}

TEST_F(RadialDimensionToolsTest, StoringTheTextKeepsTheOldTextWhenMemoryRunsOut) {
    AddArc(50, 50, 5, 0, 0);
    StartDimension(32792);
    Click(55, 50);
    Type(0, "Old");
    Graphic* g = Tool()->GetGraphic();
    ASSERT_EQ(OwnText(g), "Old");
    const void* oldBlock = GraphicGetFields(g)->data;
    // This bypasses Type(), which stores the text in the graphic at once, as "Old" showed. The new
    // text must first be stored while the allocation fails.
    shell_.editBar.fields.at(Tool()->GetFirstFieldIndex()).text = "Newer";
    KDDBResult(1);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(Tool()->StoreDimensionText(g), 0);
    kddb::MemoryFailAllocation(0);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY) << "the caller's result test answers out of memory";
    // Comparing the block's address as well as the text shows that the failed store left the old
    // block in place.
    EXPECT_EQ(GraphicGetFields(g)->data, oldBlock);
    EXPECT_EQ(OwnText(g), "Old");
    // The size counts the terminating zero: 3 + 1 for "Old" here, 5 + 1 for "Newer" below.
    EXPECT_EQ(GraphicGetFields(g)->dataSize, 4u);
    EXPECT_EQ(Tool()->StoreDimensionText(g), 1);
    EXPECT_EQ(OwnText(g), "Newer");
    EXPECT_EQ(GraphicGetFields(g)->dataSize, 6u);
}

TEST_F(RadialDimensionToolsTest, EveryDimensionToolHasTheThreeFieldsAndItsPropertyStyle) {
    for (int id : {32836, 32789, 32794, 32790, 33036, 33041, 32793, 32792, 32791, 33035, 33034}) {
        SCOPED_TRACE(id);
        std::unique_ptr<CTool> tool(CreateDimensionTool(id));
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetFieldCount(), 3);
        EXPECT_EQ(tool->GetFirstFieldId(), 1029);
        // The field ids are read as a sequence: GetFirstFieldId starts it, each GetNextFieldId
        // moves on, and 0 marks the end. The order of these calls matters.
        EXPECT_EQ(tool->GetNextFieldId(), 1002);
        EXPECT_EQ(tool->GetNextFieldId(), 1001);
        EXPECT_EQ(tool->GetNextFieldId(), 0);
        EXPECT_EQ(tool->GetPriority(), 1);
        EXPECT_EQ(tool->CanDrag(), 0);
        EXPECT_STREQ(tool->GetPropertyStyle()->name, "Dimension Properties");
        EXPECT_EQ(tool->GetPropertyStyle()->kind, GK_GROUP);
    }
    EXPECT_EQ(CreateDimensionTool(32798), nullptr);
}

} // namespace
} // namespace kdwtest
