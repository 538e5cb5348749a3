/*
 * Checks the life of a drawing and what hangs on it: its tables, its link to the app, the
 * numbering of its graphic tree, its named views and the search for used blocks. The plain fixture
 * supplies an app, and the tests make and dispose their own drawings before it goes. A derived
 * fixture adds a drawing with a root group and builds blocks and insertions by hand, so that the
 * search can be run on nested and circular definitions. The guard that stops such walks is also
 * tested alone, without an app.
 */
#include "kddb/Drawing.h"

#include "AppRecord.h"
#include "BlockWalk.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/BrushStyle.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include <gtest/gtest.h>

#include <string>

using kddb::test::Notices;
using kddb::test::TempFolder;

namespace {

// The variable behind the coordinate space; writing it directly gets past the range check of
// DrawingSetCoordSpace.
constexpr uint16_t kGdSpace = 20536;

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        // The list of notices is shared between tests, so it is emptied after the app is made and
        // before the test body runs.
        Notices().clear();
    }
    void TearDown() override { AppDispose(&app_); }

    TempFolder folder_;
    App* app_ = nullptr;
};

// DrawingNew works without an app, so nothing here comes from the INI file: the one brush style,
// "Solid", is made by the call itself.
TEST_F(DrawingTest, ANewDrawingHasItsTablesAndNothingElse) {
    Drawing* drawing = DrawingNew();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->root, nullptr);
    EXPECT_EQ(drawing->firstViewport, nullptr);
    EXPECT_EQ(drawing->app, nullptr);
    EXPECT_EQ(DrawingGetApp(drawing), nullptr);
    EXPECT_EQ(DrawingGetApp(nullptr), nullptr);
    EXPECT_EQ(drawing->nextGraphicId, 1u);
    for (const char* name :
         {"_Views_", "_Layers_", "_PropertyStyles_", "_LineStyles_", "_BrushStyles_", "_TemplateSymbols_",
          "_TemplateMacros_", "_AppIDs_", "_Blocks_", "_PropertyTrees_", "_DrawingDefaults_"}) {
        EXPECT_NE(DrawingGetTable(drawing, name), nullptr) << name;
    }
    Table* brushes = DrawingGetTable(drawing, "_BrushStyles_");
    TableEntryID solid = BrushStyleGetID(brushes, "Solid");
    ASSERT_NE(solid, 0);
    EXPECT_EQ(BrushStyleGetFlags(brushes, solid), BRUSH_HATCH);
    EXPECT_EQ(TableCount(brushes), 1);
    DrawingDispose(&drawing);
    EXPECT_EQ(drawing, nullptr);
}

// Changes to one drawing must not show in the other, and disposing the first must leave the tables
// of the second whole; the counts are therefore taken again after the first is gone.
TEST_F(DrawingTest, TwoLiveDrawingsKeepTheirOwnTables) {
    Drawing* a = AppDrawingNew(app_, 1);
    Drawing* b = AppDrawingNew(app_, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DrawingGetApp(a), app_);
    EXPECT_NE(DrawingGetTable(a, "_Layers_"), DrawingGetTable(b, "_Layers_"));
    TableEntryID walls = LayerNew(a, "WALLS", 1, 0, 0, 255, 0, 3);
    ASSERT_NE(walls, 0);
    EXPECT_EQ(LayerGetID(b, "WALLS"), 0);
    EXPECT_EQ(TableCount(DrawingGetTable(b, "_Layers_")), 1);
    DrawingSetCoordSpace(a, 1);
    EXPECT_EQ(DrawingGetCoordSpace(a), 1);
    EXPECT_EQ(DrawingGetCoordSpace(b), 0);
    DrawingDispose(&a);
    EXPECT_EQ(TableCount(DrawingGetTable(b, "_Layers_")), 1);
    EXPECT_EQ(TableCount(DrawingGetTable(b, "_LineStyles_")), 9);
    DrawingDispose(&b);
}

TEST_F(DrawingTest, VariableChangesReachTheAppOnceTheDrawingIsLoaded) {
    // The callback is set before the drawing is made, so a notice sent during the load would be
    // caught by the check for an empty list.
    app_->callbacks.variableChanged = kddb::test::RecordNotice;
    Drawing* drawing = AppDrawingNew(app_, 1);
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(Notices().empty()); // the load reports nothing
    EXPECT_EQ(kddb::DrawingNotifyTarget(drawing, nullptr), app_);
    DrawingSetCoordSpace(drawing, 1);
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].table, drawing->variables);
    EXPECT_EQ(Notices()[0].variableId, kGdSpace);
    // The new value reaches the callback as text, although the variable is an integer.
    EXPECT_EQ(Notices()[0].text, "1");
    DrawingDispose(&drawing);
}

