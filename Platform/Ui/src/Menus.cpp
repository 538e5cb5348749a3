/*
 * Builds Qt menus from flat menu templates and matches Qt key events against accelerator tables.
 * In a template a popup is followed by its contents, and kMfEnd marks the last item of each level;
 * AddItems and SkipItem walk it with a shared position. Command items come from CommandActions,
 * which owns them and reuses them between menus. On the key side, MsgFromKeyEvent fills a message
 * with the help of VirtualKeyFromQt, and FindAcceleratorCommand searches a table for it, with 0
 * meaning no command.
 */
#include "platform/Menus.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/UiIds.h"
#include "platform/UiText.h"

namespace ui {

namespace {

// Holds the text an action was created with. Action() compares this instead of the visible text,
// which callers may change afterwards.
constexpr const char kTextProperty[] = "kdw.menuText";

// Qt reports the character typed, a virtual key names the key itself, so several Qt keys can share
// one code: both comma and less-than give kVkOemComma.
struct KeyPair {
    int qt;
    unsigned vk;
};

// Keys of the main keyboard, shifted or not (the United States layout).
constexpr KeyPair kMainKeys[] = {
    {Qt::Key_Backspace, kVkBack},
    {Qt::Key_Tab, kVkTab},
    {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},
    {Qt::Key_Enter, kVkReturn},
    {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},
    {Qt::Key_PageUp, kVkPrior},
    {Qt::Key_PageDown, kVkNext},
    {Qt::Key_End, kVkEnd},
    {Qt::Key_Home, kVkHome},
    {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight},
    {Qt::Key_Down, kVkDown},
    {Qt::Key_Insert, kVkInsert},
    {Qt::Key_Delete, kVkDelete},
    {Qt::Key_Pause, kVkPause},
    {Qt::Key_CapsLock, kVkCapital},
    {Qt::Key_NumLock, kVkNumLock},
    {Qt::Key_ScrollLock, kVkScroll},
    {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkMenu},
    {Qt::Key_Semicolon, kVkOemSemicolon},
    {Qt::Key_Colon, kVkOemSemicolon},
    {Qt::Key_Equal, kVkOemPlus},
    {Qt::Key_Plus, kVkOemPlus},
    {Qt::Key_Comma, kVkOemComma},
    {Qt::Key_Less, kVkOemComma},
    {Qt::Key_Minus, kVkOemMinus},
    {Qt::Key_Underscore, kVkOemMinus},
    {Qt::Key_Period, kVkOemPeriod},
    {Qt::Key_Greater, kVkOemPeriod},
    {Qt::Key_Slash, kVkOemSlash},
    {Qt::Key_Question, kVkOemSlash},
    {Qt::Key_QuoteLeft, kVkOemTilde},
    {Qt::Key_AsciiTilde, kVkOemTilde},
    {Qt::Key_BracketLeft, kVkOemOpenBracket},
    {Qt::Key_BraceLeft, kVkOemOpenBracket},
    {Qt::Key_Backslash, kVkOemBackslash},
    {Qt::Key_Bar, kVkOemBackslash},
    {Qt::Key_BracketRight, kVkOemCloseBracket},
    {Qt::Key_BraceRight, kVkOemCloseBracket},
    {Qt::Key_Apostrophe, kVkOemQuote},
    {Qt::Key_QuoteDbl, kVkOemQuote},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Searched before kMainKeys for keypad input, since an asterisk is kVkMultiply there but Shift+8
// on the main keyboard. Other keypad keys, such as Enter, fall through to the main table.
constexpr KeyPair kPadKeys[] = {
    {Qt::Key_Asterisk, kVkMultiply}, {Qt::Key_Plus, kVkAdd},      {Qt::Key_Minus, kVkSubtract},
    {Qt::Key_Period, kVkDecimal},    {Qt::Key_Comma, kVkDecimal}, {Qt::Key_Slash, kVkDivide},
};

// Adds one level of the template, to menu if given and otherwise to bar. As pos is shared, a
// nested call returns with it just past the popup's last item, where this level goes on.
void AddItems(std::span<const MenuItem> items, std::size_t& pos, QMenu* menu, QMenuBar* bar,
              CommandActions& actions, const std::function<void(QMenu*)>& prepare) {
    while (pos < items.size()) {
        const MenuItem& item = items[pos++];
        // For a popup this flag ends the level that the popup stands in, so it is acted on only
        // after the contents have been read.
        const bool last = (item.flags & kMfEnd) != 0;
        if (item.flags & kMfPopup) {
            QWidget* parent = menu != nullptr ? static_cast<QWidget*>(menu) : bar;
            auto* popup = new QMenu(ToQString(item.text != nullptr ? item.text : ""), parent);
            AddItems(items, pos, popup, nullptr, actions, prepare);
            if (prepare)
                QObject::connect(popup, &QMenu::aboutToShow, popup, [prepare, popup] { prepare(popup); });
            if (menu != nullptr)
                menu->addMenu(popup);
            else
                bar->addMenu(popup);
        } else if ((item.flags & kMfSeparator) != 0 || (item.id == 0 && item.text == nullptr)) {
            if (menu != nullptr)
                menu->addSeparator();
            else
                bar->addSeparator();
        } else {
            QAction* action = actions.Action(item.id, item.text != nullptr ? item.text : "");
            // The action may be reused from an earlier menu, so the enabled state is set either
            // way.
            action->setEnabled((item.flags & kMfGrayed) == 0);
            if (item.flags & kMfChecked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (menu != nullptr)
                menu->addAction(action);
            else
                bar->addAction(action);
        }
        if (last)
            return;
    }
}

// Skips one item and, for a popup, everything under it.
void SkipItem(std::span<const MenuItem> items, std::size_t& pos) {
    const MenuItem& item = items[pos++];
    if ((item.flags & kMfPopup) == 0)
        return;
    while (pos < items.size()) {
        // Read before the call, which moves pos past the item and its contents.
        const bool last = (items[pos].flags & kMfEnd) != 0;
        SkipItem(items, pos);
        if (last)
            return;
    }
}

} // namespace

// Returns 0 for a key without a counterpart. Letters give their capital whatever the Shift state.
// A 5 on the keypad gives kVkNumpad0 + 5, on the main keyboard '5', since Qt's digit codes equal
// the characters.
unsigned VirtualKeyFromQt(const QKeyEvent* event) {
    const int key = event->key();
    const bool pad = (event->modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return pad ? kVkNumpad0 + static_cast<unsigned>(key - Qt::Key_0) : static_cast<unsigned>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return kVkF1 + static_cast<unsigned>(key - Qt::Key_F1);
    if (pad) {
        for (const KeyPair& pair : kPadKeys) {
            if (pair.qt == key)
                return pair.vk;
        }
    }
    for (const KeyPair& pair : kMainKeys) {
        if (pair.qt == key)
            return pair.vk;
    }
    return 0;
}

Msg MsgFromKeyEvent(QWidget* target, const QKeyEvent* event, bool press) {
    Msg msg;
    msg.target = target;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        msg.modifiers |= kModShift;
    if (mods & Qt::ControlModifier)
        msg.modifiers |= kModControl;
    if (mods & Qt::AltModifier)
        msg.modifiers |= kModAlt;
    // Alt alone makes a system key; Ctrl+Alt, which is also how AltGr can arrive, counts as
    // ordinary input.
    const bool system = (msg.modifiers & kModAlt) != 0 && (msg.modifiers & kModControl) == 0;
    msg.message = press ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
    msg.wparam = VirtualKeyFromQt(event);
    // Follows the Windows key message layout: a repeat count of 1 in the low bits, bit 29 for Alt,
    // bit 30 for a key that was already down, bit 31 for a release. A plain release gives
    // 0xC0000001.
    uint32_t lparam = 1;
    if (msg.modifiers & kModAlt)
        lparam |= 1u << 29;
    if (event->isAutoRepeat() || !press)
        lparam |= 1u << 30;
    if (!press)
        lparam |= 1u << 31;
    // Passing through int32_t extends the sign, so a release is negative in a 64-bit value too.
    msg.lparam = static_cast<intptr_t>(static_cast<int32_t>(lparam));
    msg.time = static_cast<uint32_t>(event->timestamp());
    msg.text = ToCp1252(event->text());
    return msg;
}

// Only key presses match, and the first fitting entry wins.
unsigned FindAcceleratorCommand(const AccelTable& table, const Msg& msg) {
    if (msg.message != kWmKeyDown && msg.message != kWmSysKeyDown)
        return 0;
    const bool shift = (msg.modifiers & kModShift) != 0;
    const bool ctrl = (msg.modifiers & kModControl) != 0;
    const bool alt = (msg.modifiers & kModAlt) != 0;
    for (const AccelEntry& entry : table.entries) {
        const bool entryAlt = (entry.flags & kFAlt) != 0;
        if (entry.flags & kFVirtKey) {
            // All three modifiers must agree exactly: Ctrl+Shift+S does not set off an entry for
            // Ctrl+S.
            if (entry.key == msg.wparam && shift == ((entry.flags & kFShift) != 0) &&
                ctrl == ((entry.flags & kFControl) != 0) && alt == entryAlt)
                return entry.command;
        } else if (msg.text.size() == 1 && static_cast<uint8_t>(msg.text[0]) == entry.key && alt == entryAlt) {
            // A character entry compares the typed byte and Alt only, because Shift has already
            // shaped the character. The unsigned cast keeps bytes above 127 from turning negative.
            return entry.command;
        }
    }
    return 0;
}

CommandActions::CommandActions(QObject* owner, std::function<void(unsigned id)> trigger)
    : owner_(owner), trigger_(std::move(trigger)) {}

// The actions are also QObject children of owner_, so this object must go before the owner deletes
// its children, or they would be deleted twice.
CommandActions::~CommandActions() {
    for (auto& [id, action] : actions_)
        delete action;
}

// An empty text accepts whichever action the id already has; a given text must equal the one it
// was created with. The same id under two texts therefore has two actions.
QAction* CommandActions::Action(unsigned id, const std::string& text) {
    const auto range = actions_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (text.empty() || it->second->property(kTextProperty).toByteArray().toStdString() == text)
            return it->second;
    }
    auto* action = new QAction(ToQString(text), owner_);
    action->setData(id);
    action->setProperty(kTextProperty, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    // The connection keeps a pointer to this object, so it must stay at its address as long as its
    // actions live.
    QObject::connect(action, &QAction::triggered, action, [this, id] { GuardedCall("command", [&] { trigger_(id); }); });
    actions_.emplace(id, action);
    return action;
}

std::vector<QAction*> CommandActions::ActionsOf(unsigned id) const {
    std::vector<QAction*> result;
    const auto range = actions_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        result.push_back(it->second);
    return result;
}

// 0 stands for no command: a null action, a separator, a submenu, or an action without a stored
// id.
unsigned CommandActions::IdOf(const QAction* action) {
    if (action == nullptr || action->isSeparator() || action->menu() != nullptr)
        return 0;
    return action->data().toUInt();
}

void BuildMenuBar(QMenuBar* bar, const MenuTemplate& menu, CommandActions& actions,
                  const std::function<void(QMenu*)>& prepare) {
    // The popups of the last menu go with it; the command actions stay.
    for (QAction* action : bar->actions()) {
        // Deferred because the command that leads to a new menu, such as choosing another child
        // window, may come from one of these popups.
        if (QMenu* popup = action->menu())
            popup->deleteLater();
    }
    bar->clear();
    std::size_t pos = 0;
    AddItems(menu.items, pos, nullptr, bar, actions, prepare);
}

// Counts only the popups at the top level, from 0, and returns null if there are too few. The
// caller's parent owns the result.
QMenu* BuildPopupMenu(const MenuTemplate& menu, int index, CommandActions& actions, QWidget* parent,
                      const std::function<void(QMenu*)>& prepare) {
    std::size_t pos = 0;
    int popup = 0;
    while (pos < menu.items.size()) {
        const MenuItem& item = menu.items[pos];
        const bool last = (item.flags & kMfEnd) != 0;
        // The counter moves on only for popups, as the flag is tested first. With index 1, the
        // first popup compares 0 and is skipped, the second matches.
        if ((item.flags & kMfPopup) != 0 && popup++ == index) {
            auto* result = new QMenu(ToQString(item.text != nullptr ? item.text : ""), parent);
            ++pos;
            AddItems(menu.items, pos, result, nullptr, actions, prepare);
            if (prepare)
                QObject::connect(result, &QMenu::aboutToShow, result, [prepare, result] { prepare(result); });
            return result;
        }
        // Passes over a popup together with its contents, so nested popups are not counted.
        SkipItem(menu.items, pos);
        if (last)
            break;
    }
    return nullptr;
}

} // namespace ui
