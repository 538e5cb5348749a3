/*
 * Checks where a graphic's style values come from: its own fields, a property tree it is bound to,
 * or a tree applied to it once. MakeTree puts a group with one source line into the drawing's tree
 * table, and GraphicSetStyleTree joins a graphic to it by id; a name that starts with a dollar
 * sign binds, a name without one copies. The later tests cover the default tree, which follows the
 * drawing's current-property variables, and the callbacks that report changes. Those callbacks
 * count in globals that SetUp resets.
 */
#include "kddb/Style.h"

#include "AppRecord.h"
#include "Records.h"
#include "StyleInternal.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/DisplayList.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

using kddb::test::TempFolder;

namespace {

constexpr uint8_t kLine = 1;
constexpr uint16_t kCeColor = 20671;
// The brush colour is held in 16 bits here, so the pseudo colour -3 is written as 65533, which is
// 65536 minus 3.
constexpr uint16_t kCeBColor = 20673;
constexpr uint16_t kCeWidth = 20656;
constexpr uint16_t kCLayer = 20669;

int g_treeNotices = 0;
Graphic* g_noticeTree = nullptr;
int32_t CountTreeNotice(const DefaultTreeChangeNotice* notice) {
    ++g_treeNotices;
    g_noticeTree = notice->tree;
    return 0;
}

int g_variableNotices = 0;
Drawing* g_followed = nullptr;
// A host that asks for the default tree while it hears of a change, as the editor does.
int32_t FollowVariables(const VariableChangeNotice*) {
    ++g_variableNotices;
    // The answer is not used; the call is there to enter the engine again in the middle of a
    // change.
    DrawingGetDefaultTree(g_followed);
    return 0;
}

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        DrawingSetGraphic(drawing_, GraphicNewEx(GK_GROUP, nullptr, 0));
        trees_ = DrawingGetTable(drawing_, "_PropertyTrees_");
        g_treeNotices = g_variableNotices = 0;
    }
    void TearDown() override {
        // The default tree is one of the drawing's trees, which the drawing frees with its table.
        if (drawing_ && drawing_->defaultTree &&
            PropertyTreeGetIDFromGraphic(drawing_, drawing_->defaultTree)) {
            // With the pointer cleared, only the table leads to the tree, so it is not freed
            // twice. A default tree that is not in the table stays set.
            drawing_->defaultTree = nullptr;
        }
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }

    // A tree of the drawing whose source is a line; answers its id.
    TableEntryID MakeTree(const char* name, Graphic** source) {
        // The group is attached to the drawing but not added under its root, so the tree lies
        // apart from the graphics that AddGraphic makes. The table entry holds the group, while
        // the styles come from the line inside it.
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicAttach(root, drawing_);
        *source = GraphicAdd(root, GraphicNewEx(kLine, nullptr, 0));
        return TableEntryNew(trees_, name, root);
    }
    Graphic* AddGraphic(uint8_t kind = kLine) {
        return GraphicAdd(drawing_->root, GraphicNewEx(kind, nullptr, 0));
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Table* trees_ = nullptr;
};

// One style value seen in two ways: get resolves it through the tree, own reads the raw field. All
// values pass as double, which holds the 32-bit colours exactly, and fractions such as 0.25 and
// 2.5 survive the float fields unchanged, so plain equality works.
struct StyleCase {
    const char* name;
    std::function<void(Graphic*, double)> set;
    std::function<double(Graphic*)> get;
    std::function<double(const Graphic*)> own; // the graphic's own field
    // The two values must differ from each other and from the marker, or a step of the test could
    // pass without any change.
    double sourceValue;
    double otherValue;
    // The field value that means the graphic has none of its own: all bits set in the integer
    // fields, thus 3 in the two-bit flags, and FLT_MAX in the float fields.
    double marker;
};

