// The entity property sheet: the pages it holds for each kind of graphic, a plug-in's share, the
// preview pane, OK and the close requests, the General page's style-tree buttons, and the templates
// of the five built-in pages.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>

#include "EngineSupport.h"
#include "SheetFixture.h"
#include "kdprop/ComboControl.h"
#include "kdprop/EntityPages.h"

#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/RegenMethod.h"

#include "platform/Controls.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/UiIds.h"

namespace kdprop::test {
namespace {

using ui::testing::Click;

// These tests look at the property sheet as a whole: which pages a selection brings, how the sheet
// ends, and what each page contains. The selected graphics decide the page list when Sheet() is
// called; a lambda given to runner.ExpectDialog then acts while DoModal runs, and DoModal returns
// OK, Cancel or a code set by a page. The General page is tested over a selection and over a
// default tree, where its buttons end the sheet with codes that can carry a tree's id. The last
// tests compare control positions with the templates and run a separate program for pictures on an
// X display.
class EntitySheetTest : public SheetFixture {};

using Captions = std::vector<std::string>;

// Pages appear in the order in which the graphics first call for them, after General, and each
// page once: a text before a line gives Text, Pen, Brush, the reverse gives Pen, Brush, Text, and
// two arcs share one Pen and one Brush page.
TEST_F(EntitySheetTest, PagesFollowTheKindsOfTheEditedGraphics) {
    const struct {
        const char* what;
        std::function<void(SheetWorld&)> make;
        Captions pages;
    } cases[] = {
        {"a text, then a line",
         [](SheetWorld& w) {
             w.AddText("A", 1.0);
             w.AddLine(0, 0, 1, 1);
         },
         {"General", "Text", "Pen", "Brush"}},
        {"a line, then a text",
         [](SheetWorld& w) {
             w.AddLine(0, 0, 1, 1);
             w.AddText("A", 1.0);
         },
         {"General", "Pen", "Brush", "Text"}},
        {"two arcs",
         [](SheetWorld& w) {
             w.AddCircle(0, 0, 1);
             w.AddCircle(5, 0, 1);
         },
         {"General", "Pen", "Brush"}},
        {"a plain group",
         [](SheetWorld& w) {
             Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
             // The group gets a child of its own so that it is not empty. Unlike the World
             // helpers' graphics, it has to be added to the root and selected by hand.
             GraphicAdd(group, GraphicNewEx(GK_GROUP, nullptr, 0));
             GraphicAdd(w.root, group);
             GraphicSetSelected(group, 1);
         },
         {"General"}},
        {"a block insertion", [](SheetWorld& w) { w.AddInsertion(nullptr); }, {"General", "Block Insertion"}},
        {"a line of a special kind",
         [](SheetWorld& w) { kdprop::SetGraphicFlag(w.AddLine(0, 0, 1, 1), GF_SPECIAL_KIND, true); },
         {"General"}},
        {"an arc of a special kind",
         [](SheetWorld& w) { kdprop::SetGraphicFlag(w.AddCircle(0, 0, 1), GF_SPECIAL_KIND, true); },
         {"General", "Pen", "Brush"}},
        {"nothing selected", [](SheetWorld& w) { w.AddLine(0, 0, 1, 1, 0, false); }, {"General"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old sheet is destroyed before the drawing it edits, and both before the next case
        // builds its graphics.
        sheet.reset();
        world.reset();
        c.make(World());
        Sheet();
        EXPECT_EQ(PageCaptions(), c.pages);
        // No plug-in takes part in these cases, so every result is 0; the custom entities of the
        // next test give 8 each.
        for (int32_t result : results)
            EXPECT_EQ(result, 0);
        EXPECT_EQ(sheet->Title(), "Properties");
        EXPECT_EQ(sheet->LayoutStyle(), 4);
        EXPECT_EQ(sheet->PreviewSize(), QSize(100, 100));
    }
}

// A custom entity: its plug-in is asked for its pages with the sheet; a special kind keeps the
// Pen and Brush pages away.
TEST_F(EntitySheetTest, ACustomEntityAsksItsPlugInForItsPages) {
    // The plug-in is looked for in the program folder, so the folder is pointed at the test
    // binaries before the module is loaded.
    platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/../testbin/");
    platform::Module* plugin = platform::ModuleLoad("KDFAKE32");
    ASSERT_NE(plugin, nullptr) << platform::ModuleLastError();
    auto log = reinterpret_cast<const char* (*)()>(platform::ModuleSymbol(plugin, "FakeRegenLog"));
    auto clear = reinterpret_cast<void (*)()>(platform::ModuleSymbol(plugin, "FakeRegenClearLog"));
    // The entry ties the method name FakeOne to the module KDFAKE32. Without it
    // RegenMethodFromName would have no such name to find and would return 0.
    SheetWorld& w = World({"FakeOne=KDFAKE32.DLL, Fake Entity"});
    const uint16_t method = RegenMethodFromName(w.app, "FakeOne");
    ASSERT_NE(method, 0);
    Graphic* entity = w.AddLine(0, 0, 1, 1);
    // The regeneration method is what turns a plain line into a custom entity here. The second
    // line gets the same method and the special-kind flag as well.
    GraphicGetFields(entity)->regenMethod = method;
    Graphic* dimension = w.AddLine(0, 2, 1, 2);
    GraphicGetFields(dimension)->regenMethod = method;
    kdprop::SetGraphicFlag(dimension, GF_SPECIAL_KIND, true);
    // The log is emptied right before the sheet is built, so it holds just the calls made for the
    // pages and not those from loading or from creating the graphics.
    clear();
    Sheet();
    // The plain custom line brings Pen and Brush. The one of a special kind adds nothing, yet its
    // plug-in is asked too, which gives the second result and the second log entry.
    EXPECT_EQ(PageCaptions(), (Captions{"General", "Pen", "Brush"}));
    EXPECT_EQ(results, (std::vector<int32_t>{8, 8}));
    EXPECT_EQ(std::string(log()), "FakeOne.GetPropPage sheet;FakeOne.GetPropPage sheet;");

    sheet.reset();
    // With the first entity deselected only the special kind is left, which shows that Pen and
    // Brush came from the other one.
    GraphicSetSelected(entity, 0);
    Sheet();
    EXPECT_EQ(PageCaptions(), (Captions{"General"}));
    // The order matters: the graphics use a method that lives in the plug-in, so sheet and drawing
    // are gone before the module is unloaded.
    sheet.reset();
    world.reset();
    platform::ModuleFree(plugin);
    platform::SetProgramFolder("");
}

TEST_F(EntitySheetTest, TheSheetShowsNoApplyButtonAndThePreviewBesideThePages) {
    World().AddLine(0, 0, 10, 5, 0x0000FF);
    CGraphicPropertySheet& s = Sheet();
    runner.ExpectDialog([&](ui::Dialog&) {
        EXPECT_EQ(s.GetDlgItem(static_cast<int>(ui::kIdApplyNow)), nullptr);
        for (unsigned id : {ui::kIdOk, ui::kIdCancel})
            EXPECT_NE(s.GetDlgItem(static_cast<int>(id)), nullptr) << id;
        CGraphicPreview* pane = s.GetPreviewWindow();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(ui::ControlId(pane), kIdPreviewPane);
        EXPECT_EQ(pane->size(), QSize(100, 100));
        // Right of the page, under the buttons, its bottom level with the page's.
        QWidget* page = s.GetActivePage();
        EXPECT_GE(pane->geometry().left(), page->geometry().right());
        EXPECT_GT(pane->geometry().top(), s.GetDlgItem(static_cast<int>(ui::kIdOk))->geometry().bottom());
        EXPECT_NE(s.GetPreviewContainer(), nullptr);
        // The General page has no preview: the pane is the page colour only.
        const QImage general = pane->grab().toImage();
        const QRgb inside = general.pixel(50, 50);
        // Samples every seventh pixel from 10 to 87 in both directions, 144 points, and compares
        // each with the middle. The margin of 10 keeps the pane's border out of it.
        for (int y = 10; y < 90; y += 7) {
            for (int x = 10; x < 90; x += 7)
                ASSERT_EQ(general.pixel(x, y), inside) << x << "," << y;
        }
        // The Pen page draws its rectangle in the line's colour.
        s.SetActivePage(1);
        // Page 1 is the Pen page, since a line gives General, Pen, Brush. Its preview graphic
        // takes the line's colour, 0x0000FF, which is red because the low byte is red.
        auto* pen = dynamic_cast<CGraphicPropertyPage*>(s.GetActivePage());
        ASSERT_NE(pen->PreviewGraphic(), nullptr);
        EXPECT_EQ(GraphicGetPenColor(pen->PreviewGraphic()), 0x0000FFu);
        const QImage drawn = pane->grab().toImage();
        int red = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // The comparison adds 1 for each pixel that is clearly red. The limits leave room
                // for blended pixels at the edges, and more than 100 hits rule out a few stray
                // ones.
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        }
        EXPECT_GT(red, 100);
        Click(s, ui::kIdCancel);
    });
    EXPECT_EQ(s.DoModal(), static_cast<int>(ui::kIdCancel));
}

// A page that asks OK to end the sheet with its own code.
class ClosingPage : public CGraphicPropertyPage {
public:
    // Borrows the template of the Text page, which a selected line does not bring itself, so the
    // id is free in this sheet.
    ClosingPage() : CGraphicPropertyPage(kIdTextPage, 0) {}
    // With refuse at 1 the first call makes no request, returns false and lowers the counter to 0.
    // The second call finds 0, requests 4321 and returns true, leaving -1. The request has to be
    // made before returning, as the sheet acts on it when the page lets go.
    bool OnKillActive() override {
        if (auto* sheet = GetGraphicSheet(); sheet != nullptr && refuse == 0)
            sheet->SetCloseRequest(4321);
        return refuse-- <= 0;
    }
    // How many more times the page refuses to be left; 0 means the next call asks the sheet to
    // close.
    int refuse = 0;
};

TEST_F(EntitySheetTest, ACloseRequestEndsTheSheetWithItsCode) {
    World().AddLine(0, 0, 1, 1);
    CGraphicPropertySheet& s = Sheet();
    auto* closing = new ClosingPage;
    closing->refuse = 1; // the first OK is refused and keeps the sheet
    s.AddPage(closing);
    runner.ExpectDialog([&](ui::Dialog&) {
        s.SetActivePage(closing);
        Click(s, ui::kIdOk);
        // The refused OK must leave no request behind, otherwise the sheet would close although
        // the page held it back.
        EXPECT_EQ(s.CloseRequested(), 0);
        EXPECT_TRUE(s.isVisible());
        Click(s, ui::kIdOk);
    });
    // DoModal returns the page's code in place of the usual OK, and CloseExitCode still gives it
    // afterwards.
    EXPECT_EQ(s.DoModal(), 4321);
    EXPECT_EQ(s.CloseExitCode(), 4321);
}

// ---- the General page ----

TEST_F(EntitySheetTest, GeneralEditsLayerAndAttributeOfTheSelection) {
    Graphic* a = World().AddLine(0, 0, 1, 1);
    Graphic* b = World().AddLine(0, 1, 1, 2);
    Graphic* c = World().AddText("T", 1.0);
    const TableEntryID walls = LayerNew(World().drawing, "WALLS", 1, 0, 0, 0, 0, 3);
    // Three different attributes make the field show <Indeterminate>, while all three graphics
    // share layer "0", so the layer combo starts with a real selection.
    GraphicSetInfoString(a, "first");
    GraphicSetInfoString(b, "second");
    GraphicSetInfoString(c, "third");
    CGraphicPropertySheet& s = Sheet();
    auto* general = dynamic_cast<CGeneralPage*>(s.GetPage(0));
    ASSERT_NE(general, nullptr);
    runner.ExpectDialog([&](ui::Dialog&) {
        // A selection: the style controls are away.
        for (int id : {32015, 102, 103, 104})
            EXPECT_TRUE(general->GetDlgItem(id)->isHidden()) << id;
        EXPECT_EQ(ui::GetWindowText(general->GetDlgItem(101)), "<Indeterminate>");
        auto* layers = dynamic_cast<CComboControl*>(general->GetDlgItem(32008));
        ASSERT_NE(layers, nullptr);
        EXPECT_EQ(layers->GetItemValue(layers->GetCurSel(), nullptr), LayerGetID(World().drawing, "0"));
        // The user picks WALLS.
        char digits[9] = "";
        // The layer combo's items are searched by the layer's id in hexadecimal digits, not by its
        // name. The buffer holds eight digits and the closing zero.
        FormatHex8(walls, digits);
        const int at = layers->FindString(-1, digits);
        ASSERT_GE(at, 0);
        layers->setFocus();
        // SetCurSel stops beside the wanted item and the key does the last step, so the page sees
        // a user's choice. Item 0 is entered from below with Up, any other from above with Down.
        layers->SetCurSel(at == 0 ? 1 : at - 1);
        QTest::keyClick(layers, at == 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(layers->GetCurSel(), at);
        Click(s, ui::kIdOk);
    });
    EXPECT_EQ(s.DoModal(), static_cast<int>(ui::kIdOk));
    // The new layer reaches all three graphics, lines and text alike, although the attribute next
    // to it stayed mixed and was not written.
    for (Graphic* g : {a, b, c})
        EXPECT_EQ(GraphicGetLayer(g), walls);
    char info[32] = "";
    GraphicGetInfoString(a, info, sizeof info);
    EXPECT_STREQ(info, "first"); // the mixed attribute was left alone
    GraphicGetInfoString(c, info, sizeof info);
    EXPECT_STREQ(info, "third");
}

// The defaults of a property style: the style trees of that style, with New and Delete and the
// sheet's end codes for the editor.
class GeneralDefaultsTest : public SheetFixture {
protected:
    // Adds a block to the drawing's property trees under the given name: an empty group whose data
    // names the style the tree belongs to. The returned id is the one the exit codes are later
    // compared with.
    TableEntryID AddTree(const char* name, const char* style = "Generic Properties") {
        Table* trees = DrawingGetTable(World().drawing, "_PropertyTrees_");
        Graphic* tree = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicFields* fields = GraphicGetFields(tree);
        // The closing zero is stored too: "Generic Properties" has 18 characters and takes 19
        // bytes. Readers of the data can then treat it as a plain C string.
        const auto size = static_cast<uint32_t>(std::strlen(style) + 1);
        fields->data = KDDBNew(size);
        std::memcpy(fields->data, style, size);
        fields->dataSize = size;
        return BlocksAddBlock(trees, name, tree);
    }
    // The sheet over the defaults of a tree as the editor opens it: the tree is the drawing's
    // default tree, its children the default graphics, the General page current.
    CGeneralPage& Defaults(const char* name, TableEntryID* id) {
        Drawing* drawing = World().drawing;
        Graphic* root = DrawingNewDefaultTree(drawing, GK_GROUP, 0, 0);
        const char style[] = "Generic Properties";
        GraphicFields* fields = GraphicGetFields(root);
        fields->data = KDDBNew(sizeof style);
        // Here sizeof counts the whole array with its closing zero, which gives the same 19 bytes
        // as in AddTree.
        std::memcpy(fields->data, style, sizeof style);
        fields->dataSize = sizeof style;
        *id = BlocksAddBlock(DrawingGetTable(drawing, "_PropertyTrees_"), name, root);
        // The tree becomes the drawing's default tree before the sheet opens, and the sheet is
        // built over this root instead of a selection. That is what brings out the style combo and
        // its buttons.
        DrawingInsertDefaultTree(drawing, root);
        Sheet(GF_NORMAL, root);
        return *dynamic_cast<CGeneralPage*>(sheet->GetPage(0));
    }
    // The Delete key clears the old name, then the new one is typed key by key, and the page
    // updates its buttons on the way. For an empty text the Delete alone does the work.
    static void TypeStyle(CGeneralPage& page, const std::string& text) {
        auto* combo = dynamic_cast<QComboBox*>(page.GetDlgItem(32015));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(combo->lineEdit(), ui::ToQString(text));
    }
    bool Enabled(CGeneralPage& page, int id) { return page.GetDlgItem(id)->isEnabled(); }
};

TEST_F(GeneralDefaultsTest, TheButtonsFollowTheTypedName) {
    AddTree("Doors");
    // A tree of this name has to exist for the third case below: the name is taken, so New is off,
    // and Delete stays off for it as well, unlike for Doors.
    AddTree("Normal Lines");
    TableEntryID walls = 0;
    CGeneralPage& page = Defaults("Walls", &walls);
    runner.ExpectDialog([&](ui::Dialog&) {
        EXPECT_EQ(page.TreeId(), walls);
        EXPECT_FALSE(page.GetDlgItem(32015)->isHidden());
        EXPECT_EQ(ui::GetWindowText(page.GetDlgItem(32015)), "Walls");
        const struct {
            const char* text;
            bool add, remove;
        } cases[] = {
            {"Doors", false, true}, {"Brand New", true, false}, {"Normal Lines", false, false}, {"", false, false},
        };
        // New is for a name no tree has, Delete for an existing one that may go. The four cases
        // run in one dialog, so each also shows the buttons changing from the state before.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            TypeStyle(page, c.text);
            EXPECT_EQ(Enabled(page, 102), c.add);
            EXPECT_EQ(Enabled(page, 103), c.remove);
        }
        // A name that is no tree's keeps the page, with a beep.
        TypeStyle(page, "Nowhere");
        const int beeps = Beeps();
        // The page is asked directly whether it may be left, as happens on OK or a page change.
        // Unlike an OK, this keeps the dialog open for the second half, where the shown tree's own
        // name is accepted.
        EXPECT_FALSE(page.OnKillActive());
        EXPECT_EQ(Beeps(), beeps + 1);
        TypeStyle(page, "Walls");
        EXPECT_TRUE(page.OnKillActive());
        Click(*sheet, ui::kIdCancel);
    });
    EXPECT_EQ(sheet->DoModal(), static_cast<int>(ui::kIdCancel));
}

TEST_F(GeneralDefaultsTest, NewAndDeleteEndTheSheetWithTheirCodes) {
    const TableEntryID doors = AddTree("Doors");
    TableEntryID walls = 0;
    {
        CGeneralPage& page = Defaults("Walls", &walls);
        runner.ExpectDialog([&](ui::Dialog&) {
            TypeStyle(page, "Windows");
            // The name typed before must belong to no tree, or the button would be disabled. The
            // click alone ends the sheet; no OK follows.
            Click(page, 102);
        });
        EXPECT_EQ(sheet->DoModal(), kExitTreeAdded);
        Table* trees = DrawingGetTable(World().drawing, "_PropertyTrees_");
        const TableEntryID added = BlocksFindBlock(trees, "Windows");
        EXPECT_NE(added, 0);
        // The new block has its own graphic. If it shared that of Walls, editing one style would
        // change the other.
        EXPECT_NE(BlockGetGraphic(trees, added), BlockGetGraphic(trees, walls)); // a copy of the tree
    }
    {
        // Each part opens another sheet in the same drawing, so the trees need different names;
        // Doors from the start of the test is still there.
        CGeneralPage& page = Defaults("Walls 2", &walls);
        runner.ExpectDialog([&](ui::Dialog&) {
            TypeStyle(page, "Doors");
            Click(page, 103);
        });
        // The code carries the tree: its id is added to the base, so an id of 7 would come back as
        // kExitTreeDelete + 7, and a caller subtracts the base to find it.
        EXPECT_EQ(sheet->DoModal(), kExitTreeDelete + static_cast<int>(doors));
    }
    {
        // Leaving the combo for OK with another tree's name: that tree, on the way to OK.
        CGeneralPage& page = Defaults("Walls 3", &walls);
        runner.ExpectDialog([&](ui::Dialog&) {
            // The focus moves as the user's click moves it: the window must be the active one.
            sheet->activateWindow();
            // Focus events are delivered to an active window, and activation may come later than
            // the request. Without the wait the combo might not notice that it is left.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            TypeStyle(page, "Doors");
            // Moving the focus stands for the first half of a click on OK. Leaving the combo with
            // another tree's name already sets the close request, but the sheet stays until OK is
            // clicked.
            sheet->GetDlgItem(static_cast<int>(ui::kIdOk))->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(sheet->CloseRequested(), 1);
            Click(*sheet, ui::kIdOk);
        });
        // The base differs from that of Delete, so a caller can tell from the same tree id whether
        // to remove the tree or to switch to it after OK.
        EXPECT_EQ(sheet->DoModal(), kExitTreeSwitchOk + static_cast<int>(doors));
    }
}

// ---- the templates ----

struct ExpectedControl {
    int id;            // -1: found by its text
    const char* className;
    const char* text;  // null: what the control shows is its content
    int x, y, cx, cy;  // dialog units; cx < 0: not given
};

void CheckTemplate(ui::Dialog& page, const std::vector<ExpectedControl>& controls) {
    std::vector<QWidget*> children = ui::Descendants(&page);
    for (const ExpectedControl& expected : controls) {
        // Message prints a null text as "(null)", so controls without an expected text can be
        // named in the trace too.
        SCOPED_TRACE(testing::Message() << page.TemplateId() << " " << expected.id << " \"" << expected.text << "\"");
        QWidget* found = nullptr;
        for (QWidget* child : children) {
            if (ui::WindowClassName(child) != expected.className)
                continue;
            // Class comes first, then the id. Labels and group boxes without an id of their own
            // are listed with -1 and are found by their caption among the children with a negative
            // id; the first match counts.
            if (expected.id >= 0 ? ui::ControlId(child) == expected.id
                                 : ui::ControlId(child) < 0 && expected.text != nullptr &&
                                       ui::GetWindowText(child) == expected.text) {
                found = child;
                break;
            }
        }
        // A control that is not found ends the check of this page, but only this helper returns,
        // so the remaining pages are still checked.
        ASSERT_NE(found, nullptr);
        if (expected.text != nullptr) {
            EXPECT_EQ(ui::GetWindowText(found), expected.text);
        }
        // Entries with a negative width are checked for presence and caption alone.
        if (expected.cx < 0)
            continue;
        // Templates measure in dialog units, which depend on the page's font, so the page itself
        // converts the expected rectangle to pixels before it is compared.
        const QRect want = page.MapDialogRect(QRect(expected.x, expected.y, expected.cx, expected.cy));
        EXPECT_EQ(found->geometry().topLeft(), want.topLeft());
        EXPECT_EQ(found->width(), want.width());
        // A template gives a combo's height with its list open. The closed box and the dropped
        // part together must make that height, while other controls are compared directly.
        if (dynamic_cast<QComboBox*>(found) != nullptr)
            EXPECT_EQ(found->height() + dynamic_cast<ui::ComboBox*>(found)->DroppedHeight(), want.height());
        else
            EXPECT_EQ(found->height(), want.height());
    }
}

TEST_F(EntitySheetTest, EachPageCarriesItsTemplate) {
    // Three graphics are enough for all five pages: the line brings Pen and Brush, the text its
    // own page and the insertion the last one.
    World().AddLine(0, 0, 1, 1);
    World().AddText("T", 1.0);
    World().AddInsertion(nullptr);
    // General is listed without positions, so this page is checked for its controls and captions
    // only.
    const std::vector<ExpectedControl> general = {
        {101, "EDIT", nullptr, 0, 0, -1, 0},           {32008, "KDComboBox", nullptr, 0, 0, -1, 0},
        {32015, "KDComboBox", nullptr, 0, 0, -1, 0},   {102, "BUTTON", "&New", 0, 0, -1, 0},
        {103, "BUTTON", "&Delete", 0, 0, -1, 0},  {104, "BUTTON", "Style", 0, 0, -1, 0},
        {-1, "STATIC", "Attribute:", 0, 0, -1, 0}, {-1, "STATIC", "Layer:", 0, 0, -1, 0},
    };
    const std::vector<ExpectedControl> pen = {
        {106, "BUTTON", "Pattern", 7, 3, 78, 149},          {112, "STATIC", nullptr, 15, 19, 60, 18},
        {32021, "KDListBox", nullptr, 13, 43, 66, 80},           {110, "BUTTON", "   Alignment", 13, 134, 56, 11},
        {107, "BUTTON", "Color", 96, 3, 110, 38},           {32005, "KDComboBox", nullptr, 101, 20, 100, 13},
        {108, "BUTTON", "", 96, 51, 110, 101},              {102, "STATIC", "Dash Scale:", 101, 61, 47, 9},
        {104, "EDIT", nullptr, 116, 72, 52, 13},                {105, "STATIC", "Width scaling:", 105, 89, 50, 10},
        {109, "COMBOBOX", nullptr, 116, 102, 61, 38},      {101, "STATIC", "Width:", 105, 121, 23, 9},
        {103, "COMBOBOX", nullptr, 116, 136, 61, 75},
    };
    const std::vector<ExpectedControl> brush = {
        {32024, "KDListBox", nullptr, 10, 46, 76, 102},     {32006, "KDComboBox", nullptr, 119, 16, 70, 13},
        {105, "EDIT", nullptr, 131, 60, 57, 13},           {106, "EDIT", nullptr, 0, 0, -1, 0}, // the up-down control takes its right side
        {119, "msctls_updown32", nullptr, 0, 0, -1, 0}, {113, "BUTTON", "  Crossed", 125, 99, 44, 10},
        {108, "BUTTON", "Pattern", 4, 1, 87, 152},     {117, "BUTTON", "Color", 94, 1, 102, 39},
        {101, "BUTTON", "Hatch", 94, 46, 102, 65},     {109, "STATIC", "Scale:", 102, 61, 22, 9},
        {104, "STATIC", "Angle:", 103, 81, 21, 9},     {112, "STATIC", nullptr, 11, 28, 76, 12},
        {118, "STATIC", nullptr, 11, 15, 76, 11},
    };
    const std::vector<ExpectedControl> text = {
        {-1, "STATIC", "Font:", 5, 21, 20, 9},             {32000, "KDComboBox", nullptr, 27, 18, 77, 14},
        {-1, "STATIC", "Height:", 112, 21, 28, 8},         {32001, "KDComboBox", nullptr, 141, 18, 53, 14},
        {-1, "STATIC", "Style:", 5, 51, 22, 9},            {32002, "COMBOBOX", nullptr, 27, 48, 65, 60},
        {-1, "STATIC", "Color:", 100, 51, 27, 10},         {32023, "KDComboBox", nullptr, 122, 48, 72, 14},
        {-1, "BUTTON", "&Effects", 6, 81, 115, 70},        {103, "BUTTON", " Strikethrough", 14, 97, 57, 12},
        {106, "BUTTON", " Underline", 14, 115, 60, 12},    {107, "BUTTON", " Text Box", 14, 133, 60, 12},
        {104, "BUTTON", " Hidden", 78, 97, 37, 12},        {105, "BUTTON", " All Caps", 78, 115, 40, 12},
        {-1, "BUTTON", "&Justification", 126, 81, 68, 70}, {108, "BUTTON", "  Left", 140, 100, 34, 10},
        {109, "BUTTON", "  Center", 140, 116, 37, 10},     {110, "BUTTON", "  Right", 140, 133, 34, 10},
    };
    const std::vector<ExpectedControl> insertion = {
        {104, "EDIT", nullptr, 41, 25, 47, 13},   {105, "EDIT", nullptr, 41, 42, 47, 13},   {106, "EDIT", nullptr, 41, 58, 47, 13},
        {101, "EDIT", nullptr, 40, 101, 47, 13},  {102, "EDIT", nullptr, 40, 118, 47, 13},  {103, "EDIT", nullptr, 40, 134, 47, 13},
        {107, "EDIT", nullptr, 139, 25, 47, 13},  {108, "EDIT", nullptr, 139, 42, 47, 13},  {109, "EDIT", nullptr, 139, 58, 47, 13},
        {-1, "STATIC", "X-Axis", 16, 26, 21, 9}, {-1, "STATIC", "Y", 114, 43, 21, 9}, {-1, "STATIC", "Z", 114, 60, 21, 9},
        {-1, "BUTTON", "Rotation", 10, 11, 82, 64}, {-1, "BUTTON", "Scaling", 9, 87, 82, 64},
        {-1, "BUTTON", "Position", 108, 11, 82, 64},
    };
    CGraphicPropertySheet& s = Sheet();
    // The two arrays below are matched to the pages by index, so the test stops here if the order
    // is a different one.
    ASSERT_EQ(PageCaptions(), (Captions{"General", "Pen", "Brush", "Text", "Block Insertion"}));
    const std::vector<ExpectedControl>* expected[] = {&general, &pen, &brush, &text, &insertion};
    const unsigned ids[] = {kIdGeneralPage, kIdPenPage, kIdBrushPage, kIdTextPage, kIdInsertPage};
    runner.ExpectDialog([&](ui::Dialog&) {
        for (int i = 0; i < 5; ++i) {
            // Each page is made current before its controls are measured.
            s.SetActivePage(i);
            auto* page = dynamic_cast<CGraphicPropertyPage*>(s.GetActivePage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->TemplateId(), ids[i]);
            // All five pages share one template size of 200 by 160 dialog units, again converted
            // with the page's own font.
            EXPECT_EQ(page->TemplateSize(), page->MapDialogRect(QRect(0, 0, 200, 160)).size());
            CheckTemplate(*page, *expected[i]);
        }
        Click(s, ui::kIdCancel);
    });
    EXPECT_EQ(s.DoModal(), static_cast<int>(ui::kIdCancel));
}

// The sheet on a real X display (Xvfb) for a selected line, text and insertion: each page as the
// user sees it, compared with the pictures in testdata/propsheet (README.md there has the command).
TEST(SheetShots, TheSheetOpensOnAnXDisplayAndLooksAsBefore) {
    // The program is required: without it the test fails with a hint on what to install and is not
    // skipped.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfb.isEmpty()) << "xvfb-run is missing: install the Debian packages xvfb and xauth";
    // The pictures go into a temporary folder that is removed when the object goes out of scope,
    // so the test leaves nothing behind.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess shots;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform chosen for the tests themselves would be inherited by the child program and keep
    // it off the X display, so the variable is taken out and Qt picks the platform itself.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The X keyboard library hands strndup buffers without a terminating NUL, which strndup allows
    // and the sanitizer's strict string checks do not.
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // If the option is not set, the replacement changes nothing.
    sanitizer.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    shots.setProcessEnvironment(environment);
    // With -a xvfb-run looks for a free display number, so parallel runs do not collide, and -s
    // hands the screen size and depth to the server. The rest is the screenshot program with its
    // output folder and the pictures to compare with.
    shots.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                       QStringLiteral(KDPROP_SHEET_SHOTS), QStringLiteral("--out"), out.path(),
                       QStringLiteral("--compare"), QStringLiteral(KDW_TESTDATA_DIR "/propsheet")});
    // Waits up to four minutes, since the default of waitForFinished is only 30 seconds.
    ASSERT_TRUE(shots.waitForFinished(240000)) << "the screenshot program did not end";
    EXPECT_EQ(shots.exitStatus(), QProcess::NormalExit);
    // The comparison is done by the program itself: a nonzero code reports a failure, and its
    // error output is put into the test's message.
    EXPECT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().toStdString();
    for (const char* name : {"line-general", "line-pen", "line-brush", "text", "insertion"}) {
        // An image that does not exist or cannot be decoded loads as null. This catches a run that
        // ends with 0 but did not write all five pictures.
        const QImage picture(out.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        EXPECT_FALSE(picture.isNull()) << name;
    }
}

} // namespace
} // namespace kdprop::test
