// The import and export option dialogs, driven through their controls: what they show, the colour
// editing, the defaults, the decimals' arrows, and what OK and Cancel leave in the settings file.
#include "OptionDialogs.h"

#include "TempFolder.h"

#include "kddb/App.h"

#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/Profile.h"
#include "platform/UiTesting.h"

#include <QScrollBar>

namespace dxf {
namespace {

using ui::testing::Click;

// Clicks a check box (wherever its label ends).
void Toggle(ui::Dialog& d, int id) {
    static_cast<QAbstractButton*>(d.GetDlgItem(id))->click();
}

// Clicks the entry of a list box with the mouse.
void ClickEntry(ui::Dialog& d, int id, int entry) {
    // Item rectangles are in the coordinates of the viewport, so the click goes there and not to
    // the list box itself. A failed assertion leaves just this helper, and the calling test goes
    // on.
    auto* list = static_cast<ui::ListBox*>(d.GetDlgItem(id));
    QRect rect;
    ASSERT_NE(list->GetItemRect(entry, rect), -1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

class OptionDialogs : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::InstallHost(&host_);
        // The tests save settings, so they work on a copy in a temporary folder and leave the test
        // data unchanged.
        folder_.Write("KDW30.INI",
                      kdwtest::TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        ini_ = folder_.File("KDW30.INI");
        app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the application goes while the host it was created under is
        // still installed.
        AppDispose(&app_);
        platform::InstallHost(nullptr);
        WindowTest::TearDown();
    }
    std::string Key(const char* section, const char* key) {
        // The fallback text lets a missing key be told from a stored 0.
        return platform::ProfileGetString(ini_, section, key, "(none)");
    }
    static std::string Text(ui::Dialog& d, int id) { return d.GetDlgItemText(id); }

    platform::HeadlessHost host_;
    kdwtest::TempFolder folder_;
    std::string ini_;
    App* app_ = nullptr;
};

// The function given to ExpectDialog runs later, inside the modal loop of DxfSetup. What it
// changes is checked twice: as keys in the settings file and by loading the options again.
TEST_F(OptionDialogs, TheImportDialogEditsColoursAndSavesOnOk) {
    runner.ExpectDialog([](ui::Dialog& d) {
        auto* list = static_cast<ui::ListBox*>(d.GetDlgItem(1006));
        ASSERT_EQ(list->GetCount(), 255);
        EXPECT_EQ(list->GetText(0), "  1");
        EXPECT_EQ(list->GetCurSel(), 0);
        // Colour 1 of the defaults is red.
        EXPECT_EQ(Text(d, 1024), "255");
        EXPECT_EQ(Text(d, 1025), "0");
        EXPECT_EQ(Text(d, 1026), "0");
        for (int id : {1033, 1034, 1035, 1036, 1037}) {
            EXPECT_EQ(d.IsDlgButtonChecked(id), 1) << id;
        }
        EXPECT_EQ(d.IsDlgButtonChecked(1044), 0);
        // Colour 5 takes the third basic colour, then a green of 17 from its bar.
        ClickEntry(d, 1006, 4);
        EXPECT_EQ(list->GetCurSel(), 4);
        EXPECT_EQ(Text(d, 1026), "255"); // colour 5 is blue
        Click(d, 1008 + 2);
        // Setting the bar rebuilds the colour from all three bars, so the red of the basic colour
        // chosen before must survive; the last check relies on this.
        static_cast<QScrollBar*>(d.GetDlgItem(1028))->setValue(17);
        EXPECT_EQ(Text(d, 1025), "17");
        // Layers are no longer overwritten; Ignore Unknown Objects is set.
        Toggle(d, 1036);
        Toggle(d, 1044);
        Click(d, 1032);
    }, kImportDialogId);
    EXPECT_EQ(DxfSetup(app_, 1), 1);
    EXPECT_EQ(Key("ACAD_Import", "OverwriteLayers"), "0");
    EXPECT_EQ(Key("ACAD_Import", "IgnoreUnknownObjects"), "1");
    ImportOptions options;
    LoadImportOptions(app_, options, false);
    // Plain arithmetic is enough because the layers bit is set in the defaults and the ignore bit
    // is not, as the check boxes showed at the start.
    EXPECT_EQ(options.optionWord, kImportDefaultOptions - kImportOverwriteLayers + kImportIgnoreUnknownObjects);
    EXPECT_EQ((options.colourTable[4] >> 8) & 0xFF, 17u);
    EXPECT_EQ(options.colourTable[4] & 0xFF, options.basicColours[2] & 0xFF);
}

// Set Defaults alters the options in memory alone, so after Cancel the file must equal its former
// bytes.
TEST_F(OptionDialogs, SetDefaultsAndCancel) {
    runner.ExpectDialog([](ui::Dialog& d) {
        Toggle(d, 1033);
        Toggle(d, 1044);
        ClickEntry(d, 1006, 3);
        Click(d, 1030);
        EXPECT_EQ(static_cast<ui::ListBox*>(d.GetDlgItem(1006))->GetCurSel(), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(1033), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(1044), 0);
        EXPECT_EQ(static_cast<ui::ComboBox*>(d.GetDlgItem(1038))->GetCurSel(), 0);
        Click(d, 2);
    }, kImportDialogId);
    const std::string before = kdwtest::TempFolder::ReadFile(ini_);
    EXPECT_EQ(DxfSetup(app_, 1), 0);
    EXPECT_EQ(kdwtest::TempFolder::ReadFile(ini_), before);
}

TEST_F(OptionDialogs, TheExportDialogsArrowsStopAtFourteenAndOne) {
    ASSERT_TRUE(platform::ProfileWriteString(ini_, "ACAD_Export", "Decimal", "13"));
    // Starts every flag at 0, so the ones read at the end must come from the defaults button or,
    // for Unblock, from the toggle.
    for (const char* key : {"Unblock", "MB_Groups", "MB_Dimensions", "MB_DoubleLines", "MB_Curves", "MB_HatchPatterns",
                            "Block"}) {
        ASSERT_TRUE(platform::ProfileWriteString(ini_, "ACAD_Export", key, "0"));
    }
    runner.ExpectDialog([](ui::Dialog& d) {
        EXPECT_EQ(Text(d, 1000), "13");
        EXPECT_FALSE(d.GetDlgItem(1043)->isEnabled());
        // From 13 the first click gives 14 and the second changes nothing.
        Click(d, 1001);
        Click(d, 1001);
        EXPECT_EQ(Text(d, 1000), "14");
        Click(d, 1005); // the defaults
        EXPECT_EQ(Text(d, 1000), "6");
        EXPECT_EQ(d.IsDlgButtonChecked(1039), 1);
        // Five clicks take the default of 6 down to 1; the other three must be ignored.
        for (int i = 0; i < 8; ++i) {
            Click(d, 1002);
        }
        EXPECT_EQ(Text(d, 1000), "1");
        Toggle(d, 1003);
        Click(d, static_cast<int>(ui::kIdOk));
    }, kExportDialogId);
    // Export returns 0 even after OK, so success shows in the file and not in the result.
    EXPECT_EQ(DxfSetup(app_, 0), 0);
    EXPECT_EQ(Key("ACAD_Export", "Decimal"), "1");
    EXPECT_EQ(Key("ACAD_Export", "Unblock"), "1");
    EXPECT_EQ(Key("ACAD_Export", "MB_Curves"), "1");
}

TEST_F(OptionDialogs, NoSettingsFileNoDialog) {
    // Without an application there is no settings file, and DxfSetup returns before it makes a
    // dialog; hence no dialog is expected here.
    EXPECT_EQ(DxfSetup(nullptr, 1), 0);
}

} // namespace
} // namespace dxf
