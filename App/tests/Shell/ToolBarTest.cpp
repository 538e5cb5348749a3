// The tool bars: the built-in layout, row, column and wrapped sizes, image names, toggles and radio
// groups, the command update, and the fly-out menu with the tool it leaves in the fly-out button.
#include <QTest>

#include <memory>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"
#include "Resources/Resources.h"
#include "Shell/ToolBar.h"

namespace {

// The owner of the bars: the commands it was sent, and update handlers that check commands.
class OwnerWindow : public QWidget, public ui::Wnd {
public:
    // QWidget is listed first among the bases, so it is already constructed when ui::Wnd receives
    // this pointer.
    OwnerWindow() : ui::Wnd(this) {}
    // The whole parameter is kept, not just its low word, so a notification code in the upper half
    // would make the comparisons with plain command ids fail. Returning true reports the command
    // as handled.
    bool OnCommand(uintptr_t wparam, intptr_t) override {
        commands.push_back(static_cast<unsigned>(wparam));
        return true;
    }
    // An update request is answered from the two id lists, and an id in neither list returns
    // false, meaning no handler. A probe asks only whether the command has a handler, and this is
    // how a test gets a button disabled.
    bool OnCmdMsg(unsigned id, int code, ui::CmdUI* cmdUi) override {
        if (code == ui::kCnUpdateCommandUI && cmdUi != nullptr) {
            bool handled = false;
            // The comma joins both actions under the one if, so handled becomes true only for an
            // id that was found.
            for (unsigned checkedId : checkedIds)
                if (checkedId == id)
                    cmdUi->SetCheck(1), handled = true;
            // The check on handled lets checkedIds win. In the update test 32800 stands in both
            // lists and must stay checked.
            for (unsigned other : handledIds)
                if (other == id && !handled)
                    cmdUi->SetCheck(0), handled = true;
            return handled;
        }
        return code == ui::kCnCommandProbe && id != disabledId;
    }
    std::vector<unsigned> commands;
    std::vector<unsigned> checkedIds;
    std::vector<unsigned> handledIds;
    // With the default 0, a probe succeeds for each nonzero command id.
    unsigned disabledId = 0;
};

// The name must match exactly, including case. The result points into the records behind
// ToolBarLayout(), so these must outlive the call.
const kdw::ToolBarRecord* FindLayout(const char* name) {
    for (const kdw::ToolBarRecord& bar : kdw::ToolBarLayout())
        if (std::string(bar.name) == name)
            return &bar;
    return nullptr;
}

class ToolBarTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        owner = std::make_unique<OwnerWindow>();
        owner->resize(900, 400);
    }
    // The menu runner is static and the fly-out test's lambda captures a local vector by
    // reference, so it must be dropped before another test can call it. The owner goes before the
    // base fixture shuts down.
    void TearDown() override {
        CVORNToolBar::SetFlyOutMenuRunner(nullptr);
        owner.reset();
        ui::testing::WindowTest::TearDown();
    }
    // The name must be one from the built-in layout, because the record is read right after the
    // check.
    CVORNToolBar* Make(const char* name) {
        const kdw::ToolBarRecord* layout = FindLayout(name);
        EXPECT_NE(layout, nullptr) << name;
        auto* bar = new CVORNToolBar();
        // The window id is 59424 plus the record's index, so Standard with index 10 becomes 59434.
        EXPECT_TRUE(bar->Create(owner.get(), 0x40002818, 59424u + static_cast<unsigned>(layout->index)));
        bar->SetOwner(owner.get());
        EXPECT_TRUE(bar->SetButtons(layout->buttons));
        bar->SetAlignment(0x2000);
        bar->show();
        return bar;
    }
    std::unique_ptr<OwnerWindow> owner;
};

