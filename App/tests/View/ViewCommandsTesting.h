// For the tests of the view's commands: the editor with its start-up drawing (ViewTesting.h) and
// helpers that add graphics of each kind, send commands through the main frame, describe the
// drawing in one line and read the undo caption and the beeps.
#pragma once

#include <string>
#include <vector>

#include "ViewTesting.h"
#include "kdprop/ComboControl.h"
#include "kdprop/GraphicPropertySheet.h"
#include "Tools/Core/Tool.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/Matrix.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"

namespace kdwtest {

// Base of the view command tests. A test adds graphics, calls Settled(), sets the selection, sends
// a command through the frame and then reads the outcome from Describe(), UndoCaption(), Beeps()
// or CurrentTool(). The helpers work on doc, the first drawing, even when a test has opened
// another one.
class ViewCommandsTest : public ViewTest {
protected:
    Drawing* TheDrawing() const { return doc->GetDrawing(); }
    Graphic* Root() const { return doc->GetRootGraphic(); }

    // A circle is a GK_ARC graphic like an arc, so Describe() gives both the same number.
    Graphic* AddCircle(double x, double y, double radius) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        GraphicAdd(Root(), arc);
        ArcSetXYR(arc, x, y, 0, radius);
        return arc;
    }
    Graphic* AddArc(double x, double y, double radius) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        GraphicAdd(Root(), arc);
        // The same radius is given twice, and the range from 0 to 1.5 leaves the curve open, which
        // sets it apart from AddCircle's.
        ArcSetXYRRSERot(arc, x, y, 0, radius, radius, 0, 1.5, 0);
        return arc;
    }
    Graphic* AddText(const char* text, double x = 0, double y = 0) {
        Graphic* graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
        GraphicAdd(Root(), graphic);
        Vertex origin{};
        origin.flags = VF_DEFAULT;
        origin.x = x;
        origin.y = y;
        TextSetVWHAEx(graphic, &origin, 0.0, 2.0, 0.0, text);
        return graphic;
    }
    Graphic* AddGroup(const char* name, double x, double y) {
        Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
        // The lines go into the group and not into the root, so the group counts as one top-level
        // graphic.
        GraphicAdd(group, MakeLine(x, y, x + 5, y));
        GraphicAdd(group, MakeLine(x, y + 1, x + 5, y + 1));
        GraphicAdd(Root(), group);
        // The name is kept as the group's info string, which is what the search by attribute
        // compares.
        GraphicSetInfoString(group, name);
        return group;
    }
    Graphic* AddInsertion(const char* block, double x, double y) {
        Table* blocks = BlocksFromDrawing(TheDrawing());
        TableEntryID id = BlocksFindBlock(blocks, block);
        // An id of 0 means that the block is not there yet. It is then defined once with a short
        // line, and later insertions of the same name share that definition.
        if (id == 0) {
            Graphic* shape = GraphicNewEx(GK_GROUP, nullptr, 0);
            GraphicAdd(shape, MakeLine(0, 0, 1, 1));
            id = BlocksAddBlock(blocks, block, shape);
        }
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        Vertex at{};
        at.flags = VF_DEFAULT;
        at.x = x;
        at.y = y;
        Matrix* placement = MatrixOffset(nullptr, &at);
        InsertSetData(insertion, blocks, id, placement);
        // The matrix made here is released once InsertSetData has been given it.
        MatrixDispose(&placement);
        GraphicAdd(Root(), insertion);
        return insertion;
    }
    // The line is not part of any drawing yet; the caller adds it to a parent.
    static Graphic* MakeLine(double x1, double y1, double x2, double y2) { return kdwtest::NewLine(x1, y1, x2, y2); }
    TableEntryID Layer(const char* name) {
        const TableEntryID id = LayerGetID(TheDrawing(), name);
        // An existing layer is reused, so asking twice for the same name gives the same id.
        return id != 0 ? id : LayerNew(TheDrawing(), name, 1, 0, 0, 0, 0, 0);
    }
    static void Select(const std::vector<Graphic*>& graphics) {
        for (Graphic* g : graphics)
            GraphicSetSelected(g, 1);
    }
    static bool Selected(Graphic* graphic) { return (prGraphicGetFlags(graphic) & GF_SELECTED) != 0; }
    static bool Live(Graphic* graphic) { return (prGraphicGetFlags(graphic) & GF_NORMAL) != 0; }

    std::vector<Graphic*> LiveGraphics() const { return kdwtest::Children(Root()); }
    // The live top-level graphics: kind, "*" when selected, "@x,y" the first vertex's place.
    std::string Describe() const {
        // A selected line followed by a circle reads "11* 2", and a drawing without graphics gives
        // an empty text.
        std::string text;
        for (Graphic* g : LiveGraphics()) {
            if (!text.empty())
                text += ' ';
            text += std::to_string(GraphicGetFields(g)->kind);
            if (Selected(g))
                text += '*';
        }
        return text;
    }
    std::string UndoCaption() const {
        // The buffer starts empty, so the caption is "" when there is nothing to undo.
        char caption[64] = "";
        UndoEngineUndoPrompt(TheDrawing(), caption, sizeof caption);
        return caption;
    }
    void Send(unsigned id) { frame->SendMessage(ui::kWmCommand, ui::MakeWParam(id, 0), 0); }
    bool Enabled(unsigned id) {
        // Asks the command's update handler for its state without running the command.
        ui::CmdUI state(id);
        frame->OnCmdMsg(id, ui::kCnUpdateCommandUI, &state);
        return state.IsEnabled();
    }
    int Checked(unsigned id) {
        ui::CmdUI state(id);
        frame->OnCmdMsg(id, ui::kCnUpdateCommandUI, &state);
        return state.Checked();
    }
    static std::vector<unsigned> Beeps() {
        std::vector<unsigned> beeps;
        // Counts the beeps since the host's calls were last cleared. A beep recorded without an
        // argument counts as 0.
        for (const platform::HostCall& call : platform::DefaultHeadlessHost().CallsNamed("Beep"))
            beeps.push_back(call.args.empty() ? 0u : static_cast<unsigned>(std::stoul(call.args.front())));
        return beeps;
    }
    // Picks the colour on the sheet's Pen page as a user does, with the arrow keys.
    static void ChoosePenColour(CGraphicPropertySheet& sheet, unsigned long colour) {
        ui::PropertyPage* pen = sheet.FindPage(static_cast<uint16_t>(kIdPenPage));
        ASSERT_NE(pen, nullptr);
        sheet.SetActivePage(pen);
        auto* colours = dynamic_cast<CComboControl*>(pen->GetDlgItem(32005));
        ASSERT_NE(colours, nullptr);
        int index = -1;
        // The loop stops at the first entry with the colour; index stays at -1 if there is none.
        for (int i = 0; i < colours->GetCount() && index < 0; ++i)
            index = colours->GetItemValue(i, nullptr) == colour ? i : -1;
        // The entry is reached with one Down key from the entry above it, so it cannot be the
        // first. For entry 3 the box is set to 2 and the key moves it to 3.
        ASSERT_GT(index, 0);
        colours->setFocus();
        colours->setCurrentIndex(index - 1);
        QTest::keyClick(colours, Qt::Key_Down);
        ASSERT_EQ(colours->currentIndex(), index);
    }
    // A clean start: the idle tool runs and the document holds no change.
    void Settled() {
        // The idle call comes first because it starts the idle tool. The flag and the host's
        // recorded calls are cleared after it, so nothing from the start-up counts in a test.
        app->OnIdle(0);
        doc->SetModified(false);
        platform::DefaultHeadlessHost().ClearCalls();
    }
    int CurrentTool() const {
        CTool* tool = app->Tools()->GetCurrentTool();
        // Gives 0 when no tool is running.
        return tool != nullptr ? tool->GetCommandId() : 0;
    }
};

} // namespace kdwtest
