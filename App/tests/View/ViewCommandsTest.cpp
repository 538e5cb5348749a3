// The drawing view's edit and view commands sent through the main frame: one row per command with
// the drawing before and after, the undo caption and the modified flag; then the cases of single
// commands (clipboard, reselect, regen, grid, named views) and the zoom family's edge cases.
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

#include "ViewCommandsTesting.h"
#include "Document/KD25Doc.h"

namespace kdwtest {
namespace {

// One row drives one run of the test below. An empty caption means that the command records no
// undo step, so the earlier caption must still stand. In the drawing's description 11 stands for a
// line and 2 for a circle, with a star when selected.
struct CommandRow {
    const char* name;
    unsigned id;
    const char* selected;  // which of the three graphics are selected: "100" selects the line
    bool selectTool;       // the Select tool is current (else the idle Single Line tool)
    bool copyFirst;        // the selection is copied to the clipboard first
    const char* after;     // Describe() afterwards
    const char* caption;   // the undo caption afterwards
    bool modified;
};

// A line, a construction line (unlimited, on the construction layer) and a circle.
class ViewCommandTable : public ViewCommandsTest, public ::testing::WithParamInterface<CommandRow> {
protected:
    // The order of creation is the order of the digits in a row's selected field and of the
    // entries in Describe(). The construction line is the middle one.
    void Build() {
        g_[0] = AddLine(10, 10, 60, 10);
        g_[1] = AddLine(10, 30, 60, 30);
        GraphicSetLayer(g_[1], static_cast<uint16_t>(Layer("$CONSTRUCTION")));
        GraphicSetUnlimited(g_[1], 1);
        g_[2] = AddCircle(100, 50, 10);
    }
    // Drops the selection stars, so the comparison around an undo is about which graphics exist
    // and not about which are selected.
    std::string Kinds() const {
        std::string text = Describe();
        std::erase(text, '*');
        return text;
    }
    Graphic* g_[3] = {};
};

TEST_P(ViewCommandTable, ChangesTheDrawingAsOneStep) {
    const CommandRow& row = GetParam();
    Build();
    // Start-up work is settled before the selection is made, so the rows begin from the same
    // state.
    Settled();
    for (int i = 0; i < 3; ++i)
        GraphicSetSelected(g_[i], row.selected[i] == '1' ? 1 : 0);
    if (row.selectTool) {
        // The Select tool is started after the graphics are selected, and the selection has to
        // survive the change of tool: the row "110" expects both lines still starred after Copy.
        Send(35999);
        ASSERT_EQ(CurrentTool(), 35999);
    }
    if (row.copyFirst)
        Send(57634);
    doc->SetModified(false);
    const std::string before = Kinds();
    const std::string captionBefore = UndoCaption();
    Send(row.id);
    EXPECT_EQ(Describe(), row.after);
    // With an empty caption the one from before the command is expected, which proves that no undo
    // step was added.
    EXPECT_EQ(UndoCaption(), *row.caption ? row.caption : captionBefore);
    EXPECT_EQ(doc->IsModified(), row.modified);
    if (*row.caption) {
        // Only commands with a caption made a step that can be undone. For Paste the kinds go from
        // "11 11 2" to "11 11 2 11", and a single undo must bring back "11 11 2".
        ASSERT_EQ(UndoEngineUndo(TheDrawing()), 1);
        EXPECT_EQ(Kinds(), before) << "one undo gives back the drawing";
    }
}

// Paste moves the selection to the new graphics: the line selected before loses its star and the
// copy at the end gets one. Select All leaves the middle line unstarred, although the Copy row
// with "110" shows that a direct call can select it.
const CommandRow kCommandRows[] = {
    {"Cut", 57635, "100", false, false, "11 2", "Cut", true},
    {"Cut with the Select tool", 57635, "101", true, false, "11", "Cut", true},
    {"Copy", 57634, "100", false, false, "11* 11 2", "", false},
    {"Copy with the Select tool", 57634, "110", true, false, "11* 11* 2", "", false},
    {"Paste", 57637, "100", false, true, "11 11 2 11*", "Paste", true},
    {"Paste with the Select tool", 57637, "001", true, true, "11 11 2 2*", "Paste", true},
    {"Clear All", 57633, "000", false, false, "", "Clear All", true},
    {"Delete all Constructions", 38190, "000", false, false, "11 2", "Delete all Constructions", true},
    {"Select All (construction lines are not selectable)", 57642, "000", false, false, "11* 11 2*", "", false},
    {"Select All with the Select tool", 57642, "100", true, false, "11* 11 2*", "", false},
    {"Redraw", 38054, "100", false, false, "11* 11 2", "", false},
};

// The row's name becomes part of the test's name, and googletest demands that these differ, so a
// new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Commands, ViewCommandTable, ::testing::ValuesIn(kCommandRows),
                         [](const ::testing::TestParamInfo<CommandRow>& info) { return CaseName(info.param.name); });

TEST_F(ViewCommandsTest, CopyLeavesTheModifiedFlagAsItWas) {
    Graphic* line = AddLine(10, 10, 60, 10);
    Settled();
    GraphicSetSelected(line, 1);
    for (const bool modified : {false, true}) {
        doc->SetModified(modified);
        // The document and the drawing each hold a modified flag. Both are set to the same value
        // before Copy and both are read afterwards, so a change to either one shows.
        DrawingGetFields(TheDrawing())->modified = modified ? 1 : 0;
        Send(57634);
        EXPECT_EQ(doc->IsModified(), modified);
        EXPECT_EQ(DrawingGetFields(TheDrawing())->modified != 0, modified);
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->formats().isEmpty());
    EXPECT_TRUE(Enabled(57637));
    // Nothing selected: nothing is copied, the clipboard keeps what it holds.
    GraphicSetSelected(line, 0);
    // The marker text replaces the copied graphics. If Copy with an empty selection wrote
    // anything, "kept" would be gone.
    QGuiApplication::clipboard()->setText("kept");
    Send(57634);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(ViewCommandsTest, PastedGraphicsGoToTheMiddleOfTheViewAndIntoAnotherDrawing) {
    Graphic* line = AddLine(10, 10, 30, 10);
    Settled();
    GraphicSetSelected(line, 1);
    Send(57634);
    Send(57637);
    std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 2u);
    const Window window = World();
    // The pasted line comes after the original in the list, so live[1] is the copy. The original
    // has its middle at (20, 10) and a width of 30 - 10 = 20. The copy must keep the width but
    // take the middle of the window.
    const Extents* box = GraphicGetExtentsSel(live[1], 0);
    EXPECT_NEAR((box->x1 + box->x2) / 2, window.cx(), 1e-6);
    EXPECT_NEAR((box->y1 + box->y2) / 2, window.cy(), 1e-6);
    EXPECT_NEAR(box->x2 - box->x1, 20, 1e-6);
    EXPECT_EQ(CurrentTool(), 35999) << "the pasted graphics are selected with the Select tool";

    // A second drawing takes the same data in its own tables.
    CKD25Doc* other = app->NewDrawing(0);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, doc);
    Settle();
    // Commands sent to the frame reach the active view, so the test makes sure that this is the
    // new drawing's view before it pastes.
    auto* otherView = dynamic_cast<CKD25View*>(app->GetActiveView());
    ASSERT_NE(otherView, nullptr);
    ASSERT_EQ(otherView->GetKdDocument(), other);
    Send(57637);
    EXPECT_EQ(GraphicCount(other->GetRootGraphic(), 0, GF_NORMAL | GF_SELECTED), 1u);
    // LiveGraphics reads through doc, which still points to the first drawing, so 2 is the
    // original line and its first copy.
    EXPECT_EQ(LiveGraphics().size(), 2u) << "the first drawing is left alone";
}

