// The colours of the selection: common and mixed values, the defaults when nothing is selected, a
// colour set on two selected graphics as one undo step, and on the defaults and `$CECOLOR` alone
// when nothing is selected.
#include "Tools/EngineFixture.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/KddbRecords.h"
#include "kddb/Text.h"
#include "kddb/Variables.h"
#include "Shell/SelectionAttributes.h"

namespace {

// Checks how colours and text styles are read from the selection and written back to it, using
// graphics drawn into the fixture's drawing. A test builds graphics, selects some, makes one
// change and then looks at three places: the graphics themselves, the `_DrawingDefaults_` table
// and the undo history. A change to a selected text puts a new graphic in the place of the old
// one, so results are read from a fresh list of live graphics, not through the pointers made at
// the start.
class SelectionColorTest : public kdwtest::EngineFixture {
protected:
    // Counts the steps by undoing until nothing is left, then redoes them so that the drawing is
    // as before. The redo loop runs to the end, so a step that was already undone before the call
    // would be applied again as well.
    int UndoSteps() {
        int steps = 0;
        while (UndoEngineUndo(drawing_))
            ++steps;
        while (UndoEngineRedo(drawing_)) {
        }
        return steps;
    }
    int32_t CurrentColor() {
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
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), kColorNone);
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), 3);
    GraphicSetPenColor(b, 4);
    // One graphic has 3 and the other 4, so there is no common value to report.
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), kColorMixed);
    EXPECT_EQ(GetSelectionColor(drawing_, 32008), kColorNone); // not a colour control
    EXPECT_EQ(GetSelectionColor(nullptr, kPenColorControl), kColorNone);
}

TEST_F(SelectionColorTest, AColourOnTwoSelectedGraphicsIsOneUndoStep) {
    Graphic* a = AddLine(0, 0, 10, 0);
    Graphic* b = AddLine(0, 5, 10, 5);
    // This line is the control: three graphics must be live afterwards, but only two may have
    // colour 5.
    AddLine(0, 9, 10, 9); // not selected
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    const int32_t before = CurrentColor();
    // Taken after the set-up, so that steps recorded while adding and selecting lines do not
    // count.
    const int steps = UndoSteps();
    SetSelectionColor(drawing_, viewport_, kPenColorControl, 5);
    EXPECT_EQ(UndoSteps(), steps + 1);
    const std::vector<Graphic*> live = LiveGraphics();
    ASSERT_EQ(live.size(), 3u);
    int five = 0;
    for (Graphic* g : live)
        five += GraphicGetPenColor(g) == 5 ? 1 : 0;
    EXPECT_EQ(five, 2);
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), 5);
    // The selection took the colour, so the default for new graphics must stay as it was.
    EXPECT_EQ(CurrentColor(), before);
    // Undone, the old graphics come back.
    ASSERT_TRUE(UndoEngineUndo(drawing_));
    five = 0;
    for (Graphic* g : LiveGraphics())
        five += GraphicGetPenColor(g) == 5 ? 1 : 0;
    EXPECT_EQ(five, 0);
    EXPECT_EQ(LiveGraphics().size(), 3u);
}

// The line exists but is not selected, so it keeps colour 2 while the default becomes 6. A change
// of the defaults adds no undo step.
TEST_F(SelectionColorTest, WithNothingSelectedTheDefaultsAndCeColorChange) {
    Graphic* a = AddLine(0, 0, 10, 0);
    GraphicSetPenColor(a, 2);
    const int steps = UndoSteps();
    SetSelectionColor(drawing_, viewport_, kPenColorControl, 6);
    EXPECT_EQ(CurrentColor(), 6);
    EXPECT_EQ(GraphicGetPenColor(a), 2u);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps);
}

