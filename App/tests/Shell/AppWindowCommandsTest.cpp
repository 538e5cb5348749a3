// The application's window commands: the crosshair and aperture over every view's XOR marks, the
// arrangement of the palette windows in their column, the commands of windows this build does not
// have yet, and a close of the program asked for while a view prints.
#include <QMdiArea>

#include "Resources/ResourceIds.h"
#include "Shell/KDPalette.h"
#include "Shell/MetricsDialog.h"
#include "View/ViewTesting.h"
#include "platform/Dialog.h"

namespace {

using kdwtest::ViewTest;

constexpr unsigned kIdCrosshairs = 38125;
constexpr unsigned kIdAperture = 39247;

// Commands run the way a menu would send them, through OnCmdMsg with code 0. Checked sends the
// same id with kCnUpdateCommandUI and reads the check mark back out of the CmdUI, so a test sees
// the state the update handler reports and not just the variable behind it.
class WindowCommandsTest : public ViewTest {
protected:
    void Command(unsigned id) { app->OnCmdMsg(id, 0, nullptr); }
    int Checked(unsigned id) {
        ui::CmdUI state(id);
        app->OnCmdMsg(id, ui::kCnUpdateCommandUI, &state);
        return state.Checked();
    }
    // Cut to the client rectangle, so that images taken at different moments have the same size
    // and can be compared whole.
    QImage Image() const { return view->Image().copy(view->ClientRect()); }
};

TEST_F(WindowCommandsTest, CrosshairsSwitchedOnOverTheApertureDrawBothOnce) {
    const QPoint at(200, 150);
    // The marks are drawn at the pointer, so it has to stand at a known place before a command
    // switches one on.
    QTest::mouseMove(view, at);
    ASSERT_EQ(view->MarksCount(), 0);
    const QImage bare = Image();

    Command(kIdAperture);
    EXPECT_EQ(Checked(kIdAperture), 1);
    EXPECT_EQ(view->MarksCount(), 1);
    const QImage aperture = Image();
    ASSERT_NE(aperture, bare);
    // The circle only: nothing changed outside its box.
    const int r = view->ApertureRadius();
    EXPECT_EQ(r, 10);
    // With y 150 and radius 10 the copy is 139 rows high, rows 0 to 138. The circle starts at row
    // 140, so the strip ends just clear of it and must equal the bare image.
    EXPECT_EQ(aperture.copy(0, 0, aperture.width(), at.y() - r - 1),
              bare.copy(0, 0, bare.width(), at.y() - r - 1));

    Command(kIdCrosshairs);
    EXPECT_EQ(Checked(kIdCrosshairs), 1);
    // MarksCount stays 1 with both marks on: it tells whether the marks as a set are on the view,
    // not how many kinds are switched on.
    EXPECT_EQ(view->MarksCount(), 1);
    // Row 40 lies far above the circle, whose top is at row 140, so only the vertical crosshair
    // line can touch this pixel.
    const QRgb before = bare.pixel(at.x(), 40);
    const QRgb after = Image().pixel(at.x(), 40);
    // One XOR pass inverts the colour and a second would restore it, so the inverse proves a
    // single drawing. The mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(after & 0xFFFFFF, ~before & 0xFFFFFF) << "the vertical line, drawn once";

    // Each mark goes with its own switch: the aperture alone is left, then nothing.
    Command(kIdCrosshairs);
    EXPECT_EQ(Checked(kIdCrosshairs), 0);
    // Switching the crosshairs off takes all marks off the view, the aperture included, although
    // it is still switched on. The next pointer move draws it again.
    EXPECT_EQ(view->MarksCount(), 0);
    // Away and back: the moves bring the aperture back, and ending at the same point lets the
    // result be compared with the earlier image pixel by pixel.
    QTest::mouseMove(view, at + QPoint(30, 30));
    QTest::mouseMove(view, at);
    EXPECT_EQ(view->MarksCount(), 1);
    EXPECT_EQ(Image(), aperture) << "the aperture drawn once, never twice";
    Command(kIdAperture);
    EXPECT_EQ(view->MarksCount(), 0);
    // XOR marks leave no trace only if each drawing is matched by one erasing, so the exact bare
    // image shows that the two stayed in step.
    EXPECT_EQ(Image(), bare);
}

TEST_F(WindowCommandsTest, TheApertureFollowsItsVariableOnlyWhileShown) {
    const QPoint at(220, 160);
    QTest::mouseMove(view, at);
    const QImage bare = Image();
    // Off: only the radius changes.
    app->SetSysInt(var::kAperture, 25);
    EXPECT_EQ(view->ApertureRadius(), 25);
    EXPECT_EQ(view->MarksCount(), 0);
    EXPECT_EQ(Image(), bare);
    // On: the circle is drawn again at the new radius.
    Command(kIdAperture);
    const QImage wide = Image();
    // The old circle has to be erased at radius 25 before the new one is drawn at 5. Erasing at
    // the new radius would leave the wide one behind, and the bare image at the end would not
    // match.
    app->SetSysInt(var::kAperture, 5);
    EXPECT_EQ(view->ApertureRadius(), 5);
    EXPECT_EQ(view->MarksCount(), 1);
    EXPECT_NE(Image(), wide);
    Command(kIdAperture);
    EXPECT_EQ(Image(), bare);
}

TEST_F(WindowCommandsTest, ARepaintKeepsTheCoordinateMarkerOfTheCurrentTool) {
    app->InstallHooks();
    frame->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    Settle();
    app->OnIdle(0);
    // The click below needs a current tool to receive it, so the test stops here if activation,
    // focus and the idle pass have not produced one.
    ASSERT_NE(app->Tools()->GetCurrentTool(), nullptr);
    // The first point of a line: the marker stands at it, the rubber band follows the pointer.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    QTest::mouseMove(view, QPoint(300, 220));
    ASSERT_TRUE(app->Tools()->GetCoordinateMarker().IsShown());
    const QImage shown = Image();
    // The image has to match exactly: a repaint that lost the marker or the preview, or XORed one
    // of them a second time, would change pixels.
    view->RedrawView(true);
    EXPECT_EQ(Image(), shown) << "the marker and the preview are painted again as they were";
    QTest::keyClick(view, Qt::Key_Escape);
}

TEST_F(WindowCommandsTest, ArrangeStacksTheVisiblePalettesInTheColumnAtTheRight) {
    // Two more palettes beside the Selection Info window, as the symbol windows will be.
    std::vector<std::unique_ptr<CKDPalette>> others;
    for (const unsigned id : {kIdSymbolsWindow, kIdBlocksWindow}) {
        auto palette = std::make_unique<CKDPalette>(0, id);
        ASSERT_TRUE(palette->Create("Palette", ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu | kWsThickFrame,
                                    QRect(10, 10, 150, 150), frame));
        auto* pane = new QWidget(palette.get());
        ui::SetControlId(pane, static_cast<int>(id));
        others.push_back(std::move(palette));
    }
    app->ShowToolWindow(38016, true);
    others[0]->show();
    others[1]->show();
    Settle();
    // The expected stacking order: the Selection Info window first, then the two others in the
    // order they were created.
    const std::vector<QWidget*> order = {app->MetricsWindow(), others[0].get(), others[1].get()};

    const QMdiArea* client = frame->MdiArea();
    // The palettes are popup windows placed in screen coordinates, so the MDI area is mapped to
    // the screen before the column is checked against it.
    const QRect area(client->mapToGlobal(QPoint(0, 0)), client->size());
    const QRect column = app->GetPaletteColumnRect();
    EXPECT_EQ(column.width(), 200);
    EXPECT_EQ(column.right(), area.right() - 40);
    EXPECT_EQ(column.top(), area.top() + 40);
    EXPECT_GE(column.height(), 300);

    struct ArrangeCase {
        unsigned command;
        int stepX;
    };
    // Each window goes 20 pixels below the one before, and only cascade also moves it to the
    // right. The third window, step 2, ends at the column moved by (40, 40) for cascade and by (0,
    // 40) for the other two.
    for (const ArrangeCase c : {ArrangeCase{kdw::kIdWindowTile, 0}, ArrangeCase{kdw::kIdWindowCascade, 20},
                                ArrangeCase{kdw::kIdWindowArrange, 0}}) {
        // All windows go back to one small box first, so that the arrangement of the previous
        // command cannot pass for that of this one.
        for (QWidget* window : order)
            window->setGeometry(5, 5, 120, 120);
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(c.command, 0), 0);
        for (size_t i = 0; i < order.size(); ++i) {
            const int step = static_cast<int>(i);
            EXPECT_EQ(order[i]->geometry(), column.translated(c.stepX * step, 20 * step))
                << "command " << c.command << ", window " << i;
        }
    }
    // A hidden palette keeps its place and takes none in the stack.
    others[0]->hide();
    others[0]->setGeometry(5, 5, 120, 120);
    app->ArrangePaletteWindows(kdw::kIdWindowTile);
    EXPECT_EQ(others[0]->geometry(), QRect(5, 5, 120, 120));
    // One step down and not two: the hidden window between them is skipped, so this one follows
    // the Selection Info window directly.
    EXPECT_EQ(others[1]->geometry(), column.translated(0, 20));
}

