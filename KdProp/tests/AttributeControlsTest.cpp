// The attribute controls filled from a small drawing's tables: the control factory, the layer,
// line-style, brush-style, style-name and colour pickers, their samples, the colour-space routines,
// and the unit lists of the settings file that the size and width lists come from.
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SheetWorld.h"
#include "kdprop/ColorControl.h"
#include "kdprop/ComboControl.h"
#include "kdprop/FontControls.h"
#include "kdprop/PropLibrary.h"

#include "kddb/BrushStyle.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"

#include "platform/DeviceContext.h"
#include "platform/FrameWnd.h"
#include "platform/WinApp.h"
#include "platform/Profile.h"
#include "platform/UiTesting.h"

namespace kdprop::test {
namespace {

// Both drawing variables hold a unit name in the unit-list test; two are needed there so that two
// readers can follow different units at the same time.
constexpr uint16_t kVarLuPaper2 = 20533;
constexpr uint16_t kVarLuPaper3 = 20534;

// Each test gets a fresh drawing in its own temporary folder, fills controls from that drawing's
// tables by message, as Fill does, and then checks the rows, the selection or the pixels drawn.
class AttributeControlsTest : public ui::testing::WindowTest {
protected:
    // The window support and the property pages are set up before the drawing is made. A failed
    // folder check leaves this method at once, so world then stays null.
    void SetUp() override {
        WindowTest::SetUp();
        PropPageInit();
        ASSERT_TRUE(folder.isValid());
        world = std::make_unique<SheetWorld>(folder.path().toStdString());
    }
    // The drawing goes first, while the window support it was made under is still up and its
    // folder still exists; folder is removed later, with the fixture itself.
    void TearDown() override {
        world.reset();
        WindowTest::TearDown();
    }
    // Sends the control the same update message for each kind of picker. The value lives on the
    // stack and is passed by address, so it is good for the length of the call only. A null table
    // is allowed and is used to test an empty list.
    template <class Control>
    static void Fill(Control& control, Table* table, int32_t current) {
        PropertyControlValue value;
        value.table = table;
        value.current = current;
        control.SendMessage(kWmPropertyControlUpdate, 0, reinterpret_cast<intptr_t>(&value));
    }
    // Reads the rows back through GetItemValue, which hands out the label by pointer and returns
    // the row's value. The string is new for each row, so a label cannot carry over from the row
    // before.
    static std::vector<std::string> Labels(CComboControl& combo) {
        std::vector<std::string> labels;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::string label;
            combo.GetItemValue(i, &label);
            labels.push_back(label);
        }
        return labels;
    }
    static std::vector<std::string> Labels(CListControl& list) {
        std::vector<std::string> labels;
        for (int i = 0; i < list.GetCount(); ++i) {
            std::string label;
            list.GetItemValue(i, &label);
            labels.push_back(label);
        }
        return labels;
    }
    // The trailing underscore keeps this name apart from the type Table, which the method would
    // otherwise hide inside the class.
    Table* Table_(const char* name) const { return DrawingGetTable(world->drawing, name); }
    // The item drawn whole into a white picture of the size.
    template <class Control>
    static QImage Drawn(Control& control, int index, int width, int height, unsigned state = 0) {
        // White is the ground that DarkRuns counts against, so whatever it finds was painted by
        // the control. An index of -1 asks for the closed box instead of a list row.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the context before the picture is returned, so nothing is still
            // painting on it when a test reads the pixels.
            platform::RasterContext dc(image);
            ui::DrawItemInfo info;
            info.itemId = index;
            info.action = ui::kOdaDrawEntire;
            info.state = state;
            info.dc = &dc;
            info.rect = {0, 0, width, height};
            control.DrawItem(info);
        }
        return image;
    }
    // The dark pixels of a row, as runs "x0-x1".
    static std::vector<std::pair<int, int>> DarkRuns(const QImage& image, int y) {
        // Both ends of a run are inclusive: dark pixels at 3, 4, 5 and 9 give (3,5) and (9,9). A
        // row without dark pixels gives an empty list.
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            // A pixel lengthens the last run only when it directly follows its end; after a gap of
            // even one light pixel a new run begins.
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
        return runs;
    }

    // Declared before world, so it is destroyed after it: the drawing is gone before its folder is
    // deleted.
    QTemporaryDir folder;
    std::unique_ptr<SheetWorld> world;
};

