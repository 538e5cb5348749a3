// The drawing view's tool factory and input hand-off: tool commands make tools, the current tool
// sees every command first, mouse messages and characters go to the interaction core as
// ViewEventRecords, Shift, Ctrl, Delete and the arrow keys have their own routes, and a timer
// scrolls the view while the left button is held near an edge.
#include <QApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

#include "Common/AppServices.h"
#include "Common/NotAvailable.h"
#include "Document/KD25Doc.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Viewport.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"
#include "Tools/Core/ToolManager.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ViewEvent.h"
#include "View/KD25View.h"
#include "View/ToolFactory.h"

namespace {

constexpr unsigned kIdClear = 57632;
constexpr unsigned kIdRelocateOrigin = 34120;
constexpr unsigned kIdEditBarWindow = 59424;
constexpr unsigned kIdCoordinateFieldX = 59152;
constexpr unsigned kIdCoordinateFieldY = 59153;
constexpr unsigned kIdSelect = 35999;
// Both ends belong to the range, so 47105 and 47614 themselves go to the edit bar first in
// RouteCommand.
constexpr unsigned kFirstEditBarControl = 47105;
constexpr unsigned kLastEditBarControl = 47614;
constexpr unsigned kFirstLocalItem = 37000;
constexpr unsigned kLastLocalItem = 37999;
// A bit in the result of OfferCommand. A nonzero result means the tool claims the command; with
// this bit set as well, the item is shown disabled.
constexpr unsigned kToolDisabled = 0x0400;
constexpr unsigned kVkShift = 16;
constexpr unsigned kVkControl = 17;
// Bit 30 of a key message's data (bit 14 of its flags word): the key was down already.
constexpr unsigned kKeyWasDown = 0x4000;
// Width in pixels of the strip along each edge that sets AutoScroll going. In a client area 800
// wide, x from 0 to 10 scrolls one way and x from 789 to 799 the other.
constexpr int kAutoScrollBand = 11;

// While this is set, SendMouseEvent and SendCharEvent give their records to it instead of to the
// tool manager, so the current tool sees neither the mouse nor characters.
CKD25View::EventSink eventSink = nullptr;

// The widget that has the keyboard focus, as the application last told; while a widget takes the
// focus it is still the one that had it.
QPointer<QWidget>& TrackedFocus() {
    // A QPointer turns null when its widget is destroyed, so a field that has gone is never
    // followed through a dangling pointer.
    static QPointer<QWidget> focus;
    static bool connected = false;
    // The connection is made once, and only when the application object exists. A call made
    // earlier leaves the flag clear, so a later call can still connect.
    if (!connected && qApp != nullptr) {
        connected = true;
        QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) { TrackedFocus() = now; });
    }
    return focus;
}

} // namespace

CToolManager* CKD25View::Tools() const {
    // Null before the services are set, so callers test the result. A non-null result also proves
    // that services_ is set, which UpdateAfterSelectionChange relies on.
    return services_ != nullptr ? services_->Tools() : nullptr;
}

void CKD25View::SetEventSinkForTesting(EventSink sink) {
    eventSink = sink;
}

// ---- the tool factory ----

void CKD25View::CreateToolForCommand(unsigned id) {
    // This update goes out before the table lookup, so it happens whether or not a tool is then
    // made.
    if (id == kIdRelocateOrigin)
        OnUpdate(nullptr, 2, nullptr);
    const ToolFactoryEntry* entry = FindToolFactoryEntry(id);
    if (entry == nullptr)
        return;
    CTool* tool = ConstructToolForCommand(id);
    if (tool == nullptr) {
        // Only an entry with no construct function is reported to the user. A construct function
        // that returns null ends the command silently, and the current tool stays as it was.
        if (entry->construct == nullptr)
            ShowCommandNotAvailable(id);
        return;
    }
    // The new tool is handed over to the services here. Without them nobody would take it, so it
    // is deleted at once.
    if (services_ != nullptr)
        services_->StartTool(tool, static_cast<int>(id));
    else
        delete tool;
}

