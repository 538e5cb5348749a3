// The property bar in the running editor: the attribute controls of the Property and Text Format
// bars follow the selection and the defaults of the active drawing, and a choice confirmed in one
// changes the selection as one undo step, or the drawing's defaults when nothing is selected.
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include "AppTesting.h"
#include "Document/SelectionAttributes.h"
#include "TestGraphics.h"
#include "Document/KD25Doc.h"
#include "Shell/DockManager.h"
#include "Shell/MainFrame.h"
#include "Shell/PropertyControls.h"
#include "Shell/ToolBar.h"
#include "Tools/Core/DrawingFunctions.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kdprop/ColorControl.h"
#include "kdprop/FontControls.h"
#include "platform/UiIds.h"

namespace {

// ShowBar and BarWidget take these bar ids. The numbers around 32000 that the tests pass to
// Control are ids of single controls on the bars.
constexpr unsigned kPropertyBar = 59436;
constexpr unsigned kTextFormatBar = 59441;
// The low byte of a colour is red and the third byte is blue, so red is 0x0000FF and blue
// 0xFF0000.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

// Each test starts its own application with both bars shown. The pointers below belong to the
// active document and its frame, so a test that closes the document must not use document,
// drawing, root or variables afterwards.
class PropertyBarTest : public kdwtest::AppTest {
protected:
    // Start has to come before the rest, since the frame and the active document are fetched from
    // the running application. A failed ASSERT here makes the test framework skip the test body,
    // so the tests need not check the document again.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        platform::DefaultHeadlessHost().ClearCalls();
        frame = app->MainFrame();
        frame->Docking()->ShowBar(kPropertyBar, true);
        frame->Docking()->ShowBar(kTextFormatBar, true);
        document = app->GetActiveDocument();
        ASSERT_NE(document, nullptr);
        drawing = document->GetDrawing();
        root = document->GetRootGraphic();
        variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    }

    // The list of registered windows is searched anew on each call and the first control with the
    // id wins. The result is null when no window has the id or when the widget that has it is not
    // a CComboControl.
    CComboControl* Control(unsigned id) {
        for (uint32_t handle : app->PropertyControlWindows())
            if (ui::Wnd* wnd = ui::Wnd::FromHandle(handle);
                wnd != nullptr && ui::ControlId(wnd->Widget()) == int(id))
                return dynamic_cast<CComboControl*>(wnd->Widget());
        return nullptr;
    }
    // A line is a GK_GROUP graphic with two vertices, at x 10 and x 60. Tests that need matching
    // defaults therefore ask UseDefaults for a GK_GROUP tree.
    Graphic* AddLine(double y, uint32_t color) {
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 1);
        for (double x : {10.0, 60.0}) {
            Vertex* v = VertexNewEx(x, y, 0);
            GraphicVertexAdd(line, v);
            VertexDispose(&v);
        }
        GraphicSetPenColor(line, color);
        GraphicAdd(root, line);
        return line;
    }
    Graphic* AddText(double y, uint32_t color) {
        Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
        const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 10, y, 0};
        TextSetVWHAEx(text, &origin, 0.0, 2.0, 0.0, "Room");
        GraphicSetPenColor(text, color);
        GraphicAdd(root, text);
        return text;
    }
    // Ask again after every change instead of keeping the result: an edit can put a new graphic in
    // place of the old one, as the text height test shows.
    std::vector<Graphic*> Live() { return kdwtest::Children(root); }
    std::vector<Graphic*> DefaultGraphics() { return kdwtest::Children(DrawingGetDefaultTree(drawing), 0); }
    // The undo steps there are (undone and redone again).
    int UndoSteps() {
        // Undoing to the very start gives the count, and redoing everything brings the drawing
        // back. Steps already undone before the call would be redone too, so call it only when
        // nothing is waiting for redo. Tests compare the result with an earlier count, not with a
        // fixed number.
        int steps = 0;
        while (UndoEngineUndo(drawing))
            ++steps;
        while (UndoEngineRedo(drawing)) {
        }
        return steps;
    }
    // Selects the item whose text begins with the prefix and confirms it, as the control does.
    void Choose(CComboControl* control, const std::string& prefix) {
        // A failed ASSERT leaves only this function; the calling test carries on with its next
        // line.
        ASSERT_NE(control, nullptr);
        const int index = control->FindString(-1, prefix);
        ASSERT_GE(index, 0) << prefix;
        // Setting the selection only changes what the control shows. The notification after it is
        // what makes the application act on the choice.
        control->SetCurSel(index);
        ui::NotifyParent(control, ui::kCbnSelEndOk);
    }
    // Items of the colour and layer lists begin with their value in this form, so Choose can find
    // them by it: kBlue becomes 00FF0000. Eight digits and the terminator fill the nine bytes.
    static std::string Hex(uint32_t value) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", value);
        return digits;
    }
    std::string StringVar(uint16_t id) {
        char text[256] = "";
        TableGetStringVar(variables, id, text, sizeof text);
        return text;
    }
    // Makes the tree of the property style the drawing's default tree.
    void UseDefaults(const char* style, uint8_t kind) {
        Graphic* tree = GetPropertyStyleTree(drawing, style, kind, 0);
        ASSERT_NE(tree, nullptr);
        DrawingInsertDefaultTree(drawing, tree);
    }

    CMainFrame* frame = nullptr;
    CKD25Doc* document = nullptr;
    Drawing* drawing = nullptr;
    Graphic* root = nullptr;
    Table* variables = nullptr;
};

