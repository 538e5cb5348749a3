// Whole native streams: a drawing saved, loaded and saved again, the order of the sections, the
// streams of older versions, damaged streams, user abort, and a check followed by a load.
#include "DrawingFixture.h"
#include "GraphicData.h"

#include "kddb/App.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/EED.h"
#include "kddb/Extents.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Link.h"
#include "kddb/OleGraphic.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"

#include "platform/HostServices.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace kd25::test {
namespace {

constexpr const char kDimensionMethod[] = "KDW25DIMLIN";

// A host that answers for each OLE graphic the item number the graphic holds.
int32_t AnswerItemNumbers(int32_t operation, void* block) {
    // The graphic arrives as an integer in the block's first word. Operations other than the item
    // number question get 0.
    auto* words = static_cast<OleGraphicOpBlock*>(block)->word;
    if (operation != OLE_OP_ITEM_NUMBER) {
        return 0;
    }
    return static_cast<int32_t>(OleGraphicGetData(reinterpret_cast<Graphic*>(words[0]))->itemNumber);
}

// The graphics on the drawing's list of OLE graphics waiting for their items, in list order.
std::vector<Graphic*> Waiting(Drawing* drawing) {
    std::vector<Graphic*> graphics;
    // The links run through each graphic's own OLE data, so a disposed graphic still on the list
    // would be read here. The vector is a snapshot and does not follow later changes to the list.
    for (Graphic* g = *DrawingGetOleWaitingList(drawing); g; g = OleGraphicGetData(g)->next) {
        graphics.push_back(g);
    }
    return graphics;
}

// Adds an OLE host callback, a folder for traces and a richly filled drawing to the drawing
// fixture. Many tests call Populate on drawing_, turn it into bytes with Save, and Load those
// bytes into a drawing from NewDrawingWithRoot.
class NativeRoundTripTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        setenv("TMPDIR", folder_.Path().c_str(), 1); // the trace files of this test
        // The default host is shared, so message boxes recorded by an earlier test would otherwise
        // be counted here.
        platform::DefaultHeadlessHost().Reset();
        AppGetCallbacks(app_)->oleGraphicOp = AnswerItemNumbers;
    }

    Graphic* OleObject(Graphic* parent, uint32_t itemNumber) {
        Graphic* ole = GraphicNewEx(GK_OLE, nullptr, 1);
        OleGraphicData* data = OleGraphicGetData(ole);
        data->app = app_;
        data->itemNumber = itemNumber;
        GraphicAdd(parent, ole);
        return ole;
    }

    TableEntryID Method(const char* name) {
        TableEntryID id = RegenMethodFromName(app_, name);
        // A name that is not registered yet gives 0 and is then added to the application's table,
        // so repeated calls with one name share one entry.
        return id ? id : TableEntryNew(AppGetTable(app_, "_RegenMethods_"), name, nullptr);
    }

    // A drawing that holds every kind of graphic, blocks, a style tree, extended data, a link,
    // a named view and a layer of its own.
    void Populate(Drawing* drawing) {
        // LoadedGraphicsKeepTheirValues looks children up by position, so the order in which they
        // join the root matters: 0 line, 1 closed, 2 arc, 3 text, 4 data, 5 OLE graphic, 6 entity,
        // 7 insertion, 8 bound.
        Graphic* root = DrawingGetGraphic(drawing);
        TableEntryID layer = LayerNew(drawing, "WALLS", 1, 0, 0, 0x0000FF, 0, 2);

        Graphic* line = Polyline(root, {{0, 0}, {10, 5}});
        GraphicSetLayer(line, layer);
        GraphicSetPenColor(line, 0x00FF00);
        Graphic* closed = Polyline(root, {{0, 0}, {4, 0}, {4, 4}, {0, 0}});
        GraphicGetFields(closed)->closed = 1;
        GraphicSetPenWidth(closed, 0.5);
        // This fifth vertex, index 4, has its own height and lacks one default flag, so a loader
        // that fell back to defaults for either would be noticed.
        AddVertex(closed, 1, 1, 2.5, VF_DEFAULT & ~VF_SNAP);

        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        ArcSetXYRSE(arc, 5, 5, 0, 2, 0.25, 2.0);
        GraphicAdd(root, arc);

        Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
        Vertex* at = VertexNewEx(1, 2, 0);
        TextSetVWHAEx(text, at, 10.0, 2.0, 0.0, "Hello");
        VertexDispose(&at);
        GraphicSetTextStyle(text, 2);
        GraphicAdd(root, text);

        Graphic* data = GraphicNewEx(GK_DATA, nullptr, 0);
        GraphicGetFields(data)->data = KDDBNew(4);
        GraphicGetFields(data)->dataSize = 4;
        std::memcpy(GraphicGetFields(data)->data, "DATA", 4);
        GraphicAdd(root, data);

        OleObject(root, 41);

        Graphic* eed = GraphicNewEx(GK_EED, nullptr, 0);
        auto* items = static_cast<Table*>(GraphicGetFields(eed)->data);
        // Three kinds of value go in: a text, a vertex, and a number carried in the pointer
        // argument itself, so 7 is not an address.
        EEDNew(items, 1000, EEDFromPtr(1000, "note", nullptr, EED_TEXT));
        EEDNew(items, 1010, VertexNewEx(1, 2, 3));
        EEDNew(items, 1070, reinterpret_cast<void*>(uintptr_t{7}));
        GraphicAdd(line, eed);

        Graphic* entity = Polyline(root, {{20, 20}, {30, 20}});
        GraphicGetFields(entity)->regenMethod = Method("KDWTESTENTITY");
        GraphicSetTextFormat(entity, 3);
        GraphicGetFields(entity)->data = KDDBNew(6);
        GraphicGetFields(entity)->dataSize = 6;
        std::memcpy(GraphicGetFields(entity)->data, "PROPS!", 6);

        Graphic* tree = Polyline(nullptr, {});
        // The colour sits on a child of the tree's top graphic. The tree has no parent graphic and
        // is reached through its table entry.
        GraphicSetPenColor(Polyline(tree, {}), 0x123456);
        TableEntryID treeId = BlocksAddBlock(DrawingGetTable(drawing, "_PropertyTrees_"), "$RED", tree);

        // Blocks are read before the style trees: a block's graphic names a tree not read yet.
        Table* blocks = BlocksFromDrawing(drawing);
        Graphic* inner = Polyline(nullptr, {{0, 0}});
        // INNER gets three children: a plain polyline at 0, the tree-bound one at 1 and the OLE
        // graphic at 2. LoadedGraphicsKeepTheirValues relies on these positions.
        Polyline(inner, {{0, 0}, {1, 0}});
        Graphic* boundInBlock = Polyline(inner, {{0, 0}, {2, 2}});
        GraphicSetPenColor(boundInBlock, STYLE_INHERIT_COLOR);
        GraphicSetStyleTreeOnly(boundInBlock, treeId);
        OleObject(inner, 42);
        TableEntryID innerId = BlocksAddBlock(blocks, "INNER", inner);
        Graphic* outer = Polyline(nullptr, {{0, 0}});
        Graphic* nested = GraphicNewEx(GK_INSERT, nullptr, 1);
        // INNER has to be in the table before OUTER can insert it by id, and OUTER before the
        // root's insertion.
        InsertSetData(nested, blocks, innerId, nullptr);
        GraphicAdd(outer, nested);
        TableEntryID outerId = BlocksAddBlock(blocks, "OUTER", outer);
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
        InsertSetData(insertion, blocks, outerId, nullptr);
        InsertSetFlags(insertion, INSERT_VIEW);
        GraphicAdd(root, insertion);

        Graphic* bound = Polyline(root, {{40, 40}, {41, 41}});
        GraphicSetPenColor(bound, STYLE_INHERIT_COLOR);
        GraphicSetStyleTreeOnly(bound, treeId);

        ASSERT_NE(LinkNew(drawing, line, closed), 0);
        Extents* view = ExtentsNewEx();
        ExtentsSet(view, 0, 0, 0, 100, 50, 0);
        ViewNew(drawing, "PLAN", view);
        ExtentsDispose(&view);
    }

    // The sections of the save trace, in order.
    std::vector<std::string> TracedSections() {
        std::ifstream in(folder_.File(kTraceSaveFile));
        std::vector<std::string> sections;
        std::string line;
        while (std::getline(in, line)) {
            size_t start = line.find_first_not_of(' ');
            // Only lines that start with a named section count; "<IS_?" is passed over. For "
            // <IS_LAYERS>" the start is 2 and '>' is at 12, so 12 - 2 + 1 = 11 characters are
            // kept. Indexing start + 4 is valid even at the end of the line, where a string yields
            // a null character.
            if (start != std::string::npos && line.compare(start, 4, "<IS_") == 0 && line[start + 4] != '?') {
                sections.push_back(line.substr(start, line.find('>', start) - start + 1));
            }
        }
        return sections;
    }

    static Bytes WithVersion(Bytes bytes, uint16_t version) {
        // The version is a little-endian word at bytes 7 and 8 of the header: 624 is 0x0270,
        // stored as 0x70, 0x02. The array comes in by value, so the caller's stream stays as it
        // was.
        bytes[7] = static_cast<uint8_t>(version);
        bytes[8] = static_cast<uint8_t>(version >> 8);
        return bytes;
    }
};

