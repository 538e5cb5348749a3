/*
 * Checks how the layer, line style and brush style tables are written to a stream and read back.
 * The usual path fills the tables of one drawing, compares the written section with hand-built
 * bytes, then reads those bytes into a second drawing and looks at its tables. A section starts
 * with a four byte count; its values are tagged, with an element code, an item type and then the
 * data, low byte first. Damaged input must end in the section's own error code, and reduced output
 * must keep only the styles that the graphics or blocks use.
 */
#include "NativeSections.h"
#include "StreamTestSupport.h"

#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

namespace kd25::test {
namespace {

// Builds the tagged items that the expected bytes share: type 10 is a number, type 6 a 16-bit word
// and type 1 a string with its length byte. Number is fixed to four byte floats, so it matches
// only streams without FF_FULLPRECISION.
class StyleSectionsTest : public StreamTest {
protected:
    Table* Brushes(Drawing* drawing) { return DrawingGetTable(drawing, "_BrushStyles_"); }
    static Bytes Number(double value) { return Cat({{10}, FloatBytes(static_cast<float>(value))}); }
    static Bytes Word(uint16_t value) {
        return {6, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    }
    // Every drawing starts with the brush style "Solid", the system hatch 0.
    static Bytes Solid() { return Cat({{1, 1}, TextBytes("Solid"), {2, 6, 2, 0}, Word(0)}); }
};

// The first layer carries all its attributes; B and C carry only what changed since the layer
// before, here the color (element 5, a dword) and the name. The name (element 1) comes last and
// closes a layer's record.
TEST_F(StyleSectionsTest, LayersAreDeltaEncoded) {
    LayerNew(drawing_, "A", 1, 0, 0, 0x10, 0, 0);
    LayerNew(drawing_, "B", 1, 0, 0, 0x20, 0, 0);
    LayerNew(drawing_, "C", 1, 0, 0, 0x30, 0, 0);
    Bytes bytes = Write(drawing_, 0, [](StreamContext& s) { EXPECT_EQ(WriteLayers(s), 0); });
    Bytes expected = Cat({{3, 0, 0, 0},
                          {3, 5, 0, 2, 5, 1, 4, 5, 0, 5, 7, 0x10, 0, 0, 0, 7, 6, 0, 0, 6, 1},
                          TextBytes("UNDEFINED"),
                          {1, 1},
                          TextBytes("A"),
                          {5, 7, 0x20, 0, 0, 0, 1, 1},
                          TextBytes("B"),
                          {5, 7, 0x30, 0, 0, 0, 1, 1},
                          TextBytes("C")});
    EXPECT_EQ(bytes, expected);

    Drawing* target = NewDrawing();
    Read(target, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLayers(s), 0); });
    TableEntryID c = LayerGetID(target, "C");
    ASSERT_NE(c, 0);
    EXPECT_EQ(LayerGetColor(target, c), 0x30u);
    // C's own record holds just a color and a name, so this flag is not among its bytes.
    EXPECT_EQ(LayerGetVisible(target, c), 1);
}

// The 9 is no known element and is skipped as a single byte. The next three bytes, 3, 5, 1, then
// read as element 3 with the byte value 1, which sets read-only. A layer whose name already exists
// keeps its ID and takes the new attributes, here color 0x44 in place of 1.
TEST_F(StyleSectionsTest, LayerReaderSkipsUnknownCodesAndUpdatesExistingLayers) {
    TableEntryID existing = LayerNew(drawing_, "Walls", 1, 0, 0, 1, 0, 0);
    Bytes bytes = Cat({{1, 0, 0, 0, 9, 3, 5, 1, 5, 7, 0x44, 0, 0, 0, 1, 1}, TextBytes("Walls")});
    Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLayers(s), 0); });
    EXPECT_EQ(LayerGetID(drawing_, "Walls"), existing);
    EXPECT_EQ(LayerGetColor(drawing_, existing), 0x44u);
    EXPECT_NE(LayerGetReadOnly(drawing_, existing), 0);
}

