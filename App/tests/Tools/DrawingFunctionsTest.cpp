// Drawing-level functions: settings in world terms, deletes and copies as one undo step with their
// linked dimensions, style trees, picks, and blocks and groups.
#include "ToolHarness.h"
#include "kddb/Block.h"
#include "kddb/Extents.h"
#include "kddb/Layer.h"
#include "kddb/Link.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "platform/Resources.h"

namespace kdwtest {
namespace {

// Checks functions that work on a whole drawing or on its selection, called directly and not
// through a tool. Tests build a few lines, mark some with Selected, call one function, and then
// judge the result by the live graphics, the undo list and the messages and beeps that the shell
// fixture records. Deleted graphics can remain in memory for undo, so Live looks at the normal
// flag instead of relying on the pointer. Many tests also try the refusal or empty case, where the
// function returns 0.
class DrawingFunctionsTest : public ShellFixture {
protected:
    Graphic* Selected(Graphic* graphic) {
        GraphicSetSelected(graphic, 1);
        return graphic;
    }
    bool Live(Graphic* graphic) { return (prGraphicGetFlags(graphic) & GF_NORMAL) != 0; }
};

TEST_F(DrawingFunctionsTest, ApertureAndOrthoSettingsInWorldTerms) {
    EXPECT_DOUBLE_EQ(GetApertureWorld(drawing_), 2.5) << "10 pixels at 4 pixels a unit";
    Table* variables = DrawingGetTable(drawing_, "_DrawingDefaults_");
    // The variable holds degrees while the function returns radians: 45 becomes about 0.785.
    TableSetNumericVar(variables, 20526, 45.0);
    EXPECT_DOUBLE_EQ(GetOrthoStepAngle(drawing_), 45.0 * 0.017453292519943295);
    MoveOriginTo(3, 4);
    EXPECT_DOUBLE_EQ(view_.origin.x, 3);
    EXPECT_DOUBLE_EQ(view_.origin.y, 4);
}

TEST_F(DrawingFunctionsTest, CommandStringsGiveTheirParts) {
    // Parts are separated by line breaks and counted from 0, so part 1 of the first string is
    // "Tip". A string without breaks is returned whole for part 1, and an unregistered id gives 0.
    platform::StringResource strings[] = {{40001, "Prompt\nTip\n\n"}, {40002, "Whole"}};
    platform::RegisterStringResources("KDW32", strings, 2);
    std::string text;
    EXPECT_EQ(LoadCommandString(&text, 40001, 1), 1);
    EXPECT_EQ(text, "Tip");
    EXPECT_EQ(LoadCommandString(&text, 40002, 1), 1);
    EXPECT_EQ(text, "Whole");
    EXPECT_EQ(LoadCommandString(&text, 40003, 1), 0);
    Graphic* line = AddLine(0, 0, 1, 1);
    // The undo caption is part 1 of the command's string, not its prompt.
    EXPECT_EQ(AddGraphicUndoStep(drawing_, line, 40001, 1), 1);
    EXPECT_EQ(UndoCaption(), "Tip");
}

TEST_F(DrawingFunctionsTest, DeleteSelectionTakesDependentDimensionsInOneStep) {
    EXPECT_EQ(DeleteSelection(drawing_, viewport_, 57632), 0) << "nothing selected";
    Graphic* line = Selected(AddLine(0, 0, 10, 0));
    Graphic* other = AddLine(0, 5, 10, 5);
    Graphic* alone = AddLine(20, 20, 30, 20);     // a dimension of the line alone
    Graphic* shared = AddLine(20, 30, 30, 30);    // a dimension of both lines
    // Three links are made: line to alone, line to shared, and other to shared. A dimension goes
    // with the selection only when nothing that stays is linked to it, so alone is deleted and
    // shared survives through other.
    ASSERT_NE(LinkNew(drawing_, line, alone), 0);
    ASSERT_NE(LinkNew(drawing_, line, shared), 0);
    ASSERT_NE(LinkNew(drawing_, other, shared), 0);
    EXPECT_EQ(DeleteSelection(drawing_, viewport_, 57632), 1);
    EXPECT_FALSE(Live(line));
    EXPECT_FALSE(Live(alone));
    EXPECT_TRUE(Live(shared));
    EXPECT_TRUE(Live(other));
    uint32_t iterator = 0;
    // The links of the deleted line are gone too, including the one to the surviving dimension.
    EXPECT_EQ(LinkGetFirst(drawing_, &iterator, line, nullptr), 0);
    ASSERT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_TRUE(Live(line));
    EXPECT_TRUE(Live(alone));
    EXPECT_EQ(UndoEngineUndo(drawing_), 0) << "one step";
}

TEST_F(DrawingFunctionsTest, ClearAllDeletesEverythingInOneStep) {
    EXPECT_EQ(DeleteAllGraphics(drawing_, viewport_, 57633), 0) << "an empty drawing";
    AddLine(0, 0, 10, 0);
    Graphic* construction = AddLine(0, 5, 10, 5);
    // Puts one line on the construction layer to show that clearing does not pass over it.
    GraphicSetLayer(construction, static_cast<uint16_t>(LayerNew(drawing_, "$CONSTRUCTION", 1, 0, 0, 0, 0, 0)));
    EXPECT_EQ(DeleteAllGraphics(drawing_, viewport_, 57633), 1);
    EXPECT_TRUE(LiveGraphics().empty());
    UndoEngineUndo(drawing_);
    EXPECT_EQ(LiveGraphics().size(), 2u);
}

TEST_F(DrawingFunctionsTest, CopyingIntoTheSameDrawingNeverCopiesACopy) {
    Selected(AddLine(0, 0, 10, 0));
    Selected(AddLine(0, 5, 10, 5));
    // The copies are moved up by 20, so lines at heights 0 and 5 give copies at 20 and 25.
    Vertex* offset = VertexNewEx(0, 20, 0);
    Matrix* matrix = MatrixOffset(nullptr, offset);
    EXPECT_EQ(CopySelection(drawing_, viewport_, 57634, matrix, 1, nullptr, nullptr), 1);
    MatrixDispose(&matrix);
    VertexDispose(&offset);
    const std::vector<Graphic*> live = LiveGraphics();
    // Copies join the same root and end up selected, just like the graphics being copied. Exactly
    // four shows that the copying did not pick up its own results.
    ASSERT_EQ(live.size(), 4u);
    EXPECT_NEAR(VerticesOf(live[2])[0].y, 20, 1e-9);
    EXPECT_NEAR(VerticesOf(live[3])[0].y, 25, 1e-9);
    // The selection moves from the originals to the copies.
    EXPECT_FALSE(prGraphicGetFlags(live[0]) & GF_SELECTED);
    EXPECT_TRUE(prGraphicGetFlags(live[3]) & GF_SELECTED);
}

TEST_F(DrawingFunctionsTest, PropertyStyleTreesAreMadeOnceAndFoundAgain) {
    Graphic* tree = GetPropertyStyleTree(drawing_, "Generic Properties", GK_GROUP, 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(GetPropertyStyleTree(drawing_, "Generic Properties", GK_GROUP, 0), tree);
    // The command leads to the very same tree as the style name, so a change to the tree is seen
    // by both routes. A command without a property style gives null, as does an unknown style
    // name.
    EXPECT_EQ(GetCommandPropertyTree(drawing_, 32798), tree);
    EXPECT_EQ(GetCommandPropertyTree(drawing_, 32788), nullptr);
    EXPECT_EQ(GetPropertyStyleTree(drawing_, "No Such Properties", GK_GROUP, 0), nullptr);
    EXPECT_NE(GetCommandDefaultGraphic(drawing_, 32798), nullptr);
    Graphic* graphic = Loose(NewToolGraphic(nullptr, drawing_, GK_GROUP, 0));
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(GraphicGetDrawing(graphic), drawing_);
}

TEST_F(DrawingFunctionsTest, PicksFindLinesWithinTheAperture) {
    AddLine(10, 10, 30, 10);
    AddLine(50, 50, 50, 50); // of no length
    Graphic* segment = Loose(GraphicNewEx(GK_GROUP, nullptr, 0));
    // The point is 1 unit above the line, within the aperture of 2.5, and the nearest point is
    // straight below at (20, 10).
    Vertex* at = VertexNewEx(20, 11, 0);
    Vertex* nearest = VertexNewEx(0, 0, 0);
    EXPECT_EQ(PickLine(drawing_, at, nearest, segment, 1), 1);
    EXPECT_NEAR(nearest->x, 20, 1e-9);
    EXPECT_NEAR(nearest->y, 10, 1e-9);
    EXPECT_EQ(Beeps(), 0u);
    // Only half a unit from the line of no length, yet it is refused, as such a line has no
    // direction to offer.
    VertexSet(at, 50, 50.5, 0);
    EXPECT_EQ(PickLine(drawing_, at, nearest, segment, 1), 0);
    // Now 10 units from the long line, far outside the aperture. Each of the two misses beeps
    // once, which makes 2.
    VertexSet(at, 20, 20, 0);
    EXPECT_EQ(PickLine(drawing_, at, nearest, segment, 1), 0);
    EXPECT_EQ(Beeps(), 2u);
    Graphic* arc = AddArc(80, 80, 5, 0, 0);
    Graphic* picked = nullptr;
    // 5.5 from the centre of an arc of radius 5, so half a unit off the curve itself.
    VertexSet(at, 85.5, 80, 0);
    EXPECT_EQ(PickArc(drawing_, at, nearest, &picked, 0), 1);
    EXPECT_EQ(picked, arc);
    VertexDispose(&at);
    VertexDispose(&nearest);
}

TEST_F(DrawingFunctionsTest, BlocksFromTheSelection) {
    EXPECT_EQ(CreateBlockFromSelection(drawing_, 0, 0, nullptr), 0) << "an empty selection";
    Selected(AddLine(0, 0, 10, 0));
    Selected(AddLine(0, 0, 0, 6));
    Selected(AddLine(10, 6, 4, 6));
    // Makes the shell's name question come back as cancelled; the selection must survive that for
    // the next attempt.
    shell_.blockNameAnswer = false;
    EXPECT_EQ(CreateBlockFromSelection(drawing_, 0, 0, nullptr), 0) << "cancelled";
    shell_.blockNameAnswer = true;
    shell_.blockReplace = 1;
    ASSERT_EQ(CreateBlockFromSelection(drawing_, 0, 1, nullptr), 1);
    Table* blocks = BlocksFromDrawing(drawing_);
    const TableEntryID id = BlocksFindBlock(blocks, "Block1");
    ASSERT_NE(id, 0);
    Vertex* base = BlockGetBasePoint(blocks, id);
    ASSERT_NE(base, nullptr);
    // With no base point given, the middle of the selection's extents is used: x runs from 0 to 10
    // and y from 0 to 6, giving (5, 3).
    EXPECT_NEAR(base->x, 5, 1e-6);
    EXPECT_NEAR(base->y, 3, 1e-6);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u) << "the three lines were replaced by an insertion";
    EXPECT_EQ(GraphicGetFields(live[0])->kind, GK_INSERT);
    EXPECT_EQ(UndoCaption(), "Create Block");
    EXPECT_EQ(shell_.blocksRefreshes, 1);
}

TEST_F(DrawingFunctionsTest, UnpackingARootIsRefusedAndARecordedContainerStaysForItsRecords) {
    EXPECT_EQ(UnpackGraphicGroup(root_, 0, nullptr, 0), 0);
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    for (double y : {0.0, 5.0}) {
        Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 1);
        Vertex* v = VertexNewEx(0, y, 0);
        GraphicVertexAdd(child, v);
        VertexSet(v, 10, y, 0);
        GraphicVertexAdd(child, v);
        VertexDispose(&v);
        GraphicAdd(group, child);
    }
    GraphicAdd(root_, group);
    // This earlier step makes the undo list refer to the group. Unpacking therefore may not free
    // it and only marks it deleted.
    AddGraphicUndoStep(drawing_, group, 38050, 1);
    // Unpacking writes into a record opened by the caller, so the record must be started before
    // and ended after it; one undo then brings the group back.
    UndoRecord* record = UndoEngineStartRecord(drawing_, "Ungroup");
    ASSERT_EQ(UnpackGraphicGroup(group, 1, record, 0), 1);
    UndoEngineEndRecord(drawing_);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_TRUE(prGraphicGetFlags(live[0]) & GF_SELECTED);
    EXPECT_FALSE(Live(group)) << "kept, deleted, for the records that reference it";
    UndoEngineUndo(drawing_);
    EXPECT_TRUE(Live(group));
}

TEST_F(DrawingFunctionsTest, ReadOnlyGraphicsStopSelectionChanges) {
    Graphic* line = Selected(AddLine(0, 0, 10, 0));
    const uint16_t locked = static_cast<uint16_t>(LayerNew(drawing_, "Locked", 1, 0, 1, 0, 0, 0));
    GraphicSetLayer(line, locked);
    // Here 1 means that the selection must not be changed, the reverse of what the name suggests.
    // The refusal also shows one message and beeps once.
    EXPECT_EQ(CheckSelectionChangeable(root_, GF_NORMAL | GF_SELECTED), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed because selection contains graphics which are read only.");
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(CreateBlockFromSelection(drawing_, 0, 0, nullptr), 0);
}

TEST_F(DrawingFunctionsTest, SelectionSummaryPrefix) {
    std::string text = "Select object(s)";
    PrefixSelectionSummary(&text);
    EXPECT_EQ(text, "Select object(s)") << "an empty drawing";
    Selected(AddLine(0, 0, 10, 0));
    AddLine(0, 5, 10, 5);
    // The call on the empty drawing left the text alone, so the prefix is added just once: one
    // selected line out of two.
    PrefixSelectionSummary(&text);
    EXPECT_EQ(text, "1 of 2 selected: Select object(s)");
    EXPECT_EQ(SelectAll(drawing_, nullptr), 1);
    EXPECT_EQ(GraphicCount(root_, 0, GF_NORMAL | GF_SELECTED), 2u);
    EXPECT_EQ(DeselectAll(drawing_, nullptr), 1);
    // A second call finds nothing selected and returns 0, so the result tells whether anything
    // changed.
    EXPECT_EQ(DeselectAll(drawing_, nullptr), 0);
}

} // namespace
} // namespace kdwtest
