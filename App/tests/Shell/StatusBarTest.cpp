// The status bar: the texts of the clock, date and zoom panes, progress mode, and the progress
// display that the engine drives through the App's callbacks, Esc included.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

#include <cmath>

#include "AppTesting.h"
#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/UiIds.h"
#include "Resources/ResourceIds.h"
#include "Shell/ControlBarSupport.h"
#include "Shell/EngineCallbacks.h"
#include "Shell/KD25StatusBar.h"
#include "Shell/MainFrame.h"
#include "Shell/StatusPanes.h"

namespace {

using kdwtest::AppTest;

// An iTime of 0 asks for the twelve-hour text with its AM or PM marker, 1 for the 24-hour text
// without one.
struct ClockCase {
    int iTime;
    int hour;
    int minute;
    const char* text;
};

// An hour of one digit is padded with a space, not a zero, so the text keeps its width: 13:00
// becomes " 1:00 PM". Hour 0 reads as 12 in the twelve-hour form but stays 0 in the other.
const ClockCase kClockCases[] = {
    {0, 0, 30, "12:30 AM"}, {0, 9, 5, " 9:05 AM"}, {0, 11, 59, "11:59 AM"}, {0, 12, 0, "12:00 PM"},
    {0, 12, 1, "12:01 PM"}, {0, 13, 0, " 1:00 PM"}, {0, 23, 59, "11:59 PM"}, {1, 9, 5, " 9:05"},
    {1, 0, 0, " 0:00"},     {1, 23, 7, "23:07"},
};

TEST(StatusPanes, ClockTextsFollowTheIntlSettings) {
    for (const ClockCase& c : kClockCases) {
        const IntlSettings settings = MakeIntlSettings(c.iTime, "M/d/yy", ":", "AM", "PM");
        EXPECT_EQ(FormatClockTime(settings, c.hour, c.minute), c.text) << c.hour << ":" << c.minute;
    }
    // With iTime 1 the two markers must not show up: 14:03 gives just "14.03", without "nachm.".
    const IntlSettings dots = MakeIntlSettings(1, "dd.MM.yyyy", ".", "vorm.", "nachm.");
    EXPECT_EQ(FormatClockTime(dots, 14, 3), "14.03");
}

// The settings come from a WIN.INI in the program folder, else from the fixed defaults.
TEST(StatusPanes, TheClockReadsWinIni) {
    // The folder has no WIN.INI yet when the first read below takes place, so that read has to
    // give the defaults.
    kdwtest::ProgramFolder folder;
    const IntlSettings defaults = ReadIntlSettings();
    EXPECT_EQ(FormatClockTime(defaults, 12, 0), "12:00 PM");
    EXPECT_EQ(FormatClockDate(defaults, 5, 3, 2024), "3/5/24"); // the system's "M/d/yy"
    folder.Write("WIN.INI", "[intl]\r\niTime=0\r\nsTime=.\r\ns1159=am\r\ns2359=pm\r\nsShortDate=d/M/yyyy\r\n");
    // Settings are a snapshot taken by the call, so each change of the file needs a new read.
    const IntlSettings own = ReadIntlSettings();
    EXPECT_EQ(FormatClockTime(own, 12, 0), "12.00 pm");
    EXPECT_EQ(FormatClockTime(own, 0, 5), "12.05 am");
    // The pattern puts the day first, so 5 March is 5/3. Its yyyy still gives a year of two
    // digits.
    EXPECT_EQ(FormatClockDate(own, 5, 3, 2024), "5/3/24");
    // Only iTime is left in the file now. The colon in the next result shows that a missing sTime
    // takes its default and not the dot read before.
    folder.Write("WIN.INI", "[intl]\r\niTime=1\r\n");
    EXPECT_EQ(FormatClockTime(ReadIntlSettings(), 12, 0), "12:00");
}

// The order is 0 for month first, 1 for day first and 2 for year first.
struct DateCase {
    const char* pattern;
    int order;
    const char* format;
    const char* text; // 5 March 2024
};

// A doubled letter gives %02d and a single one %d, while the year takes two digits even for yyyy.
// The last pattern has no year: it loses its own order and dots and is shown month first with
// slashes, as 03/05/24.
const DateCase kDateCases[] = {
    {"M/d/yy", 0, "%d/%d/%02d", "3/5/24"},       {"MM/dd/yy", 0, "%02d/%02d/%02d", "03/05/24"},
    {"dd/MM/yy", 1, "%02d/%02d/%02d", "05/03/24"}, {"yy-MM-dd", 2, "%02d-%02d-%02d", "24-03-05"},
    {"dd.MM.yyyy", 1, "%02d.%02d.%02d", "05.03.24"}, {"dd.MM", 0, "%02d/%02d/%02d", "03/05/24"},
};

TEST(StatusPanes, DateTextsFollowTheShortDatePattern) {
    for (const DateCase& c : kDateCases) {
        const IntlSettings settings = MakeIntlSettings(0, c.pattern, ":", "AM", "PM");
        EXPECT_EQ(settings.dateOrder, c.order) << c.pattern;
        EXPECT_EQ(settings.dateFormat, c.format) << c.pattern;
        // The arguments are day, month, year. The day and the month differ, so a swapped order
        // shows in the text.
        EXPECT_EQ(FormatClockDate(settings, 5, 3, 2024), c.text) << c.pattern;
    }
}

TEST(StatusPanes, ZoomTexts) {
    // A ratio of 1 is 100%. 0.005 is 0.5% and rounds up to 1%, while 0.004 would round to nothing
    // and shows as "<1%". At the other end 100 still gives its number, and 100.5 is past the
    // limit.
    const std::pair<double, const char*> cases[] = {
        {0.004, "<1%"}, {0.005, "1%"}, {1.234, "123%"}, {100, "10000%"}, {100.5, ">10000%"},
    };
    for (const auto& [ratio, text] : cases)
        EXPECT_EQ(FormatZoom(ratio), text) << ratio;
}

class Progress : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // When the start fails, the assertion leaves SetUp and the test body is not run, so no
        // test meets the null pointers below.
        ASSERT_TRUE(Start());
        frame = app->MainFrame();
        frame->resize(800, 600);
        frame->show();
        bar = frame->StatusBar();
    }
    // The key is posted, not sent: it waits in the queue until something looks there, as a
    // progress step does. Qt owns a posted event and deletes it, so it has to come from the heap.
    void PressKey(int key) {
        QWidget* target = frame;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
    CMainFrame* frame = nullptr;
    CKD25StatusBar* bar = nullptr;
};