const StyleCase kStyleCases[] = {
    {"layer", [](Graphic* g, double v) { GraphicSetLayer(g, uint16_t(v)); },
     [](Graphic* g) { return double(GraphicGetLayer(g)); }, [](const Graphic* g) { return double(g->layer); },
     1, 0, 0xFFFF},
    // The by-layer and by-block codes are values like any other: the tree hands them on unresolved.
    {"pen style", [](Graphic* g, double v) { GraphicSetPenStyle(g, uint16_t(v)); },
     [](Graphic* g) { return double(GraphicGetPenStyle(g)); },
     [](const Graphic* g) { return double(g->penStyle); }, 0xFFFE, 0xFFFD, 0xFFFF},
    {"brush style", [](Graphic* g, double v) { GraphicSetBrushStyle(g, uint16_t(v)); },
     [](Graphic* g) { return double(GraphicGetBrushStyle(g)); },
     [](const Graphic* g) { return double(g->brushStyle); }, 1, 0, 0xFFFF},
    {"text style", [](Graphic* g, double v) { GraphicSetTextStyle(g, uint16_t(v)); },
     [](Graphic* g) { return double(GraphicGetTextStyle(g)); },
     [](const Graphic* g) { return double(g->textStyle); }, 4, 2, 0xFFFF},
    {"text format", [](Graphic* g, double v) { GraphicSetTextFormat(g, uint16_t(v)); },
     [](Graphic* g) { return double(GraphicGetTextFormat(g)); },
     [](const Graphic* g) { return double(g->textFormat); }, 3, 1, 0xFFFF},
    {"scale system", [](Graphic* g, double v) { GraphicSetScaleSystem(g, uint8_t(v)); },
     [](Graphic* g) { return double(GraphicGetScaleSystem(g)); },
     [](const Graphic* g) { return double(g->scaleSystem); }, 2, 1, 255},
    {"pen scale", GraphicSetPenScale, GraphicGetPenScale,
     [](const Graphic* g) { return double(g->penScale); }, 2.5, 0.5, FLT_MAX},
    {"pen width", GraphicSetPenWidth, GraphicGetPenWidth,
     [](const Graphic* g) { return double(g->penWidth); }, 0.25, 0.75, FLT_MAX},
    {"brush scale", GraphicSetBrushScale, GraphicGetBrushScale,
     [](const Graphic* g) { return double(g->brushScale); }, 4, 8, FLT_MAX},
    {"brush angle", GraphicSetBrushAngle, GraphicGetBrushAngle,
     [](const Graphic* g) { return double(g->brushAngle); }, 0.5, 1.5, FLT_MAX},
    // Pen colour -3 takes the layer's colour and -2 the parent block's when drawn; here they pass.
    {"pen color", [](Graphic* g, double v) { GraphicSetPenColor(g, uint32_t(v)); },
     [](Graphic* g) { return double(GraphicGetPenColor(g)); },
     [](const Graphic* g) { return double(g->penColor); }, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF},
    {"brush color", [](Graphic* g, double v) { GraphicSetBrushColor(g, uint32_t(v)); },
     [](Graphic* g) { return double(GraphicGetBrushColor(g)); },
     [](const Graphic* g) { return double(g->brushColor); }, 0x0000FF, 0x00FF00, 0xFFFFFFFF},
    {"hatch cross", GraphicSetHatchCross, [](Graphic* g) { return double(GraphicGetHatchCross(g)); },
     [](const Graphic* g) { return double((g->flags >> 17) & 3); }, 1, 2, 3},
    {"brush winding", GraphicSetBrushWinding, [](Graphic* g) { return double(GraphicGetBrushWinding(g)); },
     [](const Graphic* g) { return double((g->flags >> 19) & 3); }, 2, 1, 3},
    {"pen alignment", GraphicSetPenAlignment, [](Graphic* g) { return double(GraphicGetPenAlignment(g)); },
     [](const Graphic* g) { return double((g->flags >> 23) & 3); }, 1, 0, 3},
};

