// What the file filters, the editor's tools and the plug-ins do with the engine through its public
// headers alone: walk a graphic's parents, keep the graphic IDs a file brings, read a graphic's own
// style values and restore its binding to a style tree, walk blocks that insert themselves, count
// the children without a box, and make the engine answer "out of memory".
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

// A drawing with a root graphic, disposed with everything in it.
class DrawingWithRoot {
public:
    DrawingWithRoot() : drawing(DrawingNew()), root(GraphicNewEx(GK_GROUP, nullptr, 0)) {
        DrawingSetGraphic(drawing, root);
    }
    ~DrawingWithRoot() { DrawingDispose(&drawing); }
    DrawingWithRoot(const DrawingWithRoot&) = delete;
    DrawingWithRoot& operator=(const DrawingWithRoot&) = delete;

    Graphic* Add(Graphic* parent, uint8_t kind = GK_GROUP) {
        Graphic* graphic = GraphicNewEx(kind, nullptr, 0);
        GraphicAdd(parent, graphic);
        return graphic;
    }
    // A style tree "$name" of the drawing whose source has the pen colour.
    TableEntryID StyleTree(const char* name, uint32_t penColor) {
        Graphic* tree = GraphicNewEx(GK_GROUP, nullptr, 0);
        Graphic* source = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicSetPenColor(source, penColor);
        GraphicSetInfoString(source, "from the tree");
        GraphicAdd(tree, source);
        return BlocksAddBlock(DrawingGetTable(drawing, "_PropertyTrees_"), name, tree);
    }

    Drawing* drawing;
    Graphic* root;
};

TEST(PublicSeams, AGraphicAnswersItsParentGraphicUpToItsRoot) {
    DrawingWithRoot d;
    Graphic* group = d.Add(d.root);
    Graphic* line = d.Add(group);
    EXPECT_EQ(GraphicGetParent(line), group);
    EXPECT_EQ(GraphicGetParent(group), d.root);
    // A root has no parent graphic: its drawing is what holds it.
    EXPECT_EQ(GraphicGetParent(d.root), nullptr);
    EXPECT_EQ(GraphicGetDrawing(d.root), d.drawing);

    // A tree attached to the drawing outside its graphic tree (a block being built) is a root too.
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* inLoose = d.Add(loose);
    GraphicAttach(loose, d.drawing);
    EXPECT_EQ(GraphicGetParent(loose), nullptr);
    EXPECT_EQ(GraphicGetDrawing(loose), d.drawing);
    EXPECT_EQ(GraphicGetParent(inLoose), loose);
    GraphicAttach(loose, nullptr);
    EXPECT_EQ(GraphicGetDrawing(loose), nullptr);
    GraphicDispose(&loose);

    GraphicDelete(group, line);
    EXPECT_EQ(GraphicGetParent(line), nullptr);
    GraphicDispose(&line);
    EXPECT_EQ(GraphicGetParent(nullptr), nullptr);
}

TEST(PublicSeams, AReaderKeepsTheGraphicIdsAFileBrings) {
    DrawingWithRoot d;
    // The root took the first ID.
    EXPECT_EQ(GraphicGetID(d.root), 1u);
    EXPECT_EQ(DrawingGetNextGraphicID(d.drawing), 2u);

    // A file stores its next ID: the IDs below it belong to the graphics it holds.
    DrawingReserveGraphicIDs(d.drawing, 500);
    EXPECT_EQ(DrawingGetNextGraphicID(d.drawing), 500u);
    Graphic* fresh = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetTreeIDs(fresh, d.drawing);
    EXPECT_EQ(GraphicGetID(fresh), 500u);
    GraphicAdd(d.root, fresh);
    EXPECT_EQ(DrawingGetNextGraphicID(d.drawing), 501u);

    // A lower value (an older file, or a graphic read with a small ID) takes nothing back.
    DrawingReserveGraphicIDs(d.drawing, 20);
    EXPECT_EQ(DrawingGetNextGraphicID(d.drawing), 501u);
    // A graphic read with ID 900 keeps it: the drawing numbers on after it.
    Graphic* read = d.Add(d.root);
    GraphicSetID(read, 900);
    DrawingReserveGraphicIDs(d.drawing, GraphicGetID(read) + 1);
    EXPECT_EQ(DrawingGetNextGraphicID(d.drawing), 901u);

    DrawingReserveGraphicIDs(nullptr, 5);
    EXPECT_EQ(DrawingGetNextGraphicID(nullptr), 0u);
}

