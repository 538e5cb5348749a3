// The attributes of the selection: common and mixed values, the defaults when nothing is selected,
// a colour or style set on the selected graphics as one undo step, and on the defaults and the
// current-attribute variables alone when nothing is selected; the dimensions' own colours and their
// "PenColor"; the text style toggles.
#include <cstring>

#include "Document/SelectionAttributes.h"
#include "TestGraphics.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/EngineFixture.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/KddbRecords.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"

namespace {

// The tests put graphics into the fixture's drawing, select some, and read or change them through
// the selection functions. A change replaces the selected graphics by copies, so after it the
// tests collect the live graphics again instead of using the pointers they kept. Undo steps are
// counted before and after to show whether a change was recorded. With nothing selected a change
// goes to the default graphics and to the variables of "_DrawingDefaults_". The fixtures build on
// this one, adding trees and string variables, then dimensions, and separately texts.
class SelectionColorTest : public kdwtest::EngineFixture {
protected:
    // Counts by undoing until nothing is left and then redoing everything: with three steps there
    // are three undos and three redos, and the drawing is back at its newest state. Steps undone
    // before the call would be redone as well, so a test that wants to look at an undone state
    // must not call this in between.
    int UndoSteps() {
        int steps = 0;
        while (UndoEngineUndo(drawing_))
            ++steps;
        while (UndoEngineRedo(drawing_)) {
        }
        return steps;
    }
    int32_t CurrentColor() {
        // -7 is a marker that no test sets as a colour, so a read that delivered nothing can be
        // told from a real value.
        int32_t value = -7;
        TableGetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20671, &value);
        return value;
    }
};

TEST_F(SelectionColorTest, CommonMixedAndDefaultColors) {
    Graphic* a = AddLine(0, 0, 10, 0);
    Graphic* b = AddLine(0, 5, 10, 5);
    GraphicSetPenColor(a, 3);
    GraphicSetPenColor(b, 3);
    // Nothing selected and no default graphic: no value.
    ASSERT_EQ(DrawingGetDefaults(drawing_), nullptr);
    // The lines have a colour, but they are not selected and so do not count.
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), kSelectionColorNone);
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), 3);
    // One differing graphic is enough: 3 and 4 give the mixed value and not the colour of the
    // first.
    GraphicSetPenColor(b, 4);
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), kSelectionColorMixed);
    // 32008 is the layer control in the style cases below. Asked for a colour, it gives none, as
    // does a null drawing.
    EXPECT_EQ(GetSelectionColor(drawing_, 32008), kSelectionColorNone); // not a colour control
    EXPECT_EQ(GetSelectionColor(nullptr, kPenColorControl), kSelectionColorNone);
}

TEST_F(SelectionColorTest, AColourOnTwoSelectedGraphicsIsOneUndoStep) {
    Graphic* a = AddLine(0, 0, 10, 0);
    Graphic* b = AddLine(0, 5, 10, 5);
    // This line is there to show that the change stops at the selection.
    AddLine(0, 9, 10, 9); // not selected
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    const int32_t before = CurrentColor();
    const int steps = UndoSteps();
    SetSelectionColor(drawing_, viewport_, kPenColorControl, 5);
    // Two graphics change, yet the count rises by one, so a single undo takes back both.
    EXPECT_EQ(UndoSteps(), steps + 1);
    const std::vector<Graphic*> live = LiveGraphics();
    // Two copies and the untouched line: the replaced originals are no longer live.
    ASSERT_EQ(live.size(), 3u);
    int five = 0;
    for (Graphic* g : live)
        five += GraphicGetPenColor(g) == 5 ? 1 : 0;
    EXPECT_EQ(five, 2);
    // The copies took over the selection, or there would be no common colour to read.
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), 5);
    // With a selection present, the current colour for new graphics is left as it was.
    EXPECT_EQ(CurrentColor(), before);
    // Undone, the old graphics come back.
    ASSERT_TRUE(UndoEngineUndo(drawing_));
    // The graphics have to be collected again, because the undo exchanged the copies for the
    // originals.
    five = 0;
    for (Graphic* g : LiveGraphics())
        five += GraphicGetPenColor(g) == 5 ? 1 : 0;
    EXPECT_EQ(five, 0);
    EXPECT_EQ(LiveGraphics().size(), 3u);
}

