// The Spline, Bezier and Sketch tools through the tool manager: control points in, curve entities of
// the curve plug-in whose type comes from $SPLINETYPE; a free-hand stroke as a plain polyline.
#include "DrawToolsFixture.h"

namespace kdwtest {
namespace {

// Clicks become the control points of a curve entity, and the curve plug-in generates the polyline
// that is seen. The tool writes its curve type to the drawing variable when it starts, and each
// finished curve carries its own type as a property, so later changes of the variable leave it
// alone. The sketch test is the exception: a stroke with the button held gives an ordinary
// polyline with no regeneration method.
constexpr uint16_t kSplineType = 20646;
constexpr uint32_t kCurveTypeProperty = 3;

class CurveToolsTest : public DrawToolsFixture {
protected:
    // The base set-up has to run first, because the method lookup needs the application it
    // prepares. A failed lookup ends the test before its body runs.
    void SetUp() override {
        DrawToolsFixture::SetUp();
        method_ = Method("KDW30CURVE");
        ASSERT_NE(method_, 0) << "the curve plug-in did not load";
    }
    // The curve's generated polyline passes within the tolerance of the point.
    bool CurvePassesThrough(Graphic* curve, Point2 p, double tolerance) {
        // Regenerating first brings the generated children up to date with the control points.
        // Only their vertices are compared, so a point that lies on a segment between two vertices
        // does not count as passed.
        GraphicRegen(curve);
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(curve, &cursor, 0, GF_GENERATED); g;
             g = GraphicNext(curve, &cursor, 0, GF_GENERATED)) {
            for (const Point2& q : VerticesOf(g)) {
                if (std::hypot(q.x - p.x, q.y - p.y) <= tolerance)
                    return true;
            }
        }
        return false;
    }
    // The regeneration method of the curve plug-in, found in SetUp; 0 means that it is not loaded.
    uint16_t method_ = 0;
};

TEST_F(CurveToolsTest, SplineThroughThreeClickedPoints) {
    // Set to the Bezier type beforehand, so that the 0 read after the start must come from the
    // spline tool.
    SetIntVariable(kSplineType, 1);
    Start(32787);
    EXPECT_EQ(IntVariable(kSplineType), 0) << "written at the tool's first new graphic";
    EXPECT_EQ(Current<CSplineTool>()->GetPendingCurveType(), 0xFFFF);
    EXPECT_EQ(Prompt(), "Define the start point of the line");
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29287);
    for (Point2 p : {Point2{10, 10}, Point2{20, 20}, Point2{30, 10}})
        Click(p.x, p.y);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29288);
    Local(37019); // Finish
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* curve = LiveGraphics()[0];
    EXPECT_EQ(GraphicGetFields(curve)->regenMethod, method_);
    ExpectVertices(curve, {{10, 10}, {20, 20}, {30, 10}});
    EXPECT_EQ(OwnProperty(curve, kCurveTypeProperty), 0u);
    // The spline goes through its control points, with a generated vertex at each of them within
    // 1e-9.
    for (Point2 p : {Point2{10, 10}, Point2{20, 20}, Point2{30, 10}})
        EXPECT_TRUE(CurvePassesThrough(curve, p, 1e-9)) << p.x << "," << p.y;
    EXPECT_EQ(UndoCaption(), "Spline");
    // All three clicks and Finish together make a single undo step.
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(CurveToolsTest, ABezierToolMakesTheNextCurvesBeziers) {
    Start(32787);
    Click(10, 10);
    Click(20, 20);
    Click(30, 10);
    Local(37019);
    Graphic* spline = LiveGraphics().at(0);
    Start(32786);
    // Starting the tool is enough to change the variable; no click has been made yet.
    EXPECT_EQ(IntVariable(kSplineType), 1);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29285);
    Click(10, 50);
    Click(20, 60);
    Click(30, 50);
    Local(37019);
    Graphic* bezier = LiveGraphics().at(1);
    EXPECT_EQ(OwnProperty(bezier, kCurveTypeProperty), 1u);
    EXPECT_EQ(OwnProperty(spline, kCurveTypeProperty), 0u) << "existing curves keep their type";
    EXPECT_FALSE(CurvePassesThrough(bezier, {20, 60}, 1e-6)) << "a Bezier is pulled towards its points";
    EXPECT_EQ(UndoCaption(), "Bezier");
}

TEST_F(CurveToolsTest, CloseGivesAClosedCurve) {
    Start(32787);
    Click(10, 10);
    Click(30, 10);
    Click(20, 30);
    // Close adds a copy of the first point, so three clicks give four vertices.
    Local(37006);
    Graphic* curve = LiveGraphics().at(0);
    ExpectVertices(curve, {{10, 10}, {30, 10}, {20, 30}, {10, 10}});
    EXPECT_EQ(GraphicGetFields(curve)->closed, 1);
    EXPECT_GT(GeneratedCount(curve), 0u);
}

TEST_F(CurveToolsTest, SketchRecordsEachDistinctPositionOnce) {
    Start(32822);
    EXPECT_EQ(manager_->GetCurrentTool()->AllowsContextMenu(), 0);
    Mouse(kLeftButtonDown, 10, 10, kKeyLeftButton);
    now_ += 1000;
    // Seven moves with two repeated positions, (12, 11) and (19, 14), add five points to the
    // start.
    const Point2 path[] = {{12, 11}, {12, 11}, {15, 13}, {19, 14}, {19, 14}, {24, 18}, {30, 20}};
    for (const Point2& p : path)
        Mouse(kMouseMove, p.x, p.y, kKeyLeftButton);
    auto* tool = Current<CSketchTool>();
    // Start point, five distinct positions and a second (30, 20) at the end make seven vertices.
    // The release at the same place adds none, so the finished stroke has the same list.
    ExpectVertices(tool->GetGraphic(), {{10, 10}, {12, 11}, {15, 13}, {19, 14}, {24, 18}, {30, 20}, {30, 20}});
    Mouse(kLeftButtonUp, 30, 20, 0);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* stroke = LiveGraphics()[0];
    EXPECT_EQ(GraphicGetFields(stroke)->regenMethod, 0) << "a plain polyline";
    ExpectVertices(stroke, {{10, 10}, {12, 11}, {15, 13}, {19, 14}, {24, 18}, {30, 20}, {30, 20}});
    EXPECT_EQ(UndoCaption(), "Sketch");
    // The same tool is back at its first step after the stroke, and finishing there ends it.
    EXPECT_EQ(tool->GetStep(), 0);
    EXPECT_EQ(tool->OnFinish(), kResultFinished);
}

} // namespace
} // namespace kdwtest