TEST(PublicSeams, TheLiveSelectedAndUnlimitedChildrenAreCountedAsTheyChange) {
    DrawingWithRoot d;
    Graphic* plain = d.Add(d.root);
    Graphic* unlimited = d.Add(d.root);
    GraphicSetUnlimited(unlimited, 1);
    Graphic* gone = d.Add(d.root);
    GraphicSetUnlimited(gone, 1);
    GraphicSetNormal(gone, 0);
    GraphicSetSelected(plain, 1);

    // What a filter asks: are all the top-level graphics without a box of their own?
    EXPECT_EQ(GraphicCount(d.root, 0, GF_NORMAL), 2u);
    EXPECT_EQ(GraphicCount(d.root, 0, GF_NORMAL | GF_UNLIMITED), 1u);
    EXPECT_EQ(GraphicCount(d.root, 0, GF_NORMAL | GF_SELECTED), 1u);
    // The counts agree with a walk over the children.
    uint32_t walked = 0;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(d.root, &cursor, 0, GF_UNLIMITED); g; g = GraphicNext(d.root, &cursor, 0, GF_UNLIMITED)) {
        ++walked;
    }
    EXPECT_EQ(walked, 1u);

    GraphicSetUnlimited(plain, 1);
    EXPECT_EQ(GraphicCount(d.root, 0, GF_NORMAL | GF_UNLIMITED), GraphicCount(d.root, 0, GF_NORMAL));
    GraphicSetNormal(unlimited, 0);
    EXPECT_EQ(GraphicCount(d.root, 0, GF_NORMAL | GF_UNLIMITED), 1u);
    EXPECT_EQ(GraphicCount(nullptr, 0, GF_NORMAL | GF_UNLIMITED), 0u);
}

TEST(PublicSeams, AGraphicsOwnStyleValuesHoldTheMarkersOfWhatItsTreeGives) {
    DrawingWithRoot d;
    const TableEntryID tree = d.StyleTree("$RED", 0x0000FF);
    ASSERT_NE(tree, 0);
    Graphic* line = d.Add(d.root);
    GraphicSetPenColor(line, 0x00FF00);
    GraphicSetPenWidth(line, 0.25);
    GraphicSetInfoString(line, "mine");

    GraphicStyleValues own{};
    ASSERT_EQ(GraphicGetOwnStyles(line, &own), 1);
    EXPECT_EQ(own.styleTree, 0);
    EXPECT_EQ(own.penColor, 0x00FF00u);
    EXPECT_EQ(own.penWidth, 0.25f);
    EXPECT_NE(own.infoTextId, 0);

    // Bound to the tree, the graphic shows the tree's colour but holds the marker itself.
    GraphicSetStyleTree(line, tree);
    ASSERT_EQ(GraphicGetStyleTreeOnly(line), tree);
    EXPECT_EQ(GraphicGetPenColor(line), 0x0000FFu);
    char text[64] = "";
    GraphicGetInfoString(line, text, sizeof text);
    EXPECT_STREQ(text, "from the tree");
    ASSERT_EQ(GraphicGetOwnStyles(line, &own), 1);
    EXPECT_EQ(own.styleTree, tree);
    EXPECT_EQ(own.penColor, STYLE_INHERIT_COLOR);
    EXPECT_EQ(own.penWidth, FLT_MAX);
    EXPECT_EQ(own.infoTextId, STYLE_INHERIT_ID);
    // The own texts set the tree aside: the marker reads as the one byte 0xFF.
    EXPECT_EQ(GraphicGetOwnInfoString(line, text, sizeof text), 1);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xFF);

    // A graphic with its own texts reads them through either way.
    Graphic* other = d.Add(d.root);
    GraphicSetInfoString(other, "own note");
    EXPECT_EQ(GraphicGetOwnInfoString(other, text, sizeof text), 8);
    EXPECT_STREQ(text, "own note");
    GraphicGetOwnTextFont(other, text, sizeof text);
    EXPECT_STREQ(text, "Times New Roman") << "the default face, like GraphicGetTextFont";

    EXPECT_EQ(GraphicGetOwnStyles(nullptr, &own), 0);
    EXPECT_EQ(own.penColor, 0u);
    EXPECT_EQ(GraphicGetOwnStyles(line, nullptr), 0);
    EXPECT_EQ(GraphicGetOwnInfoString(nullptr, text, sizeof text), 0);
}

