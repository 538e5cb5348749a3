// The point tools through the tool manager: one point entity of the point plug-in per click, its
// symbol from $POINTTYPE, which the tool writes at its first new graphic.
#include "DrawToolsFixture.h"

namespace kdwtest {
namespace {

// Drives the point tools as a user would, through commands, clicks, pointer moves and typed
// points, and inspects the graphics left in the drawing. Starting a command writes its symbol
// number to $POINTTYPE; a click or typed point then commits one point entity carrying that number
// and the plug-in's method, and the tool begins the next point at once. That pending point is a
// preview and does not count among the live graphics until it is placed.
constexpr uint16_t kPointType = 20648;
constexpr uint32_t kPointTypeProperty = 1;

class PointToolTest : public DrawToolsFixture {
protected:
    void SetUp() override {
        DrawToolsFixture::SetUp();
        method_ = Method("KDW30POINT");
        // A plain graphic has regenMethod 0, so with a missing plug-in the later comparison with
        // method_ could pass for the wrong reason.
        ASSERT_NE(method_, 0) << "the point plug-in did not load";
    }
    uint16_t method_ = 0;
};

TEST_F(PointToolTest, EachCommandPlacesItsSymbol) {
    struct Case {
        int command;
        uint32_t type;
        const char* caption;
    };
    const Case cases[] = {
        {32818, 0, "Dot"}, {32819, 1, "Star"}, {32820, 2, "Square"}, {32821, 3, "Cross"}, {33033, 4, "Circle"},
    };
    // Starting from 2 makes the first command's write of 0 visible.
    SetIntVariable(kPointType, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const size_t before = LiveGraphics().size();
        Start(c.command);
        EXPECT_EQ(IntVariable(kPointType), static_cast<int>(c.type));
        EXPECT_TRUE(shell_.editBar.fields.empty()) << "no edit-bar fields";
        EXPECT_EQ(Prompt(), "Define the position of the marker");
        Click(30 + c.type, 40); // no pointer move before: the point goes to the click
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        Graphic* point = LiveGraphics().back();
        EXPECT_EQ(GraphicGetFields(point)->regenMethod, method_);
        ExpectVertices(point, {{30.0 + c.type, 40}});
        EXPECT_EQ(OwnProperty(point, kPointTypeProperty), c.type);
        EXPECT_EQ(UndoCaption(), c.caption);
        // The symbol's parts are generated children, so they are counted after a regeneration.
        GraphicRegen(point);
        EXPECT_GT(GeneratedCount(point), 0u);
        auto* tool = Current<CPointTool>();
        ASSERT_NE(tool, nullptr);
        EXPECT_NE(tool->GetGraphic(), nullptr) << "the next point is begun at once";
    }
}

TEST_F(PointToolTest, ThePreviewFollowsThePointerAndFinishDiscardsIt) {
    ASSERT_TRUE(TableSetNumericVarEx(Variables(), "$POINTSIZE", 5.0));
    Start(32819);
    auto* tool = Current<CPointTool>();
    // Taken after Start but before the first move, while no preview is painted yet.
    const QImage blank = image_.copy();
    MoveTo(50, 50);
    ExpectVertices(tool->GetGraphic(), {{50, 50}});
    EXPECT_NE(image_, blank) << "the XOR preview is on the screen";
    MoveTo(20, 20);
    // One call is enough after two moves, because each move takes away the preview it replaces.
    tool->HidePreview();
    EXPECT_EQ(image_, blank) << "hiding the preview erases it exactly";
    // Puts the preview back so that Finish has something on the screen to remove.
    tool->ShowPreview();
    EditBar(kEditBarFinish);
    EXPECT_TRUE(LiveGraphics().empty());
    ExpectVertices(tool->GetGraphic(), {{0, 0}}); // a new point, not yet placed
    EXPECT_EQ(image_, blank);
}

TEST_F(PointToolTest, TypedPointsCommitAndCancelEndsTheTool) {
    Start(32820);
    ViewEventRecord record;
    record.code = kViewEventTypedPoint;
    record.view = &view_;
    record.px = 12;
    record.py = 34;
    manager_->EnterTypedPoint(record);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    ExpectVertices(LiveGraphics()[0], {{12, 34}});
    CTool* tool = manager_->GetCurrentTool();
    EXPECT_EQ(tool->CanStepBack(), 1);
    // The tool may be gone after this, so the old pointer is compared below but not followed.
    manager_->OnCancel();
    EXPECT_NE(manager_->GetCurrentTool(), tool) << "Cancel ends the tool";
    EXPECT_EQ(LiveGraphics().size(), 1u) << "the committed point stays";
}

} // namespace
} // namespace kdwtest