// What the factory makes of a window of the two classes, by control id.
TEST_F(AttributeControlsTest, TheFactoryMakesTheControlOfEachId) {
    QWidget parent;
    // Several ids share a class, so the table checks the id mapping as well as the class. The rows
    // with null pin down that unknown ids get a plain combo rather than a null pointer.
    const struct {
        unsigned id;
        const char* className; // null: a plain combo or list
    } combos[] = {
        {32000, "CFontFaceControl"},   {32022, "CFontFaceControl"},   {32001, "CFontSizeControl"},
        {32004, "CLineStyleControlC"}, {32017, "CLineStyleControlC"}, {32020, "CLineStyleControlC"},
        {32026, "CLineStyleControlC"}, {32005, "CColorControl"},      {32006, "CColorControl"},
        {32012, "CColorControl"},      {32013, "CColorControl"},      {32014, "CColorControl"},
        {32018, "CColorControl"},      {32019, "CColorControl"},      {32023, "CColorControl"},
        {32025, "CColorControl"},      {32027, "CColorControl"},      {32007, "CBrushStyleControlC"},
        {32008, "CLayerControl"},      {32015, "CStyleNameControl"},  {32002, nullptr},
        {32003, nullptr},              {32021, nullptr},              {12345, nullptr},
    };
    for (const auto& row : combos) {
        SCOPED_TRACE(row.id);
        QWidget* made = MakeAttributeCombo(&parent, row.id, CComboControl::kDefaultStyle);
        ASSERT_NE(made, nullptr);
        auto* control = dynamic_cast<CComboControl*>(made);
        if (row.className == nullptr) {
            // An id without a class of its own still gets a working combo (no control object).
            EXPECT_EQ(control, nullptr);
            auto* plain = dynamic_cast<ui::ComboBox*>(made);
            ASSERT_NE(plain, nullptr);
            plain->AddString("0000000A\tTen");
            EXPECT_EQ(plain->GetCount(), 1);
        } else {
            // The class is checked through the runtime class information, by name and by descent
            // from CComboControl, as well as by the dynamic_cast above.
            ASSERT_NE(control, nullptr);
            EXPECT_STREQ(control->GetRuntimeClass()->className, row.className);
            EXPECT_TRUE(control->GetRuntimeClass()->IsDerivedFrom(&CComboControl::classCComboControl));
            // A control from the factory reports that it deletes itself with its window; the ones
            // made on the stack in the next test report 0.
            EXPECT_EQ(control->AutoDelete(), 1);
        }
        // Deleting the child by hand is fine in Qt, since it takes itself off its parent's list;
        // otherwise the controls would pile up until parent ends.
        delete made;
    }
    const struct {
        unsigned id;
        // The same id can mean different things to the two factories: 32004 gives a line-style
        // combo above but a plain list box here, while 32021 is the other way round.
        const char* className;
    } lists[] = {{32021, "CLineStyleControlL"}, {32024, "CBrushStyleControlL"}, {32004, nullptr}, {32030, nullptr}};
    for (const auto& row : lists) {
        SCOPED_TRACE(row.id);
        QWidget* made = MakeAttributeList(&parent, row.id, CListControl::kDefaultStyle);
        ASSERT_NE(made, nullptr);
        auto* control = dynamic_cast<CListControl*>(made);
        if (row.className == nullptr) {
            EXPECT_EQ(control, nullptr);
            EXPECT_NE(dynamic_cast<ui::ListBox*>(made), nullptr);
        } else {
            ASSERT_NE(control, nullptr);
            EXPECT_STREQ(control->GetRuntimeClass()->className, row.className);
        }
        delete made;
    }
}

TEST_F(AttributeControlsTest, ACreatedComboKnowsWhetherItLivesOnAControlBar) {
    // The two parents differ only in their control id, so it is the id that decides the answer:
    // 0xE801 counts as a control bar and 0x1234 as a dialog.
    QWidget bar;
    ui::SetControlId(&bar, 0xE801);
    QWidget dialog;
    ui::SetControlId(&dialog, 0x1234);
    // The combos are declared after their parents and so are destroyed before them. A Qt parent
    // deletes the children it still has, which must not happen to objects on the stack.
    CLayerControl onBar;
    CLayerControl inDialog;
    ASSERT_NE(onBar.Create(CComboControl::kDefaultStyle, QRect(0, 0, 120, 200), &bar, kIdLayer), 0);
    ASSERT_NE(inDialog.Create(CComboControl::kDefaultStyle, QRect(0, 0, 120, 200), &dialog, kIdLayer), 0);
    EXPECT_EQ(onBar.IsDialogCtrl(), 0);
    EXPECT_EQ(inDialog.IsDialogCtrl(), 1);
    EXPECT_EQ(onBar.AutoDelete(), 0);
    EXPECT_EQ(ui::ControlId(&onBar), static_cast<int>(kIdLayer));
}

