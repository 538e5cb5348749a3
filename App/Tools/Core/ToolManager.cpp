/*
 * Keeps a stack of interactive drawing tools and feeds it pointer, keyboard, edit-bar and menu
 * events. A view event is turned into drawing coordinates, snapped where the tool wants it, and
 * handed to the top tool, whose answer is a word of result flags. ApplyToolResult turns that word
 * into effects: popping the tool, cursor, prompt, fields, redraw, local menu and marker. Because
 * applying a result can delete the top tool, callers read current_ again afterwards instead of
 * keeping a tool pointer. The input paths share cursor_ (locked and snapped), raw_ (as pointed)
 * and the snap engine, which is made on first need and requires an active drawing.
 */
#include "Tools/Core/ToolManager.h"

#include <algorithm>
#include <cstdlib>

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"

namespace {

// Sent as the message when the last tool has gone. GetMessageString also accepts it while a tool
// is active and then answers that tool's prompt.
constexpr unsigned kIdlePrompt = 57345;
constexpr int kSingleLine = 32798;
constexpr int kSelectTool = 35999;
constexpr int kRelocateOrigin = 34120;

// Text without a newline comes back whole; "Pick a point\nLine" gives "Pick a point".
std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

// Either vertex can be null when memory runs out, so OnViewMouse and EnterTypedPoint test before
// using them.
CToolManager::CToolManager(ToolShell* shell) : shell_(shell) {
    RegisterToolStrings();
    SetDrawingFunctionShell(shell);
    cursor_ = VertexNewEx(0, 0, 0);
    raw_ = VertexNewEx(0, 0, 0);
}

// The stack is taken down without Finish and without edit-bar calls, unlike StopAllTools. The tool
// below is read before the delete, as the link goes with the tool.
CToolManager::~CToolManager() {
    while (current_) {
        CTool* next = current_->GetToolBelow();
        current_->SetToolBelow(nullptr);
        delete current_;
        current_ = next;
    }
    marker_.Hide(0);
    snap_.reset();
    VertexDispose(&cursor_);
    VertexDispose(&raw_);
    // Another manager may have installed its own shell since, and that one must stay.
    if (GetDrawingFunctionShell() == shell_)
        SetDrawingFunctionShell(nullptr);
}

// The plain function pointer given to PushOnStack cannot carry an object, so StartTool passes the
// manager as the user pointer and it is cast back here.
void CToolManager::ToolRemovedThunk(void* user, CTool* tool) {
    static_cast<CToolManager*>(user)->OnToolRemoved(tool);
}

Drawing* CToolManager::ActiveDrawing() const {
    return shell_ ? shell_->GetActiveDrawing() : nullptr;
}

// Takes ownership of the tool: it ends up on the stack or is deleted here. The order is push,
// Start, edit-bar fields, then the result, so a tool that refuses to start leaves no fields
// behind.
void CToolManager::StartTool(CTool* tool, int commandId) {
    if (!tool)
        return;
    CTool* old = current_;
    current_ = nullptr;
    current_ = tool->PushOnStack(old, commandId, &ToolRemovedThunk, this);
    shell_->RefreshMetrics();
    Drawing* drawing = ActiveDrawing();
    // The added bits are applied whatever the tool answers. Without a drawing the tool counts as
    // finished and takes the refusal path below.
    const int result = drawing ? tool->Start(drawing) | 0x0056 : kResultFinished;
    if (result & kResultFinished) {
        // Unwinds the push: the former top tool becomes current again. OnToolRemoved is not
        // needed, since the bar has not been touched for this tool yet.
        current_ = tool->GetToolBelow();
        tool->SetToolBelow(nullptr);
        delete tool;
        // A start that ran out of memory is reported, not only refused.
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            shell_->OnOutOfMemory();
        return;
    }
    idleStartFailed_ = false;
    ToolEditBar* bar = shell_->GetEditBar();
    bool relayout = false;
    // The field set must be put aside before this tool's fields are added; OnToolRemoved takes it
    // back with PopFieldSet when the tool had claimed the bar.
    if (bar && tool->ClaimEditBar())
        relayout = bar->PushFieldSet();
    SetToolCursor(tool->GetCursorId());
    if (bar) {
        bar->SetTitle(static_cast<unsigned>(commandId));
        int first = -1;
        const int count = std::min(tool->GetFieldCount(), kMaxToolFields);
        for (int i = 0; i < count; ++i) {
            int index;
            if (tool->IsStandardField(i)) {
                index = bar->AddStandardField(tool->GetStandardFieldId(i), 10);
            } else {
                // A label of 64 characters or more does not fit with its terminator, so the field
                // is then added with an empty label.
                char label[64] = {};
                if (tool->GetFieldLabelLength(i) < static_cast<int>(sizeof label))
                    tool->GetFieldLabel(i, label);
                FieldLayout layout;
                tool->GetFieldLayout(&layout);
                index = bar->AddField(label, layout.width, layout.kind, layout.lockable != 0);
            }
            if (i == 0)
                first = index;
            relayout = true;
        }
        // Stays -1 for a tool without fields, which OnToolRemoved takes as nothing to remove.
        tool->SetFirstFieldIndex(first);
        if (relayout)
            bar->Relayout();
    }
    tool->SetStartedCommand(commandId);
    // Comes last because it may fill the fields, build the menu and show the marker, which need
    // the tool on the stack and its fields in the bar.
    ApplyToolResult(result);
}

// Ends the top tool and answers the flags still to be applied to the one below, with a local menu
// rebuild added. It answers 0 when the stack is empty, which ApplyToolResult takes as the sign to
// show the idle prompt.
int CToolManager::PopTool(int flags) {
    CTool* tool = current_;
    if (!tool)
        return 0;
    CTool* next = tool->Finish();
    // current_ moves on before the tool is deleted, so the manager does not point at a dead tool
    // while the edit bar is cleaned up.
    current_ = next;
    OnToolRemoved(tool);
    tool->SetToolBelow(nullptr);
    delete tool;
    if (next) {
        // The uncovered tool's prompt ids are stored without being sent; the text goes out when
        // the flags being applied include kResultPrompt.
        promptId_ = static_cast<unsigned>(next->GetPromptId());
        promptMessageId_ = static_cast<unsigned>(next->GetPromptHelpId());
        SetToolCursor(next->GetCursorId());
        return flags | kResultLocalMenu;
    }
    promptId_ = promptMessageId_ = 0;
    SetToolCursor(kCursorCross);
    return 0;
}

void CToolManager::StopAllTools() {
    while (current_)
        PopTool(0);
    SetToolCursor(kCursorCross);
    // With no tool left this hides the marker and drops currentPoint_, which came from a tool that
    // is now deleted.
    UpdateMarker(false);
}

// Undoes what StartTool did to the edit bar: own fields first, then the put-aside field set. The
// tool must still be alive, since it is asked for its field ids.
void CToolManager::OnToolRemoved(CTool* tool) {
    ToolEditBar* bar = shell_->GetEditBar();
    if (!bar || !tool)
        return;
    bar->SetTitle(0);
    bool changed = false;
    if (tool->GetFirstFieldIndex() != -1) {
        for (int token = tool->GetFirstFieldId(); token != 0; token = tool->GetNextFieldId()) {
            bar->RemoveField(token);
            changed = true;
        }
    }
    if (tool->HasClaimedEditBar())
        changed = bar->PopFieldSet() || changed;
    if (changed)
        bar->Relayout();
}

// Carries out a tool's result word. The order matters: a finished tool is popped first, so the
// remaining flags act on the tool it uncovers, and the marker is brought up to date at the end.
void CToolManager::ApplyToolResult(int flags) {
    // PopTool can reduce the flags to 0, so the out-of-memory test needs the word as it was given.
    const int given = flags;
    if (flags & kResultFinished) {
        flags = PopTool(flags);
        if (flags == 0)
            shell_->SetMessageString(kIdlePrompt);
    }
    // The out-of-memory value has several bits (0xC000), so the whole pattern is compared; one of
    // its bits alone does not count. The remaining effects are skipped.
    if ((given & kResultOutOfMemory) == kResultOutOfMemory) {
        UpdateMarker(false);
        shell_->OnOutOfMemory();
        return;
    }
    CTool* tool = current_;
    if ((flags & kResultCursor) && tool)
        SetToolCursor(tool->GetCursorId());
    // When the system default is set, the relative origin follows each committed point. A missing
    // table or variable leaves the origin where it is.
    if ((flags & kResultPointCommitted) && tool) {
        int32_t autoOrigin = 0;
        App* app = shell_->GetEngineApp();
        Table* system = app ? AppGetTable(app, "_SystemDefaults_") : nullptr;
        if (system && TableGetIntVar(system, 20720, &autoOrigin) && autoOrigin != 0)
            MoveOriginTo(tool->GetLastX(), tool->GetLastY());
    }
    if (flags & kResultFields)
        RefreshToolFieldValues();
    if (flags & kResultRedraw) {
        if (ToolView* view = shell_->GetActiveView())
            view->RedrawView();
    }
    // The restart calls this function again with the result of Start and may pop the tool, which
    // is why current_ is read anew below.
    if (flags & kResultDrawingChanged)
        RestartTool(ActiveDrawing());
    tool = current_;
    if ((flags & kResultPrompt) && tool) {
        promptMessageId_ = static_cast<unsigned>(tool->GetPromptHelpId());
        promptId_ = static_cast<unsigned>(tool->GetPromptId());
        shell_->SetMessageString(promptMessageId_);
    }
    // A changed selection can change what the tool offers in its menu, so the local menu is
    // rebuilt as well.
    if (flags & kResultSelectionInfo) {
        shell_->RefreshSelectionUI();
        flags |= kResultLocalMenu;
    }
    if (flags & kResultLocalMenu)
        BuildToolLocalMenu();
    // The Properties command is the fallback when the shell finds no single OLE object to open.
    if ((flags & kResultOleProperties) && !shell_->ShowSelectedOleObject())
        shell_->SendCommand(38008);
    if ((flags & kResultDragOut) && current_) {
        if (ToolView* view = shell_->GetActiveView())
            view->DragSelection(current_);
    }
    UpdateMarker(false);
}

// Draws the marker again after a repaint, in the viewport the current tool works in. The position
// is the one UpdateMarker set last.
void CToolManager::RepaintCoordinateMarker(Viewport* viewport) {
    if (viewport == nullptr || currentPoint_ == nullptr || !marker_.IsShown() || !current_ ||
        current_->GetViewport() != viewport)
        return;
    marker_.Show(viewport);
}

// Makes the marker follow the current tool's point, and hides it when there is no tool or no
// point. Force redraws it even when nothing seems to have moved.
void CToolManager::UpdateMarker(bool force) {
    Vertex* point = current_ ? current_->GetCurrentPoint() : nullptr;
    if (!point) {
        if (currentPoint_)
            marker_.Hide(1);
        currentPoint_ = nullptr;
        return;
    }
    // The coordinates are compared as well as the pointer, because a tool may move the same vertex
    // from (0, 0) to (5, 0) without handing out a new one.
    if (!force && point == currentPoint_ && point->x == markerX_ && point->y == markerY_)
        return;
    if (currentPoint_ || marker_.IsShown())
        marker_.Hide(1);
    currentPoint_ = point;
    markerX_ = point->x;
    markerY_ = point->y;
    marker_.SetPosition(point->x, point->y);
    if (Viewport* viewport = current_->GetViewport())
        marker_.Show(viewport);
}

// The tool acts as an iterator here: the first call and each next call answer a field token and
// fill the text, and token 0 ends the list.
void CToolManager::RefreshToolFieldValues() {
    ToolEditBar* bar = shell_->GetEditBar();
    if (!current_ || !bar)
        return;
    std::string text;
    for (int token = current_->FirstChangedField(&text); token != 0; token = current_->NextChangedField(&text))
        bar->SetFieldText(token, text);
}

// Starts the Single Line tool when a drawing is active and no tool is. It answers true when a tool
// is current afterwards.
bool CToolManager::OnIdle() {
    if (current_ || !ActiveDrawing() || !factory_ || idleStartFailed_)
        return false;
    CTool* tool = factory_(kSingleLine);
    if (!tool)
        return false;
    // Set before the start so that a refusing tool is not tried again on every idle call. A change
    // of active drawing clears it too.
    idleStartFailed_ = true; // cleared by a start that succeeds
    StartTool(tool, kSingleLine);
    return current_ != nullptr;
}

// ---- input ----

int CToolManager::OnViewMouse(const ViewEventRecord& record) {
    // Turns a device point into drawing coordinates and dispatches it.
    if (!cursor_ || !raw_ || !record.view)
        return 0;
    ToolEditBar* bar = shell_->GetEditBar();
    // Presses still go through while the user types in a field.
    if (record.message == kMouseMove && bar && bar->IsTypingMode())
        return 0;
    Viewport* viewport = record.view->GetViewport();
    if (!viewport)
        return 0;
    KddbPoint point{record.x, record.y};
    ViewportDPtoLP(viewport, &point, 1);
    Vertex* logical = VertexNewEx(point.x, point.y, 0);
    if (!logical)
        return 0;
    // Source and target are the same vertex: the point is converted in place.
    ViewportWVtoEV(viewport, logical, logical);
    cursor_->x = logical->x;
    cursor_->y = logical->y;
    VertexDispose(&logical);
    // raw_ keeps the position before coordinate locks and snapping, so OnModifierKey can work out
    // the cursor afresh when ortho changes without a pointer move.
    raw_->x = cursor_->x;
    raw_->y = cursor_->y;
    shell_->ApplyCoordLocks(cursor_);
    return DispatchMouse(record.view, record.x, record.y, record.message, record.keys, record.time);
}

void CToolManager::AfterAcceptedPoint(CTool* tool, int* result) {
    (void)tool;
    // Runs before the result is applied, while the tool that took the point is still current.
    UpdateMarker(true);
    *result |= kResultPrompt;
    // A one-shot snap mode lasts for one accepted point; a refused press leaves it in force for
    // the next try.
    if (oneShotPending_ && snap_) {
        snap_->RestoreMode();
        oneShotPending_ = false;
        shell_->RefreshCommandUI();
    }
    refused_ = false;
}

// Events reach the tool only when the view shows the tool's own viewport and no OLE drag is over
// it. A point is given on the press, and again on the release after a drag or when the tool asks
// for it.
int CToolManager::DispatchMouse(ToolView* view, int x, int y, unsigned message, unsigned keys, uint32_t time) {
    CTool* tool = current_;
    if (view && !view->IsOleDragOver() && tool && tool->GetViewport() == view->GetViewport()) {
        // These messages place a point and therefore snap. Other messages snap only when the
        // magnetic point is shown on moves or ortho is on, since ortho must also hold the rubber
        // band in line.
        const bool snapNow = message == kLeftButtonDown ||
                             (message == kLeftButtonUp && (dragging_ || tool->PointOnButtonUp()));
        int accepted = 1;
        if (snap_ &&
            (snapNow || (message == kMouseMove && showMagneticPoint_) || (snap_->GetMode() & kSnapOrtho)) &&
            tool->WantsSnap())
            accepted = SnapPoint(view, cursor_);
        const double cx = cursor_->x, cy = cursor_->y;
        int result = 0;
        switch (message) {
        case kMouseMove:
            // A plain hover. After a refused press, moves with the button held are treated this
            // way too, so no drag can begin from a point that was not taken.
            if (!(keys & kKeyLeftButton) || !buttonDown_ || refused_) {
                buttonDown_ = false;
                // A drag starts once the delay has passed and x or y has moved by more than the
                // distance: at a distance of 4, a move of 4 pixels waits and 5 starts it. Until
                // then the tool gets no moves. The time difference is unsigned and survives clock
                // wrap: 0x10 - 0xFFFFFFF0 is 32.
                result = tool->OnMove(cx, cy, keys);
            } else if (dragging_ || (time - pressTime_ >= static_cast<uint32_t>(dragDelay_) &&
                                     (std::abs(x - pressX_) > dragDistance_ || std::abs(y - pressY_) > dragDistance_) &&
                                     tool->CanDrag())) {
                dragging_ = true;
                result = tool->OnMove(cx, cy, keys);
            }
            break;
        case kLeftButtonDown:
            // The snap mode asked for a point and none was found. The press is refused with a
            // beep, and refused_ makes the matching release a mere move.
            if (!accepted) {
                refused_ = true;
                platform::Host().Beep(platform::kMbIconExclamation);
            } else {
                pressTime_ = time;
                pressX_ = x;
                pressY_ = y;
                result = tool->OnPoint(cx, cy, keys);
                dragging_ = false;
                AfterAcceptedPoint(tool, &result);
            }
            shell_->FocusMainWindow();
            buttonDown_ = true;
            break;
        case kLeftButtonUp:
            buttonDown_ = false;
            // A click without a drag has already given its point on the press, so the release only
            // moves the tool, unless the tool also takes points on release.
            if ((!dragging_ && !tool->PointOnButtonUp()) || refused_ || !accepted) {
                result = tool->OnMove(cx, cy, keys);
            } else {
                result = tool->OnPoint(cx, cy, keys);
                AfterAcceptedPoint(tool, &result);
            }
            dragging_ = false;
            refused_ = false;
            shell_->FocusMainWindow();
            break;
        case kLeftButtonDoubleClick:
            refused_ = false;
            buttonDown_ = true;
            result = tool->OnDoubleClick();
            break;
        case kRightButtonDown:
            if (tool->AllowsContextMenu()) {
                // The move is applied before the menu opens, because its result may rebuild the
                // local menu for what lies under the cursor.
                const int moved = tool->OnMove(cx, cy, keys);
                if (moved)
                    ApplyToolResult(moved);
                // When nothing was chosen, the tool is brought to where the pointer now is.
                if (!ShowContextMenu(view, x, y))
                    view->ReplayPointerMove();
            }
            break;
        default:
            break;
        }
        if (message != kRightButtonDown && result)
            ApplyToolResult(result);
    }
    // The status bar follows the pointer even when no tool took the event.
    shell_->ShowCoordPosition(cursor_);
    return 0;
}

int CToolManager::EnterTypedPoint(const ViewEventRecord& record) {
    if (!cursor_)
        return 0;
    // raw_ gets the same values, so a later ortho change starts from the typed point.
    cursor_->x = raw_->x = record.px;
    cursor_->y = raw_->y = record.py;
    cursor_->z = raw_->z = record.pz;
    ToolView* view = record.view ? record.view : shell_->GetActiveView();
    int x = 0, y = 0;
    if (Viewport* viewport = view ? view->GetViewport() : nullptr) {
        Vertex* mapped = VertexNewFromEx(cursor_);
        if (mapped) {
            ViewportEVtoWV(viewport, cursor_, mapped);
            x = static_cast<int>(mapped->x);
            y = static_cast<int>(mapped->y);
            VertexDispose(&mapped);
        }
    }
    // A typed point is taken as it stands.
    std::unique_ptr<CSnapEngine> aside = std::move(snap_);
    // With the snap engine set aside, the point is neither moved nor refused. The release follows
    // with the same position and time, so it cannot count as a drag. A pending one-shot mode also
    // survives, as AfterAcceptedPoint needs the engine to end it.
    DispatchMouse(view, x, y, kLeftButtonDown, 0, record.time);
    DispatchMouse(view, x, y, kLeftButtonUp, 0, record.time);
    snap_ = std::move(aside);
    return 0;
}

// Moves the vertex onto the snap point and answers 0 when the mode found none; without an engine
// any point is accepted. Ortho is applied after the search, measured from the marker's point or
// else the tool's current one, and does not alter the answer.
int CToolManager::SnapPoint(ToolView* view, Vertex* vertex) {
    if (!snap_)
        return 1;
    const int result = snap_->FindSnapPoint(vertex, view ? view->GetGrid() : nullptr);
    snap_->ApplyOrtho(vertex, currentPoint_ ? currentPoint_ : (current_ ? current_->GetCurrentPoint() : nullptr));
    return result;
}

// Converts and snaps a device point into the caller's vertex, leaving cursor_ and raw_ alone.
// Without a viewport or a vertex it answers 0, as for a point not found.
int CToolManager::SnapDropPoint(ToolView* view, int x, int y, Vertex* vertex) {
    Viewport* viewport = view ? view->GetViewport() : nullptr;
    if (!viewport || !vertex)
        return 0;
    KddbPoint point{x, y};
    ViewportDPtoLP(viewport, &point, 1);
    VertexSet(vertex, point.x, point.y, 0);
    ViewportWVtoEV(viewport, vertex, vertex);
    return SnapPoint(view, vertex);
}

int CToolManager::OnEditBarEvent(const ViewEventRecord& record) {
    int result = 0;
    switch (record.event) {
    case kEditBarFinish:
    case kEditBarEnter:
        if (!current_)
            return 0;
        result = record.event == kEditBarFinish ? current_->OnFinish() : current_->OnEnter();
        // Finish and Enter may change the tool's point, so the marker is redrawn before the result
        // can pop the tool.
        UpdateMarker(true);
        result |= kResultPrompt;
        break;
    case kEditBarUnlocked:
    case kEditBarLocked:
        result = current_ ? current_->RouteFieldLock(record.field, record.event == kEditBarLocked) : 0;
        break;
    case kEditBarEscape:
        break;
    case kEditBarTextChanged: {
        ToolEditBar* bar = shell_->GetEditBar();
        if (!current_ || !bar)
            return 0;
        const std::string text = bar->GetFieldText(record.field, 63);
        result = current_->RouteFieldText(record.field, text.c_str());
        if (result)
            ApplyToolResult(result);
        // Returns before the focus change below, so the user can go on typing in the field.
        return result;
    }
    default:
        return 0;
    }
    shell_->FocusMainWindow();
    if (result)
        ApplyToolResult(result);
    return result;
}

int CToolManager::OnViewChar(const ViewEventRecord& record) {
    // The Text tool (32823) anywhere in the stack takes characters first; what it leaves goes to
    // the edit bar.
    int result = 0;
    for (CTool* tool = current_; tool; tool = tool->GetToolBelow()) {
        if (tool->GetCommandId() == 32823) {
            result = tool->OnChar(record.character, record.keys);
            if (result)
                ApplyToolResult(result);
            // Applying the result may have deleted this tool, so the walk must not go on through
            // it.
            break;
        }
    }
    ToolEditBar* bar = shell_->GetEditBar();
    if (!(result & kResultHandled) && bar && bar->IsVisible())
        bar->TypeIntoField(record.character, record.repeat, record.keyData);
    return result;
}

// Turning ortho on takes the step and base angle from the snap engine's drawing; turning it off
// clears just the ortho bit and leaves the other snap kinds.
void CToolManager::SetOrthoOn(bool on) {
    if (!snap_)
        return;
    if (on) {
        Drawing* drawing = snap_->GetDrawing();
        snap_->SetOrtho(GetOrthoStepAngle(drawing), GetOrthoBaseAngle(drawing));
    } else {
        snap_->SetMode(snap_->GetMode() & ~kSnapOrtho);
    }
}

// Shift (key 16) inverts ortho while held. shiftOrtho_ is -1 when no inversion is active, else the
// state to bring back: with ortho on it becomes 1 and ortho goes off, and the restoring branch
// later turns it on again.
void CToolManager::OnModifierKey(unsigned key, bool down) {
    if (!current_)
        return;
    ToolView* view = shell_->GetActiveView();
    if (key == 16 && down && current_->ShiftTogglesOrtho() && shiftOrtho_ == -1 && CreateSnapEngine()) {
        shiftOrtho_ = (snap_->GetMode() & kSnapOrtho) ? 1 : 0;
        SetOrthoOn(shiftOrtho_ == 0);
        shell_->RefreshCommandUI();
        // Starts again from the unsnapped position; otherwise the cursor would keep the place the
        // former ortho state had forced on it.
        cursor_->x = raw_->x;
        cursor_->y = raw_->y;
        SnapPoint(view, cursor_);
        if (const int moved = current_->OnMove(cursor_->x, cursor_->y, 16))
            ApplyToolResult(moved);
    } else if (shiftOrtho_ != -1) {
        SetOrthoOn(shiftOrtho_ == 1);
        shiftOrtho_ = -1;
        shell_->RefreshCommandUI();
        cursor_->x = raw_->x;
        cursor_->y = raw_->y;
        SnapPoint(view, cursor_);
        if (current_) {
            if (const int moved = current_->OnMove(cursor_->x, cursor_->y, 0))
                ApplyToolResult(moved);
        }
    }
    // The moves applied above may have popped the last tool.
    if (!current_)
        return;
    const int result = down ? current_->OnModifierDown(key) : current_->OnModifierUp(key);
    if (result)
        ApplyToolResult(result);
}

// With execute false this is a query: the tool's answer goes back to the caller and is not
// applied.
int CToolManager::OfferCommand(unsigned id, bool execute) {
    if (!current_)
        return 0;
    const int result = current_->OnCommand(id, execute ? 1 : 0);
    if (execute && result)
        ApplyToolResult(result);
    return result;
}

// ---- local menu ----

void CToolManager::BuildToolLocalMenu() {
    // localItems_ holds the tool's item words and localMenu_ what is displayed, including a
    // leading separator. Three items thus give a localCount_ of 3 and four menu entries, and
    // positions in the two lists differ by one.
    localMenu_.clear();
    localCount_ = 0;
    if (!current_)
        return;
    uint32_t item = current_->GetFirstLocalMenuItem();
    if (item != 0)
        localMenu_.push_back(LocalMenuItem{});
    for (; item != 0 && localCount_ < 16; item = current_->GetNextLocalMenuItem()) {
        // The low 16 bits of the word are the command id; the marks lie above them.
        const unsigned id = item & 0xFFFF;
        LocalMenuItem entry;
        entry.id = id;
        entry.text = StringPart(LoadToolString(id), 1);
        entry.checked = (item & kMenuItemChecked) != 0;
        entry.disabled = (item & kMenuItemDisabled) != 0;
        localMenu_.push_back(entry);
        localItems_[localCount_++] = item;
    }
}

bool CToolManager::ShowContextMenu(ToolView* view, int x, int y) {
    return shell_->TrackPopupMenu(view, x, y, localMenu_);
}

void CToolManager::OnLocalCommand(unsigned id) {
    int index = -1;
    for (int i = 0; i < localCount_; ++i) {
        if ((localItems_[i] & 0xFFFF) == id)
            index = i;
    }
    if (index < 0 || !current_)
        return;
    // The tool gets the cursor at its snap point, as with a click. A failed snap does not stop the
    // command.
    if (current_->WantsSnap() && snap_)
        SnapPoint(shell_->GetActiveView(), cursor_);
    const int flags = current_->OnLocalMenuCommand(index, id, cursor_);
    ApplyToolResult(flags);
    // ApplyToolResult has rebuilt the menu, so the index found above may no longer fit and the new
    // marks already stand.
    if (flags & kResultLocalMenu)
        return;
    uint32_t& word = localItems_[index];
    // The marks are set from this answer alone: a result without the checked or disabled flag
    // clears that mark.
    word = (flags & kResultItemChecked) ? (word | kMenuItemChecked) : (word & ~kMenuItemChecked);
    word = (flags & kResultItemDisabled) ? (word | kMenuItemDisabled | kMenuItemGrayed)
                                         : (word & ~(kMenuItemDisabled | kMenuItemGrayed));
    for (LocalMenuItem& entry : localMenu_) {
        if (entry.id == id) {
            entry.checked = (word & kMenuItemChecked) != 0;
            entry.disabled = (word & kMenuItemDisabled) != 0;
            shell_->UpdateMenuItem(entry);
        }
    }
}

CommandState CToolManager::OnUpdateLocalCommand(unsigned id) const {
    CommandState state;
    for (int i = 0; i < localCount_; ++i) {
        if ((localItems_[i] & 0xFFFF) == id) {
            state.enabled = !(localItems_[i] & kMenuItemDisabled);
            state.checked = (localItems_[i] & kMenuItemChecked) != 0;
        }
    }
    return state;
}

// ---- undo, redo, cancel ----

void CToolManager::RestartAfterHistory(Drawing* drawing) {
    if (current_) {
        // A restart that finishes a tool pops it, until one stays.
        int result;
        // The current tool is read again on each pass, because applying a finished result has put
        // another one on top. The loop ends when a tool stays or the stack is empty.
        do {
            result = current_->Start(drawing);
            ApplyToolResult(result);
        } while ((result & kResultFinished) && current_);
        // The tools below may hold graphics the step took away: they start afresh too.
        for (CTool* below = current_ ? current_->GetToolBelow() : nullptr; below; below = below->GetToolBelow()) {
            // Suspended tools are left alone. The answer is dropped, because ApplyToolResult acts
            // on the top tool and would pop the wrong one.
            if (!below->IsSuspended())
                below->Start(drawing);
        }
    }
    Graphic* list = DrawingGetGraphic(drawing);
    // The step may have brought back selected graphics, which need the Select tool. It is not
    // started again when it is already somewhere in the stack.
    if (list && GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) > 0 && !(current_ && current_->IsInStack(kSelectTool)))
        shell_->SendCommand(kSelectTool);
}