TEST_F(SelectionColorTest, WithNothingSelectedTheDefaultsAndCeColorChange) {
    Graphic* a = AddLine(0, 0, 10, 0);
    GraphicSetPenColor(a, 2);
    const int steps = UndoSteps();
    SetSelectionColor(drawing_, viewport_, kPenColorControl, 6);
    // The new colour goes to the variable, while the unselected line keeps its 2.
    EXPECT_EQ(CurrentColor(), 6);
    EXPECT_EQ(GraphicGetPenColor(a), 2u);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    // A change of the defaults is not recorded for undo.
    EXPECT_EQ(UndoSteps(), steps);
}

// The style controls: a table of attributes, each read mixed and common, set on two selected lines
// as one undo step and, with nothing selected, on the default graphics and its variable.
class SelectionStyleTest : public SelectionColorTest {
protected:
    std::string StringVar(uint16_t id) {
        char text[256] = "";
        TableGetStringVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), id, text, sizeof text);
        return text;
    }
    std::vector<Graphic*> DefaultGraphics() { return kdwtest::Children(DrawingGetDefaultTree(drawing_), 0); }
    Graphic* Tree(const char* style) { return GetPropertyStyleTree(drawing_, style, GK_GROUP, 0); }
    // Another tree of the generic property style under its own name.
    TableEntryID AddTree(const char* name) {
        // Makes a group tree, labels it with the property style it belongs to, and files it as a
        // block under the given name. The block's id is what the property style control takes as
        // its value.
        Graphic* tree = DrawingNewDefaultTree(drawing_, GK_GROUP, 0, 1);
        GraphicFields* fields = GraphicGetFields(tree);
        const char style[] = "Generic Properties";
        // The new tree may already carry data, which is released before its pointer is
        // overwritten. The replacement comes from KDDBNew, the counterpart of KDDBDispose.
        if (fields->data)
            KDDBDispose(fields->data);
        fields->data = KDDBNew(sizeof style);
        std::memcpy(fields->data, style, sizeof style);
        // The size includes the closing zero: 19 bytes for the 18 characters of the style's name.
        fields->dataSize = sizeof style;
        // The tree is detached from the drawing before the block table receives it.
        GraphicAttach(tree, nullptr);
        return BlocksAddBlock(DrawingGetTable(drawing_, "_PropertyTrees_"), name, tree);
    }
};

// One style control together with the getter and setter of the attribute behind it, so that a
// single loop can test all of them.
struct StyleCase {
    const char* what;
    unsigned id;
    uint16_t (*get)(const Graphic*);
    void (*set)(Graphic*, uint16_t);
    uint16_t variable; // the current-attribute variable written by name, 0 for none
};

// The rows must stay in step with the values table in the test below, which is read with the same
// index. Both line style controls work on the same attribute and variable.
const StyleCase kStyleCases[] = {
    {"line style", 32004, GraphicGetPenStyle, GraphicSetPenStyle, 20670},
    {"line style list", 32021, GraphicGetPenStyle, GraphicSetPenStyle, 20670},
    {"brush style", 32007, GraphicGetBrushStyle, GraphicSetBrushStyle, 20672},
    {"layer", 32008, GraphicGetLayer, GraphicSetLayer, 20669},
    {"property style", 32015, GraphicGetStyleTree, GraphicSetStyleTree, 0},
};

