// Menus and accelerators. A frame holds one QAction per command id (a second one only where a menu
// gives the same id another text); menus are built from menu templates with those actions, and the
// update handlers set the actions' states when a menu is about to show. Accelerator tables are
// looked up by the application's key filter with the system's virtual keys.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/UiResources.h"
#include "platform/Wnd.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QObject;

namespace ui {

// The virtual key of a key event (0 when it has none): letters and digits are their upper-case
// characters, the keys of the numeric pad have their own codes.
unsigned VirtualKeyFromQt(const QKeyEvent* event);
// The key message of a key event for the pre-translation chain.
Msg MsgFromKeyEvent(QWidget* target, const QKeyEvent* event, bool press);

// The command of the first entry that matches the key message, or 0: a virtual-key entry matches
// a key-down of that key with exactly its Shift, Ctrl and Alt; a character entry matches the typed
// character (and Alt).
unsigned FindAcceleratorCommand(const AccelTable& table, const Msg& msg);

class CommandActions {
public:
    // `trigger` runs the command of an action that the user chose.
    CommandActions(QObject* owner, std::function<void(unsigned id)> trigger);
    ~CommandActions();
    CommandActions(const CommandActions&) = delete;
    CommandActions& operator=(const CommandActions&) = delete;

    // The action of the id with this text (made on first use; an empty text takes any action of the id).
    QAction* Action(unsigned id, const std::string& text = {});
    // Every action of the id.
    std::vector<QAction*> ActionsOf(unsigned id) const;
    static unsigned IdOf(const QAction* action);

private:
    QObject* owner_;
    std::function<void(unsigned)> trigger_;
    std::multimap<unsigned, QAction*> actions_;
};

// Builds the menu's items into the bar (its top-level popups) or into a popup menu (everything of
// the template's level). `prepare` runs when each popup is about to show.
void BuildMenuBar(QMenuBar* bar, const MenuTemplate& menu, CommandActions& actions,
                  const std::function<void(QMenu*)>& prepare);
// The top-level popup number `index` of the template as a menu of its own (the right-button menus).
QMenu* BuildPopupMenu(const MenuTemplate& menu, int index, CommandActions& actions, QWidget* parent,
                      const std::function<void(QMenu*)>& prepare);

} // namespace ui
