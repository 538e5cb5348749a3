/*
 * Serves the program's host requests with Qt and the ui layer. File dialogs go to the current
 * modal runner, messages to the ui queue and time to the clock services. The wait cursor depth,
 * beep count and caret position are kept here, while the mouse position is asked from Qt. The beep
 * and the wait cursor leave Qt alone while no application object exists.
 */
#include "platform/QtHost.h"

#include <QApplication>
#include <QCursor>

#include "platform/Clock.h"
#include "platform/FrameWnd.h"
#include "platform/ModalRunner.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/WinApp.h"

namespace ui {

int QtHost::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ui::MessageBox(text, caption, flags);
}

void QtHost::Beep(unsigned) {
    ++beeps_;
    if (QApplication::instance() != nullptr)
        QApplication::beep();
}

void QtHost::BeginWaitCursor() {
    // Calls nest: only the first one changes the cursor, and EndWaitCursor restores it when the
    // count is back at 0.
    if (waitDepth_++ == 0 && QApplication::instance() != nullptr)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtHost::EndWaitCursor() {
    // An end without a begin is ignored, which keeps the count from going below zero.
    if (waitDepth_ == 0)
        return;
    if (--waitDepth_ == 0 && QApplication::instance() != nullptr)
        QApplication::restoreOverrideCursor();
}

uint32_t QtHost::TickCount() {
    return TimeService::Instance().Now();
}

platform::DateTime QtHost::LocalTime() {
    return platform::CurrentLocalTime();
}

bool QtHost::PostMessage(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Window 0 stands for the main window; without one the message is not posted and the result is
    // false.
    if (window == 0) {
        WinApp* app = App();
        FrameWnd* main = app != nullptr ? app->GetMainWnd() : nullptr;
        if (main == nullptr)
            return false;
        window = main->Handle();
    }
    return ui::PostMessage(window, message, wparam, lparam);
}

bool QtHost::PostCommand(uint32_t command) {
    return PostMessage(0, kWmCommand, MakeWParam(command, 0), 0);
}

std::optional<std::string> QtHost::FileOpenDialog(const platform::FileDialogRequest& request) {
    ModalScope scope;
    return CurrentModalRunner().RunFileDialog(request, false);
}

std::optional<std::string> QtHost::FileSaveDialog(const platform::FileDialogRequest& request) {
    ModalScope scope;
    return CurrentModalRunner().RunFileDialog(request, true);
}

platform::HostPoint QtHost::CaretPosition() {
    return caret_;
}

void QtHost::SetCaretPosition(platform::HostPoint point) {
    caret_ = point;
}

platform::HostPoint QtHost::CursorPosition() {
    const QPoint position = QCursor::pos();
    return {position.x(), position.y()};
}

void QtHost::SetCursorPosition(platform::HostPoint point) {
    QCursor::setPos(point.x, point.y);
}

} // namespace ui