TEST_F(WindowCommandsTest, TheSymbolAndBlockWindowsAreNotThereYet) {
    // The command flips its variable even though no window appears, while the check mark goes by
    // the visible window. That is why the variable reads 1 and the check 0 after the first
    // command.
    for (const auto& [command, variable] :
         {std::pair{38189u, var::kSymbols}, std::pair{38001u, var::kBlocks}}) {
        // Cleared in each round, so the count of one message below belongs to this command alone.
        platform::DefaultHeadlessHost().ClearCalls();
        Command(command);
        EXPECT_EQ(SysInt(variable), 1) << command;
        EXPECT_EQ(Checked(command), 0) << "no window of it is visible";
        ASSERT_EQ(kdwtest::MessageTexts().size(), 1u) << command;
        EXPECT_NE(kdwtest::MessageTexts()[0].find("not available"), std::string::npos);
        Command(command);
        EXPECT_EQ(SysInt(variable), 0);
        // The messages are not cleared between the two commands, so a count still at 1 means the
        // second added none.
        EXPECT_EQ(kdwtest::MessageTexts().size(), 1u) << "switching it off says nothing";
    }
}

TEST_F(WindowCommandsTest, TheMenusFollowTheShortMenusVariable) {
    ASSERT_EQ(doc->MenuSet(), 0);
    app->SetSysInt(var::kShortMenus, 1);
    EXPECT_EQ(doc->MenuSet(), 1);
    // Both the document's menu set and the menu the frame really shows are checked, since the
    // variable has to reach the two of them.
    EXPECT_EQ(frame->Menu(), ui::FindMenu(kdw::kIdrDrawingShort));
    app->SetSysInt(var::kShortMenus, 0);
    EXPECT_EQ(doc->MenuSet(), 0);
    EXPECT_EQ(frame->Menu(), ui::FindMenu(kdw::kIdrDrawing));
}