// Plain text becomes one selected text graphic, made as a single undo step. With the clipboard
// cleared, Paste has nothing to take and is disabled.
TEST_F(ViewCommandsTest, TextOnTheClipboardIsPastedAsAText) {
    Settled();
    QGuiApplication::clipboard()->setText("Stair");
    ASSERT_TRUE(Enabled(57637));
    Send(57637);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(GraphicGetFields(live[0])->kind, GK_TEXT);
    EXPECT_TRUE(Selected(live[0]));
    EXPECT_EQ(UndoCaption(), "Paste");
    UndoEngineUndo(TheDrawing());
    EXPECT_TRUE(LiveGraphics().empty());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(57637));
}

TEST_F(ViewCommandsTest, ClearAllRefusesAReadOnlyGraphic) {
    Graphic* line = AddLine(10, 10, 60, 10);
    AddCircle(100, 50, 10);
    // The flag is added to those already set, so the line stays a normal graphic of the drawing.
    prGraphicSetFlags(line, prGraphicGetFlags(line) | GF_LOCKED);
    Settled();
    Send(57633);
    // One locked graphic stops the whole command: the circle, which is not locked, stays as well.
    // The user gets one message and a beep, and no undo step is left behind.
    EXPECT_EQ(LiveGraphics().size(), 2u);
    EXPECT_EQ(MessageTexts().size(), 1u);
    EXPECT_FALSE(Beeps().empty());
    EXPECT_EQ(UndoCaption(), "");
}