TEST_F(AttributeControlsTest, TheLayerComboListsTheLayersAndSelectsByValue) {
    QWidget parent;
    // The control belongs to parent, which deletes it at the end of the test; the other tests that
    // create controls with new and a parent rely on the same rule.
    auto* layers = new CLayerControl(&parent);
    const TableEntryID walls = LayerNew(world->drawing, "WALLS", 1, 0, 1, 0x0000FF, 0, 3);
    const TableEntryID zero = LayerGetID(world->drawing, "0");
    Fill(*layers, Table_("_Layers_"), static_cast<int32_t>(walls));
    EXPECT_EQ(Labels(*layers), (std::vector<std::string>{"0", "WALLS"}));
    EXPECT_EQ(layers->GetCurSel(), 1);
    EXPECT_EQ(layers->GetItemValue(1, nullptr), walls);
    EXPECT_EQ(layers->GetItemValue(0, nullptr), zero);
    // None of these values is a listed layer. The rows must still be filled in, and just the
    // selection stays empty.
    for (int32_t nothing : {0, 0xFFFF, 0x7777}) {
        SCOPED_TRACE(nothing);
        Fill(*layers, Table_("_Layers_"), nothing);
        EXPECT_EQ(layers->GetCount(), 2);
        EXPECT_EQ(layers->GetCurSel(), -1);
    }
    // Indeterminate: the closed box draws its background only.
    Fill(*layers, Table_("_Layers_"), 0xFFFF);
    const QImage closed = Drawn(*layers, -1, 120, 16);
    EXPECT_TRUE(DarkRuns(closed, 8).empty());
    // A visible layer shows its eye icon left of its name.
    Fill(*layers, Table_("_Layers_"), static_cast<int32_t>(walls));
    const QImage item = Drawn(*layers, 1, 120, 16);
    bool iconDrawn = false;
    // The search covers the 16 by 16 square at the left end and stops at the first row with a dark
    // pixel, so the layer name further right cannot pass for the icon.
    for (int y = 0; y < 16 && !iconDrawn; ++y)
        iconDrawn = !DarkRuns(item.copy(0, 0, 16, 16), y).empty();
    EXPECT_TRUE(iconDrawn);
    // Without a table the list is empty.
    Fill(*layers, nullptr, 1);
    // The rows of the earlier fill must go too, even though the current value 1 was passed along
    // with the null table.
    EXPECT_EQ(layers->GetCount(), 0);
}

