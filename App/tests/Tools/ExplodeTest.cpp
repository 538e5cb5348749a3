// Explode and Ungroup: insertions of nested blocks, generated children of custom entities, texts into
// outlines, polylines into pieces, filled polylines, dropped links, and the refusals.
#include "SelectFixture.h"
#include "kddb/Block.h"
#include "kddb/Insert.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Edit/SelectionCommands.h"

namespace kdwtest {
namespace {

// Checks what the explode command puts in place of one selected graphic: which pieces appear, in
// what order, with which attributes, and under which undo caption. A test builds a graphic in the
// drawing, selects it, starts the select tool and offers command 38053 to the tool manager.
// Offering it with true runs it, while false only asks whether it is enabled. Several tests then
// undo once and expect the very same graphic pointer back, so the exploded graphic has to outlive
// its removal from the live list.
class ExplodeTest : public SelectFixture {
protected:
    // Places a block, shifted by (dx, dy), under the given parent. The parent may be the drawing's
    // root or another block's graphic, which is how the tests nest blocks and make a block contain
    // itself.
    Graphic* Insert(TableEntryID block, double dx, double dy, Graphic* parent) {
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
        Vertex* shift = VertexNewEx(dx, dy, 0);
        Matrix* m = MatrixOffset(nullptr, shift);
        InsertSetData(insertion, BlocksFromDrawing(drawing_), block, m);
        MatrixDispose(&m);
        VertexDispose(&shift);
        GraphicAdd(parent, insertion);
        return insertion;
    }
    // Selects the graphic before the select tool starts, then runs the command and returns the
    // manager's result. Tests that need a step in between, or want only the enabled state, spell
    // the sequence out themselves.
    int Explode(Graphic* graphic) {
        SelectOnly({graphic});
        StartSelect();
        return manager_->OfferCommand(38053, true);
    }
};

TEST_F(ExplodeTest, AnInsertionOfANestedBlockGivesItsGraphicsOneLevelDown) {
    Table* blocks = BlocksFromDrawing(drawing_);
    Graphic* inner = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(inner, Square(0, 0, 5));
    const TableEntryID innerId = BlocksAddBlock(blocks, "Inner", inner);
    Graphic* outer = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* own = Square(0, 0, 10);
    GraphicSetLayer(own, 0);
    // The value -2 means colour by block: the square has no colour of its own and must come out
    // with the one set on the insertion.
    GraphicSetPenColor(own, static_cast<uint32_t>(-2));
    GraphicAdd(outer, own);
    Insert(innerId, 20, 0, outer);
    const TableEntryID outerId = BlocksAddBlock(blocks, "Outer", outer);
    Graphic* insertion = Insert(outerId, 30, 40, root_);
    GraphicSetTreeIDs(insertion, drawing_);
    GraphicSetPenColor(insertion, 0x0000FF);
    EXPECT_EQ(Explode(insertion), kResultSelectionInfo);
    const std::vector<Graphic*> live = LiveGraphics();
    // Only one level is opened: the outer block's own square and its nested insertion. The inner
    // square of side 5 stays inside that insertion.
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(GraphicGetFields(live[0])->kind, GK_GROUP);
    // The square sits at the block's origin, so the insertion's shift of (30, 40) moves its
    // corners to between (30, 40) and (40, 50).
    ExpectVertices(live[0], {{30, 40}, {40, 40}, {40, 50}, {30, 50}, {30, 40}});
    EXPECT_EQ(GraphicGetPenColor(live[0]), 0x0000FFu) << "colour by block takes the insertion's";
    EXPECT_EQ(GraphicGetLayer(live[0]), GraphicGetLayer(insertion));
    EXPECT_EQ(GraphicGetFields(live[1])->kind, GK_INSERT) << "the nested insertion stays an insertion";
    EXPECT_TRUE(Selected(live[0]) && Selected(live[1]));
    EXPECT_EQ(UndoCaption(), "Explode (Insert to graphics)");
    EXPECT_EQ(Modified(), 1);
    UndoEngineUndo(drawing_);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(LiveGraphics()[0], insertion);
}

TEST_F(ExplodeTest, AnInsertionOfABlockThatInsertsItselfIsRefused) {
    Table* blocks = BlocksFromDrawing(drawing_);
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(block, Square(0, 0, 5));
    const TableEntryID id = BlocksAddBlock(blocks, "Loop", block);
    // The block must be in the table before it can contain itself, since the insertion needs the
    // id that BlocksAddBlock returns.
    Insert(id, 10, 0, block);
    Graphic* insertion = Insert(id, 0, 0, root_);
    SelectOnly({insertion});
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(38053, false), kResultCommandDisabled);
    // Running the refused command still counts as handled, but the drawing keeps its single
    // insertion.
    EXPECT_EQ(manager_->OfferCommand(38053, true), kResultHandled);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(ExplodeTest, AnEntityWithGeneratedChildrenGivesPlainGraphicsAndItsPathUnderItsId) {
    // The shape of a custom entity: a path of its own and the children its regeneration made.
    Graphic* entity = AddPolyline({{10, 10}, {50, 10}});
    // Ids are handed out before the sides are added, so this call numbers the entity alone. That
    // id is compared with those of the pieces later.
    GraphicSetTreeIDs(entity, drawing_);
    for (double y : {8.0, 12.0}) {
        Graphic* side = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (double x : {10.0, 50.0}) {
            Vertex* v = VertexNewEx(x, y, 0);
            v->flags = VF_PEN_DOWN;
            GraphicVertexAdd(side, v);
            VertexDispose(&v);
        }
        // The flag marks the side as made by regeneration. Exploding must clear it, so that the
        // side becomes a graphic in its own right.
        prGraphicSetFlags(side, prGraphicGetFlags(side) | GF_GENERATED);
        GraphicAdd(entity, side);
    }
    const uint32_t id = GraphicGetID(entity);
    Explode(entity);
    const std::vector<Graphic*> live = LiveGraphics();
    // Three pieces: the entity's own path and its two sides. The path must also have lost its
    // children, or the sides would be there twice.
    ASSERT_EQ(live.size(), 3u);
    // The path right after the entity's place, then the children.
    ExpectVertices(live[0], {{10, 10}, {50, 10}});
    EXPECT_EQ(GraphicGetID(live[0]), id) << "the path keeps the entity's id";
    EXPECT_EQ(GraphicCount(live[0], 0, GF_NORMAL), 0u);
    for (Graphic* g : {live[1], live[2]}) {
        EXPECT_FALSE(prGraphicGetFlags(g) & GF_GENERATED);
        EXPECT_EQ(GraphicVertexAt(g, 0)->flags & 0x00F0, 0x00F0);
        EXPECT_TRUE(Selected(g));
        EXPECT_NE(GraphicGetID(g), id);
    }
    ExpectVertices(live[1], {{10, 8}, {50, 8}});
    EXPECT_EQ(UndoCaption(), "Explode (Ungroup to graphics)");
}

TEST_F(ExplodeTest, ATextBecomesItsOutlines) {
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    GraphicSetTextFont(text, "Times New Roman");
    Vertex* at = VertexNewEx(20, 20, 0);
    ASSERT_EQ(TextSetVWHAEx(text, at, 0, 10, 0, "Ab"), 1);
    VertexDispose(&at);
    GraphicAdd(root_, text);
    GraphicSetTreeIDs(text, drawing_);
    Explode(text);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0], text);
    // The outlines may arrive as child graphics or as vertices of the graphic itself, so both are
    // counted. The number depends on the font, so the test asks only for more than none.
    EXPECT_GT(GraphicCount(live[0], 0, GF_NORMAL) + GraphicVertexCount(live[0], 0, 0xFFFF), 0u);
    EXPECT_EQ(UndoCaption(), "Explode (Text to multiline)");
    UndoEngineUndo(drawing_);
    EXPECT_EQ(LiveGraphics().at(0), text);
}

