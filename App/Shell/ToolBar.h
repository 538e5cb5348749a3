// The editor's tool bars: dockable bars of picture, text and control buttons and separators, laid
// out in a row, a column or, floating, wrapped into rows at a width. Buttons send their commands to
// the owner (the main frame), follow the commands' enabled and checked states at idle, toggle, act
// as radio groups, and a fly-out button held down for 200 ms opens a menu of the buttons of another
// bar and then shows the tool chosen there.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiObjects.h"
#include "platform/Wnd.h"
#include "Resources/Resources.h"

namespace platform {
class DeviceContext;
}
namespace ui {
class CmdTarget;
}

// Button type and state bits.
enum : uint8_t {
    kButtonKindMask = 0x0F,
    kButtonText = 1,
    kButtonControl = 2,
    kButtonSeparator = 15,
    kButtonToggle = 0x10,
    kButtonRadio = 0x20,
    kButtonFlyOut = 0x40,
    kButtonChecked = 0x01,
    kButtonIndeterminate = 0x02,
    kButtonDisabled = 0x04,
    kButtonPressed = 0x08,
};

class CVORNToolBar;

// The system colours a button is drawn in.
struct ButtonColours {
    platform::ColorRef face, shadow, highlight, frame, text;
    static ButtonColours Of(const QWidget* widget);
};

// A picture button or a separator.
class CToolButton {
public:
    virtual ~CToolButton() = default;
    bool IsSeparator() const { return (type & kButtonKindMask) == kButtonSeparator || command == 0; }
    int Kind() const { return type & kButtonKindMask; }
    // Sizes in the three layouts (horizontal, vertical, floating).
    virtual QSize Measure(const CVORNToolBar& bar, bool vertical) const;
    virtual void SetRects(const QRect& horizontal, const QRect& vertical, const QRect* floating);

    uint8_t type = 0;
    uint8_t state = 0;
    int command = 0;
    int value = 0;
    int image = 0;
    std::string name;
    QRect horizontal, vertical, floating;
};

// A button that shows its name as text.
class CTextToolButton : public CToolButton {
public:
    QSize Measure(const CVORNToolBar& bar, bool vertical) const override;
};

// A button that embeds an attribute control (its value is the control's id).
class CControlToolButton : public CToolButton {
public:
    QSize Measure(const CVORNToolBar& bar, bool vertical) const override;
    void SetRects(const QRect& horizontal, const QRect& vertical, const QRect* floating) override;
    // Makes the control on the bar the first time it is asked (the application object makes it
    // from the control's descriptor); false when there is none.
    bool CreateControl(CVORNToolBar& bar);
    QWidget* control = nullptr;
    int controlWidth = 40;
    bool controlTried = false;
};

class CVORNToolBar : public QWidget, public ui::Wnd {
public:
    static constexpr int kSeparatorWidth = 6;
    static constexpr int kRowGap = 6;
    static constexpr int kTopBorder = 2, kBottomBorder = 2, kLeftBorder = 4, kRightBorder = 4;
    static constexpr int kNoNewWidth = -3456;
    static constexpr unsigned kFlyOutTimer = 2;
    static constexpr unsigned kFlyOutDelay = 200;

    explicit CVORNToolBar(QWidget* parent = nullptr);
    ~CVORNToolBar() override;

