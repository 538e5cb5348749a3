// The colours of the selection: common and mixed values, the defaults when nothing is selected, a
// colour set on two selected graphics as one undo step, and on the defaults and `$CECOLOR` alone
// when nothing is selected.
#include "Tools/EngineFixture.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "Shell/SelectionAttributes.h"

namespace {

class SelectionColorTest : public kdwtest::EngineFixture {
protected:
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
    EXPECT_EQ(GetSelectionColor(drawing_, kPenColorControl), kColorMixed);
    EXPECT_EQ(GetSelectionColor(drawing_, 32008), kColorNone); // not a colour control
    EXPECT_EQ(GetSelectionColor(nullptr, kPenColorControl), kColorNone);
}

TEST_F(SelectionColorTest, AColourOnTwoSelectedGraphicsIsOneUndoStep) {
    Graphic* a = AddLine(0, 0, 10, 0);
    Graphic* b = AddLine(0, 5, 10, 5);
    AddLine(0, 9, 10, 9); // not selected
    GraphicSetSelected(a, 1);
    GraphicSetSelected(b, 1);
    const int32_t before = CurrentColor();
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
    EXPECT_EQ(CurrentColor(), before);
    // Undone, the old graphics come back.
    ASSERT_TRUE(UndoEngineUndo(drawing_));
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
    EXPECT_EQ(CurrentColor(), 6);
    EXPECT_EQ(GraphicGetPenColor(a), 2u);
    EXPECT_EQ(LiveGraphics().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps);
}

} // namespace
