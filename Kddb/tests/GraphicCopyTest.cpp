/*
 * Checks that copying a tree of graphics gives an independent equal tree, and that a matrix moves
 * the copy exactly as it moves a graphic in place. The first fixture builds one tree with a line,
 * an arc, an insertion, extended data items, raw parameters and a deleted child; ExpectSameTree
 * then walks copy and source side by side under the given options. The second fixture builds a
 * custom entity inside a drawing and records the scale step called for its copies. Trees with
 * items must go through DisposeTree, because their values are freed apart from the graphics. The
 * failure counter and the scale hook are global, so TearDown resets them.
 */
#include "kddb/GraphicCopy.h"

#include "EEDInternal.h"
#include "GraphicCopyInternal.h"
#include "GraphicInternal.h"
#include "Memory.h"
#include "Records.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/EED.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// Sends a lone vertex through the matrix to get the expected position, so the checks do not depend
// on the copying code they test.
Point Apply(const Matrix* matrix, const Point& p) {
    Vertex* v = VertexNewEx(p[0], p[1], p[2]);
    VertexTransform(v, matrix);
    Point result{v->x, v->y, v->z};
    VertexDispose(&v);
    return result;
}

// The vertex passed on is a local one, so the graphic must take a copy of it.
void AddVertex(Graphic* graphic, double x, double y, double z = 0, uint16_t flags = VF_DEFAULT) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.flags = flags;
    GraphicVertexAdd(graphic, &v);
}

// The child belongs to the parent once added; the returned pointer is borrowed and ends with the
// tree.
Graphic* Child(Graphic* parent, uint8_t kind, uint32_t id) {
    Graphic* child = GraphicNewEx(kind, parent, 0);
    GraphicSetID(child, id);
    GraphicAdd(parent, child);
    return child;
}

// Item values live in the items' table; free them with the holders so that no test leaks.
void ReleaseItems(Graphic* graphic) {
    if (graphic->kind == GK_EED) {
        kddb::EEDHolderReleaseData(graphic);
    }
    for (Graphic* child = graphic->firstChild; child; child = kddb::NextChild(graphic, child)) {
        ReleaseItems(child);
    }
}

// The order matters: the item values are reached through their holders, so they must go before the
// graphics do. Null is accepted, which covers a copy that was not made.
void DisposeTree(Graphic*& graphic) {
    if (graphic) {
        ReleaseItems(graphic);
        GraphicDispose(&graphic);
    }
}

// EEDFromPtr turns the text into the stored form of the group, and EEDNew enters that value in the
// table, where ReleaseItems later finds it.
TableEntryID Item(Table* items, uint16_t group, const char* text, Vertex* point = nullptr) {
    return EEDNew(items, group, EEDFromPtr(group, text, point, EED_TEXT));
}

// The item of the group, read back as text ("" when there is none).
std::string ItemText(Graphic* holder, uint16_t group) {
    auto* items = static_cast<Table*>(holder->data);
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(items, &cursor); id; id = TableEntryNext(items, &cursor)) {
        if (EEDGetGroup(items, id) == group) {
            char out[64] = "";
            EEDToPtr(group, out, TableEntryGetData(items, id), sizeof out, EED_TEXT);
            return out;
        }
    }
    return "";
}

// A missing item comes back as (0, 0, 0); the callers expect other points, so the absence still
// fails their checks.
Point ItemPoint(Graphic* holder, uint16_t group) {
    auto* items = static_cast<Table*>(holder->data);
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(items, &cursor); id; id = TableEntryNext(items, &cursor)) {
        if (EEDGetGroup(items, id) == group) {
            auto* v = static_cast<const Vertex*>(TableEntryGetData(items, id));
            return {v->x, v->y, v->z};
        }
    }
    return {};
}

// Returns the first match in child order. In the main fixture that is the three-vertex line,
// because it is added before the deleted group of the same kind.
Graphic* FirstOfKind(Graphic* parent, uint8_t kind) {
    for (Graphic* child = parent->firstChild; child; child = kddb::NextChild(parent, child)) {
        if (child->kind == kind) {
            return child;
        }
    }
    return nullptr;
}