TEST_F(DrawingTest, CoordinateSpaceAndItsUnit) {
    Drawing* drawing = AppDrawingNew(app_, 0);
    // Space 0 answers with the ID of the drawing unit variable. Space 1 answers with one of the
    // two paper unit variables, picked by the second argument.
    EXPECT_EQ(DrawingGetCoordSpaceUnit(drawing, 0), 20531);
    // A space out of range is refused and the old one stays.
    DrawingSetCoordSpace(drawing, 7);
    EXPECT_EQ(DrawingGetCoordSpace(drawing), 0);
    DrawingSetCoordSpace(drawing, 1);
    EXPECT_EQ(DrawingGetCoordSpaceUnit(drawing, 0), 20532);
    EXPECT_EQ(DrawingGetCoordSpaceUnit(drawing, 1), 20533);
    // The setter is bypassed here, so the getter has to cope with a bad stored value by itself; it
    // reads 5 as space 0.
    TableSetIntVar(drawing->variables, kGdSpace, 5);
    EXPECT_EQ(DrawingGetCoordSpace(drawing), 0);
    EXPECT_EQ(DrawingGetCoordSpace(nullptr), 0);
    EXPECT_EQ(DrawingReplaceDuplicates(drawing), 1);
    DrawingDispose(&drawing);
}

// The tree is built before it is given to the drawing, so SettingGraphic has to reach graphics
// already nested two deep. IDs are handed out from 1 with a parent before its child: root 1, first
// 2, second 3, which leaves 4 as the next free one.
TEST_F(DrawingTest, SettingTheRootNumbersItsTree) {
    Drawing* drawing = AppDrawingNew(app_, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* first = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* second = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(root, first);
    GraphicAdd(first, second);
    DrawingSetGraphic(drawing, root);
    EXPECT_EQ(drawing->root, root);
    EXPECT_TRUE(root->flags & GF_ROOT);
    EXPECT_EQ(GraphicGetDrawing(second), drawing);
    EXPECT_EQ(GraphicGetID(root), 1u);
    EXPECT_EQ(GraphicGetID(first), 2u);
    EXPECT_EQ(GraphicGetID(second), 3u);
    EXPECT_EQ(drawing->nextGraphicId, 4u);
    DrawingDispose(&drawing); // frees the tree
}

TEST_F(DrawingTest, NamedViews) {
    Drawing* drawing = AppDrawingNew(app_, 0);
    Extents* box = ExtentsNewEx();
    // The arguments are the low corner followed by the high corner. The stored view keeps x2 = 4
    // but has z1 = 0 instead of 3, so a view is flat.
    ExtentsSet(box, 1, 2, 3, 4, 5, 6);
    TableEntryID id = ViewNew(drawing, "Plan", box);
    ASSERT_NE(id, 0);
    EXPECT_EQ(ViewNew(drawing, "Plan", box), 0); // a name already there: nothing made, nothing kept
    Extents* stored = ViewGetExtents(drawing, id);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(stored->x2, 4.0f);
    EXPECT_FLOAT_EQ(stored->z1, 0.0f);
    ExtentsSet(box, 10, 20, 0, 30, 40, 0);
    EXPECT_EQ(ViewSetExtents(drawing, id, box), id);
    EXPECT_FLOAT_EQ(ViewGetExtents(drawing, id)->y2, 40.0f);
    // No view has the ID 99; the failure is reported as 0, whereas success returns the ID.
    EXPECT_EQ(ViewSetExtents(drawing, 99, box), 0);
    ViewNew(drawing, "Kept", box); // freed with the drawing
    // Here 0 goes with success, the opposite of ViewNew and ViewSetExtents; the lookup that
    // follows confirms the view is gone.
    EXPECT_EQ(ViewDelete(drawing, id), 0);
    EXPECT_EQ(ViewGetExtents(drawing, id), nullptr);
    // The box stays the test's own after ViewNew, and is disposed while the view "Kept" still
    // exists.
    ExtentsDispose(&box);
    DrawingDispose(&drawing);
}

// Blocks built the way the block family stores them: an entry of _Blocks_ holding a group attached
// to the drawing; an insertion is a kind-17 graphic whose data names the table and the block ID.
class DrawingBlockUse : public DrawingTest {
protected:
    // The base SetUp must run first because it makes the app that the drawing is created from;
    // TearDown goes the other way round.
    void SetUp() override {
        DrawingTest::SetUp();
        drawing_ = AppDrawingNew(app_, 0);
        blocks_ = DrawingGetTable(drawing_, "_Blocks_");
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root);
    }
    void TearDown() override {
        DrawingDispose(&drawing_);
        DrawingTest::TearDown();
    }
    // The table entry holds the group as its data, and attaching ties the group to the drawing
    // without placing it under the root. A block defined this way is therefore not yet used.
    TableEntryID Block(const char* name) {
        Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
        TableEntryID id = TableEntryNew(blocks_, name, block);
        GraphicAttach(block, drawing_);
        return id;
    }
    Graphic* BlockGraphic(TableEntryID id) { return static_cast<Graphic*>(TableEntryGetData(blocks_, id)); }
    // The insertion refers to its block by table and ID, not by pointer, so a search has to look
    // the block up to go on into it.
    void Insert(Graphic* parent, TableEntryID id) {
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        auto* data = static_cast<kddb::InsertDataLayout*>(insertion->data);
        data->blocks = blocks_;
        data->blockId = id;
        GraphicAdd(parent, insertion);
    }

    Drawing* drawing_ = nullptr;
    Table* blocks_ = nullptr;
};