void CKD25View::UpdateAfterSelectionChange(bool startSelect) {
    CToolManager* tools = Tools();
    if (tools == nullptr)
        return;
    CKD25Doc* document = GetKdDocument();
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    const bool selected = root != nullptr && GraphicCount(root, 0, GF_NORMAL | GF_SELECTED) != 0;
    // The select tool is started only if the caller asks for it, the current tool does not already
    // accept kIdSelect and something is selected. In every other case the current tool is
    // restarted on the drawing, so that it does not go on with the old selection.
    if (startSelect && services_->CurrentToolAccepts(kIdSelect) == 0 && selected)
        CreateToolForCommand(kIdSelect);
    else
        tools->RestartTool(GetDrawing());
    services_->RefreshSelectionUI(0);
}

// True for the two coordinate fields by their own ids, and for a widget whose direct parent is the
// edit bar. A widget nested deeper in the bar does not count. focusInEvent uses this to decide
// whether a click is swallowed.
bool CKD25View::IsEditField(const QWidget* widget) {
    if (widget == nullptr)
        return false;
    const int id = ui::ControlId(widget);
    const QWidget* parent = widget->parentWidget();
    return id == static_cast<int>(kIdCoordinateFieldX) || id == static_cast<int>(kIdCoordinateFieldY) ||
           (parent != nullptr && ui::ControlId(parent) == static_cast<int>(kIdEditBarWindow));
}

void CKD25View::OnToolCommand(unsigned id) {
    CreateToolForCommand(id);
}

void CKD25View::OnToolCommandUpdate(ui::CmdUI& ui) {
    const bool enabled = IsToolCommandEnabled(ui.Id());
    ui.Enable(enabled);
    // Only items outside a menu get a check state here. A disabled command is always unchecked,
    // even if the current tool accepts its id.
    if (ui.Menu() == nullptr) {
        ui.SetCheck(enabled && services_ != nullptr && services_->CurrentToolAccepts(ui.Id()) ? 1 : 0);
    }
}

void CKD25View::OnLocalCommand(unsigned id) {
    if (CToolManager* tools = Tools())
        tools->OnLocalCommand(id);
}

void CKD25View::OnUpdateLocalCommand(ui::CmdUI& ui) {
    CToolManager* tools = Tools();
    if (tools == nullptr) {
        // With no tool manager there is nobody to carry out a local item, so it is disabled and
        // its check state is left alone.
        ui.Enable(false);
        return;
    }
    const CommandState state = tools->OnUpdateLocalCommand(ui.Id());
    ui.Enable(state.enabled);
    ui.SetCheck(state.checked ? 1 : 0);
}

// ---- command routing ----

bool CKD25View::RouteCommand(unsigned id, int code, ui::CmdUI* ui) {
    // The edit bar's field controls go to the edit bar first.
    if (id >= kFirstEditBarControl && id <= kLastEditBarControl) {
        // Any missing link, be it services, main window, bar or wrapper, just skips this step. A
        // command the bar does not handle also goes on to the tool and then to the view's own map.
        ui::FrameWnd* frame = services_ != nullptr ? services_->MainWindow() : nullptr;
        QWidget* bar = frame != nullptr ? ui::FindControl(frame, static_cast<int>(kIdEditBarWindow)) : nullptr;
        ui::Wnd* wnd = bar != nullptr ? ui::Wnd::FromWidget(bar) : nullptr;
        if (wnd != nullptr && wnd->OnCmdMsg(id, code, ui))
            return true;
    }
    // The current tool is asked before the view's command map. The second argument of OfferCommand
    // is true only for code 0, the command itself; probes and updates pass false.
    CToolManager* tools = Tools();
    if (tools != nullptr && tools->GetCurrentTool() != nullptr) {
        if (code == ui::kCnCommandProbe) {
            if (tools->OfferCommand(id, false) != 0)
                return true;
        } else if (code == ui::kCnUpdateCommandUI && ui != nullptr) {
            // A result of 0 means the tool does not claim the command, and the view's map decides.
            // A result of 0x0401, for example, is a claim with kToolDisabled set: the item is
            // disabled, a non-menu item is unchecked, and routing stops here.
            const int result = tools->OfferCommand(id, false);
            if (result != 0) {
                const bool enabled = (result & kToolDisabled) == 0;
                ui->Enable(enabled);
                if (ui->Menu() == nullptr) {
                    ui->SetCheck(enabled && services_ != nullptr && services_->CurrentToolAccepts(id) ? 1
                                                                                                      : 0);
                }
                return true;
            }
        } else if (code == 0) {
            if (tools->OfferCommand(id, true) != 0)
                return true;
        }
    }
    return ui::View::OnCmdMsg(id, code, ui);
}