void ExpectNear(const Point& actual, const Point& expected) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 1e-9) << "coordinate " << c;
    }
}

void ExpectSameItems(Graphic* copy, Graphic* source) {
    auto* a = static_cast<Table*>(copy->data);
    auto* b = static_cast<Table*>(source->data);
    ASSERT_NE(a, nullptr);
    // A shared table would make the comparisons below pass trivially and leave two holders
    // releasing the same values.
    ASSERT_NE(a, b);
    ASSERT_EQ(TableCount(a), TableCount(b));
    TableEntryCursor ca = 0;
    TableEntryCursor cb = 0;
    for (TableEntryID ia = TableEntryFirst(a, &ca), ib = TableEntryFirst(b, &cb); ia && ib;
         ia = TableEntryNext(a, &ca), ib = TableEntryNext(b, &cb)) {
        uint16_t group = EEDGetGroup(b, ib);
        EXPECT_EQ(EEDGetGroup(a, ia), group);
        EXPECT_EQ(EEDGetSize(a, ia), EEDGetSize(b, ib));
        const void* va = TableEntryGetData(a, ia);
        const void* vb = TableEntryGetData(b, ib);
        uint32_t size = EEDGetSize(b, ib);
        // Size 0 means there is no block to look into, so the pointers themselves are compared as
        // values.
        if (size == 0) {
            EXPECT_EQ(va, vb) << group;
        } else if (kddb::EEDFormOf(group) == kddb::EEDForm::Point) {
            EXPECT_NE(va, vb);
            EXPECT_EQ(VertexEqual(static_cast<const Vertex*>(va), static_cast<const Vertex*>(vb)), 1)
                << group;
        } else {
            EXPECT_NE(va, vb) << group; // a block of its own
            EXPECT_EQ(std::memcmp(va, vb, size), 0) << group;
        }
    }
}

