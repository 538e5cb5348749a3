/*
 * Checks single vertices (making, copying, moving, comparing and placing them against a box) and
 * what a change to a vertex does to the graphics that hold it. Loose vertices are made and
 * disposed of by the test itself, and some tests check that the vertex pool is empty afterwards.
 * For owned vertices a small tree of drawing, root, group and line is built with its marks
 * cleared, so that marks found later come from the call under test.
 */
#include "kddb/Vertex.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

// Records the order of the calls an engine record makes on its attached object.
class RecordingObject final : public KddbAttachedObject {
public:
    explicit RecordingObject(std::string* log) : log_(log) {}
    // The object deletes itself, so the caller must not touch it after this call.
    void DestroyAndDelete(int deleteFlag) override {
        *log_ += "destroy" + std::to_string(deleteFlag);
        delete this;
    }
    void ReleaseNotice() override { *log_ += "release,"; }

private:
    // Not owned; the string must outlive the vertex that the object is attached to.
    std::string* log_;
};

// A drawing's root with a group that holds one line of two vertices, all boxes up to date.
struct Tree {
    Drawing drawing{};
    Graphic* root = nullptr;
    Graphic* group = nullptr;
    Graphic* line = nullptr;

    Tree() {
        root = GraphicNewEx(GK_GROUP, nullptr, 0);
        root->flags |= GF_ROOT;
        // Ties the tree to the drawing, so that a change to a vertex can reach drawing.modified.
        root->parent = &drawing;
        root->id = 1;
        group = GraphicNewEx(GK_GROUP, nullptr, 0);
        line = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex a{};
        a.flags = VF_DEFAULT;
        // The same local is passed twice with other coordinates and then goes out of scope, so the
        // line has to keep copies. It ends up running from (0, 0) to (4, 3).
        GraphicVertexAdd(line, &a);
        a.x = 4;
        a.y = 3;
        GraphicVertexAdd(line, &a);
        GraphicAdd(group, line);
        GraphicAdd(root, group);
        // Building the tree leaves marks, so the boxes are computed and the flags cleared after
        // the last GraphicAdd.
        ExtentsRegen(root, 1);
        for (Graphic* g : {root, group, line}) {
            g->flags &= ~GF_REGEN;
        }
        drawing.modified = 0;
        drawing.bandGridOutOfGrid = 0;
    }
    ~Tree() { GraphicDispose(&root); }
};

constexpr uint32_t kMarks = GF_EXTENTS_DIRTY | GF_REGEN;

} // namespace

TEST(VertexTest, NewVerticesTakeTheDefaultFlagsAndNotTheSources) {
    Vertex* origin = VertexNewFromEx(nullptr);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->flags, 0x00F3);
    EXPECT_EQ(origin->x, 0.0);
    EXPECT_EQ(origin->y, 0.0);
    EXPECT_EQ(origin->z, 0.0);
    EXPECT_EQ(origin->owner, nullptr);

    Vertex* source = VertexNewEx(1, 2, 3);
    // The source gets flags that differ from the default, so the test can tell VertexNewFromEx,
    // which takes just the position, from VertexCopy, which takes the flags too.
    prVertexSetFlags(source, VF_PEN_DOWN);
    Vertex* from = VertexNewFromEx(source);
    EXPECT_EQ(from->flags, 0x00F3);
    EXPECT_EQ(from->x, 1.0);
    EXPECT_EQ(from->y, 2.0);
    EXPECT_EQ(from->z, 3.0);

    // A copy keeps the flags.
    Vertex* copy = VertexCopy(source, nullptr);
    EXPECT_EQ(copy->flags, VF_PEN_DOWN);
    EXPECT_EQ(VertexEqual(copy, source), 1);

    for (Vertex* v : {origin, source, from, copy}) {
        // Clears the loop's own copy of the pointer; origin, source, from and copy still hold the
        // old addresses and must not be used again.
        VertexDispose(&v);
        EXPECT_EQ(v, nullptr);
    }
    // The count covers the whole pool, so a vertex left over by an earlier test in the same run
    // would fail here as well.
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Vertex), 0u);
}