// For the pen width, the source has 0.25 and the bound graphic holds FLT_MAX, so it reads 0.25.
// Setting 0.25 on the graphic is stored; setting 0.75 is refused and puts FLT_MAX back. When the
// source changes to 0.75 the graphic reads 0.75, and unbinding writes that into its own field.
TEST_F(StyleTest, EachStyleValueComesFromTheGraphicOrItsTree) {
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(c.name);
        Graphic* source = nullptr;
        TableEntryID tree = MakeTree((std::string("$") + c.name).c_str(), &source);
        Graphic* graphic = AddGraphic(GK_TEXT);
        c.set(source, c.sourceValue);
        GraphicSetStyleTree(graphic, tree);
        EXPECT_EQ(GraphicGetStyleTreeOnly(graphic), tree);
        EXPECT_EQ(c.own(graphic), c.marker);
        EXPECT_EQ(c.get(graphic), c.sourceValue);

        c.set(graphic, c.sourceValue); // the tree's own value is kept
        EXPECT_EQ(c.own(graphic), c.sourceValue);
        c.set(graphic, c.otherValue); // another value: the graphic keeps inheriting
        EXPECT_EQ(c.own(graphic), c.marker);
        EXPECT_EQ(c.get(graphic), c.sourceValue);
        EXPECT_EQ(c.get(source), c.sourceValue);

        c.set(source, c.otherValue); // the graphic follows its tree
        EXPECT_EQ(c.get(graphic), c.otherValue);

        GraphicSetStyleTree(graphic, 0); // unbinding keeps what the tree gave
        EXPECT_EQ(GraphicGetStyleTreeOnly(graphic), 0);
        EXPECT_EQ(c.own(graphic), c.otherValue);
        c.set(graphic, c.sourceValue);
        EXPECT_EQ(c.get(graphic), c.sourceValue);

        c.set(graphic, c.marker); // without a tree a marker is only a marker
        EXPECT_EQ(c.get(graphic), c.marker);
    }
}

// The display entry keeps a layer of its own, which must be updated whenever the effective layer
// changes: 2 at first, 4 by binding, 6 when the source changes, still 6 after unbinding, and 9
// when a tree is applied once.
TEST_F(StyleTest, TheDisplayListEntryFollowsTheLayerThroughTheTree) {
    Graphic* source = nullptr;
    TableEntryID bound = MakeTree("$Layered", &source);
    GraphicSetLayer(source, 4);
    Graphic* graphic = AddGraphic();
    GraphicSetLayer(graphic, 2);
    // Fetched once and used to the end, so binding and unbinding must update this entry in place.
    DisplayEntry* entry = GraphicGetDisplayEntry(graphic);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 2);
    GraphicSetStyleTree(graphic, bound); // the layer now comes from the tree, and follows it
    EXPECT_EQ(DisplayEntryGetLayer(entry), 4);
    GraphicSetLayer(source, 6);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 6);
    GraphicSetStyleTree(graphic, 0);
    EXPECT_EQ(graphic->layer, 6);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 6);
    GraphicSetLayer(source, 8); // unbound: the graphic keeps its own layer
    EXPECT_EQ(DisplayEntryGetLayer(entry), 6);

    Graphic* once = nullptr;
    TableEntryID applied = MakeTree("Applied", &once);
    GraphicSetLayer(once, 9);
    GraphicSetStyleTree(graphic, applied);
    EXPECT_EQ(DisplayEntryGetLayer(entry), 9);
}

// The source's values overwrite the graphic's own, so pen colour 9 becomes 5, and no binding stays
// behind.
TEST_F(StyleTest, ATreeWithoutDollarIsAppliedOnce) {
    Graphic* source = nullptr;
    TableEntryID tree = MakeTree("Normal Lines", &source);
    GraphicSetPenColor(source, 5);
    GraphicSetPenWidth(source, 0.5);
    GraphicSetHatchCross(source, 2);
    GraphicSetInfoString(source, "from the tree");
    Graphic* graphic = AddGraphic();
    GraphicSetPenColor(graphic, 9);
    GraphicSetInfoString(graphic, "own");

    GraphicSetStyleTree(graphic, tree);
    EXPECT_EQ(GraphicGetStyleTreeOnly(graphic), 0);
    EXPECT_EQ(graphic->penColor, 5u);
    EXPECT_FLOAT_EQ(graphic->penWidth, 0.5f);
    EXPECT_EQ(GraphicGetHatchCross(graphic), 2);
    char text[32];
    GraphicGetInfoString(graphic, text, sizeof text);
    EXPECT_STREQ(text, "from the tree");
    EXPECT_EQ(kddb::InfoTableUseCount(graphic->infoText), 2); // one text, two uses
    EXPECT_EQ(kddb::InfoTableCount(), 1);
    // The source is not bound, and taking a tree away from it must leave the use count alone;
    // otherwise the two releases below would not end at 0.
    GraphicSetStyleTree(source, 0);

    GraphicSetInfoString(graphic, nullptr);
    GraphicSetInfoString(source, nullptr);
    EXPECT_EQ(kddb::InfoTableCount(), 0);
}

