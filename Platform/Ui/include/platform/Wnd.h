// Windows of the framework. A `Wnd` is the part of a window class that the system's code talks to: a
// 32-bit handle, a control id, messages sent (a direct call) and posted (queued on the event loop),
// timers by id, command routing and the key pre-translation. It is mixed into a Qt widget class:
//
//   class Dialog : public QDialog, public Wnd { ... Dialog() : Wnd(this) {} };
//
// Every widget may carry a control id (the controls of a dialog all do); `GetDlgItem` finds the
// child that carries one.
#pragma once

#include "platform/CmdTarget.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QEvent;
class QWidget;

namespace ui {

class FrameWnd;

// A window's handle: process-wide, never reused while the process runs, 0 for none.
using WindowHandle = uint32_t;

// A key message on its way to its window, as the pre-translation chain sees it.
struct Msg {
    QWidget* target = nullptr; // the widget the event is for
    unsigned message = 0;      // kWmKeyDown, kWmKeyUp, kWmSysKeyDown, kWmSysKeyUp
    uintptr_t wparam = 0;      // the virtual key
    intptr_t lparam = 0;       // repeat count in bits 0-15, bit 29 Alt down, bit 30 previous state
    uint32_t time = 0;         // milliseconds
    unsigned modifiers = 0;    // kModShift, kModControl, kModAlt: the keys held with it
    std::string text;          // the characters the key types (Windows-1252), may be empty
};

inline constexpr unsigned kModShift = 0x1;
inline constexpr unsigned kModControl = 0x2;
inline constexpr unsigned kModAlt = 0x4;

class Wnd : public CmdTarget {
public:
    explicit Wnd(QWidget* self);
    ~Wnd() override;

    QWidget* Widget() const { return self_; }
    WindowHandle Handle() const { return handle_; }

    static Wnd* FromHandle(WindowHandle handle);
    static Wnd* FromWidget(const QWidget* widget);
    // The window at or above the widget (its nearest ancestor that is a Wnd).
    static Wnd* FromWidgetOrParent(const QWidget* widget);

    // A direct call of WindowProc.
    intptr_t SendMessage(unsigned message, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Queued: the message arrives once the event loop runs again, after the current handler has
    // returned. A message for a window that is gone by then is dropped.
    bool PostMessage(unsigned message, uintptr_t wparam = 0, intptr_t lparam = 0);

    // The message's entry in the class's tables, else the built-in handling: kWmCommand goes to
    // OnCommand, kWmTimer to OnTimer, kWmClose closes a top-level window (as its close box does),
    // anything else goes to DefWindowProc.
    virtual intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam);
    virtual intptr_t DefWindowProc(unsigned message, uintptr_t wparam, intptr_t lparam);
    // A command or a control notification (the control's widget in lparam); true when handled.
    virtual bool OnCommand(uintptr_t wparam, intptr_t lparam);
    virtual void OnTimer(unsigned id);
    // Key messages before they reach their widget; true eats the message.
    virtual bool PreTranslateMessage(Msg& msg);

    // Timers run through the TimeService; a timer of the same id is replaced.
    bool SetTimer(unsigned id, unsigned milliseconds);
    bool KillTimer(unsigned id);

    // The direct child that carries the control id, or null.
    QWidget* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    // The nearest frame window above this window, or null.
    FrameWnd* GetParentFrame() const;

private:
    QWidget* self_;
    WindowHandle handle_;
};

// Control ids of any widget (0 when it carries none).
void SetControlId(QWidget* widget, int id);
int ControlId(const QWidget* widget);
// The direct child of `parent` that carries the id, or null.
QWidget* FindControl(const QWidget* parent, int id);
// Every descendant of the widget, depth first in child order.
std::vector<QWidget*> Descendants(const QWidget* widget);

// The process-wide table of registered messages: the same name (without regard to case) always
// gives the same id, from kFirstRegisteredMessage up; 0 for an empty or null name.
unsigned RegisterWindowMessage(const char* name);

// Messages by handle; false or 0 when there is no such window.
intptr_t SendMessage(WindowHandle window, unsigned message, uintptr_t wparam = 0, intptr_t lparam = 0);
bool PostMessage(WindowHandle window, unsigned message, uintptr_t wparam = 0, intptr_t lparam = 0);
// A command notification to the window at or above `control`, as a control sends it.
void NotifyParent(QWidget* control, unsigned code);

// Runs `work` where an event from Qt enters the framework: an exception that escapes it is reported
// to the user through the host services instead of unwinding through Qt.
void GuardedCall(const char* where, const std::function<void()>& work);

} // namespace ui
