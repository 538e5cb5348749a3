// The save-setup dialog, driven through its controls: what it shows for the options in the
// settings file, and what OK and Cancel leave there.
#include "SaveSetupDialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Profile.h"
#include "platform/UiTesting.h"

namespace kd25 {
namespace {

class SaveSetup : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        settings_ = ::testing::TempDir() + "kdw-save-setup-" + std::to_string(getpid()) + ".ini";
        std::remove(settings_.c_str());
    }
    void TearDown() override {
        std::remove(settings_.c_str());
        WindowTest::TearDown();
    }
    void Store(const char* value) { platform::ProfileWriteString(settings_, "KDW 3.0 Filter", "Settings", value); }
    int Stored() { return platform::ProfileGetInt(settings_, "KDW 3.0 Filter", "Settings", -1); }
    std::string settings_;
};

TEST_F(SaveSetup, TheDialogShowsAndWritesTheSettings) {
    struct Case {
        const char* stored; // null: no section
        bool faster;
        bool precision;
        int click; // a control to click first, 0 for none
        bool ok;
        int written; // -1: nothing written
    };
    const Case cases[] = {
        {nullptr, true, true, 0, true, 7},   // a file without the section behaves as 7
        {"71", true, true, 0, true, 71},     // 0x47: the trace bit 0x40, which no control shows, stays
        {"0", false, false, 1001, true, 6},  // faster load time chosen
        {"7", true, true, 1003, true, 6},    // full precision switched off
        {"7", true, true, 1002, false, 7},   // Cancel writes nothing
        {"135", true, true, 1002, true, 129}, // 0x80 keeps its value
    };
    for (const Case& c : cases) {
        std::remove(settings_.c_str());
        if (c.stored != nullptr)
            Store(c.stored);
        runner.ExpectDialog([&](ui::Dialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Zandorin KDW 3.0 Save Setup");
            EXPECT_EQ(dialog.IsDlgButtonChecked(1001) != 0, c.faster) << (c.stored ? c.stored : "none");
            EXPECT_EQ(dialog.IsDlgButtonChecked(1002) != 0, !c.faster);
            EXPECT_EQ(dialog.IsDlgButtonChecked(1003) != 0, c.precision);
            if (c.click != 0)
                static_cast<QAbstractButton*>(dialog.GetDlgItem(c.click))->click();
            ui::testing::Click(dialog, static_cast<int>(c.ok ? ui::kIdOk : ui::kIdCancel));
        });
        EXPECT_EQ(RunSaveSetupDialog(settings_), 0);
        const int expected = c.ok ? c.written : (c.stored != nullptr ? std::stoi(c.stored) : -1);
        EXPECT_EQ(Stored(), expected) << (c.stored ? c.stored : "none") << " " << c.click;
    }
}

} // namespace
} // namespace kd25