TEST_F(SelectionStyleTest, StylesOfTheSelectionAndOfTheDefaults) {
    Table* lineStyles = LineStyleGetHandle(drawing_);
    Table* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
    // The values are table entries, so both layers must exist before their ids can be set on a
    // graphic.
    const TableEntryID walls = LayerNew(drawing_, "WALLS", 1, 0, 0, 0, 0, 0);
    const TableEntryID doors = LayerNew(drawing_, "DOORS", 1, 0, 0, 0, 0, 0);
    Graphic* generic = Tree("Generic Properties");
    ASSERT_NE(generic, nullptr);
    // Graphics stay bound to trees whose names begin with "$" (the others are applied once).
    const TableEntryID thin = AddTree("$Thin"), wide = AddTree("$Wide");
    // Two different ids for each row of kStyleCases, in the same order. The selection starts with
    // both and is then set to the second, and the defaults are set to the first.
    const struct {
        uint16_t first, second;
        std::string secondName;
    } values[] = {
        {static_cast<uint16_t>(LineStyleGetID(lineStyles, "DASHED")),
         static_cast<uint16_t>(LineStyleGetID(lineStyles, "HIDDEN")), "HIDDEN"},
        {static_cast<uint16_t>(LineStyleGetID(lineStyles, "DASHED")),
         static_cast<uint16_t>(LineStyleGetID(lineStyles, "HIDDEN")), "HIDDEN"},
        {static_cast<uint16_t>(BrushStyleGetID(brushes, "L45")),
         static_cast<uint16_t>(BrushStyleGetID(brushes, "STARS")), "STARS"},
        {static_cast<uint16_t>(walls), static_cast<uint16_t>(doors), "DOORS"},
        {static_cast<uint16_t>(thin), static_cast<uint16_t>(wide), ""},
    };
    for (size_t i = 0; i < std::size(kStyleCases); ++i) {
        const StyleCase& c = kStyleCases[i];
        // An id of 0 means that the name was not found in its table, and the case would prove
        // nothing.
        ASSERT_TRUE(values[i].first != 0 && values[i].second != 0) << c.what;
        // Takes the lines of the previous case out of the live graphics, so that the count of two
        // below holds in every pass.
        for (Graphic* g : LiveGraphics())
            GraphicSetNormal(g, 0);
        // Each case starts from the generic default tree, whatever the case before it did to the
        // defaults.
        DrawingInsertDefaultTree(drawing_, generic);
        Graphic* a = AddLine(0, 0, 10, 0);
        Graphic* b = AddLine(0, 5, 10, 5);
        c.set(a, values[i].first);
        c.set(b, values[i].second);
        GraphicSetSelected(a, 1);
        GraphicSetSelected(b, 1);
        EXPECT_EQ(GetSelectionStyle(drawing_, c.id, nullptr), kStyleMixed) << c.what;
        // Counted after the lines are made and selected, so that only the call under test can add
        // a step.
        const int steps = UndoSteps();
        ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, c.id, values[i].second, nullptr, 0.0), 1) << c.what;
        EXPECT_EQ(UndoSteps(), steps + 1) << c.what;
        const std::vector<Graphic*> live = LiveGraphics();
        ASSERT_EQ(live.size(), 2u) << c.what;
        for (Graphic* g : live) {
            // Both pointers are gone from the live graphics, and the checks from here on use the
            // copies.
            EXPECT_TRUE(g != a && g != b) << c.what << ": replaced by copies";
            EXPECT_EQ(c.get(g), values[i].second) << c.what;
            EXPECT_TRUE(GraphicGetSelected(g)) << c.what;
        }
        EXPECT_EQ(GetSelectionStyle(drawing_, c.id, nullptr), values[i].second) << c.what;
        // Nothing selected: the default graphics and the variable, no undo step.
        for (Graphic* g : live)
            GraphicSetSelected(g, 0);
        // The first value is used now. It differs from what the lines hold, so a change that
        // reached them by mistake would show.
        ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, c.id, values[i].first, nullptr, 0.0), 1) << c.what;
        // The count is the same as after the change of the selection: setting the defaults added
        // nothing.
        EXPECT_EQ(UndoSteps(), steps + 1) << c.what;
        for (Graphic* g : live)
            EXPECT_EQ(c.get(g), values[i].second) << c.what;
        // The property style has no such variable. Choosing one exchanges the default tree, which
        // the next test covers.
        if (c.variable != 0) {
            for (Graphic* g : DefaultGraphics())
                EXPECT_EQ(c.get(g), values[i].first) << c.what;
            EXPECT_EQ(GetSelectionStyle(drawing_, c.id, nullptr), values[i].first) << c.what;
        }
    }
    // The variables name the styles.
    for (Graphic* g : LiveGraphics())
        GraphicSetNormal(g, 0);
    // The variables take the name and not the id, so an id is set through each control and the
    // name is read back.
    SetSelectionStyle(drawing_, viewport_, 32004, values[0].second, nullptr, 0.0);
    EXPECT_EQ(StringVar(20670), "HIDDEN");
    SetSelectionStyle(drawing_, viewport_, 32008, doors, nullptr, 0.0);
    EXPECT_EQ(StringVar(20669), "DOORS");
    SetSelectionStyle(drawing_, viewport_, 32007, values[2].second, nullptr, 0.0);
    EXPECT_EQ(StringVar(20672), "STARS");
    // For the brush, 0 is a valid choice meaning none, and it is stored as "UNDEFINED". For the
    // layer, 0 is refused below.
    SetSelectionStyle(drawing_, viewport_, 32007, 0, nullptr, 0.0);
    EXPECT_EQ(StringVar(20672), "UNDEFINED") << "no brush style";
    // Refused values change nothing.
    EXPECT_EQ(SetSelectionStyle(drawing_, viewport_, 32008, 0, nullptr, 0.0), 0);
    EXPECT_EQ(SetSelectionStyle(drawing_, viewport_, 32004, -1, nullptr, 0.0), 0);
    EXPECT_EQ(SetSelectionStyle(drawing_, viewport_, 32007, -1, nullptr, 0.0), 0);
    EXPECT_EQ(SetSelectionStyle(drawing_, viewport_, 32001, 1, nullptr, 0.0), 0);
    EXPECT_EQ(SetSelectionStyle(drawing_, viewport_, 32000, 1, "", 0.0), 0);
    // The layer variable still has the last accepted name after the refused call.
    EXPECT_EQ(StringVar(20669), "DOORS");
}