TEST_F(Progress, ModeSwapsThePanesAndGivesThemBack) {
    // A text set by hand lets the comparison at the end tell restored panes from freshly made
    // ones.
    bar->SetPaneText(0, "Ready now", false);
    // This has to be a copy, since the bar's own panes are replaced on entering progress mode.
    const std::vector<ui::StatusPane> before = bar->Panes();
    // A value other than 0 enters the mode and 0 leaves it. The result is 1 when the mode changed
    // and 0 when the bar was already in the wanted state.
    ASSERT_EQ(bar->SetProgressMode(100), 1);
    EXPECT_EQ(bar->SetProgressMode(100), 0); // twice: nothing changes
    EXPECT_TRUE(bar->IsInProgressMode());
    ASSERT_EQ(bar->PaneCount(), 2);
    EXPECT_EQ(bar->GetItemID(1), kdw::kIdPaneProgress);
    ASSERT_NE(bar->ProgressControl(), nullptr);
    EXPECT_EQ(bar->ProgressControl()->GetDlgCtrlID(), static_cast<int>(kdw::kIdProgressControl));
    EXPECT_EQ(bar->SetProgressMode(0), 1);
    EXPECT_EQ(bar->SetProgressMode(0), 0); // leaving when not in it
    EXPECT_EQ(bar->ProgressControl(), nullptr);
    // The sizes must agree before the loop, which indexes both lists by the old count.
    ASSERT_EQ(bar->Panes().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(bar->Panes()[i].id, before[i].id);
        EXPECT_EQ(bar->Panes()[i].style, before[i].style);
        EXPECT_EQ(bar->Panes()[i].width, before[i].width);
        EXPECT_EQ(bar->Panes()[i].text, before[i].text);
    }
}

