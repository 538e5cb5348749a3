// The main frame's bars: the edit bar and the sixteen tool bars in their dock strips as the default
// desktop places them, the Edit Bar command, and the desktop saved at one start and found at the
// next.
#include <QApplication>
#include <QFontMetrics>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "platform/Dialog.h"
#include "platform/UiIds.h"
#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Shell/AboutDialog.h"
#include "Shell/BarCheckListBox.h"
#include "Shell/DockManager.h"
#include "Shell/EditBar.h"
#include "Shell/MainFrame.h"
#include "Shell/SplashWindow.h"
#include "Shell/ToolBar.h"

namespace {

using kdwtest::AppTest;

// Lists the bar ids of a dock bar in order. Null entries stay in the list as 0, so two layouts
// compare equal only if their gaps match as well.
std::vector<unsigned> Ids(const DockBarModel& dock) {
    std::vector<unsigned> ids;
    for (const ControlBarModel* entry : dock.list)
        ids.push_back(entry != nullptr ? entry->id : 0);
    return ids;
}

TEST_F(AppTest, TheFrameCarriesTheEditBarAndTheToolBars) {
    ASSERT_TRUE(Start());
    // Cleared here so that the check for no messages at the end covers this test's own commands.
    platform::DefaultHeadlessHost().ClearCalls(); // the start-up drawing's template warning
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame->EditBar(), nullptr);
    ASSERT_EQ(frame->ToolBars().size(), 16u);
    CDockManager* dock = frame->Docking();
    ASSERT_NE(dock, nullptr);
    // The default desktop: the edit bar and Standard at the top, View on the right, Snap on the
    // left, Property floating.
    DockSiteModel& site = dock->Site();
    // Side 0 is the top, 1 the left and 2 the right. The ids are 59424 for the edit bar, 59434
    // Standard, 59435 View, 59437 Snap and 59436 Property.
    EXPECT_EQ(site.FindBar(59424)->dockBar, &site.Side(0));
    EXPECT_TRUE(site.FindBar(59424)->visible);
    EXPECT_EQ(site.FindBar(59434)->dockBar, &site.Side(0));
    EXPECT_EQ(site.FindBar(59435)->dockBar, &site.Side(2));
    EXPECT_EQ(site.FindBar(59437)->dockBar, &site.Side(1));
    ASSERT_NE(site.FindBar(59436)->dockBar, nullptr);
    EXPECT_TRUE(site.FindBar(59436)->dockBar->floating);
    // A hidden bar still keeps its place: Property has a floating dock bar although it is not
    // shown.
    EXPECT_FALSE(site.FindBar(59436)->visible);
    EXPECT_FALSE(site.FindBar(59427)->visible); // Point
    // The Line bar is opened by a fly-out button of Insert Entity.
    EXPECT_TRUE(dynamic_cast<CVORNToolBar*>(dock->BarWidget(59428))->IsFlyOutBar());
    // The Edit Bar command flips $EDITBAR, which shows or hides the bar.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdViewEditBar, 0), 0);
    // Starts at -1 so that a read which stores nothing cannot pass for the expected 0.
    int32_t shown = -1;
    app->GetSysInt(var::kEditBar, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(dock->IsBarVisible(59424));
    // The same command a second time flips the variable back and the bar returns.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdViewEditBar, 0), 0);
    EXPECT_TRUE(dock->IsBarVisible(59424));
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
}

// Changes the layout in three ways, saves it by command, restarts, and compares first the models
// and then the widgets with what was there before.
TEST_F(AppTest, TheDesktopComesBackAfterARestart) {
    ASSERT_TRUE(Start());
    CDockManager* dock = app->MainFrame()->Docking();
    // Standard to the left side, Copy floating, View hidden.
    dock->DockBar(59434, 1);
    dock->ShowBar(59443, true);
    dock->FloatBar(59443, QPoint(300, 200));
    dock->ShowBar(59435, false);
    app->MainFrame()->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdSaveDesktop, 0), 0);
    DockSiteModel& before = dock->Site();
    // The expected values are copied out, because `before` refers into the running frame's dock
    // manager and must not be used after Stop().
    const std::vector<unsigned> left = Ids(before.Side(1));
    const std::vector<unsigned> top = Ids(before.Side(0));
    // Without a floating frame an empty rectangle is taken, so the bar's dock bar is not followed
    // in that case.
    const BarRect floating = before.FloatingFrames().empty() ? BarRect{} : before.FindBar(59443)->dockBar->origin;
    Stop();

    ASSERT_TRUE(Start());
    DockSiteModel& after = app->MainFrame()->Docking()->Site();
    EXPECT_EQ(Ids(after.Side(1)), left);
    EXPECT_EQ(Ids(after.Side(0)), top);
    EXPECT_EQ(after.FindBar(59434)->dockBar, &after.Side(1));
    ASSERT_NE(after.FindBar(59443)->dockBar, nullptr);
    EXPECT_TRUE(after.FindBar(59443)->dockBar->floating);
    EXPECT_TRUE(after.FindBar(59443)->visible);
    EXPECT_EQ(after.FindBar(59443)->dockBar->origin.left, floating.left);
    EXPECT_EQ(after.FindBar(59443)->dockBar->origin.top, floating.top);
    EXPECT_FALSE(after.FindBar(59435)->visible);
    // On screen: the floating frame with the bar in it, the bar on the left side.
    CDockManager* docking = app->MainFrame()->Docking();
    // Lets Qt deliver its pending events before the visibility and the parents of the widgets are
    // checked.
    qApp->processEvents();
    // Goes from the bar's model to its dock bar, from there to the frame model, and then to the
    // window that shows it.
    CVORNDockFrameWnd* frameWnd = docking->FrameWnd(after.FrameOf(after.FindBar(59443)->dockBar));
    ASSERT_NE(frameWnd, nullptr);
    EXPECT_TRUE(frameWnd->isVisible());
    EXPECT_EQ(docking->BarWidget(59443)->parentWidget(), frameWnd->DockBar());
    EXPECT_EQ(docking->BarWidget(59434)->parentWidget(), docking->SideWnd(1));
    EXPECT_TRUE(docking->BarWidget(59434)->isVisible());
    EXPECT_FALSE(docking->BarWidget(59435)->isVisible());
}