// The first tree has a group but no source in it, and 4711 is not an id from the tree table. Both
// requests are dropped without binding the graphic or touching its colour.
TEST_F(StyleTest, ATreeWithoutSourceChangesNothing) {
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAttach(root, drawing_);
    TableEntryID empty = TableEntryNew(trees_, "$Empty", root);
    Graphic* graphic = AddGraphic();
    GraphicSetPenColor(graphic, 9);
    GraphicSetStyleTree(graphic, empty);
    GraphicSetStyleTree(graphic, 4711);
    EXPECT_EQ(graphic->penColor, 9u);
    EXPECT_EQ(GraphicGetStyleTreeOnly(graphic), 0);
}

// Info texts follow the same rule as the other styles, with kInfoIndeterminate as the marker.
// Equal texts share one table entry with a use count, so abcdef set on both graphics counts 2, and
// the refused second text is not left in the table.
TEST_F(StyleTest, InfoTextsAreInternedAndCut) {
    Graphic* source = nullptr;
    TableEntryID tree = MakeTree("$Notes", &source);
    GraphicSetInfoString(source, "abcdef");
    Graphic* graphic = AddGraphic();
    GraphicSetStyleTree(graphic, tree);
    GraphicSetInfoString(graphic, "abcdef");
    EXPECT_EQ(graphic->infoText, source->infoText);
    EXPECT_EQ(kddb::InfoTableUseCount(source->infoText), 2);
    GraphicSetInfoString(graphic, "other");
    EXPECT_EQ(graphic->infoText, kddb::kInfoIndeterminate);
    EXPECT_EQ(kddb::InfoTableCount(), 1);

    char small[4];
    // The full length, 6, is returned although the buffer takes just three characters and the
    // terminator.
    EXPECT_EQ(GraphicGetInfoString(graphic, small, sizeof small), 6);
    EXPECT_STREQ(small, "abc");
    EXPECT_STREQ(prGraphicGetInfoBuffer(graphic), "abcdef");
    char report[64];
    kddb::InfoTableReport(report, sizeof report);
    EXPECT_STREQ(report, "InfoTable:\n   1 abcdef\n");

    // A long text is stored cut; the caller's text is left whole.
    GraphicSetStyleTree(graphic, 0);
    // The graphic was unbound first, since a bound one would refuse a text that differs from its
    // tree's. Of these 300 characters 255 are kept.
    std::string longText(300, 'x');
    const std::string before = longText;
    GraphicSetInfoString(graphic, longText.data());
    EXPECT_EQ(longText, before);
    EXPECT_EQ(GraphicGetInfoString(graphic, nullptr, 0), 255);

    // This one-byte text sets the marker and also lets go of the long text, as the empty table at
    // the end shows.
    GraphicSetInfoString(graphic, "\xFF");
    EXPECT_EQ(graphic->infoText, kddb::kInfoIndeterminate);
    GraphicSetInfoString(source, "");
    EXPECT_EQ(kddb::InfoTableCount(), 0);
}

TEST_F(StyleTest, FontFacesFallBackToTrueTypeDefaults) {
    Graphic* text = AddGraphic(GK_TEXT);
    char face[64];
    EXPECT_EQ(GraphicGetTextFont(text, face, sizeof face), 15);
    EXPECT_STREQ(face, "Times New Roman");
    GraphicSetTextFont(text, "No Such Face Anywhere");
    GraphicGetTextFont(text, face, sizeof face);
    EXPECT_STREQ(face, "MS Sans Serif");
    GraphicSetTextFont(text, "Times New Roman");
    // The default face is stored as 0 and not as a text, so setting it by name leaves nothing in
    // the info table.
    EXPECT_EQ(text->textFont, 0);
    EXPECT_EQ(kddb::InfoTableCount(), 0);
}