TEST(VertexTest, FlagOperations) {
    Vertex* v = VertexNewEx(0, 0, 0);
    // The last argument selects the flags to change and the second gives their new values, so
    // VF_PEN_DOWN, which is in the mask alone, is cleared.
    EXPECT_EQ(prVertexSetSomeFlags(v, VF_NO_EXTENTS, VF_NO_EXTENTS | VF_PEN_DOWN), v);
    EXPECT_EQ(v->flags, (0x00F3 & ~VF_PEN_DOWN) | VF_NO_EXTENTS);
    Vertex* w = VertexNewEx(0, 0, 0);
    EXPECT_EQ(VertexCopyFlags(w, v), w);
    EXPECT_EQ(w->flags, v->flags);
    VertexDispose(&v);
    VertexDispose(&w);
}

TEST(VertexTest, OutOfMemoryGivesNullAndResultOne) {
    KDDBSetResult(RESULT_OK);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(VertexNewEx(1, 2, 3), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);

    // The forced failure hits one allocation, so this one works; the next failure is armed only
    // after v exists.
    Vertex* v = VertexNewEx(1, 2, 3);
    kddb::MemoryFailAllocation(1);
    EXPECT_EQ(VertexCopy(v, nullptr), nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    VertexDispose(&v);
}

TEST(VertexTest, SetFromAndTransform) {
    Vertex* origin = VertexNewEx(1, 2, 3);
    Vertex* v = VertexNewEx(0, 0, 0);
    VertexSetFrom(v, origin, 1, 1, 1);
    EXPECT_EQ(v->x, 2.0);
    EXPECT_EQ(v->y, 3.0);
    EXPECT_EQ(v->z, 4.0);
    // Without an origin the numbers are the position itself; with one they are offsets from it, as
    // in 1 + 1 = 2 above.
    VertexSetFrom(v, nullptr, 5, 6, 7);
    EXPECT_EQ(v->x, 5.0);
    EXPECT_EQ(v->z, 7.0);

    EXPECT_EQ(VertexTransform(v, nullptr), v);
    EXPECT_EQ(v->x, 5.0);
    Matrix* move = MatrixOffset(nullptr, origin);
    VertexTransform(v, move);
    EXPECT_EQ(v->x, 6.0);
    EXPECT_EQ(v->y, 8.0);
    EXPECT_EQ(v->z, 10.0);
    Vertex* copy = VertexCopy(v, move);
    EXPECT_EQ(copy->x, 7.0);
    EXPECT_EQ(v->x, 6.0); // the source stays
    MatrixDispose(&move);
    for (Vertex* p : {origin, v, copy}) {
        VertexDispose(&p);
    }
}

TEST(VertexTest, EqualUsesTheTolerantComparison) {
    Vertex* a = VertexNewEx(1, 2, 3);
    // The tolerance lies between the two differences used here: 0.000001 still counts as equal,
    // 0.0001 does not.
    Vertex* b = VertexNewEx(1.000001, 2, 3);
    Vertex* c = VertexNewEx(1, 2, 3.0001);
    EXPECT_EQ(VertexEqual(a, b), 1);
    EXPECT_EQ(VertexEqual(a, c), 0);
    EXPECT_EQ(VertexEqual(a, nullptr), 0);
    for (Vertex* v : {a, b, c}) {
        VertexDispose(&v);
    }
}

TEST(VertexTest, InExtentsOutcodes) {
    Extents* box = ExtentsNewEx();
    ExtentsSet(box, 0, 0, 0, 10, 10, 0);
    // The code adds 1 for x too low, 2 for x too high, 4 for y too high and 8 for y too low, so
    // (11, 11) gives 6. A positive margin widens the box and a negative one shrinks it: with -3 it
    // runs from 3 to 7, and y = 8 is outside.
    struct Case {
        double x, y, margin;
        uint16_t code;
    } cases[] = {
        {5, 5, 0, 0x0},   {-1, -1, 0, 0x9}, {11, 5, 0, 0x2},       {5, 11, 0, 0x4},
        {11, 11, 0, 0x6}, {-1, 11, 0, 0x5}, {-0.5, 5, 1, 0x0},     {5, 10.5, 1, 0x0},
        {-2, 5, 1, 0x1},  {10, 10, 0, 0x0}, {10.00001, 5, 0, 0x0}, // within the tolerance of 10
        {5, 5, -3, 0x0},  {5, 8, -3, 0x4},
    };
    for (const Case& c : cases) {
        Vertex* v = VertexNewEx(c.x, c.y, 1e9); // z takes no part
        EXPECT_EQ(VertexInExtents(v, box, c.margin), c.code) << c.x << "," << c.y << " m " << c.margin;
        EXPECT_EQ(VertexInExtentsAtAll(v, box, c.margin), c.code == 0 ? 1 : 0) << c.x << "," << c.y;
        VertexDispose(&v);
    }
    ExtentsDispose(&box);
}

TEST(VertexTest, SetMarksOwnerAndAncestorsOnlyWhenMoved) {
    Tree tree;
    Vertex* v = tree.line->firstVertex;
    ASSERT_NE(v, nullptr);
    for (Graphic* g : {tree.root, tree.group, tree.line}) {
        ASSERT_EQ(g->flags & kMarks, 0u);
    }

    // Setting a vertex to where it already is must leave no marks, or the drawing would count as
    // modified without a change.
    VertexSet(v, v->x, v->y, v->z);
    for (Graphic* g : {tree.root, tree.group, tree.line}) {
        EXPECT_EQ(g->flags & kMarks, 0u);
    }
    EXPECT_EQ(tree.drawing.modified, 0);

    VertexSet(v, -1, 0, 0);
    EXPECT_EQ(tree.line->flags & kMarks, kMarks);
    // The ancestors need new boxes because the line's box changed, but GF_REGEN stays with the
    // line that owns the vertex.
    EXPECT_EQ(tree.group->flags & kMarks, GF_EXTENTS_DIRTY);
    EXPECT_EQ(tree.root->flags & kMarks, GF_EXTENTS_DIRTY);
    EXPECT_EQ(tree.drawing.modified, 1);
    EXPECT_EQ(tree.drawing.bandGridOutOfGrid, 1);

    // The new position is in the boxes when they are asked for.
    EXPECT_EQ(ExtentsGetX1(GraphicGetExtentsSel(tree.root, 0)), -1.0);
}

TEST(VertexTest, SetOnATemporaryGraphicLeavesTheDrawingUnmodified) {
    Tree tree;
    // The line itself is still marked, so its box is brought up to date; the drawing's modified
    // flag alone is spared.
    tree.line->flags |= GF_TEMPORARY;
    VertexSet(tree.line->firstVertex, 9, 9, 9);
    EXPECT_EQ(tree.line->flags & kMarks, kMarks);
    EXPECT_EQ(tree.drawing.modified, 0);
}

TEST(VertexTest, DisposeTakesARingVertexOutOfItsGraphic) {
    Tree tree;
    Vertex* v = tree.line->firstVertex;
    // Read before the dispose, since v's memory is gone afterwards. The remaining vertex becomes
    // the first and links to itself, and the box then starts at its x of 4.
    Vertex* other = v->next;
    VertexDispose(&v);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(tree.line->vertexCount, 1u);
    EXPECT_EQ(tree.line->firstVertex, other);
    EXPECT_EQ(other->next, other);
    EXPECT_EQ(tree.line->flags & kMarks, kMarks);
    EXPECT_EQ(ExtentsGetX1(GraphicGetExtentsSel(tree.line, 0)), 4.0);
}

TEST(VertexTest, DisposeFreesFirstThenReleasesTheAttachedObject) {
    std::string log;
    Vertex* v = VertexNewEx(0, 0, 0);
    v->attached = new RecordingObject(&log);
    VertexDispose(&v);
    // The notice has to come before the destroy call, which deletes the object. The trailing 1 is
    // the deleteFlag passed in.
    EXPECT_EQ(log, "release,destroy1");
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Vertex), 0u);
}
