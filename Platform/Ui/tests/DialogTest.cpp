/*
 * Tests dialogs built from a template in memory: placement, tab order, data exchange, modal loops
 * and the behaviour of single controls. Most tests share one template and SmallDialog, which
 * counts the notifications it receives so that a test can tell user actions from program calls.
 * Modeless tests call Create and then inspect or click the controls. Modal tests must register
 * their answer with the runner first, because DoModal does not return until the dialog has ended.
 */
#include <gtest/gtest-spi.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"

namespace ui {
namespace {

using testing::Click;
using testing::Type;

constexpr unsigned kChild = kWsChild | kWsVisible;

// The columns are id, class, text, style, then x, y, width and height in dialog units. The group
// style splits the radio buttons into 103 to 105 and 106 to 107; the combo at 108 starts a new
// group and so ends the second one. Several tests depend on this order and on which items have the
// tab stop style.
const DialogItem kItems[] = {
    {100, "STATIC", "&Name:", kChild, 7, 9, 30, 8},
    {101, "EDIT", "", kChild | kWsTabStop | kWsBorder, 40, 7, 80, 12},
    {102, "BUTTON", "&Bold", kChild | kWsTabStop | kBsAutoCheckBox, 7, 24, 50, 10},
    {103, "BUTTON", "&Left", kChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, 7, 38, 40, 10},
    {104, "BUTTON", "&Centre", kChild | kBsAutoRadioButton, 7, 50, 40, 10},
    {105, "BUTTON", "&Right", kChild | kBsAutoRadioButton, 7, 62, 40, 10},
    {106, "BUTTON", "&Upper", kChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, 60, 38, 40, 10},
    {107, "BUTTON", "&Lower", kChild | kBsAutoRadioButton, 60, 50, 40, 10},
    {108, "COMBOBOX", "", kChild | kWsTabStop | kWsGroup | kCbsDropDownList | kWsVScroll, 7, 76, 80, 60},
    {109, "LISTBOX", "", kChild | kWsTabStop | kLbsNotify | kLbsSort, 100, 76, 60, 40},
    {110, "BUTTON", "Ma&ybe", kChild | kWsTabStop | kBsAuto3State, 7, 92, 50, 10},
    {kIdOk, "BUTTON", "OK", kChild | kWsTabStop | kWsGroup | kBsDefPushButton, 130, 7, 50, 14},
    {kIdCancel, "BUTTON", "Cancel", kChild | kWsTabStop, 130, 24, 50, 14},
};

// The number 4711 identifies the dialog to the runner and appears in its failure text.
const DialogTemplate kTemplate{4711, nullptr, kWsPopup | kWsCaption | kWsSysMenu, 0, 0, 186, 124,
                               "Small Dialog", "MS Sans Serif", 8, kItems};

// A dialog that exchanges the edit's text and reports the notifications it gets.
class SmallDialog : public Dialog {
public:
    explicit SmallDialog(QWidget* parent = nullptr) : Dialog(&kTemplate, parent) {}
    std::string name;
    int bold = 0;
    int changes = 0;
    int clicks = 0;
    int selections = 0;
    // When set, saving an empty name fails the exchange, which must keep the dialog open.
    bool refuseEmpty = false;

