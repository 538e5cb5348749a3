#pragma once
// Every call from the logic into the user goes through the installed HostServices: message boxes,
// beeps, the wait cursor, the clock, posted messages and commands, the file dialogs, the caret and
// the cursor. The editor installs its own; the default is a HeadlessHost.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace platform {

// Message box buttons (the low four bits of the flags).
inline constexpr unsigned kMbOk = 0;
inline constexpr unsigned kMbOkCancel = 1;
inline constexpr unsigned kMbAbortRetryIgnore = 2;
inline constexpr unsigned kMbYesNoCancel = 3;
inline constexpr unsigned kMbYesNo = 4;
inline constexpr unsigned kMbRetryCancel = 5;
inline constexpr unsigned kMbTypeMask = 0x0F;
// Icons.
inline constexpr unsigned kMbIconStop = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbIconMask = 0xF0;
// Default button.
inline constexpr unsigned kMbDefButton1 = 0x000;
inline constexpr unsigned kMbDefButton2 = 0x100;
inline constexpr unsigned kMbDefButton3 = 0x200;
inline constexpr unsigned kMbDefMask = 0xF00;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Beep types: the icon values above, or the plain beep.
inline constexpr unsigned kBeepSimple = 0xFFFFFFFF;

struct HostPoint {
    int x = 0;
    int y = 0;
};

struct FileDialogRequest {
    std::string title;
    std::string filter;           // "Drawings (*.kd3)|*.kd3|All files (*.*)|*.*|"
    std::string defaultExtension; // without the dot
    std::string initialName;
    std::string initialFolder;
    unsigned flags = 0;
};

class HostServices {
public:
    virtual ~HostServices() = default;

    // Returns the answer, one of the kId values.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual void Beep(unsigned type) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual uint32_t TickCount() = 0;
    virtual DateTime LocalTime() = 0;
    virtual bool PostMessage(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
    virtual bool PostCommand(uint32_t command) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> FileOpenDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> FileSaveDialog(const FileDialogRequest& request) = 0;
    virtual HostPoint CaretPosition() = 0;
    virtual void SetCaretPosition(HostPoint point) = 0;
    virtual HostPoint CursorPosition() = 0;
    virtual void SetCursorPosition(HostPoint point) = 0;
};

// The answer of a message box that nobody answered: cancel where the box has it, else no, else
// abort (an OK-only box answers OK).
int UnansweredChoice(unsigned flags);

// One call that reached the headless host: its name and its arguments as text.
struct HostCall {
    std::string name;
    std::vector<std::string> args;
};

// Records every call except the clock and position reads. Questions (message boxes with more than an
// OK button, file dialogs) are answered from queues the test fills; a question with an empty queue is
// recorded as unexpected, reported on stderr and answered with cancel (or no). An OK-only message box
// is not a question: it answers kIdOk and leaves the queue alone.
class HeadlessHost : public HostServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void Beep(unsigned type) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    uint32_t TickCount() override;
    DateTime LocalTime() override;
    bool PostMessage(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    bool PostCommand(uint32_t command) override;
    std::optional<std::string> FileOpenDialog(const FileDialogRequest& request) override;
    std::optional<std::string> FileSaveDialog(const FileDialogRequest& request) override;
    HostPoint CaretPosition() override;
    void SetCaretPosition(HostPoint point) override;
    HostPoint CursorPosition() override;
    void SetCursorPosition(HostPoint point) override;

    void QueueAnswer(int answer);
    // An empty name answers cancel.
    void QueueFileName(std::string name);

    const std::vector<HostCall>& Calls() const { return calls_; }
    // Calls of one name, in order.
    std::vector<HostCall> CallsNamed(const std::string& name) const;
    void ClearCalls() { calls_.clear(); }
    bool HadUnexpectedQuestion() const { return unexpected_; }
    int WaitCursorDepth() const { return waitDepth_; }
    // Forgets calls, queues and the unexpected-question mark.
    void Reset();

private:
    std::optional<std::string> FileDialog(const char* name, const FileDialogRequest& request);
    void Record(const char* name, std::vector<std::string> args);
    void Unexpected(const std::string& what);

    std::vector<HostCall> calls_;
    std::deque<int> answers_;
    std::deque<std::string> fileNames_;
    bool unexpected_ = false;
    int waitDepth_ = 0;
    HostPoint caret_;
    HostPoint cursor_;
};

// The installed host services (the default headless host when none is installed).
HostServices& Host();
// Installs the host (not owned); null restores the default.
void InstallHost(HostServices* host);
// The process's default headless host.
HeadlessHost& DefaultHeadlessHost();

} // namespace platform