TEST_F(Progress, StepsMoveThePercentageAndRaiseTheTotal) {
    ASSERT_EQ(EngineProgressBegin(200, "Redrawing"), 1);
    EXPECT_TRUE(app->IsEscArmed());
    EXPECT_EQ(bar->GetPaneText(0), "Redrawing");
    // 50 of 200 steps are 25 percent.
    EXPECT_EQ(EngineProgressStep(50, "Redrawing"), 1);
    EXPECT_EQ(frame->LastPercent(), 25);
    EXPECT_EQ(frame->GetProgressControl(false)->GetPos(), 25);
    // 250 is past the announced 200, so the total rises to 250 and the display stays at 100
    // percent instead of reaching 125.
    EXPECT_EQ(EngineProgressStep(250, "Redrawing"), 1);
    EXPECT_EQ(frame->ProgressTotal(), 250u);
    EXPECT_EQ(frame->LastPercent(), 100);
    EngineProgressEnd();
    EXPECT_FALSE(app->IsEscArmed());
    EXPECT_FALSE(bar->IsInProgressMode());
}

TEST_F(Progress, ATotalOfNothingShowsNoPercentThenTheStepsAsAll) {
    ASSERT_EQ(frame->BeginProgress(0, "Reading"), 1);
    // With a total of 0 there is nothing to divide by, and the percentage stays 0. The later step
    // 5 raises the total to 5, and 5 of 5 is 100 percent.
    EXPECT_EQ(frame->StepProgress(0, "Reading"), 1);
    EXPECT_EQ(frame->LastPercent(), 0);
    EXPECT_EQ(frame->StepProgress(5, "Reading"), 1);
    EXPECT_EQ(frame->ProgressTotal(), 5u);
    EXPECT_EQ(frame->LastPercent(), 100);
    frame->EndProgress();
}

TEST_F(Progress, LargeCountsDoNotOverflow) {
    ASSERT_EQ(frame->BeginProgress(100000000u, "Loading"), 1);
    // 50000000 times 100 is 5000000000, more than 32 bits hold, so the percentage needs wider
    // arithmetic.
    EXPECT_EQ(frame->StepProgress(50000000u, "Loading"), 1);
    EXPECT_EQ(frame->LastPercent(), 50);
    // 99.999999 percent is cut to 99, not rounded: 100 is kept for the finished count.
    EXPECT_EQ(frame->StepProgress(99999999u, "Loading"), 1);
    EXPECT_EQ(frame->LastPercent(), 99);
    frame->EndProgress();
}

TEST_F(Progress, EscStopsTheOperationThroughTheStepCallback) {
    ASSERT_EQ(EngineProgressBegin(1000, "Redrawing"), 1);
    EXPECT_EQ(EngineProgressStep(1, "Redrawing"), 1);
    PressKey(Qt::Key_A); // another key is lost
    EXPECT_EQ(EngineProgressStep(2, "Redrawing"), 1);
    PressKey(Qt::Key_Escape);
    // The beeps so far are counted first, so that only the one of the aborting step is measured.
    const std::size_t beeps = platform::DefaultHeadlessHost().CallsNamed("Beep").size();
    // A result of 0 tells the engine to stop. The key posted above takes effect only here, when
    // the step looks at the queue.
    EXPECT_EQ(EngineProgressStep(3, "Redrawing"), 0);
    EXPECT_EQ(platform::DefaultHeadlessHost().CallsNamed("Beep").size(), beeps + 1);
    EXPECT_FALSE(app->IsEscArmed());
    EXPECT_FALSE(frame->IsProgressActive()); // the aborting step ended the display itself
    EngineProgressEnd();                     // the engine's end only disarms again
    EXPECT_FALSE(bar->IsInProgressMode());
}

TEST_F(Progress, EscOutsideAnOperationSetsNoAbort) {
    ui::Msg msg;
    msg.target = frame;
    msg.message = ui::kWmKeyDown;
    msg.wparam = ui::kVkEscape;
    msg.lparam = 1;
    // The message goes straight to the filter, without the queue. While Esc is not armed it leaves
    // no abort behind; the same message sets one after ArmEsc(true).
    app->PreTranslateMessage(msg);
    EXPECT_EQ(app->TestAndClearAbort(), 0);
    app->ArmEsc(true);
    app->PreTranslateMessage(msg);
    EXPECT_EQ(app->TestAndClearAbort(), 1);
    app->ArmEsc(false);
}