    // Runs in both directions: saving copies the controls into the members, loading does the
    // reverse. The edit is prepared before Fail can be called, and the failed-exchange test
    // expects the focus on that edit.
    void DoDataExchange(DataExchange* dx) override {
        QWidget* edit = dx->PrepareEditCtrl(101);
        if (dx->IsSaving()) {
            name = GetWindowText(edit);
            if (refuseEmpty && name.empty())
                dx->Fail();
            bold = IsDlgButtonChecked(102);
        } else {
            SetWindowText(edit, name);
            CheckDlgButton(102, bold);
        }
    }
    void OnNameChange() { ++changes; }
    void OnBoldClicked() { ++clicks; }
    void OnListChange() { ++selections; }

protected:
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnCommand<&SmallDialog::OnNameChange>(101, kEnChange),
            ui::OnCommand<&SmallDialog::OnBoldClicked>(102, kBnClicked),
            ui::OnCommand<&SmallDialog::OnListChange>(109, kLbnSelChange),
        };
        // Chained to the map of Dialog, so commands without an entry here are still looked up
        // there.
        static const CommandMap kMap{Dialog::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class DialogTest : public testing::WindowTest {};

TEST_F(DialogTest, ControlsStandWhereTheTemplatePutsThemInDialogUnits) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // The base units of the font, computed here on their own.
    QFont font(QStringLiteral("Liberation Sans"));
    // 8 points * 96 / 72 is 10.67 pixels, which rounds to 11.
    font.setPixelSize(11); // 8 points at 96 dpi, rounded as the system rounds
    const QFontMetrics metrics(font);
    // The average letter width, rounded: the 52 letters divided by 26 give twice the average, and
    // adding 1 before halving rounds it. A total of 312 gives 12, then 13 / 2 = 6; 338 gives 13,
    // then 14 / 2 = 7.
    const int baseX = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int baseY = metrics.height();
    EXPECT_EQ(dialog.Font().baseX, baseX);
    EXPECT_EQ(dialog.Font().baseY, baseY);
    // A negative height means the character height without internal leading, in the convention of
    // Windows fonts.
    EXPECT_EQ(dialog.Font().logFont.height, -11);

    // Adding half the divisor rounds to the nearest pixel: 7 units at base 6 are 10.5 pixels,
    // computed as (42 + 2) / 4 = 11. That is enough here because the values are not negative.
    auto pixels = [&](int v, int base, int div) { return (v * base + div / 2) / div; };
    for (const DialogItem& item : kItems) {
        SCOPED_TRACE(item.id);
        QWidget* control = dialog.GetDlgItem(item.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ControlId(control), item.id);
        EXPECT_EQ(control->x(), pixels(item.x, baseX, 4));
        EXPECT_EQ(control->y(), pixels(item.y, baseY, 8));
        // The size is the distance between two rounded edges, not a rounded size. For item 100 at
        // base 6 the edges are 11 and 56, so the width is 45.
        EXPECT_EQ(control->width(), pixels(item.x + item.cx, baseX, 4) - pixels(item.x, baseX, 4));
        if (item.id != 108) { // a combo's template height holds its dropped list
            EXPECT_EQ(control->height(), pixels(item.y + item.cy, baseY, 8) - pixels(item.y, baseY, 8));
        }
    }
    EXPECT_EQ(dialog.width(), pixels(186, baseX, 4));
    EXPECT_EQ(dialog.height(), pixels(124, baseY, 8));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Small Dialog"));

    // The classes the template names.
    EXPECT_NE(dynamic_cast<QLabel*>(dialog.GetDlgItem(100)), nullptr);
    EXPECT_NE(dynamic_cast<QLineEdit*>(dialog.GetDlgItem(101)), nullptr);
    EXPECT_NE(dynamic_cast<CheckBox*>(dialog.GetDlgItem(102)), nullptr);
    EXPECT_NE(dynamic_cast<RadioButton*>(dialog.GetDlgItem(104)), nullptr);
    EXPECT_NE(dynamic_cast<ComboBox*>(dialog.GetDlgItem(108)), nullptr);
    EXPECT_NE(dynamic_cast<ListBox*>(dialog.GetDlgItem(109)), nullptr);
    // An id that the template does not have gives null.
    EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
    EXPECT_EQ(dialog.GetDefID(), static_cast<int>(kIdOk));
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.GetDlgItem(kIdOk))->isDefault());
    // The static's mnemonic leads to the edit after it; its text stays the system's.
    EXPECT_EQ(static_cast<QLabel*>(dialog.GetDlgItem(100))->buddy(), dialog.GetDlgItem(101));
    EXPECT_EQ(dialog.GetDlgItemText(100), "&Name:");
}

// Walks Qt's focus chain once round from the edit and compares the tab stops met with the
// template's order.
TEST_F(DialogTest, TabOrderIsTemplateOrderOfTheTabStops) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    std::vector<int> order;
    QWidget* start = dialog.GetDlgItem(101);
    QWidget* w = start;
    do {
        // The chain also holds widgets without a control id or without tab focus, such as the
        // static and the inner parts of controls; they are passed over.
        if (ControlId(w) != 0 && (w->focusPolicy() & Qt::TabFocus))
            order.push_back(ControlId(w));
        w = w->nextInFocusChain();
    } while (w != start && order.size() < 20);
    // 104, 105 and 107 are missing because they have no tab stop style; 1 and 2 are the OK and
    // Cancel buttons.
    EXPECT_EQ(order, (std::vector<int>{101, 102, 103, 106, 108, 109, 110, 1, 2}));
    EXPECT_EQ(dialog.GetDlgItem(104)->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(dialog.GetDlgItem(100)->focusPolicy(), Qt::NoFocus);
}