class TextToggleTest : public SelectionColorTest {
protected:
    Graphic* AddText(const char* string) {
        Graphic* graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
        const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
        TextSetVWHAEx(graphic, &origin, 0.0, 2.0, 0.0, string);
        GraphicAdd(root_, graphic);
        return graphic;
    }
    // Reads the texts anew at each call, which also finds a text that has replaced an earlier one.
    std::vector<Graphic*> LiveTexts() {
        std::vector<Graphic*> texts;
        for (Graphic* g : LiveGraphics())
            if (GraphicGetFields(g)->kind == GK_TEXT)
                texts.push_back(g);
        return texts;
    }
};

// The states that appear here are 0 for off, 1 for on, 2 for mixed and 3 for no state at all.
TEST_F(TextToggleTest, StatesOfTheSelection) {
    Graphic* text = AddText("one");
    Graphic* line = AddLine(0, 0, 10, 0);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 3); // nothing selected, no text default
    GraphicSetSelected(text, 1);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 0);
    EXPECT_EQ(GetTextToggleState(drawing_, 38195), 1); // left: both justification bits clear
    GraphicSetTextStyle(text, 0x0002);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 1);
    EXPECT_EQ(GetTextToggleState(drawing_, 38193), 0);
    // A text and a line: mixed.
    GraphicSetSelected(line, 1);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 2);
    GraphicSetSelected(text, 0);
    EXPECT_EQ(GetTextToggleState(drawing_, 38192), 3);
    EXPECT_EQ(GetTextToggleState(drawing_, 38000), 3);
}

struct ToggleCase {
    unsigned command;
    bool on;
    uint16_t style, format;       // before
    uint16_t newStyle, newFormat; // after
};

TEST_F(TextToggleTest, TogglesChangeTheSelectedTextsAsOneStep) {
    // Style toggles touch one bit: switching 38192 off turns 0x0003 into 0x0001. The justification
    // commands replace the low two format bits and keep the rest, so 38197 turns 1 | 4 into 2 | 4,
    // and 38195 turns 2 | 8 into 8.
    const ToggleCase cases[] = {
        {38192, true, 0, 0, 0x0002, 0},      {38192, false, 0x0003, 0, 0x0001, 0},
        {38193, true, 0, 0, 0x0001, 0},      {38194, true, 0x0002, 0, 0x0102, 0},
        {38196, true, 0, 2, 0, 1},           {38196, false, 0, 1, 0, 0},
        {38197, true, 0, 1 | 4, 0, 2 | 4},   {38195, true, 0, 2 | 8, 0, 8},
    };
    for (const ToggleCase& c : cases) {
        // Takes the text of the previous round out of the live graphics, so that exactly one text
        // is found below.
        for (Graphic* g : LiveGraphics())
            GraphicSetNormal(g, 0);
        Graphic* text = AddText("two");
        GraphicSetTextStyle(text, c.style);
        GraphicSetTextFormat(text, c.format);
        GraphicSetSelected(text, 1);
        const int steps = UndoSteps();
        SetTextToggle(drawing_, viewport_, c.command, c.on);
        EXPECT_EQ(UndoSteps(), steps + 1) << c.command;
        const std::vector<Graphic*> texts = LiveTexts();
        ASSERT_EQ(texts.size(), 1u) << c.command;
        // The toggle leaves a different graphic in the drawing, and the selection must pass on to
        // it.
        EXPECT_NE(texts[0], text);
        EXPECT_EQ(GraphicGetTextStyle(texts[0]), c.newStyle) << c.command;
        EXPECT_EQ(GraphicGetTextFormat(texts[0]), c.newFormat) << c.command;
        EXPECT_TRUE(GraphicGetSelected(texts[0]));
    }
}

TEST_F(TextToggleTest, WithoutTextsInTheDefaultsNothingIsWritten) {
    // The two start values differ, so two reads that leave them untouched cannot compare as equal.
    int32_t before = -1;
    TableGetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20667, &before);
    SetTextToggle(drawing_, viewport_, 38192, true);
    int32_t after = -2;
    TableGetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20667, &after);
    EXPECT_EQ(after, before);
}

} // namespace
