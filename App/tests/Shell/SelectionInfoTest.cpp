// The Selection Info window: its visibility tied to `$METRICS`, its close box and system menu, the
// tree of the selected graphics with its limit, the field/value list made from the engine's tagged
// report (with the report list and with the plain list), Copy, and its place in the saved desktop.
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>

#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Resources/WindowResourceIds.h"
#include "Shell/MetricsDialog.h"
#include "Shell/ObjInfoDialog.h"
#include "View/ViewTesting.h"
#include "kddb/GraphicMetrics.h"
#include "platform/Controls.h"
#include "platform/UiTesting.h"

namespace {

using kdwtest::ViewTest;

// Exercises the window in two settings. The first group runs the whole application: commands,
// mouse and menu choices go to the metrics window, and changes of the engine's selection reach its
// info dialog through `RefreshSelectionUI`, after which the tree, rows and heading are read back.
// The second group needs no drawing: it creates the dialog alone under a plain parent and hands it
// tagged text directly. In the first group the window's visibility and the `kMetrics` variable
// must agree after each way of opening or closing it.
constexpr unsigned kIdSelectionInfo = 38016;

// The two pointers are fetched once per test from the running application. They are of no use
// after `Stop()`, so a test that restarts must ask the new application for its window.
class SelectionInfoTest : public ViewTest {
protected:
    // A fatal failure in the base set-up only returns from that function, so it is checked here
    // before `app` is used.
    void SetUp() override {
        ViewTest::SetUp();
        if (HasFatalFailure())
            return;
        metrics = app->MetricsWindow();
        ASSERT_NE(metrics, nullptr);
        info = metrics->InfoDialog();
        ASSERT_NE(info, nullptr);
    }
    // The menu runner and the closed-by-user flag are static and would outlast the test. A runner
    // may also hold references to a test's local variables, so it must be removed before anything
    // else can open a menu.
    void TearDown() override {
        CKDPalette::SetMenuRunner(nullptr);
        CKDPalette::SetClosedByUser(false);
        ViewTest::TearDown();
    }
    // Gives all beeps recorded so far; tests compare it with an earlier count.
    int Beeps() const { return static_cast<int>(platform::DefaultHeadlessHost().CallsNamed("Beep").size()); }
    // Puts the group under the root first and then fills it with short diagonal lines: with 2
    // members they run from (0,0) to (1,1) and from (1,1) to (2,2). The group is returned
    // unselected by this helper; the tests select it themselves.
    Graphic* AddGroup(int members) {
        Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicAdd(doc->GetRootGraphic(), group);
        for (int i = 0; i < members; ++i)
            GraphicAdd(group, kdwtest::NewLine(i, i, i + 1, i + 1));
        return group;
    }
    void Command(unsigned id) { app->OnCmdMsg(id, 0, nullptr); }

