// The host services of a program with windows: message boxes and file dialogs run through the
// ModalRunner, beeps and the wait cursor go to Qt, posted messages and commands go to the windows
// by handle (0: the application's main window), the clock is the TimeService's.
#pragma once

#include "platform/HostServices.h"

namespace ui {

class QtHost : public platform::HostServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void Beep(unsigned type) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    uint32_t TickCount() override;
    platform::DateTime LocalTime() override;
    bool PostMessage(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool PostCommand(uint32_t command) override;
    std::optional<std::string> FileOpenDialog(const platform::FileDialogRequest& request) override;
    std::optional<std::string> FileSaveDialog(const platform::FileDialogRequest& request) override;
    platform::HostPoint CaretPosition() override;
    void SetCaretPosition(platform::HostPoint point) override;
    platform::HostPoint CursorPosition() override;
    void SetCursorPosition(platform::HostPoint point) override;

    int WaitCursorDepth() const { return waitDepth_; }
    int BeepCount() const { return beeps_; }

private:
    int waitDepth_ = 0;
    int beeps_ = 0;
    platform::HostPoint caret_;
};

} // namespace ui