TEST(ToolBarLayout, SixteenBarsWithTheirButtons) {
    const auto bars = kdw::ToolBarLayout();
    ASSERT_EQ(bars.size(), 16u);
    struct Case {
        const char* name;
        int id;
        size_t buttons;
    };
    // The ids run from 59426 to 59443 but skip 59440 and 59442, so a bar's index is a stored
    // number and not its position in the list.
    const Case cases[] = {
        {"Standard", 59434, 17}, {"View", 59435, 8},   {"Point", 59427, 5},          {"Property", 59436, 9},
        {"Snap", 59437, 18},     {"Line", 59428, 10},  {"Double Line", 59429, 4},    {"Curve", 59432, 3},
        {"Circle/Ellipse", 59430, 7}, {"Arc", 59431, 7}, {"Dimension", 59433, 7},     {"Entity Format", 59439, 12},
        {"Copy", 59443, 8},      {"Text Format", 59441, 11}, {"Insert Entity", 59426, 14}, {"Modify", 59438, 12},
    };
    for (const Case& c : cases) {
        const kdw::ToolBarRecord* bar = FindLayout(c.name);
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(59424 + bar->index, c.id) << c.name;
        EXPECT_EQ(bar->side, 0) << c.name;
        EXPECT_EQ(bar->buttons.size(), c.buttons) << c.name;
    }
    const kdw::ToolBarRecord* insert = FindLayout("Insert Entity");
    EXPECT_EQ(insert->buttons[3].command, 32798);
    EXPECT_EQ(insert->buttons[3].type, 0x50); // fly-out and toggle
    EXPECT_EQ(insert->buttons[3].value, 4);   // the Line bar, 59428
    EXPECT_EQ(FindLayout("Modify")->buttons[0].type, 0);
    EXPECT_EQ(FindLayout("Modify")->buttons[1].type, 0x10);
    // Type 2 is the kind that ButtonRecordsResolveTheirPictures expects to become a
    // CControlToolButton, with the same value 32015.
    EXPECT_EQ(FindLayout("Property")->buttons[0].type, 2);
    EXPECT_EQ(FindLayout("Property")->buttons[0].value, 32015);
}

// The lookup ignores case and gives 0 for an unknown or empty name, so 0 has to mean "no picture".
// Where several images share a name, the lowest match counts.
TEST(ToolBarLayout, ImageNamesGiveImageNumbers) {
    EXPECT_EQ(kdw::FindImageName("Line"), 85);
    EXPECT_EQ(kdw::FindImageName("line"), 85);
    EXPECT_EQ(kdw::FindImageName("AlignBottom"), 1);
    EXPECT_EQ(kdw::FindImageName("ViewRulers"), 166);
    EXPECT_EQ(kdw::FindImageName("X"), 65); // the first of the placeholders
    EXPECT_EQ(kdw::FindImageName("NoSuchPicture"), 0);
    EXPECT_EQ(kdw::FindImageName(""), 0);
    EXPECT_EQ(kdw::ImageName(85), "Line");
}

TEST_F(ToolBarTest, ButtonRecordsResolveTheirPictures) {
    CVORNToolBar bar;
    // The fields are type, state, command, value, image number and image name. A name is looked
    // up, so "line" gives 85 although the number is 0. Without a name the number itself is used,
    // if it is in range.
    const kdw::ToolButtonRecord records[] = {
        {0, 0, 100, 0, 0, "line"}, {0, 0, 101, 0, 0, "Nothing"}, {0, 0, 102, 0, 200, ""},
        {0, 0, 103, 0, 160, ""},   {15, 0, 104, 0, 3, ""},        {2, 0, 105, 32015, 434, ""},
    };
    ASSERT_TRUE(bar.SetButtons(records));
    EXPECT_EQ(bar.Button(0)->image, 85);
    EXPECT_EQ(bar.Button(1)->image, 0);
    EXPECT_EQ(bar.Button(2)->image, 0); // beyond the strips
    EXPECT_EQ(bar.Button(3)->image, 160);
    EXPECT_TRUE(bar.Button(4)->IsSeparator());
    EXPECT_NE(dynamic_cast<CControlToolButton*>(bar.Button(5)), nullptr);
    EXPECT_EQ(bar.CommandToIndex(103), 3);
    // An unknown command gives -1, so callers must check the index before passing it to Button().
    EXPECT_EQ(bar.CommandToIndex(999), -1);
}