    CMetricsDialog* metrics = nullptr;
    CObjInfoDialog* info = nullptr;
};

TEST_F(SelectionInfoTest, TheCloseBoxHidesTheWindowAndClearsItsVariableTheCommandShowsItAgain) {
    ASSERT_EQ(SysInt(var::kMetrics), 0);
    EXPECT_FALSE(metrics->isVisible());
    Command(kIdSelectionInfo);
    EXPECT_EQ(SysInt(var::kMetrics), 1);
    EXPECT_TRUE(metrics->isVisible());
    // Asks for the state of the menu item the way a menu does before it opens; the check mark must
    // follow the variable.
    ui::CmdUI check(kIdSelectionInfo);
    app->OnCmdMsg(kIdSelectionInfo, ui::kCnUpdateCommandUI, &check);
    EXPECT_EQ(check.Checked(), 1);

    const QPoint box = metrics->SysMenuBoxRect().center();
    // The press only arms the box. The window closes on the release, and only if the pointer is
    // still over the box.
    QTest::mousePress(metrics, Qt::LeftButton, {}, box);
    EXPECT_TRUE(metrics->IsBoxPressed());
    QTest::mouseRelease(metrics, Qt::LeftButton, {}, box);
    EXPECT_FALSE(metrics->isVisible());
    EXPECT_NE(metrics->IsCreated(), false) << "closing only hides the window";
    EXPECT_EQ(SysInt(var::kMetrics), 0);
    // The flag is shared by all palettes, so it must not stay set once this close is done.
    EXPECT_FALSE(CKDPalette::ClosedByUser());

    // Shown again by its command: the command wrote the variable, the window writes nothing.
    Command(kIdSelectionInfo);
    EXPECT_TRUE(metrics->isVisible());
    EXPECT_EQ(SysInt(var::kMetrics), 1);
    ui::CmdUI again(kIdSelectionInfo);
    app->OnCmdMsg(kIdSelectionInfo, ui::kCnUpdateCommandUI, &again);
    EXPECT_EQ(again.Checked(), 1);
    // The other two ids of the command's range do nothing.
    Command(38017);
    Command(38018);
    EXPECT_TRUE(metrics->isVisible());
    EXPECT_EQ(SysInt(var::kMetrics), 1);
}

TEST_F(SelectionInfoTest, ReleasingThePointerOffTheBoxDoesNotClose) {
    Command(kIdSelectionInfo);
    QTest::mousePress(metrics, Qt::LeftButton, {}, metrics->SysMenuBoxRect().center());
    // The release lands in the client area, 40 pixels above its centre. Tracking must end there
    // too, or the box would still wait for a release that has already happened.
    QTest::mouseRelease(metrics, Qt::LeftButton, {}, metrics->ClientRect().center() - QPoint(0, 40));
    EXPECT_TRUE(metrics->isVisible());
    EXPECT_FALSE(metrics->IsBoxTracking());
    EXPECT_EQ(SysInt(var::kMetrics), 1);
}

TEST_F(SelectionInfoTest, TheSystemMenuKeepsSizeMoveCloseAndCopyAndItsChoicesAreSystemCommands) {
    Command(kIdSelectionInfo);
    Graphic* line = AddLine(0, 0, 3, 4);
    GraphicSetSelected(line, 1);
    app->RefreshSelectionUI(0);
    // Emptied first, so that the text found later can only come from the Copy command.
    QGuiApplication::clipboard()->clear();

    std::vector<std::vector<CKDPalette::MenuEntry>> shown;
    unsigned answer = 0;
    // Stands in for the popup menu: it records the entries offered and returns `answer` as the
    // chosen command. `answer` is captured by reference, so the test can choose differently before
    // each menu.
    CKDPalette::SetMenuRunner([&](const std::vector<CKDPalette::MenuEntry>& entries, QPoint) {
        shown.push_back(entries);
        return answer;
    });
    answer = kdw::kIdObjInfoCopy;
    QTest::mouseClick(metrics, Qt::RightButton, {}, metrics->CaptionRect().center() - QPoint(20, 0));
    ASSERT_EQ(shown.size(), 1u) << "a choice does not open the menu again";
    std::vector<std::string> texts;
    for (const CKDPalette::MenuEntry& entry : shown[0])
        texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Move", "&Size", "&Close\tAlt+F4", "Copy"}));
    for (const CKDPalette::MenuEntry& entry : shown[0])
        EXPECT_TRUE(entry.enabled) << entry.text;
    ASSERT_NE(info->MetricsText(), nullptr);
    // The report is a byte string while the clipboard holds Unicode, so the clipboard text is
    // converted to code page 1252 before the two are compared.
    EXPECT_EQ(ui::ToCp1252(QGuiApplication::clipboard()->text()), std::string(info->MetricsText()));
    EXPECT_FALSE(metrics->IsCommandPending());

    // Close from the menu (Alt+Space, the keyboard menu) hides the window like its close box.
    answer = kScClose;
    metrics->SendMessage(kWmSysCommand, kScKeyMenu, ' ');
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(metrics->isVisible());
    EXPECT_EQ(SysInt(var::kMetrics), 0);
}

// One group and 249 lines make 250 selected graphics, more than the tree takes. The heading still
// counts all 250, because it comes from the selection and not from the items.
TEST_F(SelectionInfoTest, TheTreeHoldsAtMost200SelectedGraphicsAndThenRefusesToOpenAGroup) {
    ASSERT_NE(info->Tree(), nullptr);
    Graphic* group = AddGroup(3);
    GraphicSetSelected(group, 1);
    for (int i = 0; i < 249; ++i)
        GraphicSetSelected(AddLine(i, 2, i + 1, 3), 1);
    // A hidden window shows the selection when it is shown.
    app->RefreshSelectionUI(0);
    ui::TreeCtrl* tree = info->Tree();
    // While the window is hidden the refresh does not fill the tree; that happens when the command
    // shows it.
    EXPECT_EQ(tree->GetCount(), 0);
    Command(kIdSelectionInfo);
    EXPECT_EQ(tree->GetCount(), kMaxGraphicTreeItems);
    EXPECT_EQ(tree->topLevelItemCount(), kMaxGraphicTreeItems);
    ui::TreeCtrl::Item* first = tree->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    // Each item carries the address of its graphic as data, which links a choice in the tree back
    // to the drawing.
    EXPECT_EQ(tree->GetItemData(first), reinterpret_cast<uintptr_t>(group));
    // The flag alone gives the group its expand button. The members are not in the tree yet, as
    // the child count of 0 below shows.
    EXPECT_TRUE(tree->ItemHasChildrenFlag(first));
    EXPECT_EQ(tree->GetItemText(first), "Group of graphics");
    EXPECT_EQ(tree->GetItemText(tree->topLevelItem(1)), "Line");
    EXPECT_EQ(info->Heading(), "250 of 250 selected:");

    const int beeps = Beeps();
    // The tree is already at its limit, so there is no room for the three members. The refusal
    // leaves the group closed, adds no children and beeps once.
    EXPECT_FALSE(tree->Expand(first));
    EXPECT_FALSE(first->isExpanded());
    EXPECT_EQ(first->childCount(), 0);
    EXPECT_EQ(Beeps(), beeps + 1);
    // A click on the item's button is refused the same way.
    tree->expandItem(first);
    EXPECT_FALSE(first->isExpanded());
    EXPECT_EQ(Beeps(), beeps + 2);
}

TEST_F(SelectionInfoTest, AGroupOpensOnItsMembersAndAChosenItemShowsItsMeasures) {
    Graphic* group = AddGroup(2);
    Graphic* line = AddLine(0, 0, 3, 4);
    GraphicSetSelected(group, 1);
    GraphicSetSelected(line, 1);
    Command(kIdSelectionInfo);
    app->RefreshSelectionUI(0);
    ui::TreeCtrl* tree = info->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ui::TreeCtrl::Item* groupItem = tree->topLevelItem(0);
    const int beeps = Beeps();
    EXPECT_TRUE(tree->Expand(groupItem));
    EXPECT_TRUE(groupItem->isExpanded());
    EXPECT_EQ(groupItem->childCount(), 2);
    // Two selected graphics and the two members added when the group opened.
    EXPECT_EQ(tree->GetCount(), 4);
    EXPECT_EQ(Beeps(), beeps);

    // The line chosen: its own measures under the heading of its report.
    tree->SelectItem(tree->topLevelItem(1));
    const auto rows = info->Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (std::pair<std::string, std::string>{"Graphic Type", "Line"}));
    // Looked up by its label, so the test does not depend on where the row stands in the report.
    const auto length =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.first == "Length"; });
    ASSERT_NE(length, rows.end());
    EXPECT_EQ(length->second, "5 in");
    // Nothing chosen: the report of the whole selection again.
    tree->SelectItem(nullptr);
    EXPECT_EQ(info->Heading(), "2 of 2 selected:");
}