// Every tool in the stack is told, not just the top one, since a covered tool may still refer to
// the deleted tree.
void CToolManager::OnPropertyTreeDeleted(const Graphic* gone, Graphic* replacement) {
    for (CTool* tool = current_; tool != nullptr; tool = tool->GetToolBelow())
        tool->ReplaceStyleTree(gone, replacement);
}

void CToolManager::OnUndo() {
    Drawing* drawing = ActiveDrawing();
    if (!drawing)
        return;
    UndoEngineUndo(drawing);
    RestartAfterHistory(drawing);
}

void CToolManager::OnRedo() {
    Drawing* drawing = ActiveDrawing();
    if (!drawing)
        return;
    UndoEngineRedo(drawing);
    RestartAfterHistory(drawing);
}

namespace {

CommandState HistoryState(Drawing* drawing, unsigned stringId, bool undo, CTool* tool) {
    CommandState state;
    state.text = LoadToolString(stringId);
    // One place for the leading blank, and 32 for the prompt.
    char caption[33] = {};
    const int length = drawing ? (undo ? UndoEngineUndoPrompt(drawing, caption + 1, 32)
                                       : UndoEngineRedoPrompt(drawing, caption + 1, 32))
                               : 0;
    if (length > 0) {
        caption[0] = ' ';
        // The prompt goes before the tab that sets off the shortcut: "Undo\tCtrl+Z" with the
        // prompt "Line" becomes "Undo Line\tCtrl+Z".
        const size_t tab = state.text.find('\t');
        if (tab == std::string::npos)
            state.text += caption;
        else
            state.text.insert(tab, caption);
    }
    // Within a tool's later steps undo and redo are off; there Cancel steps back instead.
    state.enabled = length > 0 && (!tool || tool->IsAtFirstStep());
    return state;
}

} // namespace