// The copy equals the source field by field; its identity follows the options.
void ExpectSameTree(Graphic* copy, Graphic* source, uint16_t options) {
    ASSERT_NE(copy, nullptr);
    SCOPED_TRACE(testing::Message() << "kind " << int{source->kind} << " id " << source->id);
    EXPECT_EQ(copy->kind, source->kind);
    EXPECT_EQ(copy->regenMethod, source->regenMethod);
    EXPECT_EQ(copy->closed, source->closed);
    // Layer, pen, brush and text style are not compared for item holders and raw data.
    if (source->kind != GK_EED && source->kind != GK_DATA) {
        EXPECT_EQ(copy->layer, source->layer);
        EXPECT_EQ(copy->penStyle, source->penStyle);
        EXPECT_EQ(copy->brushStyle, source->brushStyle);
        EXPECT_EQ(copy->penColor, source->penColor);
        EXPECT_EQ(copy->brushColor, source->brushColor);
        EXPECT_EQ(copy->penWidth, source->penWidth);
        EXPECT_EQ(copy->penScale, source->penScale);
        EXPECT_EQ(copy->brushScale, source->brushScale);
        EXPECT_EQ(copy->brushAngle, source->brushAngle);
        EXPECT_EQ(copy->scaleSystem, source->scaleSystem);
        EXPECT_EQ(copy->textFont, source->textFont);
        EXPECT_EQ(copy->infoText, source->infoText);
        EXPECT_EQ(copy->styleTree, source->styleTree);
        EXPECT_EQ(copy->lastPage, source->lastPage);
    }
    constexpr uint32_t kSame = GF_NORMAL | GF_GENERATED | GF_LOCKED | GF_SPECIAL_KIND | GF_UNLIMITED |
                               GF_HATCH_CROSS_MASK | GF_BRUSH_WINDING_MASK | GF_PEN_ALIGNMENT_MASK;
    EXPECT_EQ(copy->flags & kSame, source->flags & kSame);
    constexpr uint32_t kLinks = GF_LINK_SUBJECT | GF_LINK_ASSOCIATE;
    // The id and the link flags stand or fall together: without the option the id becomes 0 and
    // the links are dropped. The selection is not copied in either case.
    const bool identity = (options & GRAPHIC_COPY_KEEP_IDENTITY) != 0;
    EXPECT_EQ(copy->id, identity ? source->id : 0u);
    EXPECT_EQ(copy->flags & kLinks, identity ? source->flags & kLinks : 0u);
    EXPECT_EQ(copy->flags & GF_SELECTED, 0u);

    if (options & GRAPHIC_COPY_VERTICES) {
        ASSERT_EQ(copy->vertexCount, source->vertexCount);
        for (uint32_t i = 0; i < source->vertexCount; ++i) {
            Vertex* a = GraphicVertexAt(copy, static_cast<int32_t>(i));
            Vertex* b = GraphicVertexAt(source, static_cast<int32_t>(i));
            EXPECT_NE(a, b);
            // Each copied vertex must point to the copy; an owner left at the source would tie the
            // two trees together.
            EXPECT_EQ(a->owner, copy);
            EXPECT_EQ(VertexEqual(a, b), 1);
            EXPECT_EQ(a->flags, b->flags);
        }
    } else {
        EXPECT_EQ(copy->vertexCount, 0u);
    }

    // An item holder's data is a table, which has to differ as a block, so its entries are
    // compared; other kinds have plain bytes that must match but lie in a block of their own.
    if (source->kind == GK_EED) {
        ExpectSameItems(copy, source);
    } else {
        ASSERT_EQ(copy->dataSize, source->dataSize);
        if (source->dataSize) {
            EXPECT_NE(copy->data, source->data);
            EXPECT_EQ(std::memcmp(copy->data, source->data, source->dataSize), 0);
        }
    }

    // Only normal children take part on both sides, so a deleted child of the source does not
    // count as missing.
    ASSERT_EQ(GraphicCount(copy, 0, GF_NORMAL), GraphicCount(source, 0, GF_NORMAL));
    Graphic* cc = nullptr;
    Graphic* sc = nullptr;
    for (Graphic *a = GraphicFirst(copy, &cc, 0, GF_NORMAL), *b = GraphicFirst(source, &sc, 0, GF_NORMAL);
         a && b; a = GraphicNext(copy, &cc, 0, GF_NORMAL), b = GraphicNext(source, &sc, 0, GF_NORMAL)) {
        EXPECT_EQ(kddb::ParentGraphic(a), copy);
        // Leaving out the vertices applies to the top graphic alone; descendants keep theirs, so
        // the option is switched on for the recursion.
        ExpectSameTree(a, b, options | GRAPHIC_COPY_VERTICES);
    }
}