// As the tests use them, 32005 is the colour, 32008 the layer, 32000 the font face and 32001 the
// text size.
constexpr unsigned kBarControls[] = {32015, 32008, 32005, 32004, 32007, 32000, 32001};

TEST_F(PropertyBarTest, TheBarsMakeTheirControlsAndWithoutADrawingAllAreDisabled) {
    ASSERT_EQ(app->PropertyControlWindows().size(), 7u);
    for (unsigned id : kBarControls) {
        CComboControl* control = Control(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->IsDialogCtrl(), 0) << id;
        EXPECT_TRUE(control->isVisible()) << id;
    }
    // A control joins the list when it is set up and leaves it when it goes.
    auto* extra = new CColorControl(1);
    // The new control takes the id of the bar's colour control, so for a while two windows in the
    // list share 32005. That is why the check below compares handles and not ids.
    ASSERT_EQ(extra->Create(CComboControl::kDefaultStyle, QRect(0, 0, 100, 200), frame, 32005), 1);
    extra->SendMessage(kWmInitialUpdate);
    EXPECT_EQ(app->PropertyControlWindows().size(), 8u);
    EXPECT_EQ(app->PropertyControlWindows().back(), extra->Handle());
    delete extra;
    EXPECT_EQ(app->PropertyControlWindows().size(), 7u);
    document->OnCloseDocument();
    ASSERT_EQ(app->GetActiveDocument(), nullptr);
    app->UpdatePropertyControls(0);
    for (unsigned id : kBarControls) {
        CComboControl* control = Control(id);
        EXPECT_FALSE(control->isEnabled()) << id;
        // The value for "nothing to show" depends on the control. For the colour it cannot be 0,
        // which is black and a real choice, so it is 0xFFFFFFFE.
        const uint32_t none = id == 32005 ? 0xFFFFFFFEu : id == 32007 ? 0xFFFEu : 0u;
        EXPECT_EQ(static_cast<uint32_t>(control->CurrentValue()), none) << id;
        EXPECT_EQ(control->GetCurSel(), -1) << id;
    }
}

