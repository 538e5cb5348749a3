/*
 * Checks the drawing's block table, where a name leads to a graphic kept outside the drawing's own
 * tree. The fixture makes a new drawing for a test and borrows the table from it. Most tests turn
 * on ownership: an accepted add hands the graphic to the table, deleting the entry or setting
 * another graphic hands it back to the caller, and disposing frees it. The pool's count of
 * graphics in use shows which of these happened, so the count is taken just before the calls it
 * measures.
 */
#include "kddb/Block.h"

#include "BlockWalk.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

namespace {

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        ASSERT_NE(drawing_, nullptr);
        blocks_ = BlocksFromDrawing(drawing_);
        ASSERT_NE(blocks_, nullptr);
    }
    // Runs even when an assertion stopped SetUp, so drawing_ can still be null here.
    void TearDown() override { DrawingDispose(&drawing_); }

    // The test owns the result until the table or a parent graphic takes it.
    static Graphic* NewBlockGraphic() { return GraphicNewEx(GK_GROUP, nullptr, 0); }

    Drawing* drawing_ = nullptr;
    Table* blocks_ = nullptr;
};

TEST_F(BlockTest, AddedBlocksAreFoundAndAttachedToTheDrawing) {
    Graphic* door = NewBlockGraphic();
    TableEntryID id = BlocksAddBlock(blocks_, "DOOR", door);
    ASSERT_NE(id, 0);
    EXPECT_EQ(BlocksFindBlock(blocks_, "DOOR"), id);
    EXPECT_EQ(BlocksFindBlock(blocks_, "door"), id); // names compare without case
    EXPECT_EQ(BlocksFindBlock(blocks_, "WINDOW"), 0);
    EXPECT_EQ(BlocksFindBlock(nullptr, "DOOR"), 0);
    EXPECT_EQ(BlockGetGraphic(blocks_, id), door);
    EXPECT_EQ(BlockGetGraphic(blocks_, 0), nullptr);
    EXPECT_EQ(BlockGetGraphic(nullptr, id), nullptr);
    EXPECT_EQ(GraphicGetDrawing(door), drawing_);
    EXPECT_EQ(drawing_->root, nullptr); // outside the drawing's tree
    BlockSetLayer(blocks_, id, 7);
    EXPECT_EQ(door->layer, 7);
}

TEST_F(BlockTest, AddingAnExistingNameKeepsTheIdAndDisposesTheOldGraphic) {
    TableEntryID id = BlocksAddBlock(blocks_, "DOOR", NewBlockGraphic());
    // Counted while the old graphic is alive: the replacement adds one and disposing the old
    // graphic takes one away, so the count ends where it began.
    std::size_t inUse = kddb::PoolInUse(kddb::PoolKind::Graphic);
    Graphic* replacement = NewBlockGraphic();
    EXPECT_EQ(BlocksAddBlock(blocks_, "DOOR", replacement), id);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), inUse);
    EXPECT_EQ(BlockGetGraphic(blocks_, id), replacement);
    // Adding the block's own graphic again leaves it alive.
    EXPECT_EQ(BlocksAddBlock(blocks_, "DOOR", replacement), id);
    EXPECT_EQ(BlockGetGraphic(blocks_, id), replacement);
    EXPECT_EQ(TableCount(blocks_), 1);
}

TEST_F(BlockTest, RefusedBlocksAttachNothing) {
    Graphic* graphic = NewBlockGraphic();
    EXPECT_EQ(BlocksAddBlock(blocks_, "A_NAME_THAT_IS_MUCH_TOO_LONG_FOR_THE_TABLE", graphic), 0);
    // A refused graphic stays the caller's, which is why the same one can be used again below.
    EXPECT_EQ(GraphicGetDrawing(graphic), nullptr);
    EXPECT_EQ(BlocksAddBlock(nullptr, "DOOR", graphic), 0);

    // A graphic that sits in a tree would be owned twice.
    Graphic* parent = NewBlockGraphic();
    GraphicAdd(parent, graphic);
    EXPECT_EQ(BlocksAddBlock(blocks_, "DOOR", graphic), 0);
    EXPECT_EQ(TableCount(blocks_), 0);
    // The graphic is a child of the parent by now, so it must not be disposed separately.
    GraphicDispose(&parent);
}

