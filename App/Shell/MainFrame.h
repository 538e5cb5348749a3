// The editor's MDI main window. It owns the status bar, gives the engine App its host window and
// message bar, runs the progress display that long engine operations drive through the App's
// callbacks (Esc stops them), keeps the zoom, clock and date panes current, answers the system's
// registered messages, and handles the Window and Help commands and the Tip of the Day.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kddb/KddbTypes.h"
#include "platform/FrameWnd.h"
#include "Shell/StatusPanes.h"

class CCoordDialog;
class CDockManager;
class CEditBar;
class CVORNToolBar;
class CKD25StatusBar;

namespace ui {
class ProgressCtrl;
}

// The record that the Create View tool posts with message 0x11A6; the frame frees it.
struct NamedViewRequest {
    Drawing* drawing;
    Extents* extents;
};

class CMainFrame : public ui::MDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Loads the frame's resources and builds what it carries; false when a part cannot be made.
    bool Create();
    CKD25StatusBar* StatusBar() const { return statusBar_; }
    // The coordinate fields in the status bar.
    CCoordDialog* CoordFields() const { return coordFields_; }
    // The edit bar (59424), the built-in tool bars and the docking widgets that hold them.
    CEditBar* EditBar() const { return editBar_; }
    const std::vector<CVORNToolBar*>& ToolBars() const { return toolBars_; }
    CDockManager* Docking() const { return dock_.get(); }
    // Shows or hides a bar of the docking widgets; false when the frame has no such bar.
    bool ShowControlBar(unsigned id, bool show);
    // The frame's placement as the saved desktop gave it (valid with length 44).
    bool HasSavedPlacement() const;
    // The bars take the button size `$LARGEBUTTONS` asks for and are laid out again.
    void RebuildToolBars();

    // ---- the progress display ----
    // 1 when the display is (still) shown, 0 when it is refused.
    int BeginProgress(uint32_t total, const char* text);
    // 0 when Esc was pressed (or no progress runs), else 1.
    int StepProgress(uint32_t done, const char* text);
    void EndProgress();
    bool IsProgressActive() const { return progressActive_; }
    uint32_t ProgressTotal() const { return progressTotal_; }
    int LastPercent() const { return lastPercent_; }

    ui::ProgressCtrl* GetProgressControl(bool onlyVisible) const;
    int ShowProgressControl(bool show);
    int SetProgressPosition(int percent);
    int SetProgressText(const std::string& text);
    int EnterProgressMode(int range);
    int LeaveProgressMode();

    // A busy message in the message bar while a long copy runs.
    void BeginBusyStatus(unsigned stringId, std::string& saved);
    void EndBusyStatus(const std::string& saved);
    // The message pane's text (a status prompt, the idle prompt, an engine message).
    void SetMessageText(const std::string& text);
    std::string MessageText() const;

    void ReadIntlSettings();
    const IntlSettings& Intl() const { return intl_; }
    // Docks every floating control bar back into the frame.
    void RedockFloatingBars();

    void OnClose() override;
    void OnMenuSelect(unsigned id) override;
    void OnTimer(unsigned id) override;
    void OnIdleUpdateCmdUI() override;

protected:
    const ui::CommandMap* GetCommandMap() const override;
    bool event(QEvent* event) override;

private:
    void OnUpdateCloseAll(ui::CmdUI& ui);
    void OnUpdateDisabled(ui::CmdUI& ui);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(ui::CmdUI& ui);
    void OnToggleStatusBarBar();
    void OnUpdateStatusBarBar(ui::CmdUI& ui);
    void OnViewEditBar();
    void OnUpdateViewEditBar(ui::CmdUI& ui);
    void OnUpdateZoomPane(ui::CmdUI& ui);
    void OnUpdateClockPane(ui::CmdUI& ui);
    bool OnWindowCommand(unsigned id);
    void OnHelp(unsigned id);
    void OnUpdateTutorial(ui::CmdUI& ui);
    void OnHelpNothing();
    void OnTipOfTheDay();
    void OnSaveDesktop();
    void OnFocusCoordinates();
    void OnAppAbout();
    void OnTextToggle(unsigned id);
    void OnUpdateTextToggle(ui::CmdUI& ui);
    intptr_t OnTplCmd(uintptr_t wparam, intptr_t lparam);
    intptr_t OnFloat(uintptr_t wparam, intptr_t lparam);
    intptr_t OnCreateNamedView(uintptr_t wparam, intptr_t lparam);
    bool CreateControlBars();
    // The palette windows' places into the docking state, and back from it onto the windows.
    void CapturePalettePlacement();
    void ApplyPalettePlacement();

    CKD25StatusBar* statusBar_ = nullptr;
    CCoordDialog* coordFields_ = nullptr;
    CEditBar* editBar_ = nullptr;
    std::vector<CVORNToolBar*> toolBars_;
    std::unique_ptr<CDockManager> dock_;
    bool progressActive_ = false;
    uint32_t progressTotal_ = 0;
    int lastPercent_ = 0;
    std::string progressText_;
    IntlSettings intl_;
};

// The ids of the registered messages ("KDTPLCmd" is registered with the program's statics).
unsigned TplCmdMessage();
