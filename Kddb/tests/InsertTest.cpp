/*
 * Exercises insertions, the GK_INSERT graphics that place a block of the drawing's block table
 * through a stored frame. The fixture makes a fresh drawing and table, its helpers fill blocks and
 * create insertions, and the tests read an insertion's matrix or box back and compare it with
 * hand-computed coordinates. Ownership follows where a graphic ends up: free-standing ones are
 * collected and disposed before the drawing, while those added to a block or to the drawing's root
 * go with their parent. Matrices, vertices and extents obtained from the library are disposed by
 * each test.
 */
#include "kddb/Insert.h"

#include "BlockWalk.h"
#include "Records.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Point = std::array<double, 3>;

// VertexTransform changes its vertex in place, so the point travels through a temporary one and
// the caller's value stays as it was.
Point Apply(const Matrix* matrix, Point p) {
    Vertex* v = VertexNewEx(p[0], p[1], p[2]);
    VertexTransform(v, matrix);
    Point result{v->x, v->y, v->z};
    VertexDispose(&v);
    return result;
}

void ExpectNear(const Point& actual, const Point& expected) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 1e-9) << "coordinate " << c;
    }
}

// The vertex is a local that is gone on return, so this relies on GraphicVertexAdd taking its
// values and not keeping the pointer.
void AddVertex(Graphic* graphic, double x, double y, double z = 0) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.flags = VF_DEFAULT;
    GraphicVertexAdd(graphic, &v);
}

class InsertTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawing_ = DrawingNew();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(drawing_, nullptr);
        blocks_ = BlocksFromDrawing(drawing_);
    }
    void TearDown() override {
        // No block or drawing holds these graphics, so nothing else would free them. The loop
        // variable is a reference to the pointer because GraphicDispose takes the pointer's
        // address.
        for (Graphic*& insertion : insertions_) {
            GraphicDispose(&insertion);
        }
        DrawingDispose(&drawing_);
    }

    // The empty group becomes the block's graphic. Its pointer is not kept here; tests reach it
    // again through BlockGetGraphic to add children.
    TableEntryID Block(const char* name) {
        return BlocksAddBlock(blocks_, name, GraphicNewEx(GK_GROUP, nullptr, 0));
    }
    // The result is registered for TearDown, so a test must neither dispose it nor add it to a
    // parent. EXPECT_EQ is used because the ASSERT macros return without a value and cannot stand
    // in a function that returns a pointer.
    Graphic* Insertion(TableEntryID id, const Matrix* placement) {
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        EXPECT_EQ(InsertSetData(insertion, blocks_, id, placement), 1);
        insertions_.push_back(insertion);
        return insertion;
    }
    // An insertion that sits inside a block (the block owns it).
    Graphic* InsertionInBlock(TableEntryID into, TableEntryID id) {
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        InsertSetData(insertion, blocks_, id, nullptr);
        // Left out of insertions_ on purpose: disposing it there and again with its block would
        // free it twice.
        GraphicAdd(BlockGetGraphic(blocks_, into), insertion);
        return insertion;
    }
    // A polyline child of the block from (x1, y1) to (x2, y2).
    void Line(TableEntryID id, double x1, double y1, double x2, double y2) {
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
        AddVertex(line, x1, y1);
        AddVertex(line, x2, y2);
        GraphicAdd(BlockGetGraphic(blocks_, id), line);
    }

    Drawing* drawing_ = nullptr;
    Table* blocks_ = nullptr;
    std::vector<Graphic*> insertions_;
};

// The four vertices are the origin and the tips of the three unit axes. The base point (5, 5, 0)
// does not show in them; it enters only when the matrix is built, where (6, 7, 1) less the base
// gives (1, 2, 1).
TEST_F(InsertTest, WithoutAMatrixThePlacementIsTheUnitFrame) {
    TableEntryID id = Block("B");
    Vertex* base = VertexNewEx(5, 5, 0);
    BlockSetBasePoint(blocks_, id, base);
    VertexDispose(&base);
    Graphic* insertion = Insertion(id, nullptr);
    ASSERT_EQ(insertion->vertexCount, 4u);
    const Point expected[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        Vertex* v = GraphicVertexAt(insertion, i);
        ExpectNear({v->x, v->y, v->z}, expected[i]);
    }
    EXPECT_EQ(InsertGetBlockID(insertion), id);
    EXPECT_EQ(InsertGetFlags(insertion), 0);
    Matrix* matrix = InsertGetMatrix(insertion, BlockGetGraphic(blocks_, id));
    ASSERT_NE(matrix, nullptr);
    ExpectNear(Apply(matrix, {5, 5, 0}), {0, 0, 0});
    ExpectNear(Apply(matrix, {6, 7, 1}), {1, 2, 1});
    MatrixDispose(&matrix);
}