class GraphicCopyTest : public ::testing::Test {
protected:
    // The fields get values unlike those of a fresh graphic, so one the copy forgets shows up in
    // the comparison.
    void SetUp() override {
        source_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicSetID(source_, 10);
        source_->layer = 3;
        source_->penColor = 0x0000FF;
        source_->penWidth = 0.25f;
        source_->lastPage = 77;
        source_->flags |= GF_LINK_SUBJECT | GF_LOCKED | GF_PEN_ALIGNMENT_MASK;
        AddVertex(source_, -1, -1, 0, VF_SNAP);
        AddVertex(source_, 9, 9, 0, VF_DEFAULT | VF_NO_EXTENTS);

        Graphic* line = Child(source_, GK_GROUP, 11);
        line->flags |= GF_LINK_ASSOCIATE;
        line->closed = 1;
        AddVertex(line, 0, 0);
        AddVertex(line, 4, 0, 0, VF_LINK);
        AddVertex(line, 4, 3);

        arc_ = Child(source_, GK_ARC, 12);
        for (Point p : {Point{0, 0, 0}, Point{2, 0, 0}, Point{0, 2, 0}, Point{0, 2, 0}}) {
            AddVertex(arc_, p[0], p[1], p[2]);
        }
        ArcUpdate(arc_); // fills the arc's data block

        Graphic* insertion = Child(source_, GK_INSERT, 13);
        // There is no block table behind this insertion; copying its data does not need one.
        InsertSetData(insertion, nullptr, 4, nullptr);
        InsertSetFlags(insertion, INSERT_VIEW);

        eed_ = Child(source_, GK_EED, 14);
        auto* items = static_cast<Table*>(eed_->data);
        Item(items, 1001, "ZANDORIN");
        Item(items, 1000, "a note");
        Item(items, 1004, "ABCDEF");
        Item(items, 1002, "{");
        // A point is built in two steps: group 1010 creates the vertex with x = 1, and group 1020
        // then writes y = 2 into the same vertex. Only the finished point is entered in the table.
        Vertex* fixed = static_cast<Vertex*>(EEDFromPtr(1010, "1", nullptr, EED_TEXT));
        EEDFromPtr(1020, "2", fixed, EED_TEXT);
        EEDNew(items, 1010, fixed);
        Vertex* moving = static_cast<Vertex*>(EEDFromPtr(1011, "4", nullptr, EED_TEXT));
        EEDFromPtr(1021, "5", moving, EED_TEXT);
        EEDNew(items, 1011, moving);
        // Groups 1041 and 1040 start with the same value, so after a matrix their difference shows
        // which one follows the graphic.
        Item(items, 1041, "10");
        Item(items, 1040, "10");
        Item(items, 1070, "42");
        Item(items, 1005, "1A2B");

        Graphic* parameters = Child(source_, GK_DATA, 15);
        parameters->data = KDDBNew(12);
        parameters->dataSize = 12;
        // Eleven characters and the terminator fill the 12 bytes exactly.
        std::memcpy(parameters->data, "parameters!", 12);

        Graphic* gone = Child(source_, GK_GROUP, 16);
        // The deleted child lies far away at (100, 100), so a box or a transformation that took it
        // in by mistake would stand out.
        AddVertex(gone, 100, 100);
        GraphicSetNormal(gone, 0);
    }
    void TearDown() override {
        kddb::SetCustomCopyScaleStep(nullptr);
        // Any failure still pending is called off before the tree is disposed, so it cannot hit a
        // later test.
        kddb::MemoryFailAllocation(0);
        DisposeTree(source_);
    }

    Graphic* source_ = nullptr;
    Graphic* arc_ = nullptr;
    Graphic* eed_ = nullptr;
};

class GraphicCopyOptions : public GraphicCopyTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(GraphicCopyOptions, CopiesEqualTheirSourceApartFromTheIdentityTheOptionsDrop) {
    uint16_t options = GetParam();
    Graphic* copy = GraphicCopyEx(source_, nullptr, 0, options);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    ExpectSameTree(copy, source_, options);
    EXPECT_EQ(GraphicCount(copy, 0, GF_DELETED), 0u); // deleted children stay behind
    DisposeTree(copy);
}

// The values are sets of bits: 4 asks for the top graphic's vertices, 2 keeps the identity and 8
// turns on the handling of custom entities. 1 and 3 therefore expect a top graphic without
// vertices, and 3, 7 and 0xF expect the id to survive.
INSTANTIATE_TEST_SUITE_P(Options, GraphicCopyOptions, ::testing::Values(1, 3, 5, 7, 0xD, 0xF));

TEST_F(GraphicCopyTest, AFilterPicksTheChildrenButTheirOwnChildrenAreAllCopied) {
    Graphic* line = FirstOfKind(source_, GK_GROUP);
    Graphic* inner = Child(line, GK_GROUP, 20);
    AddVertex(inner, 1, 1);
    // Only the line is selected and not its inner child, so the filter must stop applying below
    // the first level.
    GraphicSetSelected(line, 1);
    Graphic* copy = GraphicCopyEx2(source_, nullptr, 0, 5, GF_SELECTED);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(GraphicCount(copy, 0, GF_NORMAL), 1u);
    Graphic* lineCopy = copy->firstChild;
    EXPECT_EQ(lineCopy->vertexCount, 3u);
    EXPECT_EQ(GraphicCount(lineCopy, 0, GF_NORMAL), 1u);
    DisposeTree(copy);
}

