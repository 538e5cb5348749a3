// The edit bar: field numbers and control ids, the 32-field limit, lock groups, the value snapshot
// and Cancel, nested field sets, typing from the view, the keys of a field, layout and sizing.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/UiResources.h"
#include "platform/UiTesting.h"
#include "Resources/Resources.h"
#include "Shell/EditBar.h"
#include "Shell/FieldEdit.h"

namespace {

// The bar's notifications cut down to code and field number; the defaulted comparison lets a test
// check a whole sequence, order included, against a literal vector.
struct Event {
    int event;
    int field;
    bool operator==(const Event&) const = default;
};

// Each test gets a new bar without fields in a shown frame, and the sink collects what the bar
// reports. Tests that set texts or locks first clear events, so that an expected list covers only
// the step under test.
class EditBarTest : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        kdw::RegisterResources();
        frame = std::make_unique<QWidget>();
        frame->resize(800, 200);
        bar = new CEditBar();
        ASSERT_TRUE(bar->Create(frame.get()));
        // The code and sender are checked here for every record, so the tests themselves compare
        // only event and field.
        bar->SetEventSink([this](const ViewEventRecord& record) {
            EXPECT_EQ(record.code, kViewEventEditBar);
            EXPECT_EQ(record.sender, CEditBar::kSenderId);
            events.push_back({record.event, record.field});
            return 0;
        });
        frame->show();
    }
    void TearDown() override {
        // The frame goes before the base class cleans up. Left to the destructor it would outlive
        // events, since members are destroyed in reverse order of declaration, and a late
        // notification would then write into a dead vector.
        frame.reset();
        ui::testing::WindowTest::TearDown();
    }
    // The text-changed events are left out unless asked for.
    std::vector<Event> Events(bool withText = false) const {
        // The order of the remaining events is kept.
        std::vector<Event> out;
        for (const Event& e : events)
            if (withText || e.event != kEditBarTextChanged)
                out.push_back(e);
        return out;
    }
    // Sends a real mouse click, so the box has to be enabled, unlike a direct call of
    // OnLockClicked. The assertion leaves only this helper when the field has no lock box; the
    // test itself goes on.
    void ClickLock(int field) {
        CVORNCheckBox* box = bar->FieldLockBox(field);
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    }

    std::unique_ptr<QWidget> frame;
    CEditBar* bar = nullptr;
    std::vector<Event> events;
};

TEST_F(EditBarTest, FieldsAreNamedByNumberControlIdOrDescriptor) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    ASSERT_EQ(bar->AddField(1002u), 2);
    struct Case {
        int value;
        int base;
    };
    // Field n owns the 16 ids from 47104 + 16 * (n - 1), so field 2 starts at 47120 and field 32
    // at 47600. An id inside a block is rounded down to its start: 47122 gives 47120. A descriptor
    // id gives the block of the field that carries it. Descriptor 1050 has no field here and is
    // merely rounded down to a multiple of 16, 1040, which is no field's block. Zero gives -1.
    const Case cases[] = {
        {1, 47104},     {2, 47120},     {32, 47600},   {1000, 47104 + 16 * 999},
        {47104, 47104}, {47107, 47104}, {47122, 47120}, {47615, 47600},
        {1001, 47104},  {1002, 47120},  {1050, 1040},   {0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar->FieldToControlId(c.value), c.base) << c.value;
    // The control ids of field 2.
    EXPECT_EQ(ui::ControlId(bar->FieldEdit(2)), 47121);
    // Within a block the edit is at base + 1, the label at base + 2 and the lock box at base + 3.
    EXPECT_EQ(ui::ControlId(bar->FieldLabel(2)), 47122);
    EXPECT_EQ(ui::ControlId(bar->FieldLockBox(2)), 47123);
    EXPECT_EQ(bar->FieldLabel(1)->text(), "Length");
    // A descriptor that names no field changes nothing.
    bar->SetFieldText(1050, "9");
    EXPECT_EQ(bar->RemoveFieldNumber(1050), 0);
    EXPECT_EQ(bar->FieldEdit(1)->text(), "");
    EXPECT_EQ(bar->AddField(1036u), 0); // no such descriptor
    // 47104 + 16 * 2, the block of field 3: the refused descriptor has used up no ids.
    EXPECT_EQ(bar->NextFreeId(), 47136);
}