// A bound graphic gives its source's values. One without a tree has its markers turned into 0, so
// FLT_MAX is not taken for a real width.
TEST_F(StyleTest, ResolvedStylesForBoxes) {
    Graphic* source = nullptr;
    TableEntryID tree = MakeTree("$Wide", &source);
    GraphicSetPenWidth(source, 0.5);
    GraphicSetScaleSystem(source, 2);
    GraphicSetBrushStyle(source, 1);
    Graphic* bound = AddGraphic();
    GraphicSetStyleTree(bound, tree);
    kddb::EffectiveStyles styles = kddb::GraphicResolvedStyles(bound);
    EXPECT_DOUBLE_EQ(styles.penWidth, 0.5);
    EXPECT_EQ(styles.scaleSystem, 2);
    EXPECT_EQ(styles.brushStyle, 1);

    Graphic* loose = AddGraphic();
    GraphicSetPenWidth(loose, FLT_MAX);
    GraphicSetScaleSystem(loose, 255);
    GraphicSetBrushStyle(loose, 0xFFFF);
    styles = kddb::GraphicResolvedStyles(loose);
    EXPECT_EQ(styles.penWidth, 0.0);
    EXPECT_EQ(styles.scaleSystem, 0);
    EXPECT_EQ(styles.brushStyle, 0);
}

// The new tree takes its values from the variables, here pen colour 3, and later changes of the
// variables are written into the tree. Both callbacks are installed to show that putting the tree
// in place gives one tree notice and no variable notice.
TEST_F(StyleTest, TheDefaultTreeIsInstalledWithOneNotice) {
    app_->callbacks.defaultTreeChanged = CountTreeNotice;
    app_->callbacks.variableChanged = FollowVariables;
    // Must be set before the next line, whose change already calls FollowVariables.
    g_followed = drawing_;
    TableSetIntVar(drawing_->variables, kCeColor, 3);
    g_variableNotices = 0;

    Graphic* tree = DrawingNewDefaultTree(drawing_, kLine, 0, 1);
    ASSERT_NE(tree, nullptr);
    // The tree is registered before it is installed, so that it has an id for its defaults to
    // answer and TearDown finds it in the table.
    TableEntryID id = TableEntryNew(trees_, "Normal Lines", tree);
    EXPECT_EQ(PropertyTreeGetID(drawing_, "Normal Lines"), id);
    EXPECT_EQ(PropertyTreeGetIDFromGraphic(drawing_, tree), id);
    EXPECT_EQ(DrawingInsertDefaultTree(drawing_, tree), nullptr);
    EXPECT_EQ(g_treeNotices, 1);
    EXPECT_EQ(g_noticeTree, tree);
    EXPECT_EQ(g_variableNotices, 0); // the tree's own writes are not reported

    Graphic* defaults = DrawingGetDefaults(drawing_);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(GraphicGetStyleTree(defaults), id);
    EXPECT_EQ(GraphicGetPenColor(defaults), 3u);
    // The 16-bit brush colour 65531 is the pseudo colour -5, not a yellow.
    EXPECT_EQ(GraphicGetBrushColor(defaults), 0xFFFFFFFBu);

    // Changes of the current-property variables reach the tree while the host hears of them.
    drawing_->modified = 0;
    TableSetIntVar(drawing_->variables, kCeColor, 5);
    TableSetNumericVar(drawing_->variables, kCeWidth, 0.35);
    TableSetIntVar(drawing_->variables, kCeBColor, 65533);
    // The layer must exist before the variable names it, because the tree stores the layer's id
    // and not its name.
    LayerNew(drawing_, "WALLS", 1, 0, 0, 255, 0, 0);
    TableSetStringVar(drawing_->variables, kCLayer, "WALLS");
    EXPECT_EQ(GraphicGetPenColor(defaults), 5u);
    // The field is a float, so 0.35 comes back rounded and is compared with 0.35f.
    EXPECT_DOUBLE_EQ(GraphicGetPenWidth(defaults), 0.35f);
    EXPECT_EQ(GraphicGetBrushColor(defaults), 0xFFFFFFFDu);
    EXPECT_EQ(GraphicGetLayer(defaults), LayerGetID(drawing_, "WALLS"));
    // Following the variables is not an edit of the drawing: the mark stays at 0 through all the
    // writes above.
    EXPECT_EQ(drawing_->modified, 0);
    EXPECT_EQ(g_treeNotices, 1);
}