CommandState CToolManager::OnUpdateUndo() const {
    return HistoryState(ActiveDrawing(), 16477, true, current_);
}

CommandState CToolManager::OnUpdateRedo() const {
    return HistoryState(ActiveDrawing(), 16478, false, current_);
}

// One Cancel does one thing, in this order: it ends typing in the edit bar, or brings the focus
// back to the main window, or takes the tool one step back.
void CToolManager::OnCancel() {
    ToolEditBar* bar = shell_->GetEditBar();
    if (bar && bar->IsTypingMode()) {
        bar->CancelTyping();
        return;
    }
    Drawing* drawing = ActiveDrawing();
    ToolView* view = shell_->GetActiveView();
    if (drawing && view && !view->HasFocus()) {
        shell_->FocusMainWindow();
        return;
    }
    if (current_ && drawing && current_->CanStepBack())
        ApplyToolResult(current_->StepBack() | kResultCursor | kResultPrompt);
}

CommandState CToolManager::OnUpdateCancel() const {
    CommandState state;
    ToolEditBar* bar = shell_->GetEditBar();
    ToolView* view = shell_->GetActiveView();
    // The same three cases OnCancel handles; keep the two in step, or the command is enabled with
    // nothing to do.
    state.enabled = (current_ && current_->CanStepBack()) || (bar && bar->IsTypingMode()) ||
                    (ActiveDrawing() && view && !view->HasFocus());
    return state;
}