TEST_F(PropertyBarTest, TheControlsShowTheSelection) {
    const TableEntryID walls = LayerNew(drawing, "WALLS", 1, 0, 0, 0, 0, 0);
    ASSERT_NE(walls, 0);
    Graphic* a = AddLine(10, kRed);
    Graphic* b = AddLine(20, kRed);
    Graphic* text = AddText(30, kRed);
    const TableEntryID zero = LayerGetID(drawing, "0");
    ASSERT_NE(zero, 0);
    GraphicSetLayer(a, zero);
    GraphicSetLayer(text, zero);
    GraphicSetLayer(b, walls);
    struct Case {
        const char* what;
        std::vector<Graphic*> selected;
        uint32_t color, layer;
        // The value 3 stands for a disabled button, which is what a selection without text gives.
        int bold; // the Bold button: 0 released, 1 pressed, 2 indeterminate
    };
    const uint16_t layerOfA = GraphicGetLayer(a);
    // Lines a and b are both red but lie on layers 0 and WALLS, so the colour is shown and the
    // layer is 0xFFFF for mixed. Line a and the text share layer 0, so its id is shown, and Bold
    // is indeterminate because only one of the two is a text.
    const Case cases[] = {
        {"two lines on two layers", {a, b}, kRed, 0xFFFF, 3},
        {"a line and a text of one colour", {a, text}, kRed, layerOfA, 2},
        {"a text alone", {text}, kRed, layerOfA, 0},
    };
    CVORNToolBar* textBar = dynamic_cast<CVORNToolBar*>(frame->Docking()->BarWidget(kTextFormatBar));
    ASSERT_NE(textBar, nullptr);
    for (const Case& c : cases) {
        // Selecting adds to what is already selected, so the graphics of the previous case have to
        // be released first.
        for (Graphic* g : Live())
            GraphicSetSelected(g, 0);
        for (Graphic* g : c.selected)
            GraphicSetSelected(g, 1);
        app->RefreshSelectionUI(0);
        EXPECT_TRUE(Control(32008)->isEnabled()) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(Control(32008)->CurrentValue()), c.layer) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(Control(32005)->CurrentValue()), c.color) << c.what;
        // The toolbar buttons get their state from the idle update, not from the refresh above, so
        // the test runs it by hand.
        frame->OnIdleUpdateCmdUI();
        CToolButton* bold = textBar->Button(textBar->CommandToIndex(38192));
        ASSERT_NE(bold, nullptr);
        // The state is a set of bits and several may be set at once, so the order decides: a
        // button that is both disabled and checked counts as disabled.
        const int shown = (bold->state & kButtonDisabled)        ? 3
                          : (bold->state & kButtonIndeterminate) ? 2
                          : (bold->state & kButtonChecked)       ? 1
                                                                 : 0;
        EXPECT_EQ(shown, c.bold) << c.what;
    }
    // Two lines of different colours: mixed.
    GraphicSetSelected(text, 0);
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    GraphicSetPenColor(b, kBlue);
    app->RefreshSelectionUI(0);
    // Mixed colours give 0xFFFFFFFF, one more than the 0xFFFFFFFE shown without a document. The
    // control stays enabled so that one colour can still be chosen for both lines.
    EXPECT_EQ(static_cast<uint32_t>(Control(32005)->CurrentValue()), 0xFFFFFFFFu);
    EXPECT_TRUE(Control(32005)->isEnabled());
}

TEST_F(PropertyBarTest, ModeOneRefreshesOnlyTheFontSize) {
    Graphic* text = AddText(30, kBlue);
    UseDefaults("Generic Properties", GK_GROUP);
    app->UpdatePropertyControls(0);
    const int32_t colorBefore = Control(32005)->CurrentValue();
    ASSERT_EQ(Control(32001)->CurrentValue(), 0); // a line default has no text height
    // The selection changes without a refresh, so the controls still show the defaults until the
    // next call. The text is blue so that a colour control refreshed too early would give itself
    // away.
    GraphicSetSelected(text, 1);
    app->UpdatePropertyControls(1);
    EXPECT_EQ(Control(32001)->CurrentValue(), 1);
    EXPECT_TRUE(Control(32001)->isEnabled());
    EXPECT_EQ(Control(32005)->CurrentValue(), colorBefore);
    app->UpdatePropertyControls(0);
    EXPECT_EQ(static_cast<uint32_t>(Control(32005)->CurrentValue()), kBlue);
}

TEST_F(PropertyBarTest, APolarGridShowsItsMajorColour) {
    ASSERT_TRUE(TableSetIntVar(variables, 20599, 2));
    ASSERT_TRUE(TableSetIntVar(variables, 20622, 0x00C0FF));
    // This variable gets another colour on purpose: a control that read it instead of 20622 would
    // show 0x808080 and fail the check.
    ASSERT_TRUE(TableSetIntVar(variables, 20609, 0x808080));
    UseDefaults("Generic Properties", GK_GROUP);
    // The page is declared before the controls so that it is destroyed after them. In the other
    // order Qt's parent would try to delete child widgets that live on the stack.
    QWidget page;
    CColorControl major(1);
    ASSERT_EQ(major.Create(CComboControl::kDefaultStyle, QRect(0, 0, 100, 200), &page, 32018), 1);
    EXPECT_EQ(app->UpdatePropertyControl(&major, document), 1);
    EXPECT_EQ(major.CurrentValue(), 0x00C0FF);
    EXPECT_TRUE(major.isEnabled());
    // A dialog's own colour picker shows its list without a document.
    CColorControl picker(1);
    ASSERT_EQ(picker.Create(CComboControl::kDefaultStyle, QRect(0, 0, 100, 200), &page, 32027), 1);
    // Disabled first, so that the enabled state checked below can only come from the update.
    picker.setEnabled(false);
    EXPECT_EQ(app->UpdatePropertyControl(&picker, nullptr), 1);
    EXPECT_TRUE(picker.isEnabled());
    EXPECT_EQ(picker.CurrentValue(), -1);
    EXPECT_GT(picker.GetCount(), 0);
}