TEST_F(NativeRoundTripTest, LoadedDrawingSavesToTheSameBytes) {
    Populate(drawing_);
    for (uint32_t options : {7u, 0u, 0x10u, 0x4000u}) {
        SCOPED_TRACE(options);
        const bool full = (options & (FF_REDUCED | FF_REDUCEDITEM)) == 0;
        Bytes first = Save(drawing_, options);
        Drawing* loaded = NewDrawingWithRoot();
        if (!full) {
            // Reduced content carries no style trees: the graphics bound to one keep their binding
            // in a drawing that has the tree, as a drawing taking a reduced item does.
            BlocksAddBlock(DrawingGetTable(loaded, "_PropertyTrees_"), "$RED", Polyline(nullptr, {}));
        }
        ASSERT_EQ(Load(loaded, first), kResultOk);
        EXPECT_EQ(Save(loaded, options), first);

        // Equal bytes would also result if both saves dropped the same content, so the counts are
        // checked too. The two blocks are INNER and OUTER; the view PLAN travels only with full
        // content.
        EXPECT_EQ(Children(DrawingGetGraphic(loaded)).size(), Children(DrawingGetGraphic(drawing_)).size());
        EXPECT_EQ(TableCount(BlocksFromDrawing(loaded)), 2);
        EXPECT_NE(LinkGetFirst(loaded, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(TableCount(ViewGetHandle(loaded)), full ? 1 : 0);
    }
}

TEST_F(NativeRoundTripTest, LoadedGraphicsKeepTheirValues) {
    Populate(drawing_);
    Drawing* loaded = NewDrawingWithRoot();
    ASSERT_EQ(Load(loaded, Save(drawing_, 7)), kResultOk);
    auto original = Children(DrawingGetGraphic(drawing_));
    auto copies = Children(DrawingGetGraphic(loaded));
    ASSERT_EQ(copies.size(), original.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GraphicGetFields(copies[i])->kind, GraphicGetFields(original[i])->kind);
        EXPECT_EQ(GraphicGetID(copies[i]), GraphicGetID(original[i]));
        if (GraphicGetFields(copies[i])->kind != GK_DATA) { // a data block has no styles
            EXPECT_EQ(Own(copies[i]).penColor, Own(original[i]).penColor);
        }
        EXPECT_EQ(GraphicGetFields(copies[i])->closed, GraphicGetFields(original[i])->closed);
        EXPECT_EQ(GraphicGetFields(copies[i])->dataSize, GraphicGetFields(original[i])->dataSize);
        EXPECT_EQ(GraphicVertexCount(copies[i], 0, 0xFFFF), GraphicVertexCount(original[i], 0, 0xFFFF));
    }
    EXPECT_EQ(LayerGetID(loaded, "WALLS"), Own(copies[0]).layer);
    char text[16] = "";
    TextGetText(copies[3], text, sizeof text);
    EXPECT_STREQ(text, "Hello");
    EXPECT_EQ(GraphicGetTextStyle(copies[3]), 2);
    EXPECT_EQ(GraphicGetTextFormat(copies[6]), 3);
    EXPECT_EQ(std::memcmp(GraphicGetFields(copies[6])->data, "PROPS!", 6), 0);
    EXPECT_EQ(GraphicVertexAt(copies[1], 4)->z, 2.5);
    EXPECT_EQ(GraphicVertexAt(copies[1], 4)->flags, VF_DEFAULT & ~VF_SNAP);
    EXPECT_EQ(Own(copies.back()).penColor, STYLE_INHERIT_COLOR);
    const TableEntryID tree = PropertyTreeGetID(loaded, "$RED");
    ASSERT_NE(tree, 0);
    EXPECT_EQ(GraphicGetStyleTreeOnly(copies.back()), tree);
    // A block's graphic names the tree before the stream holds it.
    Table* blocks = BlocksFromDrawing(loaded);
    Graphic* inner = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "INNER"));
    ASSERT_EQ(Children(inner).size(), 3u);
    EXPECT_EQ(GraphicGetStyleTreeOnly(Children(inner)[1]), tree);
    EXPECT_EQ(Own(Children(inner)[1]).penColor, STYLE_INHERIT_COLOR);
    EXPECT_EQ(GraphicGetStyleTreeOnly(Children(inner)[0]), 0);
    // If the counter stayed behind, a new graphic could get the ID of a loaded one.
    EXPECT_GE(DrawingGetNextGraphicID(loaded), DrawingGetNextGraphicID(drawing_));
}