// ---- activation ----

void CToolManager::SuspendTool() {
    if (current_ && !current_->IsSuspended())
        current_->Suspend();
}

// Does nothing unless the top tool is suspended or about to be. The drag item is cleared before
// the tool resumes and starts on the drawing.
void CToolManager::ResumeTool(Drawing* drawing, int flag) {
    if (!current_ || !(current_->IsSuspended() || current_->IsSuspendPending()))
        return;
    current_->SetDragItem(nullptr);
    current_->Resume(flag);
    ApplyToolResult(current_->Start(drawing));
}

void CToolManager::RestartTool(Drawing* drawing) {
    if (current_)
        ApplyToolResult(current_->Start(drawing));
}

void CToolManager::OnActiveDrawingChanged(Drawing* drawing) {
    idleStartFailed_ = false;
    if (!drawing) {
        StopAllTools();
        snap_.reset();
        // Dropping the engine also drops its mode, so GetSnapMode answers No Snap and Absolute
        // until a new one is made. Between two drawings the engine is kept and pointed at the new
        // one.
        return;
    }
    if (current_)
        RestartTool(drawing);
    if (snap_)
        snap_->SetDrawing(drawing);
}

void CToolManager::OnDocumentRemoved(int drawingDocumentsLeft) {
    // With 2 documents left the tools go on; at 1 or 0 they are stopped.
    if (drawingDocumentsLeft <= 1)
        StopAllTools();
}