TEST_F(ViewCommandsTest, DeleteAllConstructionsWithoutTheLayerDeletesNothing) {
    AddLine(10, 10, 60, 10);
    // The start-up drawing may already have the layer, so it is looked up and removed if found.
    // The Layer() helper would not do here, since it creates a missing layer.
    if (const TableEntryID construction = LayerGetID(TheDrawing(), "$CONSTRUCTION"))
        LayerDispose(TheDrawing(), construction);
    ASSERT_EQ(LayerGetID(TheDrawing(), "$CONSTRUCTION"), 0);
    Settled();
    app->Tools()->StopAllTools(); // the command is enabled only by the tools' test of the drawing
    Send(38190);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(UndoCaption(), "");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ViewCommandsTest, ReselectSelectsTheGraphicsOfTheLastStep) {
    Graphic* a = AddLine(10, 10, 60, 10);
    Graphic* b = AddLine(10, 30, 60, 30);
    Settled();
    // The undo record is made by hand and holds only the first line. Start, add and end must come
    // in this order for the line to belong to the step that Reselect goes by.
    UndoEngineStartRecord(TheDrawing(), "Line");
    UndoEngineAddGraphic(TheDrawing(), a);
    UndoEngineEndRecord(TheDrawing());
    // Selecting the other line shows that Reselect replaces the selection: b is dropped and a is
    // taken.
    GraphicSetSelected(b, 1);
    Send(38007);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b));
    EXPECT_EQ(CurrentTool(), 35999);
}

TEST_F(ViewCommandsTest, RegenTellsTheFootprintAndRegeneratesEveryGraphic) {
    AddLine(10, 10, 60, 10);
    AddCircle(100, 50, 10);
    Settled();
    char expected[64];
    // The expected text is built from the root's size before the command is sent. The cast makes
    // the value fit %ld whatever type GraphicSize returns.
    std::snprintf(expected, sizeof expected, "Drawing footprint %ld\n", static_cast<long>(GraphicSize(Root())));
    Send(38110);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], expected);
}

TEST_F(ViewCommandsTest, GridTogglesWithItsCheck) {
    Settled();
    // The starting state is read and not assumed, and 1 - shown gives the opposite: 0 becomes 1
    // and 1 becomes 0.
    const int shown = doc->GetGrid()->shown;
    EXPECT_EQ(Checked(38126), shown);
    Send(38126);
    EXPECT_EQ(doc->GetGrid()->shown, 1 - shown);
    EXPECT_EQ(Checked(38126), 1 - shown);
    // -1 is neither of the two grid states, so a variable that was not filled in would fail the
    // comparison.
    int32_t variable = -1;
    EXPECT_TRUE(doc->GetIntVar(var::kGrids, &variable));
    EXPECT_EQ(variable, 1 - shown);
    Send(38126);
    EXPECT_EQ(doc->GetGrid()->shown, shown);
}