TEST_F(GraphicCopyTest, AValidBoxIsTakenOnlyByAnUnmovedCopyWithItsVertices) {
    // The box has to be worked out first; a dirty source box would leave nothing to take over.
    GraphicGetExtentsSel(source_, 0);
    ASSERT_EQ(ExtentsValid(source_), 1);
    Vertex* offset = VertexNewEx(3, 0, 0);
    Matrix* move = MatrixOffset(nullptr, offset);

    Graphic* same = GraphicCopyEx(source_, nullptr, 0, 5);
    EXPECT_EQ(ExtentsGetDirty(same), 0);
    EXPECT_EQ(same->x1, source_->x1);
    EXPECT_EQ(same->y2, source_->y2);
    Graphic* moved = GraphicCopyEx(source_, move, 0, 5);
    EXPECT_EQ(ExtentsGetDirty(moved), 1);
    Graphic* bare = GraphicCopyEx(source_, nullptr, 0, 1);
    EXPECT_EQ(ExtentsGetDirty(bare), 1);
    GraphicGetExtentsSel(arc_, 0);
    ASSERT_EQ(ExtentsGetDirty(arc_), 0);
    Graphic* arcCopy = GraphicCopyEx(arc_, nullptr, 0, 5);
    EXPECT_EQ(ExtentsGetDirty(arcCopy), 1); // arcs work out their box from their data
    // The moved copy's box, once worked out, is the source's moved.
    GraphicGetExtentsSel(moved, 0);
    EXPECT_FLOAT_EQ(moved->x1, source_->x1 + 3);
    EXPECT_FLOAT_EQ(moved->y1, source_->y1);

    for (Graphic* g : {same, moved, bare, arcCopy}) {
        DisposeTree(g);
    }
    MatrixDispose(&move);
    VertexDispose(&offset);
}

TEST_F(GraphicCopyTest, MatricesMoveVerticesAndTheItemsThatFollowTheGraphic) {
    struct Case {
        Point factors;
        // The real of group 1041 follows the scale and the offset alike: 10·2.5 gives 25 and 10 +
        // 3 gives 13.
        Point offset;
        const char* real;
    } cases[] = {{{2.5, 2.5, 2.5}, {0, 0, 0}, "25"}, {{1, 1, 1}, {3, 0, 0}, "13"}};
    for (const Case& c : cases) {
        Vertex* factors = VertexNewEx(c.factors[0], c.factors[1], c.factors[2]);
        Vertex* offset = VertexNewEx(c.offset[0], c.offset[1], c.offset[2]);
        Matrix* scale = MatrixScale(nullptr, factors, nullptr);
        // MatrixOffset returns a new matrix and leaves the scale matrix to the caller, so both are
        // disposed at the end.
        Matrix* matrix = MatrixOffset(scale, offset);
        Graphic* copy = GraphicCopyEx(source_, matrix, 0, 5);
        ASSERT_NE(copy, nullptr);
        Graphic* items = FirstOfKind(copy, GK_EED);
        EXPECT_EQ(ItemText(items, 1041), c.real);
        EXPECT_EQ(ItemText(items, 1040), "10"); // a plain real stays
        ExpectNear(ItemPoint(items, 1011), Apply(matrix, {4, 5, 0}));
        ExpectNear(ItemPoint(items, 1010), {1, 2, 0}); // a plain point stays
        Vertex* last = GraphicVertexAt(FirstOfKind(copy, GK_GROUP), 2);
        ExpectNear({last->x, last->y, last->z}, Apply(matrix, {4, 3, 0}));
        EXPECT_EQ(ItemText(FirstOfKind(source_, GK_EED), 1041), "10"); // the source is untouched

        // Transforming in place gives what the copy gave.
        Graphic* twin = GraphicCopyEx(source_, nullptr, 0, 5);
        EXPECT_EQ(GraphicTransform(twin, matrix, 0, 0), twin);
        EXPECT_EQ(ItemText(FirstOfKind(twin, GK_EED), 1041), c.real);
        ExpectNear(ItemPoint(FirstOfKind(twin, GK_EED), 1011), ItemPoint(items, 1011));
        ExpectNear(ItemPoint(FirstOfKind(twin, GK_EED), 1010), {1, 2, 0});
        DisposeTree(twin);
        DisposeTree(copy);
        MatrixDispose(&scale);
        MatrixDispose(&matrix);
        VertexDispose(&factors);
        VertexDispose(&offset);
    }
}

