// What the interaction core sees of the editor: the active view and drawing, the edit bar (a bar
// that does nothing while the program has none), the status prompt and the commands sent to the
// main window. The application object owns one with its tool manager.
#pragma once

#include <map>
#include <memory>

#include <QTimer>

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
    void RefreshSelectionUI() override;
    void SendCommand(unsigned id) override;
    int GetSnapMode() override;
    void ApplyCoordLocks(Vertex* cursor) override;
    void ShowCoordPosition(const Vertex* cursor) override;
    bool GetNewBlockName(Drawing* drawing, std::string* name, int* replace) override;
    bool RunGroupNameDialog(Drawing* drawing, std::string* name, bool* promptNext) override;
    bool RunBlockNameDialog(Drawing* drawing, std::string* name, bool insertAllowed, bool* insert) override;
    void RequestNamedView(Drawing* drawing, const Extents* extents) override;
    unsigned SetTimer(unsigned milliseconds, TimerCallback callback) override;
    void KillTimer(unsigned id) override;
    int ExternalTextAlignDialog(int position) override;
    void TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport,
                                          int copy) override;
    void RefreshMetrics() override;

private:
    CKD25App* app_;
    // The timers without a window (the Text tool's caret) by id.
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
    unsigned nextTimer_ = 1;
    ToolEditBar* editBar_ = nullptr;
    CNullEditBar nullBar_;
};
