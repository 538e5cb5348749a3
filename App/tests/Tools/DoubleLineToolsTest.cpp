// The double-line tools and the irregular polygon through the tool manager: clicks in, double-line
// entities (or plain rings) with their vertices, one undo step each, local menus and Cancel out.
#include "DrawToolsFixture.h"

namespace kdwtest {
namespace {

// Drives the double-line tools and the irregular polygon tools through the tool manager with
// simulated clicks, typed lengths and local menu commands, then checks the drawing, the undo list
// and the tool's state. A test starts a tool by command number, feeds it points and reads the
// entity back from the live graphics or from the tool itself. An entity counts as a double line
// when its regenMethod equals method_, which SetUp looks up once the base fixture is ready. The
// tools restart themselves after a commit, so several tests also check that the step is back at 0.
class DoubleLineToolsTest : public DrawToolsFixture {
protected:
    void SetUp() override {
        DrawToolsFixture::SetUp();
        method_ = Method("KDW25DBLLINE");
        ASSERT_NE(method_, 0) << "the double-line plug-in did not load";
    }
    void Clicks(std::initializer_list<Point2> points) {
        for (const Point2& p : points)
            Click(p.x, p.y);
    }
    // The outline is not stored with the vertices: regeneration makes it as child graphics flagged
    // GF_GENERATED. Hence the entity is regenerated first, and one such child is enough for true.
    static bool HasOutline(Graphic* entity) {
        GraphicRegen(entity);
        Graphic* cursor = nullptr;
        return GraphicFirst(entity, &cursor, 0, GF_GENERATED) != nullptr;
    }
    uint16_t method_ = 0;
};

TEST_F(DoubleLineToolsTest, DoubleLineIsOneEntityOfTwoPoints) {
    Start(32809);
    // Edit bar field 0 is the length and field 1 the angle. With both locked the click at (10, 10)
    // fixes the start, and the end comes out at 10 + 25 = 35 on the same height, wherever the
    // pointer is.
    Type(0, "25");
    EditBar(kEditBarLocked, 0);
    Type(1, "0");
    EditBar(kEditBarLocked, 1);
    Click(10, 10);
    auto* tool = Current<CDoubleLineTool>();
    ASSERT_NE(tool, nullptr);
    // The first point is the click; the rubber band's end then follows the locks.
    ExpectVertices(tool->GetGraphic(), {{10, 10}, {35, 10}});
    // Both locks must go before the second click, or the end would stay at (35, 10) instead of
    // following the click to (30, 20).
    EditBar(kEditBarUnlocked, 0);
    EditBar(kEditBarUnlocked, 1);
    Click(30, 20);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* line = LiveGraphics()[0];
    EXPECT_EQ(GraphicGetFields(line)->regenMethod, method_);
    ExpectVertices(line, {{10, 10}, {30, 20}});
    EXPECT_EQ(UndoCaption(), "Double Line");
    // The commit restarts the tool in place, so the same tool pointer is still good here and
    // already holds a fresh graphic, separate from the committed line.
    EXPECT_EQ(tool->GetStep(), 0);
    EXPECT_NE(tool->GetGraphic(), nullptr) << "the next double line is under construction";
    EXPECT_EQ(GraphicGetFields(tool->GetGraphic())->regenMethod, method_);
    EXPECT_TRUE(HasOutline(line));
}

TEST_F(DoubleLineToolsTest, DoubleMultilineGrowsOneEntityAndClosesIt) {
    Start(32811);
    EXPECT_EQ(Prompt(), "Define the start point of the line");
    // With only two points there is nothing to close and no point to spare, so Close and One Step
    // Back are present but disabled. Two more points enable both.
    Clicks({{10, 10}, {40, 10}});
    EXPECT_EQ(Prompt(), "Define the end point of the line");
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Close (off)", "Finish", "One Step Back (off)"}));
    Clicks({{40, 40}, {10, 40}});
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* walls = LiveGraphics()[0];
    ExpectVertices(walls, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    EXPECT_EQ(GraphicGetFields(walls)->regenMethod, method_);
    // Four clicks still make one undo step, because later points extend the entity that is already
    // committed instead of adding new ones.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(UndoCaption(), "Multiline");
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Close", "Finish", "One Step Back"}));
    // 37006 is the Close command. It appends a copy of the first vertex, so four points become
    // five vertices, and sets the closed flag as well; the tool then starts over.
    Local(37006);
    ExpectVertices(walls, {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}});
    EXPECT_EQ(GraphicGetFields(walls)->closed, 1);
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    EXPECT_TRUE(HasOutline(walls));
}

TEST_F(DoubleLineToolsTest, DoubleMultilineOneStepBackAndFinish) {
    Start(32811);
    Clicks({{10, 10}, {40, 10}, {40, 40}});
    auto* tool = Current<CDoubleMultilineTool>();
    // The committed entity is fetched once and keeps its identity: stepping back, adding points
    // and finishing all change this same graphic.
    Graphic* walls = tool->GetCommitted();
    // 37020 is One Step Back. It drops the last vertex (40, 40) and leaves the tool running, with
    // the rubber band anchored at (40, 10).
    Local(37020);
    ExpectVertices(walls, {{10, 10}, {40, 10}});
    MoveTo(40, 30);
    ExpectVertices(tool->GetGraphic(), {{40, 10}, {40, 30}}); // the rubber band from the new last vertex
    // A double click means nothing here: the next point is added by the press.
    Mouse(kLeftButtonDown, 40, 30, kKeyLeftButton);
    Mouse(kLeftButtonUp, 40, 30, 0);
    Mouse(kLeftButtonDoubleClick, 40, 30, kKeyLeftButton);
    ExpectVertices(walls, {{10, 10}, {40, 10}, {40, 30}});
    EXPECT_EQ(GraphicGetFields(walls)->closed, 0);
    // The step is no vertex count: it stands at 4 while the entity has three vertices.
    EXPECT_EQ(tool->GetStep(), 4);
    MoveTo(20, 30);
    // Finish takes the rubber band's current end as a last point, which is why the pointer is
    // moved to (20, 30) first.
    EditBar(kEditBarFinish);
    ExpectVertices(walls, {{10, 10}, {40, 10}, {40, 30}, {20, 30}});
    EXPECT_EQ(tool->GetStep(), 0);
}

// Cancel has two ways out. If the tool's step is the newest, the step is removed together with the
// entity, leaving 0 steps. If another step lies on top, the tool's step cannot simply be taken
// off, so the entity is deleted and the count goes from 2 to 3.
TEST_F(DoubleLineToolsTest, CancelTakesBackExactlyTheToolsOwnStep) {
    struct Case {
        const char* name;
        int command;
        bool stepOnTop;
        int stepsAfter;
    };
    const Case cases[] = {
        {"multiline", 32811, false, 0},
        {"multiline, step on top", 32811, true, 3},
        {"irregular polygon", 32804, false, 0},
        {"double irregular polygon, step on top", 32815, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts undo steps from zero, but the lines added by the step-on-top cases stay
        // in the drawing. That is why sizes are compared with before: it is 0 for the first two
        // cases and 1 for the last two.
        UndoEngineClear(drawing_);
        const size_t before = LiveGraphics().size();
        Start(c.command);
        Clicks({{10, 10}, {40, 10}, {40, 40}});
        Graphic* committed = LiveGraphics().back();
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        Graphic* construction = nullptr;
        if (c.stepOnTop) {
            // Stands for an unrelated change made while the tool is still running; it gets its own
            // undo step above the tool's.
            construction = AddLine(0, 50, 100, 50);
            AddGraphicUndoStep(drawing_, construction, 32826, 1);
        }
        manager_->OnCancel();
        EXPECT_EQ(UndoSteps(), c.stepsAfter);
        if (c.stepOnTop) {
            // The entity lost its normal flag but can still be read, since the undo records refer
            // to it. The live count is before + 1 only because of the extra line.
            EXPECT_FALSE(prGraphicGetFlags(committed) & GF_NORMAL);
            EXPECT_TRUE(prGraphicGetFlags(construction) & GF_NORMAL) << "the step on top stays whole";
            EXPECT_EQ(LiveGraphics().size(), before + 1);
        } else {
            EXPECT_EQ(LiveGraphics().size(), before) << "gone from the drawing and the undo list";
        }
        manager_->StopAllTools();
    }
}

TEST_F(DoubleLineToolsTest, IrregularPolygonIsAClosedRingFromTheSecondClick) {
    Start(32804);
    Clicks({{10, 10}, {40, 10}});
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* ring = LiveGraphics()[0];
    // The ring holds one vertex more than the clicked points. Vertex 0 still equals the first
    // point here; from the third click on it repeats the last point, so the list begins and ends
    // at the same place.
    ExpectVertices(ring, {{10, 10}, {10, 10}, {40, 10}});
    EXPECT_EQ(GraphicGetFields(ring)->closed, 1);
    EXPECT_EQ(GraphicGetFields(ring)->regenMethod, 0);
    EXPECT_EQ(UndoCaption(), "Irregular Polygon");
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Finish", "One Step Back (off)"}));
    Click(40, 40);
    ExpectVertices(ring, {{40, 40}, {10, 10}, {40, 10}, {40, 40}});
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Finish", "One Step Back (off)"}));
    Click(10, 40);
    ExpectVertices(ring, {{10, 40}, {10, 10}, {40, 10}, {40, 40}, {10, 40}});
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Finish", "One Step Back"}));
    // Stepping back must remove the last point and also reset vertex 0 to the new last one, here
    // from (10, 40) to (40, 40), or the ring would no longer meet itself.
    Local(37020);
    ExpectVertices(ring, {{40, 40}, {10, 10}, {40, 10}, {40, 40}});
    EXPECT_EQ(UndoSteps(), 1);
    // Finish adds the rubber band's end and restarts.
    MoveTo(20, 30);
    EditBar(kEditBarFinish);
    ExpectVertices(ring, {{20, 30}, {10, 10}, {40, 10}, {40, 40}, {20, 30}});
    EXPECT_EQ(manager_->GetCurrentTool()->GetStep(), 0);
    // The tool has to let go of the finished ring, so that the next click begins a new one.
    EXPECT_EQ(static_cast<CIrregularPolygonTool*>(manager_->GetCurrentTool())->GetCommitted(), nullptr);
}

TEST_F(DoubleLineToolsTest, IrregularPolygonWithALockedLength) {
    Start(32804);
    Type(0, "10");
    EditBar(kEditBarLocked, 0);
    // The third click is aimed from (20, 10), not from the second click. The direction to (50, 50)
    // is (30, 40) of length 50, so 10 units along it add (6, 8) and give (26, 18).
    Clicks({{10, 10}, {50, 10}, {50, 50}});
    // Each point lies 10 from the one before, in the pointer's direction.
    ExpectVertices(LiveGraphics().at(0), {{26, 18}, {10, 10}, {20, 10}, {26, 18}});
}

TEST_F(DoubleLineToolsTest, DoubleIrregularPolygonIsAClosedDoubleLine) {
    Start(32815);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29289);
    Clicks({{10, 10}, {40, 10}, {40, 40}});
    Graphic* ring = LiveGraphics().at(0);
    EXPECT_EQ(GraphicGetFields(ring)->regenMethod, method_);
    EXPECT_EQ(GraphicGetFields(ring)->closed, 1);
    EXPECT_EQ(manager_->GetCurrentTool()->GetPromptHelpId(), 29290);
    EXPECT_TRUE(HasOutline(ring));
}

TEST_F(DoubleLineToolsTest, DoubleParallelAndPerpendicularCommitDoubleLines) {
    // The reference line for both tools. The first click, 2 units above it, picks it, and the
    // second one commits the new line.
    AddLine(20, 50, 60, 50);
    const int ids[] = {32813, 32810};
    for (int id : ids) {
        SCOPED_TRACE(id);
        const size_t before = LiveGraphics().size();
        Start(id);
        Click(30, 52);
        Click(30, 60);
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        Graphic* line = LiveGraphics().back();
        EXPECT_EQ(GraphicGetFields(line)->regenMethod, method_);
        // The two commands may run different tool classes, so the cast goes to the common base
        // that offers GetGraphic.
        auto* tool = dynamic_cast<CGraphicTool*>(manager_->GetCurrentTool());
        ASSERT_NE(tool->GetGraphic(), nullptr);
        EXPECT_EQ(GraphicGetFields(tool->GetGraphic())->regenMethod, method_);
        EXPECT_EQ(tool->GetStep(), 0);
        EXPECT_EQ(UndoCaption(), id == 32813 ? "Parallel" : "Perpendicular");
    }
}

} // namespace
} // namespace kdwtest