// Checks that edges are rounded, not sizes. In the last case the top, -6.5, becomes -7 and the
// bottom, 6.5, becomes 7, so the height is 14, although 8 units alone make 13 pixels.
TEST_F(DialogTest, MapDialogRectRoundsEachEdge) {
    struct Case {
        QRect units;
        int baseX, baseY;
        QRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 4, 8}, 6, 13, {0, 0, 6, 13}},
        {{1, 1, 1, 1}, 6, 13, {2, 2, 1, 1}},   // 1.5 -> 2, 1.625 -> 2, 3.0 and 3.25 -> 3
        {{3, 5, 50, 14}, 7, 16, {5, 10, 88, 28}}, // 5.25, 10; 92.75 -> 93, 38
        {{-2, -4, 4, 8}, 6, 13, {-3, -7, 6, 14}}, // halves round away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units.x());
        EXPECT_EQ(MapDialogRect(c.units, c.baseX, c.baseY), c.pixels);
    }
}

TEST_F(DialogTest, AModalDialogIsAnsweredByTheRunner) {
    SmallDialog dialog;
    dialog.name = "first";
    // The answer is registered before DoModal, which runs it inside the modal loop. The second
    // argument is the template id that the dialog must have.
    runner.ExpectDialog(
        [](Dialog& d) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.GetDlgItemText(101), "first"); // loaded by OnInitDialog
            Type(d, 101, "Second name");
            Click(d, 102);
            Click(d, kIdOk);
        },
        4711);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(kIdOk));
    EXPECT_EQ(dialog.name, "Second name");
    EXPECT_EQ(dialog.bold, 1);
    // Typing may send more than one change notification, so just a lower bound is checked.
    EXPECT_GE(dialog.changes, 1);
    EXPECT_EQ(dialog.clicks, 1);
    // The controls are gone after the loop, as after the system's modal dialogs.
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_EQ(dialog.GetDlgItem(101), nullptr);
}

// Enter saves the controls into the members; Esc ends the dialog without saving, so name stays
// empty despite the typed text.
TEST_F(DialogTest, KeysEnterAndEscEndTheDialog) {
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case c : {Case{Qt::Key_Return, static_cast<int>(kIdOk)}, Case{Qt::Key_Escape, static_cast<int>(kIdCancel)}}) {
        SmallDialog dialog;
        runner.ExpectDialog([&](Dialog& d) {
            Type(d, 101, "typed");
            QTest::keyClick(d.GetDlgItem(101), c.key);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.name, c.result == static_cast<int>(kIdOk) ? "typed" : "");
    }
}

// The first OK finds an empty name, the exchange fails and the dialog stays. After an x is typed,
// the second OK succeeds in the same modal loop.
TEST_F(DialogTest, AFailedExchangeKeepsTheDialogOpenWithTheFocusOnTheField) {
    SmallDialog dialog;
    dialog.refuseEmpty = true;
    runner.ExpectDialog([](Dialog& d) {
        QTest::mouseClick(static_cast<QPushButton*>(d.GetDlgItem(kIdOk)), Qt::LeftButton);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(d.focusWidget(), d.GetDlgItem(101));
        Type(d, 101, "x");
        Click(d, kIdOk);
    });
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(kIdOk));
    EXPECT_EQ(dialog.name, "x");
}

// EXPECT_NONFATAL_FAILURE passes when its statement produces exactly one non-fatal failure
// containing the given text. In the last check the inner EXPECT_EQ must therefore hold, or its own
// failure would be a second one.
TEST_F(DialogTest, AnUnexpectedModalLoopFailsInsteadOfBlocking) {
    SmallDialog dialog;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "unexpected modal loop: dialog 4711");
    // Besides the reported failure, the loop must end with Cancel so that the test run goes on.
    EXPECT_EQ(result, static_cast<int>(kIdCancel));
    // An answer that leaves the dialog open is reported too, and the dialog is cancelled.
    runner.ExpectDialog([](Dialog&) {});
    EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "was left open");
    EXPECT_EQ(result, static_cast<int>(kIdCancel));
    // A message box with a question nobody answers.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(runner.RunMessageBox("Save?", "KDW", platform::kMbYesNo), platform::kIdNo),
                            "message box");
}