TEST(PublicSeams, RestoringABindingChangesNoValue) {
    DrawingWithRoot d;
    const TableEntryID tree = d.StyleTree("$BLUE", 0xFF0000);
    // A reader makes the graphic from its state (marker and own values as the file gives them) and
    // then restores its binding: the values stay, and the markers now answer through the tree.
    Graphic* state = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetPenColor(state, STYLE_INHERIT_COLOR);
    GraphicSetPenWidth(state, 0.5);
    Graphic* read = GraphicNewEx(GK_GROUP, state, 0);
    GraphicAdd(d.root, read);
    GraphicSetStyleTreeOnly(read, tree);
    GraphicStyleValues own{};
    GraphicGetOwnStyles(read, &own);
    EXPECT_EQ(own.styleTree, tree);
    EXPECT_EQ(own.penColor, STYLE_INHERIT_COLOR);
    EXPECT_EQ(own.penWidth, 0.5f);
    EXPECT_EQ(GraphicGetPenColor(read), 0xFF0000u);
    EXPECT_EQ(GraphicGetPenWidth(read), 0.5);

    // Unbinding the same way leaves the marker; GraphicSetStyleTree(0) resolves it instead.
    GraphicSetStyleTreeOnly(read, 0);
    GraphicGetOwnStyles(read, &own);
    EXPECT_EQ(own.styleTree, 0);
    EXPECT_EQ(own.penColor, STYLE_INHERIT_COLOR);
    GraphicSetStyleTreeOnly(read, tree);
    GraphicSetStyleTree(read, 0);
    GraphicGetOwnStyles(read, &own);
    EXPECT_EQ(own.penColor, 0xFF0000u);
    GraphicSetStyleTreeOnly(nullptr, tree);
    GraphicDispose(&state);
}