TEST_F(ViewCommandsTest, CommandsServedElsewhereDoNothingAndPrintIsEnabled) {
    AddLine(10, 10, 60, 10);
    Settled();
    for (unsigned id : {38052u, 32797u, 38062u, 38127u}) {
        Send(id);
        EXPECT_EQ(LiveGraphics().size(), 1u) << id;
        EXPECT_TRUE(MessageTexts().empty()) << id;
    }
    EXPECT_TRUE(Enabled(57607));
    EXPECT_TRUE(Enabled(57605));
    // The last three ids open the type, layer and attribute selection dialogs.
    for (unsigned id : {38163u, 38173u, 38180u, 38182u})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ViewCommandsTest, TheHiddenSetupCommandWarnsThenRunsTheWizard) {
    Settled();
    CKD25Doc* ranOn = nullptr;
    CKD25Doc::SetSetupWizardRunner([&](CKD25Doc& document) { ranOn = &document; });
    Send(38200);
    // The runner belongs to the class and its lambda refers to a local variable, so it is taken
    // out before the test ends. Left in place it would refer to a variable that no longer exists.
    CKD25Doc::SetSetupWizardRunner(nullptr);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(MessageTexts()[0], "UNDER CONSTRUCTION, HELMET REQUIRED :-)");
    EXPECT_EQ(ranOn, doc);
}

TEST_F(ViewCommandsTest, SelectGraphicSelectsAloneOrAdds) {
    Graphic* a = AddLine(10, 10, 60, 10);
    Graphic* b = AddLine(10, 30, 60, 30);
    Settled();
    GraphicSetSelected(a, 1);
    // With true, b joins the selected a. With false, a is selected alone and b is dropped, even
    // though a was selected already.
    view->SelectGraphic(b, true);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b));
    view->SelectGraphic(a, false);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b));
}

TEST_F(ViewCommandsTest, ANamedViewSetsTheWindowAndAMissingOneDoesNothing) {
    Settled();
    Extents box{};
    box.x1 = 40;
    box.y1 = 40;
    box.x2 = 60;
    box.y2 = 50;
    const TableEntryID id = doc->NewView("Detail", &box);
    ASSERT_NE(id, 0);
    view->GoToNamedView(id);
    const Window shown = World();
    // The window may be larger than the 20 by 10 box, since its shape differs, but it must hold
    // the whole box. A width below 40, twice the box's, shows that the view really went to it.
    EXPECT_TRUE(shown.x1 <= 40 && shown.x2 >= 60 && shown.y1 <= 40 && shown.y2 >= 50);
    EXPECT_LT(shown.x2 - shown.x1, 40);
    // An id well past the new view's stands for a view that does not exist, and the window must
    // stay as it was.
    view->GoToNamedView(static_cast<TableEntryID>(id + 50));
    const Window same = World();
    EXPECT_DOUBLE_EQ(same.x1, shown.x1);
    EXPECT_DOUBLE_EQ(same.x2, shown.x2);
}

// ---- zoom ----

class ZoomCommandsTest : public ViewCommandsTest {
protected:
    // The factor is kept as text in the application's system table, so values that are no number
    // can be tried as well.
    void SetZoomFactor(const char* text) { TableSetStringVar(app->GetSystemTable(), 20742, text); }
};

