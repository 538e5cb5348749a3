// The graphic elements: how graphics are written against the state, and how the elements are read
// back into graphics, including streams that are damaged or hostile.
#include "DrawingFixture.h"

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/EED.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include "platform/Archive.h"

#include <cmath>
#include <cstring>

namespace kd25::test {
namespace {

// Builds element streams by hand, byte for byte, so that the tests can feed the reader damaged or
// unusual input. Apart from the single bytes kNew and kEnd, an element made here is an id byte, an
// item type byte and the value. Elements such as Kind and Flags set a state, and kNew starts a
// graphic from it. The outermost kNew stands for the drawing's root, so a body with one child
// needs two kNew and two kEnd.
class GraphicSectionTest : public DrawingFixture {
protected:
    // A hand-made IS_GRAPHICS body: the count 1, then the elements.
    static Bytes Body(std::initializer_list<Bytes> elements) { return Cat({Le32(1), Cat(elements)}); }
    // Item type 16 holds two floats, so the element takes 2 + 8 = 10 bytes; type 17, used for
    // points with a depth, adds z as a third float.
    static Bytes Vertex2(float x, float y) { return Cat({{19, 16}, FloatBytes(x), FloatBytes(y)}); }
    static Bytes Flags(uint32_t flags) { return Cat({{14, 7}, Le32(flags)}); }
    static Bytes Kind(uint8_t kind) { return {12, 5, kind}; }
    static inline const Bytes kNew{21};
    static inline const Bytes kEnd{22};
};

// The writer compares each graphic with the state left by the one before and writes just the
// differences. The second line has the same kind, flags and styles as the first, so between the
// two graphics only the new id appears.
TEST_F(GraphicSectionTest, SecondLineLikeTheFirstCarriesOnlyItsId) {
    Polyline(root_, {{0, 0}, {10, 5}});
    Graphic* second = Polyline(root_, {{1, 1}, {2, 2}});
    Bytes bytes = SaveGraphics(drawing_, 0);
    // The needle starts with the kEnd of the first line. That pins the id element directly behind
    // it, so a repeated kind, flag or style element in between would break the match.
    Bytes expected =
        Cat({kEnd, {23, 7}, Le32(GraphicGetID(second)), kNew, Vertex2(1, 1), Vertex2(2, 2), kEnd});
    EXPECT_TRUE(Contains(bytes, expected));
}

// The size is two bytes for id and type plus the coordinates: 2 + 2 * 4 = 10, 2 + 2 * 8 = 18, 2 +
// 3 * 4 = 14 and 2 + 3 * 8 = 26. A z of 0 is left out whatever the precision.
TEST_F(GraphicSectionTest, VertexElementSizeFollowsPrecisionAndDepth) {
    struct Case {
        double z;
        uint32_t options;
        size_t size;
    };
    for (const Case& c :
         {Case{0, 0, 10}, Case{0, FF_FULLPRECISION, 18}, Case{2, 0, 14}, Case{2, FF_FULLPRECISION, 26}}) {
        Vertex* v = VertexNewEx(10, 5, c.z);
        // WriteVertex is called here without WriteGraphics around it, so the test has to make the
        // tree state first and dispose of it afterwards. A failing ASSERT_TRUE leaves only the
        // lambda; the size check below then fails too.
        Bytes bytes = Write(drawing_, c.options, [&](StreamContext& context) {
            ASSERT_TRUE(MakeTreeState(context));
            WriteVertex(context, v);
            DisposeTreeState(context);
        });
        EXPECT_EQ(bytes.size(), c.size) << "z " << c.z << " options " << c.options;
        VertexDispose(&v);
    }
}

// The arc's data block goes into the stream when two conditions hold together: FF_REGENDATA is set
// and the arc is not dirty. The three saves cover both conditions met, the option missing, and the
// arc dirty.
TEST_F(GraphicSectionTest, ArcCacheTravelsOnlyWithRegenDataWhenCurrent) {
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
    ASSERT_EQ(ArcSetXYR(arc, 0, 0, 0, 5), 1);
    GraphicAdd(root_, arc);
    // The block is 41 bytes long and starts with two doubles, both equal to the radius 5 for a
    // full circle. Only this head is compared; the rest of the block is left open.
    const Bytes head = Cat({{18, 7}, Le32(41), DoubleBytes(5.0), DoubleBytes(5.0)});
    GraphicSetDirty(arc, 0);
    EXPECT_TRUE(Contains(SaveGraphics(drawing_, FF_REGENDATA), head));
    EXPECT_FALSE(Contains(SaveGraphics(drawing_, 0), {18, 7}));
    GraphicSetDirty(arc, 1);
    EXPECT_FALSE(Contains(SaveGraphics(drawing_, FF_REGENDATA), {18, 7}));
}

// A group may carry a block of bytes of its own, which is written without any option. With
// GF_CNTR_ITEM set the same block stays in memory but must not reach the stream.
TEST_F(GraphicSectionTest, GroupDataIsLeftOutWhileItHoldsAnOleItem) {
    Graphic* g = Polyline(root_, {{0, 0}, {1, 1}});
    GraphicGetFields(g)->data = KDDBNew(3);
    GraphicGetFields(g)->dataSize = 3;
    std::memcpy(GraphicGetFields(g)->data, "abc", 3);
    // The trailing 22 is kEnd, so the match also shows that exactly three bytes were written and
    // that the data is the last element of the graphic.
    const Bytes data = Cat({{18, 7}, Le32(3), {'a', 'b', 'c', 22}});
    EXPECT_TRUE(Contains(SaveGraphics(drawing_, 0), data));
    prGraphicSetFlags(g, prGraphicGetFlags(g) | GF_CNTR_ITEM);
    EXPECT_FALSE(Contains(SaveGraphics(drawing_, 0), {18, 7}));
}

// Extended items are written as a count and then, for each item, a group word, a size word and the
// value. A point is the exception to plain bytes: its value is a vertex element, as for a
// graphic's own vertices.
TEST_F(GraphicSectionTest, ExtendedDataPointIsAVertexElement) {
    Graphic* line = Polyline(root_, {{0, 0}, {1, 1}});
    Graphic* eed = GraphicNewEx(GK_EED, nullptr, 0);
    auto* items = static_cast<Table*>(GraphicGetFields(eed)->data);
    ASSERT_NE(EEDNew(items, 1010, VertexNewEx(1, 2, 3)), 0);
    // An integer item has no block behind it; the number 42 itself is stored in the pointer. It is
    // therefore written with size 0 and a typed dword after it.
    ASSERT_NE(EEDNew(items, 1070, reinterpret_cast<void*>(uintptr_t{42})), 0);
    GraphicAdd(line, eed);
    Bytes bytes = SaveGraphics(drawing_, 0);
    // The size word of the point says 48, yet only 2 + 12 = 14 bytes follow. A reader must take
    // the vertex element for group 1010 and not skip or copy by the size.
    EXPECT_TRUE(Contains(bytes, Cat({{18, 7},
                                     Le32(2),
                                     {6},
                                     Le16(1010),
                                     {6},
                                     Le16(48),
                                     {19, 17},
                                     FloatBytes(1),
                                     FloatBytes(2),
                                     FloatBytes(3),
                                     {6},
                                     Le16(1070),
                                     {6},
                                     Le16(0),
                                     {7},
                                     Le32(42)})));

    Drawing* other = NewDrawingWithRoot();
    ASSERT_EQ(LoadGraphics(other, bytes, 0), kResultOk);
    // The extended data is a child of the line, which is a child of the root, hence two steps
    // down. at() throws when a child is missing, so the test fails instead of reading past the
    // vector.
    Graphic* loaded = Children(Children(DrawingGetGraphic(other)).at(0)).at(0);
    auto* loadedItems = static_cast<Table*>(GraphicGetFields(loaded)->data);
    ASSERT_EQ(TableCount(loadedItems), 2);
    const auto* point = static_cast<const Vertex*>(TableEntryGetData(loadedItems, 1));
    EXPECT_EQ(point->z, 3.0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(TableEntryGetData(loadedItems, 2)), 42u);
}

// The child filter applies to the children of the root only. The nested line is not selected
// itself but travels with its selected parent, while the unselected line beside it stays behind.
TEST_F(GraphicSectionTest, SelectionWritesOnlySelectedTopLevelGraphicsWithAllTheyHold) {
    Graphic* selected = Polyline(root_, {{0, 0}, {1, 1}});
    Polyline(selected, {{2, 2}, {3, 3}});
    Polyline(root_, {{4, 4}, {5, 5}});
    GraphicSetSelected(selected, 1);
    Drawing* other = NewDrawingWithRoot();
    ASSERT_EQ(LoadGraphics(other, SaveGraphics(drawing_, 0, GF_SELECTED), 0), kResultOk);
    auto top = Children(DrawingGetGraphic(other));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(Children(top[0]).size(), 1u);
    // Selection decides what is written but is not restored: the loaded graphic comes back
    // unselected.
    EXPECT_EQ(GraphicGetSelected(top[0]), 0);
}

// The graphic gets a vertex and the save asks for extents, both of which another kind would write.
// Nothing but the data block may stand between kNew and kEnd here.
TEST_F(GraphicSectionTest, DataGraphicCarriesOnlyItsData) {
    Graphic* data = GraphicNewEx(GK_DATA, nullptr, 0);
    AddVertex(data, 7, 7);
    GraphicGetFields(data)->data = KDDBNew(2);
    GraphicGetFields(data)->dataSize = 2;
    std::memcpy(GraphicGetFields(data)->data, "xy", 2);
    GraphicAdd(root_, data);
    EXPECT_TRUE(
        Contains(SaveGraphics(drawing_, FF_EXTENTS), Cat({kNew, {18, 7}, Le32(2), {'x', 'y'}, kEnd})));
}

TEST_F(GraphicSectionTest, ElementsBuildAChildWithTheStateAttributes) {
    Bytes body = Body({Kind(GK_GROUP), Flags(GF_NORMAL | GF_VISIBLE), kNew, kNew, Vertex2(1, 2),
                       Vertex2(3, 4), kEnd, kEnd});
    // Starts at 1 so that the check for 0 proves that the read set it and took the whole body.
    uint64_t left = 1;
    ASSERT_EQ(LoadGraphics(drawing_, body, 0, &left), kResultOk);
    EXPECT_EQ(left, 0u);
    auto children = Children(root_);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(GraphicGetFields(children[0])->kind, GK_GROUP);
    EXPECT_EQ(GraphicVertexCount(children[0], 0, 0xFFFF), 2u);
    // The body has no pen colour element, so this is the value the state starts with.
    EXPECT_EQ(GraphicGetPenColor(children[0]), 0xFFFFFFFEu);
    EXPECT_EQ(GraphicVertexAt(children[0], 1)->y, 4.0);
}

// Without FF_REGENDATA the arc's cache is not in the stream, so the loaded arc must be marked
// GF_REGEN; with it the cache is used and the mark stays off. The radius 3 has to come back in
// both cases, so it cannot depend on the cache alone.
TEST_F(GraphicSectionTest, RegenDataDecidesWhetherLoadedGraphicsAreRegenerated) {
    Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
    ArcSetXYR(arc, 1, 2, 0, 3);
    GraphicAdd(root_, arc);
    GraphicSetDirty(arc, 0);
    for (uint32_t options : {0u, static_cast<uint32_t>(FF_REGENDATA)}) {
        Drawing* other = NewDrawingWithRoot();
        ASSERT_EQ(LoadGraphics(other, SaveGraphics(drawing_, options), options), kResultOk);
        Graphic* loaded = Children(DrawingGetGraphic(other)).at(0);
        EXPECT_EQ((prGraphicGetFlags(loaded) & GF_REGEN) != 0, options == 0) << options;
        EXPECT_DOUBLE_EQ(ArcGetMajor(loaded), 3.0);
    }
}

TEST_F(GraphicSectionTest, ExtentsFromTheStreamStandBelowTheOutermostGraphic) {
    Graphic* line = Polyline(root_, {{0, 0}, {10, 5}});
    // Asking for the extents computes them and clears GF_EXTENTS_DIRTY. The assertion below makes
    // sure of this, since the test is about extents that are current when they are saved.
    GraphicGetExtentsSel(line, 0);
    ASSERT_EQ(prGraphicGetFlags(line) & GF_EXTENTS_DIRTY, 0u);
    Drawing* other = NewDrawingWithRoot();
    ASSERT_EQ(LoadGraphics(other, SaveGraphics(drawing_, FF_EXTENTS), FF_EXTENTS), kResultOk);
    Graphic* loaded = Children(DrawingGetGraphic(other)).at(0);
    EXPECT_EQ(prGraphicGetFlags(loaded) & GF_EXTENTS_DIRTY, 0u);
    EXPECT_EQ(GraphicGetFields(loaded)->x2, 10.0f);
    // The root stays dirty although its child came in with valid extents, so the root's own box
    // has to be computed again after loading.
    EXPECT_NE(prGraphicGetFlags(DrawingGetGraphic(other)) & GF_EXTENTS_DIRTY, 0u);
}

// Both lines have 15 vertices with one equal to its neighbour. With repeatOf 10, vertex 11 repeats
// vertex 10 and is dropped, leaving 14; with repeatOf 1, vertex 2 repeats vertex 1 and is kept,
// leaving 15. The save uses no options, so the dropping happens on reading.
TEST_F(GraphicSectionTest, SkipRepeatsDropsOnlyLateRepeatsOfPlainGraphics) {
    struct Case {
        int repeatOf; // the 0-based index whose vertex the next one repeats
        uint32_t expected;
    };
    for (const Case& c : {Case{10, 14}, Case{1, 15}}) {
        Drawing* source = NewDrawingWithRoot();
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (int i = 0; i < 15; ++i) {
            int at = i == c.repeatOf + 1 ? c.repeatOf : i;
            AddVertex(line, at, at * 2.0);
        }
        GraphicAdd(DrawingGetGraphic(source), line);
        Drawing* other = NewDrawingWithRoot();
        ASSERT_EQ(LoadGraphics(other, SaveGraphics(source, 0), FF_SKIPREPEATS), kResultOk);
        EXPECT_EQ(GraphicVertexCount(Children(DrawingGetGraphic(other)).at(0), 0, 0xFFFF), c.expected) << c.repeatOf;
    }
}

// Only the graphics are saved, not the block table, so the reader meets a block name that the
// other drawing does not know. It must make an entry under that name for the insertion to refer
// to, with a graphic that has no children.
TEST_F(GraphicSectionTest, InsertionOfAnUnknownBlockMakesAnEmptyBlockAndKeepsItsFlags) {
    Graphic* block = Polyline(nullptr, {{0, 0}});
    TableEntryID id = BlocksAddBlock(BlocksFromDrawing(drawing_), "DOOR", block);
    Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
    ASSERT_EQ(InsertSetData(insertion, BlocksFromDrawing(drawing_), id, nullptr), 1);
    InsertSetFlags(insertion, 0x5);
    GraphicAdd(root_, insertion);

    Drawing* other = NewDrawingWithRoot();
    ASSERT_EQ(LoadGraphics(other, SaveGraphics(drawing_, 0), 0), kResultOk);
    Graphic* loaded = Children(DrawingGetGraphic(other)).at(0);
    TableEntryID made = BlocksFindBlock(BlocksFromDrawing(other), "DOOR");
    ASSERT_NE(made, 0);
    // Entry ids belong to one drawing's table, so the insertion is compared with the id found in
    // the other drawing and not with the one from the source.
    EXPECT_EQ(InsertGetBlockID(loaded), made);
    EXPECT_EQ(InsertGetFlags(loaded), 0x5);
    EXPECT_TRUE(Children(BlockGetGraphic(BlocksFromDrawing(other), made)).empty());
}

// Insertions refer to a block by its entry id, so loading over an existing block must keep both
// the entry and its graphic object. Only the contents are exchanged: the old two vertices and
// three children give way to one vertex and one child.
TEST_F(GraphicSectionTest, BlockAlreadyInTheDrawingKeepsItsEntryAndTakesTheStreamTree) {
    Graphic* block = Polyline(nullptr, {{0, 0}});
    Polyline(block, {{1, 1}, {2, 2}});
    BlocksAddBlock(BlocksFromDrawing(drawing_), "WINDOW", block);
    Bytes bytes = Write(drawing_, 0, [&](StreamContext& context) {
        EXPECT_EQ(WriteBlockTable(context, BlocksFromDrawing(drawing_), kSavingText + IS_BLOCKS), kResultOk);
    });

    Drawing* other = NewDrawingWithRoot();
    Graphic* old = Polyline(nullptr, {{5, 5}, {6, 6}});
    for (int i = 0; i < 3; ++i) {
        Polyline(old, {{7, 7}, {8, 8}});
    }
    TableEntryID id = BlocksAddBlock(BlocksFromDrawing(other), "WINDOW", old);
    int32_t result = 1;
    Read(other, bytes, 0, [&](StreamContext& context) {
        result = ReadBlockTable(context, BlocksFromDrawing(other), kLoadingText + IS_BLOCKS);
    });
    ASSERT_EQ(result, kResultOk);
    EXPECT_EQ(BlocksFindBlock(BlocksFromDrawing(other), "WINDOW"), id);
    EXPECT_EQ(BlockGetGraphic(BlocksFromDrawing(other), id), old);
    ASSERT_EQ(Children(old).size(), 1u);
    EXPECT_EQ(GraphicVertexCount(old, 0, 0xFFFF), 1u);
    // The old children had x 8 at their second vertex, so 2 shows that the remaining child came
    // from the stream.
    EXPECT_EQ(GraphicVertexAt(Children(old)[0], 1)->x, 2.0);
}

// An entry may have no graphic behind it. The writer still has to put out a complete empty group
// for it, or the reader would lose its place; the check of the bytes left shows that both sides
// agree. After loading, the entry does have a graphic.
TEST_F(GraphicSectionTest, BlockEntryWithoutAGraphicIsWrittenAsAnEmptyGroup) {
    TableEntryNew(BlocksFromDrawing(drawing_), "HOLLOW", nullptr);
    Bytes bytes = Write(drawing_, 0, [&](StreamContext& context) {
        EXPECT_EQ(WriteBlockTable(context, BlocksFromDrawing(drawing_), kSavingText + IS_BLOCKS), kResultOk);
    });
    Drawing* other = NewDrawingWithRoot();
    int32_t result = 1;
    uint64_t left = 1;
    Read(
        other, bytes, 0,
        [&](StreamContext& context) {
            result = ReadBlockTable(context, BlocksFromDrawing(other), kLoadingText + IS_BLOCKS);
        },
        &left);
    EXPECT_EQ(result, kResultOk);
    EXPECT_EQ(left, 0u);
    TableEntryID id = BlocksFindBlock(BlocksFromDrawing(other), "HOLLOW");
    ASSERT_NE(id, 0);
    EXPECT_NE(BlockGetGraphic(BlocksFromDrawing(other), id), nullptr);
}

// The arc claims a cache of 8 bytes where its own has 41. The reader must not copy it over the
// arc's data but must still step over all 8 bytes, or the first 0xEE would be read as the next
// element.
TEST_F(GraphicSectionTest, ArcCacheOfAnotherSizeIsSkippedInStep) {
    Bytes body = Body({Flags(GF_NORMAL),
                       kNew,
                       Kind(GK_ARC),
                       kNew,
                       {18, 7},
                       Le32(8),
                       Bytes(8, 0xEE),
                       kEnd,
                       Kind(GK_GROUP),
                       kNew,
                       Vertex2(1, 1),
                       kEnd,
                       kEnd});
    ASSERT_EQ(LoadGraphics(drawing_, body, 0), kResultOk);
    auto children = Children(root_);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(GraphicGetFields(children[0])->kind, GK_ARC);
    // The arc keeps the block it was created with; the size from the stream is not taken over.
    EXPECT_EQ(GraphicGetFields(children[0])->dataSize, 41u);
    EXPECT_EQ(GraphicGetFields(children[1])->kind, GK_GROUP);
}

// The second child has no id element of its own, so the id 500 still in force must not be used
// twice. It gets a fresh id, and the drawing's counter moves past 500 so that later graphics do
// not collide with the loaded one.
TEST_F(GraphicSectionTest, RepeatedIdsStayUniqueAndRaiseTheCounter) {
    Bytes body = Body({Flags(GF_NORMAL), kNew, {23, 7}, Le32(500), kNew, kEnd, kNew, kEnd, kEnd});
    ASSERT_EQ(LoadGraphics(drawing_, body, 0), kResultOk);
    auto children = Children(root_);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(GraphicGetID(children[0]), 500u);
    EXPECT_NE(GraphicGetID(children[1]), 0u);
    EXPECT_NE(GraphicGetID(children[1]), 500u);
    EXPECT_GT(DrawingGetNextGraphicID(drawing_), 500u);
}

// These flags describe a graphic within a running session and have no meaning in a file. The
// reader strips them from a child but keeps lasting ones such as GF_VISIBLE.
TEST_F(GraphicSectionTest, RunTimeFlagsOfTheStreamAreCleared) {
    constexpr uint32_t kRunTime =
        GF_CNTR_ITEM | GF_SERVER_ITEM | GF_TEMPORARY | GF_DELETED | GF_ROOT | GF_SELECTED | GF_LINK_SELECTED;
    Bytes body = Body({Flags(GF_NORMAL), kNew, Flags(GF_NORMAL | GF_VISIBLE | kRunTime), kNew, kEnd, kEnd});
    ASSERT_EQ(LoadGraphics(drawing_, body, 0), kResultOk);
    auto children = Children(root_);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(prGraphicGetFlags(children[0]) & kRunTime, 0u);
    EXPECT_NE(prGraphicGetFlags(children[0]) & GF_VISIBLE, 0u);
    // The flags given for the root in the body lack GF_ROOT, so the reader must not simply
    // overwrite the root's flags with them.
    EXPECT_NE(prGraphicGetFlags(root_) & GF_ROOT, 0u);
}

// A graphic refers to its regeneration method by entry id, but the stream carries the name. The
// name has to survive even when no such method is registered on loading, so that saving again does
// not lose it.
TEST_F(GraphicSectionTest, CustomEntityKeepsTextValuesAndAnUnresolvedMethodName) {
    // The table belongs to the application and not to a drawing, so deleting the entry below also
    // hides the method from the drawing that is loaded.
    Table* methods = AppGetTable(app_, "_RegenMethods_");
    ASSERT_NE(methods, nullptr);
    TableEntryID method = TableEntryNew(methods, "KDWGONE", nullptr);
    Graphic* entity = Polyline(root_, {{0, 0}, {1, 1}});
    GraphicGetFields(entity)->regenMethod = method;
    GraphicSetTextStyle(entity, 2);
    GraphicSetTextFormat(entity, 5);
    Bytes bytes = SaveGraphics(drawing_, 0);
    TableEntryDelete(methods, method); // the plug-in is gone when the drawing comes back

    Drawing* other = NewDrawingWithRoot();
    ASSERT_EQ(LoadGraphics(other, bytes, 0), kResultOk);
    Graphic* loaded = Children(DrawingGetGraphic(other)).at(0);
    EXPECT_EQ(GraphicGetTextStyle(loaded), 2);
    EXPECT_EQ(GraphicGetTextFormat(loaded), 5);
    char name[32] = "";
    RegenMethodName(app_, GraphicGetFields(loaded)->regenMethod, name, sizeof name);
    EXPECT_STREQ(name, "KDWGONE");
    EXPECT_TRUE(Contains(SaveGraphics(other, 0), Cat({{11, 1}, TextBytes("KDWGONE")})));
}

// Four items are announced and one is kept. A refused item does not fail the section, but its
// bytes must still be consumed, or the items behind it would be read out of step. The sound
// integer comes last to prove this.
TEST_F(GraphicSectionTest, UnsafeExtendedItemsAreDroppedAndSoundOnesKept) {
    Bytes body = Body({Flags(GF_NORMAL),
                       kNew,
                       Kind(GK_EED),
                       kNew,
                       {18, 7},
                       Le32(4),
                       // a text group whose value claims to sit in the data word
                       {6},
                       Le16(1000),
                       {6},
                       Le16(0),
                       {7},
                       Le32(0x41414141),
                       // a text without its terminator
                       {6},
                       Le16(1000),
                       {6},
                       Le16(3),
                       {'a', 'b', 'c'},
                       // a binary chunk whose length byte disagrees with its size
                       {6},
                       Le16(1004),
                       {6},
                       Le16(3),
                       {9, 1, 2},
                       // a sound integer
                       {6},
                       Le16(1070),
                       {6},
                       Le16(0),
                       {7},
                       Le32(42),
                       kEnd,
                       kEnd});
    ASSERT_EQ(LoadGraphics(drawing_, body, 0), kResultOk);
    auto* items = static_cast<Table*>(GraphicGetFields(Children(root_).at(0))->data);
    // For a text group the engine expects a pointer to the text, so a number from the data word
    // must not be stored there. The other two dropped items would let a later reader run past the
    // end of their block.
    ASSERT_EQ(TableCount(items), 1);
    TableEntryCursor cursor = 0;
    TableEntryID id = TableEntryFirst(items, &cursor);
    EXPECT_EQ(EEDGetGroup(items, id), 1070);
}

// Each body breaks one rule, and the reader must answer with the section's error code. A stream
// that merely ends early raises an exception instead, so the bodies are otherwise kept complete
// where the case allows it.
TEST_F(GraphicSectionTest, DamagedGraphicsFailTheSection) {
    Bytes deep;
    // Each byte 21 is a kNew without its kEnd. The depth limit must stop the reader before the 300
    // levels are used up, because reaching the end of the stream would throw instead of returning
    // the error.
    for (int i = 0; i < 300; ++i) {
        deep.push_back(21);
    }
    struct Case {
        const char* what;
        Bytes body;
    };
    const Case cases[] = {
        {"unknown kind", Body({Kind(9), kNew, kEnd})},
        {"data beyond the stream", Body({kNew, {18, 7}, Le32(0xFFFFFFF0u), kEnd})},
        {"data block too large", Body({kNew, {18, 7}, Le32(70000), Bytes(70000, 1), kEnd})},
        {"wrong item type", Body({{2, 5, 1}, kNew, kEnd})},
        {"vertex before any graphic", Body({Vertex2(1, 1), kNew, kEnd})},
        {"unknown element", Body({{40, 5, 1}, kNew, kEnd})},
        {"nesting too deep", Body({deep})},
        {"extended items beyond the stream",
         Body({kNew, Kind(GK_EED), kNew, {18, 7}, Le32(0x10000000), kEnd, kEnd})},
        {"vertex that is not a number",
         Body({kNew, kNew, Cat({{19, 16}, FloatBytes(NAN), FloatBytes(1)}), kEnd, kEnd})},
    };
    for (const Case& c : cases) {
        // A new drawing for each case keeps whatever a failed load left behind out of the next
        // one.
        Drawing* drawing = NewDrawingWithRoot();
        EXPECT_EQ(LoadGraphics(drawing, c.body, 0), SectionError(IS_GRAPHICS)) << c.what;
    }
}

// The stream is cut at each length from 0 to one byte short of the whole, so the end falls between
// elements as well as inside ids, types and values, at two levels of nesting. A short stream must
// throw in each case and not pass as a smaller drawing.
TEST_F(GraphicSectionTest, StreamEndingInsideAGraphicRaisesAndLeaksNothing) {
    Polyline(Polyline(root_, {{0, 0}, {1, 1}}), {{2, 2}, {3, 3}});
    Bytes bytes = SaveGraphics(drawing_, 0);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Drawing* drawing = NewDrawingWithRoot();
        Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadGraphics(drawing, part, 0), platform::ArchiveException) << cut;
    }
}

} // namespace
} // namespace kd25::test
