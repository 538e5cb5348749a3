// The External Text Alignment dialog: the position it opens on, the one clicked, and Cancel.
#include <gtest/gtest.h>

#include "Resources/ResourceIds.h"
#include "Resources/Resources.h"
#include "Setup/ExternalAlignDialog.h"
#include "platform/UiTesting.h"

namespace {

class ExternalAlign : public ui::testing::WindowTest {
protected:
    void SetUp() override {
        ui::testing::WindowTest::SetUp();
        kdw::RegisterResources();
    }
    static int Checked(ui::Dialog& dialog) {
        for (int id = 1000; id <= 1008; ++id) {
            if (dialog.IsDlgButtonChecked(id))
                return id - 999;
        }
        return 0;
    }
};

TEST_F(ExternalAlign, ThePositionChosenComesBack) {
    struct Case {
        int start;
        int shown;   // the position checked on entry, 0 for none
        int click;   // radio button to click, 0 for none
        bool ok;
        int result;
    };
    const Case cases[] = {
        {3, 3, 0, true, 3},    {3, 3, 1006, true, 7}, {10, 0, 0, true, 10},
        {10, 0, 1000, true, 1}, {5, 5, 1008, false, 0},
    };
    for (const Case& c : cases) {
        runner.ExpectDialog(
            [&](ui::Dialog& dialog) {
                EXPECT_EQ(Checked(dialog), c.shown) << c.start;
                if (c.click != 0)
                    ui::testing::Click(dialog, c.click);
                ui::testing::Click(dialog, static_cast<int>(c.ok ? ui::kIdOk : ui::kIdCancel));
            },
            kdw::kIddExternalAlign);
        EXPECT_EQ(RunExternalAlignDialog(c.start), c.result) << c.start << " " << c.click;
    }
}

} // namespace
