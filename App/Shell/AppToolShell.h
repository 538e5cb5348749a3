// What the interaction core sees of the editor: the active view and drawing, the edit bar (a bar
// that does nothing while the program has none), the status prompt and the commands sent to the
// main window. The application object owns one with its tool manager.
#pragma once

#include "Tools/Core/ToolHost.h"

class CKD25App;

// The edit bar of a program without one: no fields, nothing shown.
class CNullEditBar : public ToolEditBar {
public:
    void SetTitle(unsigned) override {}
    int AddStandardField(int, int) override { return -1; }
    int AddField(const std::string&, int, char, bool) override { return -1; }
    void RemoveField(int) override {}
    std::string GetFieldText(int, int) override { return std::string(); }
    void SetFieldText(int, const std::string&) override {}
    bool PushFieldSet() override { return false; }
    bool PopFieldSet() override { return false; }
    bool IsVisible() const override { return false; }
};

class CAppToolShell : public ToolShell {
public:
    explicit CAppToolShell(CKD25App* app) : app_(app) {}

    // The edit bar the tools fill; null gives them the bar that does nothing.
    void SetEditBar(ToolEditBar* bar) { editBar_ = bar; }

    ToolView* GetActiveView() override;
    Drawing* GetActiveDrawing() override;
    App* GetEngineApp() override;
    ToolEditBar* GetEditBar() override { return editBar_ != nullptr ? editBar_ : &nullBar_; }
    void SetMessageString(unsigned id) override;
    void FocusMainWindow() override;
    void SendCommand(unsigned id) override;

private:
    CKD25App* app_;
    ToolEditBar* editBar_ = nullptr;
    CNullEditBar nullBar_;
};