bool CKD25View::OnCmdMsg(unsigned id, int code, ui::CmdUI* ui) {
    // A command from an accelerator key: the keys' Ctrl and Shift may have changed under the tool
    // without its seeing them, so it hears their state afterwards.
    const bool fromKey = code == 0 && ui::InAcceleratorCommand();
    const bool handled = RouteCommand(id, code, ui);
    // Looked up after routing, because the command may have replaced the tool, and it is the tool
    // now current that has to know the keys.
    CToolManager* tools = fromKey ? Tools() : nullptr;
    if (tools != nullptr && tools->GetCurrentTool() != nullptr) {
        // This asks the window system for the keys held now. The state Qt keeps from its last
        // processed event could be out of date.
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        for (const auto& [key, modifier] : {std::pair{17u, Qt::ControlModifier}, std::pair{16u, Qt::ShiftModifier}}) {
            // Fetched again for each key, since the tool's answer to Ctrl may end or replace it
            // before Shift is reported.
            CTool* tool = tools->GetCurrentTool();
            if (tool == nullptr)
                break;
            if (held & modifier)
                tool->OnModifierDown(key);
            else
                tool->OnModifierUp(key);
        }
    }
    return handled;
}

const ui::CommandMap* CKD25View::GetCommandMap() const {
    // Some ids fall under more than one entry: 32797 also lies in the tool range 32768 to 35999,
    // and its own entry stands ahead of that range. The tool range ends exactly at kIdSelect, so
    // moving its upper bound down would drop the select tool.
    static const ui::CommandEntry kEntries[] = {
        // Insert Symbol is served by the symbol windows, not as a tool of the view.
        ui::OnCommand<&CKD25View::OnCommandServedElsewhere>(32797),
        ui::OnCommandRange<&CKD25View::OnToolCommand>(32768, 35999),
        ui::OnUpdateRange<&CKD25View::OnToolCommandUpdate>(32768, 35999),
        ui::OnCommandRange<&CKD25View::OnLocalCommand>(kFirstLocalItem, kLastLocalItem),
        ui::OnUpdateRange<&CKD25View::OnUpdateLocalCommand>(kFirstLocalItem, kLastLocalItem),
        ui::OnCommand<&CKD25View::OnEditCut>(57635),
        ui::OnCommand<&CKD25View::OnEditCopy>(57634),
        ui::OnCommand<&CKD25View::OnEditPaste>(57637),
        ui::OnUpdate<&CKD25View::OnUpdateEditPaste>(57637),
        ui::OnCommand<&CKD25View::OnEditClearAll>(57633),
        ui::OnCommand<&CKD25View::OnDeleteAllConstructions>(38190),
        ui::OnCommand<&CKD25View::OnProperties>(38008),
        ui::OnCommand<&CKD25View::OnSelectAll>(57642),
        ui::OnUpdateRange<&CKD25View::OnUpdateSelectionItem>(38163, 38182),
        ui::OnCommand<&CKD25View::OnSelectByType>(38173),
        ui::OnCommand<&CKD25View::OnSelectByLayer>(38180),
        ui::OnCommand<&CKD25View::OnSelectByAttribute>(38182),
        ui::OnCommand<&CKD25View::OnSelectByFence>(38174),
        ui::OnCommand<&CKD25View::OnReselect>(38007),
        ui::OnCommand<&CKD25View::OnCommandServedElsewhere>(38052),
        ui::OnCommand<&CKD25View::OnCommandServedElsewhere>(38062),
        ui::OnCommand<&CKD25View::OnCommandServedElsewhere>(38127),
        ui::OnCommand<&CKD25View::OnRedrawCommand>(38054),
        ui::OnCommand<&CKD25View::OnRegen>(38110),
        ui::OnCommand<&CKD25View::OnPanCommand>(38055),
        ui::OnCommand<&CKD25View::OnExtentsCommand>(38057),
        ui::OnCommand<&CKD25View::OnPrintedSize>(38058),
        ui::OnCommand<&CKD25View::OnFullViewCommand>(38059),
        ui::OnCommand<&CKD25View::OnPreviousViewCommand>(38061),
        ui::OnCommand<&CKD25View::OnZoomInAtCursor>(38106),
        ui::OnCommand<&CKD25View::OnZoomOutAtCursor>(38107),
        ui::OnCommand<&CKD25View::OnZoomInCommand>(38108),
        ui::OnCommand<&CKD25View::OnZoomOutCommand>(38109),
        ui::OnCommand<&CKD25View::OnGrid>(38126),
        ui::OnUpdate<&CKD25View::OnUpdateGrid>(38126),
        ui::OnCommand<&CKD25View::OnSetupWizardCommand>(38200),
        ui::OnCommand<&CKD25View::OnFilePageSetup>(57605),
        ui::OnUpdate<&CKD25View::OnUpdatePrint>(57605),
        ui::OnCommand<&CKD25View::OnFilePrint>(57607),
        ui::OnUpdate<&CKD25View::OnUpdatePrint>(57607),
        ui::OnCommand<&CKD25View::OnFilePageSetup>(57608),
    };
    // The map is linked to the base view's map. It is static because callers get a pointer to it
    // that must outlive the call.
    static const ui::CommandMap kMap{ui::View::GetCommandMap(), kEntries};
    return &kMap;
}