TEST_F(Progress, PostedMessagesWaitWhileTheQueueIsLookedAt) {
    ASSERT_EQ(frame->BeginProgress(10, "Working"), 1);
    // Earlier calls are dropped, so the message texts counted below can come only from the posted
    // command.
    platform::DefaultHeadlessHost().ClearCalls();
    frame->PostMessage(ui::kWmCommand, ui::MakeWParam(39234, 0), 0); // Program Setup: says it is not available
    EXPECT_EQ(frame->StepProgress(1, "Working"), 1);
    EXPECT_TRUE(kdwtest::MessageTexts().empty()); // nothing of the program ran meanwhile
    frame->EndProgress();
    // With the progress over, the ordinary event loop delivers the command that was held back,
    // exactly once.
    QCoreApplication::processEvents();
    EXPECT_EQ(kdwtest::MessageTexts().size(), 1u);
}

TEST_F(Progress, AClickOnTheClockShowsTheDate) {
    const QRect clock = bar->GetItemRect(bar->CommandToIndex(kdw::kIdPaneClock));
    EXPECT_TRUE(bar->ClockShowsTime());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, clock.center());
    EXPECT_FALSE(bar->ClockShowsTime());
    // The pane's text is read after an idle update. The slash tells a date from a time.
    frame->OnIdleUpdateCmdUI();
    EXPECT_NE(bar->GetPaneText(bar->CommandToIndex(kdw::kIdPaneClock)).find('/'), std::string::npos);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, clock.center());
    EXPECT_TRUE(bar->ClockShowsTime());
}

} // namespace

namespace {

// The shared item drawing: a sunken or flat frame and the background of a list item.
TEST_F(AppTest, ItemFramesAndBackgroundsUseTheSystemColours) {
    QImage image(8, 8, QImage::Format_RGB32);
    // Magenta is not expected at any checked place, so a pixel that was left out would show.
    image.fill(Qt::magenta);
    platform::RasterContext dc(image);
    const auto at = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return platform::Rgb(qRed(p), qGreen(p), qBlue(p));
    };
    const platform::ColorRef face = ui::SysColorButtonFace(nullptr);
    const platform::ColorRef window = ui::SysColorWindow(nullptr);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        FillItemBackground(dc, {0, 0, 8, 8}, selected);
        EXPECT_EQ(at(4, 4), selected ? face : window);
        // The right and bottom bounds are exclusive: the rectangle covers pixels 1 to 6 and leaves
        // a border of one pixel to check.
        DrawItemFrame(dc, {1, 1, 7, 7}, selected);
        const QColor frame = QApplication::palette().color(QPalette::Shadow);
        // Only the top and left edges get a dark line, in the palette's shadow colour when
        // selected and the button shadow otherwise. The right and bottom edges show the background
        // colour.
        const platform::ColorRef topLeft =
            selected ? platform::Rgb(frame.red(), frame.green(), frame.blue()) : ui::SysColorButtonShadow(nullptr);
        EXPECT_EQ(at(1, 1), topLeft);
        EXPECT_EQ(at(1, 5), topLeft);
        EXPECT_EQ(at(6, 6), selected ? face : window);
        EXPECT_EQ(at(6, 1), selected ? face : window);
        EXPECT_EQ(at(4, 4), selected ? face : window) << "the inside is left as it was";
        EXPECT_EQ(at(0, 0), selected ? face : window) << "nothing outside the rectangle";
    }
}

TEST_F(AppTest, TheStatusBarFontIsEightPointsOfTheScreenAndSharedWithTheCoordinateFields) {
    ASSERT_TRUE(Start({"-Defaults"}));
    const QFont& font = GetStatusBarFont();
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // At 96 dots per inch this is 8 * 96 / 72 = 10.67, rounded to 11 pixels.
    EXPECT_EQ(font.pixelSize(), static_cast<int>(std::lround(8 * dpi / 72)));
    EXPECT_EQ(font.family(), "Liberation Sans");
    EXPECT_EQ(&font, &GetStatusBarFont()) << "made once";
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->StatusBar()->font().pixelSize(), font.pixelSize());
    EXPECT_EQ(GetFirstFrameWindow(), frame);
    ASSERT_NE(GetSharedMemDC(), nullptr);
    // Two calls must give the same context, as it is shared and not made anew for each caller.
    EXPECT_EQ(GetSharedMemDC(), GetSharedMemDC());
}

} // namespace
