// The MDI child frame of a drawing window: it opens maximized when the drawing window before it was
// (or when it is the first), shows the document's display title with the window number of second
// and further windows, takes its menu from the document, and lets the edit bar's fields keep the
// keys of their own commands.
#pragma once

#include <string>

#include "platform/FrameWnd.h"

class CKD25Frame : public ui::MDIChildWnd {
public:
    CKD25Frame();
    ~CKD25Frame() override;

    bool LoadFrame(unsigned resourceId, QWidget* parent = nullptr) override;
    void ActivateFrame(bool visible) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnMDIActivate(bool activate, ui::MDIChildWnd* activated, ui::MDIChildWnd* deactivated) override;
    bool PreTranslateMessage(ui::Msg& msg) override;

    bool OpensMaximized() const { return openMaximized_; }
    // The caption of the frame for the document's display title and the window number (0: none).
    static std::string MakeCaption(const std::string& displayTitle, int windowNumber);
    // Whether a key message is one of the edit bar's own keys (Ctrl+L, Ctrl+D, Ctrl+F, Esc) typed
    // into an edit field, which the accelerators leave alone.
    static bool IsEditFieldKey(const ui::Msg& msg);

private:
    bool openMaximized_ = false;
};