// ---- cursor and prompt ----

void CToolManager::SetToolCursor(int id, ToolView* view) {
    if (id != 0 && id == cursorId_)
        return;
    if (id != 0)
        cursorId_ = id;
    if (!view)
        view = shell_->GetActiveView();
    if (view)
        view->SetCursor(cursorId_);
}

std::string CToolManager::GetMessageString(unsigned id) const {
    // The frame asks with the idle id or the tool's help id; both are answered with the tool's
    // current prompt while there is one.
    if ((id == kIdlePrompt || id == promptMessageId_) && promptId_ != 0)
        id = promptId_;
    std::string text = FirstLine(LoadToolString(id));
    // Tested after the exchange above, so a tool whose prompt is this string gets the selection
    // summary as well.
    if (id == 28681)
        PrefixSelectionSummary(&text);
    return text;
}

// ---- snapping ----

CSnapEngine* CToolManager::CreateSnapEngine() {
    if (!snap_) {
        Drawing* drawing = ActiveDrawing();
        if (!drawing)
            return nullptr;
        snap_ = std::make_unique<CSnapEngine>();
        snap_->SetDrawing(drawing);
    }
    return snap_.get();
}

int CToolManager::GetSnapMode() const {
    return snap_ ? snap_->GetMode() : (kSnapNone | kCoordAbsolute);
}