// With the variable at 0 the save command must leave the profile alone. Standard is moved first,
// so that the layout differs from the stored one and a write could show up in the text.
TEST_F(AppTest, WithoutSaveDesktopTheSectionStaysAsItWas) {
    ASSERT_TRUE(Start());
    app->SetSysInt(var::kSaveDesktop, 0);
    const std::string saved = app->GetProfileString("Desktop", "Dock1", "");
    app->MainFrame()->Docking()->DockBar(59434, 1);
    app->MainFrame()->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdSaveDesktop, 0), 0);
    EXPECT_EQ(app->GetProfileString("Desktop", "Dock1", ""), saved);
}

} // namespace

namespace {

using kdwtest::AppTest;

// Setting the variable is enough to resize the bars, with no restart. A large picture of 24 by 23
// sits in a button of 30 by 29, which is 6 more each way.
TEST_F(AppTest, LargeButtonsMakeTheBarsLarger) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->MainFrame();
    CVORNToolBar* standard = dynamic_cast<CVORNToolBar*>(frame->Docking()->BarWidget(59434));
    ASSERT_NE(standard, nullptr);
    app->SetSysInt(var::kLargeButtons, 0);
    EXPECT_EQ(standard->ButtonSize(), QSize(22, 21));
    app->SetSysInt(var::kLargeButtons, 1);
    EXPECT_EQ(standard->ButtonSize(), QSize(30, 29));
    EXPECT_EQ(standard->PictureSize(), QSize(24, 23));
    // The model's rectangle has to follow the widget. Standard is docked at the top here, so its
    // height is the bar's thickness.
    EXPECT_EQ(frame->Docking()->Site().FindBar(59434)->rect.Height(), standard->CalcBarThickness(true));
    app->SetSysInt(var::kLargeButtons, 0);
    EXPECT_EQ(standard->ButtonSize(), QSize(22, 21));
}

} // namespace