TEST_F(AttributeControlsTest, LineStylePickersEndWithByLayerWhereAsked) {
    QWidget parent;
    Table* styles = LineStyleGetHandle(world->drawing);
    const TableEntryID continuous = LineStyleGetID(styles, "CONTINUOUS");
    const TableEntryID dashed = LineStyleGetID(styles, "DASHED");
    // The dashed style is needed both for the selection and for the sample below, so the test
    // stops here if the drawing lacks it.
    ASSERT_NE(dashed, 0);
    auto* list = new CLineStyleControlL(&parent);
    // The first argument decides whether the "By Layer" row is added at the end; both combos are
    // then filled from the same table with the same value, so they differ in nothing else.
    auto* withByLayer = new CLineStyleControlC(1, &parent);
    auto* without = new CLineStyleControlC(0, &parent);
    Fill(*list, styles, static_cast<int32_t>(dashed));
    Fill(*withByLayer, styles, static_cast<int32_t>(kAttrByLayer));
    Fill(*without, styles, static_cast<int32_t>(kAttrByLayer));
    const std::vector<std::string> names = Labels(*list);
    // At least one real style plus "By Layer"; back() below also needs a list that is not empty.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "By Layer");
    EXPECT_EQ(list->GetItemValue(list->GetCount() - 1, nullptr), kAttrByLayer);
    EXPECT_EQ(list->GetItemValue(list->GetCurSel(), nullptr), dashed);
    EXPECT_EQ(Labels(*withByLayer).back(), "By Layer");
    EXPECT_EQ(withByLayer->GetItemValue(withByLayer->GetCurSel(), nullptr), kAttrByLayer);
    // Exactly one row fewer, which shows that the flag adds "By Layer" and leaves the styles
    // alone. As that value is not on offer here, the next check expects no selection.
    EXPECT_EQ(without->GetCount(), withByLayer->GetCount() - 1);
    EXPECT_EQ(without->GetCurSel(), -1);
    EXPECT_NE(Labels(*without).back(), "By Layer");
    EXPECT_EQ(list->SampleKind(), 1);
    EXPECT_EQ(list->ListHeight(), 136);

    // The samples: a continuous line is one dark run along the middle of the item, a dashed one
    // several runs with gaps between them; "By Layer" is a framed label.
    list->resize(120, 200);
    // Finds a row by its value, because the order of the styles is not fixed by this test. A
    // missing value gives -1, which would draw the closed box.
    const auto itemOf = [&](uint32_t value) {
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetItemValue(i, nullptr) == value)
                return i;
        }
        return -1;
    };
    const QImage solid = Drawn(*list, itemOf(continuous), 120, 22);
    const QImage dashes = Drawn(*list, itemOf(dashed), 120, 22);
    // Returns the row where the line sample lies. In a picture 22 high it looks at rows 4 to 17; a
    // tie keeps the upper row, and a blank picture gives row 4 because bestCount starts below
    // zero.
    const auto middle = [](const QImage& image) {
        // The row with the most dark pixels between the frames.
        int best = 0, bestCount = -1;
        for (int y = 4; y < image.height() - 4; ++y) {
            int count = 0;
            for (int x = 4; x < image.width() - 4; ++x)
                count += qGray(image.pixel(x, y)) < 128;
            if (count > bestCount) {
                bestCount = count;
                best = y;
            }
        }
        return best;
    };
    // The limits fit a picture 120 wide: a run is kept if it lies within columns 4 to 115. One
    // that reaches into a margin is dropped whole, not cut short.
    const auto inner = [](std::vector<std::pair<int, int>> runs) {
        // Runs inside the 2-pixel selection frame.
        std::vector<std::pair<int, int>> kept;
        for (auto run : runs) {
            if (run.first > 3 && run.second < 116)
                kept.push_back(run);
        }
        return kept;
    };
    const auto solidRuns = inner(DarkRuns(solid, middle(solid)));
    ASSERT_EQ(solidRuns.size(), 1u);
    // The ends are inclusive, so a difference above 40 means a line of at least 42 pixels, too
    // long to be a single dash or a stray mark.
    EXPECT_GT(solidRuns[0].second - solidRuns[0].first, 40);
    EXPECT_GE(inner(DarkRuns(dashes, middle(dashes))).size(), 3u);
}

TEST_F(AttributeControlsTest, BrushStylePickersStartWithNone) {
    QWidget parent;
    Table* styles = Table_("_BrushStyles_");
    const TableEntryID l45 = BrushStyleGetID(styles, "L45");
    ASSERT_NE(l45, 0);
    auto* list = new CBrushStyleControlL(&parent);
    auto* combo = new CBrushStyleControlC(&parent);
    Fill(*list, styles, static_cast<int32_t>(l45));
    // The current value 0 equals the value of the "None" row, which makes this the case where a
    // row matches and still must not be selected.
    Fill(*combo, styles, 0);
    EXPECT_EQ(Labels(*list).front(), "None");
    EXPECT_EQ(list->GetItemValue(0, nullptr), 0u);
    EXPECT_EQ(list->GetItemValue(list->GetCurSel(), nullptr), l45);
    EXPECT_EQ(combo->GetCurSel(), -1); // "None" is listed, 0 selects nothing
    EXPECT_EQ(Labels(*combo).front(), "None");
    EXPECT_EQ(list->SampleKind(), 2);
    // The closed box of "None" still shows the label; a hatch sample shows its lines.
    const QImage none = Drawn(*combo, -1, 100, 16);
    // Runs are added up over all rows, not pixels. Lettering breaks into many short runs, so more
    // than 4 tells a label from an empty box.
    int dark = 0;
    for (int y = 0; y < none.height(); ++y)
        dark += static_cast<int>(DarkRuns(none, y).size());
    EXPECT_GT(dark, 4);
    // A hatch sample shows its lines (vector patterns are drawn by the pattern plug-in, which the
    // tests do without; a Windows hatch is drawn by the engine).
    const TableEntryID diagonal = BrushStyleGetID(styles, "WH_FDIAGONAL");
    ASSERT_NE(diagonal, 0);
    // If the style were not listed this would stay -1 and the closed box would be drawn in place
    // of the hatch.
    int hatchItem = -1;
    for (int i = 0; i < list->GetCount(); ++i) {
        if (list->GetItemValue(i, nullptr) == diagonal)
            hatchItem = i;
    }
    const QImage hatch = Drawn(*list, hatchItem, 120, 36);
    // Diagonal lines: the middle row crosses several of them between the outline's sides.
    EXPECT_GE(DarkRuns(hatch.copy(10, 0, 100, 36), 18).size(), 3u);
}