TEST_F(ZoomCommandsTest, ZoomInAndOutScaleTheWindowAboutItsCentreByTheZoomFactor) {
    Settled();
    const struct {
        const char* factor;
        double expected;
    } cases[] = {{"2", 2.0}, {"4", 4.0}, {"not a number", 2.0}, {"0", 2.0}, {"-3", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        SetZoomFactor(c.factor);
        const Window before = World();
        Send(38108);
        const Window in = World();
        // Zooming in divides the width by the factor, so multiplying it again must give the old
        // width: with "4" the window is a quarter as wide. The tolerance scales with the window's
        // width.
        EXPECT_NEAR((in.x2 - in.x1) * c.expected, before.x2 - before.x1, 1e-6 * (before.x2 - before.x1));
        // The centre is the world point of the client area's middle pixel.
        EXPECT_NEAR(in.cx(), before.cx(), (before.x2 - before.x1) / view->ClientRect().width());
        EXPECT_NEAR(in.cy(), before.cy(), (before.y2 - before.y1) / view->ClientRect().height());
        // Zooming out by the same factor restores the width, so the next row starts from the same
        // scale.
        Send(38109);
        const Window out = World();
        EXPECT_NEAR(out.x2 - out.x1, before.x2 - before.x1, 1e-6 * (before.x2 - before.x1));
    }
}

TEST_F(ZoomCommandsTest, RepeatedZoomsStopWithABeepAtTheLimits) {
    Settled();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(view->GetPaperWorldRect(&x1, &y1, &x2, &y2));
    const double paper = x2 - x1;
    for (const unsigned id : {38109u, 38108u}) {
        SCOPED_TRACE(id);
        // Each direction starts from the view of the paper, so the second is not affected by the
        // limit the first one reached.
        Send(38059);
        platform::DefaultHeadlessHost().ClearCalls();
        int steps = 0;
        // The bound of 200 ends the loop if no beep comes. With a factor of 2, about 19 steps
        // already pass 500000 times the starting width, as 2 to the 19th is 524288.
        while (Beeps().empty() && steps < 200) {
            Send(id);
            ++steps;
        }
        ASSERT_EQ(Beeps().size(), 1u) << "a beep ends the zooming";
        const Window last = World();
        // One more step beyond the beep must leave the width alone, so the limit is a stop and not
        // just a warning.
        Send(id);
        EXPECT_DOUBLE_EQ(World().x2 - World().x1, last.x2 - last.x1) << "the view stays";
        const double width = last.x2 - last.x1;
        if (id == 38109) {
            EXPECT_LE(width, paper * 500000);
        } else {
            // The lower bound works out as 0.000005 of the paper's width, half of 0.00001.
            EXPECT_GE(width, paper * 0.00001 * 0.5);
        }
    }
}

TEST_F(ZoomCommandsTest, ZoomInAboutTheCursorCentresThePointAndMovesThePointerThere) {
    Settled();
    const QRect client = view->ClientRect();
    // The point lies away from the middle, so centring on it is a visible move: in a client area
    // of 800 by 600 it is (200, 200), while the middle is (400, 300).
    const QPoint at(client.width() / 4, client.height() / 3);
    double wx = 0, wy = 0;
    view->WindowToWorld(at.x(), at.y(), &wx, &wy);
    QCursor::setPos(view->mapToGlobal(at));
    // Some platforms ignore setPos. The command goes by the pointer's place, so without a moved
    // pointer there is nothing to test.
    if (view->mapFromGlobal(QCursor::pos()) != at)
        GTEST_SKIP() << "this platform does not move the pointer";
    Send(38106);
    const Window in = World();
    EXPECT_NEAR(in.cx(), wx, 1e-6 * (in.x2 - in.x1));
    EXPECT_NEAR(in.cy(), wy, 1e-6 * (in.y2 - in.y1));
    const QPoint pointer = view->mapFromGlobal(QCursor::pos());
    // The middle is a whole number of pixels, so rounding may put the pointer one off.
    EXPECT_LE(std::abs(pointer.x() - client.width() / 2), 1);
    EXPECT_LE(std::abs(pointer.y() - client.height() / 2), 1);
}

TEST_F(ZoomCommandsTest, PrintedSizeShowsRealLengthsAndExtentsOfNothingShowsThePaper) {
    Settled();
    // Zooming in first gives the next command a scale to change.
    Send(38108);
    Send(38058);
    EXPECT_NEAR(view->GetZoom(1), 1.0, 1e-6);
    EXPECT_NEAR(view->GetZoom(2), 1.0, 1e-6);
    Send(38059);
    const Window paper = World();
    // The window is moved off the paper view again. Otherwise the extents command could do nothing
    // and still pass.
    Send(38108);
    Send(38057);
    const Window extents = World();
    EXPECT_DOUBLE_EQ(extents.x1, paper.x1);
    EXPECT_DOUBLE_EQ(extents.x2, paper.x2);
}

} // namespace
} // namespace kdwtest