TEST_F(ExplodeTest, ATextWithoutOutlinesStaysAndBeeps) {
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    Vertex* at = VertexNewEx(20, 20, 0);
    TextSetVWHAEx(text, at, 0, 10, 0, "");
    VertexDispose(&at);
    GraphicAdd(root_, text);
    // The count is taken just before the command, so that only the beep of the refusal is
    // measured.
    const size_t beeps = Beeps();
    Explode(text);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(LiveGraphics()[0], text);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(ExplodeTest, AClosedOutlineWithOnePenUpGapBecomesOneOpenPolylineFromTheGap) {
    Graphic* outline = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {20, 35}, {10, 30}, {10, 10}});
    // A vertex's pen flag belongs to the segment that ends there, so clearing it on vertex 3
    // removes the line from (30, 30) to (20, 35).
    GraphicVertexAt(outline, 3)->flags &= ~VF_PEN_DOWN;
    Explode(outline);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    // The piece starts after the gap, at (20, 35), and runs on through the point where the outline
    // closed. First and last vertex coincide there, so (10, 10) appears once and six vertices
    // become five.
    ExpectVertices(live[0], {{20, 35}, {10, 30}, {10, 10}, {30, 10}, {30, 30}});
    EXPECT_EQ(UndoCaption(), "Explode (Multiline to segments)");
}

