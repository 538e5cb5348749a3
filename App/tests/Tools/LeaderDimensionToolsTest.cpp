// The leader and datum tools through the tool manager with the dimension plug-in loaded.
#include "DimensionToolFixture.h"
#include "Tools/Draw/LeaderDimensionTools.h"

namespace kdwtest {
namespace {

// Drives the leader tool (33035) and the datum tool (33034) with clicks, typed text and local menu
// choices, then reads the committed dimension's vertices, text, links and undo caption. A leader
// collects a string of points until a double click or Finish; a datum dimension takes two clicks
// and adds the shared origin as its first vertex. That origin is static state of
// CDatumDimensionTool and outlives a tool, so the fixture puts it back to (0, 0) after each test.
class LeaderDimensionToolsTest : public DimensionToolFixture {
protected:
    void TearDown() override {
        // Without this an origin moved by one test would show up as vertex 0 of the datum
        // dimensions in the next.
        CDatumDimensionTool::SetOrigin(0, 0);
        DimensionToolFixture::TearDown();
    }
    // Sends a complete click first and then the double-click message with its release, so the tool
    // has already received the point when the double click arrives.
    void DoubleClick(double x, double y) {
        Click(x, y);
        Mouse(kLeftButtonDoubleClick, x, y, kKeyLeftButton);
        Mouse(kLeftButtonUp, x, y, 0);
    }
};

TEST_F(LeaderDimensionToolsTest, ALeaderEndsAtTheDoubleClick) {
    StartDimension(33035);
    Type(0, "Note");
    EXPECT_EQ(Prompt(), "Define the start point of the string");
    Click(20, 20);
    // With only (20, 20) placed there is no segment yet. The next click makes the string long
    // enough, and the same item then comes back without the grayed bit.
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem() & kMenuItemGrayed, kMenuItemGrayed)
        << "Finish is grayed until the string has a second point";
    EXPECT_EQ(Prompt(), "Define the next point of the string");
    Click(25, 25);
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem(), 37019u);
    DoubleClick(30, 25);
    Graphic* d = Dimensions("KDW25DIMLEAD").at(0);
    // Vertices 0 and 1 are the text's, which the regen places; the string follows.
    const std::vector<Point2> v = VerticesOf(d);
    // Two text vertices plus three string points: the click and the double click at (30, 25)
    // together add one point, not two.
    ASSERT_EQ(v.size(), 5u);
    const Point2 string[] = {{20, 20}, {25, 25}, {30, 25}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i + 2].x, string[i].x, 1e-9) << i;
        EXPECT_NEAR(v[i + 2].y, string[i].y, 1e-9) << i;
    }
    EXPECT_EQ(OwnText(d), "Note");
    EXPECT_EQ(Value(d), "Note");
    EXPECT_EQ(UndoCaption(), Caption(33035));
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
}

TEST_F(LeaderDimensionToolsTest, FinishFromTheLocalMenuEndsTheString) {
    StartDimension(33035);
    Click(20, 20);
    Click(25, 25);
    // Moves the vertex that follows the pointer away from the last click, so that a Finish which
    // kept it would give five vertices or a wrong last point.
    MoveTo(40, 40);
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    Graphic* d = Dimensions("KDW25DIMLEAD").at(0);
    const std::vector<Point2> v = VerticesOf(d);
    ASSERT_EQ(v.size(), 4u) << "the vertex that followed the pointer is gone";
    EXPECT_NEAR(v[3].x, 25, 1e-9);
    EXPECT_NEAR(v[3].y, 25, 1e-9);
}

// The line starts at (20, 20), where the leader's first click lands, which is what links the two.
TEST_F(LeaderDimensionToolsTest, WithDimasoTheArrowPointIsLinked) {
    SetAssociative(true);
    Graphic* line = AddLine(20, 20, 40, 20);
    StartDimension(33035);
    Click(20, 20);
    DoubleClick(30, 30);
    Graphic* d = Dimensions("KDW25DIMLEAD").at(0);
    EXPECT_TRUE(Linked(line, d));
}

TEST_F(LeaderDimensionToolsTest, DatumDimensionsMeasureFromTheProgramsDatumOrigin) {
    StartDimension(33034);
    EXPECT_EQ(Prompt(), "Define the starting point of the datum");
    Click(30, 20);
    EXPECT_EQ(Prompt(), "Define the last datum point or press Enter to edit the text");
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem(), 37025u);
    Click(40, 30);
    Graphic* first = Dimensions("KDW25DIMDAT").at(0);
    ExpectPoints(first, {{0, 0}, {30, 20}, {40, 30}});
    EXPECT_EQ(UndoCaption(), Caption(33034));
    // Set origin moves it for every later datum dimension, also in another drawing.
    Click(60, 60);
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem() & kMenuItemDisabled, 0u);
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(Prompt(), "Define the origin datum point and press left button");
    // While the tool waits for the origin, this click moves the origin and is not taken as a datum
    // point. The dimension begun at (60, 60) goes on with the next click.
    Click(10, 10);
    EXPECT_DOUBLE_EQ(CDatumDimensionTool::OriginX(), 10);
    EXPECT_DOUBLE_EQ(CDatumDimensionTool::OriginY(), 10);
    Click(70, 70);
    Graphic* second = Dimensions("KDW25DIMDAT").at(1);
    ExpectPoints(second, {{10, 10}, {60, 60}, {70, 70}});
    // Starting the command again shows that the origin stays at (10, 10) for a new run of the
    // tool.
    StartDimension(33034);
    Click(50, 40);
    Click(55, 45);
    ExpectPoints(Dimensions("KDW25DIMDAT").at(2), {{10, 10}, {50, 40}, {55, 45}});
}

// Enter takes the pointer's place (40, 25) as the last point, so no second click is needed.
TEST_F(LeaderDimensionToolsTest, EnterAtTheSecondDatumStepCommitsWithTheTypedText) {
    StartDimension(33034);
    Click(30, 20);
    MoveTo(40, 25);
    Type(0, "A");
    EditBar(kEditBarEnter, 0);
    Graphic* d = Dimensions("KDW25DIMDAT").at(0);
    ExpectPoints(d, {{0, 0}, {30, 20}, {40, 25}});
    EXPECT_EQ(OwnText(d), "A");
}

// The line begins at (0, 0), the default origin, and neither click touches it. The link can only
// come from the origin vertex.
TEST_F(LeaderDimensionToolsTest, WithDimasoTheDatumOriginIsLinked) {
    SetAssociative(true);
    Graphic* line = AddLine(0, 0, 20, 0);
    StartDimension(33034);
    Click(30, 20);
    Click(40, 30);
    EXPECT_TRUE(Linked(line, Dimensions("KDW25DIMDAT").at(0)));
}

} // namespace
} // namespace kdwtest