// ---- view commands that move the window ----

void CKD25View::OnRedrawCommand() {
    RedrawView(true);
}

void CKD25View::OnZoomInCommand() {
    ZoomIn();
}

void CKD25View::OnZoomOutCommand() {
    ZoomOut();
}

void CKD25View::ZoomAtCursor(bool in) {
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // With the pointer outside the client area there is no point to zoom about, so the plain zoom
    // is used.
    if (!ClientRect().contains(cursor)) {
        in ? ZoomIn() : ZoomOut();
        return;
    }
    // The world point under the pointer has to be taken before the zoom, because the same pixel
    // stands for another world point afterwards.
    double x = 0, y = 0;
    WindowToWorld(cursor.x(), cursor.y(), &x, &y);
    const double factor = ZoomFactorSetting();
    // Zooming in passes the inverse of the setting. With a setting of 2, zooming in asks for 0.5
    // and zooming out for 2, each before clamping.
    ZoomAbout(x, y, ClampZoomFactor(in ? 1.0 / factor : factor));
    RedrawView(true);
    // The pointer follows its world point to the new place on screen, so repeated zooms stay on
    // the same spot of the drawing.
    QCursor::setPos(mapToGlobal(WorldToWindow(x, y)));
}

void CKD25View::OnZoomInAtCursor() {
    ZoomAtCursor(true);
}

void CKD25View::OnZoomOutAtCursor() {
    ZoomAtCursor(false);
}

void CKD25View::OnExtentsCommand() {
    ZoomToExtents();
}

void CKD25View::OnFullViewCommand() {
    ZoomToPaper();
}

void CKD25View::OnPreviousViewCommand() {
    ZoomPrevious();
}

void CKD25View::OnPanCommand() {
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // Unlike ZoomAtCursor there is no fallback: with the pointer outside the client area the
    // command does nothing.
    if (!ClientRect().contains(cursor))
        return;
    double x = 0, y = 0;
    WindowToWorld(cursor.x(), cursor.y(), &x, &y);
    // A factor of 1.0 keeps the scale, so only the visible part of the drawing moves.
    ZoomAbout(x, y, 1.0);
    RedrawView(true);
}