// The root reaches WALL through a nested group, and DOOR through WALL. SPARE is inserted only
// inside itself, which the root never reaches, so it does not count as used.
TEST_F(DrawingBlockUse, FindsUsesThroughOtherBlocksAndNotMereDefinitions) {
    TableEntryID door = Block("DOOR");
    TableEntryID wall = Block("WALL");
    TableEntryID spare = Block("SPARE");
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(drawing_->root, group);
    Insert(group, wall);
    Insert(BlockGraphic(wall), door);
    Insert(BlockGraphic(spare), spare);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "WALL", 0), 1);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "DOOR", 0), 1);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "SPARE", 0), 0);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "NOSUCH", 0), 0);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "DOOR", GF_SELECTED), 0); // nothing passes the filter
}

// OTHER is not found at first, so the search has to exhaust every path, including SELF into SELF
// and RING1 into RING2 and back. Without a stop at a block already on the path it would not end.
TEST_F(DrawingBlockUse, ABlockThatInsertsItselfEndsTheSearch) {
    TableEntryID self = Block("SELF");
    TableEntryID ring1 = Block("RING1");
    TableEntryID ring2 = Block("RING2");
    TableEntryID other = Block("OTHER");
    Insert(BlockGraphic(self), self);
    Insert(BlockGraphic(ring1), ring2);
    Insert(BlockGraphic(ring2), ring1);
    Insert(drawing_->root, self);
    Insert(drawing_->root, ring1);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "OTHER", 0), 0);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "RING2", 0), 1);
    // Now the path root, RING1, RING2, OTHER exists. Stopping at the ring must not hide what hangs
    // on a block inside it.
    Insert(BlockGraphic(ring2), other);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "OTHER", 0), 1);
}

TEST(DrawingBlockWalk, RefusesABlockOnItsPathAndTooDeepANesting) {
    // The graphics are blank and serve only as distinct addresses. There is one more than the
    // nesting limit, to have a fresh block for the refusal at the end.
    Graphic blocks[kddb::kMaxBlockNesting + 1] = {};
    kddb::BlockWalkGuard guard;
    EXPECT_TRUE(guard.Enter(&blocks[0]));
    EXPECT_FALSE(guard.Enter(&blocks[0]));
    {
        // The scope enters the block and leaves it again at the closing brace. The second scope is
        // refused, and must not leave a block it did not enter: the depth afterwards is exactly 1,
        // for blocks[0].
        kddb::BlockScope inner(guard, &blocks[1]);
        EXPECT_TRUE(inner);
        kddb::BlockScope again(guard, &blocks[1]);
        EXPECT_FALSE(again);
    }
    EXPECT_EQ(guard.Depth(), 1u);
    // Starting at 1 counts the block still on the path, so the loop fills the guard exactly to its
    // limit. The block tried next is new to the path, so its refusal can only come from the depth.
    for (std::size_t i = 1; i < kddb::kMaxBlockNesting; ++i) {
        EXPECT_TRUE(guard.Enter(&blocks[i]));
    }
    EXPECT_FALSE(guard.Enter(&blocks[kddb::kMaxBlockNesting]));
}

// The app is made from the bad file all the same; the failure shows when a drawing is asked for,
// and the result is null instead of a partly filled drawing.
TEST_F(DrawingTest, AFailedLoadGivesNoDrawing) {
    folder_.Write("BAD.INI", "[BrushStyle_Table]\nBROKEN=T\n\n[Layer_Table]\n0=1,0,CONTINUOUS,0\n");
    App* app = AppNewEx(nullptr, nullptr, folder_.File("BAD.INI").c_str(), nullptr, "Bad", 0);
    EXPECT_EQ(AppDrawingNew(app, 1), nullptr);
    AppDispose(&app);
}

} // namespace
