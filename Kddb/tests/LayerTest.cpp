/*
 * Tests the layer table of a drawing: loading it from INI text, finding layers by name and id,
 * changing them, and copying the table. It also checks how a layer's state decides whether a
 * graphic counts as hidden or locked. Each test gets a fresh drawing, and the layer functions take
 * that drawing and work on its table. Id 0 stands for the undefined layer throughout.
 */
#include "kddb/Layer.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Table.h"

#include <gtest/gtest.h>

#include <string>

using kddb::test::TempFolder;

namespace {

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override { drawing_ = DrawingNew(); }
    void TearDown() override { DrawingDispose(&drawing_); }
    // The line styles load first because layer lines name their style and the layer stores its id.
    // Only the result of the layer load is returned.
    int32_t Load(const std::string& text) {
        folder_.Write("L.INI", text);
        std::string ini = folder_.File("L.INI");
        LineStyleTableLoadSectionFromINI(LineStyleGetHandle(drawing_), ini.c_str(), "LineStyle_Table");
        return LayerTableLoadSectionFromINI(LayerGetHandle(drawing_), ini.c_str(), "Layer_Table");
    }
    std::string Name(TableEntryID id) {
        char buffer[80];
        LayerGetName(drawing_, id, buffer, sizeof buffer);
        return buffer;
    }

    TempFolder folder_;
    Drawing* drawing_ = nullptr;
};

// The first number of a line is a set of bits: 1 visible, 2 frozen, 4 read-only. Then come colour,
// style name and order. Missing fields and an unknown style name become 0.
TEST_F(LayerTest, LoadsTheSectionLines) {
    ASSERT_EQ(Load("[LineStyle_Table]\nCONTINUOUS=0\nDASHED=2,.5,-.25\n\n"
                   "[Layer_Table]\n0=1,0,CONTINUOUS,0\nHIDDEN_PARTS=7,255,DASHED,4\nSHORT=2\n"
                   "ODD=1,16711680,NOSUCHSTYLE\n0=0,9,DASHED,9\n"),
              0);
    Table* styles = LineStyleGetHandle(drawing_);
    struct Case {
        const char* name;
        // The getters give back the bit itself, so a frozen layer reads as 2 and a read-only one
        // as 4. The line "SHORT=2" is therefore frozen but not visible.
        uint16_t visible, frozen, readOnly;
        uint32_t color;
        TableEntryID style;
        uint16_t order;
    };
    const Case cases[] = {
        {"0", 1, 0, 0, 0, LineStyleGetID(styles, "CONTINUOUS"), 0}, // the first line of a name wins
        {"HIDDEN_PARTS", 1, 2, 4, 255, LineStyleGetID(styles, "DASHED"), 4},
        {"SHORT", 0, 2, 0, 0, 0, 0},
        {"ODD", 1, 0, 0, 16711680, 0, 0},
    };
    // Five lines leave four layers, because the name "0" occurs twice.
    EXPECT_EQ(TableCount(LayerGetHandle(drawing_)), 4);
    for (const Case& c : cases) {
        TableEntryID id = LayerGetID(drawing_, c.name);
        ASSERT_NE(id, 0) << c.name;
        EXPECT_EQ(LayerGetVisible(drawing_, id), c.visible) << c.name;
        EXPECT_EQ(LayerGetFrozen(drawing_, id), c.frozen) << c.name;
        EXPECT_EQ(LayerGetReadOnly(drawing_, id), c.readOnly) << c.name;
        EXPECT_EQ(LayerGetColor(drawing_, id), c.color) << c.name;
        EXPECT_EQ(LayerGetType(drawing_, id), c.style) << c.name;
        EXPECT_EQ(LayerGetOrder(drawing_, id), c.order) << c.name;
    }
    EXPECT_EQ(LayerTableLoadSectionFromINI(LayerGetHandle(drawing_), folder_.File("none.ini").c_str(),
                                           "Layer_Table"),
              -1);
}