// The standing commands (from 36000) and the one-shot commands (from 36200) share this order:
// 36003 and 36203 both have offset 3, kSnapMiddle. An offset beyond the table gives 0, no kind.
int CToolManager::SnapKindOfCommand(unsigned offset) {
    static const int kKinds[] = {kSnapNone,   kSnapVertex, kSnapNearest, kSnapMiddle,  kSnapCenter,
                                 kSnapIntersection, kSnapOrtho, kSnapGrid, kSnapQuadrant};
    return offset < 9 ? kKinds[offset] : 0;
}

void CToolManager::OnSnapCommand(unsigned id) {
    if (id == 36077) {
        showMagneticPoint_ = !showMagneticPoint_;
        return;
    }
    if (id < 36000 || id > 36008 || !CreateSnapEngine())
        return;
    // The command builds on the mode in force, even a one-shot one. Restoring first and then
    // setting that mode again keeps it from being lost to the mode put aside earlier.
    const int inForce = snap_->GetMode();
    snap_->RestoreMode();
    snap_->SetMode(inForce);
    // Ortho first goes through the No Snap command, then is switched by its bit as that call left
    // it.
    if (id == 36006) {
        OnSnapCommand(36000);
        if (snap_->GetMode() & kSnapOrtho) {
            snap_->SetMode(snap_->GetMode() & ~kSnapOrtho);
        } else {
            SetOrthoOn(true);
            UpdateMarker(false);
        }
        shell_->RefreshCommandUI();
        return;
    }
    const int mode = SnapCommandMode(snap_->GetMode(), SnapKindOfCommand(id - 36000));
    // -1 means the command gives no new mode; the present one stays.
    if (mode != -1)
        snap_->SetMode(mode);
    shell_->RefreshCommandUI();
}

