/*
 * Plays a user at a property sheet of two small pages and checks which page is shown, what text is
 * saved and which buttons exist. The pages write their activation, OK and Cancel calls to a shared
 * log, so a test can compare the order of events as one list. A modal test hands its steps to the
 * runner before it calls DoModal, because that call returns only when the sheet has ended; the
 * steps therefore finish by closing the sheet. The last test covers the Qt host instead: message
 * boxes, file dialogs, the wait cursor and posted commands.
 */
#include <QApplication>
#include <QPushButton>
#include <QTabBar>

#include "platform/FrameWnd.h"
#include "platform/PropertySheet.h"
#include "platform/QtHost.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"
#include "platform/WinApp.h"

namespace ui {
namespace {

using testing::Click;
using testing::Type;

constexpr unsigned kChild = kWsChild | kWsVisible;

const DialogItem kFirstItems[] = {
    {201, "EDIT", "", kChild | kWsTabStop | kWsBorder, 10, 10, 60, 12},
};
const DialogItem kSecondItems[] = {
    {301, "BUTTON", "&Option", kChild | kWsTabStop | kBsAutoCheckBox, 10, 10, 80, 10},
};
// Neither page is the largest in both directions: 200 by 100 against 160 by 120. The layout test
// relies on this, since the sheet has to combine them to 200 by 120.
const DialogTemplate kFirst{901, nullptr, kWsChild, 0, 0, 200, 100, "First", "MS Sans Serif", 8, kFirstItems};
const DialogTemplate kSecond{902, nullptr, kWsChild, 0, 0, 160, 120, "Second", "MS Sans Serif", 8, kSecondItems};

// Shared by both pages and by all tests in the program run, so SetUp clears it; otherwise entries
// of an earlier test would show up in the next comparison.
std::vector<std::string> log;

class TestPage : public PropertyPage {
public:
    explicit TestPage(const DialogTemplate* t) : PropertyPage(t) {}
    std::string text;
    bool refuse = false;
    // Only template 901 has the edit control 201, so the other page returns before asking for it.
    // When saving, the text is stored first and then checked, so a refused page has already
    // overwritten its text.
    void DoDataExchange(DataExchange* dx) override {
        if (TemplateId() != 901)
            return;
        QWidget* edit = dx->PrepareEditCtrl(201);
        if (dx->IsSaving()) {
            text = GetWindowText(edit);
            // Fail is how the page refuses to be left; the sheet then has to stay on it.
            if (refuse && text.empty())
                dx->Fail();
        } else {
            SetWindowText(edit, text);
        }
    }
    bool OnSetActive() override {
        log.push_back("active " + std::to_string(TemplateId()));
        return PropertyPage::OnSetActive();
    }
    // Neither override calls the base class. The Apply test still expects the typed text to be
    // saved, so saving must not depend on these two.
    void OnOK() override { log.push_back("ok " + std::to_string(TemplateId())); }
    void OnCancel() override { log.push_back("cancel " + std::to_string(TemplateId())); }
};

class SheetTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        log.clear();
        // The order of adding gives the tab index: first is 0, second is 1.
        sheet.AddPage(&first);
        sheet.AddPage(&second);
    }
    // The sheet is given pointers to the pages. Declared after them, it is destroyed before them
    // and never outlives a page it points to.
    TestPage first{&kFirst};
    TestPage second{&kSecond};
    PropertySheet sheet{std::string("Options")};
};

TEST_F(SheetTest, PagesSwitchByTabUnlessThePageRefusesToBeLeft) {
    first.refuse = true;
    runner.ExpectDialog([&](Dialog&) {
        QTabBar* tabs = sheet.GetTabControl();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(ControlId(tabs), static_cast<int>(kIdSheetTabRow));
        EXPECT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
        EXPECT_FALSE(second.IsCreated()); // pages are made when first shown
        tabs->setCurrentIndex(1);         // the first page's field is empty: refused
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        // With text in the field the exchange no longer fails, so the same tab change now
        // succeeds.
        Type(first, 201, "filled");
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActivePage(), &second);
        EXPECT_TRUE(first.isHidden());
        EXPECT_FALSE(second.isHidden());
        Click(sheet, kIdOk);
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<int>(kIdOk));
    EXPECT_EQ(first.text, "filled");
    // The refused attempt leaves no entry, neither for 902 nor a second one for 901. OK then
    // reaches both pages in tab order, though only the second is visible.
    EXPECT_EQ(log, (std::vector<std::string>{"active 901", "active 902", "ok 901", "ok 902"}));
}