// Looking up the reserved name "UNDEFINED" depends on case and gives 0, while the lower-case
// spelling finds the real layer. Creating a layer under a name already in the table updates that
// entry and returns its old id, hence colour 7 in place of 5.
TEST_F(LayerTest, NamesIdsAndTheUndefinedLayer) {
    TableEntryID id = LayerNew(drawing_, "undefined", 1, 0, 0, 5, 0, 0);
    EXPECT_EQ(Name(0), "UNDEFINED");
    EXPECT_EQ(LayerGetID(drawing_, "UNDEFINED"), 0);
    EXPECT_EQ(LayerGetID(drawing_, "undefined"), id);
    EXPECT_EQ(LayerNew(drawing_, "UNDEFINED", 0, 1, 1, 7, 0, 2), id); // the table ignores case
    EXPECT_EQ(LayerGetColor(drawing_, id), 7u);
    EXPECT_EQ(LayerGetVisible(drawing_, id), 0);
    EXPECT_EQ(LayerSetFrozen(drawing_, id, 0), id);
    EXPECT_EQ(LayerGetFrozen(drawing_, id), 0);
    char cut[4];
    // Room for three characters and the terminator; the returned length is that of the shortened
    // name.
    EXPECT_EQ(LayerGetName(drawing_, 0, cut, sizeof cut), 3);
    EXPECT_STREQ(cut, "UND");
    EXPECT_EQ(LayerGetVisible(drawing_, 99), 0);
    // For an unknown id the setter hands the id back and creates no layer: the getter above
    // answers 0.
    EXPECT_EQ(LayerSetVisible(drawing_, 99, 1), 99);
    EXPECT_EQ(LayerDataSize(), 12u);
    EXPECT_EQ(LayerDispose(drawing_, id), 0);
    EXPECT_EQ(LayerGetID(drawing_, "undefined"), 0);
}

// The colour getter needs a value of its own for "no drawing", since 0 is an ordinary colour.
TEST_F(LayerTest, ADrawingWithoutLayersAnswersNeutrally) {
    EXPECT_EQ(LayerGetColor(nullptr, 1), 0xFFFFFFFEu);
    EXPECT_EQ(LayerSetColor(nullptr, 1, 3), 0);
    EXPECT_EQ(LayerNew(nullptr, "A", 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(LayerGetVisible(nullptr, 1), 0);
}

TEST_F(LayerTest, GraphicsOnHiddenFrozenOrReadOnlyLayers) {
    TableEntryID shown = LayerNew(drawing_, "SHOWN", 1, 0, 0, 0, 0, 0);
    TableEntryID hidden = LayerNew(drawing_, "HIDDEN", 0, 0, 0, 0, 0, 0);
    TableEntryID frozen = LayerNew(drawing_, "FROZEN", 1, 1, 0, 0, 0, 0);
    TableEntryID locked = LayerNew(drawing_, "LOCKED", 1, 0, 1, 0, 0, 0);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    // Graphics find their layers through the drawing, so the root has to be attached to it before
    // the checks.
    DrawingSetGraphic(drawing_, root);
    struct Case {
        TableEntryID layer;
        int32_t hidden;
        int32_t hiddenOrLocked;
    };
    // Layer 0 hides nothing, but an id that is not in the table counts as hidden. A read-only
    // layer matters only to the second query.
    const Case cases[] = {{0, 0, 0},      {shown, 0, 0},  {hidden, 1, 1},
                          {frozen, 1, 1}, {locked, 0, 1}, {0xFFFF, 1, 1}};
    for (const Case& c : cases) {
        Graphic* graphic = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicAdd(root, graphic);
        graphic->layer = c.layer;
        EXPECT_EQ(LayersGetInvisibleOrFrozen(graphic), c.hidden) << c.layer;
        EXPECT_EQ(LayersGetInvisibleOrFrozenOrReadOnly(graphic), c.hiddenOrLocked) << c.layer;
    }
    Graphic* loose = GraphicNewEx(GK_GROUP, nullptr, 0);
    loose->layer = hidden;
    EXPECT_EQ(LayersGetInvisibleOrFrozen(loose), 0); // no drawing
    // This graphic was never added to the root, so the drawing will not dispose it.
    GraphicDispose(&loose);
}

TEST_F(LayerTest, CopiesOfTheTableOwnTheirData) {
    TableEntryID id = LayerNew(drawing_, "A", 1, 0, 0, 42, 0, 0);
    Table* copy = LayerTableCopy(drawing_, "_LayersCopy_");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TableGetOwner(copy), drawing_);
    EXPECT_EQ(copy, DrawingGetTable(drawing_, "_LayersCopy_"));
    // The copy keeps the entry ids, so the id from the original table finds the same layer here.
    auto* data = static_cast<LayerData*>(TableEntryGetData(copy, id));
    ASSERT_NE(data, nullptr);
    // Had the two tables shared one record, changing or freeing it through one would affect the
    // other.
    EXPECT_NE(data, TableEntryGetData(LayerGetHandle(drawing_), id));
    EXPECT_EQ(data->color, 42u);
    TableDestroy(copy, 2);
}

} // namespace
