#include "Shell/AppToolShell.h"

#include "platform/UiIds.h"
#include "platform/View.h"
#include "Shell/KD25App.h"
#include "Shell/MainFrame.h"
#include "Tools/Core/ToolManager.h"

ToolView* CAppToolShell::GetActiveView() {
    return dynamic_cast<ToolView*>(app_->GetActiveView());
}

Drawing* CAppToolShell::GetActiveDrawing() {
    return app_->GetActiveDrawing();
}

App* CAppToolShell::GetEngineApp() {
    return app_->GetEngineApp();
}

void CAppToolShell::SetMessageString(unsigned id) {
    CMainFrame* frame = app_->MainFrame();
    CToolManager* tools = app_->Tools();
    if (frame != nullptr && tools != nullptr)
        frame->SetMessageText(tools->GetMessageString(id));
}

void CAppToolShell::FocusMainWindow() {
    // The keys go back to the drawing window, where the main window's accelerators see them.
    if (ui::View* view = app_->GetActiveView(); view != nullptr && !view->hasFocus())
        view->setFocus(Qt::OtherFocusReason);
}

void CAppToolShell::SendCommand(unsigned id) {
    if (CMainFrame* frame = app_->MainFrame())
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(id, 0), 0);
}