TEST_F(ToolBarTest, RowColumnAndWrappedSizes) {
    CVORNToolBar* standard = Make("Standard");
    // 12 buttons of 22 x 21 in six runs overlapping by a pixel, five separators of 6, borders 4 and 2.
    EXPECT_EQ(standard->CalcLayoutSize(0), QSize(296, 25));
    // In a column the buttons take 12 * 21 - 6 = 246, the separators 5 * 6 = 30 and the borders 2
    // + 2, together 280. The width is 22 + 4 + 4 = 30. The row is worked out alike: 264 - 6 + 30 +
    // 8 = 296.
    EXPECT_EQ(standard->CalcLayoutSize(1), QSize(30, 280));
    // The argument true asks for the height of the row, false for the width of the column.
    EXPECT_EQ(standard->CalcBarThickness(true), 25);
    EXPECT_EQ(standard->CalcBarThickness(false), 30);
    EXPECT_EQ(standard->sizeHint(), QSize(296, 25));
    QRect rect;
    // Narrower than New, Open, Save: no layout.
    EXPECT_EQ(standard->GetSizeRect(71, false, &rect), 0);
    EXPECT_EQ(standard->GetSizeRect(8, false, &rect), 0);
    // Just wide enough: five rows 6 pixels apart.
    ASSERT_EQ(standard->GetSizeRect(72, true, &rect), 1);
    // The sum is 133. Standard has six runs but five rows here, so one row holds two of the runs.
    EXPECT_EQ(rect.height(), 2 + 5 * 21 + 4 * 6 + 2);
    EXPECT_EQ(standard->Button(0)->floating, QRect(4, 2, 22, 21));
    EXPECT_EQ(standard->Button(4)->floating.top(), 2 + 21 + 6); // Cut starts the second row
    // Rows start 27 pixels apart, 21 for the button and 6 for the gap, so the fifth row begins at
    // 110.
    EXPECT_EQ(standard->Button(16)->floating.top(), 2 + 4 * 27);
    // The row breaks stay when no new width is given.
    QRect kept;
    ASSERT_EQ(standard->GetSizeRect(CVORNToolBar::kNoNewWidth, true, &kept), 1);
    EXPECT_EQ(kept, rect);
    // Wide: one row, as docked.
    ASSERT_EQ(standard->GetSizeRect(1000, true, &rect), 1);
    EXPECT_EQ(rect.size(), QSize(296, 25));
    standard->SetAlignment(0x2001);
    // Alignment 0x2001 selects the wrapped layout. Its size hint agrees with the single row that
    // the width of 1000 gave just before.
    EXPECT_EQ(standard->CurrentLayout(), 2);
    EXPECT_EQ(standard->sizeHint(), QSize(296, 25));
    standard->SetAlignment(0x1000);
    EXPECT_EQ(standard->CurrentLayout(), 1);
    EXPECT_EQ(standard->sizeHint(), QSize(30, 280));
}

TEST_F(ToolBarTest, ABarOfSeparatorsHasNoButtonArea) {
    CVORNToolBar bar;
    // The second record has type 0 but also command 0, and it has to count as a separator just
    // like type 15. Neither adds to the size, which leaves only the borders.
    const kdw::ToolButtonRecord records[] = {{15, 0, 0, 0, 0, ""}, {0, 0, 0, 0, 5, ""}};
    ASSERT_TRUE(bar.SetButtons(records));
    EXPECT_EQ(bar.CalcLayoutSize(0), QSize(CVORNToolBar::kLeftBorder + CVORNToolBar::kRightBorder,
                                           CVORNToolBar::kTopBorder + CVORNToolBar::kBottomBorder));
}