// A property tree as the editor makes one: a block whose graphic holds the name of its style.
TableEntryID AddTree(Table* trees, const char* name, const char* style) {
    Graphic* tree = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicFields* fields = GraphicGetFields(tree);
    // The terminating zero is stored too: "Generic Properties" takes 19 bytes, and an empty style
    // name still takes one byte, so the block is never of size 0.
    const auto size = static_cast<uint32_t>(std::strlen(style) + 1);
    fields->data = KDDBNew(size);
    std::memcpy(fields->data, style, size);
    fields->dataSize = size;
    // The returned id is what the tests pass as the current value of the combo.
    return BlocksAddBlock(trees, name, tree);
}

TEST_F(AttributeControlsTest, TheStyleNameComboListsTheTreesOfTheCurrentStyle) {
    QWidget parent;
    auto* names = new CStyleNameControl(&parent);
    Table* trees = Table_("_PropertyTrees_");
    ASSERT_NE(trees, nullptr);
    const TableEntryID walls = AddTree(trees, "Zz Walls", "Generic Properties");
    AddTree(trees, "Zz Doors", "Generic Properties");
    AddTree(trees, "Zz Arrows", "Dimension Properties");
    const TableEntryID bare = AddTree(trees, "Zz Bare", "");
    // The current tree selects the style as well as the row: "Zz Walls" holds "Generic
    // Properties", so the trees that hold the same name are listed with it.
    Fill(*names, trees, static_cast<int32_t>(walls));
    // The names are looked up one by one instead of comparing the whole list, so other trees that
    // the drawing may hold do not disturb the test.
    std::vector<std::string> listed;
    for (int i = 0; i < names->GetCount(); ++i)
        listed.push_back(names->GetLBText(i));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Zz Walls"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Zz Doors"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Zz Arrows"), listed.end()); // another style's
    EXPECT_EQ(names->GetLBText(names->GetCurSel()), "Zz Walls");
    // Without a current tree, or with one whose style name is empty, there is no style to list by,
    // so the combo is empty. The layer combo differs: it keeps its rows and drops the selection.
    for (int32_t nothing : {0, 0xFFFF, static_cast<int32_t>(bare)}) {
        SCOPED_TRACE(nothing);
        Fill(*names, trees, nothing);
        EXPECT_EQ(names->GetCount(), 0);
    }
}

// ---- the colour picker and the colour-space routines ----