TEST_F(GraphicCopyTest, TransformMovesLiveDescendantsOnly) {
    Graphic* gone = nullptr;
    Graphic* cursor = nullptr;
    // Asking for deleted children is the way to reach the one that the normal walk passes over.
    for (Graphic* child = GraphicFirst(source_, &cursor, 0, GF_DELETED); child;
         child = GraphicNext(source_, &cursor, 0, GF_DELETED)) {
        gone = child;
    }
    ASSERT_NE(gone, nullptr);
    Vertex* offset = VertexNewEx(0, 5, 0);
    Matrix* move = MatrixOffset(nullptr, offset);
    GraphicTransform(source_, move, 0, 0);
    Vertex* corner = GraphicVertexAt(FirstOfKind(source_, GK_GROUP), 2);
    // The corner (4, 3) moves up by 5 to (4, 8); the deleted child must stay at (100, 100).
    ExpectNear({corner->x, corner->y, corner->z}, {4, 8, 0});
    ExpectNear({source_->firstVertex->x, source_->firstVertex->y, 0}, {-1, 4, 0});
    ExpectNear({gone->firstVertex->x, gone->firstVertex->y, 0}, {100, 100, 0});
    EXPECT_NE(arc_->flags & GF_REGEN, 0u); // its data follows at the next regeneration
    // Without a matrix the graphic comes straight back, and without a graphic the answer is null.
    EXPECT_EQ(GraphicTransform(source_, nullptr, 0, 0), source_);
    EXPECT_EQ(GraphicTransform(nullptr, move, 0, 0), nullptr);
    MatrixDispose(&move);
    VertexDispose(&offset);
}

TEST_F(GraphicCopyTest, ACopyThatRunsOutOfMemoryLeavesNothingBehind) {
    std::size_t graphics = kddb::PoolInUse(kddb::PoolKind::Graphic);
    std::size_t vertices = kddb::PoolInUse(kddb::PoolKind::Vertex);
    Graphic* copy = nullptr;
    // Each round lets the copy fail one allocation later, so every point of failure is tried in
    // turn. Once n exceeds the requests a copy makes, the copy succeeds and ends the loop; the
    // limit of 500 keeps a copy that keeps failing from looping for ever.
    for (long n = 1; n < 500 && !copy; ++n) {
        kddb::MemoryFailAllocation(n);
        copy = GraphicCopyEx(source_, nullptr, 0, 7);
        // A copy that needed fewer than n requests leaves the failure pending, and it would strike
        // the next allocation.
        kddb::MemoryFailAllocation(0);
        if (!copy) {
            // The counts from before the loop must come back, which shows that the half-built
            // children and vertices were given up too.
            EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Graphic), graphics) << n;
            EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::Vertex), vertices) << n;
        }
    }
    ASSERT_NE(copy, nullptr);
    ExpectSameTree(copy, source_, 7);
    DisposeTree(copy);
}

