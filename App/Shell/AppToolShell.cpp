/*
 * Carries the tools' requests to the application object, its main frame and its dialogs. Methods
 * that need the frame, the tool manager or the coordinate fields look them up at each call and
 * skip the work or fall back when one is missing. The group and block name dialogs write their
 * in-out arguments back only on OK. Timers are the one resource managed here, held in a map under
 * the ids given to the tools.
 */
#include "Shell/AppToolShell.h"

#include "platform/UiIds.h"
#include "platform/View.h"
#include "Shell/KD25App.h"
#include "Shell/MetricsDialog.h"
#include "Shell/MainFrame.h"
#include "Tools/Core/ToolManager.h"
#include "Tools/Edit/NewNames.h"
#include "kddb/Extents.h"
#include "View/SelectionAssociates.h"
#include "Resources/ResourceIds.h"
#include "Shell/CoordDialog.h"
#include "Shell/NameDialog.h"
#include "Setup/ExternalAlignDialog.h"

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

void CAppToolShell::RefreshSelectionUI() {
    app_->RefreshSelectionUI(0);
}

void CAppToolShell::SendCommand(unsigned id) {
    // A high word of 0 in the WM_COMMAND parameter marks a menu command, so the frame treats the
    // id like a menu choice.
    if (CMainFrame* frame = app_->MainFrame())
        frame->SendMessage(ui::kWmCommand, ui::MakeWParam(id, 0), 0);
}

int CAppToolShell::GetSnapMode() {
    CToolManager* tools = app_->Tools();
    // The tool manager's mode counts only once it has a snap engine; until then the base class's
    // answer stands.
    return tools != nullptr && tools->GetSnapEngine() != nullptr ? tools->GetSnapMode() : ToolShell::GetSnapMode();
}

// The buffer holds 31 characters and the terminator. A negative result leaves name and replace as
// they were; a null replace starts the query with 0 and drops the answer.
bool CAppToolShell::GetNewBlockName(Drawing* drawing, std::string* name, int* replace) {
    char buffer[32] = {};
    int insert = replace != nullptr ? *replace : 0;
    // The :: is needed: without it the name would find this method instead of the free function.
    if (::GetNewBlockName(drawing, buffer, sizeof buffer, &insert) < 0)
        return false;
    *name = buffer;
    if (replace != nullptr)
        *replace = insert;
    return true;
}

namespace {

QWidget* MainWidget(CKD25App* app) {
    return app->GetMainWnd() != nullptr ? app->GetMainWnd()->Widget() : nullptr;
}

} // namespace

bool CAppToolShell::RunGroupNameDialog(Drawing* drawing, std::string* name, bool* promptNext) {
    CNameDialog dialog(false, drawing, *name, MainWidget(app_));
    dialog.option = *promptNext ? 1 : 0;
    if (dialog.DoModal() != ui::kIdOk)
        return false;
    *name = dialog.name;
    *promptNext = dialog.option != 0;
    return true;
}

bool CAppToolShell::RunBlockNameDialog(Drawing* drawing, std::string* name, bool insertAllowed, bool* insert) {
    CNameDialog dialog(true, drawing, *name, MainWidget(app_));
    dialog.optionAllowed = insertAllowed;
    // The caller's insert value is read only when the option is allowed, but it is written after
    // each OK, so the pointer must not be null.
    dialog.option = insertAllowed && *insert ? 1 : 0;
    if (dialog.DoModal() != ui::kIdOk)
        return false;
    *name = dialog.name;
    *insert = dialog.option != 0;
    return true;
}

void CAppToolShell::RequestNamedView(Drawing* drawing, const Extents* extents) {
    CMainFrame* frame = app_->MainFrame();
    if (frame == nullptr || extents == nullptr)
        return;
    // The message is handled after this call has returned, when the caller's extents may be gone,
    // so the request carries its own copy.
    Extents* copy = ExtentsNewEx();
    if (copy == nullptr)
        return;
    ExtentsCopyFrom(copy, extents);
    auto* request = new NamedViewRequest{drawing, copy};
    // A successful post hands the request and its extents to the handler, which has to free both.
    // After a failed post they are still owned here; the extents go first because only the request
    // points to them.
    if (!frame->PostMessage(kdw::kWmCreateNamedView, 0, reinterpret_cast<intptr_t>(request))) {
        ExtentsDispose(&request->extents);
        delete request;
    }
}

// Ids count up from 1 and are not reused after KillTimer. The timer repeats until killed and
// passes its id to the callback, so one callback can serve several timers.
unsigned CAppToolShell::SetTimer(unsigned milliseconds, TimerCallback callback) {
    const unsigned id = nextTimer_++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(milliseconds));
    QObject::connect(timer.get(), &QTimer::timeout, [callback, id] { callback(id); });
    timer->start();
    timers_[id] = std::move(timer);
    return id;
}

void CAppToolShell::KillTimer(unsigned id) {
    // Erasing the entry destroys the QTimer, which stops it and drops its connection; an unknown
    // id changes nothing.
    timers_.erase(id);
}

void CAppToolShell::TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport,
                                                     int copy) {
    ::TransformSelectionWithAssociates(drawing, matrix, viewport, copy);
}

void CAppToolShell::ApplyCoordLocks(Vertex* cursor) {
    if (CMainFrame* frame = app_->MainFrame(); frame != nullptr && frame->CoordFields() != nullptr)
        frame->CoordFields()->ApplyLocks(cursor);
}

void CAppToolShell::ShowCoordPosition(const Vertex* cursor) {
    if (CMainFrame* frame = app_->MainFrame(); frame != nullptr && frame->CoordFields() != nullptr)
        frame->CoordFields()->ShowPosition(cursor);
}

int CAppToolShell::ExternalTextAlignDialog(int position) {
    return RunExternalAlignDialog(position, MainWidget(app_));
}

void CAppToolShell::RefreshMetrics() {
    if (CMetricsDialog* metrics = app_->MetricsWindow())
        metrics->Refresh();
}