TEST_F(NativeRoundTripTest, OleGraphicsWaitForTheirItemsWithTheirNumbers) {
    Populate(drawing_);
    const Bytes stream = Save(drawing_, 7);
    // The item number follows the mark as a four-byte little-endian value, so 41 is stored as 41,
    // 0, 0, 0. The save gets it from AnswerItemNumbers.
    EXPECT_TRUE(Contains(stream, Cat({{IE_ADDDATA, IT_OLEITEM}, Le32(kOleItemMark), Le32(41)})));
    EXPECT_TRUE(Contains(stream, Cat({{IE_ADDDATA, IT_OLEITEM}, Le32(kOleItemMark), Le32(42)})));

    Drawing* loaded = NewDrawingWithRoot();
    ASSERT_EQ(Load(loaded, stream), kResultOk);
    std::vector<Graphic*> waiting = Waiting(loaded);
    ASSERT_EQ(waiting.size(), 2u); // the one in the block, then the drawing's (read last, first)
    EXPECT_EQ(OleGraphicGetData(waiting[0])->itemNumber, 41u);
    EXPECT_EQ(OleGraphicGetData(waiting[1])->itemNumber, 42u);
    EXPECT_EQ(OleGraphicGetData(waiting[0])->app, app_) << "the host that serves it";
    EXPECT_EQ(GraphicGetDrawing(waiting[0]), loaded);

    // A graphic that goes leaves the list; a new load starts the list afresh.
    GraphicDispose(&waiting[0]);
    ASSERT_EQ(Waiting(loaded).size(), 1u);
    EXPECT_EQ(OleGraphicGetData(Waiting(loaded)[0])->itemNumber, 42u);
    ASSERT_EQ(Load(loaded, stream), kResultOk);
    // One graphic was left from the first load, so a list that was only added to would now hold
    // three.
    EXPECT_EQ(Waiting(loaded).size(), 2u);
}

