// Command routing. A class states what it handles in one static table: commands and control
// notifications by id or id range, update handlers that decide whether a command is enabled or
// checked, and window messages (fixed or registered). OnCmdMsg reads the table of the object's class
// and then the tables of its bases; classes that sit in a chain (views, documents, frames) override
// OnCmdMsg to pass what they do not handle to the next target.
//
//   const ui::CommandMap* MyFrame::GetCommandMap() const {
//       static const ui::CommandEntry kEntries[] = {
//           ui::OnCommand<&MyFrame::OnFileNew>(ui::kIdFileNew),
//           ui::OnUpdate<&MyFrame::OnUpdateFileNew>(ui::kIdFileNew),
//           ui::OnCommandRange<&MyFrame::OnTool>(32768, 35999),
//           ui::OnMessage<&MyFrame::OnFloat>(kFloatMessage),   // kFloatMessage: a registered id
//       };
//       static const ui::CommandMap kMap{MDIFrameWnd::GetCommandMap(), kEntries};
//       return &kMap;
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

class QAction;
class QMenu;
class QWidget;

namespace ui {

class CmdTarget;

// The state an update handler sets for one command: enabled, checked (0, 1 or 2 for the third state),
// the text, and whether it is shown as a radio item. `Enable` is what marks the command as handled.
class CmdUI {
public:
    explicit CmdUI(unsigned id) : id_(id) {}
    virtual ~CmdUI() = default;

    unsigned Id() const { return id_; }
    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::string& text);

    // Where the command is shown: a menu action (with its menu), or a bar's or dialog's widget.
    QAction* Action() const { return action_; }
    QMenu* Menu() const { return menu_; }
    QWidget* Control() const { return control_; }
    void SetAction(QAction* action, QMenu* menu) {
        action_ = action;
        menu_ = menu;
    }
    void SetControl(QWidget* control) { control_ = control; }

    // Set once an update handler ran (the handler's call of any setter counts).
    bool Handled() const { return handled_; }
    void SetHandled(bool handled) { handled_ = handled; }
    bool IsEnabled() const { return enabled_; }
    int Checked() const { return checked_; }
    bool IsRadio() const { return radio_; }
    const std::string& Text() const { return text_; }
    bool TextSet() const { return textSet_; }

    // Applies the state to the action or control (called by the framework after routing).
    void Apply();

private:
    unsigned id_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* control_ = nullptr;
    bool handled_ = false;
    bool enabled_ = true;
    int checked_ = 0;
    bool checkSet_ = false;
    bool radio_ = false;
    std::string text_;
    bool textSet_ = false;
};

// The code argument of OnCmdMsg: a notification code (0 for menu commands and button clicks), or
// one of these.
inline constexpr int kCnUpdateCommandUI = -1;
// Asks only whether a handler exists; nothing runs.
inline constexpr int kCnCommandProbe = -2;

enum class EntryKind : uint8_t { Command, Update, Message };

struct CommandEntry {
    using Thunk = intptr_t (*)(CmdTarget* target, unsigned id, uintptr_t wparam, intptr_t lparam,
                               CmdUI* ui);
    EntryKind kind;
    unsigned first;
    unsigned last;
    unsigned code;                // the notification code of a command entry
    const unsigned* registered;   // a message entry for a registered message reads its id here
    bool reportsHandled;          // a command handler that answers whether it handled the command
    Thunk thunk;
};

struct CommandMap {
    const CommandMap* base;
    std::span<const CommandEntry> entries;
};

class CmdTarget {
public:
    CmdTarget() = default;
    virtual ~CmdTarget() = default;
    CmdTarget(const CmdTarget&) = delete;
    CmdTarget& operator=(const CmdTarget&) = delete;

    // Runs the handler of a command (code: its notification code), the update handler (code
    // kCnUpdateCommandUI, ui given) or the probe (kCnCommandProbe). True when something handled it.
    virtual bool OnCmdMsg(unsigned id, int code, CmdUI* ui);

    // The entry of the class's table (or of a base's) that handles the window message, or null.
    const CommandEntry* FindMessageEntry(unsigned message) const;

protected:
    virtual const CommandMap* GetCommandMap() const;
    // Only this object's tables, without passing the command on.
    bool DispatchCommand(unsigned id, int code, CmdUI* ui);
};

// ---- building the tables ----

namespace detail {

template <class T>
struct MemberTraits;
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr std::size_t kArity = sizeof...(A);
};

template <auto Method>
intptr_t CommandThunk(CmdTarget* target, unsigned id, uintptr_t, intptr_t, CmdUI*) {
    using Traits = MemberTraits<decltype(Method)>;
    auto* self = static_cast<typename Traits::Class*>(target);
    if constexpr (Traits::kArity == 0) {
        (self->*Method)();
        return 1;
    } else if constexpr (std::is_same_v<typename Traits::Result, bool>) {
        return (self->*Method)(id) ? 1 : 0;
    } else {
        (self->*Method)(id);
        return 1;
    }
}

template <auto Method>
intptr_t UpdateThunk(CmdTarget* target, unsigned, uintptr_t, intptr_t, CmdUI* ui) {
    using Traits = MemberTraits<decltype(Method)>;
    (static_cast<typename Traits::Class*>(target)->*Method)(*ui);
    return 1;
}

template <auto Method>
intptr_t MessageThunk(CmdTarget* target, unsigned, uintptr_t wparam, intptr_t lparam, CmdUI*) {
    using Traits = MemberTraits<decltype(Method)>;
    return (static_cast<typename Traits::Class*>(target)->*Method)(wparam, lparam);
}

template <auto Method>
constexpr bool kReportsHandled = std::is_same_v<typename MemberTraits<decltype(Method)>::Result, bool>;

} // namespace detail

// A command or a control notification: handler `void()`, `void(unsigned id)`, or `bool(unsigned id)`
// (which answers false to let the command go on to the next handler).
template <auto Method>
constexpr CommandEntry OnCommand(unsigned id, unsigned code = 0) {
    return {EntryKind::Command, id, id, code, nullptr, detail::kReportsHandled<Method>,
            &detail::CommandThunk<Method>};
}
template <auto Method>
constexpr CommandEntry OnCommandRange(unsigned first, unsigned last, unsigned code = 0) {
    return {EntryKind::Command, first, last, code, nullptr, detail::kReportsHandled<Method>,
            &detail::CommandThunk<Method>};
}
// An update handler: `void(CmdUI&)`.
template <auto Method>
constexpr CommandEntry OnUpdate(unsigned id) {
    return {EntryKind::Update, id, id, 0, nullptr, false, &detail::UpdateThunk<Method>};
}
template <auto Method>
constexpr CommandEntry OnUpdateRange(unsigned first, unsigned last) {
    return {EntryKind::Update, first, last, 0, nullptr, false, &detail::UpdateThunk<Method>};
}
// A window message: `intptr_t(uintptr_t wparam, intptr_t lparam)`.
template <auto Method>
constexpr CommandEntry OnMessage(unsigned message) {
    return {EntryKind::Message, message, message, 0, nullptr, false, &detail::MessageThunk<Method>};
}
// A registered message whose id is read from `message` when a message arrives.
template <auto Method>
constexpr CommandEntry OnRegisteredMessage(const unsigned& message) {
    return {EntryKind::Message, 0, 0, 0, &message, false, &detail::MessageThunk<Method>};
}

} // namespace ui
