/*
 * Gives Qt widgets numeric window handles, messages, timers and control ids in the Win32 manner. A
 * sent message runs through WindowProc at once. A posted one travels as a Qt event to a single
 * queue object, which looks the handle up on delivery and sends it then, or keeps it while
 * messages are held. The handle table ties these paths together: constructing a Wnd enters it and
 * destroying it removes it, so a stale handle finds nothing. Calls made from the event loop go
 * through GuardedCall, which reports exceptions rather than letting them into Qt.
 */
#include "platform/Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/FrameWnd.h"
#include "platform/HostServices.h"
#include "platform/MessagePump.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/UiText.h"
#include "WndInternal.h"

namespace ui {

namespace {

constexpr const char kControlIdProperty[] = "kdw.controlId";

struct HandleTable {
    std::unordered_map<WindowHandle, Wnd*> windows;
    // Counting starts at 1, so that 0 can mean no window.
    WindowHandle next = 1;
};

HandleTable& Handles() {
    // Allocated and not deleted on purpose of lifetime: windows destroyed during program exit can
    // still remove themselves from the table.
    static HandleTable* table = new HandleTable;
    return *table;
}

// A message waiting in the event loop for its window.
class PostedMessage : public QEvent {
public:
    static QEvent::Type EventType() {
        // The static makes the registration happen once; each call to registerEventType would hand
        // out a new number.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    PostedMessage(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam)
        : QEvent(EventType()), window(window), message(message), wparam(wparam), lparam(lparam) {}
    WindowHandle window;
    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;
};

// Receives the posted messages for all windows. Being one object, it gets them in the order they
// were posted, and it does not depend on the life of a target window.
class MessageQueue : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != PostedMessage::EventType())
            return QObject::event(event);
        auto* posted = static_cast<PostedMessage*>(event);
        if (MessagesHeld()) {
            // Copied, because Qt deletes the event once this function has returned.
            held.push_back(*posted); // waits for the event loop
            return true;
        }
        GuardedCall("posted message", [posted] {
            // The window is looked up now, not when the message was posted, so a message for a
            // window destroyed in between is dropped.
            if (Wnd* target = Wnd::FromHandle(posted->window))
                target->SendMessage(posted->message, posted->wparam, posted->lparam);
        });
        return true;
    }
    struct Held {
        WindowHandle window;
        unsigned message;
        uintptr_t wparam;
        intptr_t lparam;
        Held(const PostedMessage& m) : window(m.window), message(m.message), wparam(m.wparam), lparam(m.lparam) {}
    };
    std::vector<Held> held;
};

MessageQueue& Queue() {
    static MessageQueue* queue = new MessageQueue;
    return *queue;
}

struct MessageNames {
    std::map<std::string, unsigned> ids; // keyed by the upper-case name
    unsigned next = kFirstRegisteredMessage;
};

MessageNames& RegisteredNames() {
    static MessageNames* names = new MessageNames;
    return *names;
}

} // namespace

Wnd::Wnd(QWidget* self) : self_(self) {
    HandleTable& table = Handles();
    handle_ = table.next++;
    // After the counter wraps round, 0 is skipped, as it stands for no window.
    if (table.next == 0)
        table.next = 1;
    table.windows[handle_] = this;
}

Wnd::~Wnd() {
    // Timers are registered under the handle, so they go before the handle does.
    TimeService::Instance().KillTimers(handle_);
    Handles().windows.erase(handle_);
}

Wnd* Wnd::FromHandle(WindowHandle handle) {
    const auto& windows = Handles().windows;
    const auto found = windows.find(handle);
    return found == windows.end() ? nullptr : found->second;
}

Wnd* Wnd::FromWidget(const QWidget* widget) {
    // A cross-cast: a class deriving from both QWidget and Wnd is found through its dynamic type.
    // Plain widgets and null give null.
    return dynamic_cast<Wnd*>(const_cast<QWidget*>(widget));
}

Wnd* Wnd::FromWidgetOrParent(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (Wnd* wnd = FromWidget(w))
            return wnd;
    }
    return nullptr;
}

intptr_t Wnd::SendMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    return WindowProc(message, wparam, lparam);
}

bool Wnd::PostMessage(unsigned message, uintptr_t wparam, intptr_t lparam) {
    return ui::PostMessage(handle_, message, wparam, lparam);
}

intptr_t Wnd::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    // The message map comes first, so an entry for a timer or close message replaces the handling
    // in the switch below.
    if (const CommandEntry* entry = FindMessageEntry(message))
        return entry->thunk(this, message, wparam, lparam, nullptr);
    switch (message) {
    case kWmCommand:
        return OnCommand(wparam, lparam) ? 1 : 0;
    case kWmTimer:
        OnTimer(static_cast<unsigned>(wparam));
        return 0;
    case kWmClose:
        // A window asked to close: as its close box asks it (a frame decides itself).
        if (auto* frame = dynamic_cast<FrameWnd*>(this))
            frame->OnClose();
        else if (self_->isWindow())
            self_->close();
        return 0;
    default:
        return DefWindowProc(message, wparam, lparam);
    }
}

intptr_t Wnd::DefWindowProc(unsigned, uintptr_t, intptr_t) {
    return 0;
}