TEST_F(SelectionStyleTest, APropertyStyleChosenWithNothingSelectedBecomesTheDefaultTree) {
    Graphic* generic = Tree("Generic Properties");
    // The name has no "$" in front, so a graphic would not stay bound to this tree.
    const TableEntryID id = AddTree("Thick Lines");
    ASSERT_NE(id, 0);
    Graphic* thick = BlockGetGraphic(DrawingGetTable(drawing_, "_PropertyTrees_"), id);
    const char* style = "Generic Properties";
    // The generic tree is put in first, so that the change to the new one can be seen.
    DrawingInsertDefaultTree(drawing_, generic);
    Graphic* line = AddLine(0, 0, 10, 0);
    const uint16_t before = GraphicGetStyleTree(line);
    ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, 32015, static_cast<int32_t>(id), nullptr, 0.0), 1);
    // The default tree is the graphic of the block itself and not a copy, so the pointers can be
    // compared.
    EXPECT_EQ(DrawingGetDefaultTree(drawing_), thick);
    Table* styles = DrawingGetTable(drawing_, "_PropertyStyles_");
    // The style's table entry holds the name of the tree chosen for it as zero-terminated text.
    EXPECT_STREQ(static_cast<const char*>(TableEntryGetData(styles, PropertyStyleGetID(drawing_, style))),
                 "Thick Lines");
    // The line existed before and is not selected, so it keeps its own tree.
    EXPECT_EQ(GraphicGetStyleTree(line), before);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32015, nullptr), static_cast<int32_t>(id));
}

TEST_F(SelectionStyleTest, BrushStylesLeaveTextsAlone) {
    Table* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
    const auto l45 = static_cast<uint16_t>(BrushStyleGetID(brushes, "L45"));
    Graphic* line = AddLine(0, 0, 10, 0);
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
    TextSetVWHAEx(text, &origin, 0.0, 2.0, 0.0, "one");
    GraphicAdd(root_, text);
    // The text is given a brush style directly. The reading below still gives none, which shows
    // that texts are passed over and not merely without a value.
    GraphicSetBrushStyle(text, l45);
    GraphicSetSelected(text, 1);
    // A text alone gives no brush style.
    EXPECT_EQ(GetSelectionStyle(drawing_, 32007, nullptr), kBrushStyleNone);
    GraphicSetSelected(line, 1);
    // With the text ignored, the line alone decides, and the result is not mixed.
    EXPECT_EQ(GetSelectionStyle(drawing_, 32007, nullptr), GraphicGetBrushStyle(line));
    ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, 32007, l45, nullptr, 0.0), 1);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    // The text's old pointer is still live although it was selected, while the line's is not: only
    // graphics that take the style are replaced.
    EXPECT_NE(std::find(live.begin(), live.end(), text), live.end()) << "the text is not replaced";
    EXPECT_EQ(std::find(live.begin(), live.end(), line), live.end());
}

