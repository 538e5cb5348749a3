// The About box's hidden credits: Ctrl+F12 while clicking the box itself opens them, Ctrl or F12
// alone does nothing; the sheet without caption, its five pages, its one button and its animation.
#include <QPushButton>
#include <QTabBar>

#include "AppTesting.h"
#include "Resources/ResourceIds.h"
#include "Resources/WindowResourceIds.h"
#include "Shell/AboutDialog.h"
#include "Shell/CreditsSheet.h"
#include "Shell/MainFrame.h"
#include "platform/PropertySheet.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"

namespace {

class CreditsTest : public kdwtest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        app->InstallHooks();
    }
    // A click on a corner of the box that no control covers.
    static void ClickBox(ui::Dialog& box, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(&box, Qt::LeftButton, keys, QPoint(2, box.height() - 2));
    }
};

TEST_F(CreditsTest, OnlyCtrlWithF12DownOpensTheCredits) {
    int sheets = 0;
    runner.ExpectDialog(
        [&](ui::Dialog& about) {
            ClickBox(about, Qt::ControlModifier); // Ctrl alone
            QTest::keyPress(&about, Qt::Key_F12);
            ClickBox(about, Qt::NoModifier); // F12 alone
            EXPECT_EQ(sheets, 0);
            ClickBox(about, Qt::ControlModifier); // both: the credits
            EXPECT_EQ(sheets, 1);
            QTest::keyRelease(&about, Qt::Key_F12);
            ClickBox(about, Qt::ControlModifier);
            EXPECT_EQ(sheets, 1);
            about.EndDialog(ui::kIdOk);
        },
        kdw::kIddAbout);
    runner.ExpectDialog([&](ui::Dialog& dialog) {
        ++sheets;
        auto* sheet = dynamic_cast<CCreditsSheet*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Title(), "Best People");
        EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint) << "no caption";
        ASSERT_EQ(sheet->GetPageCount(), 5);
        const std::vector<unsigned> templates = {311, 312, 313, 316, 319};
        const std::vector<std::string> captions = {"Engineering", "Quality Assurance", "H.O.P.R.W.",
                                                   "Zoo Keepers", "Zandorin Hall of Fame"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(sheet->GetPage(i)->TemplateId(), templates[static_cast<size_t>(i)]);
            EXPECT_EQ(ui::ToCp1252(sheet->GetTabControl()->tabText(i)), captions[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        EXPECT_EQ(sheet->Button(ui::kIdCancel), nullptr);
        EXPECT_EQ(sheet->Button(ui::kIdApplyNow), nullptr);
        EXPECT_EQ(sheet->Button(ui::kIdHelp), nullptr);
        QPushButton* ok = sheet->Button(ui::kIdOk);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("Appreciate"));
        EXPECT_EQ(ok->geometry().right() + 1, sheet->width() - 10);
        // The animation box in the bottom left corner, a frame every 200 ms, ten frames round.
        QWidget* box = sheet->AnimationBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ui::ControlId(box), 18);
        EXPECT_EQ(box->geometry(), QRect(QPoint(10, sheet->height() - 32), QPoint(41, sheet->height() - 15)));
        EXPECT_EQ(sheet->FrameCounter(), 0);
        ui::TimeService::Instance().Advance(199);
        EXPECT_EQ(sheet->FrameCounter(), 0);
        ui::TimeService::Instance().Advance(1);
        EXPECT_EQ(sheet->FrameCounter(), 1);
        ui::TimeService::Instance().Advance(200 * 9);
        EXPECT_EQ(sheet->FrameCounter(), 0);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    CAboutDialog about(app->MainFrame());
    about.DoModal();
    EXPECT_EQ(sheets, 1);
}

} // namespace