// GraphicGetProperties carries styles from the graphic into the drawing's variables, and
// GraphicSetProperties carries them from the variables to another graphic. The round trip must
// give the same styles, except for the info text.
TEST_F(StyleTest, GraphicsAndTheCurrentPropertyVariables) {
    Graphic* graphic = AddGraphic();
    GraphicSetPenColor(graphic, 0xFFFFFFFB);
    GraphicSetPenWidth(graphic, 0.7);
    GraphicSetHatchCross(graphic, 1);
    // Layer and pen style are set as ids but appear in the variables as names, so both ids are
    // looked up from existing names.
    GraphicSetLayer(graphic, LayerGetID(drawing_, "0"));
    GraphicSetPenStyle(graphic, LineStyleGetID(LineStyleGetHandle(drawing_), "CONTINUOUS"));
    GraphicSetInfoString(graphic, "note");
    EXPECT_EQ(GraphicGetProperties(graphic, drawing_), drawing_->defaultTree);

    char text[64];
    TableGetStringVar(drawing_->variables, kCeColor, text, sizeof text);
    // The colour reads as a signed number here: 0xFFFFFFFB is 5 below 2 to the 32nd, thus -5.
    EXPECT_STREQ(text, "-5");
    TableGetStringVar(drawing_->variables, kCLayer, text, sizeof text);
    EXPECT_STREQ(text, "0");
    TableGetStringVar(drawing_->variables, 20670, text, sizeof text);
    EXPECT_STREQ(text, "CONTINUOUS");
    TableGetStringVar(drawing_->variables, 20660, text, sizeof text);
    EXPECT_STREQ(text, "note");

    Graphic* copy = AddGraphic();
    GraphicSetProperties(copy, drawing_);
    EXPECT_EQ(GraphicGetPenColor(copy), 0xFFFFFFFBu);
    EXPECT_DOUBLE_EQ(GraphicGetPenWidth(copy), 0.7f);
    EXPECT_EQ(GraphicGetHatchCross(copy), 1);
    EXPECT_EQ(GraphicGetPenStyle(copy), graphic->penStyle);
    EXPECT_EQ(copy->infoText, 0); // the info text is not read back
    GraphicSetInfoString(graphic, nullptr);
}

// The graphic from DrawingGetDefaults lies inside the default tree, so giving it a tree does not
// bind it but makes that tree the new default. The first notice comes from the insertion, the
// second from this replacement.
TEST_F(StyleTest, SettingATreeInsideTheDefaultTreeReplacesIt) {
    app_->callbacks.defaultTreeChanged = CountTreeNotice;
    Graphic* first = DrawingNewDefaultTree(drawing_, kLine, 0, 1);
    TableEntryNew(trees_, "Normal Lines", first);
    Graphic* second = DrawingNewDefaultTree(drawing_, kLine, 0, 0);
    Graphic* cursor = nullptr;
    // Colour 12 marks the second tree; finding it in the variable at the end shows that the
    // variables took over the new tree's values.
    GraphicSetPenColor(GraphicFirst(second, &cursor, 0, GF_NORMAL), 12);
    TableEntryID secondId = TableEntryNew(trees_, "Normal Arcs", second);
    DrawingInsertDefaultTree(drawing_, first);

    GraphicSetStyleTree(DrawingGetDefaults(drawing_), secondId);
    EXPECT_EQ(drawing_->defaultTree, second);
    EXPECT_EQ(g_treeNotices, 2);
    int32_t color = 0;
    TableGetIntVar(drawing_->variables, kCeColor, &color);
    EXPECT_EQ(color, 12);
    EXPECT_NE(PropertyStyleGetID(drawing_, "Generic Properties"), 0);
}

} // namespace