TEST_F(SelectionStyleTest, FontFacesAndTextHeights) {
    Graphic* a = GraphicNewEx(GK_TEXT, nullptr, 1);
    Graphic* b = GraphicNewEx(GK_TEXT, nullptr, 1);
    const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
    TextSetVWHAEx(a, &origin, 0.0, 2.0, 0.0, "one");
    TextSetVWHAEx(b, &origin, 0.0, 2.0, 0.0, "two");
    GraphicAdd(root_, a);
    GraphicAdd(root_, b);
    Graphic* line = AddLine(0, 0, 10, 0);
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    GraphicSetSelected(line, 1); // counts for neither
    SelectionStyleText out;
    // For heights and faces the return value only says that there is a common one. The value
    // itself is put into the structure.
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), 1);
    EXPECT_NEAR(out.height, 2.0, 1e-6);
    // The face is read from the text itself, so the test does not depend on which font the engine
    // starts with.
    char face[128] = "";
    GraphicGetTextFont(a, face, sizeof face);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32000, &out), 1);
    EXPECT_EQ(out.face, face);
    const int steps = UndoSteps();
    // The height travels in the last argument. The integer value is not the height.
    ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, 32001, 1, nullptr, 3.5), 1);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), 1);
    EXPECT_NEAR(out.height, 3.5, 1e-6);
    // Two replaced texts and the line, which the change of height passed by.
    EXPECT_EQ(LiveGraphics().size(), 3u);
    // One text higher: mixed.
    for (Graphic* g : LiveGraphics())
        if (GraphicGetFields(g)->kind == GK_TEXT) {
            GraphicSetTextHeight(g, 7.0);
            break;
        }
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), kStyleMixed);
    // Nothing selected and a line default: no height, no face.
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, 0);
    DrawingInsertDefaultTree(drawing_, GetPropertyStyleTree(drawing_, "Generic Properties", GK_GROUP, 0));
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), kStyleNone);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32000, &out), kStyleNone);
    // A text default with its style tree answers.
    DrawingInsertDefaultTree(drawing_, GetPropertyStyleTree(drawing_, "Text Properties", GK_TEXT, 0));
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), 1);
    // With nothing selected and a text among the defaults, the height goes to the default text and
    // to its variable, and both are read back below.
    ASSERT_EQ(SetSelectionStyle(drawing_, viewport_, 32001, 1, nullptr, 4.0), 1);
    double size = 0;
    TableGetNumericVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20665, &size);
    EXPECT_NEAR(size, 4.0, 1e-9);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32001, &out), 1);
    EXPECT_NEAR(out.height, 4.0, 1e-6);
}

// A dimension: its pen colour is its "PenColor" property (the three colours when they agree); the
// line, extension-line and text colours are read only; it carries a font face and no brush.
class DimensionAttributesTest : public SelectionStyleTest {
protected:
    // The constructor runs before SetUp, so the plug-in's name is already listed when the fixture
    // is set up.
    DimensionAttributesTest() { modules_ = {"KDDIM32.so"}; }
    uint32_t Property(Graphic* g, const char* name) {
        const char* names[] = {name};
        int32_t id = -1;
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the failure. SetProperty returns nothing and can stop.
        EXPECT_EQ(GraphicGetIDsOfNames(g, names, 1, 0, &id), 1) << name;
        uint32_t value = 0;
        GraphicGetProperty(g, static_cast<uint32_t>(id), 19, &value);
        return value;
    }
    void SetProperty(Graphic* g, const char* name, uint32_t value) {
        const char* names[] = {name};
        int32_t id = -1;
        ASSERT_EQ(GraphicGetIDsOfNames(g, names, 1, 0, &id), 1) << name;
        ASSERT_EQ(GraphicSetProperty(g, static_cast<uint32_t>(id), 19, &value), 1) << name;
    }
    Graphic* AddDimension() {
        Graphic* dimension = GraphicNewEx(GK_GROUP, nullptr, 1);
        GraphicAttach(dimension, drawing_);
        // The regeneration method is what makes this plain group a dimension. The tests below also
        // tell it from a line by this field being non-zero.
        GraphicGetFields(dimension)->regenMethod =
            static_cast<uint16_t>(RegenMethodFromName(app_, "KDW25DIMLIN"));
        GraphicAdd(root_, dimension);
        return dimension;
    }
};