    bool Create(QWidget* parent, uint32_t style, unsigned id);
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }

    // ---- buttons ----
    // Builds a button from the record (image name resolved, kind chosen) at the index; the button
    // holds a reference to its picture's strip list.
    bool SetButton(const kdw::ToolButtonRecord& record, int index);
    bool SetButtons(std::span<const kdw::ToolButtonRecord> records);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    CToolButton* Button(int index) const;
    int CommandToIndex(int command) const;
    void SetButtonState(int index, uint8_t state, bool radioGroup);
    bool HasControlButton() const;

    // ---- sizes and layout ----
    void SetSizes(int buttonWidth, int buttonHeight, int pictureWidth, int pictureHeight);
    QSize ButtonSize() const { return {buttonWidth_, buttonHeight_}; }
    QSize PictureSize() const { return {pictureWidth_, pictureHeight_}; }
    int Overlap() const { return overlap_; }
    // The small or large button and picture sizes.
    static void GetButtonSizes(bool large, QSize* button, QSize* picture);
    // The one-row bar's height (horizontal) or the one-column bar's width.
    int CalcBarThickness(bool horizontal) const;
    // The row and column rectangles of every button.
    void LayOutButtons();
    // The wrapped layout at a width (the borders included); 0 when no layout fits it.
    int GetSizeRect(int width, bool apply, QRect* rect);
    // The bar's size in a layout: 0 horizontal, 1 vertical, 2 floating.
    QSize CalcLayoutSize(int layout) const;
    // Aligns the bar (0x1000-0x8000, 0x0001 floating) and lays it out.
    void SetAlignment(uint32_t alignment);
    uint32_t Style() const { return style_; }
    void SetStyle(uint32_t style) { style_ = style; }
    // The layout the bar shows now: 0 horizontal, 1 vertical, 2 floating.
    int CurrentLayout() const;
    QRect CurrentRect(int index) const;
    int HitTest(QPoint point) const;
    QSize sizeHint() const override;

    // ---- commands ----
    // The buttons follow the commands' states as the target's update handlers give them; fly-out
    // buttons show the checked tool of their bars.
    void UpdateCmdUI(ui::CmdTarget* target);
    // The fly-out bar of a button: the owner's bar with window id 59424 + value.
    CVORNToolBar* FlyOutBar(const CToolButton& button) const;
    void SetBarLookup(std::function<CVORNToolBar*(unsigned id)> lookup) { lookup_ = std::move(lookup); }
    // Copies the chosen button of the fly-out bar into the fly-out button.
    void TakeFlyOutChoice(int index, const CToolButton& chosen);
    void OnTimer(unsigned id) override;
    // How a fly-out menu runs: the command ids of its items and the screen point; the chosen id, 0
    // for none.
    using FlyOutMenuRunner = std::function<unsigned(const std::vector<unsigned>& ids, QPoint at)>;
    static void SetFlyOutMenuRunner(FlyOutMenuRunner runner);
    int PressedIndex() const { return pressed_; }

    // The tip of the button under a point (the tooltip part of its command's string); empty when
    // the bar shows no tips or the point is over no button.
    std::string TipText(QPoint point) const;
    // The tip of a command (the part of its string after the first line break), as TipText.
    std::string TipOfCommand(unsigned command) const;
    // Whether tips are shown at all (`$TOOLTIPS`); all bars ask it.
    static void SetTipsEnabled(std::function<bool()> enabled);
    // A right click on a button: the owner's answer (property defaults); when it takes none, the
    // Grid snap, Pen Colors and Layers buttons send their setup commands to the owner.
    // ---- pictures ----
    // Frees every strip list; the pictures are made again from the current colour set when next
    // drawn (`$BWBUTTONS`).
    void ResetImages();
    // The 3-D frame of a button in a rectangle, by its state: pressed (0x08) sunken, checked (0x01)
    // pushed in over a dither, else raised. The rectangle's outer pixel is the outline that the
    // neighbouring buttons share.
    static void DrawButtonFrame(platform::DeviceContext& dc, const platform::Rect& rect, uint8_t state,
                                const ButtonColours& colours);
    // Where a button of a size draws a picture of a size, by its state (pressed and checked
    // pictures move right and down).
    static QPoint PictureOrigin(const QRect& button, QSize picture, uint8_t state);
    // A whole button (frame, picture or text, a fly-out's corner mark) in a rectangle.
    void DrawButton(platform::DeviceContext& dc, const CToolButton& button, const QRect& rect,
                    const ButtonColours& colours) const;

    void SetRightClickHandler(std::function<bool(unsigned command)> handler) { rightClick_ = std::move(handler); }
    void OnRightClick(QPoint point);

    // The embedded controls: their notices (a closed list hands the focus back to the view at the
    // next command update, a cancelled choice refreshes the control, a dropped list sizes itself);
    // everything the controls send goes on to the owner.
    bool OnCommand(uintptr_t wparam, intptr_t lparam) override;
    // Refreshes each embedded control from the active document.
    void RefreshControls();

    bool IsFlyOutBar() const { return flyOutMark_; }
    void MarkAsFlyOutBar() { flyOutMark_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Puts each embedded control at its button's left edge, centred vertically (hidden in a column).
    void PlaceControls();
    void SendCommand(unsigned command);
    void OpenFlyOut();
    QRect WrapRow(int first, int last, int top, bool apply);
    void HoldStrip(const CToolButton& button, bool hold);

    std::vector<std::unique_ptr<CToolButton>> buttons_;
    QWidget* owner_ = nullptr;
    std::function<CVORNToolBar*(unsigned)> lookup_;
    std::function<bool(unsigned)> rightClick_;
    uint32_t style_ = 0;
    int buttonWidth_ = 22, buttonHeight_ = 21, pictureWidth_ = 16, pictureHeight_ = 15;
    int overlap_ = 1;
    int pressed_ = -1;
    int previousPressed_ = -1;
    bool flyOutMark_ = false;
    bool layoutDirty_ = true;
    bool inLayout_ = false;
    int floatingWidth_ = 0;
    // The control whose list closed: the focus goes back to the view at the next command update.
    QPointer<QWidget> focusReturn_;
};

// Marks the bars that fly-out buttons of the given bars open.
void MarkFlyOutBars(const std::vector<CVORNToolBar*>& bars);