// In each case a known element carries the wrong item type: a word where element 2 needs a byte, a
// byte where the color needs a dword, and a byte where the name needs a string. Unlike an unknown
// element, this cannot be skipped.
TEST_F(StyleSectionsTest, DamagedLayersFail) {
    Bytes cases[] = {
        {1, 0, 0, 0, 2, 6, 0, 0},
        {1, 0, 0, 0, 5, 5, 0},
        {1, 0, 0, 0, 1, 5, 0},
    };
    for (const Bytes& bytes : cases) {
        Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLayers(s), -8196); });
    }
}

// A line style is its name, a word with the number of dashes and then the dashes, with gaps as
// negative numbers. A continuous style has a count of 0 and nothing after it.
TEST_F(StyleSectionsTest, LineStylesRoundTrip) {
    Table* styles = LineStyleGetHandle(drawing_);
    const double dashes[] = {0.5, -0.25};
    LineStyleNew(styles, "DASHED", 0, 0, 2, dashes);
    LineStyleNew(styles, "CONT", 0, 0, 0, nullptr);
    Bytes bytes = Write(drawing_, 0, [](StreamContext& s) { EXPECT_EQ(WriteLineStyles(s), 0); });
    Bytes expected = Cat({{2, 0, 0, 0, 1, 1},
                          TextBytes("DASHED"),
                          {2, 6, 2, 0},
                          Number(0.5),
                          Number(-0.25),
                          {1, 1},
                          TextBytes("CONT"),
                          {2, 6, 0, 0}});
    EXPECT_EQ(bytes, expected);
    Bytes full =
        Write(drawing_, FF_FULLPRECISION, [](StreamContext& s) { EXPECT_EQ(WriteLineStyles(s), 0); });
    // Only the two dashes of DASHED are numbers, and each grows from 4 to 8 bytes; names and
    // counts keep their size.
    EXPECT_EQ(full.size(), bytes.size() + 2 * 4);

    Drawing* target = NewDrawing();
    Read(target, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLineStyles(s), 0); });
    Table* loaded = LineStyleGetHandle(target);
    TableEntryID id = LineStyleGetID(loaded, "DASHED");
    ASSERT_NE(id, 0);
    ASSERT_EQ(LineStyleGetDLItems(loaded, id), 2);
    double read[8] = {};
    LineStyleGetPattern(loaded, id, read);
    // -0.25 is exact as a float, so the trip through four bytes allows an exact comparison.
    EXPECT_EQ(read[1], -0.25);
    EXPECT_EQ(LineStyleGetDLItems(loaded, LineStyleGetID(loaded, "CONT")), 0);
}

// A style keeps at most 8 dashes. The two beyond that must still be read, or the next style would
// start in the middle of this one.
TEST_F(StyleSectionsTest, ExtraDashesAreReadAndDropped) {
    Bytes bytes = Cat({{1, 0, 0, 0, 1, 1}, TextBytes("LONG"), {2, 6, 10, 0}});
    for (int i = 1; i <= 10; ++i) {
        bytes = Cat({bytes, Number(i)});
    }
    // Starts at a wrong value so that the 0 below has to come from Read.
    uint64_t left = 1;
    Read(
        drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLineStyles(s), 0); }, &left);
    EXPECT_EQ(left, 0u);
    Table* styles = LineStyleGetHandle(drawing_);
    TableEntryID id = LineStyleGetID(styles, "LONG");
    ASSERT_EQ(LineStyleGetDLItems(styles, id), 8);
}

// The cases break one place each: element 3 where the name (element 1) belongs, a dash count
// stored as a dword instead of a word, and a dash with item type 8 instead of 10.
TEST_F(StyleSectionsTest, DamagedLineStylesFail) {
    Bytes cases[] = {
        Cat({{1, 0, 0, 0, 3, 1}, TextBytes("X")}),
        Cat({{1, 0, 0, 0, 1, 1}, TextBytes("X"), {2, 7, 0, 0, 0, 0}}),
        Cat({{1, 0, 0, 0, 1, 1}, TextBytes("X"), {2, 6, 1, 0, 8, 0, 0, 0, 0}}),
    };
    for (const Bytes& bytes : cases) {
        Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadLineStyles(s), -8197); });
    }
}

