/*
 * Gives the program one access point to its host for message boxes, dialogs, caret, cursor, posted
 * messages and time, with a headless host that works without a user. Host() returns the installed
 * host, or the shared headless one when none is installed. HeadlessHost records requests as text
 * and takes replies from queues filled beforehand; an empty queue yields a fallback answer and
 * sets a flag. Reading the time or a position is not recorded.
 */
#include "platform/HostServices.h"

#include <atomic>
#include <cstdio>

#include "platform/Clock.h"

namespace platform {

namespace {

// Not owned: InstallHost only stores the pointer, so a host must stay alive until another one or
// null is installed.
std::atomic<HostServices*> installedHost{nullptr};

std::string PointText(HostPoint point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

} // namespace

void HeadlessHost::Record(const char* name, std::vector<std::string> args) {
    calls_.push_back(HostCall{name, std::move(args)});
}

void HeadlessHost::Unexpected(const std::string& what) {
    // Stays set until Reset, so a single check after a whole run shows whether some question
    // lacked an answer.
    unexpected_ = true;
    Record("UnexpectedQuestion", {what});
    std::fprintf(stderr, "HeadlessHost: unexpected question (no answer queued): %s\n", what.c_str());
}

int HeadlessHost::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    Record("MessageBox", {text, caption, std::to_string(flags)});
    // A box with only an OK button has one possible answer, so it uses up no queued one.
    if ((flags & kMbTypeMask) == kMbOk)
        return kIdOk;
    if (answers_.empty()) {
        Unexpected("message box \"" + caption + "\": " + text);
        return UnansweredChoice(flags);
    }
    // Returned as queued, without a check that the box offers such a button.
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void HeadlessHost::Beep(unsigned type) {
    Record("Beep", {std::to_string(type)});
}

void HeadlessHost::BeginWaitCursor() {
    ++waitDepth_;
    Record("BeginWaitCursor", {});
}

void HeadlessHost::EndWaitCursor() {
    // Stops at zero, so an extra end does not upset the count for later pairs; the call is
    // recorded all the same.
    if (waitDepth_ > 0)
        --waitDepth_;
    Record("EndWaitCursor", {});
}

uint32_t HeadlessHost::TickCount() {
    // The qualifier selects the free function; without it this method would call itself.
    return platform::TickCount();
}

DateTime HeadlessHost::LocalTime() {
    return CurrentLocalTime();
}

bool HeadlessHost::PostMessage(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Record("PostMessage",
           {std::to_string(window), std::to_string(message), std::to_string(wparam), std::to_string(lparam)});
    // Nothing is delivered: the message is only recorded, and the caller is told it was posted.
    return true;
}

bool HeadlessHost::PostCommand(uint32_t command) {
    Record("PostCommand", {std::to_string(command)});
    return true;
}

// Open and save dialogs draw from the same queue, so names must be queued in the order the dialogs
// will appear.
std::optional<std::string> HeadlessHost::FileDialog(const char* name, const FileDialogRequest& request) {
    Record(name, {request.title, request.filter, request.defaultExtension, request.initialName,
                  request.initialFolder, std::to_string(request.flags)});
    if (fileNames_.empty()) {
        Unexpected(std::string(name) + " \"" + request.title + "\"");
        return std::nullopt;
    }
    std::string chosen = std::move(fileNames_.front());
    fileNames_.pop_front();
    // A queued empty name plays the part of a cancelled dialog, and unlike an empty queue it does
    // not count as unexpected.
    if (chosen.empty())
        return std::nullopt;
    return chosen;
}

std::optional<std::string> HeadlessHost::FileOpenDialog(const FileDialogRequest& request) {
    return FileDialog("FileOpenDialog", request);
}

std::optional<std::string> HeadlessHost::FileSaveDialog(const FileDialogRequest& request) {
    return FileDialog("FileSaveDialog", request);
}

HostPoint HeadlessHost::CaretPosition() {
    return caret_;
}

void HeadlessHost::SetCaretPosition(HostPoint point) {
    caret_ = point;
    Record("SetCaretPosition", {PointText(point)});
}

HostPoint HeadlessHost::CursorPosition() {
    return cursor_;
}

void HeadlessHost::SetCursorPosition(HostPoint point) {
    cursor_ = point;
    Record("SetCursorPosition", {PointText(point)});
}

void HeadlessHost::QueueAnswer(int answer) {
    answers_.push_back(answer);
}

void HeadlessHost::QueueFileName(std::string name) {
    fileNames_.push_back(std::move(name));
}

std::vector<HostCall> HeadlessHost::CallsNamed(const std::string& name) const {
    std::vector<HostCall> result;
    for (const HostCall& call : calls_) {
        if (call.name == name)
            result.push_back(call);
    }
    return result;
}

// Clears what this object holds; a fake clock and the installed host are separate and stay as they
// are.
void HeadlessHost::Reset() {
    calls_.clear();
    answers_.clear();
    fileNames_.clear();
    unexpected_ = false;
    waitDepth_ = 0;
    caret_ = {};
    cursor_ = {};
}

int UnansweredChoice(unsigned flags) {
    switch (flags & kMbTypeMask) {
    case kMbOk:
        return kIdOk;
    case kMbAbortRetryIgnore:
        return kIdAbort;
    // This type offers no Cancel, so the declining answer is No.
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdCancel;
    }
}

HeadlessHost& DefaultHeadlessHost() {
    static HeadlessHost* host = new HeadlessHost;
    return *host;
}

HostServices& Host() {
    HostServices* host = installedHost.load();
    return host != nullptr ? *host : DefaultHeadlessHost();
}

void InstallHost(HostServices* host) {
    installedHost.store(host);
}

} // namespace platform
