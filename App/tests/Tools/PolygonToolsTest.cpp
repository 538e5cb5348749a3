// The regular polygon tools through the tool manager: centre and corner in, an inscribed closed ring
// of sides + 1 vertices out, with the side count kept per drawing in $POLYSIDES.
#include "DrawToolsFixture.h"

namespace kdwtest {
namespace {

// Builds regular polygons with the tools and checks each vertex against the circle they are
// inscribed in. The first click sets the centre; pointer moves, typed fields and locks then shape
// a preview ring, and the second click commits it and restarts the tool. Edit-bar field 0 is the
// side count, 1 the angle in degrees and 2 the radius. The count is read from the drawing when the
// tool starts and written back when it restarts, ends or moves to another drawing, so the order of
// these steps decides which value a test sees.
constexpr double kPi = 3.141592653589793;
constexpr uint16_t kPolySides = 20639;

class PolygonToolsTest : public DrawToolsFixture {
protected:
    // The ring of a regular polygon about (cx, cy) whose vertex 0 lies at the angle.
    void ExpectRing(Graphic* ring, int sides, double cx, double cy, double radius, double angle) {
        const std::vector<Point2> got = VerticesOf(ring);
        // The size must match before got is indexed below. A failure here leaves the helper but
        // not the calling test.
        ASSERT_EQ(got.size(), static_cast<size_t>(sides + 1));
        for (int i = 0; i <= sides; ++i) {
            // The remainder brings the last vertex back to exactly the first angle. Four sides of
            // radius 10 about (50, 50) at angle 0 give (60, 50), (50, 60), (40, 50), (50, 40) and
            // (60, 50) again.
            const double t = (2.0 * (i % sides) / sides) * kPi + angle;
            EXPECT_NEAR(got[i].x, cx + radius * std::cos(t), 1e-9) << i;
            EXPECT_NEAR(got[i].y, cy + radius * std::sin(t), 1e-9) << i;
        }
        EXPECT_EQ(GraphicGetFields(ring)->closed, 1);
    }
};

TEST_F(PolygonToolsTest, CentreAndCornerGiveAnInscribedHexagon) {
    Start(32803);
    EXPECT_EQ(Prompt(), " Define the center point of the polygon");
    EXPECT_EQ(shell_.editBar.Text(1037), "6") << "a drawing without the variable: 6 sides";
    Click(50, 50);
    EXPECT_EQ(Prompt(), " Define a point for a corner of the polygon");
    MoveTo(50, 60);
    Click(50, 60);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    // The corner lies 10 straight above the centre, hence the radius 10 and the angle of a quarter
    // turn.
    ExpectRing(LiveGraphics()[0], 6, 50, 50, 10, kPi / 2);
    EXPECT_EQ(GraphicGetFields(LiveGraphics()[0])->regenMethod, 0);
    EXPECT_EQ(UndoCaption(), "Polygon");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(IntVariable(kPolySides), 6) << "the restart writes the count back";
}

TEST_F(PolygonToolsTest, TheDrawingsSideCountIsAtLeastThree) {
    const std::pair<int, int> cases[] = {{2, 3}, {0, 3}, {-4, 3}, {3, 3}, {5, 5}, {12, 12}};
    for (const auto& [stored, used] : cases) {
        SCOPED_TRACE(stored);
        manager_->StopAllTools(); // an ending tool writes its count back
        SetIntVariable(kPolySides, stored);
        Start(32803);
        auto* tool = Current<CPolygonTool>();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetSides(), used);
        EXPECT_EQ(IntVariable(kPolySides), stored) << "read, not yet written";
        // Finishing one polygon restarts the tool, which replaces a stored 2 with the 3 really
        // used.
        Click(10, 10);
        Click(20, 10);
        EXPECT_EQ(IntVariable(kPolySides), used);
    }
}

TEST_F(PolygonToolsTest, TypedSidesChangeTheRingAtOnce) {
    Start(32803);
    Click(50, 50);
    MoveTo(60, 50);
    auto* tool = Current<CPolygonTool>();
    // The order matters: 2 is below the minimum and abc is no number, so both leave the 9 typed
    // before them.
    const std::pair<const char*, int> cases[] = {{"4", 4}, {"9", 9}, {"2", 9}, {"abc", 9}, {"3", 3}};
    for (const auto& [typed, sides] : cases) {
        SCOPED_TRACE(typed);
        Type(0, typed);
        EXPECT_EQ(tool->GetSides(), sides);
        ExpectRing(tool->GetGraphic(), sides, 50, 50, 10, 0);
    }
    Type(2, "5"); // a typed radius
    ExpectRing(tool->GetGraphic(), 3, 50, 50, 5, 0);
    Type(1, "90");
    ExpectRing(tool->GetGraphic(), 3, 50, 50, 5, kPi / 2);
}

TEST_F(PolygonToolsTest, LocksTurnOrResizeOnlyAndTheCentreChangesNothing) {
    Start(32803);
    Type(2, "10");
    // With the radius locked at 10, the pointer 30 above the centre turns the ring but does not
    // stretch it.
    EditBar(kEditBarLocked, 2);
    Click(50, 50);
    auto* tool = Current<CPolygonTool>();
    MoveTo(50, 80);
    ExpectRing(tool->GetGraphic(), 6, 50, 50, 10, kPi / 2);
    MoveTo(40, 50);
    ExpectRing(tool->GetGraphic(), 6, 50, 50, 10, kPi);
    manager_->OnCancel();

    Start(32803);
    Type(1, "0");
    // With the angle locked at 0, the pointer 20 above the centre sets the radius to 20 and the
    // ring does not turn.
    EditBar(kEditBarLocked, 1);
    Click(50, 50);
    tool = Current<CPolygonTool>();
    MoveTo(50, 70);
    ExpectRing(tool->GetGraphic(), 6, 50, 50, 20, 0);
    // Within 1e-7 of the centre the ring stays as it was.
    tool->OnMove(50 + 5e-8, 50, 0);
    ExpectRing(tool->GetGraphic(), 6, 50, 50, 20, 0);
}

TEST_F(PolygonToolsTest, EachDrawingKeepsItsOwnSideCount) {
    Drawing* other = AppDrawingNew(app_, 1);
    ASSERT_NE(other, nullptr);
    Graphic* otherRoot = GraphicNewEx(GK_GROUP, nullptr, 1);
    DrawingSetGraphic(other, otherRoot);
    SetIntVariable(kPolySides, 8, other);
    Start(32803);
    auto* tool = Current<CPolygonTool>();
    Type(0, "5");
    EXPECT_EQ(tool->GetSides(), 5);
    // Moving to the other drawing first saves the 5 in the one being left, then reads the 8 stored
    // here.
    tool->Start(other);
    EXPECT_EQ(tool->GetSides(), 8);
    EXPECT_EQ(IntVariable(kPolySides), 5) << "written into the drawing the tool left";
    tool->OnFieldText(0, "4");
    tool->Start(drawing_);
    EXPECT_EQ(tool->GetSides(), 5);
    EXPECT_EQ(IntVariable(kPolySides, other), 4);
    // Tools are stopped before the second drawing is disposed, so none is still running when it
    // goes.
    manager_->StopAllTools();
    DrawingDispose(&other);
}

TEST_F(PolygonToolsTest, DoublePolygonIsOneClosedDoubleLine) {
    const uint16_t method = Method("KDW25DBLLINE");
    ASSERT_NE(method, 0);
    Start(32812);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29301);
    Type(0, "4");
    Click(50, 50);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29302);
    Click(60, 50);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* ring = LiveGraphics()[0];
    EXPECT_EQ(GraphicGetFields(ring)->regenMethod, method);
    // The stored ring has the same vertices as a plain polygon; the double line appears as
    // generated children once the method has run.
    ExpectRing(ring, 4, 50, 50, 10, 0);
    EXPECT_EQ(UndoCaption(), "Polygon");
    GraphicRegen(ring);
    Graphic* cursor = nullptr;
    EXPECT_NE(GraphicFirst(ring, &cursor, 0, GF_GENERATED), nullptr);
}

} // namespace
} // namespace kdwtest
