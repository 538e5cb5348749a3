/*
 * Handles the keys of the edit fields before the line edit sees them. A key press is looked up in
 * a small table loaded once from a resource; a hit runs the lock, focus or finish action and ends
 * there, anything else goes on to QLineEdit. Two flags shared by all fields remember whether Shift
 * or Ctrl went down inside a field, so that a release can be told from one whose press happened
 * elsewhere.
 */
#include "Shell/FieldEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <array>

#include "platform/Menus.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/Wnd.h"
#include "Resources/ResourceIds.h"

namespace {

// These are positions in the loaded key table, because FindAcceleratorEntry returns an index; the
// order of the resource's entries must match them.
enum FieldKey { kKeyLock = 0, kKeyReturnFocus = 1, kKeyFinish = 2, kKeyEscape = 3 };
constexpr unsigned kVkShift = ui::kVkShift;
constexpr unsigned kVkControl = ui::kVkControl;

// The four entries of the field edits' key table, copied once from its resource.
std::array<ui::AccelEntry, 4> keyTable{};
// Zero also means "not loaded yet": while the resource is not found, the next field constructed
// tries again.
int keyTableCount = 0;
bool shiftDown = false;
bool ctrlDown = false;

void LoadKeyTable() {
    if (keyTableCount != 0)
        return;
    const ui::AccelTable* table = ui::FindAccelTable(kdw::kIdrEditBar);
    if (table == nullptr)
        return;
    for (const ui::AccelEntry& entry : table->entries) {
        if (keyTableCount == static_cast<int>(keyTable.size()))
            break;
        keyTable[static_cast<size_t>(keyTableCount++)] = entry;
    }
}

uint32_t KeyDataOf(const QKeyEvent* event) {
    // Bit 29 of the whole value is bit 13 of its high word (29 - 16), the place where
    // FindAcceleratorEntry looks for Alt.
    return (event->modifiers() & Qt::AltModifier) ? (1u << 29) : 0u;
}

} // namespace

int FindAcceleratorEntry(unsigned key, uint32_t keyData, const ui::AccelEntry* table, int count, bool shift,
                         bool ctrl) {
    uint8_t modifiers = ui::kFVirtKey;
    if (shift)
        modifiers |= ui::kFShift;
    if (ctrl)
        modifiers |= ui::kFControl;
    if (keyData & (1u << 29))
        modifiers |= ui::kFAlt;
    // Flag bits outside this mask are ignored, but the four inside must match exactly: an entry
    // for Ctrl+L is not found while Shift is down too.
    constexpr uint8_t kMask = ui::kFVirtKey | ui::kFShift | ui::kFControl | ui::kFAlt;
    for (int i = 0; i < count; ++i) {
        if (table[i].key == key && (table[i].flags & kMask) == modifiers)
            return i;
    }
    return -1;
}

int FindAcceleratorEntry(unsigned key, uint32_t keyData, const ui::AccelEntry* table, int count) {
    const Qt::KeyboardModifiers live = QApplication::queryKeyboardModifiers();
    return FindAcceleratorEntry(key, keyData, table, count, (live & Qt::ShiftModifier) != 0,
                                (live & Qt::ControlModifier) != 0);
}

// ---- CVORNCheckBox ----

CVORNCheckBox::CVORNCheckBox(QWidget* parent) : QCheckBox(parent) {
    setTristate(true);
    // Without a focus policy a click on the box leaves the focus in the field being edited.
    setFocusPolicy(Qt::NoFocus);
}

bool CVORNCheckBox::Create(const char* text, const QRect& rect, QWidget* parent, int id) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    setText(QString::fromUtf8(text != nullptr ? text : ""));
    setGeometry(rect);
    ui::SetControlId(this, id);
    show();
    return true;
}

int CVORNCheckBox::State() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CVORNCheckBox::SetState(int state) {
    setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The automatic three-state cycle: unchecked, checked, indeterminate, unchecked.
void CVORNCheckBox::nextCheckState() {
    SetState((State() + 1) % 3);
}

// ---- CFieldEdit ----

CFieldEdit::CFieldEdit(QWidget* parent) : QLineEdit(parent) {
    LoadKeyTable();
}

bool CFieldEdit::ShiftWentDown() {
    return shiftDown;
}

bool CFieldEdit::CtrlWentDown() {
    return ctrlDown;
}

QWidget* CFieldEdit::ReturnFocus() {
    if (returnFocus_ == nullptr)
        returnFocus_ = window();
    return returnFocus_;
}

void CFieldEdit::keyPressEvent(QKeyEvent* event) {
    const unsigned key = ui::VirtualKeyFromQt(event);
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    switch (FindAcceleratorEntry(key, KeyDataOf(event), keyTable.data(), keyTableCount, shift, ctrl)) {
    case kKeyLock:
        if (lockBox_ != nullptr) {
            // Only locked turns to unlocked; 0 and 2 both become 1, so the key also takes over a
            // box locked out by another field.
            lockBox_->SetState(lockBox_->State() == 1 ? 0 : 1);
            if (onLockKey)
                onLockKey(this);
        }
        // The key is used up even without a lock box and never reaches the line edit.
        return;
    case kKeyReturnFocus:
        if (QWidget* target = ReturnFocus())
            target->setFocus(Qt::ShortcutFocusReason);
        return;
    case kKeyFinish:
        if (onFinishKey)
            onFinishKey(this);
        return;
    case kKeyEscape:
        return;
    default:
        break;
    }
    if (key == kVkShift)
        shiftDown = true;
    else if (key == kVkControl)
        ctrlDown = true;
    QLineEdit::keyPressEvent(event);
}

void CFieldEdit::keyReleaseEvent(QKeyEvent* event) {
    const unsigned key = ui::VirtualKeyFromQt(event);
    if (key == kVkShift || key == kVkControl) {
        // A set flag means the press was seen in a field, so the release just clears it; a clear
        // flag means the press came from outside, which is reported.
        bool& flag = key == kVkShift ? shiftDown : ctrlDown;
        if (!flag && onModifierReleased)
            onModifierReleased(key);
        flag = false;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CFieldEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onFocusIn)
        onFocusIn(this);
}