TEST_F(NativeRoundTripTest, StreamsCutShortLeaveNoGoneGraphicWaiting) {
    Populate(drawing_);
    const Bytes stream = Save(drawing_, 7);
    // Cuts begin just behind the 19-byte header, so the load gets past it and breaks off among the
    // sections.
    for (size_t cut = 19; cut < stream.size(); cut += 13) {
        Drawing* loaded = NewDrawingWithRoot();
        Load(loaded, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        for (Graphic* g : Waiting(loaded)) { // a graphic that is gone would be read after its end
            EXPECT_EQ(GraphicGetDrawing(g), loaded) << cut;
        }
        // NewDrawingWithRoot also enters the drawing in others_, so the entry is removed along
        // with it; keeping it would leave a disposed drawing on the list.
        DrawingDispose(&others_.back());
        others_.pop_back();
    }
}

TEST_F(NativeRoundTripTest, SectionsComeInTheirOrder) {
    LayerNew(drawing_, "A", 1, 0, 0, 1, 0, 1);
    LayerNew(drawing_, "B", 1, 0, 0, 2, 0, 2);
    LayerNew(drawing_, "C", 1, 0, 0, 3, 0, 3);
    const std::vector<std::string> full = {"<IS_FIRSTSECTION>",    "<IS_VARIABLES>",      "<IS_LINESTYLES>",
                                           "<IS_BRUSHSTYLES>",     "<IS_LAYERS>",         "<IS_VIEWS>",
                                           "<IS_TEMPLATESYMBOLS>", "<IS_TEMPLATEMACROS>", "<IS_BLOCKS>",
                                           "<IS_PROPERTYTREES>",   "<IS_PROPERTYSTYLES>", "<IS_LINKS>",
                                           "<IS_APPIDS>",          "<IS_GRAPHICS>",       "<IS_LASTSECTION>"};
    // Both reduced forms leave out views, template symbols and macros, property trees and property
    // styles, which takes the fifteen sections down to ten.
    const std::vector<std::string> reduced = {
        "<IS_FIRSTSECTION>", "<IS_VARIABLES>", "<IS_LINESTYLES>", "<IS_BRUSHSTYLES>", "<IS_LAYERS>",
        "<IS_BLOCKS>",       "<IS_LINKS>",     "<IS_APPIDS>",     "<IS_GRAPHICS>",    "<IS_LASTSECTION>"};
    struct Case {
        uint32_t options;
        const std::vector<std::string>* sections;
    };
    for (const Case& c : {Case{FF_TRACESAVE, &full}, Case{FF_TRACESAVE | FF_REDUCED, &reduced},
                          Case{FF_TRACESAVE | FF_REDUCEDITEM, &reduced}}) {
        Bytes bytes = Save(drawing_, c.options);
        // Each traced save has to start the trace file afresh, or the second case would find the
        // first case's sections in front of its own.
        EXPECT_EQ(TracedSections(), *c.sections) << c.options;
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{255, 0, 0, 0, 0}));
        EXPECT_EQ(Save(drawing_, c.options & ~FF_TRACESAVE), bytes) << "the trace changes nothing";
    }
}