TEST_F(PropertyBarTest, AColourChosenForTwoGraphicsIsOneUndoStepAndWithoutSelectionOnlyCeColor) {
    Graphic* a = AddLine(10, kRed);
    Graphic* b = AddLine(20, kRed);
    Graphic* other = AddLine(30, kRed);
    UseDefaults("Generic Properties", GK_GROUP);
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    app->RefreshSelectionUI(0);
    const int steps = UndoSteps();
    Choose(Control(32005), Hex(kBlue));
    EXPECT_EQ(UndoSteps(), steps + 1);
    int blue = 0;
    // The blue graphics are counted among the live ones instead of through a and b, because the
    // change may have replaced those two.
    for (Graphic* g : Live())
        blue += GraphicGetPenColor(g) == kBlue ? 1 : 0;
    EXPECT_EQ(blue, 2);
    EXPECT_EQ(GraphicGetPenColor(other), kRed);
    // Nothing selected: $CECOLOR and the default graphics take the colour, nothing drawn does.
    for (Graphic* g : Live())
        GraphicSetSelected(g, 0);
    app->RefreshSelectionUI(0);
    // Comparing this list of pointers later shows that no drawn graphic was added, removed or
    // replaced.
    const std::vector<Graphic*> before = Live();
    Choose(Control(32005), Hex(kRed));
    int32_t current = 0;
    ASSERT_TRUE(TableGetIntVar(variables, 20671, &current));
    EXPECT_EQ(static_cast<uint32_t>(current), kRed);
    EXPECT_EQ(Live(), before);
    blue = 0;
    for (Graphic* g : Live())
        blue += GraphicGetPenColor(g) == kBlue ? 1 : 0;
    EXPECT_EQ(blue, 2);
    // A choice that only reaches the defaults adds no undo step, so the count is still the one
    // left by the blue change.
    EXPECT_EQ(UndoSteps(), steps + 1);
    for (Graphic* g : DefaultGraphics())
        EXPECT_EQ(GraphicGetPenColor(g), kRed);
}

