// The edit bar (window 59424): the dockable bar through which the user types values for the current
// tool. Each field is a right-aligned label, a field edit and, for lockable values, a lock box in
// front of the edit; field n has the control ids base + 1 (edit), + 2 (label), + 3 (lock box) with
// base = 47104 + 16 (n - 1), so the bar holds at most 32 fields. The interaction core adds and
// removes the fields through the ToolEditBar seam and hears what the user does as edit-bar events
// (ViewEventRecord code -701, sender 102): 1 finish, 2 cancel, 16 Enter, 256 unlocked, 511 locked,
// 1024 text changed, each with the field's number.
#pragma once

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Wnd.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ViewEvent.h"

class CFieldEdit;
class CVORNCheckBox;
class QLabel;
class CFramedBitmapButton;

class CEditBar : public QWidget, public ui::Wnd, public ToolEditBar {
public:
    static constexpr int kFirstBase = 47104;
    static constexpr int kLastBase = 47600;
    static constexpr int kMaxFields = 32;
    static constexpr int kDefaultButtonId = 47613;
    static constexpr unsigned kSenderId = 102;
    static constexpr unsigned kBarStyle = 0x2808;
    static constexpr int kGap = 3;
    static constexpr int kNoNewWidth = -3456;

    explicit CEditBar(QWidget* parent = nullptr);
    ~CEditBar() override;

    // Makes the bar a child of the frame with its default button and caption; false when it cannot.
    bool Create(QWidget* parentFrame);

    // Where the bar's events go (the tool manager's OnEditBarEvent).
    using EventSink = std::function<int(const ViewEventRecord&)>;
    void SetEventSink(EventSink sink) { sink_ = std::move(sink); }
    // Told when Shift or Ctrl goes up in a field that went down elsewhere (the view).
    void SetModifierSink(std::function<void(unsigned key)> sink) { modifierSink_ = std::move(sink); }

    // ---- fields ----
    // A field from a descriptor (1001-1052): its number, or 0 when the descriptor is missing or no
    // field is left.
    int AddField(unsigned descriptorId);
    // A field of the caller's own: label, width in characters, group letter (0 none), lock box.
    int AddField(const std::string& label, int width, char group, bool lockable) override;
    int AddStandardField(int descriptorId, int width) override;
    // 1 when any control of the field was destroyed.
    int RemoveFieldNumber(int field);
    void RemoveField(int field) override { RemoveFieldNumber(field); }
    // Every field from the given one on.
    void RemoveFieldsFrom(int field);
    void SetFieldText(int field, const std::string& text) override;
    std::string GetFieldText(int field, int size) override;
    // The base id of a field named by number (up to 1000), control id (47104 and up) or descriptor
    // id; -1 without a window.
    int FieldToControlId(int value) const;
    CFieldEdit* FieldEdit(int field) const;
    QLabel* FieldLabel(int field) const;
    CVORNCheckBox* FieldLockBox(int field) const;
    int NextFreeId() const { return nextFreeId_; }
    // The control id of the current field's edit, 0 for none.
    int CurrentField() const { return currentField_; }
    int FirstFieldOfSet() const { return firstField_; }
    int FieldSetCount() const { return setCount_; }

    void SetTitle(unsigned commandId) override;
    std::string Title() const { return title_; }

    bool PushFieldSet() override;
    bool PopFieldSet() override;
    void Relayout() override { OnAlignmentChanged(); }
    void TypeIntoField(unsigned character, unsigned repeat, unsigned flags) override;
    bool IsVisible() const override { return isVisible(); }
    bool IsTypingMode() const override { return editing_; }
    void CancelTyping() override { Cancel(); }

    // ---- what the user does ----
    // The lock box of the field was clicked (or Ctrl+L typed).
    void OnLockClicked(int field);
    // The field's edit got the focus.
    void OnFieldActivated(int field);
    void Enter();
    void Cancel();
    void Finish(int field);
    bool IsEditing() const { return editing_; }
    // The main frame got the focus: the edit is over.
    void EndEditing() { editing_ = false; }

    // ---- the value snapshot ----
    void SaveValues();
    void RestoreValues();
    bool HasSnapshot() const { return hasSnapshot_; }
    const std::string& Snapshot() const { return snapshot_; }

    // ---- layout ----
    // Measures the fields in a row (horizontal) or a column; with apply the controls are moved and
    // the bar takes the size.
    QSize Layout(bool horizontal, bool apply);
    void OnAlignmentChanged();
    unsigned SetAlignment(unsigned alignment);
    unsigned Alignment() const { return style_ & 0xF000; }
    uint32_t Style() const { return style_; }
    bool IsFloating() const { return floating_; }
    void SetFloating(bool floating) { floating_ = floating; }
    QSize CalcFixedLayout(bool stretch, bool horizontal);
    // The rectangle the bar needs at the width; 0 when it cannot be laid out at that width.
    int GetSizeRect(int width, bool apply, QRect* rect);
    QSize BarSize() const { return barSize_; }
    void SetBarHeight(int height) { barHeight_ = height; }
    int LargestEditWidth() const { return maxEditWidth_; }
    int LargestLabelWidth() const { return maxLabelWidth_; }
    // The largest widths for a screen of that width: below 800, 800-1023, 1024 and more.
    static void LargestWidths(int screenWidth, int* edit, int* label);
    // The label's width within the largest label width (its longest prefix that fits).
    int MeasureLabelWidth(const std::string& label) const;
    QSize MeasureEdit(int characters) const;

    bool OnCmdMsg(unsigned id, int code, ui::CmdUI* ui) override;

    static constexpr int kLeftBorder = 6;
    static constexpr int kRightBorder = 2;
    static constexpr int kTopBorder = 2;
    static constexpr int kBottomBorder = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Field {
        CFieldEdit* edit = nullptr;
        QLabel* label = nullptr;
        CVORNCheckBox* lock = nullptr;
    };
    struct SavedSet {
        int count = 0;
        int start = 0;
        std::vector<int> bases;
    };
    Field* FieldAtBase(int base);
    const Field* FieldAtBase(int base) const;
    static int NumberOfBase(int base) { return (base - kFirstBase) / 16 + 1; }
    static int BaseOfNumber(int n) { return kFirstBase + 16 * (n - 1); }
    int AddFieldWith(const std::string& label, int width, bool lockable, char group, unsigned descriptorId);
    void SendEvent(int event, int field);
    void SetCurrentField(int editId);
    void ShowField(Field& field, bool show);
    QRect LabelRect(const QRect& edit, int labelWidth, int labelHeight) const;

    Field fields_[kMaxFields];
    EventSink sink_;
    std::function<void(unsigned)> modifierSink_;
    CFramedBitmapButton* defaultButton_ = nullptr;
    QSize barSize_;
    bool destroying_ = false;
    int nextFreeId_ = kFirstBase;
    bool editing_ = false;
    bool hasSnapshot_ = false;
    std::string snapshot_;
    int currentField_ = 0;
    int firstField_ = 0;
    int barHeight_ = 28;
    int startPosition_ = kLeftBorder;
    std::vector<SavedSet> stack_;
    int setCount_ = 0;
    int maxEditWidth_ = 88;
    int maxLabelWidth_ = 60;
    uint32_t style_ = kBarStyle;
    bool floating_ = false;
    bool inAlignmentChange_ = false;
    std::string title_;
    QFont labelFont_;
    QFont editFont_;
};
