// The tip of the day: the settings it reads and writes, the tips it shows, and the dialog.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kdtip/Tips.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/UiTesting.h"
#include "TipDialog.h"
#include "TipResources.h"

namespace {

// Gives each test its own temporary folder, which also serves as the program folder. The search
// for a missing tips file therefore finds just what the test wrote.
class Tips : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        tips::RegisterResources();
        // mkdtemp replaces the six X in place, so the pattern has to be a string that can be
        // modified.
        std::string pattern = platform::TempFolder() + "kdtip.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
        platform::SetProgramFolder(folder);
        settings = folder + "KDW30.INI";
    }
    void TearDown() override {
        // The program folder is a global setting; left as it is, it would point later tests to a
        // deleted folder.
        platform::SetProgramFolder("");
        std::filesystem::remove_all(folder);
        ui::testing::WindowTest::TearDown();
    }
    // Binary mode keeps the line ends exactly as given, which matters for the \r\n file and for
    // comparing the settings text.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder + name, std::ios::binary) << text; }
    std::string Read(const std::string& name) {
        std::ifstream in(folder + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string folder;
    std::string settings;
};

TEST_F(Tips, ShowAtStartupReadsTheSetting) {
    EXPECT_EQ(ShowAtStartup(settings.c_str()), 0); // no file, no section
    Write("KDW30.INI", "[KDTips]\nShowTipsAtStartup=1\n");
    EXPECT_EQ(ShowAtStartup(settings.c_str()), 1);
    EXPECT_EQ(ShowAtStartup(nullptr), 0);
}

TEST_F(Tips, NextTipGoesThroughAllAndBackToTheFirst) {
    Write("tips.txt", "3\r\nFirst\r\nSecond\r\nThird\r\n");
    CTipDialog dialog(nullptr, folder + "tips.txt", "", false);
    ASSERT_TRUE(dialog.LoadFirstTip(4)); // 4 mod 3
    EXPECT_EQ(dialog.TipIndex(), 1);
    EXPECT_EQ(dialog.TipText(), "Second");
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dialog.LoadNextTip());
        seen.push_back(dialog.TipText());
    }
    // Starting at index 1 of 3, the steps go to 2, wrap to 0 and come back to 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"Third", "First", "Second"}));
}

TEST_F(Tips, ACountBelowOneShowsTheOnlyTip) {
    Write("tips.txt", "0\nignored\n");
    CTipDialog dialog(nullptr, folder + "tips.txt", "", false);
    ASSERT_TRUE(dialog.LoadFirstTip(0));
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(dialog.TipText().rfind("This is the first and the only tip so far.", 0), 0u);
    ASSERT_TRUE(dialog.LoadNextTip());
    EXPECT_EQ(dialog.TipText().rfind("This is the first and the only tip so far.", 0), 0u);
}

TEST_F(Tips, AMissingFileIsLookedForInTheProgramFolder) {
    Write("KDTIPS.TXT", "1\nFrom the program folder\n");
    // The folder doesn't exist, so only the file name is kept and looked up in the program folder.
    CTipDialog found(nullptr, "/no/such/folder/KDTIPS.TXT", "", false);
    ASSERT_TRUE(found.LoadFirstTip(0));
    EXPECT_EQ(found.TipText(), "From the program folder");
    EXPECT_EQ(found.TipsPath(), folder + "KDTIPS.TXT");
    CTipDialog missing(nullptr, "/no/such/folder/OTHER.TXT", "", false);
    EXPECT_FALSE(missing.LoadFirstTip(0));
    // Both places were tried, and the message names the second one.
    EXPECT_EQ(missing.TipText(), "You should not touch system files. It is hard to live without them (" + folder +
                                     "OTHER.TXT is missing).");
}

TEST_F(Tips, TheDialogEnablesNextOnlyWithTipsAndWritesAChangedChoice) {
    // A bare file name: if it can't be opened as it stands, it is found through the program
    // folder, which is this test's folder.
    Write("KDW30.INI", "[KDTips]\nTipsFile=tips.txt\nShowTipsAtStartup=1\n");
    Write("tips.txt", "2\nOne\nTwo\n");
    // Queued before ShowTip, which doesn't return until the dialog has closed.
    runner.ExpectDialog(
        [](ui::Dialog& dialog) {
            EXPECT_TRUE(dialog.GetDlgItem(tips::kIdNextTip)->isEnabled());
            EXPECT_EQ(dialog.IsDlgButtonChecked(tips::kIdShowAtStartup), 1);
            // Valid because ShowTip builds a CTipDialog for this template.
            auto& tip = static_cast<CTipDialog&>(dialog);
            EXPECT_EQ(dialog.GetDlgItem(tips::kIdTipPane)->width(), TipPicture().width() + 2 * tip.Margin());
            // The dialog grows with the pane: the buttons moved right stay inside it.
            for (const int id : {1, tips::kIdNextTip, tips::kIdHelp})
                EXPECT_LE(dialog.GetDlgItem(id)->geometry().right(), dialog.width()) << id;
            EXPECT_EQ(tip.TipFont().pixelSize(), TipFontHeight(QGuiApplication::primaryScreen()->geometry().width()));
            // The setting was 1, so OK with the box cleared returns 0, differs from it and is
            // written as "0".
            dialog.CheckDlgButton(tips::kIdShowAtStartup, 0);
            ui::testing::Click(dialog, 1);
        },
        tips::kIddTip);
    EXPECT_EQ(ShowTip(nullptr, settings.c_str(), ""), 1);
    EXPECT_EQ(platform::ProfileGetString(settings, "KDTips", "ShowTipsAtStartup", ""), "0");
}

TEST_F(Tips, CancelAndAnUnchangedChoiceWriteNothing) {
    const std::string text = "[KDTips]\nTipsFile=missing.txt\nShowTipsAtStartup=1\n";
    Write("KDW30.INI", text);
    runner.ExpectDialog(
        [](ui::Dialog& dialog) {
            EXPECT_FALSE(dialog.GetDlgItem(tips::kIdNextTip)->isEnabled()); // no tips file
            dialog.CheckDlgButton(tips::kIdShowAtStartup, 0);
            // Ends with Cancel's result after the box was changed, so the change must be dropped.
            dialog.EndDialog(2);
        },
        tips::kIddTip);
    EXPECT_EQ(ShowTip(nullptr, settings.c_str(), ""), 1);
    // The second run is the other case: OK with the box still ticked returns 1, the same as the
    // setting.
    runner.ExpectDialog([](ui::Dialog& dialog) { ui::testing::Click(dialog, 1); }, tips::kIddTip);
    EXPECT_EQ(ShowTip(nullptr, settings.c_str(), ""), 1);
    // Compares the whole file, so even rewriting the same value in another layout would fail.
    EXPECT_EQ(Read("KDW30.INI"), text);
}

TEST(TipLayout, MarginAndFontFollowTheScreen) {
    // There is no window fixture here, so the application is requested first; TipPicture draws
    // text and needs it.
    ui::testing::Application();
    EXPECT_EQ(TipMargin(799), 16);
    EXPECT_EQ(TipMargin(639), 6);
    EXPECT_EQ(TipFontHeight(640), 8);
    // 800 is past the first limit, 721, but under the second, 961; 640 and 1280 fall on either
    // side.
    EXPECT_EQ(TipFontHeight(800), 10);
    EXPECT_EQ(TipFontHeight(1280), 12);
    EXPECT_EQ(TipPicture().size(), QSize(240, 32));
}

} // namespace