namespace {

// Fills the list from the dock manager, changes two ticks and writes them back with Save. The bars
// themselves are checked after Save.
TEST_F(AppTest, TheControlBarListShowsAndHidesTheBars) {
    ASSERT_TRUE(Start());
    CDockManager* dock = app->MainFrame()->Docking();
    CBarCheckListBox list;
    list.Fill(*dock);
    // Sixteen tool bars less the seven that fly-out buttons open; the edit bar is not listed.
    ASSERT_EQ(list.GetCount(), 9);
    // Both start at -1, which is no valid index, so the checks after the loop fail if either bar
    // is not listed.
    int standard = -1, copy = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_NE(list.BarId(i), 59424u);
        EXPECT_NE(list.BarId(i), 59428u); // Line
        if (list.BarId(i) == 59434)
            standard = i;
        if (list.BarId(i) == 59443)
            copy = i;
    }
    ASSERT_GE(standard, 0);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(list.GetText(standard), "Standard");
    EXPECT_EQ(list.IsItemChecked(standard), 1);
    EXPECT_EQ(list.IsItemChecked(copy), 0);
    list.CheckItem(standard, 0);
    list.CheckItem(copy, 1);
    list.Save(*dock);
    EXPECT_FALSE(dock->IsBarVisible(59434));
    EXPECT_TRUE(dock->IsBarVisible(59443));
}

// Runs the list through the dialog data exchange: false loads the list from the main frame's bars,
// true saves its ticks back to them.
TEST_F(AppTest, TheControlBarListExchangesWithTheMainFramesBars) {
    ASSERT_TRUE(Start());
    CDockManager* dock = app->MainFrame()->Docking();
    static const ui::DialogItem kItems[] = {{500, "LISTBOX", "", ui::kWsChild | ui::kWsVisible, 4, 4, 100, 100}};
    static const ui::DialogTemplate kPage{0, nullptr, ui::kWsChild, 0, 0, 110, 110, "", "MS Sans Serif", 8, kItems};
    ui::Dialog page(&kPage);
    ASSERT_TRUE(page.Create());
    CBarCheckListBox list;
    // Puts the test's own list in place of the template's list box, so that the exchange finds it
    // under id 500.
    ASSERT_NE(page.ReplaceDlgItem(500, &list, false), nullptr);
    // A bar whose dock bar is hidden is listed unchecked.
    ControlBarModel* standard = dock->Site().FindBar(59434);
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(standard->dockBar, nullptr);
    // Hides the dock bar and not the bar itself, which shows that the tick depends on both.
    standard->dockBar->visible = false;
    ui::DataExchange load(page, false);
    DDX_ControlBarList(&load, 500);
    ASSERT_EQ(list.GetCount(), 9);
    int index = -1;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.BarId(i) == 59434)
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(list.IsItemChecked(index), 0);
    // Shown again before saving, so that the cleared tick is what explains the hidden bar at the
    // end.
    standard->dockBar->visible = true;
    list.CheckItem(index, 0);
    ui::DataExchange save(page, true);
    DDX_ControlBarList(&save, 500);
    EXPECT_FALSE(dock->IsBarVisible(59434));
    // Closes the page while the list in it is still alive; as the later local, the list would
    // otherwise be destroyed before the page.
    page.DestroyWindow();
}

} // namespace

namespace {

// Opens the box by its menu command and reads its lines from inside the dialog handler.
TEST_F(AppTest, TheAboutBoxShowsTheSystemLines) {
    ASSERT_TRUE(Start());
    platform::DefaultHeadlessHost().ClearCalls(); // the start-up drawing's template warning
    std::string memory, processor, disk, caption;
    // Registered before the command is sent. The handler copies the texts out while the dialog
    // exists, then closes it with OK.
    runner.ExpectDialog(
        [&](ui::Dialog& dialog) {
            caption = dialog.windowTitle().toStdString();
            memory = dialog.GetDlgItem(12)->property("text").toString().toStdString();
            processor = dialog.GetDlgItem(13)->property("text").toString().toStdString();
            disk = dialog.GetDlgItem(15)->property("text").toString().toStdString();
            ui::testing::Click(dialog, ui::kIdOk);
        },
        kdw::kIddAbout);
    app->MainFrame()->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdAppAbout, 0), 0);
    EXPECT_EQ(caption, "About Zandorin Edrion for Windows");
    // The amounts depend on the machine, so the test looks for the unit and not for a number.
    EXPECT_NE(memory.find(" KB Free"), std::string::npos) << memory;
    EXPECT_NE(disk.find(" KB Free"), std::string::npos) << disk;
    EXPECT_FALSE(processor.empty());
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
}

// A processor type number with the two texts expected for it.
struct ProcessorCase {
    int type;
    const char* processor;
    const char* coprocessor;
};