TEST_F(DimensionAttributesTest, TheColoursOfADimension) {
    // Without the plug-in the name resolves to 0 and the properties used below would not exist, so
    // the test stops here.
    ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLIN"), 0) << "the dimension plug-in did not load";
    Graphic* dimension = AddDimension();
    for (const char* name : {"$DIMCLRD", "$DIMCLRE", "$DIMCLRT"})
        SetProperty(dimension, name, 0x0000FF);
    Graphic* line = AddLine(0, 0, 10, 0);
    GraphicSetPenColor(line, 0x00FF00);
    GraphicSetSelected(dimension, 1);
    GraphicSetSelected(line, 1);
    // The dimension answers 0x0000FF, since its three colours agree, and the line answers
    // 0x00FF00.
    EXPECT_EQ(GetSelectionColor(drawing_, 32005), kSelectionColorMixed);
    EXPECT_EQ(GetSelectionColor(drawing_, 32012), 0x0000FF) << "the line has no dimension colour";
    GraphicSetPenColor(line, 0x0000FF);
    EXPECT_EQ(GetSelectionColor(drawing_, 32005), 0x0000FF);
    SetProperty(dimension, "$DIMCLRT", 0x00FF00);
    // Only the dimension has a text colour, so the line does not make this result mixed.
    EXPECT_EQ(GetSelectionColor(drawing_, 32014), 0x00FF00);
    // The line and two of the colours are still 0x0000FF. The differing text colour is enough to
    // make the dimension's own pen colour mixed.
    EXPECT_EQ(GetSelectionColor(drawing_, 32005), kSelectionColorMixed) << "the three colours differ";
    // Read only.
    const int steps = UndoSteps();
    // The refusal shows in the result of 0 and in the unchanged number of undo steps.
    EXPECT_EQ(SetSelectionColor(drawing_, viewport_, 32012, 0xFF0000), 0);
    EXPECT_EQ(UndoSteps(), steps);
    // The pen colour sets all three.
    ASSERT_EQ(SetSelectionColor(drawing_, viewport_, 32005, 0xFF0000), 1);
    EXPECT_EQ(UndoSteps(), steps + 1);
    for (Graphic* g : LiveGraphics()) {
        // Skips the line, which has none of these properties.
        if (GraphicGetFields(g)->regenMethod == 0)
            continue;
        // The dimension was replaced by the change, so its properties are read from the live
        // graphic and not through the earlier pointer.
        EXPECT_EQ(Property(g, "$DIMCLRD"), 0xFF0000u);
        EXPECT_EQ(Property(g, "$DIMCLRT"), 0xFF0000u);
    }
    // A font face, no brush.
    for (Graphic* g : LiveGraphics())
        GraphicSetSelected(g, GraphicGetFields(g)->regenMethod != 0 ? 1 : 0);
    SelectionStyleText out;
    EXPECT_EQ(GetSelectionStyle(drawing_, 32000, &out), 1);
    EXPECT_EQ(GetSelectionStyle(drawing_, 32007, nullptr), kBrushStyleNone);
}

// Adds texts to the colour fixture and finds them again. A toggle replaces a selected text by a
// copy, so after one the texts must be fetched through LiveTexts and not through the pointer from
// AddText.
class TextToggleTest : public SelectionColorTest {
protected:
    Graphic* AddText(const char* string) {
        Graphic* graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
        const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
        TextSetVWHAEx(graphic, &origin, 0.0, 2.0, 0.0, string);
        GraphicAdd(root_, graphic);
        return graphic;
    }
    std::vector<Graphic*> LiveTexts() {
        std::vector<Graphic*> texts;
        for (Graphic* g : LiveGraphics())
            if (GraphicGetFields(g)->kind == GK_TEXT)
                texts.push_back(g);
        return texts;
    }
};