TEST_F(PropertyBarTest, ALayerChosenWithNothingSelectedGoesToClayerAndTheDefaults) {
    const TableEntryID walls = LayerNew(drawing, "WALLS", 1, 0, 0, 0, 0, 0);
    Graphic* line = AddLine(10, kRed);
    const uint16_t layer = GraphicGetLayer(line);
    UseDefaults("Generic Properties", GK_GROUP);
    app->UpdatePropertyControls(0);
    const int steps = UndoSteps();
    Choose(Control(32008), Hex(walls));
    // The variable holds the layer's name, while the graphics hold its id.
    EXPECT_EQ(StringVar(20669), "WALLS");
    EXPECT_EQ(GraphicGetLayer(line), layer);
    // With no default graphics the loop below would check nothing and still pass.
    ASSERT_FALSE(DefaultGraphics().empty());
    for (Graphic* g : DefaultGraphics())
        EXPECT_EQ(GraphicGetLayer(g), walls);
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(PropertyBarTest, FontFacesWithNothingSelected) {
    UseDefaults("Text Properties", GK_TEXT);
    ASSERT_NE(DrawingGetDefaults(drawing), nullptr);
    ASSERT_NE(GraphicGetStyleTree(DrawingGetDefaults(drawing)), 0);
    const std::string before = StringVar(20668);
    struct Case {
        unsigned id;
        const char* face;
        bool writesTextFont;
    };
    // The order matters. The first face must leave variable 20668 at its old value, and the second
    // overwrites it; the other way round, the comparison with the old value would fail.
    for (const Case& c : {Case{32022, "Liberation Serif", false}, Case{32000, "Liberation Sans", true}}) {
        ASSERT_EQ(document->SetSelectionStyle(c.id, 1, c.face), 1) << c.id;
        char face[128] = "";
        GraphicGetTextFont(DrawingGetDefaults(drawing), face, sizeof face);
        EXPECT_STREQ(face, c.face) << c.id;
        EXPECT_EQ(StringVar(20668), c.writesTextFont ? std::string(c.face) : before) << c.id;
    }
}

TEST_F(PropertyBarTest, IndeterminateAndUnreadableChoicesChangeNothing) {
    Graphic* text = AddText(30, kRed);
    GraphicSetSelected(text, 1);
    app->RefreshSelectionUI(0);
    CComboControl* faces = Control(32000);
    ASSERT_NE(faces, nullptr);
    const std::string face = [&] {
        char name[128] = "";
        GraphicGetTextFont(text, name, sizeof name);
        return std::string(name);
    }();
    const int steps = UndoSteps();
    faces->AddString("Indeterminate");
    Choose(faces, "Indeterminate");
    // A size field that reads as no size.
    auto* sizes = dynamic_cast<CFontSizeControl*>(Control(32001));
    ASSERT_NE(sizes, nullptr);
    // With no item selected, the typed text is all the control has to read a size from.
    sizes->SetCurSel(-1);
    sizes->setEditText("tall");
    ui::NotifyParent(sizes, ui::kCbnSelEndOk);
    EXPECT_EQ(UndoSteps(), steps);
    ASSERT_EQ(Live().size(), 1u);
    // The same pointer means the text was not even replaced by an equal copy.
    EXPECT_EQ(Live().front(), text);
    char now[128] = "";
    GraphicGetTextFont(text, now, sizeof now);
    EXPECT_EQ(std::string(now), face);
    // The controls show the text again.
    EXPECT_EQ(faces->CurrentValue(), 1);
    EXPECT_NE(ui::GetWindowText(faces), "Indeterminate");
    EXPECT_NE(ui::GetWindowText(sizes), "tall");
    // A cancelled choice shows the text's colour again.
    CComboControl* colors = Control(32005);
    // The blue item is selected but never confirmed, so the cancel has to bring the list back to
    // the item for red.
    colors->SetCurSel(colors->FindString(-1, Hex(kBlue)));
    ui::NotifyParent(colors, ui::kCbnSelEndCancel);
    EXPECT_EQ(colors->GetCurSel(), colors->FindString(-1, Hex(kRed)));
}

TEST_F(PropertyBarTest, ATextHeightTypedIntoTheSizeField) {
    Graphic* text = AddText(30, kRed);
    GraphicSetSelected(text, 1);
    app->RefreshSelectionUI(0);
    auto* sizes = dynamic_cast<CFontSizeControl*>(Control(32001));
    ASSERT_NE(sizes, nullptr);
    const int steps = UndoSteps();
    // Typed, and Return.
    QLineEdit* field = sizes->lineEdit();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Without this the 5 would join the height already in the field instead of replacing it.
    field->selectAll();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_EQ(Live().size(), 1u);
    // The new height arrives on a new graphic, so the old pointer is only compared here and not
    // read. The replacement has to be selected again, or the user would lose the selection by
    // typing.
    EXPECT_NE(Live().front(), text);
    EXPECT_NEAR(GraphicGetTextHeight(Live().front()), 5.0, 1e-6);
    EXPECT_TRUE(GraphicGetSelected(Live().front()));
}

// What a user does: two lines selected, the colour picked from the property bar's list with the
// mouse.
TEST_F(PropertyBarTest, TheSelectedLinesTakeTheColourPickedFromTheBar) {
    AddLine(10, kRed);
    AddLine(20, kRed);
    for (Graphic* g : Live())
        GraphicSetSelected(g, 1);
    app->RefreshSelectionUI(0);
    CComboControl* colors = Control(32005);
    ASSERT_NE(colors, nullptr);
    ASSERT_TRUE(colors->isEnabled());
    // The drop button, then the blue item of the list.
    QTest::mouseClick(colors, Qt::LeftButton, {}, QPoint(colors->width() - 6, colors->height() / 2));
    QAbstractItemView* list = colors->view();
    ASSERT_TRUE(list->isVisible());
    // The list takes no release as a choice so soon after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const int blue = colors->FindString(-1, Hex(kBlue));
    ASSERT_GE(blue, 0);
    const QModelIndex item = list->model()->index(blue, 0);
    // An item scrolled out of sight has a rectangle outside the viewport, and the click below
    // would miss it. The click goes to the viewport because visualRect uses its coordinates.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QApplication::processEvents();
    for (Graphic* g : Live()) {
        EXPECT_EQ(GraphicGetPenColor(g), kBlue);
        EXPECT_TRUE(GraphicGetSelected(g));
    }
    EXPECT_EQ(Live().size(), 2u);
    char caption[64] = "";
    UndoEngineUndoPrompt(drawing, caption, sizeof caption);
    EXPECT_STREQ(caption, "Modify");
}

} // namespace
