// The controls that dialog templates make: buttons with the system's check and radio rules, list and
// combo boxes with the system's item operations (indices, item data, case-blind searches, sorted
// inserts) and owner drawing into a device context. Each control keeps its style bits and reports to
// the window above it with command notifications (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, CBN_DROPDOWN,
// ...), as a system control does.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/GdiObjects.h"

class QLineEdit;

namespace platform {
class DeviceContext;
}

namespace ui {

struct DialogItem;

// Style bits of a control (0 for a widget that has none).
void SetWindowStyle(QWidget* widget, uint32_t style);
uint32_t WindowStyle(const QWidget* widget);
// The window class a control was made as ("Edit", "Button", "ComboBox", a registered class such as
// "KDComboBox"), as its template or its creator spelt it; empty for a widget that has none.
void SetWindowClassName(QWidget* widget, const char* className);
std::string WindowClassName(const QWidget* widget);

// The radio group of a control: its siblings from the nearest one at or before it that has the
// group style, up to (not including) the next one that has it.
std::vector<QWidget*> ControlGroup(QWidget* control);

// A check box: automatic ones change their state when clicked (two-state: unchecked and checked;
// three-state: unchecked, checked, indeterminate, unchecked); the others only report the click.
class CheckBox : public QCheckBox {
public:
    CheckBox(QWidget* parent, bool automatic, bool threeState);
    int GetCheck() const;
    void SetCheck(int state);

protected:
    void nextCheckState() override;

private:
    bool automatic_;
    bool threeState_;
};

// A radio button whose group is its place among its siblings (see ControlGroup), not its parent:
// an automatic one checks itself and unchecks the rest of its group when clicked; the arrow keys move
// through the group.
class RadioButton : public QRadioButton {
public:
    RadioButton(QWidget* parent, bool automatic);

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool automatic_;
};

// What an owner-drawn item is to draw.
inline constexpr unsigned kOdaDrawEntire = 0x1;
inline constexpr unsigned kOdaSelect = 0x2;
inline constexpr unsigned kOdaFocus = 0x4;
inline constexpr unsigned kOdsSelected = 0x01;
inline constexpr unsigned kOdsDisabled = 0x04;
inline constexpr unsigned kOdsFocus = 0x10;
inline constexpr unsigned kOdsComboBoxEdit = 0x1000;

struct DrawItemInfo {
    int itemId = -1; // -1: an empty closed combo box
    unsigned action = kOdaDrawEntire;
    unsigned state = 0;
    platform::DeviceContext* dc = nullptr; // the control's font is selected; logical = client pixels
    platform::Rect rect;                   // the item in client pixels
    uintptr_t itemData = 0;
};

// The control's font as a font object for its device contexts.
platform::FontPtr ControlFont(const QWidget* widget);
// System colours of the palette the control draws with.
platform::ColorRef SysColorWindow(const QWidget* widget);
platform::ColorRef SysColorWindowText(const QWidget* widget);
platform::ColorRef SysColorHighlight(const QWidget* widget);
platform::ColorRef SysColorHighlightText(const QWidget* widget);
// The three colours of a raised or sunken edge: face, shadow and highlight.
platform::ColorRef SysColorButtonFace(const QWidget* widget);
platform::ColorRef SysColorButtonShadow(const QWidget* widget);
platform::ColorRef SysColorButtonHighlight(const QWidget* widget);

class ListBox : public QListWidget {
public:
    ListBox(QWidget* parent, uint32_t style);
    ~ListBox() override;

    // Takes the style bits of a window created later than its object (sorting, owner drawing and the
    // kind of selection follow them).
    void ApplyStyle(uint32_t style);

    // Sorted lists insert in order (case-blind); answers the index, or kLbErrSpace when full.
    int AddString(const std::string& text);
    // -1 appends; answers the index or kLbErr / kLbErrSpace.
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; answers kLbErr for an index outside the list (the selection cleared).
    int SetCurSel(int index);
    int GetText(int index, std::string& text) const;
    std::string GetText(int index) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    // Searches start after `start` (-1: from the top) and wrap round; case-blind; kLbErr when none.
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    int SelectString(int start, const std::string& prefix);
    int GetTopIndex() const;
    // The item's rectangle in client pixels; kLbErr when there is no such item.
    int GetItemRect(int index, QRect& rect) const;
    bool IsSorted() const { return sorted_; }
    bool IsOwnerDraw() const { return ownerDraw_; }
    // The most items the list takes (no limit unless set).
    void SetItemLimit(int limit) { limit_ = limit; }
    // Redraws one item; `erase` clears it to the background first.
    void InvalidateItemRect(int index, bool erase);
    // A list with the tab-stop style: tabs in the items' texts move on to these stops (dialog units
    // of the list's font); false for a list without that style.
    bool SetTabStops(const std::vector<int>& dialogUnits);
    const std::vector<int>& TabStopPixels() const { return tabStops_; }
    // The first stop (pixels from the item's left) after x.
    int NextTabStop(int x) const;
    // The horizontal dialog base unit of the list's font in pixels.
    int DialogBaseX() const;