// ---- mouse ----

void CKD25View::SendMouseEvent(unsigned message, unsigned keys, QPoint point) {
    // Stored before the event goes out, because DrawCursorMarks and AutoScroll read the position
    // from here.
    cursor_ = point;
    ViewEventRecord record;
    record.code = kViewEventMouse;
    record.sender = kViewEventSender;
    record.view = this;
    record.message = message;
    record.keys = keys;
    record.time = MessageTime();
    record.x = point.x();
    record.y = point.y();
    if (eventSink != nullptr)
        eventSink(record);
    else if (CToolManager* tools = Tools())
        tools->OnViewMouse(record);
    // The marks are drawn by XOR, so drawing them a second time would wipe them out. They are
    // added only when none are on screen.
    if (marks_ == 0)
        DrawCursorMarks();
}

void CKD25View::SendCharEvent(unsigned character, unsigned repeat, unsigned flags) {
    ViewEventRecord record;
    record.code = kViewEventChar;
    record.sender = kViewEventSender;
    record.view = this;
    record.character = character;
    record.repeat = repeat;
    record.keyData = flags;
    if (eventSink != nullptr)
        eventSink(record);
    else if (CToolManager* tools = Tools())
        tools->OnViewChar(record);
}

void CKD25View::OnLButtonDown(unsigned flags, QPoint point) {
    // The click that moves the focus out of a field is not a point.
    if (swallowPress_) {
        // One press is swallowed per focus change. It reaches no tool, and mouseKeys_ is not
        // updated from it.
        swallowPress_ = false;
        return;
    }
    SendMouseEvent(kLeftButtonDown, flags, point);
    // AutoScroll looks for the left button in these flags, so each button handler has to store
    // them. They are stored after the event, so a tool handling the press still runs with the
    // earlier value.
    mouseKeys_ = flags;
}

void CKD25View::OnLButtonUp(unsigned flags, QPoint point) {
    SendMouseEvent(kLeftButtonUp, flags, point);
    mouseKeys_ = flags;
}

void CKD25View::OnLButtonDblClk(unsigned flags, QPoint point) {
    SendMouseEvent(kLeftButtonDoubleClick, flags, point);
    mouseKeys_ = flags;
}

void CKD25View::OnRButtonDown(unsigned flags, QPoint point) {
    SendMouseEvent(kRightButtonDown, flags, point);
    mouseKeys_ = flags;
}

void CKD25View::OnMouseMove(unsigned flags, QPoint point) {
    // The marks leave the old position before the tool sees the move.
    EraseCursorMarks();
    mouseKeys_ = flags;
    TrackRulerCursor(point);
    // This overwrites cursor_, so it must come after EraseCursorMarks, which needs the old
    // position to XOR the marks away. It also draws them at the new place.
    SendMouseEvent(kMouseMove, flags, point);
}

void CKD25View::OnMouseWheel(unsigned, int, QPoint) {}

// ---- keys ----

void CKD25View::StartFocusTracking() {
    // Called for its side effect of connecting to the application. Without an early call,
    // focusInEvent would make the connection itself and find null, and the first click out of a
    // field would count as a point.
    TrackedFocus();
}

void CKD25View::focusInEvent(QFocusEvent* event) {
    swallowPress_ = event->reason() == Qt::MouseFocusReason && IsEditField(TrackedFocus().data());
    ui::View::focusInEvent(event);
}

void CKD25View::keyPressEvent(QKeyEvent* event) {
    // Stored before the base class handles the event, because OnKeyDown gets no modifiers of its
    // own and reads them from here.
    keyModifiers_ = static_cast<unsigned>(event->modifiers());
    ui::View::keyPressEvent(event);
}

void CKD25View::keyReleaseEvent(QKeyEvent* event) {
    keyModifiers_ = static_cast<unsigned>(event->modifiers());
    ui::View::keyReleaseEvent(event);
}

