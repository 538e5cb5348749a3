// The field edit of the edit bar and the coordinate fields, its lock check box, and the key lookup
// the field edits and the drawing child frame share.
#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace ui {
struct AccelEntry;
}

// The first entry of the table whose key and modifiers (virtual-key, Shift, Ctrl, Alt) equal the key
// and the present modifier set exactly; -1 when none does. Alt is down when bit 13 of the key data's
// high word is set; Shift and Ctrl come from the live keyboard state unless given.
int FindAcceleratorEntry(unsigned key, uint32_t keyData, const ui::AccelEntry* table, int count);
int FindAcceleratorEntry(unsigned key, uint32_t keyData, const ui::AccelEntry* table, int count, bool shift,
                         bool ctrl);

// The lock box: a three-state check box (0 unlocked, 1 locked, 2 locked out by another field of the
// group).
class CVORNCheckBox : public QCheckBox {
public:
    explicit CVORNCheckBox(QWidget* parent = nullptr);
    // Makes the box with its text, rectangle and control id; false when it cannot be made.
    bool Create(const char* text, const QRect& rect, QWidget* parent, int id);
    int State() const;
    void SetState(int state);

protected:
    void nextCheckState() override;
};

class CFieldEdit : public QLineEdit {
public:
    explicit CFieldEdit(QWidget* parent = nullptr);

    void SetLockBox(CVORNCheckBox* box) { lockBox_ = box; }
    CVORNCheckBox* LockBox() const { return lockBox_; }
    void SetGroup(char group) { group_ = group; }
    char Group() const { return group_; }
    void SetDescriptorId(unsigned id) { descriptorId_ = id; }
    unsigned DescriptorId() const { return descriptorId_; }
    void SetPreferredSize(QSize size) { preferred_ = size; }
    QSize PreferredSize() const { return preferred_; }
    // The window that Ctrl+D gives the focus to (the top-level frame when none was set).
    void SetReturnFocus(QWidget* window) { returnFocus_ = window; }
    QWidget* ReturnFocus();

    // Ctrl+L with a lock box: the box has flipped and its click is to be reported.
    std::function<void(CFieldEdit*)> onLockKey;
    // Ctrl+F: the finish event.
    std::function<void(CFieldEdit*)> onFinishKey;
    // The field got the focus.
    std::function<void(CFieldEdit*)> onFocusIn;
    // Shift or Ctrl released that went down outside the fields.
    std::function<void(unsigned key)> onModifierReleased;

    // The process-wide flags of Shift and Ctrl gone down in a field edit.
    static bool ShiftWentDown();
    static bool CtrlWentDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CVORNCheckBox* lockBox_ = nullptr;
    QWidget* returnFocus_ = nullptr;
    char group_ = 0;
    unsigned descriptorId_ = 0;
    QSize preferred_;
};