TEST_F(ToolBarTest, TogglesAndRadioGroups) {
    CVORNToolBar* view = Make("View");
    CToolButton* rulers = view->Button(2); // 34107, a toggle
    // Starting from the indeterminate state shows that the first click leads to checked, and only
    // the next one to unchecked.
    rulers->state = kButtonIndeterminate;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->CurrentRect(2).center());
    EXPECT_EQ(owner->commands, std::vector<unsigned>{34107});
    EXPECT_EQ(rulers->state, kButtonChecked);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->CurrentRect(2).center());
    EXPECT_EQ(rulers->state, 0);
    // A plain button sends its command and keeps its state.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->CurrentRect(0).center());
    EXPECT_EQ(owner->commands.back(), 38108u);
    EXPECT_EQ(view->Button(0)->state, 0);
    // A disabled button refuses the press.
    view->Button(0)->state = kButtonDisabled;
    QTest::mouseClick(view, Qt::LeftButton, {}, view->CurrentRect(0).center());
    // The three commands are two from the toggle and one from the plain button, so the disabled
    // press added none.
    EXPECT_EQ(owner->commands.size(), 3u);
    // Radio buttons uncheck each other.
    CVORNToolBar radio;
    // The first button starts checked through its state field. The third is checked too but has
    // type 0 instead of 0x20, which keeps it out of the radio group.
    const kdw::ToolButtonRecord records[] = {{0x20, 1, 1, 0, 1, ""}, {0x20, 0, 2, 0, 2, ""}, {0, 1, 3, 0, 3, ""}};
    ASSERT_TRUE(radio.SetButtons(records));
    radio.SetButtonState(1, kButtonChecked, true);
    EXPECT_EQ(radio.Button(0)->state, 0);
    EXPECT_EQ(radio.Button(1)->state, kButtonChecked);
    EXPECT_EQ(radio.Button(2)->state, kButtonChecked); // not of the group
}

TEST_F(ToolBarTest, TheCommandUpdateSetsStatesAndFlyOutsShowTheCurrentTool) {
    CVORNToolBar* insert = Make("Insert Entity");
    CVORNToolBar* line = Make("Line");
    owner->checkedIds = {32800};
    // With all the Line tools listed as handled, the owner answers each of their updates, and only
    // the id in checkedIds comes back checked.
    for (int i = 0; i < line->ButtonCount(); ++i)
        owner->handledIds.push_back(static_cast<unsigned>(line->Button(i)->command));
    owner->disabledId = 38186;
    // The fly-out's value 4 refers to the Line bar, so the update looks there for the checked tool
    // and takes over its command and image. The type keeps its fly-out bit, otherwise the button
    // could not open its menu again.
    insert->UpdateCmdUI(owner.get());
    const int flyOut = 3;
    EXPECT_EQ(insert->Button(flyOut)->command, 32800);
    EXPECT_EQ(insert->Button(flyOut)->image, line->Button(line->CommandToIndex(32800))->image);
    EXPECT_EQ(insert->Button(flyOut)->type & kButtonFlyOut, kButtonFlyOut);
    EXPECT_EQ(insert->Button(flyOut)->state & kButtonChecked, kButtonChecked);
    // The owner's probe fails for 38186 and no update handler claims it, so the button is
    // disabled.
    EXPECT_EQ(insert->Button(insert->CommandToIndex(38186))->state & kButtonDisabled, kButtonDisabled);
    // Another tool of the set current: the button follows at the next update.
    owner->checkedIds = {32805};
    insert->UpdateCmdUI(owner.get());
    EXPECT_EQ(insert->Button(flyOut)->command, 32805);
    // Line is marked because a button of Insert Entity refers to it. No button in the two bars
    // refers to Insert Entity.
    MarkFlyOutBars({insert, line});
    EXPECT_TRUE(line->IsFlyOutBar());
    EXPECT_FALSE(insert->IsFlyOutBar());
}