TEST_F(SheetTest, CancelAndEscLeaveEveryPageThatWasShown) {
    runner.ExpectDialog([&](Dialog&) {
        Type(first, 201, "typed");
        // The key goes to the edit control, not to the sheet, so this also checks that Esc gets
        // from a page's control to the sheet as Cancel.
        QTest::keyClick(first.GetDlgItem(201), Qt::Key_Escape);
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<int>(kIdCancel));
    EXPECT_EQ(first.text, "");
    // The second page was never shown, so it gets no cancel call.
    EXPECT_EQ(log, (std::vector<std::string>{"active 901", "cancel 901"}));
}

TEST_F(SheetTest, ApplyFollowsTheModifiedPages) {
    runner.ExpectDialog([&](Dialog&) {
        QPushButton* apply = sheet.Button(kIdApplyNow);
        ASSERT_NE(apply, nullptr);
        EXPECT_FALSE(apply->isEnabled());
        // Apply is off until a page reports a change; the test calls this directly, before any
        // typing.
        first.SetModified();
        EXPECT_TRUE(apply->isEnabled());
        Type(first, 201, "applied");
        Click(sheet, kIdApplyNow);
        EXPECT_EQ(first.text, "applied");
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_FALSE(sheet.IsEnded());
        Click(sheet, kIdCancel);
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<int>(kIdCancel));
    // The "ok 901" entry comes from Apply, which leaves the sheet open, and "cancel 901" from the
    // click that closes it. What was applied stays saved, while DoModal still returns kIdCancel.
    EXPECT_EQ(log, (std::vector<std::string>{"active 901", "ok 901", "cancel 901"}));
}

TEST_F(SheetTest, ButtonsSitInARowUnderTheLargestPage) {
    runner.ExpectDialog([&](Dialog&) {
        // Buttons are 50 by 14 dialog units and margins 4. They are mapped through the page, so
        // the expected pixels follow its font instead of being fixed numbers.
        const QRect unit = first.MapDialogRect(QRect(0, 0, 50, 14));
        const int margin = first.MapDialogRect(QRect(0, 0, 4, 4)).width();
        const int marginY = first.MapDialogRect(QRect(0, 0, 4, 4)).height();
        const QSize page = first.MapDialogRect(QRect(0, 0, 200, 120)).size(); // widest and tallest
        const int tabHeight = sheet.GetTabControl()->height();
        // Four buttons with three gaps. With a button 75 pixels wide and a margin of 6 that is 4 *
        // 75 + 3 * 6 = 318, and the sheet is 318 + 12 = 330 wide.
        const int row = 4 * unit.width() + 3 * margin; // wider than the pages here
        EXPECT_EQ(sheet.width(), std::max(page.width() + 2 * margin + 3, row + 2 * margin));
        EXPECT_EQ(sheet.width(), row + 2 * margin);
        EXPECT_EQ(sheet.height(), 3 * marginY + unit.height() + tabHeight + page.height() + 4);
        // The first page is only 100 units tall in its template, but it is stretched to the common
        // page height and to the sheet's inner width.
        EXPECT_EQ(first.geometry(), QRect(margin + 1, tabHeight + marginY, sheet.width() - 2 * margin - 3, page.height()));
        // The row is aligned to the right margin. In the example above x starts at 330 - 6 - 318 =
        // 6, and the next button is at 6 + 75 + 6 = 87.
        int x = sheet.width() - margin - row;
        for (unsigned id : {kIdOk, kIdCancel, kIdApplyNow, kIdHelp}) {
            QPushButton* button = sheet.Button(id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->geometry(),
                      QRect(x, sheet.height() - marginY - unit.height(), unit.width(), unit.height()));
            x += unit.width() + margin;
        }
        Click(sheet, kIdCancel);
    });
    sheet.DoModal();
}

TEST_F(SheetTest, HelpGoesToTheApplicationsHelp) {
    WinApp app;
    runner.ExpectDialog([&](Dialog&) {
        Click(sheet, kIdHelp);
        Click(sheet, kIdCancel);
    });
    sheet.DoModal();
    // The sheet's Help button asks for the bare base number; the page's own help below adds its
    // template id, 901, to it.
    EXPECT_EQ(app.LastHelpContext(), 0x20000u);
    first.OnHelp();
    EXPECT_EQ(app.LastHelpContext(), 0x20000u + 901);
}

TEST_F(SheetTest, AModelessSheetHasNoButtons) {
    // Create returns at once, unlike DoModal, so the checks follow directly and the runner is not
    // needed.
    ASSERT_TRUE(sheet.Create());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.Button(kIdOk), nullptr);
    EXPECT_EQ(sheet.GetActivePage(), &first);
    sheet.DestroyWindow();
    EXPECT_FALSE(first.IsCreated());
    EXPECT_EQ(first.parent(), nullptr); // pages belong to their owner, not to the sheet
}

TEST_F(SheetTest, TheQtHostShowsBoxesAndPostsCommandsThroughTheFramework) {
    QtHost host;
    platform::InstallHost(&host);
    WinApp app("Host App");
    // Message boxes and file dialogs go through the modal runner; the caption defaults to the title.
    runner.ExpectMessageBox(platform::kIdNo);
    EXPECT_EQ(platform::Host().MessageBox("Replace it?", "", platform::kMbYesNo), platform::kIdNo);
    // No answer was queued for this box; a box with just an OK button returns kIdOk by itself.
    EXPECT_EQ(platform::Host().MessageBox("Done.", "Note", platform::kMbOk), platform::kIdOk);
    EXPECT_EQ(runner.MessageBoxes(), (std::vector<std::string>{"Host App: Replace it?", "Note: Done."}));
    runner.ExpectFileDialog("/tmp/a.kdw");
    runner.ExpectFileDialog("");
    EXPECT_EQ(platform::Host().FileOpenDialog({}), std::optional<std::string>("/tmp/a.kdw"));
    // Queued answers are used in order: the open dialog took the first, and the save dialog takes
    // the second and reports that no file was chosen.
    EXPECT_EQ(platform::Host().FileSaveDialog({}), std::nullopt);
    // The wait cursor nests; a beep is counted.
    platform::Host().BeginWaitCursor();
    platform::Host().BeginWaitCursor();
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    platform::Host().EndWaitCursor();
    platform::Host().EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    platform::Host().Beep(platform::kMbIconExclamation);
    EXPECT_EQ(host.BeepCount(), 1);
    EXPECT_EQ(platform::Host().TickCount(), TimeService::Instance().Now());

    // A posted command reaches the main window once the event loop runs.
    class Main : public FrameWnd {
    public:
        void OnThing() { ++things; }
        int things = 0;

    protected:
        // Adds one command to the frame's own map by naming that map as the parent.
        const CommandMap* GetCommandMap() const override {
            static const CommandEntry kEntries[] = {ui::OnCommand<&Main::OnThing>(38145)};
            static const CommandMap kMap{FrameWnd::GetCommandMap(), kEntries};
            return &kMap;
        }
    } main;
    EXPECT_FALSE(platform::Host().PostCommand(38145)); // no main window yet
    app.SetMainWindow(&main);
    EXPECT_TRUE(platform::Host().PostCommand(38145));
    // Posting only queues the command, so the handler has not run before processEvents.
    EXPECT_EQ(main.things, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(main.things, 1);
    // The window and the host are locals of this test, so both are unregistered before they go out
    // of scope.
    app.SetMainWindow(nullptr);
    platform::InstallHost(nullptr);
}

} // namespace
} // namespace ui