    // Owner drawing: the item height, and the drawing of one item.
    virtual int MeasureItem(int index);
    virtual void DrawItem(const DrawItemInfo& info);

private:
    bool sorted_ = false;
    bool ownerDraw_ = false;
    bool tabDelegate_ = false;
    int limit_ = 0x7FFFFFFF;
    bool programmatic_ = false;
    std::vector<int> tabStops_;
};

class ComboBox : public QComboBox {
public:
    ComboBox(QWidget* parent, uint32_t style);
    ~ComboBox() override;

    // Takes the style bits of a window created later than its object (the kind of combo, sorting and
    // owner drawing follow them).
    void ApplyStyle(uint32_t style);

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    std::string GetLBText(int index) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    // Selects the first item that begins with the prefix; the edit field shows it.
    int SelectString(int start, const std::string& prefix);
    bool GetDroppedState() const { return dropped_; }
    void ShowDropDown(bool show);
    bool IsSorted() const { return sorted_; }
    bool IsOwnerDraw() const { return ownerDraw_; }
    bool HasEdit() const { return isEditable(); }
    void SetItemLimit(int limit) { limit_ = limit; }
    // The height of the dropped list in pixels (from the template's rectangle).
    void SetDroppedHeight(int pixels);
    int DroppedHeight() const { return droppedHeight_; }

    virtual int MeasureItem(int index);
    virtual void DrawItem(const DrawItemInfo& info);

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool sorted_ = false;
    bool ownerDraw_ = false;
    int limit_ = 0x7FFFFFFF;
    bool dropped_ = false;
    int droppedHeight_ = 0;
    QLineEdit* watchedEdit_ = nullptr;
    QObject* selfWatcher_ = nullptr;
};

// Up-down control styles.
inline constexpr uint32_t kUdsWrap = 0x0001;
inline constexpr uint32_t kUdsSetBuddyInt = 0x0002;
inline constexpr uint32_t kUdsAlignRight = 0x0004;
inline constexpr uint32_t kUdsAlignLeft = 0x0008;
inline constexpr uint32_t kUdsAutoBuddy = 0x0010;
inline constexpr uint32_t kUdsArrowKeys = 0x0020;

// The up-down control (window class "msctls_updown32"): two arrows that step a position within a
// range, wrapping at its ends when asked; it writes the position into its buddy as an integer, takes
// the control before it as its buddy, sits against the buddy's right edge and steps with the arrow
// keys while the buddy has the focus, as its style bits say.
class UpDown : public QWidget {
public:
    UpDown(QWidget* parent, uint32_t style);

    void SetRange(int lower, int upper);
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }
    void SetPos(int position);
    // The buddy's number when it shows one (else the last position).
    int GetPos() const;
    void SetBuddy(QWidget* buddy);
    QWidget* Buddy() const { return buddy_; }
    // One step up (+1) or down (-1), as a click on an arrow.
    void Step(int delta);
    // The template's controls are all made: the control before it becomes its buddy (auto-buddy).
    void TemplateComplete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    uint32_t style_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
    QWidget* buddy_ = nullptr;
};

// Makes the widget of a window class for a template item, or null when the class is unknown.
using ControlFactory = std::function<QWidget*(QWidget* parent, const DialogItem& item)>;
// Window classes beyond the built-in ones; the name is compared without regard to case.
void RegisterControlClass(const char* className, ControlFactory factory);
QWidget* CreateControl(QWidget* parent, const DialogItem& item);
// Whether controls of the window class can be made (a built-in class or a registered one).
bool IsControlClassRegistered(const char* className);

// Draws an icon (an image with transparency) with its top left at (x, y), as the system draws icons:
// through a mask, so the transparent pixels leave what is there.
void DrawIconImage(platform::DeviceContext& dc, int x, int y, const QImage& icon);
// The dotted focus rectangle, drawn by inverting (drawing it twice removes it).
void DrawFocusRect(platform::DeviceContext& dc, const platform::Rect& rect);

// Draws an owner-drawn item into the painter through a raster device context over an image.
void PaintOwnerDrawItem(QPainter& painter, const QWidget* control, const QRect& rect,
                        const std::function<void(DrawItemInfo&)>& draw, DrawItemInfo info);

} // namespace ui