TEST_F(EditBarTest, TheThirtyThirdFieldIsRefused) {
    // Every second field gets a lock box, so the limit is reached with both kinds present.
    for (int n = 1; n <= 32; ++n)
        ASSERT_EQ(bar->AddField("F" + std::to_string(n), 5, 0, n % 2 == 0), n);
    // 47104 + 16 * 32, one block past the last field. It stays there through both refusals below,
    // whether the field comes from a descriptor or from the caller's own text.
    EXPECT_EQ(bar->NextFreeId(), 47616);
    EXPECT_EQ(bar->AddField(1001u), 0);
    EXPECT_EQ(bar->AddField("More", 5, 0, true), 0);
    EXPECT_EQ(bar->NextFreeId(), 47616);
    // 47617 would be the edit of field 33; a refused field must not leave a control behind.
    EXPECT_EQ(ui::FindControl(bar, 47617), nullptr);
    EXPECT_EQ(ui::ControlId(bar->FieldEdit(32)), 47601);
    // The last field gives its ids back and the next one takes them.
    EXPECT_EQ(bar->RemoveFieldNumber(32), 1);
    EXPECT_EQ(bar->NextFreeId(), 47600);
    EXPECT_EQ(bar->AddField(1001u), 32);
}

TEST_F(EditBarTest, DescriptorsGiveWidthLockAndLabel) {
    ASSERT_EQ(bar->AddField(1001u), 1); // 16 characters, lockable
    ASSERT_EQ(bar->AddField(1009u), 2); // "Sets": 3 characters, no lock box
    CFieldEdit* length = bar->FieldEdit(1);
    EXPECT_EQ(length->maxLength(), 16);
    EXPECT_EQ(length->PreferredSize(), bar->MeasureEdit(10)); // scrolls beyond 10 characters
    EXPECT_LE(length->PreferredSize().width(), bar->LargestEditWidth());
    EXPECT_EQ(length->Group(), 'e');
    EXPECT_EQ(length->DescriptorId(), 1001u);
    EXPECT_NE(bar->FieldLockBox(1), nullptr);
    EXPECT_EQ(bar->FieldLockBox(2), nullptr);
    EXPECT_EQ(bar->FieldEdit(2)->maxLength(), 3);
    EXPECT_LT(bar->FieldEdit(2)->PreferredSize().width(), length->PreferredSize().width());
    // A field of the caller's own carries no descriptor.
    ASSERT_EQ(bar->AddField("Steps", 4, 'q', true), 3);
    // The id 0 marks a field made from the caller's text, and the third argument of AddField comes
    // back as its group.
    EXPECT_EQ(bar->FieldEdit(3)->DescriptorId(), 0u);
    EXPECT_EQ(bar->FieldEdit(3)->Group(), 'q');
}

// Needs no bar, as the function is static. The screens lie on both sides of the steps: 799 still
// gets 56 and 48, 800 gets 70 and 56, and from 1024 on it is 88 and 60.
TEST(EditBarWidths, LargestWidthsFollowTheScreen) {
    struct Case {
        int screen, edit, label;
    };
    const Case cases[] = {{640, 56, 48}, {799, 56, 48}, {800, 70, 56}, {1023, 70, 56}, {1024, 88, 60}, {1920, 88, 60}};
    for (const Case& c : cases) {
        int edit = 0, label = 0;
        CEditBar::LargestWidths(c.screen, &edit, &label);
        EXPECT_EQ(edit, c.edit) << c.screen;
        EXPECT_EQ(label, c.label) << c.screen;
    }
}

TEST_F(EditBarTest, AWideLabelIsClippedToAPrefix) {
    const int largest = bar->LargestLabelWidth();
    // An empty label measures as the full largest width, not as zero.
    EXPECT_EQ(bar->MeasureLabelWidth(""), largest);
    EXPECT_LT(bar->MeasureLabelWidth("X"), largest);
    const int wide = bar->MeasureLabelWidth("A very long label for a field");
    EXPECT_LE(wide, largest);
    // The lower bound shows that clipping keeps a good part of the text instead of dropping the
    // label.
    EXPECT_GT(wide, largest / 2);
    ASSERT_EQ(bar->AddField("A very long label for a field", 5, 0, false), 1);
    EXPECT_EQ(bar->FieldLabel(1)->text(), "A very long label for a field"); // the control keeps it
}