void CKD25View::OnKeyDown(unsigned key, unsigned, unsigned flags) {
    const bool shift = (keyModifiers_ & Qt::ShiftModifier) != 0;
    const bool control = (keyModifiers_ & Qt::ControlModifier) != 0;
    if (key == ui::kVkDelete && !shift && !control) {
        // Delete becomes a command message to the main window, so it is routed like any other
        // command and the current tool can claim it. With Shift or Ctrl held it is not converted.
        if (ui::FrameWnd* frame = services_ != nullptr ? services_->MainWindow() : nullptr)
            frame->SendMessage(ui::kWmCommand, ui::MakeWParam(kIdClear, 0), 0);
        return;
    }
    if (key == kVkShift || key == kVkControl) {
        // Auto-repeat sends further key-down messages while the key is held. Only the first is
        // passed on, so the tool hears one press for each release.
        if ((flags & kKeyWasDown) == 0) {
            if (CToolManager* tools = Tools())
                tools->OnModifierKey(key, true);
        }
        return;
    }
    // The low byte is the horizontal scroll code and the high byte the vertical one, as in
    // AutoScroll. The left arrow, 0x25, gives 0xFF00: horizontal code 0x00, and 0xFF for no
    // vertical movement. Key 0x24 puts 0x7F in both bytes.
    unsigned code = kScrollNone | (kScrollNone << 8);
    switch (key) {
    case 0x24: code = 0x7F7F; break;
    case 0x25: code = 0xFF00; break;
    case 0x26: code = 0x00FF; break;
    case 0x27: code = 0xFF01; break;
    case 0x28: code = 0x01FF; break;
    default: return;
    }
    // OnScroll runs with keyScroll_ false for a key. Afterwards it is set to true, not to its
    // earlier value.
    keyScroll_ = false;
    OnScroll(code, 0, true);
    keyScroll_ = true;
}

void CKD25View::OnKeyUp(unsigned key, unsigned, unsigned) {
    if (key == kVkShift || key == kVkControl) {
        if (CToolManager* tools = Tools())
            tools->OnModifierKey(key, false);
    }
}

void CKD25View::OnChar(unsigned character, unsigned repeat, unsigned flags) {
    SendCharEvent(character, repeat, flags);
}

// ---- auto-scroll ----

void CKD25View::AutoScroll() {
    // The button state comes from the last mouse message, not from the device, hence the added
    // test for focus.
    if (!hasFocus() || (mouseKeys_ & ui::kMkLButton) == 0)
        return;
    const QRect client = ClientRect();
    const int x = cursor_.x(), y = cursor_.y();
    // A pointer that has left the client area does not scroll; only the bands inside the edges do.
    if (x < 0 || y < 0 || x >= client.width() || y >= client.height())
        return;
    // The two directions are found separately, so a corner scrolls both ways. In a client area of
    // 800 by 600, the point (795, 300) gives line-down horizontally and none vertically. If the
    // area is so small that the bands overlap, the left and top bands win.
    unsigned horizontal = kScrollNone, vertical = kScrollNone;
    if (x < kAutoScrollBand)
        horizontal = kScrollLineUp;
    else if (x >= client.width() - kAutoScrollBand)
        horizontal = kScrollLineDown;
    if (y < kAutoScrollBand)
        vertical = kScrollLineUp;
    else if (y >= client.height() - kAutoScrollBand)
        vertical = kScrollLineDown;
    if (horizontal == kScrollNone && vertical == kScrollNone)
        return;
    // After a scroll the resting pointer lies over another world point, so a move to the same
    // pixel is sent to let the tool catch up. If nothing scrolled, no move is made up.
    if (OnScroll(horizontal | (vertical << 8), 0, true))
        OnMouseMove(mouseKeys_, cursor_);
}

// Takes client coordinates of the view and converts them, since QCursor works in global ones.
void CKD25View::WarpPointer(int x, int y) {
    QCursor::setPos(mapToGlobal(QPoint(x, y)));
}