CommandState CToolManager::OnUpdateSnapCommand(unsigned id) const {
    CommandState state;
    state.enabled = true;
    if (id == 36077)
        state.checked = showMagneticPoint_;
    else if (id >= 36000 && id <= 36008)
        state.checked = (GetSnapMode() & SnapKindOfCommand(id - 36000)) != 0;
    return state;
}

void CToolManager::OnCoordModeCommand(unsigned id) {
    if (id < 36100 || id > 36102)
        return;
    // The three commands select neighbouring bits, and the mask removes the old coordinate bit
    // while keeping the snap kinds: from 0x1001, command 36102 gives 0x4001.
    const int bit = kCoordAbsolute << (id - 36100);
    // Read before the engine is made, so a new engine starts from the default mode that was shown
    // until now.
    const int mode = (GetSnapMode() & 0x0FFF) | bit;
    if (!CreateSnapEngine())
        return;
    snap_->SetMode(mode);
    // The origin marker is also kept while the Relocate Origin tool is in the stack, whatever the
    // coordinate mode.
    const bool show = (snap_->GetMode() & (kCoordRelative | kCoordPolar)) != 0 ||
                      (current_ && current_->IsInStack(kRelocateOrigin));
    if (ToolView* view = shell_->GetActiveView())
        view->ShowOriginMarker(show);
    shell_->RefreshCommandUI();
}

