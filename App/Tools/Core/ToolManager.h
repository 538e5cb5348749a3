// The interaction core's tool manager: the one place where input meets the current tool. It keeps the
// tool stack, turns view mouse messages into world points (snapping, ortho, drag detection), routes
// typed points, edit-bar events, characters, modifier keys, local-menu choices, Undo, Redo and Cancel
// to the tool, applies the result word, and runs the snap, coordinate-mode and one-shot snap commands.
// The application object owns one and hands it the window system through a ToolShell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tools/Core/PointMarker.h"
#include "Tools/Core/SnapEngine.h"
#include "Tools/Core/Tool.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ViewEvent.h"

// The state of a command's user interface.
struct CommandState {
    bool enabled = false;
    bool checked = false;
    std::string text;
};

// Makes the tool of a command id (32768-35999); null for ids it does not know.
typedef CTool* (*ToolFactory)(int commandId);

class CToolManager {
public:
    explicit CToolManager(ToolShell* shell);
    ~CToolManager();
    CToolManager(const CToolManager&) = delete;
    CToolManager& operator=(const CToolManager&) = delete;

    // WIN.INI [windows] "DragMinDist" and "DragDelay".
    void SetDragSettings(int distance, int delay) { dragDistance_ = distance, dragDelay_ = delay; }
    void SetToolFactory(ToolFactory factory) { factory_ = factory; }

    // ---- tools ----
    void StartTool(CTool* tool, int commandId);
    void StopAllTools();
    int PopTool(int flags);
    void ApplyToolResult(int flags);
    CTool* GetCurrentTool() const { return current_; }
    // Starts the Single Line tool when a drawing is open and no tool runs.
    bool OnIdle();

    // ---- input ----
    int OnViewMouse(const ViewEventRecord& record);
    int DispatchMouse(ToolView* view, int x, int y, unsigned message, unsigned keys, uint32_t time);
    int EnterTypedPoint(const ViewEventRecord& record);
    // 0 refused, 2 nearest, 3 snapped (1 without a snap engine).
    int SnapPoint(ToolView* view, Vertex* vertex);
    int SnapDropPoint(ToolView* view, int x, int y, Vertex* vertex);
    int OnEditBarEvent(const ViewEventRecord& record);
    int OnViewChar(const ViewEventRecord& record);
    void OnModifierKey(unsigned key, bool down);
    // A command offered to the current tool: a query (execute false) or before its execution; a
    // nonzero answer decides (enabled unless 0x0400) or, executed, is applied and ends the command.
    int OfferCommand(unsigned id, bool execute);

    // ---- local menu ----
    void BuildToolLocalMenu();
    // The items after the popup's four fixed ones ("Cancel", "Undo", "Redo", "Local Snap").
    const std::vector<LocalMenuItem>& GetLocalMenuItems() const { return localMenu_; }
    bool ShowContextMenu(ToolView* view, int x, int y);
    void OnLocalCommand(unsigned id);
    CommandState OnUpdateLocalCommand(unsigned id) const;

    // ---- undo, redo, cancel ----
    void OnUndo();
    void OnRedo();
    CommandState OnUpdateUndo() const;
    CommandState OnUpdateRedo() const;
    void OnCancel();
    CommandState OnUpdateCancel() const;

    // ---- activation ----
    void SuspendTool();
    void ResumeTool(Drawing* drawing, int flag);
    void RestartTool(Drawing* drawing);
    void OnActiveDrawingChanged(Drawing* drawing);
    // A property tree of the drawing was deleted; every tool of the stack lets go of it.
    void OnPropertyTreeDeleted(const Graphic* gone, Graphic* replacement);
    // Called when a document closes, with the number of drawing documents left.
    void OnDocumentRemoved(int drawingDocumentsLeft);

    // ---- cursor and prompt ----
    void SetToolCursor(int id, ToolView* view = nullptr);
    int GetCursorId() const { return cursorId_; }
    std::string GetMessageString(unsigned id) const;
    void RefreshToolFieldValues();
    void OnToolRemoved(CTool* tool);

    // ---- snapping ----
    CSnapEngine* CreateSnapEngine();
    CSnapEngine* GetSnapEngine() const { return snap_.get(); }
    int GetSnapMode() const;
    void OnSnapCommand(unsigned id);
    CommandState OnUpdateSnapCommand(unsigned id) const;
    void OnCoordModeCommand(unsigned id);
    CommandState OnUpdateCoordModeCommand(unsigned id) const;
    void OnLocalSnapCommand(unsigned id);
    CommandState OnUpdateLocalSnapCommand(unsigned id) const;
    bool IsOneShotPending() const { return oneShotPending_; }

    const Vertex* GetCursorVertex() const { return cursor_; }
    const CPointMarker& GetCoordinateMarker() const { return marker_; }
    // The view painted over the coordinate marker: it is drawn again there when it is shown in
    // that viewport.
    void RepaintCoordinateMarker(Viewport* viewport);

private:
    static void ToolRemovedThunk(void* user, CTool* tool);
    Drawing* ActiveDrawing() const;
    void AfterAcceptedPoint(CTool* tool, int* result);
    void UpdateMarker(bool force);
    void RestartAfterHistory(Drawing* drawing);
    void SetOrthoOn(bool on);
    static int SnapKindOfCommand(unsigned offset);

    ToolShell* shell_;
    CTool* current_ = nullptr;
    std::unique_ptr<CSnapEngine> snap_;
    ToolFactory factory_ = nullptr;
    int dragDistance_ = 2;
    int dragDelay_ = 200;
    Vertex* cursor_ = nullptr;
    Vertex* raw_ = nullptr;
    Vertex* currentPoint_ = nullptr;
    double markerX_ = 0, markerY_ = 0;
    CPointMarker marker_{CPointMarker::kDiamond, 0, 1};
    int cursorId_ = kCursorArrow;
    unsigned promptId_ = 0;
    unsigned promptMessageId_ = 0;
    uint32_t localItems_[16] = {};
    int localCount_ = 0;
    std::vector<LocalMenuItem> localMenu_;
    bool showMagneticPoint_ = false;
    int shiftOrtho_ = -1;
    uint32_t pressTime_ = 0;
    int pressX_ = 0, pressY_ = 0;
    bool dragging_ = false;
    bool oneShotPending_ = false;
    bool refused_ = false;
    bool buttonDown_ = false;
    bool idleStartFailed_ = false;
};