// Lock states: 0 is free, 1 is locked by the user, 2 is locked out by another field of the group.
// A locked-out field is read-only and its box disabled, so the group can only be freed through the
// field that holds the lock.
TEST_F(EditBarTest, LockingOneFieldOfAGroupLocksOutTheOthers) {
    ASSERT_EQ(bar->AddField(1050u), 1); // Radius
    ASSERT_EQ(bar->AddField(1051u), 2); // Diameter
    ASSERT_EQ(bar->AddField(1052u), 3); // Circumf.
    ASSERT_EQ(bar->AddField(1002u), 4); // Angle: no group
    ClickLock(1);
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 1);
    for (int other : {2, 3}) {
        EXPECT_TRUE(bar->FieldEdit(other)->isReadOnly()) << other;
        EXPECT_EQ(bar->FieldLockBox(other)->State(), 2) << other;
        EXPECT_FALSE(bar->FieldLockBox(other)->isEnabled()) << other;
    }
    EXPECT_FALSE(bar->FieldEdit(4)->isReadOnly());
    // Both text changes carry the number of the clicked field, not those of the fields locked out.
    // Unlocking, further down, sends no text change.
    EXPECT_EQ(Events(true), (std::vector<Event>{{kEditBarLocked, 1},
                                                {kEditBarTextChanged, 1},
                                                {kEditBarTextChanged, 1}}));
    // Locking a field begins an edit even though nothing was typed.
    EXPECT_TRUE(bar->IsEditing());
    // Unlocking frees both.
    events.clear();
    ClickLock(1);
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 0);
    for (int other : {2, 3}) {
        EXPECT_FALSE(bar->FieldEdit(other)->isReadOnly()) << other;
        EXPECT_EQ(bar->FieldLockBox(other)->State(), 0) << other;
        EXPECT_TRUE(bar->FieldLockBox(other)->isEnabled()) << other;
    }
    EXPECT_EQ(Events(true), (std::vector<Event>{{kEditBarUnlocked, 1}}));
}

TEST_F(EditBarTest, LengthAndDeltaLFormAGroup) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    ASSERT_EQ(bar->AddField(1002u), 2);
    ASSERT_EQ(bar->AddField(1014u), 3);
    // The highest field is clicked, so the lockout has to reach back to field 1 and pass over
    // field 2, which is outside the group.
    ClickLock(3);
    EXPECT_TRUE(bar->FieldEdit(1)->isReadOnly());
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 2);
    EXPECT_FALSE(bar->FieldEdit(2)->isReadOnly());
    EXPECT_EQ(bar->FieldLockBox(2)->State(), 0);
}

TEST_F(EditBarTest, AnIndeterminateBoxClickedCountsAsUnlocked) {
    ASSERT_EQ(bar->AddField(1002u), 1);
    bar->FieldLockBox(1)->SetState(2);
    // Called directly because the state was set by hand; a mouse click could change the state of
    // the box before the handler sees it.
    bar->OnLockClicked(1);
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 0);
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarUnlocked, 1}}));
}

TEST_F(EditBarTest, CancelRestoresTextsAndLocksAsBeforeTheFirstChange) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    ASSERT_EQ(bar->AddField(1002u), 2);
    ASSERT_EQ(bar->AddField(1009u), 3);
    bar->SetFieldText(1, "10");
    bar->SetFieldText(2, "45");
    bar->SetFieldText(3, "2");
    bar->FieldLockBox(2)->SetState(1);
    // Setting texts and lock states from code starts no edit, so these values are what the
    // snapshot will hold.
    EXPECT_FALSE(bar->HasSnapshot());
    // The first change takes the snapshot: text, NUL, lock state per field.
    bar->OnFieldActivated(1);
    ASSERT_TRUE(bar->HasSnapshot());
    // Field 3 has no lock box and is recorded with state 0. The length 11 is needed because the
    // string contains NULs. The literal is split because an octal escape takes up to three digits:
    // joined, \0 before 45 would read as \045, and \1 before 2 as \12.
    EXPECT_EQ(bar->Snapshot(), std::string("10\0\0" "45\0\1" "2\0\0", 11));
    bar->FieldEdit(1)->setText("99");
    bar->FieldEdit(3)->setText("7");
    bar->FieldLockBox(2)->SetState(0); // unlocked meanwhile
    ClickLock(1);                      // and field 1 locked
    events.clear();
    bar->Cancel();
    EXPECT_EQ(bar->FieldEdit(1)->text(), "10");
    EXPECT_EQ(bar->FieldEdit(2)->text(), "45");
    EXPECT_EQ(bar->FieldEdit(3)->text(), "2");
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 0);
    EXPECT_EQ(bar->FieldLockBox(2)->State(), 1);
    // The locks are put back in field order, each with its own event, and the escape comes last
    // with field 0, as it belongs to no single field.
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarUnlocked, 1}, {kEditBarLocked, 2}, {kEditBarEscape, 0}}));
    EXPECT_FALSE(bar->HasSnapshot());
    // A second Cancel has nothing to restore.
    events.clear();
    bar->FieldEdit(1)->setText("5");
    bar->Cancel();
    EXPECT_EQ(bar->FieldEdit(1)->text(), "5");
    // Escape is reported even when there was no snapshot to restore.
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarEscape, 0}}));
}