TEST_F(NativeRoundTripTest, OlderVersionsAreRepairedOrRefused) {
    Table* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
    TableEntryID brick = BrushStyleNew(brushes, "BRICK", 0);
    BrushStyleSetBitmap(brushes, brick, reinterpret_cast<intptr_t>("brick.bmp"));
    // The dimension and a plain polyline sit two groups deep, outer then inner, so that the
    // unwrapping of groups can be seen.
    Graphic* outer = Polyline(root_, {});
    Graphic* inner = Polyline(outer, {});
    Graphic* dimension = Polyline(inner, {{0, 0}, {10, 0}});
    GraphicGetFields(dimension)->regenMethod = Method(kDimensionMethod);
    Polyline(inner, {{0, 0}, {1, 1}});
    const Bytes stream = Save(drawing_, 7);

    struct Case {
        uint16_t version;
        int32_t result;
        bool groupsUnwrapped;
        bool brushKept;
        bool dimensionTurned;
        size_t messages;
    };
    // Acceptance is not a simple range: 624 and 640 load, while 630 between them is refused.
    // Unwrapping applies to 624 but not to 623 or 608, turning the dimension applies to all three,
    // and only 608 also shows a message.
    const Case cases[] = {
        {640, kResultOk, false, true, false, 0},
        {624, kResultOk, true, false, true, 0},
        {623, kResultOk, false, false, true, 0},
        {608, kResultOk, false, false, true, 1},
        {630, SectionError(IS_FIRSTSECTION), false, false, false, 0},
        {641, SectionError(IS_FIRSTSECTION), false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::DefaultHeadlessHost().Reset();
        Drawing* loaded = NewDrawingWithRoot();
        ASSERT_EQ(Load(loaded, WithVersion(stream, c.version)), c.result);
        EXPECT_EQ(platform::DefaultHeadlessHost().CallsNamed("MessageBox").size(), c.messages);
        if (c.result != kResultOk) {
            EXPECT_TRUE(Children(DrawingGetGraphic(loaded)).empty());
            continue;
        }
        auto top = Children(DrawingGetGraphic(loaded));
        ASSERT_EQ(top.size(), 1u);
        // With unwrapping, the loaded top graphic holds the two polylines itself; otherwise they
        // are one level further down, in inner.
        Graphic* holder = c.groupsUnwrapped ? top[0] : Children(top[0]).at(0);
        if (c.groupsUnwrapped) {
            EXPECT_EQ(GraphicGetLayer(top[0]), 1);
        }
        ASSERT_EQ(Children(holder).size(), 2u);
        Vertex* first = GraphicVertexAt(Children(holder)[0], 0);
        // The dimension's first point was saved as (0, 0); in the versions that turn it, it must
        // arrive as (10, 10).
        EXPECT_EQ(first->x, c.dimensionTurned ? 10.0 : 0.0);
        EXPECT_EQ(first->y, c.dimensionTurned ? 10.0 : 0.0);
        EXPECT_EQ(BrushStyleGetID(DrawingGetTable(loaded, "_BrushStyles_"), "BRICK") != 0, c.brushKept);
    }
    platform::DefaultHeadlessHost().Reset();
    // Starts at a value that is not the expected result, so the test fails if the callback never
    // runs. Checking version 608 must succeed without the message that loading it shows.
    int32_t checked = 1;
    Read(nullptr, WithVersion(stream, 608), 0,
         [&](StreamContext& context) { checked = CheckStream(context); });
    EXPECT_EQ(checked, kResultOk);
    EXPECT_TRUE(platform::DefaultHeadlessHost().CallsNamed("MessageBox").empty());
}

TEST_F(NativeRoundTripTest, DamagedStreamsGiveNegativeCodes) {
    Populate(drawing_);
    const Bytes stream = Save(drawing_, 0);
    // At least the last two bytes are missing each time, so no cut leaves a whole stream.
    for (size_t cut = 0; cut + 1 < stream.size(); cut += 7) {
        Drawing* loaded = NewDrawingWithRoot();
        // The stream ends early, or a data size reaches beyond its end.
        int32_t result =
            Load(loaded, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_TRUE(result == kResultUnknownError || result == SectionError(IS_GRAPHICS))
            << cut << " " << result;
    }
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t result;
    };
    Bytes header(stream.begin(), stream.begin() + 19);
    Bytes badHeader = header;
    // Byte 6 is the item type in front of the version word at bytes 7 and 8; changing it spoils
    // the header while its length stays right.
    badHeader[6] = IT_DWORD;
    // A section starts with its code and a four-byte number, then come its items. The huge data
    // case announces 0x7FFFFFFF bytes, or 2147483647, with none behind them, and has to end as an
    // error of the graphics section. The last case fails because section 255 never comes.
    const Case cases[] = {
        {"not a native stream", {7, 0, 0, 0, 0}, SectionError(IS_FIRSTSECTION)},
        {"damaged header", Cat({badHeader, {255, 0, 0, 0, 0}}), SectionError(IS_FIRSTSECTION)},
        {"unknown section", Cat({header, {3, 0, 0, 0, 0}}), kResultUnknownSection},
        {"second header", Cat({header, header}), kResultUnknownSection},
        {"wrong item in the graphics", Cat({header, {10, 1, 0, 0, 0, 2, 5, 1}}), SectionError(IS_GRAPHICS)},
        {"wrong block name", Cat({header, {9, 1, 0, 0, 0, 1, 5, 0}}), SectionError(IS_BLOCKS)},
        {"wrong style-tree name", Cat({header, {12, 1, 0, 0, 0, 2, 1, 0}}), SectionError(IS_PROPERTYTREES)},
        {"huge data", Cat({header, {10, 1, 0, 0, 0, 21, 18, 7, 0xFF, 0xFF, 0xFF, 0x7F}}),
         SectionError(IS_GRAPHICS)},
        {"no last section", Cat({header, {10, 0, 0, 0, 0, 21, 22}}), kResultUnknownError},
    };
    for (const Case& c : cases) {
        Drawing* loaded = NewDrawingWithRoot();
        EXPECT_EQ(Load(loaded, c.bytes), c.result) << c.what;
    }
    // A fixed seed with std::mt19937 gives the same sequence everywhere, so a failing stream can
    // be produced again. The valid header in front lets the garbage reach the section reader.
    std::mt19937 random(25);
    for (int i = 0; i < 200; ++i) {
        Bytes garbage = header;
        size_t size = random() % 300;
        for (size_t b = 0; b < size; ++b) {
            garbage.push_back(static_cast<uint8_t>(random() % 32)); // small values hit the codes
        }
        Drawing* loaded = NewDrawingWithRoot();
        // Random sections might happen to form a loadable stream, so zero is accepted; a positive
        // result is not.
        EXPECT_LE(Load(loaded, garbage), 0);
        DrawingDispose(&others_.back());
        others_.pop_back();
    }
}

TEST_F(NativeRoundTripTest, ProgressCallbackAbortsSaveAndLoad) {
    for (int i = 0; i < 60; ++i) {
        Polyline(root_, {{0.0, double(i)}, {1.0, double(i)}});
    }
    // Saved before the callback is installed, so the load below has a complete stream to abort.
    const Bytes stream = Save(drawing_, 0);
    AppGetCallbacks(app_)->progressStep = [](int32_t, const char*) -> uint16_t { return 0; };
    int32_t saved = 1;
    Bytes partial = Write(drawing_, 0, [&](StreamContext& context) {
        // Write hands over the context, so the root is set by hand and the result of SaveStream
        // can be caught; Save gives back only the bytes.
        context.root = root_;
        saved = SaveStream(context, GF_NORMAL);
    });
    EXPECT_EQ(saved, kResultUserAbort);
    // An aborted save must not look finished, so the closing section has to be absent.
    EXPECT_NE(Bytes(partial.end() - 5, partial.end()), (Bytes{255, 0, 0, 0, 0}));
    Drawing* loaded = NewDrawingWithRoot();
    EXPECT_EQ(Load(loaded, stream), kResultUserAbort);
}

TEST_F(NativeRoundTripTest, CheckThenLoadReadOneArchiveFromItsStart) {
    Populate(drawing_);
    const Bytes stream = Save(drawing_, 7);
    Drawing* loaded = NewDrawingWithRoot();
    platform::MemoryStream memory(stream);
    platform::Archive archive(memory, platform::Archive::Mode::Load);
    {
        // Root and drawing are null because a check needs neither. Nothing rewinds the archive
        // before the load below, so the check has to restore its position.
        StreamContext check(&archive, nullptr, nullptr, app_, 0, 0);
        EXPECT_EQ(CheckStream(check), kResultOk);
    }
    StreamContext load(&archive, DrawingGetGraphic(loaded), loaded, app_, 0, 0);
    EXPECT_EQ(LoadStream(load), kResultOk);
    EXPECT_EQ(Children(DrawingGetGraphic(loaded)).size(), Children(root_).size());

    struct Case {
        Bytes bytes;
        int32_t result;
    };
    // kResultOk from CheckStream does not promise a loadable stream: a first byte of 7 passes
    // here, though LoadStream refuses such a stream with a section error. The empty stream and {2,
    // 3, 0} end before the header does, which gives kResultArchiveError.
    for (const Case& c :
         {Case{{7, 1, 2}, kResultOk}, Case{{}, kResultArchiveError}, Case{{2, 3, 0}, kResultArchiveError}}) {
        int32_t result = 1;
        Read(nullptr, c.bytes, 0, [&](StreamContext& context) { result = CheckStream(context); });
        EXPECT_EQ(result, c.result) << c.bytes.size();
    }
}

TEST_F(NativeRoundTripTest, GeneratedGraphicsAreLeftOutWithoutRegenDataUnlessLinked) {
    Graphic* owner = Polyline(root_, {{0, 0}, {1, 1}});
    Graphic* generated = Polyline(owner, {{0, 0}, {1, 0}});
    prGraphicSetFlags(generated, prGraphicGetFlags(generated) | GF_GENERATED);
    Drawing* without = NewDrawingWithRoot();
    ASSERT_EQ(Load(without, Save(drawing_, 0)), kResultOk);
    EXPECT_TRUE(Children(Children(DrawingGetGraphic(without)).at(0)).empty());

    // The new graphic joins the root behind owner, which keeps owner at index 0 for the last
    // check.
    Graphic* other = Polyline(root_, {{5, 5}, {6, 6}});
    // The link names owner, not the generated child itself, and that is enough for the child to be
    // saved.
    ASSERT_NE(LinkNew(drawing_, other, owner), 0);
    Drawing* with = NewDrawingWithRoot();
    ASSERT_EQ(Load(with, Save(drawing_, 0)), kResultOk);
    EXPECT_EQ(Children(Children(DrawingGetGraphic(with)).at(0)).size(), 1u);
}

} // namespace
} // namespace kd25::test