TEST_F(SelectionInfoTest, AClosedDrawingLeavesAnEmptyWindow) {
    Command(kIdSelectionInfo);
    GraphicSetSelected(AddLine(0, 0, 1, 1), 1);
    app->RefreshSelectionUI(0);
    ASSERT_EQ(info->Tree()->topLevelItemCount(), 1);
    doc->OnCloseDocument();
    // The document and its view are gone after the close, so the fixture's pointers are cleared
    // before anything can use them again.
    doc = nullptr;
    view = nullptr;
    Settle();
    EXPECT_EQ(info->Tree()->topLevelItemCount(), 0);
    // The dialog must let go of the root graphic, which belonged to the closed drawing.
    EXPECT_EQ(info->RootGraphic(), nullptr);
    EXPECT_TRUE(info->Rows().empty());
    EXPECT_EQ(info->Heading(), "");
    // Copy without a report only gives the focus back.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    info->OnCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(SelectionInfoTest, TheWindowComesBackWhereTheSavedDesktopPutIt) {
    Command(kIdSelectionInfo);
    metrics->setGeometry(300, 200, 220, 330);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kdw::kIdSaveDesktop, 0), 0);
    const std::string saved = app->GetProfileString("Desktop", "Palette0", "");
    // The rectangle is saved by its edges and not by its size: 300 + 220 gives the right edge 520,
    // and 200 + 330 the bottom edge 530.
    EXPECT_EQ(saved, "Selection Info,59266,1,300,200,520,530");
    // The restart destroys the old window, so the position below can only come from the saved
    // profile entry.
    Stop();
    ASSERT_TRUE(Start());
    CMetricsDialog* again = app->MetricsWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->geometry(), QRect(300, 200, 220, 330));
}

