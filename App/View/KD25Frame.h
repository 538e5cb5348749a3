// The MDI child frame of a drawing window: it carries the two rulers along the top and left of its
// view, opens maximized when the drawing window before it was (or when it is the first), shows the
// document's display title with the window number of second and further windows, takes its menu
// from the document, and lets the edit bar's fields keep the keys of their own commands.
#pragma once

#include <string>

#include "platform/FrameWnd.h"

class AppServices;

class CKD25Frame : public ui::MDIChildWnd {
public:
    // The services (null: none) make the rulers and give the status prompts.
    explicit CKD25Frame(AppServices* services);
    ~CKD25Frame() override;

    // The frame with its rulers; false when they cannot be made.
    bool LoadFrame(unsigned resourceId, QWidget* parent = nullptr) override;
    void ActivateFrame(bool visible) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnMDIActivate(bool activate, ui::MDIChildWnd* activated, ui::MDIChildWnd* deactivated) override;
    bool PreTranslateMessage(ui::Msg& msg) override;
    // The application's status prompt of the command.
    std::string GetMessageString(unsigned id) const override;
    // The rulers take their room (the horizontal one spanning the corner), the view the rest.
    void RecalcLayout();

    bool OpensMaximized() const { return openMaximized_; }
    // The caption of the frame for the document's display title and the window number (0: none).
    static std::string MakeCaption(const std::string& displayTitle, int windowNumber);
    // Whether a key message is one of the edit bar's own keys (Ctrl+L, Ctrl+D, Ctrl+F, Esc) typed
    // into an edit field, which the accelerators leave alone.
    static bool IsEditFieldKey(const ui::Msg& msg);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppServices* services_;
    bool openMaximized_ = false;
};