TEST_F(TextToggleTest, StatesOfTheSelection) {
    Graphic* text = AddText("one");
    Graphic* line = AddLine(0, 0, 10, 0);
    // The states are 0 for off, 1 for on, 2 for mixed and 3 for not applicable.
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 3); // nothing selected, no text default
    GraphicSetSelected(text, 1);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 0);
    EXPECT_EQ(GetTextToggleState(drawing_, 38195), 1); // left: both justification bits clear
    GraphicSetTextStyle(text, 0x0002);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 1);
    // Each command looks at its own bit: 0x0002 switches on 38192 and leaves 38193, whose bit is
    // 0x0001, off.
    EXPECT_EQ(GetTextToggleState(drawing_, 38193), 0);
    // A text and a line: mixed.
    GraphicSetSelected(line, 1);
    // The line counts here, unlike for text heights: a text that is on together with a line gives
    // mixed.
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 2);
    GraphicSetSelected(text, 0);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 3);
    // A command that is not a text toggle gives 3 as well.
    EXPECT_EQ(GetTextToggleState(drawing_, 38000), 3);
}

// One toggle command with the style and format bits of a text before and after it.
struct ToggleCase {
    unsigned command;
    bool on;
    uint16_t style, format;       // before
    uint16_t newStyle, newFormat; // after
};

TEST_F(TextToggleTest, TogglesChangeTheSelectedTextsAsOneStep) {
    // A style toggle changes only its own bit: 38192 off takes 0x0003 to 0x0001, and 38194 on
    // takes 0x0002 to 0x0102. Format bits 1 and 2 exclude each other: 38196 on turns 2 into 1,
    // 38197 on turns 1 into 2, and 38195 clears both. Other format bits stay, so 1 | 4 becomes 2 |
    // 4 and 2 | 8 becomes 8.
    const ToggleCase cases[] = {
        {38192, true, 0, 0, 0x0002, 0},    {38192, false, 0x0003, 0, 0x0001, 0},
        {38193, true, 0, 0, 0x0001, 0},    {38194, true, 0x0002, 0, 0x0102, 0},
        {38196, true, 0, 2, 0, 1},         {38196, false, 0, 1, 0, 0},
        {38197, true, 0, 1 | 4, 0, 2 | 4}, {38195, true, 0, 2 | 8, 0, 8},
    };
    for (const ToggleCase& c : cases) {
        // Takes away the text of the previous case, so that exactly one live text is left to
        // examine.
        for (Graphic* g : LiveGraphics())
            GraphicSetNormal(g, 0);
        Graphic* text = AddText("two");
        GraphicSetTextStyle(text, c.style);
        GraphicSetTextFormat(text, c.format);
        GraphicSetSelected(text, 1);
        // Taken after the text has its starting bits, so that only the toggle is counted.
        const int steps = UndoSteps();
        SetTextToggle(drawing_, viewport_, c.command, c.on);
        EXPECT_EQ(UndoSteps(), steps + 1) << c.command;
        const std::vector<Graphic*> texts = LiveTexts();
        ASSERT_EQ(texts.size(), 1u) << c.command;
        EXPECT_NE(texts[0], text);
        EXPECT_EQ(GraphicGetTextStyle(texts[0]), c.newStyle) << c.command;
        EXPECT_EQ(GraphicGetTextFormat(texts[0]), c.newFormat) << c.command;
        // The copy stays selected, so a user could apply the next toggle to it at once.
        EXPECT_TRUE(GraphicGetSelected(texts[0]));
    }
}

TEST_F(TextToggleTest, WithoutTextsInTheDefaultsNothingIsWritten) {
    int32_t before = -1;
    TableGetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20667, &before);
    SetTextToggle(drawing_, viewport_, 38192, true);
    // The two variables start with different markers. If both reads delivered nothing, -1 and -2
    // would differ and the test would fail instead of passing by accident.
    int32_t after = -2;
    TableGetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20667, &after);
    EXPECT_EQ(after, before);
}

} // namespace