TEST_F(EditBarTest, ANestedSetHidesTheFieldsBelowAndGivesThemBack) {
    for (unsigned id : {1001u, 1002u, 1003u})
        ASSERT_NE(bar->AddField(id), 0);
    bar->SetFieldText(1, "3");
    EXPECT_EQ(bar->FieldSetCount(), 3);
    // Pushing hides the fields but does not remove them: their numbers stay taken and their texts
    // survive until the pop.
    EXPECT_TRUE(bar->PushFieldSet());
    EXPECT_EQ(bar->FieldSetCount(), 0);
    EXPECT_EQ(bar->FirstFieldOfSet(), 0);
    EXPECT_EQ(bar->CurrentField(), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(bar->FieldEdit(n)->isHidden()) << n;
    // The nested tool's fields take the numbers after the hidden ones.
    EXPECT_EQ(bar->AddField(1006u), 4);
    EXPECT_EQ(bar->AddField(1007u), 5);
    EXPECT_EQ(bar->FirstFieldOfSet(), 47104 + 16 * 3);
    // CurrentField gives the id of the edit control, base + 1, whereas FirstFieldOfSet gives the
    // base itself.
    EXPECT_EQ(bar->CurrentField(), 47104 + 16 * 3 + 1);
    EXPECT_EQ(bar->RemoveFieldNumber(1006), 1);
    EXPECT_EQ(bar->RemoveFieldNumber(1007), 1);
    // The nested fields are removed before the pop, so the next free id is back right behind the
    // three hidden fields.
    EXPECT_EQ(bar->NextFreeId(), 47104 + 16 * 3);
    EXPECT_TRUE(bar->PopFieldSet());
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(bar->FieldEdit(n)->isHidden()) << n;
    EXPECT_EQ(bar->FieldEdit(1)->text(), "3");
    EXPECT_EQ(bar->FirstFieldOfSet(), 47104);
    EXPECT_EQ(bar->FieldSetCount(), 3);
    EXPECT_EQ(bar->CurrentField(), 47105); // the first shown one, since none was current
    EXPECT_FALSE(bar->PopFieldSet());      // the stack is empty
}

TEST_F(EditBarTest, AMiddleFieldLeavesAGap) {
    for (unsigned id : {1001u, 1002u, 1003u})
        ASSERT_NE(bar->AddField(id), 0);
    EXPECT_EQ(bar->RemoveFieldNumber(2), 1);
    EXPECT_EQ(bar->RemoveFieldNumber(2), 0);
    // Still the block of field 4, 47104 + 16 * 3: removing a field in the middle frees no number
    // for reuse, which is why the next field becomes 4 and not 2.
    EXPECT_EQ(bar->NextFreeId(), 47152);
    EXPECT_EQ(bar->FieldEdit(3)->DescriptorId(), 1003u); // field 3 keeps its number
    EXPECT_EQ(bar->AddField(1004u), 4);
    EXPECT_EQ(bar->RemoveFieldNumber(4), 1);
    EXPECT_EQ(bar->RemoveFieldNumber(3), 1);
    EXPECT_EQ(bar->NextFreeId(), 47120); // back over the gap to the last field that is left
    // Removing from field 1 on empties the bar and brings the next id back to the start.
    bar->RemoveFieldsFrom(1);
    EXPECT_EQ(bar->NextFreeId(), 47104);
    EXPECT_EQ(bar->FieldEdit(1), nullptr);
}

TEST_F(EditBarTest, TypingInTheViewReplacesTheCurrentFieldsText) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    ASSERT_EQ(bar->AddField(1002u), 2);
    bar->SetFieldText(1, "12.5");
    events.clear();
    bar->TypeIntoField('7', 1, 0);
    // The first typed character replaces 12.5 as a whole rather than being added to it, and this
    // counts as one text change.
    EXPECT_EQ(bar->FieldEdit(1)->text(), "7");
    EXPECT_TRUE(bar->IsEditing());
    EXPECT_TRUE(bar->IsTypingMode());
    EXPECT_EQ(Events(true), (std::vector<Event>{{kEditBarTextChanged, 1}}));
    // A control character (Ctrl+F in the view) leaves the text; Backspace clears it.
    bar->TypeIntoField(6, 1, 0);
    EXPECT_EQ(bar->FieldEdit(1)->text(), "7");
    bar->TypeIntoField(8, 1, 0);
    EXPECT_EQ(bar->FieldEdit(1)->text(), "");
    // Esc typed in the view cancels: the text comes back.
    events.clear();
    bar->TypeIntoField(27, 1, 0);
    // The snapshot dates from before the 7, so Escape skips both the 7 and the cleared text.
    EXPECT_EQ(bar->FieldEdit(1)->text(), "12.5");
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarEscape, 0}}));
}