// The group style in the template decides which buttons exclude each other, although all five have
// the same parent.
TEST_F(DialogTest, RadioButtonsWorkInTheirOwnGroups) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto radio = [&](int id) { return static_cast<QRadioButton*>(dialog.GetDlgItem(id)); };
    QTest::mouseClick(radio(104), Qt::LeftButton);
    QTest::mouseClick(radio(107), Qt::LeftButton);
    EXPECT_TRUE(radio(104)->isChecked());
    EXPECT_TRUE(radio(107)->isChecked());
    QTest::mouseClick(radio(105), Qt::LeftButton);
    EXPECT_FALSE(radio(104)->isChecked());
    EXPECT_TRUE(radio(105)->isChecked());
    EXPECT_TRUE(radio(107)->isChecked()); // the other group is untouched
    // The arrow keys move through the group, wrapping round, and check as they go.
    radio(105)->setFocus();
    // 105 is the last of its group, so Down wraps to the first, 103, and not on to 106.
    QTest::keyClick(radio(105), Qt::Key_Down);
    EXPECT_TRUE(radio(103)->isChecked());
    EXPECT_FALSE(radio(105)->isChecked());
    std::vector<int> group;
    for (QWidget* w : ControlGroup(radio(104)))
        group.push_back(ControlId(w));
    // Asked through its middle button, the group is still complete and in order, and it stops
    // before 106, which starts the next group.
    EXPECT_EQ(group, (std::vector<int>{103, 104, 105}));
}

TEST_F(DialogTest, ThreeStateBoxesCycleAsTheSystemsDo) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* box = static_cast<CheckBox*>(dialog.GetDlgItem(110));
    std::vector<int> states;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(box, Qt::LeftButton);
        states.push_back(box->GetCheck());
    }
    // Starting unchecked, four clicks go to checked, indeterminate, unchecked and checked again.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0, 1}));
    auto* two = static_cast<CheckBox*>(dialog.GetDlgItem(102));
    // Code can put a two-state box into the third state, though clicking cannot; the next click
    // leads to checked.
    two->SetCheck(kBstIndeterminate);
    QTest::mouseClick(two, Qt::LeftButton);
    EXPECT_EQ(two->GetCheck(), kBstChecked);
}

TEST_F(DialogTest, ListNotificationsComeFromTheUserOnly) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* list = static_cast<ListBox*>(dialog.GetDlgItem(109));
    list->AddString("pear");
    list->AddString("Apple");
    list->AddString("fig");
    EXPECT_EQ(list->GetText(0), "Apple"); // sorted without regard to case
    // Selecting from code must not notify the dialog; the click below must, exactly once.
    list->SetCurSel(1);
    EXPECT_EQ(dialog.selections, 0);
    QRect rect;
    // The call returns 0 on success. Row 2 is the last of the three and differs from the row
    // selected above, so the click really changes the selection.
    ASSERT_EQ(list->GetItemRect(2, rect), 0);
    // The click goes to the viewport, since that is the widget of an item view that receives the
    // mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(dialog.selections, 1);
}

TEST_F(DialogTest, AComboDropsItsListBelowItselfNoHigherThanItsListHeight) {
    QWidget window;
    window.setGeometry(0, 0, 400, 600);
    for (const uint32_t kind : {kCbsDropDownList, kCbsDropDown}) {
        SCOPED_TRACE(kind);
        auto* combo = new ComboBox(&window, kind);
        combo->setGeometry(10, 10, 120, 22);
        // Sixty items are far more than fit, so the height limit takes effect.
        for (int i = 0; i < 60; ++i)
            combo->addItem(QString("Colour %1").arg(i));
        // With an item in the middle selected, a popup aligned on the current item would cover the
        // combo; the check below rules that out.
        combo->setCurrentIndex(30);
        combo->SetDroppedHeight(240);
        window.show();
        combo->showPopup();
        const QRect list = combo->view()->window()->geometry();
        const QRect below = QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        EXPECT_GE(list.top(), below.bottom()) << "the list opens below the combo, not over it";
        EXPECT_LE(list.height(), 240 + 8);
        combo->hidePopup();
        delete combo;
    }
}

TEST_F(DialogTest, AReplacedControlTakesTheOldOnesPlace) {
    SmallDialog dialog;
    ASSERT_TRUE(dialog.Create());
    const QRect geometry = dialog.GetDlgItem(109)->geometry();
    // Lives on the stack, so the dialog must not delete it.
    ListBox mine(nullptr, kLbsNotify);
    ASSERT_EQ(dialog.ReplaceDlgItem(109, &mine, false), &mine);
    EXPECT_EQ(dialog.GetDlgItem(109), &mine);
    EXPECT_EQ(mine.geometry(), geometry);
    // The new control also takes over the place in the tab order, directly behind the combo.
    EXPECT_EQ(dialog.GetDlgItem(108)->nextInFocusChain(), &mine);
    // The control was made without the sort style, so the style found here was taken over from the
    // template's list.
    EXPECT_EQ(WindowStyle(&mine) & kLbsSort, kLbsSort);
    // The member control is not the dialog's to delete.
    dialog.DestroyWindow();
    EXPECT_EQ(mine.parent(), nullptr);
}

} // namespace
} // namespace ui