// Exploding an insertion copies its block's graphics under the insertion's matrix.
TEST_F(GraphicCopyTest, ExplodedBlockGraphicsFollowTheInsertion) {
    Drawing* drawing = DrawingNew();
    Table* blocks = BlocksFromDrawing(drawing);
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    AddVertex(block, 2, 1); // the base point
    GraphicAdd(block, GraphicCopyEx(eed_, nullptr, 0, 5));
    TableEntryID id = BlocksAddBlock(blocks, "NOTE", block);

    Vertex* factors = VertexNewEx(2, 2, 2);
    Matrix* scale = MatrixScale(nullptr, factors, nullptr);
    Matrix* placement = MatrixRotateZ(scale, 0.3, nullptr);
    Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
    InsertSetData(insertion, blocks, id, placement);
    // The insertion's matrix combines the placement with the block's base point and belongs to the
    // caller.
    Matrix* matrix = InsertGetMatrix(insertion, block);
    Graphic* exploded = GraphicCopyEx(block->firstChild, matrix, 0, 0xD);
    ExpectNear(ItemPoint(exploded, 1011), Apply(matrix, {4, 5, 0}));
    // The base point (2, 1) is taken off before the placement applies: (4, 5) becomes (2, 4). This
    // checks the matrix from InsertGetMatrix independently of the line above.
    ExpectNear(ItemPoint(exploded, 1011), Apply(placement, {2, 4, 0}));
    EXPECT_EQ(ItemText(exploded, 1000), "a note");

    DisposeTree(exploded);
    // The drawing disposes of the block's graphics but not of the item values, so these go first,
    // while the holder still exists.
    ReleaseItems(block);
    GraphicDispose(&insertion);
    MatrixDispose(&matrix);
    MatrixDispose(&placement);
    MatrixDispose(&scale);
    VertexDispose(&factors);
    DrawingDispose(&drawing);
}

// Custom entities: a group with a regen method, its parameters in a GK_DATA child, the geometry
// the method made in GF_GENERATED children and one child of the user's.
class GraphicCopyCustom : public ::testing::Test {
protected:
    struct ScaleCall {
        Graphic* copy;
        double scale;
        Drawing* drawing;
    };
    // The hook is a plain function without a context argument, so its calls are gathered in a
    // static list, which SetUp must empty for each test.
    static std::vector<ScaleCall>& Calls() {
        static std::vector<ScaleCall> calls;
        return calls;
    }
    static void RecordScale(Graphic* copy, double scale) {
        // The drawing is looked up during the call because the copy is attached only for that
        // time; afterwards it has no parent.
        Calls().push_back({copy, scale, GraphicGetDrawing(copy)});
    }

    void SetUp() override {
        Calls().clear();
        kddb::SetCustomCopyScaleStep(RecordScale);
        drawing_ = DrawingNew();
        DrawingSetGraphic(drawing_, GraphicNewEx(GK_GROUP, nullptr, 0));
        entity_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        // The nonzero method number is what makes this group a custom entity.
        entity_->regenMethod = 3;
        AddVertex(entity_, 0, 0);
        AddVertex(entity_, 10, 0);
        // The entity needs a place in a drawing so that the scale step has a drawing to find.
        GraphicAdd(drawing_->root, entity_);
        Graphic* parameters = GraphicNewEx(GK_DATA, nullptr, 0);
        parameters->data = KDDBNew(8);
        parameters->dataSize = 8;
        GraphicAdd(entity_, parameters);
        for (int i = 0; i < 2; ++i) {
            Graphic* generated = GraphicNewEx(GK_GROUP, nullptr, 0);
            // The generated lines differ in x, 0 and 1, so a test can tell them apart after
            // scaling.
            AddVertex(generated, i, 1);
            AddVertex(generated, i, 2);
            generated->flags |= GF_GENERATED;
            GraphicAdd(entity_, generated);
        }
        Graphic* own = GraphicNewEx(GK_TEXT, nullptr, 1);
        GraphicAdd(entity_, own);
    }
    void TearDown() override {
        kddb::SetCustomCopyScaleStep(nullptr);
        DrawingDispose(&drawing_);
    }

    Matrix* Scale(double x, double y) {
        // The z factor stays 1, so Scale(2, 2) counts as uniform although it does not stretch z:
        // only x and y are weighed.
        Vertex* factors = VertexNewEx(x, y, 1);
        Matrix* matrix = MatrixScale(nullptr, factors, nullptr);
        VertexDispose(&factors);
        return matrix;
    }
    static uint32_t CountWith(Graphic* graphic, uint32_t bits) { return GraphicCount(graphic, 0, bits); }

    Drawing* drawing_ = nullptr;
    Graphic* entity_ = nullptr;
};