TEST_F(EditBarTest, TheEditEndsWhenTheFocusLeavesTheBar) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    // A sibling of the bar in the same frame, so giving it the focus takes the focus out of the
    // bar.
    QWidget* view = new QWidget(frame.get());
    view->setFocusPolicy(Qt::StrongFocus);
    view->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame.get());
    bar->FieldEdit(1)->setFocus();
    bar->OnFieldActivated(1);
    EXPECT_TRUE(bar->IsEditing());
    view->setFocus();
    // Without a real focus change the bar gets nothing to react to, so the last check would say
    // nothing about it.
    if (QApplication::focusWidget() != view)
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_FALSE(bar->IsEditing());
}

TEST_F(EditBarTest, KeysOfAField) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    ASSERT_EQ(bar->AddField(1009u), 2); // no lock box
    events.clear();
    // Ctrl+L has no effect in a field without a lock box.
    QTest::keyClick(bar->FieldEdit(2), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Events().empty());
    QTest::keyClick(bar->FieldEdit(2), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarFinish, 2}}));
    events.clear();
    // The key does what a click on the box does: it sets state 1 and sends the locked event.
    QTest::keyClick(bar->FieldEdit(1), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(bar->FieldLockBox(1)->State(), 1);
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarLocked, 1}}));
    // Esc is swallowed; Enter sends event 16.
    events.clear();
    // Differs from Escape typed in the view, which goes through TypeIntoField and cancels.
    QTest::keyClick(bar->FieldEdit(1), Qt::Key_Escape);
    EXPECT_TRUE(Events().empty());
    QTest::keyClick(bar->FieldEdit(1), Qt::Key_Return);
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarEnter, 1}}));
    // Typing sends a text change per character.
    events.clear();
    QTest::keyClicks(bar->FieldEdit(2), "12");
    EXPECT_EQ(Events(true), (std::vector<Event>{{kEditBarTextChanged, 2}, {kEditBarTextChanged, 2}}));
    EXPECT_EQ(bar->GetFieldText(2, 64), "12");
    // The limit counts a terminating character, so 2 leaves room for one character of the text.
    EXPECT_EQ(bar->GetFieldText(2, 2), "1");
}

TEST_F(EditBarTest, CancelCommandsReachTheBar) {
    ASSERT_EQ(bar->AddField(1001u), 1);
    EXPECT_TRUE(bar->OnCmdMsg(2, 0, nullptr));
    // The application's Cancel goes on to the application after the bar cancelled.
    EXPECT_FALSE(bar->OnCmdMsg(38075, 0, nullptr));
    // A probe only asks whether the command is handled: it answers true and adds no event, so the
    // list below has just two escapes, one for each real cancel.
    EXPECT_TRUE(bar->OnCmdMsg(38075, ui::kCnCommandProbe, nullptr));
    EXPECT_TRUE(bar->OnCmdMsg(47613, 0, nullptr));
    EXPECT_EQ(Events(), (std::vector<Event>{{kEditBarEscape, 0}, {kEditBarEscape, 0}, {kEditBarEnter, 1}}));
}

TEST_F(EditBarTest, TheTitleIsTheToolTipOfTheCommand) {
    EXPECT_EQ(bar->Title(), "EditBar");
    bar->SetTitle(32798);
    EXPECT_EQ(bar->Title(), "Single Line");
    // Zero brings the default title back.
    bar->SetTitle(0);
    EXPECT_EQ(bar->Title(), "EditBar");
}