// The texts come from static functions, so registered resources are enough and no application is
// started. A type that is not known, such as 8664, gives "Unknown" for both texts.
TEST(AboutDialog, SystemLines) {
    kdw::RegisterResources();
    const ProcessorCase cases[] = {
        {386, "80386", "Unknown"},
        {486, "Genuine Intel486(tm)", "Detected"},
        {586, "Genuine Intel Pentium(tm)", "Detected"},
        {21064, "DEC Alpha (Wow!)", "Unknown"},
        {8664, "Unknown", "Unknown"},
    };
    for (const ProcessorCase& c : cases) {
        EXPECT_EQ(CAboutDialog::ProcessorText(c.type), c.processor) << c.type;
        EXPECT_EQ(CAboutDialog::CoprocessorText(c.type), c.coprocessor) << c.type;
    }
    // Sizes come in bytes and are shown in whole KB, rounded down: 2048 * 1024 gives 2048, and
    // 1023 gives 0. A disk size of -1 stands for no answer.
    EXPECT_EQ(CAboutDialog::MemoryText(2048 * 1024), "2048 KB Free");
    EXPECT_EQ(CAboutDialog::DiskText(1023), "0 KB Free");
    EXPECT_EQ(CAboutDialog::DiskText(-1), "Unavailable");
}

} // namespace

namespace {

TEST(SplashWindow, TextItemsTakeTheirAlignmentsFontsAndInserts) {
    ui::testing::Application();
    struct Case {
        const char* letters;
        uint32_t alignment;
    };
    // The letter b gives 8, r adds 2 and c adds 6, so "rb" is 10 and "cb" is 14. Empty letters
    // count as "b", "lt" gives 0, and the capital B changes nothing here.
    const Case cases[] = {{"", 8}, {"Brb", 10}, {"rb", 10}, {"cb", 14}, {"lt", 0}, {"s", 24}, {"rc", 14}, {"tb", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(CSplashWindow::AlignmentOf(c.letters), c.alignment) << c.letters;
    QFont font;
    // The fitted font's ascent and descent together must stay within the given height. At a height
    // of 3 no font fits and the answer is false.
    ASSERT_TRUE(CSplashWindow::FitFont("Arial", true, false, 24, &font));
    const QFontMetrics metrics(font);
    EXPECT_LE(metrics.ascent() + metrics.descent(), 24);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(CSplashWindow::FitFont("Arial", false, false, 3, &font));
    // Registered before the items are added, since 3999 has to find its texts; 1 finds none and
    // answers false.
    kdw::RegisterResources();
    CSplashWindow splash;
    EXPECT_FALSE(splash.AddTextItems(1, {}));
    ASSERT_TRUE(splash.AddTextItems(3999, {"x"}));
    ASSERT_EQ(splash.Items().size(), 3u);
    EXPECT_EQ(splash.Items()[0]->text, "Version 3.0");
    // The same values as in the table above: 10 is right and bottom, 14 is centred and bottom.
    EXPECT_EQ(splash.Items()[0]->alignment, 10u);
    EXPECT_EQ(splash.Items()[0]->color, 0xFFFFFFu);
    EXPECT_EQ(splash.Items()[0]->x, 470);
    EXPECT_EQ(splash.Items()[2]->alignment, 14u);
    EXPECT_EQ(splash.size(), QSize(500, 303));
}

// The splash needs both a start that is not quiet and a setting of "1". Of the three direct calls,
// (true, "1") and (false, "0") make none, and (false, "1") makes one.
TEST_F(AppTest, ASplashOnlyAtAStartThatIsNotQuiet) {
    // The splash is gone once the main window is shown; a quiet start never makes one.
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(StartupSplash(), nullptr);
    Stop();
    ShowStartupSplash(true, "1");
    EXPECT_EQ(StartupSplash(), nullptr);
    ShowStartupSplash(false, "0");
    EXPECT_EQ(StartupSplash(), nullptr);
    ShowStartupSplash(false, "1");
    EXPECT_NE(StartupSplash(), nullptr);
    // The splash is reached through a function and not held by the fixture, so the test removes it
    // itself and leaves none for later tests.
    DestroyStartupSplash();
    EXPECT_EQ(StartupSplash(), nullptr);
}

} // namespace
