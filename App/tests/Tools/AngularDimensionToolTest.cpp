// The angular dimension tool through the tool manager with the dimension plug-in loaded: an arc, two
// lines or a free angle in, the committed dimension's vertices, value and links out.
#include <cmath>

#include "DimensionToolFixture.h"
#include "Tools/Draw/AngularDimensionTool.h"

namespace kdwtest {
namespace {

constexpr double kPi = 3.141592653589793;

class AngularDimensionToolTest : public DimensionToolFixture {
protected:
    // Six vertices beginning with the angle's vertex and its two end points.
    void ExpectThreePointForm(Graphic* d, Point2 node, Point2 first, Point2 second) {
        // Only the first three of the six vertices are compared. A failed ASSERT leaves just this
        // helper, and the calling test goes on.
        const std::vector<Point2> v = VerticesOf(d);
        ASSERT_EQ(v.size(), 6u);
        const Point2 expected[] = {node, first, second};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(v[i].y, expected[i].y, 1e-9) << i;
        }
    }
};

TEST_F(AngularDimensionToolTest, AQuarterArcGivesCentreStartAndEnd) {
    AddArc(50, 50, 10, 0, kPi / 2);
    StartDimension(32793);
    EXPECT_EQ(Prompt(), "Select arc, circle, line or use local menu");
    // The pick lies on the arc at 36 degrees, away from its ends and its middle, so the arc itself
    // must be found and not one of its special points.
    Click(50 + 10 * std::cos(kPi / 5), 50 + 10 * std::sin(kPi / 5));
    EXPECT_EQ(Prompt(), "Define dimension arc line location");
    MoveTo(60, 62);
    Click(60, 62);
    // at(0) throws when no dimension was committed, so the test fails there instead of reading a
    // missing element.
    Graphic* d = Dimensions("KDW25DIMANG").at(0);
    ExpectThreePointForm(d, {50, 50}, {60, 50}, {50, 60});
    EXPECT_NE(Value(d).find("90"), std::string::npos) << Value(d);
    EXPECT_EQ(UndoCaption(), Caption(32793));
}

TEST_F(AngularDimensionToolTest, TwoCrossingLinesGiveTheTwoLineForm) {
    AddLine(50, 50, 70, 50);
    AddLine(50, 50, 50, 70);
    StartDimension(32793);
    // The click is 0.2 off the line, so the pick has to work by nearness.
    Click(68, 50.2); // near the far end of line 1
    EXPECT_EQ(Prompt(), "Pick second line");
    EXPECT_TRUE(Tool()->GetFirstMarker().IsShown());
    Click(50.2, 68);
    EXPECT_FALSE(Tool()->GetFirstMarker().IsShown());
    Click(60, 60);
    Graphic* d = Dimensions("KDW25DIMANG").at(0);
    const std::vector<Point2> v = VerticesOf(d);
    ASSERT_EQ(v.size(), 8u);
    // Line 1's end far from its click twice, line 2's far end, then the near ends.
    const Point2 expected[] = {{50, 50}, {50, 50}, {50, 50}, {70, 50}, {50, 70}};
    // The form has eight vertices, but only the first five are compared.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-9) << i;
    }
    EXPECT_NE(Value(d).find("90"), std::string::npos) << Value(d);
}

TEST_F(AngularDimensionToolTest, ParallelLinesWaitForAnotherSecondLine) {
    AddLine(20, 20, 40, 20);
    AddLine(20, 30, 40, 30);
    StartDimension(32793);
    Click(38, 20.2);
    Click(38, 30.2);
    // Parallel lines have no crossing point to serve as the angle's vertex. The second click is
    // passed over without a beep, and the tool stays at the step that waits for the second line.
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 8);
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(AngularDimensionToolTest, AngleNodeTakesThreeFreeClicks) {
    StartDimension(32793);
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem(), 37018u);
    // Index 0 is the menu item 37018 just read, and it switches from picking objects to giving the
    // angle by points.
    manager_->GetCurrentTool()->OnLocalMenuIndex(0, nullptr);
    EXPECT_EQ(Prompt(), "Define angle node");
    // The disabled flag is combined with the item's id, so it is tested through a mask.
    EXPECT_EQ(manager_->GetCurrentTool()->GetFirstLocalMenuItem() & kMenuItemDisabled, kMenuItemDisabled);
    Click(50, 50);
    EXPECT_EQ(Prompt(), "Define first angle endpoint");
    Click(60, 50);
    EXPECT_EQ(Prompt(), "Define second angle endpoint");
    Click(50, 60);
    // The first three clicks give the node and the two end points, and this fourth one places the
    // arc line and commits.
    Click(58, 58);
    Graphic* d = Dimensions("KDW25DIMANG").at(0);
    ExpectThreePointForm(d, {50, 50}, {60, 50}, {50, 60});
    EXPECT_EQ(dynamic_cast<CAngularDimensionTool*>(Tool())->GetNodeGuide(), nullptr);
}

TEST_F(AngularDimensionToolTest, AFullCirclePickedMakesItsCentreTheNode) {
    // Equal start and end angles make a full circle.
    AddArc(50, 50, 10, 0, 0);
    StartDimension(32793);
    Click(60, 50.3);
    // The circle supplies the node, so the tool skips "Define angle node" and asks for the first
    // end point.
    EXPECT_EQ(Prompt(), "Define first angle endpoint");
    auto* tool = dynamic_cast<CAngularDimensionTool*>(manager_->GetCurrentTool());
    ASSERT_NE(tool->GetNodeGuide(), nullptr);
    const std::vector<Point2> guide = VerticesOf(tool->GetNodeGuide());
    EXPECT_NEAR(guide[0].x, 50, 1e-9);
    EXPECT_NEAR(guide[0].y, 50, 1e-9);
}

TEST_F(AngularDimensionToolTest, WithDimasoTheAngleIsLinkedToItsLines) {
    // The setting is turned on before the tool starts, so it already holds when the dimension is
    // made.
    SetAssociative(true);
    Graphic* first = AddLine(50, 50, 70, 50);
    Graphic* second = AddLine(50, 50, 50, 70);
    StartDimension(32793);
    Click(68, 50.2);
    Click(50.2, 68);
    Click(60, 60);
    Graphic* d = Dimensions("KDW25DIMANG").at(0);
    EXPECT_TRUE(Linked(first, d));
    EXPECT_TRUE(Linked(second, d));
    // One undo must take back the dimension together with its link, or the line would still refer
    // to a removed graphic.
    manager_->OnUndo();
    EXPECT_TRUE(Dimensions("KDW25DIMANG").empty());
    EXPECT_FALSE(Linked(first, d));
}

} // namespace
} // namespace kdwtest