TEST_F(ExplodeTest, AFilledRectangleGivesItsOutlineAndAFillAndOneUndoRestoresIt) {
    Graphic* filled = AddPolyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    GraphicSetBrushStyle(filled, 1);
    GraphicGetFields(filled)->closed = 1;
    Explode(filled);
    const std::vector<Graphic*> live = LiveGraphics();
    // Outline and fill are separate graphics: the first keeps the lines without a brush, the
    // second keeps the brush with its pen up throughout. One undo must take back both.
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(GraphicGetBrushStyle(live[0]), 0) << "the outline without fill";
    EXPECT_EQ(GraphicGetBrushStyle(live[1]), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(GraphicVertexAt(live[1], i)->flags & VF_PEN_DOWN) << "only the fill is drawn";
    UndoEngineUndo(drawing_);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(LiveGraphics()[0], filled);
}

TEST_F(ExplodeTest, DroppingTheLinksOfADimensionMarksTheDrawingModified) {
    Graphic* line = AddLine(10, 10, 30, 10);
    GraphicVertexAt(line, 0)->flags |= VF_SNAP;
    GraphicVertexAt(line, 1)->flags |= VF_SNAP;
    Graphic* dimension = AddPolyline({{10, 10}, {30, 10}, {20, 20}});
    GraphicVertexAt(dimension, 0)->flags |= VF_LINK;
    Link(line, dimension);
    // Makes sure the link really exists beforehand; otherwise the later check that it is gone
    // would prove nothing.
    ASSERT_TRUE(prGraphicGetFlags(dimension) & GF_LINK_ASSOCIATE);
    SelectOnly({dimension});
    StartSelect();
    // Cleared after the setup and right before the command, so that the modified state seen at the
    // end comes from dropping the links.
    ClearModified();
    manager_->OfferCommand(38053, true);
    EXPECT_FALSE(prGraphicGetFlags(dimension) & GF_LINK_ASSOCIATE);
    EXPECT_EQ(LiveGraphics().size(), 2u) << "the dimension itself stays";
    // The full caption has 32 characters and the engine keeps 31, so the closing parenthesis is
    // lost.
    EXPECT_EQ(UndoCaption(), std::string("Explode (Drop Association Links)").substr(0, 31)) << "cut by the engine";
    EXPECT_EQ(Modified(), 1);
}

TEST_F(ExplodeTest, ArcsAndTwoSelectedGraphicsCannotBeExploded) {
    Graphic* arc = AddArc(50, 50, 10, 0, 1);
    Graphic* a = AddLine(10, 10, 20, 10);
    Graphic* b = AddLine(10, 20, 20, 20);
    SelectOnly({arc});
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(38053, false), kResultCommandDisabled);
    EXPECT_EQ(manager_->OfferCommand(38051, false), kResultCommandDisabled);
    // The first select tool is stopped before the selection changes, so the second refusal is
    // judged on the two lines alone.
    manager_->StopAllTools();
    SelectOnly({a, b});
    StartSelect();
    EXPECT_EQ(manager_->OfferCommand(38053, false), kResultCommandDisabled);
}

} // namespace
} // namespace kdwtest