// ---- the list made from the report ----

struct ReportCase {
    const char* what;
    const char* text;
    // The expected rows in list order, each a label and its value.
    std::vector<std::pair<std::string, std::string>> rows;
    const char* heading;
};

// No application is started here, so the fixture registers the resources that the dialog is
// created from.
class InfoListTest : public ui::testing::WindowTest {
protected:
    InfoListTest() { kdw::RegisterResources(); }
};

// The parameter chooses the form of the dialog: true gives the tree with the two-column report
// list, false the plain list box without a tree.
class ReportListTest : public InfoListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportListTest, TheTaggedReportBecomesFieldAndValueRows) {
    const bool tree = GetParam();
    // Further lines of a value get this marker in place of a label. The plain list uses more
    // blanks before the arrow.
    const std::string more = tree ? " ->" : "      ->";
    // Group tags such as `<gr3>` make no row of their own, but an empty `<par>` after a label does
    // make one, with an empty value.
    const ReportCase cases[] = {
        {"a label and its value", "<fld>Length</fld>\r\n<n>5 in</n>\r\n", {{"Length", "5 in"}}, ""},
        {"a value of three lines",
         "<fld>Note</fld>\r\n<par>one\r\ntwo\r\nthree</par>\r\n",
         {{"Note", "one"}, {more, "two"}, {more, "three"}},
         ""},
        {"the heading and a graphic",
         "<hdr>1 of 3 selected:</hdr>\r\n<gr3>\r\n<fld>Graphic Type</fld>\r\n"
         "<txt>Line</txt>\r\n<fld>Attribute</fld>\r\n<par></par>\r\n</gr3>\r\n",
         {{"Graphic Type", "Line"}, {"Attribute", ""}},
         "1 of 3 selected:"},
        {"a value without a label is not listed",
         "<n>7</n>\r\n<fld>Radius</fld>\r\n<n>2</n>",
         {{"Radius", "2"}},
         ""},
        {"the last heading counts", "<hdr>first</hdr>\r\n<hdr>second</hdr>\r\n", {}, "second"},
        {"an empty report", "", {}, ""},
    };
    QWidget parent;
    // Declared after the parent, so that it is destroyed before it.
    CObjInfoDialog dialog(tree);
    ASSERT_TRUE(dialog.CreateChild(&parent));
    EXPECT_EQ(dialog.HasTree(), tree);
    // One dialog serves all the cases, so each report must replace the rows and heading of the one
    // before. The empty report at the end shows that both are really cleared.
    for (const ReportCase& c : cases) {
        dialog.ShowMetricsText(c.text);
        EXPECT_EQ(dialog.Rows(), c.rows) << c.what;
        EXPECT_EQ(dialog.Heading(), c.heading) << c.what;
    }
}

