// The seam between the interaction core and the window system. The core (tools, tool manager, snap
// and intersection engines) uses only the engine and these interfaces; the editor's view, document,
// edit bar and main frame implement them, and the tests implement them with fakes.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "kddb/KddbTypes.h"

class CTool;

// The document's grid.
class ToolGrid {
public:
    virtual ~ToolGrid() = default;
    virtual bool CanSnap() const = 0;
    // The grid point nearest to the cursor into out (x and y).
    virtual void SnapPoint(const Vertex* cursor, Vertex* out) const = 0;
};

// A drawing view: its viewport, its document's drawing, grid and relative origin.
class ToolView {
public:
    virtual ~ToolView() = default;
    virtual Viewport* GetViewport() = 0;
    virtual Drawing* GetDrawing() = 0;
    virtual ToolGrid* GetGrid() { return nullptr; }
    virtual void RedrawView() {}
    // An OLE drag is over the view: mouse records only move the cursor.
    virtual bool IsOleDragOver() const { return false; }
    // The view's window has the keyboard focus.
    virtual bool HasFocus() const { return true; }
    // The cursor of the view window (ids as the tools answer them: 32515 the cross, 32512 the arrow).
    virtual void SetCursor(int cursorId) { (void)cursorId; }
    // Sends the view a pointer move at the pointer's present client position.
    virtual void ReplayPointerMove() {}
    // Moves the mouse pointer onto the device point of the view's client area.
    virtual void WarpPointer(int x, int y) { (void)x, (void)y; }
    // The OLE drag of the selection out of the view for the tool.
    virtual void DragSelection(CTool* tool) { (void)tool; }
    // The document's relative origin, and its marker in the document's views (hints 2 show, 1 hide).
    virtual void MoveOriginTo(double x, double y) { (void)x, (void)y; }
    virtual void ShowOriginMarker(bool show) { (void)show; }
};

// The edit bar: fields by edit-bar index, events back through CToolManager::OnEditBarEvent.
class ToolEditBar {
public:
    virtual ~ToolEditBar() = default;
    // Caption: part 1 of the command string ("EditBar" for 0).
    virtual void SetTitle(unsigned commandId) = 0;
    // A standard field (descriptor id 1001-1052) or a field of the tool's own; the new edit-bar index.
    virtual int AddStandardField(int descriptorId, int width) = 0;
    virtual int AddField(const std::string& label, int width, char kind, bool lockable) = 0;
    virtual void RemoveField(int token) = 0;
    virtual std::string GetFieldText(int index, int length) = 0;
    // Leaves the field alone while its edit has the focus.
    virtual void SetFieldText(int token, const std::string& text) = 0;
    virtual bool PushFieldSet() = 0;
    virtual bool PopFieldSet() = 0;
    virtual void Relayout() {}
    virtual void TypeIntoField(unsigned character, unsigned repeat, unsigned flags) {
        (void)character, (void)repeat, (void)flags;
    }
    virtual bool IsVisible() const { return true; }
    // The user is typing in a field: pointer moves are ignored and Cancel goes to the bar.
    virtual bool IsTypingMode() const { return false; }
    virtual void CancelTyping() {}
};

// One item of the right-button menu: the four fixed items, then (after a separator) the tool's own.
struct LocalMenuItem {
    unsigned id = 0; // 0: a separator
    std::string text;
    bool checked = false;
    bool disabled = false;
};

// The application side: active view and drawing, main frame, status bar, menus, command UI.
class ToolShell {
public:
    virtual ~ToolShell() = default;
    virtual ToolView* GetActiveView() = 0;
    virtual Drawing* GetActiveDrawing() = 0;
    virtual App* GetEngineApp() = 0;
    virtual ToolEditBar* GetEditBar() = 0;
    // The snap mode word of the tool manager's snap engine (4097, No Snap and Absolute, without one).
    virtual int GetSnapMode() { return 0x1001; }
    // WM_SETMESSAGESTRING to the main frame: it then asks CToolManager::GetMessageString for the text.
    virtual void SetMessageString(unsigned id) = 0;
    virtual void RefreshCommandUI() {}
    virtual void FocusMainWindow() {}
    virtual void RefreshMetrics() {}
    virtual void RefreshSelectionUI() {}
    // A command sent to the main window (35999 Select, 39246 Layers, 38008 Properties, ...).
    virtual void SendCommand(unsigned id) { (void)id; }
    // The coordinate fields of the status bar: locked coordinates, and the position shown.
    virtual void ApplyCoordLocks(Vertex* cursor) { (void)cursor; }
    virtual void ShowCoordPosition(const Vertex* cursor) { (void)cursor; }
    // Tracks the right-button menu at the device point of the view; true when a command was chosen
    // (it is then on its way through the command routing).
    virtual bool TrackPopupMenu(ToolView* view, int x, int y, const std::vector<LocalMenuItem>& items) {
        (void)view, (void)x, (void)y, (void)items;
        return false;
    }
    // The checked and disabled marks of a local item changed.
    virtual void UpdateMenuItem(const LocalMenuItem& item) { (void)item; }
    // Selected OLE objects (kind 15): open the one's verb -1 when exactly one is selected and not
    // in-place active; answers false when that does not apply.
    virtual bool ShowSelectedOleObject() { return false; }
    // The Create Block dialog: the name (at most 31 characters) and the replace choice; false when
    // cancelled.
    virtual bool GetNewBlockName(Drawing* drawing, std::string* name, int* replace) {
        (void)drawing, (void)name, (void)replace;
        return false;
    }
    virtual void RefreshBlocksWindow(Drawing* drawing) { (void)drawing; }
    // The Create Group dialog on the name, with "Prompt next time" (ticked on entry); false when
    // cancelled.
    virtual bool RunGroupNameDialog(Drawing* drawing, std::string* name, bool* promptNext) {
        (void)drawing, (void)name, (void)promptNext;
        return false;
    }
    // The Create Block dialog on the name, with "Insert at current location" (disabled unless
    // allowed); it refuses with message 4371 a name for which IsNewBlockName (Tools/Edit/NewNames.h)
    // answers false. False when cancelled.
    virtual bool RunBlockNameDialog(Drawing* drawing, std::string* name, bool insertAllowed, bool* insert) {
        (void)drawing, (void)name, (void)insertAllowed, (void)insert;
        return false;
    }
    // Save Named View's area: the main frame asks for a name (Create Named View) and stores the view
    // in the drawing's _Views_ table. The extents are the caller's.
    virtual void RequestNamedView(Drawing* drawing, const Extents* extents) { (void)drawing, (void)extents; }
    // A tool ran out of memory (result 0xC000): the framework's memory error.
    virtual void OnOutOfMemory() { throw std::bad_alloc(); }
    // A timer without a window (the Text tool's caret): the callback runs on the user-interface
    // thread every interval with the timer's id. Answers the id, 0 when no timer could be made. A
    // shell without timers answers 1 and never calls back (the caret then stays as it is).
    using TimerCallback = void (*)(unsigned id);
    virtual unsigned SetTimer(unsigned milliseconds, TimerCallback callback) {
        (void)milliseconds, (void)callback;
        return 1;
    }
    virtual void KillTimer(unsigned id) { (void)id; }
    // The "External Text Alignment" dialog opened at position 1-10 (10 checks no button): the
    // position chosen (1-9), or 0 when cancelled.
    virtual int ExternalTextAlignDialog(int position) {
        (void)position;
        return 0;
    }
    // Moves the selected graphics and their linked dimensions (the view's own operation).
    virtual void TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport,
                                                  int copy) {
        (void)drawing, (void)matrix, (void)viewport, (void)copy;
    }
};