TEST_F(GraphicCopyCustom, AUniformScaleKeepsTheMethodAndTellsItTheScale) {
    Matrix* matrix = Scale(2, 2);
    Graphic* copy = GraphicCopyEx(entity_, matrix, 0, 0xD);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->regenMethod, 3);
    EXPECT_EQ(copy->id, 0u);
    // The generated children are left behind, since the method that is kept can make them again
    // from the parameters.
    EXPECT_EQ(GraphicCount(copy, 0, GF_NORMAL), 2u); // parameters and the user's child
    EXPECT_EQ(CountWith(copy, GF_GENERATED), 0u);
    EXPECT_NE(FirstOfKind(copy, GK_DATA), nullptr);
    EXPECT_NE(FirstOfKind(copy, GK_TEXT), nullptr);
    ASSERT_EQ(copy->vertexCount, 2u);
    // The entity's own vertices still follow the matrix: x = 10 becomes 20.
    EXPECT_DOUBLE_EQ(GraphicVertexAt(copy, 1)->x, 20);
    EXPECT_EQ(ExtentsGetDirty(copy), 1);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].copy, copy);
    EXPECT_DOUBLE_EQ(Calls()[0].scale, 2.0);
    EXPECT_EQ(Calls()[0].drawing, drawing_); // attached while the method takes the scale
    EXPECT_EQ(kddb::ParentGraphic(copy), nullptr);
    GraphicDispose(&copy);
    MatrixDispose(&matrix);
}

// One scale cannot describe a stretch of 2 by 1, so the copy gives up its method and parameters
// and keeps the drawn result, moved by the matrix.
TEST_F(GraphicCopyCustom, ADistortingMatrixMakesPlainGeometryOfTheGeneratedChildren) {
    Matrix* matrix = Scale(2, 1);
    Graphic* copy = GraphicCopyEx(entity_, matrix, 0, 0xF);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->regenMethod, 0);
    EXPECT_EQ(copy->vertexCount, 0u); // a general graphic's own vertices are parameters
    EXPECT_EQ(copy->id, entity_->id);
    ASSERT_EQ(GraphicCount(copy, 0, GF_NORMAL), 2u);
    // The flag goes because the lines are ordinary children now; left marked, they would look like
    // the output of a method that the copy no longer has.
    EXPECT_EQ(CountWith(copy, GF_GENERATED), 0u);
    EXPECT_EQ(FirstOfKind(copy, GK_DATA), nullptr);
    // The second line has x = 1 in the source, doubled to 2 here, which shows that the two
    // children are the generated ones in their old order.
    EXPECT_DOUBLE_EQ(GraphicVertexAt(copy->firstChild->nextSibling, 1)->x, 2);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(GraphicGetDrawing(copy), nullptr);
    GraphicDispose(&copy);
    MatrixDispose(&matrix);
}

TEST_F(GraphicCopyCustom, WithoutAScaleOrTheOptionACustomEntityIsCopiedLikeAnyGraphic) {
    Matrix* rotation = MatrixRotateZ(nullptr, 0.7, nullptr);
    Matrix* scale = Scale(2, 2);
    struct Case {
        const Matrix* matrix;
        // Each case lacks one condition: the rotation does not change the size, option 5 lacks bit
        // 8, and the last has no matrix. The entity then keeps its method with all four children,
        // and the scale step is not called.
        uint16_t options;
    } cases[] = {{rotation, 0xD}, {scale, 5}, {nullptr, 0xD}};
    for (const Case& c : cases) {
        Graphic* copy = GraphicCopyEx(entity_, c.matrix, 0, c.options);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->regenMethod, 3);
        EXPECT_EQ(GraphicCount(copy, 0, GF_NORMAL), 4u);
        EXPECT_EQ(CountWith(copy, GF_GENERATED), 2u);
        EXPECT_EQ(copy->vertexCount, 2u);
        GraphicDispose(&copy);
    }
    EXPECT_TRUE(Calls().empty());
    MatrixDispose(&rotation);
    MatrixDispose(&scale);
}

} // namespace