// The base point comes off first, then the placement applies: (6, 5, 0) becomes (1, 0, 0), doubles
// to (2, 0, 0) and moves to (12, 0, 0).
TEST_F(InsertTest, APlacementScalesAndMovesAboutTheBasePoint) {
    TableEntryID id = Block("B");
    Vertex* base = VertexNewEx(5, 5, 0);
    BlockSetBasePoint(blocks_, id, base);
    VertexDispose(&base);
    Vertex* factors = VertexNewEx(2, 2, 2);
    Vertex* offset = VertexNewEx(10, 0, 0);
    Matrix* scale = MatrixScale(nullptr, factors, nullptr);
    // The offset follows the scale. In the other order the base point would land at x = 20, not
    // 10, because the offset would be doubled too.
    Matrix* placement = MatrixOffset(scale, offset);
    Graphic* insertion = Insertion(id, placement);
    Matrix* matrix = InsertGetMatrix(insertion, BlockGetGraphic(blocks_, id));
    ASSERT_NE(matrix, nullptr);
    ExpectNear(Apply(matrix, {5, 5, 0}), {10, 0, 0});
    ExpectNear(Apply(matrix, {6, 5, 0}), {12, 0, 0});
    // Without a block graphic there is no base point to take off.
    Matrix* bare = InsertGetMatrix(insertion, nullptr);
    ExpectNear(Apply(bare, {1, 0, 0}), {12, 0, 0});
    for (Matrix** m : {&matrix, &bare, &scale, &placement}) {
        MatrixDispose(m);
    }
    VertexDispose(&factors);
    VertexDispose(&offset);
}

TEST_F(InsertTest, TransformedInsertionsComposeWithTheirMatrix) {
    TableEntryID id = Block("B");
    Vertex* base = VertexNewEx(1, 2, 0);
    BlockSetBasePoint(blocks_, id, base);
    VertexDispose(&base);
    Graphic* block = BlockGetGraphic(blocks_, id);
    Matrix* placement = MatrixRotateZ(nullptr, 0.5, nullptr);
    Graphic* insertion = Insertion(id, placement);
    // Taken before GraphicTransform, which changes the insertion itself and returns the same
    // pointer; afterwards the old matrix could not be read back.
    Matrix* before = InsertGetMatrix(insertion, block);

    Vertex* factors = VertexNewEx(3, 3, 3);
    Vertex* offset = VertexNewEx(-4, 9, 1);
    Matrix* scaled = MatrixScale(nullptr, factors, offset);
    Matrix* move = MatrixRotateZ(scaled, 1.25, offset);
    EXPECT_EQ(GraphicTransform(insertion, move, 0, 0), insertion);
    Matrix* after = InsertGetMatrix(insertion, block);
    for (const Point& p : {Point{0, 0, 0}, Point{1, 2, 0}, Point{-3, 7, 2}}) {
        // The insertion's earlier matrix acts first and the move second. Both contain a rotation
        // and the move also shifts, so swapping them would give other points.
        ExpectNear(Apply(after, p), Apply(move, Apply(before, p)));
    }

    // The copy of an insertion under a matrix is the transformed insertion.
    Graphic* copy = GraphicCopyEx(insertion, move, 0, 5);
    insertions_.push_back(copy);
    EXPECT_EQ(InsertGetBlockID(copy), id);
    Matrix* copied = InsertGetMatrix(copy, block);
    // The source had already been moved once, so the copy is compared with the move applied to
    // "after", not to "before".
    ExpectNear(Apply(copied, {-3, 7, 2}), Apply(move, Apply(after, {-3, 7, 2})));
    for (Matrix** m : {&before, &after, &copied, &scaled, &move, &placement}) {
        MatrixDispose(m);
    }
    VertexDispose(&factors);
    VertexDispose(&offset);
}