// The word after element 2 gives the kind and decides what follows: 3 is a list of patterns, 2 a
// hatch number and 0 a bitmap name. A pattern is five numbers, a dash count, the dashes, and a
// word that is 1 if another pattern follows and 0 at the end. So 0.5, 1, 2, 3, 4 is followed by
// count 1, dash 1 and then 1, because the 1.5 pattern comes next.
TEST_F(StyleSectionsTest, BrushStylesOfEveryKindRoundTrip) {
    Table* brushes = Brushes(drawing_);
    TableEntryID hatch = BrushStyleNew(brushes, "Cross", BRUSH_PATTERN);
    const double dash[] = {1.0};
    // Added last first: the engine puts each pattern in front.
    BrushStyleAddPattern(brushes, hatch, BrushPatternNew(1.5, 0, 0, 0, 2, 0, nullptr));
    BrushStyleAddPattern(brushes, hatch, BrushPatternNew(0.5, 1, 2, 3, 4, 1, dash));
    TableEntryID number = BrushStyleNew(brushes, "Five", BRUSH_HATCH);
    BrushStyleSetBitmap(brushes, number, 5);
    TableEntryID bitmap = BrushStyleNew(brushes, "Bricks", BRUSH_BITMAP);
    // The same parameter carries a number for a hatch and a string pointer for a bitmap, so the
    // style's kind decides how it is understood.
    BrushStyleSetBitmap(brushes, bitmap, reinterpret_cast<intptr_t>("BRICKS"));
    Bytes bytes = Write(drawing_, 0, [](StreamContext& s) { EXPECT_EQ(WriteBrushStyles(s), 0); });
    Bytes expected = Cat({{4, 0, 0, 0},    Solid(),
                          {1, 1},          TextBytes("Cross"),
                          {2, 6, 3, 0},    Number(0.5),
                          Number(1),       Number(2),
                          Number(3),       Number(4),
                          Word(1),         Number(1),
                          Word(1),         Number(1.5),
                          Number(0),       Number(0),
                          Number(0),       Number(2),
                          Word(0),         Word(0),
                          {1, 1},          TextBytes("Five"),
                          {2, 6, 2, 0},    Word(5),
                          {1, 1},          TextBytes("Bricks"),
                          {2, 6, 0, 0, 1}, TextBytes("BRICKS")});
    EXPECT_EQ(bytes, expected);

    Drawing* target = NewDrawing();
    Read(target, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadBrushStyles(s), 0); });
    // Adding patterns in stream order would reverse them, since the engine puts each one in front;
    // writing again would reveal that. The target also had its own "Solid" before the read, so
    // equal bytes mean that it was not doubled.
    Bytes again = Write(target, 0, [](StreamContext& s) { EXPECT_EQ(WriteBrushStyles(s), 0); });
    EXPECT_EQ(again, bytes); // patterns keep their order
}

// The format has no pattern count, so an empty list is written as one pattern of zeros without
// dashes. The reader must consume it whole and yet add no pattern, or the style would gain one on
// each round trip.
TEST_F(StyleSectionsTest, AVectorHatchWithoutPatternsTravelsAsOneEmptyPattern) {
    Table* brushes = Brushes(drawing_);
    BrushStyleNew(brushes, "Empty", BRUSH_PATTERN);
    Bytes bytes = Write(drawing_, 0, [](StreamContext& s) { EXPECT_EQ(WriteBrushStyles(s), 0); });
    Bytes expected = Cat({{2, 0, 0, 0},
                          Solid(),
                          {1, 1},
                          TextBytes("Empty"),
                          {2, 6, 3, 0},
                          Number(0),
                          Number(0),
                          Number(0),
                          Number(0),
                          Number(0),
                          Word(0),
                          Word(0)});
    EXPECT_EQ(bytes, expected);
    Drawing* target = NewDrawing();
    uint64_t left = 1;
    Read(
        target, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadBrushStyles(s), 0); }, &left);
    EXPECT_EQ(left, 0u);
    Table* loaded = Brushes(target);
    TableEntryID id = BrushStyleGetID(loaded, "Empty");
    ASSERT_NE(id, 0);
    BrushPattern* cursor = nullptr;
    EXPECT_EQ(BrushStyleGetFirstPattern(loaded, id, &cursor), nullptr);
}