namespace kdwtest {
namespace {

// Every drawing tool of the factory: its property style, method, help id at the first step and
// prompt.
TEST_F(DoubleLineToolsTest, EachToolsStyleMethodHelpAndPrompt) {
    // A null method means the graphic under construction must have regenMethod 0. The style does
    // not decide this: 32822 has the curve style but no method.
    struct Case {
        int command;
        const char* style;
        const char* method;
        int help;
        const char* prompt;
    };
    // Prompts are compared whole, so the leading space in the polygon prompts counts.
    const Case cases[] = {
        {32806, "Generic Properties", nullptr, 29224, "Define the first corner of the box"},
        {32831, "Generic Properties", nullptr, 29226, "Define the first corner of the box"},
        {32803, "Generic Properties", nullptr, 29396, " Define the center point of the polygon"},
        {32812, "DoubleLine Properties", "KDW25DBLLINE", 29301, " Define the center point of the polygon"},
        {32809, "DoubleLine Properties", "KDW25DBLLINE", 29291, "Define the start point of the line"},
        {32811, "DoubleLine Properties", "KDW25DBLLINE", 29297, "Define the start point of the line"},
        {32814, "DoubleLine Properties", "KDW25DBLLINE", 29299, "Define the first corner of the box"},
        {33037, "DoubleLine Properties", "KDW25DBLLINE", 29303, "Define the first corner of the box"},
        {32813, "DoubleLine Properties", "KDW25DBLLINE", 29293, "Define a line to make parallel to"},
        {32810, "DoubleLine Properties", "KDW25DBLLINE", 29295, "Define a line to make a perpendicular to"},
        {32815, "DoubleLine Properties", "KDW25DBLLINE", 29289, "Define the start point of the line"},
        {32804, "Generic Properties", nullptr, 29386, "Define the start point of the line"},
        {32787, "Curve Properties", "KDW30CURVE", 29287, "Define the start point of the line"},
        {32786, "Curve Properties", "KDW30CURVE", 29285, "Define the start point of the line"},
        {32822, "Curve Properties", nullptr, 29421, "Use your mouse to draw in free form"},
        {32818, "Point Properties", "KDW30POINT", 29407, "Define the position of the marker"},
        {33033, "Point Properties", "KDW30POINT", 29407, "Define the position of the marker"},
        {32823, "Text Properties", nullptr, 29425, "Define start text position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Nothing is clicked, so everything below describes the tool's first step; the next Start
        // replaces the tool as it stands.
        Start(c.command);
        CTool* tool = manager_->GetCurrentTool();
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(tool->GetPropertyStyle(), nullptr);
        EXPECT_STREQ(tool->GetPropertyStyle()->name, c.style);
        auto* graphicTool = dynamic_cast<CGraphicTool*>(tool);
        ASSERT_NE(graphicTool, nullptr);
        ASSERT_NE(graphicTool->GetGraphic(), nullptr) << "a graphic under construction from the start";
        EXPECT_EQ(GraphicGetFields(graphicTool->GetGraphic())->regenMethod, c.method ? Method(c.method) : 0);
        EXPECT_EQ(tool->GetPromptHelpId(), c.help);
        EXPECT_EQ(Prompt(), c.prompt);
    }
}

} // namespace
} // namespace kdwtest