CommandState CToolManager::OnUpdateCoordModeCommand(unsigned id) const {
    CommandState state;
    state.enabled = true;
    if (id >= 36100 && id <= 36102)
        state.checked = (GetSnapMode() & (kCoordAbsolute << (id - 36100))) != 0;
    return state;
}

// Sets a snap mode for the next accepted point, after which AfterAcceptedPoint puts the former
// mode back.
void CToolManager::OnLocalSnapCommand(unsigned id) {
    if (id < 36200 || id > 36208 || !CreateSnapEngine())
        return;
    if (id == 36206) {
        OnLocalSnapCommand(36200);
        if (snap_->GetMode() & kSnapOrtho) {
            snap_->SetMode(snap_->GetMode() & ~kSnapOrtho);
        } else {
            UpdateMarker(false);
            SetOrthoOn(true);
        }
        shell_->RefreshCommandUI();
        return;
    }
    const int mode = SnapCommandMode(snap_->GetMode(), SnapKindOfCommand(id - 36200));
    if (mode == -1)
        return;
    // oneShotPending_ must go with this call: it is what makes the next accepted point restore the
    // mode and what lets the command show its check mark.
    snap_->SetOneShotMode(mode);
    oneShotPending_ = true;
    shell_->RefreshCommandUI();
}

CommandState CToolManager::OnUpdateLocalSnapCommand(unsigned id) const {
    CommandState state;
    // Matches CreateSnapEngine: a command can work when the engine exists or a drawing is there to
    // make one for.
    state.enabled = snap_ != nullptr || ActiveDrawing() != nullptr;
    if (id >= 36200 && id <= 36208 && oneShotPending_)
        state.checked = (GetSnapMode() & SnapKindOfCommand(id - 36200)) != 0;
    return state;
}