TEST(PublicSeams, AWalkEntersEachBlockOnItsPathOnce) {
    DrawingWithRoot d;
    Table* blocks = BlocksFromDrawing(d.drawing);
    // Block A inserts B, and B inserts A again (as a file from elsewhere may have it).
    Graphic* a = GraphicNewEx(GK_GROUP, nullptr, 1);
    Graphic* b = GraphicNewEx(GK_GROUP, nullptr, 1);
    const TableEntryID idA = BlocksAddBlock(blocks, "A", a);
    const TableEntryID idB = BlocksAddBlock(blocks, "B", b);
    Graphic* aInB = GraphicNewEx(GK_INSERT, nullptr, 1);
    InsertSetData(aInB, blocks, idA, nullptr);
    GraphicAdd(b, aInB);
    Graphic* bInA = GraphicNewEx(GK_INSERT, nullptr, 1);
    InsertSetData(bInA, blocks, idB, nullptr);
    GraphicAdd(a, bInA);
    Graphic* top = GraphicNewEx(GK_INSERT, nullptr, 1);
    InsertSetData(top, blocks, idA, nullptr);
    GraphicAdd(d.root, top);

    EXPECT_EQ(InsertGetBlockTable(top), blocks);
    EXPECT_EQ(InsertGetBlockGraphic(top), a);
    EXPECT_EQ(InsertGetBlockGraphic(bInA), b);
    EXPECT_EQ(InsertGetBlockTable(d.root), nullptr) << "not an insertion";
    EXPECT_EQ(InsertGetBlockGraphic(d.root), nullptr);
    EXPECT_EQ(InsertGetBlockGraphic(nullptr), nullptr);

    // The blocks a walk from the top insertion goes through, following every insertion.
    std::vector<const Graphic*> entered;
    KddbBlockWalk walk;
    ASSERT_NE(walk.Get(), nullptr);
    auto follow = [&](auto& self, Graphic* insertion) -> void {
        Graphic* block = InsertGetBlockGraphic(insertion);
        KddbBlockScope scope(walk, block);
        if (!scope) {
            return; // on the path already: counts as empty
        }
        entered.push_back(block);
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(block, &cursor, 0, GF_NORMAL); child;
             child = GraphicNext(block, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(child)->kind == GK_INSERT) {
                self(self, child);
            }
        }
    };
    follow(follow, top);
    EXPECT_EQ(entered, (std::vector<const Graphic*>{a, b}));
    EXPECT_EQ(BlockWalkGetDepth(walk.Get()), 0u) << "every scope left its block";

    // Entering and leaving by hand; a block on the path is refused, and so is nesting too deep.
    BlockWalk* manual = BlockWalkNew();
    EXPECT_EQ(BlockWalkEnter(manual, a), 1);
    EXPECT_EQ(BlockWalkEnter(manual, a), 0);
    EXPECT_EQ(BlockWalkEnter(manual, b), 1);
    EXPECT_EQ(BlockWalkGetDepth(manual), 2u);
    BlockWalkLeave(manual);
    EXPECT_EQ(BlockWalkEnter(manual, b), 1) << "left, so no longer on the path";
    BlockWalkLeave(manual);
    BlockWalkLeave(manual);
    BlockWalkLeave(manual); // leaving more than was entered does nothing
    EXPECT_EQ(BlockWalkGetDepth(manual), 0u);
    std::vector<Graphic*> deep;
    for (uint32_t i = 0; i <= BLOCK_WALK_MAX_NESTING; ++i) {
        deep.push_back(GraphicNewEx(GK_GROUP, nullptr, 0));
    }
    for (uint32_t i = 0; i < BLOCK_WALK_MAX_NESTING; ++i) {
        ASSERT_EQ(BlockWalkEnter(manual, deep[i]), 1) << i;
    }
    EXPECT_EQ(BlockWalkEnter(manual, deep[BLOCK_WALK_MAX_NESTING]), 0);
    EXPECT_EQ(BlockWalkEnter(manual, nullptr), 0);
    for (Graphic*& g : deep) {
        GraphicDispose(&g);
    }
    BlockWalkDispose(&manual);
    EXPECT_EQ(manual, nullptr);
    BlockWalkDispose(&manual);
    EXPECT_EQ(BlockWalkEnter(nullptr, a), 0);
    BlockWalkLeave(nullptr);
    EXPECT_EQ(BlockWalkGetDepth(nullptr), 0u);
}

TEST(PublicSeams, ACallerSeesTheEngineRunOutOfMemoryOnRequest) {
    KDDBResult(1);
    KDDBFailAllocation(1);
    Graphic* refused = GraphicNewEx(GK_GROUP, nullptr, 0);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(KDDBResult(1), RESULT_OUT_OF_MEMORY);
    // Only the one request failed.
    Graphic* made = GraphicNewEx(GK_GROUP, nullptr, 0);
    EXPECT_NE(made, nullptr);
    GraphicDispose(&made);

    // The third request from now: two succeed first.
    KDDBFailAllocation(3);
    void* first = KDDBNew(16);
    void* second = KDDBNew(16);
    void* third = KDDBNew(16);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    KDDBDispose(first);
    KDDBDispose(second);

    KDDBFailAllocation(2);
    KDDBFailAllocation(0);
    void* kept = KDDBNew(16);
    void* next = KDDBNew(16);
    EXPECT_NE(kept, nullptr);
    EXPECT_NE(next, nullptr) << "turned off";
    KDDBDispose(kept);
    KDDBDispose(next);
}

} // namespace
