// Every modal loop of the program runs through one ModalRunner: modal dialogs (and property sheets),
// message boxes and the file dialogs. The Qt runner shows them and waits for the user; a test
// installs a TestModalRunner that answers them from a queue (fills controls by id, presses a
// button), so no test ever blocks: a modal loop nobody expected is reported and cancelled.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/HostServices.h"

namespace ui {

class Dialog;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog (built and initialised) until it ends; answers its end code.
    virtual int RunDialog(Dialog& dialog) = 0;
    // Answers one of platform::kIdOk ... kIdNo.
    virtual int RunMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> RunFileDialog(const platform::FileDialogRequest& request, bool save) = 0;
};

// The installed runner (the Qt runner when none is installed).
ModalRunner& CurrentModalRunner();
// Installs the runner (not owned); null restores the Qt runner.
void InstallModalRunner(ModalRunner* runner);
// How many modal loops run now (idle work waits while one runs).
int ModalDepth();
// Counts one modal loop for its lifetime.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// A message box through the runner; the caption defaults to the application's title.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

class QtModalRunner : public ModalRunner {
public:
    int RunDialog(Dialog& dialog) override;
    int RunMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> RunFileDialog(const platform::FileDialogRequest& request, bool save) override;
};

// Answers modal loops from queues, in order of arrival per kind.
class TestModalRunner : public ModalRunner {
public:
    using DialogAnswer = std::function<void(Dialog& dialog)>;

    // Installs itself for its lifetime (restoring the runner that was there before).
    TestModalRunner();
    ~TestModalRunner() override;

    // The next modal dialog gets this answer: it is shown, the answer runs and must end it (by
    // pressing a button or calling EndDialog). With an id, the dialog must come from that template.
    void ExpectDialog(DialogAnswer answer, unsigned templateId = 0);
    // The next message box with buttons to choose from is answered so; an OK-only box needs no answer.
    void ExpectMessageBox(int answer);
    // The next file dialog answers this path (empty: cancel).
    void ExpectFileDialog(std::string path);

    int RunDialog(Dialog& dialog) override;
    int RunMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> RunFileDialog(const platform::FileDialogRequest& request, bool save) override;

    // Called for every modal loop nobody expected (tests make it fail the test); a description of
    // the loop is its argument. The loop itself is cancelled.
    std::function<void(const std::string& what)> onUnexpected;

    // Every message box shown, as "caption: text".
    const std::vector<std::string>& MessageBoxes() const { return boxes_; }
    bool HadUnexpected() const { return unexpected_; }
    // Answers queued and not used yet.
    std::size_t Pending() const { return dialogs_.size() + answers_.size() + files_.size(); }

private:
    void Unexpected(const std::string& what);
    struct Expected {
        DialogAnswer answer;
        unsigned templateId;
    };
    std::deque<Expected> dialogs_;
    std::deque<int> answers_;
    std::deque<std::string> files_;
    std::vector<std::string> boxes_;
    bool unexpected_ = false;
    ModalRunner* previous_ = nullptr;
};

} // namespace ui