TEST_F(InsertTest, ViewInsertionsShowTheirBlockThroughAFrame) {
    TableEntryID id = Block("B");
    Graphic* insertion = Insertion(id, nullptr);
    EXPECT_EQ(InsertIsView(insertion), 0);
    Graphic* frame = GraphicNewEx(GK_GROUP, nullptr, 0);
    // The fifth vertex lies far outside the other four and must not widen the box, which stays 1
    // to 4 by 1 to 3.
    for (Point p : {Point{1, 1, 0}, Point{4, 1, 0}, Point{4, 3, 0}, Point{1, 3, 0}, Point{-50, -50, 0}}) {
        AddVertex(frame, p[0], p[1], p[2]);
    }
    // The text child comes first, so the lookup has to pass over it to find the frame.
    GraphicAdd(insertion, GraphicNewEx(GK_TEXT, nullptr, 1));
    GraphicAdd(insertion, frame);
    EXPECT_EQ(InsertGetViewGraphic(insertion), nullptr); // an ordinary insertion has none
    EXPECT_EQ(kddb::InsertGetViewExtents(insertion), nullptr);

    InsertSetFlags(insertion, INSERT_VIEW);
    EXPECT_EQ(InsertIsView(insertion), 1);
    EXPECT_EQ(InsertGetViewGraphic(insertion), frame);
    Extents* box = kddb::InsertGetViewExtents(insertion);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->x1, 1);
    EXPECT_FLOAT_EQ(box->x2, 4);
    EXPECT_FLOAT_EQ(box->y1, 1);
    EXPECT_FLOAT_EQ(box->y2, 3);
    ExtentsDispose(&box);
}

TEST_F(InsertTest, TheBoxIsTheBlocksBoxUnderThePlacement) {
    TableEntryID id = Block("B");
    Line(id, 0, 0, 2, 1);
    Vertex* offset = VertexNewEx(10, 20, 0);
    Matrix* placement = MatrixOffset(nullptr, offset);
    Graphic* insertion = Insertion(id, placement);
    Extents box{};
    // Marked dirty, the zeroed box adds nothing of its own: x1 comes out as 10, where merging the
    // zeros would give 0.
    box.flags = GF_EXTENTS_DIRTY;
    ASSERT_TRUE(kddb::InsertGetKindBox(insertion, 0, &box));
    EXPECT_FLOAT_EQ(box.x1, 10);
    EXPECT_FLOAT_EQ(box.x2, 12);
    EXPECT_FLOAT_EQ(box.y1, 20);
    EXPECT_FLOAT_EQ(box.y2, 21);

    // Without its block an insertion has no box.
    Graphic* orphan = Insertion(0, nullptr);
    // InsertSetData accepted id 0 and returned 1, so the absent block only shows when the box is
    // asked for.
    EXPECT_FALSE(kddb::InsertGetKindBox(orphan, 0, &box));
    MatrixDispose(&placement);
    VertexDispose(&offset);
}

// SELF contains itself, and RING1 and RING2 contain each other, so a walk that simply followed
// insertions would never end. Each walk must stop and still return the right answer.
TEST_F(InsertTest, BlocksThatInsertThemselvesEndEveryWalk) {
    TableEntryID self = Block("SELF");
    TableEntryID ring1 = Block("RING1");
    TableEntryID ring2 = Block("RING2");
    Line(self, 0, 0, 1, 1);
    Line(ring1, 0, 0, 3, 3);
    InsertionInBlock(self, self);
    InsertionInBlock(ring1, ring2);
    InsertionInBlock(ring2, ring1);

    // Boxes: a block that is already being walked counts as empty.
    Extents box{};
    box.flags = GF_EXTENTS_DIRTY;
    ASSERT_TRUE(kddb::InsertGetKindBox(Insertion(self, nullptr), 0, &box));
    EXPECT_FLOAT_EQ(box.x2, 1);
    // The box still holds SELF's result, so it is marked dirty again before it is reused.
    box.flags = GF_EXTENTS_DIRTY;
    ASSERT_TRUE(kddb::InsertGetKindBox(Insertion(ring1, nullptr), 0, &box));
    // The 3 comes from RING1's own line. RING2 holds only the insertion back to RING1, which is
    // already being walked and adds nothing.
    EXPECT_FLOAT_EQ(box.x2, 3);

    // Copies of the blocks copy the insertions without following them.
    Graphic* copy = GraphicCopyEx(BlockGetGraphic(blocks_, self), nullptr, 0, 0xD);
    ASSERT_NE(copy, nullptr);
    // Two children: the line and the insertion of SELF, which is copied as a single graphic.
    EXPECT_EQ(GraphicCount(copy, 0, GF_NORMAL), 2u);
    insertions_.push_back(copy);

    // The use of a block through others.
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing_, root);
    Graphic* placed = GraphicNewEx(GK_INSERT, nullptr, 0);
    InsertSetData(placed, blocks_, ring1, nullptr);
    GraphicAdd(root, placed);
    // RING2 is reached only through the placed RING1. SELF is inserted only by itself, and that
    // does not count as use.
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "RING2", 0), 1);
    EXPECT_EQ(DrawingIsBlockUsed(drawing_, "SELF", 0), 0);
}

} // namespace
