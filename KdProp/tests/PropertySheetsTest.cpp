/*
 * Runs property sheets and wizards modally and scripts them from inside. Apart from the lookup
 * test, each test builds its pages on the stack, adds them to a sheet, hands a lambda to
 * runner.ExpectDialog and then calls DoModal. The lambda acts on the open sheet and must end it by
 * a button or key, since DoModal returns only then. The pages come from dialog templates
 * registered under one module name, which the fixture makes current before a page is created. Page
 * callbacks append to a shared log, so a test can compare which pages were called and in what
 * order.
 */
#include <QAbstractItemView>
#include <QPushButton>
#include <QTabBar>

#include "kdprop/ComboControl.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/PropertySheets.h"

#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"
#include "platform/WinApp.h"

namespace {

using ui::testing::Click;
using ui::testing::Type;

constexpr unsigned kVisible = ui::kWsChild | ui::kWsVisible;

// All four templates share these controls, so the ids 201 to 203 work on whichever page is shown.
// 201 is the field that TestPage reads, 202 a second place for the focus, and 203 the list that
// the drop-down tests open or replace.
const ui::DialogItem kPageItems[] = {
    {201, "EDIT", "", kVisible | ui::kWsTabStop | ui::kWsBorder, 10, 10, 60, 12},
    {202, "EDIT", "", kVisible | ui::kWsTabStop | ui::kWsBorder, 10, 30, 60, 12},
    {203, "COMBOBOX", "", kVisible | ui::kWsTabStop | ui::kCbsDropDownList, 10, 50, 60, 60},
};
// The numbered templates have no name and kNamedPage has the id 0, so a page is found by one key
// or the other. The size of 180 by 90 is repeated in the wizard's layout test and has to change
// together with it.
const ui::DialogTemplate kPage29000{29000, nullptr, ui::kWsChild, 0, 0, 180, 90, "General", "MS Sans Serif", 8, kPageItems};
const ui::DialogTemplate kPage29001{29001, nullptr, ui::kWsChild, 0, 0, 180, 90, "Pen", "MS Sans Serif", 8, kPageItems};
const ui::DialogTemplate kPage29002{29002, nullptr, ui::kWsChild, 0, 0, 180, 90, "Brush", "MS Sans Serif", 8, kPageItems};
const ui::DialogTemplate kNamedPage{0, "GRIDPAGE", ui::kWsChild, 0, 0, 180, 90, "Grid", "MS Sans Serif", 8, kPageItems};

// Registers the templates during static initialisation, before a test can run. g_register must
// stay below the templates, because objects of one source file are initialised in the order they
// are written.
struct Register {
    Register() {
        for (const ui::DialogTemplate* t : {&kPage29000, &kPage29001, &kPage29002, &kNamedPage})
            ui::RegisterDialogTemplate("KdPropSheetTest", *t);
    }
} g_register;

// Filled by the pages' callbacks in call order and emptied by SetUp, so comparing the whole vector
// also proves that no further callback came.
std::vector<std::string> log;

// A page that records its OK and help calls and, with requireText set, refuses an empty first
// field.
class TestPage : public CVORNPropertyPage {
public:
    explicit TestPage(unsigned id) : CVORNPropertyPage(id) {}
    explicit TestPage(const char* name) : CVORNPropertyPage(name) {}
    bool requireText = false;
    std::string text;
    // The control is prepared in both directions, but the text is taken only when saving. It is
    // stored before the check, so a refused save leaves text empty rather than at its former
    // value.
    void DoDataExchange(ui::DataExchange* dx) override {
        QWidget* edit = dx->PrepareEditCtrl(201);
        if (!dx->IsSaving())
            return;
        text = ui::GetWindowText(edit);
        if (requireText && text.empty())
            dx->Fail();
    }
    void OnOK() override { log.push_back("ok " + std::to_string(TemplateId())); }
    void OnHelp() override { log.push_back("help " + std::to_string(TemplateId())); }
    // Sets the base class's member directly, so that the test of IsModified depends on no control
    // being edited.
    void SetModifiedFlag() { modified_ = 1; }
};

class SheetsTest : public ui::testing::WindowTest {
protected:
    // The module name has to equal the one given to RegisterDialogTemplate, as the pages name
    // their template by id or name alone.
    void SetUp() override {
        WindowTest::SetUp();
        log.clear();
        ui::SetProgramModule("KdPropSheetTest");
        PropPageInit();
    }
    void TearDown() override {
        ui::SetProgramModule("");
        WindowTest::TearDown();
    }
};

TEST_F(SheetsTest, FindPageByTemplateIdAndByName) {
    CVORNPropertySheet sheet(0);
    // pen and pen2 are made from the same template, which gives the sheet a duplicate id. grid is
    // the page that has a name and no id.
    TestPage general(29000), pen(29001), pen2(29001), grid("GRIDPAGE");
    for (TestPage* page : {&general, &pen, &pen2, &grid})
        sheet.AddPage(page);
    // The braces make the argument a uint16_t, so the overload for ids is chosen over the one for
    // names. A plain literal 0 further down could also convert to a null name pointer.
    EXPECT_EQ(sheet.FindPage(uint16_t{29001}), &pen); // the first of two
    EXPECT_EQ(sheet.FindPage(uint16_t{29000}), &general);
    EXPECT_EQ(sheet.FindPage(uint16_t{29004}), nullptr);
    EXPECT_EQ(sheet.FindPage("GRIDPAGE"), &grid);
    EXPECT_EQ(sheet.FindPage("gridpage"), nullptr); // names match by equal text
    EXPECT_EQ(sheet.FindPage(uint16_t{0}), nullptr); // a named page has no id to match
    EXPECT_EQ(sheet.context, nullptr);
    EXPECT_EQ(general.IsModified(), 0);
    general.SetModifiedFlag();
    EXPECT_EQ(general.IsModified(), 1);
}

TEST_F(SheetsTest, LeavingAPageChecksItAndKeepsTheFocusWhereItWas) {
    CVORNPropertySheet sheet(0);
    TestPage general(29000), pen(29001);
    general.requireText = true;
    sheet.AddPage(&general);
    sheet.AddPage(&pen);
    // The lambda is stored here and runs while DoModal below is in progress. It may capture by
    // reference because the sheet and pages outlive that call.
    runner.ExpectDialog([&](ui::Dialog&) {
        QWidget* other = general.GetDlgItem(202);
        other->setFocus();
        // Changing the tab saves the current page first. Field 201 is empty and requireText is
        // set, so the exchange fails, general stays active, and the focus remains on 202 instead
        // of jumping to the failing field.
        sheet.GetTabControl()->setCurrentIndex(1); // the first field is empty
        EXPECT_EQ(sheet.GetActivePage(), &general);
        EXPECT_EQ(sheet.focusWidget(), other);
        Type(general, 201, "x");
        other->setFocus();
        // The same change now succeeds because 201 holds "x", and leaving the page has copied that
        // into general.text.
        sheet.GetTabControl()->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActivePage(), &pen);
        EXPECT_EQ(general.text, "x");
        Click(sheet, ui::kIdOk);
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<int>(ui::kIdOk));
    // OK was clicked with pen active, yet both pages are told, in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"ok 29000", "ok 29001"}));
}

TEST_F(SheetsTest, HelpGoesToTheCurrentPage) {
    CVORNPropertySheet sheet(0);
    TestPage general(29000), pen(29001);
    sheet.AddPage(&general);
    sheet.AddPage(&pen);
    runner.ExpectDialog([&](ui::Dialog&) {
        // Help is asked for from the second page, so a sheet that forwarded it to the first would
        // log 29000.
        sheet.SetActivePage(1);
        Click(sheet, ui::kIdHelp);
        // The second route to help, a command message instead of the button. Both routes reach the
        // page once, hence two equal entries, and Cancel adds no "ok".
        sheet.SendMessage(ui::kWmCommand, ui::MakeWParam(ui::kIdHelpCommand, 0), 0);
        Click(sheet, ui::kIdCancel);
    });
    sheet.DoModal();
    EXPECT_EQ(log, (std::vector<std::string>{"help 29001", "help 29001"}));
}

TEST_F(SheetsTest, MovingTheSheetClosesADroppedList) {
    CVORNPropertySheet sheet(0);
    TestPage general(29000);
    sheet.AddPage(&general);
    runner.ExpectDialog([&](ui::Dialog&) {
        auto* combo = static_cast<ui::ComboBox*>(general.GetDlgItem(203));
        combo->AddString("one");
        combo->AddString("two");
        combo->ShowDropDown(true);
        // Without this check the closing test below would also pass for a list that had not opened
        // at all.
        ASSERT_TRUE(combo->GetDroppedState());
        // The move is relative to the present position, so the sheet really changes place. The
        // events are then processed so that the move's effects have arrived before the list is
        // checked.
        sheet.move(sheet.pos() + QPoint(30, 20));
        QCoreApplication::processEvents();
        EXPECT_FALSE(combo->GetDroppedState());
        Click(sheet, ui::kIdCancel);
    });
    sheet.DoModal();
}

TEST_F(SheetsTest, AnAttributeComboAboutToDropSizesItsList) {
    // Fixes the item height at 13, which makes the expected list height independent of the font.
    class Thirteen : public CComboControl {
    public:
        Thirteen() : CComboControl(32015) {}
        int MeasureItem(int) override { return 13; }
    };
    CVORNPropertySheet sheet(0);
    TestPage general(29000);
    sheet.AddPage(&general);
    // Declared after the page and so destroyed before it. A Qt parent deletes the children still
    // attached to it, which must not happen to an object on the stack.
    Thirteen combo;
    runner.ExpectDialog([&](ui::Dialog&) {
        ASSERT_EQ(general.ReplaceDlgItem(203, &combo, false), &combo);
        combo.setFixedHeight(21);
        // Forty items are more than the list is to show, so the limit decides the height and not
        // the count.
        for (int i = 0; i < 40; ++i)
            combo.AddString("item " + std::to_string(i));
        // The page sees the drop-down notification and sizes the list: 21 + 3 borders + 22 items.
        combo.ShowDropDown(true);
        // 24 + 22 * 13 = 310. Room for all forty items would give 24 + 40 * 13 = 544.
        EXPECT_EQ(combo.DropDownHeight(), 24 + 22 * 13);
        combo.ShowDropDown(false);
        Click(sheet, ui::kIdCancel);
    });
    sheet.DoModal();
}

// ---- the wizard ----

class WizardTest : public SheetsTest {
protected:
    // Describes the three buttons in the fixed order Back, Next, Cancel. A disabled button gets "
    // (off)" and a missing one reads "none", so one comparison covers text, state and presence.
    // The ampersand of the shortcut stays in the text.
    std::vector<std::string> Captions(CWizardSheet& wizard) {
        std::vector<std::string> captions;
        for (unsigned id : {CWizardSheet::kIdBack, CWizardSheet::kIdNext, ui::kIdCancel}) {
            auto* button = static_cast<QPushButton*>(ui::FindControl(&wizard, static_cast<int>(id)));
            captions.push_back(button != nullptr ? ui::ToCp1252(button->text()) + (button->isEnabled() ? "" : " (off)")
                                                 : "none");
        }
        return captions;
    }
};

TEST_F(WizardTest, OnePageShowsFinishAndEnterFinishes) {
    CWizardSheet wizard(std::string("Setup"));
    TestPage only(29000);
    wizard.AddPage(&only);
    runner.ExpectDialog([&](ui::Dialog&) {
        EXPECT_TRUE(wizard.GetTabControl()->isHidden());
        // A single page is both first and last, so Back is off and the Next button already reads
        // Finish. That is also why Return in the edit field ends the wizard with OK.
        EXPECT_EQ(Captions(wizard), (std::vector<std::string>{"< &Back (off)", "Finish", "Cancel"}));
        QTest::keyClick(only.GetDlgItem(201), Qt::Key_Return);
    });
    EXPECT_EQ(wizard.DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_EQ(log, (std::vector<std::string>{"ok 29000"}));
}

TEST_F(WizardTest, NextAndBackMoveOnePageAtATime) {
    CWizardSheet wizard(std::string("Setup"));
    TestPage one(29000), two(29001), three(29002);
    for (TestPage* page : {&one, &two, &three})
        wizard.AddPage(page);
    runner.ExpectDialog([&](ui::Dialog&) {
        EXPECT_EQ(Captions(wizard), (std::vector<std::string>{"< &Back (off)", "&Next >", "Cancel"}));
        QTest::keyClick(one.GetDlgItem(201), Qt::Key_Return); // not the last page: nothing
        EXPECT_FALSE(wizard.IsEnded());
        EXPECT_EQ(wizard.GetActiveIndex(), 0);
        Click(wizard, CWizardSheet::kIdNext);
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        EXPECT_EQ(Captions(wizard), (std::vector<std::string>{"< &Back", "&Next >", "Cancel"}));
        Click(wizard, CWizardSheet::kIdNext);
        EXPECT_EQ(Captions(wizard), (std::vector<std::string>{"< &Back", "Finish", "Cancel"}));
        Click(wizard, CWizardSheet::kIdBack);
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        EXPECT_FALSE(three.isVisible());
        // From page 1 the first click reaches page 2, where the same button has become Finish, and
        // the second click ends the wizard.
        Click(wizard, CWizardSheet::kIdNext);
        Click(wizard, CWizardSheet::kIdNext); // Finish
    });
    EXPECT_EQ(wizard.DoModal(), static_cast<int>(ui::kIdOk));
    // Page two was left twice on the way but appears once: OnOK comes from finishing, not from
    // moving between pages.
    EXPECT_EQ(log, (std::vector<std::string>{"ok 29000", "ok 29001", "ok 29002"}));
}

TEST_F(WizardTest, ButtonsAreLaidOutByTheMetricsAndTheLabelWidths) {
    // The program's own label for Next is wider.
    static const platform::StringResource kWider[] = {{113, "&Next >\n60"}};
    // The resource holds the caption, a line break and the button's width in dialog units. The 60
    // has to agree with du(60, 0) below, while the other two buttons are expected at 50.
    platform::RegisterStringResources("KdPropSheetTest", kWider, 1);
    CWizardSheet wizard(std::string("Setup"));
    TestPage one(29000), two(29001);
    wizard.AddPage(&one);
    wizard.AddPage(&two);
    runner.ExpectDialog([&](ui::Dialog&) {
        // Converts dialog units to pixels through the page itself, so the expected numbers follow
        // the page's font on the machine running the test.
        auto du = [&](int x, int y) { return one.MapDialogRect(QRect(0, 0, x, y)).size(); };
        const int mx = du(4, 4).width();
        const int my = du(4, 4).height();
        const int gap = du(4, 0).width();
        const QSize button = du(50, 14);
        const int next = du(60, 0).width();
        const QSize page = du(180, 90);
        const int sum = button.width() + next + button.width();
        // The wider of two needs wins. In dialog units the page asks for 180 + 8 = 188 and the
        // buttons for 160 + 4 + 8 = 172, so here the page decides; the 3 is in pixels.
        const int total = std::max(page.width() + 2 * mx + 3, sum + gap + 2 * mx);
        // The three margins lie above the page, between page and buttons, and below the buttons.
        const int client = 3 * my + button.height() + 0 + page.height() + 4;
        EXPECT_EQ(wizard.size(), QSize(total, client));
        EXPECT_EQ(one.geometry(), QRect(mx + 1, my, total - 2 * mx - 3, page.height()));
        const int y = client - my - button.height();
        // The row is placed from the right edge. Back and Next touch each other, and the gap
        // stands only before Cancel.
        int x = total - mx - gap - sum;
        auto at = [&](unsigned id) { return ui::FindControl(&wizard, static_cast<int>(id))->geometry(); };
        EXPECT_EQ(at(CWizardSheet::kIdBack), QRect(x, y, button.width(), button.height()));
        x += button.width();
        EXPECT_EQ(at(CWizardSheet::kIdNext), QRect(x, y, next, button.height()));
        x += next + gap;
        EXPECT_EQ(at(ui::kIdCancel), QRect(x, y, button.width(), button.height()));
        Click(wizard, ui::kIdCancel);
    });
    EXPECT_EQ(wizard.DoModal(), static_cast<int>(ui::kIdCancel));
}

TEST_F(WizardTest, AFallbackTakesTheFocusFromADisabledButton) {
    CWizardSheet wizard(std::string("Setup"));
    TestPage one(29000), two(29001);
    wizard.AddPage(&one);
    wizard.AddPage(&two);
    runner.ExpectDialog([&](ui::Dialog&) {
        // Back is disabled on the first page and a disabled widget cannot take the focus, so the
        // wizard must move on first.
        Click(wizard, CWizardSheet::kIdNext);
        QWidget* back = ui::FindControl(&wizard, static_cast<int>(CWizardSheet::kIdBack));
        back->setFocus();
        // The last argument names the control that receives the focus when the button being
        // disabled holds it.
        EnableWizardButton(&wizard, static_cast<int>(CWizardSheet::kIdBack), false, static_cast<int>(ui::kIdCancel));
        EXPECT_FALSE(back->isEnabled());
        EXPECT_EQ(wizard.focusWidget(), ui::FindControl(&wizard, static_cast<int>(ui::kIdCancel)));
        EnableWizardButton(&wizard, 999, false, -1); // no such control: nothing
        Click(wizard, ui::kIdCancel);
    });
    wizard.DoModal();
}

} // namespace
