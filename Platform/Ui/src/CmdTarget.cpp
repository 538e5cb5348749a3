/*
 * Routes a command, an update request or a window message to the handler that a class's tables
 * name for it. Each table links to its base class's, so a lookup walks from the most derived class
 * upwards and takes the first entry that fits. Update handlers get a CmdUI, which just collects
 * the wanted state; the menu action or control shows it once Apply runs.
 */
#include "platform/CmdTarget.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include "platform/UiText.h"

namespace ui {

void CmdUI::Enable(bool on) {
    enabled_ = on;
    handled_ = true;
}

void CmdUI::SetCheck(int check) {
    checked_ = check;
    checkSet_ = true;
}

void CmdUI::SetRadio(bool on) {
    radio_ = on;
    SetCheck(on ? 1 : 0);
}

void CmdUI::SetText(const std::string& text) {
    text_ = text;
    textSet_ = true;
}

// The enabled state is always written, the check and the text only when they were set, so an
// untouched item keeps its text and does not become checkable.
void CmdUI::Apply() {
    if (action_ != nullptr) {
        action_->setEnabled(enabled_);
        if (checkSet_) {
            action_->setCheckable(true);
            action_->setChecked(checked_ != 0);
        }
        if (textSet_)
            action_->setText(ToQString(text_));
    }
    if (control_ != nullptr) {
        control_->setEnabled(enabled_);
        if (auto* button = dynamic_cast<QAbstractButton*>(control_); button != nullptr && checkSet_) {
            button->setCheckable(true);
            button->setChecked(checked_ != 0);
        }
        if (textSet_)
            SetWindowText(control_, text_);
    }
}

const CommandMap* CmdTarget::GetCommandMap() const {
    static const CommandMap kMap{nullptr, {}};
    return &kMap;
}

bool CmdTarget::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    return DispatchCommand(id, code, ui);
}

bool CmdTarget::DispatchCommand(unsigned id, int code, CmdUI* ui) {
    for (const CommandMap* map = GetCommandMap(); map != nullptr; map = map->base) {
        for (const CommandEntry& entry : map->entries) {
            if (entry.kind == EntryKind::Message || id < entry.first || id > entry.last)
                continue;
            if (code == kCnUpdateCommandUI) {
                if (entry.kind != EntryKind::Update || ui == nullptr)
                    continue;
                entry.thunk(this, id, 0, 0, ui);
                return true;
            }
            if (entry.kind != EntryKind::Command)
                continue;
            // A probe asks whether a handler exists without running it; an entry with code 0
            // answers it.
            if (code == kCnCommandProbe) {
                if (entry.code == 0)
                    return true;
                continue;
            }
            if (entry.code != static_cast<unsigned>(code))
                continue;
            // A handler that returns 0 leaves the command unhandled, and no further entry is tried
            // after it.
            return entry.thunk(this, id, 0, 0, ui) != 0;
        }
    }
    return false;
}

const CommandEntry* CmdTarget::FindMessageEntry(unsigned message) const {
    for (const CommandMap* map = GetCommandMap(); map != nullptr; map = map->base) {
        for (const CommandEntry& entry : map->entries) {
            if (entry.kind != EntryKind::Message)
                continue;
            // The id of a registered message is read through the pointer at lookup time; 0 means
            // it has none yet and matches nothing.
            const unsigned wanted = entry.registered != nullptr ? *entry.registered : entry.first;
            if (wanted != 0 && wanted == message)
                return &entry;
        }
    }
    return nullptr;
}

} // namespace ui