TEST(ColourSpace, HueSaturationAndValueOfRgb) {
    // Hue runs up to 1, and pure red is 1 rather than 0, which leaves 0 to the greys. For (1, 0.5,
    // 0) green is halfway from red to yellow, so the hue is 0.5 / 6 = 1/12; for (0.5, 0.25, 0.25)
    // the saturation is (0.5 - 0.25) / 0.5 = 0.5.
    const struct {
        double r, g, b, h, s, v;
    } cases[] = {
        {1, 0, 0, 1.0, 1, 1},         {1, 1, 0, 1.0 / 6, 1, 1},   {0, 1, 0, 1.0 / 3, 1, 1},
        {0, 1, 1, 0.5, 1, 1},         {0, 0, 1, 2.0 / 3, 1, 1},   {1, 0, 1, 5.0 / 6, 1, 1},
        {1, 0.5, 0, 1.0 / 12, 1, 1},  {0, 0, 0, 0, 0, 0},         {0.5, 0.5, 0.5, 0, 0, 0.5},
        {1, 1, 1, 0, 0, 1},           {0.5, 0.25, 0.25, 1.0, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        // The results start outside the valid range, so an output that the routine fails to write
        // cannot match by chance.
        double h = -1, s = -1, v = -1;
        RGB_to_HSV(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.h, 1e-12);
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
}

TEST(ColourSpace, RgbOfHueSaturationAndValue) {
    // Hues 0 and 1 both give red here. Hue 0.25 is 1.5 sixths, halfway from yellow to green, so
    // red has fallen to 0.5. With saturation 0 the hue has no effect and the result is a grey; a
    // value of 0 or less gives black.
    const struct {
        double h, s, v, r, g, b;
    } cases[] = {
        {0.5, 1, 1, 0, 1, 1},     {1.0, 1, 1, 1, 0, 0},     {0.0, 1, 1, 1, 0, 0},
        {0.25, 1, 1, 0.5, 1, 0},  {0.75, 1, 1, 0.5, 0, 1},  {0.25, 0, 0.5, 0.5, 0.5, 0.5},
        {0.7, 0.3, 0, 0, 0, 0},   {0.3, 1, -1, 0, 0, 0},    {0.5, 1, 2, 0, 1, 1}, // v above 1 counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.v);
        double r = -1, g = -1, b = -1;
        HSV_to_RGB(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-12);
        EXPECT_NEAR(g, c.g, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
    }
}

TEST(ColourSpace, ColoursCompareByHueThenValueThenSaturation) {
    // The red part is in the lowest byte, so 0x0000FF is red and 0x7F7FFF a light red. Those two
    // share hue 1 and value 1, and the saturations 1 and 128/255 put pure red last.
    const struct {
        unsigned long a, b;
        int order;
    } cases[] = {
        {0x0000FF, 0x00FF00, 1},    // red (hue 1) after green (1/3)
        {0x00FF00, 0x0000FF, -1},
        {0x000000, 0x808080, -1},   // greys by value
        {0xFFFFFF, 0x808080, 1},
        {0x0000FF, 0x7F7FFF, 1},    // equal hue and value: the more saturated last
        {0x808080, 0x00FFFF, -1},   // a grey (hue 0) before yellow
        {0x00FFFF, 0x00FF00, -1},   // yellow before green
        {0x123456, 0x123456, 0},
        {0xFF000000, 0x000000, 1},  // no colour counts as black: the raw values decide
        {0xFFFFFFFD, 0xFFFFFFFB, 1},
        {0x000000, 0xFFFFFFFF, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        // The result must be exactly -1, 0 or 1, not just of the right sign.
        EXPECT_EQ(CompareHSVforRGBs(c.a, c.b), c.order);
    }
}

TEST_F(AttributeControlsTest, TheColourComboListsColoursInHueOrderThenThePseudoColours) {
    QWidget parent;
    // The table is the test's own and not one of the drawing's, so the expected list can be
    // written out in full and the table has to be disposed of at the end.
    Table* colours = TableNew("_ColourTest_", 8, 0);
    // Given out of order on purpose of the sort. 0xFF000000 is no plain colour and must be left
    // out, so seven entries make six rows.
    const uint32_t values[] = {0x0000FF, 0xFFFFFF, 0x00FF00, 0x000000, 0xFF000000, 0x00FFFF, 0xFF0000};
    const char* names[] = {"Red", "White", "Green", "Black", "Not a colour", "Yellow", "Blue"};
    for (std::size_t i = 0; i < std::size(values); ++i)
        TableEntryNew(colours, names[i], const_cast<uint32_t*>(&values[i]));
    auto* pen = new CColorControl(1, &parent);
    auto* brush = new CColorControl(1, &parent);
    // Changes the pseudo colour at the end from "By Layer" to "By Pen"; both combos are built with
    // the same flag, and the call comes before the first fill.
    brush->SetByPen(1);
    auto* plain = new CColorControl(0, &parent);
    Fill(*pen, colours, 0x00FF00);
    Fill(*brush, colours, static_cast<int32_t>(kColorByPen));
    Fill(*plain, colours, static_cast<int32_t>(kColorByLayer));
    // Black and white have hue 0 and go by value; then come yellow at 1/6, green at 1/3, blue at
    // 2/3 and red at 1. "By Layer" stays last, outside the sort.
    EXPECT_EQ(Labels(*pen),
              (std::vector<std::string>{"Black", "White", "Yellow", "Green", "Blue", "Red", "By Layer"}));
    EXPECT_EQ(pen->GetItemValue(pen->GetCurSel(), nullptr), 0x00FF00u);
    EXPECT_EQ(Labels(*brush).back(), "By Pen");
    EXPECT_EQ(brush->GetItemValue(brush->GetCurSel(), nullptr), kColorByPen);
    EXPECT_EQ(plain->GetCount(), 6);
    EXPECT_EQ(plain->GetCurSel(), -1);
    for (uint32_t nothing : {kColorIndeterminate, kColorNone}) {
        Fill(*pen, colours, static_cast<int32_t>(nothing));
        EXPECT_EQ(pen->GetCurSel(), -1);
    }
    // The swatch is the colour; the closed box of a pseudo colour is a framed label.
    const QImage blue = Drawn(*pen, 4, 60, 14);
    EXPECT_EQ(blue.pixelColor(30, 2), QColor(0, 0, 255).toRgb());
    // This combo has no "By Layer" row and no selection, yet its closed box must show the label:
    // it is drawn from the value of the last fill, not from a row.
    const QImage byLayer = Drawn(*plain, -1, 60, 14);
    int dark = 0;
    for (int y = 0; y < byLayer.height(); ++y)
        dark += static_cast<int>(DarkRuns(byLayer, y).size());
    EXPECT_GT(dark, 4);
    TableDispose(&colours);
}

// ---- unit lists and the font pickers ----

TEST_F(AttributeControlsTest, UnitListsFollowStarsAndReadersKeepTheirOwnPlace) {
    App* app = world->app;
    Table* variables = DrawingGetTable(world->drawing, "_DrawingDefaults_");
    char ini[256] = "";
    AppGetINIFileName(app, ini, sizeof ini);
    // The empty item between the two commas must be skipped, so this list has three entries and
    // not four.
    platform::ProfileWriteString(ini, "UnitListTest", "mm", "1,2,,3");
    // A star sends the reader on to the list of another unit, here from cm to mm.
    platform::ProfileWriteString(ini, "UnitListTest", "cm", "*mm");
    platform::ProfileWriteString(ini, "UnitListTest", "in", "0.5,1");
    // These two refer to each other, so a reader that followed stars without a limit would never
    // return.
    platform::ProfileWriteString(ini, "UnitListTest", "ping", "*pong");
    platform::ProfileWriteString(ini, "UnitListTest", "pong", "*ping");
    platform::ProfileWriteString(ini, "UnitListTest", "empty", "");
    // Sets the unit variable first, since GetFirst takes the unit from it, and then reads to the
    // end. Each item is copied at once, so nothing depends on how long the reader's pointer stays
    // good.
    const auto read = [&](const char* unit) {
        TableSetStringVar(variables, kVarLuPaper3, unit);
        CUnitListReader reader;
        std::vector<std::string> items;
        for (const char* item = reader.GetFirst(app, variables, "UnitListTest", kVarLuPaper3); item != nullptr;
             item = reader.GetNext())
            items.emplace_back(item);
        return items;
    };
    EXPECT_EQ(read("mm"), (std::vector<std::string>{"1 mm", "2 mm", "3 mm"}));
    EXPECT_EQ(read("cm"), (std::vector<std::string>{"1 mm", "2 mm", "3 mm"})); // the final unit's name
    EXPECT_TRUE(read("ping").empty());                                          // a cycle of stars
    EXPECT_TRUE(read("empty").empty());
    // This unit has no entry in the settings at all, which must look the same to the caller as an
    // empty list.
    EXPECT_TRUE(read("furlong").empty());
    CUnitListReader none;
    // Asking for the next item before any GetFirst must give null.
    EXPECT_EQ(none.GetNext(), nullptr);

    // Two readers interleaved, each over its own list.
    TableSetStringVar(variables, kVarLuPaper2, "mm");
    TableSetStringVar(variables, kVarLuPaper3, "in");
    CUnitListReader sizes, widths;
    std::vector<std::string> both;
    // The first items go straight into strings, which a null pointer would not allow; both lists
    // were written above with at least two items.
    both.emplace_back(sizes.GetFirst(app, variables, "UnitListTest", kVarLuPaper2));
    both.emplace_back(widths.GetFirst(app, variables, "UnitListTest", kVarLuPaper3));
    for (int i = 0; i < 2; ++i) {
        // Both pointers are fetched before either is copied, so a text buffer shared by the two
        // readers would show up as a wrong item.
        const char* size = sizes.GetNext();
        const char* width = widths.GetNext();
        both.emplace_back(size != nullptr ? size : "-");
        both.emplace_back(width != nullptr ? width : "-");
    }
    // The inch list has two items and the mm list three, so in the second round sizes still gives
    // "3 mm" while widths has ended and gives "-".
    EXPECT_EQ(both, (std::vector<std::string>{"1 mm", "0.5 in", "2 mm", "1 in", "3 mm", "-"}));
}

TEST_F(AttributeControlsTest, TheStyleComboHoldsTheFourStyleNames) {
    ui::ComboBox styles(nullptr, ui::kCbsDropDownList | ui::kCbsHasStrings);
    // FillFontDropDown goes by the control id of the combo it is given, so the id has to be set
    // before the call.
    ui::SetControlId(&styles, kIdFontStyle);
    // The old row shows that filling replaces what was there and does not add to it.
    styles.AddString("left over");
    EXPECT_EQ(FillFontDropDown(&styles, 0), 0);
    std::vector<std::string> names;
    for (int i = 0; i < styles.GetCount(); ++i)
        names.push_back(styles.GetLBText(i));
    EXPECT_EQ(names, (std::vector<std::string>{"Regular", "Italic", "Bold", "Bold Italic"}));
    // With an id that has no list of its own the combo is still emptied, and the return value is 0
    // as before.
    ui::SetControlId(&styles, 31999);
    EXPECT_EQ(FillFontDropDown(&styles, 0), 0);
    EXPECT_EQ(styles.GetCount(), 0);
}

TEST_F(AttributeControlsTest, TheFacePickerListsTrueTypeFacesAndAddsTheCurrentOne) {
    QWidget parent;
    auto* faces = new CFontFaceControl(&parent);
    // The control is made directly and not through the factory, so the test gives it its id before
    // the update is sent.
    ui::SetControlId(faces, kIdFontFace);
    PropertyControlValue value;
    value.table = DrawingGetTable(world->drawing, "_DrawingDefaults_");
    // No such font is expected to be installed, so the face can get into the list only by being
    // added as the current one.
    value.face = "No Such Face At All";
    value.current = 1;
    faces->SendMessage(kWmPropertyControlUpdate, 0, reinterpret_cast<intptr_t>(&value));
    ASSERT_GE(faces->GetCount(), 1);
    EXPECT_EQ(faces->GetLBText(faces->GetCurSel()), "No Such Face At All");
    // The face name is still set in the value, but the indeterminate mark overrules it: nothing is
    // selected, and the row added by the first update is gone again.
    value.current = 0xFFFF;
    faces->SendMessage(kWmPropertyControlUpdate, 0, reinterpret_cast<intptr_t>(&value));
    EXPECT_EQ(faces->GetCurSel(), -1);
    EXPECT_EQ(faces->FindStringExact(-1, "No Such Face At All"), -1);
}

// The main window of the property bar's host: it logs the commands it gets.
class CommandLog : public ui::FrameWnd {
public:
    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override {
        // Commands are noted and then passed on like other messages, so the window behaves as an
        // ordinary frame. In each pair the first part holds the control id and the notification,
        // the second the sender.
        if (message == ui::kWmCommand)
            commands.emplace_back(wparam, lparam);
        return ui::FrameWnd::WindowProc(message, wparam, lparam);
    }
    std::vector<std::pair<uintptr_t, intptr_t>> commands;
};

TEST_F(AttributeControlsTest, ReturnInTheSizeFieldAppliesTheSize) {
    ui::WinApp program("Zandorin");
    CommandLog main;
    program.SetMainWindow(&main);
    QWidget bar;
    auto* size = new CFontSizeControl(&bar, ui::kCbsDropDown | ui::kCbsHasStrings | ui::kWsVisible);
    bar.show();
    // The test gives the field no control id, yet the command checked below must carry
    // kIdFontSize, so the control has to bring its own.
    size->setFocus();
    QTest::keyClicks(size, QStringLiteral("12"));
    QTest::keyClick(size, Qt::Key_Return);
    // Exactly one command: typing the two digits must not send any, only Return does.
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(ui::LowWord(main.commands[0].first), kIdFontSize);
    EXPECT_EQ(ui::HighWord(main.commands[0].first), ui::kCbnSelEndOk);
    // The sender is compared as a QWidget pointer, because with several base classes the address
    // of the QWidget part can differ from that of the object.
    EXPECT_EQ(main.commands[0].second, reinterpret_cast<intptr_t>(static_cast<QWidget*>(size)));
    // Escape must leave the size unapplied, so the count stays at one.
    QTest::keyClick(size, Qt::Key_Escape);
    EXPECT_EQ(main.commands.size(), 1u);
    // main is declared after program and is destroyed first, so program must let go of it here.
    program.SetMainWindow(nullptr);
}

} // namespace
} // namespace kdprop::test