TEST_F(WindowCommandsTest, AProgramCloseWhilePrintingWaitsForThePrintingToEnd) {
    // The user closes the program while the print dialog of the view is up.
    runner.ExpectDialog(
        [&](ui::Dialog& print) {
            EXPECT_FALSE(app->IsClosingAllowed());
            frame->SendMessage(ui::kWmClose);
            EXPECT_TRUE(app->IsCloseDeferred());
            EXPECT_TRUE(frame->isVisible());
            EXPECT_EQ(app->GetDrawingDocumentCount(), 1);
            print.EndDialog(ui::kIdCancel);
        },
        kdw::kIddPrintDialog);
    // Opens the print dialog and comes back once the handler has ended it. By then closing is
    // allowed again and the deferred mark is gone, but the close itself has not run yet.
    view->OnCmdMsg(57607, 0, nullptr);
    EXPECT_TRUE(app->IsClosingAllowed());
    EXPECT_FALSE(app->IsCloseDeferred());
    EXPECT_TRUE(frame->isVisible()) << "the close waits for the event loop";
    // The close about to run destroys the view and its document, so the fixture's pointers are
    // cleared before the events are processed.
    view = nullptr;
    doc = nullptr;
    // These two calls stand in for the event loop, in which the close put off during printing is
    // carried out.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(app->GetDrawingDocumentCount(), 0) << "the program closed its drawings";
    EXPECT_FALSE(frame->isVisible());
}

} // namespace