TEST_F(BlockTest, TheBasePointIsTheFirstVertex) {
    Graphic* block = NewBlockGraphic();
    TableEntryID id = BlocksAddBlock(blocks_, "BASE", block);
    EXPECT_EQ(BlockGetBasePoint(blocks_, id), nullptr);

    Vertex* given = VertexNewEx(5, 6, 7);
    // All bits are set to show that the flags are not taken over: the base point ends up with
    // exactly 0x2.
    given->flags = 0xFFFF;
    BlockSetBasePoint(blocks_, id, given);
    Vertex* base = BlockGetBasePoint(blocks_, id);
    ASSERT_NE(base, nullptr);
    // The block holds a vertex of its own; the one passed in stays with the test, which disposes
    // it at the end.
    EXPECT_NE(base, given);
    EXPECT_EQ(block->vertexCount, 1u);
    EXPECT_DOUBLE_EQ(base->x, 5);
    EXPECT_DOUBLE_EQ(base->z, 7);
    EXPECT_EQ(base->flags, 0x2);

    Vertex other{};
    other.x = 1;
    other.y = 2;
    other.z = 3;
    other.flags = VF_DEFAULT;
    // With a second vertex present, a count of 2 after the next call proves that the base point
    // was moved and no third vertex was added.
    GraphicVertexAdd(block, &other);
    VertexSet(given, -1, -2, -3);
    base->flags = VF_DEFAULT | 0x2;
    BlockSetBasePoint(blocks_, id, given);
    EXPECT_EQ(BlockGetBasePoint(blocks_, id), base); // moved, not added
    EXPECT_EQ(block->vertexCount, 2u);
    EXPECT_DOUBLE_EQ(base->y, -2);
    EXPECT_EQ(base->flags, 0x2);
    VertexDispose(&given);
}

TEST_F(BlockTest, DeleteLeavesTheGraphicAndDisposeFreesIt) {
    Graphic* kept = NewBlockGraphic();
    TableEntryID keptId = BlocksAddBlock(blocks_, "KEPT", kept);
    TableEntryID goneId = BlocksAddBlock(blocks_, "GONE", NewBlockGraphic());
    std::size_t inUse = kddb::PoolInUse(kddb::PoolKind::Graphic);

    EXPECT_EQ(BlockDelete(blocks_, keptId), 1);
    EXPECT_EQ(BlocksFindBlock(blocks_, "KEPT"), 0);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), inUse);
    EXPECT_EQ(BlockDispose(blocks_, goneId), 1);
    EXPECT_EQ(BlocksFindBlock(blocks_, "GONE"), 0);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), inUse - 1);
    // The id no longer leads to an entry, so a second dispose reports 0.
    EXPECT_EQ(BlockDispose(blocks_, goneId), 0);
    GraphicDispose(&kept);
}

TEST_F(BlockTest, SetGraphicReplacesWithoutDisposing) {
    Graphic* first = NewBlockGraphic();
    TableEntryID id = BlocksAddBlock(blocks_, "SWAP", first);
    Graphic* second = NewBlockGraphic();
    BlockSetGraphic(blocks_, id, second);
    EXPECT_EQ(BlockGetGraphic(blocks_, id), second);
    EXPECT_EQ(GraphicGetDrawing(second), drawing_);
    // Unlike adding under an existing name, the setter leaves the old graphic to the caller.
    GraphicDispose(&first);
}

TEST_F(BlockTest, BlocksDisposeFreesEveryBlockTreeAndTheTable) {
    // Taken before the three graphics are made; coming back to this count shows that the child
    // inside the first block was freed too.
    std::size_t inUse = kddb::PoolInUse(kddb::PoolKind::Graphic);
    Graphic* block = NewBlockGraphic();
    GraphicAdd(block, GraphicNewEx(GK_GROUP, nullptr, 0));
    BlocksAddBlock(blocks_, "ONE", block);
    BlocksAddBlock(blocks_, "TWO", NewBlockGraphic());
    // Only this copy of the pointer is cleared. The fixture's blocks_ still holds the old address
    // and must not be used after the call.
    Table* table = blocks_;
    kddb::BlocksDispose(&table);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(BlocksFromDrawing(drawing_), nullptr);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), inUse);
}

} // namespace