TEST_F(EditBarTest, RowAndColumnLayouts) {
    for (unsigned id : {1001u, 1002u, 1009u})
        ASSERT_NE(bar->AddField(id), 0);
    const QSize row = bar->Layout(true, true);
    EXPECT_EQ(bar->BarSize(), row);
    // Left to right: label, lock box, edit, each field after the last.
    int lastRight = 0;
    for (int n = 1; n <= 3; ++n) {
        const QRect edit = bar->FieldEdit(n)->geometry();
        const QRect label = bar->FieldLabel(n)->geometry();
        EXPECT_GT(edit.left(), lastRight) << n;
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap.
        // Label and lock box share the space left of the edit: the label is aligned with its
        // bottom, the 8 x 8 box with its top.
        EXPECT_EQ(label.right() + 1 + CEditBar::kGap, edit.left()) << n;
        EXPECT_EQ(label.bottom(), edit.bottom()) << n;
        if (CVORNCheckBox* box = bar->FieldLockBox(n)) {
            EXPECT_EQ(box->geometry(), QRect(edit.left() - CEditBar::kGap - 8, edit.top(), 8, 8)) << n;
        }
        lastRight = edit.right();
    }
    EXPECT_EQ(row.width(), lastRight + 1 + CEditBar::kRightBorder);
    const QSize column = bar->Layout(false, true);
    EXPECT_LT(column.width(), row.width());
    EXPECT_GT(column.height(), row.height());
    EXPECT_EQ(bar->FieldEdit(1)->geometry().left(), bar->FieldEdit(3)->geometry().left());
    EXPECT_LT(bar->FieldEdit(1)->geometry().top(), bar->FieldEdit(2)->geometry().top());

    // Sizing a floating bar: too narrow refused, a row when wide enough, else a column.
    QRect rect;
    // A width that holds only the borders is refused. The limit is strict: the column's own width
    // still fails and one pixel more passes. The rectangle returned leaves out the borders, so
    // they are subtracted from the layout sizes below.
    EXPECT_EQ(bar->GetSizeRect(CEditBar::kLeftBorder + CEditBar::kRightBorder, false, &rect), 0);
    EXPECT_EQ(bar->GetSizeRect(column.width(), false, &rect), 0);
    ASSERT_EQ(bar->GetSizeRect(column.width() + 1, false, &rect), 1);
    EXPECT_EQ(rect.height(), column.height() - CEditBar::kTopBorder - CEditBar::kBottomBorder);
    ASSERT_EQ(bar->GetSizeRect(row.width(), false, &rect), 1);
    EXPECT_EQ(rect.width(), row.width() - CEditBar::kLeftBorder - CEditBar::kRightBorder);
    // An alignment of 0 falls back to 0x2000, the row, and 0x1001 loses its low bit and gives
    // 0x1000, the column.
    EXPECT_EQ(bar->SetAlignment(0), 0x2000u);
    EXPECT_EQ(bar->SetAlignment(0x1001), 0x1000u);
    EXPECT_EQ(bar->BarSize(), column);
    // Docked at the top the bar stretches over the frame.
    bar->SetAlignment(0x2000);
    // Wider than the 800-pixel frame, so this is the stretched width and not that of the fields.
    EXPECT_GT(bar->CalcFixedLayout(false, true).width(), 1000);
    EXPECT_EQ(bar->CalcFixedLayout(true, true), QSize(0x7FFF, 0));
}

TEST(FindAcceleratorEntry, ModifiersMustMatchExactly) {
    // The result is an index into this table, not the command id in the third column, and -1 when
    // nothing matches.
    const ui::AccelEntry table[] = {
        {static_cast<uint8_t>(ui::kFVirtKey | ui::kFControl), 'L', 1},
        {static_cast<uint8_t>(ui::kFVirtKey | ui::kFControl), 'D', 2},
        {static_cast<uint8_t>(ui::kFVirtKey | ui::kFControl | ui::kFShift), 'F', 3},
        {ui::kFVirtKey, 27, 38075},
    };
    struct Case {
        unsigned key;
        uint32_t keyData;
        bool shift, ctrl;
        int index;
    };
    // A missing modifier and a surplus one both fail: L needs Ctrl, but Ctrl+Shift+L finds
    // nothing. Bit 29 of the key data is set while Alt is held, so Escape with it no longer
    // matches the plain Escape entry.
    const Case cases[] = {
        {'L', 0, false, true, 0},      {'L', 0, false, false, -1}, {'L', 0, true, true, -1},
        {'D', 0, false, true, 1},      {'F', 0, true, true, 2},    {'F', 0, false, true, -1},
        {27, 0, false, false, 3},      {27, 1u << 29, false, false, -1}, {'Q', 0, false, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAcceleratorEntry(c.key, c.keyData, table, 4, c.shift, c.ctrl), c.index) << c.key;
}

} // namespace