// The low word of wparam is the command or control id, the high word the notification code. The
// result tells whether a handler was found.
bool Wnd::OnCommand(uintptr_t wparam, intptr_t lparam) {
    const unsigned id = LowWord(wparam);
    unsigned code = HighWord(wparam);
    if (code == kFromAccelerator && lparam == 0)
        code = 0; // an accelerator stands for the menu command (a control sends its window)
    return OnCmdMsg(id, static_cast<int>(code), nullptr);
}

void Wnd::OnTimer(unsigned) {}

bool Wnd::PreTranslateMessage(Msg&) {
    return false;
}

bool Wnd::SetTimer(unsigned id, unsigned milliseconds) {
    // The timer is keyed by handle and id, so two windows can use the same timer id.
    return TimeService::Instance().SetTimer(handle_, id, milliseconds);
}

bool Wnd::KillTimer(unsigned id) {
    return TimeService::Instance().KillTimer(handle_, id);
}

QWidget* Wnd::GetDlgItem(int id) const {
    return FindControl(self_, id);
}

int Wnd::GetDlgCtrlID() const {
    return ControlId(self_);
}

void Wnd::SetDlgCtrlID(int id) {
    SetControlId(self_, id);
}

FrameWnd* Wnd::GetParentFrame() const {
    // Starts at the parent, so a frame gets the frame around it and not itself.
    for (QWidget* w = self_->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<FrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

void SetControlId(QWidget* widget, int id) {
    if (widget != nullptr)
        widget->setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget* widget) {
    if (widget == nullptr)
        return 0;
    const QVariant value = widget->property(kControlIdProperty);
    return value.isValid() ? value.toInt() : 0;
}

// Searches the direct children and skips those that are windows of their own. The first match in
// child order wins.
QWidget* FindControl(const QWidget* parent, int id) {
    if (parent == nullptr)
        return nullptr;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        const QVariant value = widget->property(kControlIdProperty);
        // The validity test keeps a child without an id from matching a search for 0, since an
        // invalid value also converts to 0.
        if (value.isValid() && value.toInt() == id)
            return widget;
    }
    return nullptr;
}

// Collects the widgets below the given one, at every depth and including child windows; the widget
// itself is not in the result.
std::vector<QWidget*> Descendants(const QWidget* widget) {
    std::vector<QWidget*> result;
    if (widget == nullptr)
        return result;
    // Depth first, children in their order.
    std::function<void(const QWidget*)> walk = [&](const QWidget* parent) {
        for (QObject* child : parent->children()) {
            if (auto* w = qobject_cast<QWidget*>(child)) {
                result.push_back(w);
                walk(w);
            }
        }
    };
    walk(widget);
    return result;
}

// The same name gives the same id for the life of the process, whatever its case. The result is 0
// for a null or empty name, or when the numbers are used up.
unsigned RegisterWindowMessage(const char* name) {
    if (name == nullptr || *name == '\0')
        return 0;
    MessageNames& names = RegisteredNames();
    std::string key = ToCp1252(ToQString(name).toUpper());
    const auto found = names.ids.find(key);
    if (found != names.ids.end())
        return found->second;
    // Message numbers stay within 16 bits, so 0xFFFF is the last one given out.
    if (names.next > 0xFFFF)
        return 0;
    const unsigned id = names.next++;
    names.ids.emplace(std::move(key), id);
    return id;
}

// Returns 0 for an unknown handle, which a caller cannot tell from a handler that returned 0.
intptr_t SendMessage(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    Wnd* target = Wnd::FromHandle(window);
    return target != nullptr ? target->SendMessage(message, wparam, lparam) : 0;
}

// True means queued, not handled: the window may be gone before delivery. Qt takes ownership of
// the event.
bool PostMessage(WindowHandle window, unsigned message, uintptr_t wparam, intptr_t lparam) {
    if (Wnd::FromHandle(window) == nullptr || QCoreApplication::instance() == nullptr)
        return false;
    QCoreApplication::postEvent(&Queue(), new PostedMessage(window, message, wparam, lparam));
    return true;
}

void ReleaseHeldMessages() {
    MessageQueue& queue = Queue();
    std::vector<MessageQueue::Held> held;
    // Swapping empties the queue's list first, so messages held again on delivery start a fresh
    // list and are not posted twice.
    held.swap(queue.held);
    for (const MessageQueue::Held& m : held)
        QCoreApplication::postEvent(&queue, new PostedMessage(m.window, m.message, m.wparam, m.lparam));
}

void NotifyParent(QWidget* control, unsigned code) {
    if (control == nullptr)
        return;
    // The nearest Wnd above the control gets the message, even with plain container widgets in
    // between.
    Wnd* parent = Wnd::FromWidgetOrParent(control->parentWidget());
    if (parent == nullptr)
        return;
    const unsigned id = static_cast<unsigned>(ControlId(control));
    GuardedCall("control notification", [&] {
        // The control's address travels in lparam. Being non-zero, it also keeps OnCommand from
        // taking the code for an accelerator's.
        parent->SendMessage(kWmCommand, MakeWParam(id, code), reinterpret_cast<intptr_t>(control));
    });
}

void GuardedCall(const char* where, const std::function<void()>& work) {
    std::string problem;
    try {
        work();
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    } catch (...) {
        problem = "unknown error";
    }
    // Written before the message box opens, so the text is on stderr even if the box cannot be
    // shown.
    std::fprintf(stderr, "Error in %s: %s\n", where, problem.c_str());
    platform::Host().MessageBox("An internal error occurred (" + std::string(where) + "): " + problem,
                                "Error", platform::kMbOk | platform::kMbIconStop);
}

} // namespace ui