// With this fixup set the bitmap style is left out of the table, yet the section still succeeds.
// The flag must be set before the read, as the reader consults it along the way.
TEST_F(StyleSectionsTest, OldStreamsBringNoBitmapBrushes) {
    Bytes bytes = Cat({{1, 0, 0, 0, 1, 1}, TextBytes("Bricks"), {2, 6, 0, 0, 1}, TextBytes("BRICKS")});
    Read(drawing_, bytes, 0, [](StreamContext& s) {
        s.fixups = FIX_BITMAPBRUSHES;
        EXPECT_EQ(ReadBrushStyles(s), 0);
    });
    EXPECT_EQ(BrushStyleGetID(Brushes(drawing_), "Bricks"), 0);
}

// The faults move step by step through the record: a wrong element for the name, a wrong element
// for the kind, a hatch number as a dword, a bitmap name as a word, and a second pattern number
// with item type 8 instead of 10.
TEST_F(StyleSectionsTest, DamagedBrushStylesFail) {
    Bytes head = Cat({{1, 0, 0, 0, 1, 1}, TextBytes("B")});
    Bytes cases[] = {
        Cat({{1, 0, 0, 0, 2, 1}, TextBytes("B")}),
        Cat({head, {3, 6, 0, 0}}),
        Cat({head, {2, 6, 2, 0, 7, 0, 0, 0, 0}}),
        Cat({head, {2, 6, 0, 0, 6, 0, 0}}),
        Cat({head, {2, 6, 3, 0}, Number(0), {8, 0, 0, 0, 0}}),
    };
    for (const Bytes& bytes : cases) {
        Read(drawing_, bytes, 0, [](StreamContext& s) { EXPECT_EQ(ReadBrushStyles(s), -8209); });
    }
}

// One layer is used by a graphic under the root, one only inside a block, and "0" by neither, so
// two of the three are written. The test builds its own context because Write passes no root
// graphic, and the search for used styles needs one.
TEST_F(StyleSectionsTest, ReducedContentWritesOnlyTheStylesInUse) {
    LayerNew(drawing_, "0", 1, 0, 0, 0, 0, 0);
    TableEntryID used = LayerNew(drawing_, "Used", 1, 0, 0, 7, 0, 0);
    TableEntryID inBlock = LayerNew(drawing_, "InBlock", 1, 0, 0, 8, 0, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetLayer(line, used);
    GraphicAdd(root, line);
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* inner = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicSetLayer(inner, inBlock);
    GraphicAdd(block, inner);
    // The block is handed to the drawing's block table; only the root is disposed by the test
    // itself.
    ASSERT_NE(BlocksAddBlock(BlocksFromDrawing(drawing_), "B", block), 0);

    platform::MemoryStream stream;
    {
        platform::Archive archive(stream, platform::Archive::Mode::Store);
        StreamContext s(&archive, root, drawing_, app_, 0, 0);
        s.options = FF_REDUCED;
        EXPECT_TRUE(GraphicUsesStyle(root, used, IS_LAYERS));
        // ID 0 stands for no style and is not in use wherever the search looks.
        EXPECT_FALSE(IsStyleUsed(s, true, true, true, 0, IS_LAYERS));
        // The third flag turns on the search through the blocks. InBlock is found with that flag
        // alone and missed with the other two, since no graphic under the root uses it.
        EXPECT_TRUE(IsStyleUsed(s, false, false, true, inBlock, IS_LAYERS));
        EXPECT_FALSE(IsStyleUsed(s, true, true, false, inBlock, IS_LAYERS));
        EXPECT_EQ(CountUsedStyles(s, LayerGetHandle(drawing_), IS_LAYERS), 2u);
        EXPECT_EQ(WriteLayers(s), 0);
        EXPECT_EQ(WriteBrushStyles(s), 0);
        archive.Flush();
    }
    const Bytes& bytes = stream.Bytes();
    // Guards the step back of four bytes from the end below. Those bytes are the brush section's
    // count: even "Solid" is left out when nothing uses it.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 2);
    Bytes tail(bytes.end() - 4, bytes.end());
    EXPECT_EQ(tail, (Bytes{0, 0, 0, 0})); // no brush style in use
    GraphicDispose(&root);
}

} // namespace
} // namespace kd25::test
