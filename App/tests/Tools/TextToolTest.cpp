// The Text tool through the tool manager: a click, typed characters and keys in; one text graphic
// with its line breaks, one undo step captioned "Text" (or "Draw" from the edit bar), the caret, the
// alignment through $EXTERNALJUSTIFY and the dragged height out.
#include "DrawToolsFixture.h"

#include "kddb/AppCallbacks.h"
#include "kddb/Text.h"

namespace kdwtest {
namespace {

constexpr uint16_t kExternalJustify = 20643;

class TextToolTest : public DrawToolsFixture {
protected:
    CTextTool* Tool() { return Current<CTextTool>(); }
    void Chars(const std::string& text) {
        // Going through unsigned char keeps a byte above 127 from being passed on as a negative
        // character.
        for (char c : text)
            Char(static_cast<unsigned char>(c));
    }
    static std::string TextOf(Graphic* text) {
        // A text holds at most 255 characters here, so 300 bytes leave room for the terminator.
        char buffer[300] = {};
        TextGetText(text, buffer, sizeof buffer);
        return buffer;
    }
    // Counts since the host began recording, not since the last check, so the expected numbers
    // grow within a test. The host records arguments as text, which is why the type is compared as
    // a decimal string.
    size_t BeepsOf(unsigned type) {
        size_t count = 0;
        for (const platform::HostCall& call : platform::DefaultHeadlessHost().CallsNamed("Beep"))
            count += !call.args.empty() && call.args[0] == std::to_string(type) ? 1 : 0;
        return count;
    }
};

TEST_F(TextToolTest, TwoLinesTypedAndClickedAreOneTextAndOneStep) {
    Start(32823);
    EXPECT_EQ(Prompt(), "Define start text position");
    Click(20, 20);
    EXPECT_EQ(Prompt(), "Type text, click to finish or use local menu");
    CTextTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsCaretRunning());
    EXPECT_EQ(shell_.timerInterval, 500u);
    Chars("AB");
    // Enter with Shift adds a line break as the pair CR LF. Without Shift it finishes the text.
    Char(13, kKeyShift);
    Char('C');
    EXPECT_EQ(tool->GetText(), "AB\r\nC");
    EXPECT_EQ(tool->GetCaretLines(), 2);
    // The break counts as one caret position although it takes two bytes: A, B, break and C make
    // 4, while the string is 5 long.
    EXPECT_EQ(tool->GetCaretCharacters(), 4);
    EXPECT_EQ(TextOf(tool->GetGraphic()), "AB\r\nC");
    EXPECT_NEAR(TextGetH(tool->GetGraphic(), nullptr), 2 * tool->GetHeight(), 1e-9) << "two lines high";
    EXPECT_TRUE(shell_.editBar.typed.empty()) << "the Text tool took every character";
    // This click ends the text and does not place it: the anchor checked below is still (20, 20).
    Click(70, 70);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    Graphic* text = LiveGraphics()[0];
    EXPECT_EQ(GraphicGetFields(text)->kind, GK_TEXT);
    EXPECT_EQ(TextOf(text), "AB\r\nC");
    const std::vector<Point2> box = VerticesOf(text);
    ASSERT_EQ(box.size(), 6u);
    EXPECT_NEAR(box[0].x, 20, 1e-9) << "the anchor is the insertion point";
    EXPECT_NEAR(box[0].y, 20, 1e-9);
    EXPECT_EQ(UndoCaption(), "Text");
    // The characters typed along the way leave no undo steps of their own.
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(TextToolTest, CommitCaptionsAndEmptyTexts) {
    enum Finish { kClick, kTypedEnter, kEditBarEnterKey, kCtrlF };
    struct Case {
        const char* name;
        Finish finish;
        const char* caption;
    };
    // The way of finishing decides the caption: a click or Enter sent to the tool gives its own
    // name, and the two edit bar actions give the general one.
    const Case cases[] = {
        {"click", kClick, "Text"},
        {"typed Enter", kTypedEnter, "Text"},
        {"Enter in the edit bar", kEditBarEnterKey, "Draw"},
        {"Ctrl+F", kCtrlF, "Draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts of earlier cases stay in the drawing, so the check is one more than before and
        // looks at the last graphic.
        const size_t before = LiveGraphics().size();
        Start(32823);
        Click(20, 20);
        Chars("Room");
        switch (c.finish) {
        case kClick: Click(60, 60); break;
        case kTypedEnter: Char(13); break;
        case kEditBarEnterKey: EditBar(kEditBarEnter); break;
        case kCtrlF: EditBar(kEditBarFinish); break;
        }
        ASSERT_EQ(LiveGraphics().size(), before + 1);
        EXPECT_EQ(TextOf(LiveGraphics().back()), "Room");
        EXPECT_EQ(UndoCaption(), c.caption);
        EXPECT_EQ(Tool()->GetStep(), 0);
        EXPECT_FALSE(Tool()->IsCaretRunning());
    }
    // A click without a typed character places nothing and starts again.
    const size_t before = LiveGraphics().size();
    Click(20, 20);
    Click(30, 30);
    EXPECT_EQ(LiveGraphics().size(), before);
    // The second click ended the empty text, so the tool is back at the insertion point.
    EXPECT_EQ(Tool()->GetStep(), 0);
}

TEST_F(TextToolTest, BackspaceTakesALineBreakBackAsOneCharacter) {
    Start(32823);
    Char('x');
    // Two refusals with different sounds: the exclamation beep means there is no insertion point
    // yet, and the plain beep further down that there is nothing to delete.
    EXPECT_EQ(BeepsOf(platform::kMbIconExclamation), 1u) << "typing before the insertion point";
    Click(20, 20);
    Char(8);
    EXPECT_EQ(BeepsOf(platform::kMbOk), 1u) << "Backspace on an empty text";
    Chars("AB");
    Char(13, kKeyShift);
    CTextTool* tool = Tool();
    EXPECT_EQ(tool->GetCaretLines(), 2);
    // One Backspace removes CR and LF together. Taking just one of them would leave half a break
    // in the text and the caret counts out of step with it.
    Char(8);
    EXPECT_EQ(tool->GetText(), "AB");
    EXPECT_EQ(tool->GetCaretLines(), 1);
    EXPECT_EQ(tool->GetCaretCharacters(), 2);
    Char(8);
    EXPECT_EQ(tool->GetText(), "A");
    EXPECT_EQ(tool->GetCaretCharacters(), 1);
    // A control character is left to the edit bar.
    Char(9);
    // The tab reaches the edit bar and does not enter the text. In the two-line test that buffer
    // stays empty because the tool consumed everything.
    EXPECT_EQ(shell_.editBar.typed, "\t");
    EXPECT_EQ(tool->GetText(), "A");
}

TEST_F(TextToolTest, AFullTextRefusesMoreAndALineBreakNeedsRoomForBoth) {
    Start(32823);
    Type(0, "0.01"); // too small to draw: the long text is only outlined, which keeps this quick
    Click(20, 20);
    // The limit is 255 characters. At 254 a line break would need 256, so it is refused whole,
    // with one beep. The y still fits as the last character, and the z gives the second beep.
    Chars(std::string(254, 'x'));
    Char(13, kKeyShift);
    CTextTool* tool = Tool();
    EXPECT_EQ(tool->GetText().size(), 254u) << "no half line break";
    EXPECT_EQ(BeepsOf(platform::kMbOk), 1u);
    Chars("yz");
    EXPECT_EQ(tool->GetText().size(), 255u);
    EXPECT_EQ(tool->GetText().back(), 'y');
    EXPECT_EQ(BeepsOf(platform::kMbOk), 2u);
}

TEST_F(TextToolTest, TheCaretBlinksWhileTheViewHasTheFocus) {
    Start(32823);
    Click(20, 20);
    Chars("Hi");
    CTextTool* tool = Tool();
    // Ticks are sent by hand, so no real time passes. The first one after typing shows the caret
    // and the next hides it.
    shell_.Tick();
    EXPECT_TRUE(tool->IsCaretShown());
    shell_.Tick();
    EXPECT_FALSE(tool->IsCaretShown());
    // A tick without the focus leaves the hidden caret hidden, where it would otherwise have been
    // shown again. The blinking resumes with the first tick after the focus returns.
    view_.focus = false;
    shell_.Tick();
    EXPECT_FALSE(tool->IsCaretShown());
    view_.focus = true;
    shell_.Tick();
    EXPECT_TRUE(tool->IsCaretShown());
    Char('!');
    EXPECT_FALSE(tool->IsCaretShown()) << "typing erases the caret";
    // A caret timer that cannot be made is reported as out of memory.
    Click(60, 60);
    // Set between two texts: the click before it finished the first one, and the click after it
    // starts another, which needs a new caret timer.
    shell_.timerFails = true;
    Click(20, 20);
    EXPECT_GE(shell_.outOfMemory, 1);
}

TEST_F(TextToolTest, AlignmentIsChosenAndKeptInTheDrawing) {
    // Preset so that the first menu text is known: 0 gives the label (T L).
    SetIntVariable(kExternalJustify, 0);
    Start(32823);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Align (T L)..."}));
    Click(20, 20);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Align (T L)...", "Finish", "Height", "Angle"}));
    // The answer the align dialog will give. The dialog is opened with position 1 although the
    // variable holds 0, and the answer 5 is then stored in both the tool and the variable.
    shell_.alignAnswer = 5;
    Local(37051);
    ASSERT_EQ(shell_.alignDialogPositions, (std::vector<int>{1}));
    EXPECT_EQ(Tool()->GetJustification(), 5);
    EXPECT_EQ(IntVariable(kExternalJustify), 5);
    shell_.alignAnswer = 0; // Cancel changes nothing
    Local(37055);
    EXPECT_EQ(Tool()->GetJustification(), 5);
    Chars("Hall");
    Click(80, 80);
    // A fresh start reads the variable, which is how the choice outlasts the text it was made for.
    Start(32823);
    EXPECT_EQ(Tool()->GetJustification(), 5) << "the next Text tool starts with it";
    EXPECT_EQ(MenuTexts().at(0), "Align (C M)...");
    // Centred on the point: the anchor is the middle of the box.
    Click(50, 50);
    Chars("Hall");
    Graphic* text = Tool()->GetGraphic();
    // Vertices 1 and 3 are opposite corners of the box, so their midpoint is its centre.
    const std::vector<Point2> box = VerticesOf(text);
    EXPECT_NEAR((box[1].x + box[3].x) / 2, 50, 1e-9);
    EXPECT_NEAR((box[1].y + box[3].y) / 2, 50, 1e-9);
}

TEST_F(TextToolTest, ANewExternalJustifyTakesOnlyTheHorizontalPart) {
    SetIntVariable(kExternalJustify, 5);
    Start(32823);
    Click(20, 20);
    Chars("Door");
    // The variable is set first and the tool then told through the notice. The result is neither
    // the old 5 nor the new 8 but 4: one part of the alignment is taken over and the other stays
    // as it was.
    SetIntVariable(kExternalJustify, 8);
    VariableChangeNotice notice{};
    notice.variableId = kExternalJustify;
    Tool()->OnVariableChanged(0, &notice);
    EXPECT_EQ(Tool()->GetJustification(), 4) << "left, and still centred across";
}

TEST_F(TextToolTest, DraggedHeightAndItsLock) {
    Start(32823);
    // A locked angle of 0 makes the text run along the x axis, so the height drag measures the
    // vertical distance from the insertion point: 32 - 20 = 12.
    Type(1, "0");
    EditBar(kEditBarLocked, 1);
    Click(20, 20);
    Chars("AB");
    Local(37038); // Height
    CTextTool* tool = Tool();
    EXPECT_EQ(tool->GetStep(), 1);
    EXPECT_EQ(Prompt(), "Define text height");
    MoveTo(30, 32);
    EXPECT_NEAR(tool->GetHeight(), 12, 1e-9) << "the pointer's distance across the text";
    // Typing ends the drag where the pointer was.
    Char('C');
    // The typed C does two things: it accepts the dragged height and is then added to the text.
    EXPECT_EQ(tool->GetStep(), 3);
    EXPECT_NEAR(tool->GetHeight(), 12, 1e-9);
    EXPECT_EQ(tool->GetText(), "ABC");
    // Cancel during a drag puts the values from before it back.
    Local(37038);
    MoveTo(30, 25);
    EXPECT_NEAR(tool->GetHeight(), 5, 1e-9);
    // During a drag, cancel goes back to typing and restores the height of 12 from before. It does
    // not give up the text, which is still there to be finished below.
    manager_->OnCancel();
    EXPECT_EQ(tool->GetStep(), 3);
    EXPECT_NEAR(tool->GetHeight(), 12, 1e-9);
    EXPECT_EQ(MenuTexts().at(3), "Angle (off)") << "the angle is locked";
    // With the height locked the drag leaves it alone.
    EditBar(kEditBarLocked, 0);
    // Index 2 is the Height entry in the order Align, Finish, Height, Angle.
    tool->OnLocalMenuIndex(2, nullptr);
    // The pointer is 40 above the insertion point, so an unlocked drag would give 40.
    MoveTo(30, 60);
    EXPECT_NEAR(tool->GetHeight(), 12, 1e-9);
    // The first click ends the drag and the second finishes the text.
    Click(30, 60);
    Click(30, 60);
    ASSERT_EQ(LiveGraphics().size(), 1u);
    EXPECT_NEAR(TextGetH(LiveGraphics()[0], nullptr), 12, 1e-6);
}

} // namespace
} // namespace kdwtest