TEST_P(ReportListTest, TheListHasItsColumnsOrTabStops) {
    QWidget parent;
    CObjInfoDialog dialog(GetParam());
    ASSERT_TRUE(dialog.CreateChild(&parent));
    if (GetParam()) {
        ui::ListCtrl* list = dialog.ReportList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Field"));
        EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Value"));
        EXPECT_EQ(list->GetColumnWidth(0), 72);
        EXPECT_EQ(list->GetColumnWidth(1), 200);
        return;
    }
    ui::ListBox* list = dialog.PlainList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->TabStopPixels().size(), 2u);
    // 72 and 272 pixels through dialog units: within the rounding of one unit.
    const int unit = (list->DialogBaseX() + 3) / 4;
    EXPECT_NEAR(list->TabStopPixels()[0], 72, unit);
    // 272 is the 72 of the first column plus the 200 of the second, so both lists share the same
    // layout.
    EXPECT_NEAR(list->TabStopPixels()[1], 272, unit);
}

INSTANTIATE_TEST_SUITE_P(Lists, ReportListTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs in the test output instead of numbering them.
                             return info.param ? "Report" : "Plain";
                         });

TEST_F(InfoListTest, ALongLabelInThePlainListIsCutWithDots) {
    QWidget parent;
    CObjInfoDialog dialog(false);
    ASSERT_TRUE(dialog.CreateChild(&parent));
    const std::string label = "Circumference of the outline";
    dialog.ShowMetricsText("<fld>" + label + "</fld>\r\n<n>12.5</n>\r\n<fld>Area</fld>\r\n<n>3</n>\r\n");
    const auto rows = dialog.Rows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string& cut = rows[0].first;
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // Searching backwards from position 0 can only match at the start, so this checks that what
    // stands before the dots is an unchanged beginning of the label.
    EXPECT_EQ(label.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << cut;
    // The limit of 68 pixels leaves a gap of about 4 before the value at the tab stop near 72.
    EXPECT_LE(QFontMetrics(dialog.PlainList()->font()).horizontalAdvance(ui::ToQString(cut)), 68);
    EXPECT_EQ(rows[0].second, "12.5");
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Area", "3"}));
}

TEST_F(InfoListTest, TextsAreCutFromTheEndWithoutBlanksBeforeTheDots) {
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    // The width is measured with the same metrics that the function gets, so the results do not
    // depend on which font is really installed.
    const int width = metrics.horizontalAdvance(QStringLiteral("Abc..."));
    // A text that fits is returned whole, without dots.
    EXPECT_EQ(FitTextToWidth("Abc", width, metrics), "Abc");
    // The three blanks after "Abc" would end up before the dots, so they are dropped.
    EXPECT_EQ(FitTextToWidth("Abc   Defghijklmnop", width, metrics), "Abc...");
    EXPECT_EQ(FitTextToWidth("Abcdefghijklmnop   ", width, metrics), "Abc...");
    EXPECT_EQ(FitTextToWidth("Abcdefgh", 1, metrics), "...") << "nothing of the text fits";
}

} // namespace