TEST_F(ToolBarTest, HoldingAFlyOutButtonOpensItsBarsMenu) {
    CVORNToolBar* insert = Make("Insert Entity");
    CVORNToolBar* line = Make("Line");
    std::vector<unsigned> offered;
    // The runner replaces the popup: it notes the ids on offer and returns 32800 at once as the
    // chosen command.
    CVORNToolBar::SetFlyOutMenuRunner([&offered](const std::vector<unsigned>& ids, QPoint) {
        offered = ids;
        return 32800u;
    });
    const int flyOut = 3;
    QTest::mousePress(insert, Qt::LeftButton, {}, insert->CurrentRect(flyOut).center());
    EXPECT_EQ(insert->PressedIndex(), flyOut);
    // The menu opens after the button is held for 200 milliseconds. The clock is moved by hand, so
    // 199 must show nothing and one more must open it, with no real waiting.
    ui::TimeService::Instance().Advance(199);
    EXPECT_TRUE(offered.empty());
    ui::TimeService::Instance().Advance(1);
    // Ten is the button count of the Line bar in the layout test.
    ASSERT_EQ(offered.size(), 10u);
    EXPECT_EQ(offered.front(), 32798u);
    EXPECT_EQ(insert->Button(flyOut)->command, 32800);
    EXPECT_EQ(insert->Button(flyOut)->image, line->Button(line->CommandToIndex(32800))->image);
    EXPECT_EQ(owner->commands, std::vector<unsigned>{32800});
    // The press ends with the menu, which is why the later release finds no pressed button and
    // sends no second command.
    EXPECT_EQ(insert->PressedIndex(), -1);
    // The release after the menu sends nothing more.
    QTest::mouseRelease(insert, Qt::LeftButton, {}, insert->CurrentRect(flyOut).center());
    EXPECT_EQ(owner->commands.size(), 1u);
    // A short click is a click.
    QTest::mouseClick(insert, Qt::LeftButton, {}, insert->CurrentRect(flyOut).center());
    EXPECT_EQ(owner->commands.back(), 32800u);
}

TEST_F(ToolBarTest, TipsAndTheRightButton) {
    kdw::RegisterResources();
    CVORNToolBar* standard = Make("Standard");
    EXPECT_EQ(standard->TipText(standard->CurrentRect(0).center()), "New");
    EXPECT_EQ(standard->TipText(QPoint(-5, -5)), "");
    bool tips = false;
    CVORNToolBar::SetTipsEnabled([&tips] { return tips; });
    EXPECT_EQ(standard->TipText(standard->CurrentRect(0).center()), "");
    // The function captures the local variable by reference and is set for the whole class, so it
    // must be removed before the test ends. It also brings back the condition under which "New"
    // was shown.
    CVORNToolBar::SetTipsEnabled(nullptr);
    // Bit 0x10 is part of the style 0x40002818 given to Create. Clearing it silences this bar
    // alone.
    standard->SetStyle(standard->Style() & ~0x10u);
    EXPECT_EQ(standard->TipText(standard->CurrentRect(0).center()), "");
    // The Grid snap button's right click asks for the Grid Setup; others send nothing.
    CVORNToolBar* snap = Make("Snap");
    // The right click sends 39240, not the button's own command 36007.
    QTest::mouseClick(snap, Qt::RightButton, {}, snap->CurrentRect(snap->CommandToIndex(36007)).center());
    EXPECT_EQ(owner->commands, std::vector<unsigned>{39240});
    QTest::mouseClick(snap, Qt::RightButton, {}, snap->CurrentRect(0).center());
    EXPECT_EQ(owner->commands.size(), 1u);
    // An owner that takes the click (the property defaults) leaves no command.
    snap->SetRightClickHandler([](unsigned) { return true; });
    // The handler returns true, so the command that this same click sent before is held back and
    // the count stays at 1.
    QTest::mouseClick(snap, Qt::RightButton, {}, snap->CurrentRect(snap->CommandToIndex(36007)).center());
    EXPECT_EQ(owner->commands.size(), 1u);
}

} // namespace
