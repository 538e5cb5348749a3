/*
 * Collects the key presses waiting in the Qt queue without letting the windows act on them. A
 * filter on the application swallows input while events are processed, whereas paint, timer and
 * other events still reach their receivers. heldDepth tells the rest of the program that such a
 * pass is running.
 */
#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "platform/Menus.h"
#include "WndInternal.h"

namespace ui {

namespace {

int heldDepth = 0;

// Takes the input of the program's windows while the queue is looked at.
class InputTrap : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A key for which the lookup gives 0 is swallowed but not recorded.
            if (const unsigned vk = VirtualKeyFromQt(key))
                keys.push_back(vk);
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
    std::vector<unsigned> keys;
};

} // namespace

bool MessagesHeld() {
    return heldDepth > 0;
}

std::vector<unsigned> TakePendingKeyDowns() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return {};
    InputTrap trap;
    app->installEventFilter(&trap);
    ++heldDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --heldDepth;
    app->removeEventFilter(&trap);
    // Only the outermost pass releases what was held, since an event handled here may call this
    // function again.
    if (heldDepth == 0)
        ReleaseHeldMessages();
    return std::move(trap.keys);
}

} // namespace ui
