/*
 * Runs a tool bar that draws its own buttons and sends their commands to an owner window, or to
 * its top-level window without one. Each button carries three rectangles, for a row, a column and
 * floating rows; LayOutButtons works them out, and painting, hit tests and control placement read
 * the current one through CurrentRect. UpdateCmdUI asks a command target for the button states,
 * while the mouse handlers hold the pressed state from press to release. A button held down may
 * open a fly-out menu, whose choice then takes over its picture and command. Picture strips are
 * shared between bars and counted, so each change of picture must go through HoldStrip.
 */
#include "Shell/ToolBar.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "platform/CmdTarget.h"
#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/View.h"
#include "kdprop/ComboControl.h"
#include "Resources/Artwork.h"
#include "Shell/KD25App.h"
#include "Shell/ToolBarImages.h"

namespace {

constexpr int kIdFontSizeControl = 32001;
constexpr unsigned kIdCancelCommand = 38075;

// One runner shared by the bars. While it is empty OpenFlyOut shows a real menu; once set, it
// picks the command instead.
CVORNToolBar::FlyOutMenuRunner& MenuRunner() {
    static CVORNToolBar::FlyOutMenuRunner runner;
    return runner;
}

QFont ButtonTextFont() {
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setBold(true);
    return font;
}

// While no function is set, tips count as enabled.
std::function<bool()>& TipsEnabled() {
    static std::function<bool()> enabled;
    return enabled;
}

// The state a command-update handler gives a button.
class ButtonCmdUI : public ui::CmdUI {
public:
    using ui::CmdUI::CmdUI;
};

} // namespace

// ---- buttons ----

QSize CToolButton::Measure(const CVORNToolBar& bar, bool) const {
    // Narrow in both directions; LayOutButtons uses the side that runs along the bar and stretches
    // the other to the button size.
    if (IsSeparator())
        return {CVORNToolBar::kSeparatorWidth, CVORNToolBar::kSeparatorWidth};
    return bar.ButtonSize();
}

void CToolButton::SetRects(const QRect& h, const QRect& v, const QRect* f) {
    horizontal = h;
    vertical = v;
    // Without a floating rectangle the former one stays; LayOutButtons passes none and settles the
    // floating rows afterwards.
    if (f != nullptr)
        floating = *f;
}

QSize CTextToolButton::Measure(const CVORNToolBar& bar, bool vertical) const {
    const QFontMetrics metrics(ButtonTextFont());
    const QString text = QString::fromUtf8(name.c_str());
    if (vertical)
        return {bar.ButtonSize().width(), 2 * metrics.height() + metrics.horizontalAdvance(text)};
    // In a row the text gets the width of one space at each end; in a column, the height grows by
    // two font heights instead.
    return {2 * metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.horizontalAdvance(text), bar.ButtonSize().height()};
}

QSize CControlToolButton::Measure(const CVORNToolBar& bar, bool vertical) const {
    if (vertical)
        return bar.ButtonSize();
    // Until the control exists, the width recorded for it keeps its place in the row.
    return {control != nullptr ? control->width() : controlWidth, bar.ButtonSize().height()};
}

void CControlToolButton::SetRects(const QRect& h, const QRect& v, const QRect* f) {
    CToolButton::SetRects(h, v, f);
}

bool CControlToolButton::CreateControl(CVORNToolBar& bar) {
    // Marked as tried before the attempt, so a control that cannot be made is not asked for again
    // at each layout.
    if (!controlTried) {
        controlTried = true;
        if (CKD25App* app = KdwApp())
            control = app->CreateToolBarControl(static_cast<unsigned>(value), &bar);
    }
    return control != nullptr;
}

// ---- the bar ----

CVORNToolBar::CVORNToolBar(QWidget* parent) : QWidget(parent), ui::Wnd(this) {
    setMouseTracking(false);
}

CVORNToolBar::~CVORNToolBar() {
    // The strips outlive the bar, so its holds must be given back here.
    for (const auto& button : buttons_)
        HoldStrip(*button, false);
}

// Takes or gives back a button's share in its picture strip. The strip is found from the button's
// present picture, so a hold must be released before the picture changes; otherwise another
// strip's count would drop. Separators, controls and pictures that Locate does not find hold
// nothing.
void CVORNToolBar::HoldStrip(const CToolButton& button, bool hold) {
    int strip = 0, place = 0;
    if (button.IsSeparator() || button.Kind() == kButtonControl ||
        !CToolBarImages::Locate(button.image, &strip, &place))
        return;
    if (hold)
        CToolBarImages::AddRef(strip);
    else
        CToolBarImages::Release(strip);
}

bool CVORNToolBar::Create(QWidget* parent, uint32_t style, unsigned id) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    style_ = style;
    ui::SetControlId(this, static_cast<int>(id));
    return true;
}

// The button is the picture plus 6 pixels each way: 24 x 23 gives 30 x 29, and 16 x 15 gives 22 x
// 21.
void CVORNToolBar::GetButtonSizes(bool large, QSize* button, QSize* picture) {
    *picture = large ? QSize(24, 23) : QSize(16, 15);
    *button = *picture + QSize(6, 6);
}

bool CVORNToolBar::SetButton(const kdw::ToolButtonRecord& record, int index) {
    // An index equal to the count appends; a larger one would leave a gap and is refused.
    if (index < 0 || index > static_cast<int>(buttons_.size()))
        return false;
    std::unique_ptr<CToolButton> button;
    const int kind = record.type & kButtonKindMask;
    // A text or control record without a command gets the plain class. Layout and placement look
    // for controls by dynamic_cast and so pass over it.
    if (kind == kButtonText && record.command != 0)
        button = std::make_unique<CTextToolButton>();
    else if (kind == kButtonControl && record.command != 0)
        button = std::make_unique<CControlToolButton>();
    else
        button = std::make_unique<CToolButton>();
    button->type = record.type;
    button->state = record.state;
    button->command = record.command;
    button->value = record.value;
    button->name = std::string(record.name != nullptr ? record.name : "").substr(0, 63);
    // Picture 0 means that the record names none by number; the button's name is then looked up
    // instead.
    int image = record.image;
    if (image == 0 && !button->name.empty())
        image = kdw::FindImageName(button->name);
    // A picture button shows strip pictures 1-160 only.
    if (kind != kButtonControl && (image < 1 || image > CToolBarImages::kLastImage))
        image = 0;
    button->image = image;
    // The new button takes its hold before the old one gives its up, so a strip that both use does
    // not fall to no holders in between.
    HoldStrip(*button, true);
    if (index == static_cast<int>(buttons_.size())) {
        buttons_.push_back(std::move(button));
    } else {
        HoldStrip(*buttons_[static_cast<size_t>(index)], false);
        buttons_[static_cast<size_t>(index)] = std::move(button);
    }
    layoutDirty_ = true;
    return true;
}

bool CVORNToolBar::SetButtons(std::span<const kdw::ToolButtonRecord> records) {
    // The holds must go before the buttons do, since each hold is worked out from its button's
    // picture.
    for (const auto& button : buttons_)
        HoldStrip(*button, false);
    buttons_.clear();
    for (const kdw::ToolButtonRecord& record : records)
        if (!SetButton(record, ButtonCount()))
            return false;
    LayOutButtons();
    return true;
}

CToolButton* CVORNToolBar::Button(int index) const {
    return index >= 0 && index < ButtonCount() ? buttons_[static_cast<size_t>(index)].get() : nullptr;
}

int CVORNToolBar::CommandToIndex(int command) const {
    for (int i = 0; i < ButtonCount(); ++i)
        if (buttons_[static_cast<size_t>(i)]->command == command)
            return i;
    return -1;
}

bool CVORNToolBar::HasControlButton() const {
    return std::any_of(buttons_.begin(), buttons_.end(),
                       [](const auto& b) { return !b->IsSeparator() && b->Kind() == kButtonControl; });
}

void CVORNToolBar::SetButtonState(int index, uint8_t state, bool radioGroup) {
    CToolButton* button = Button(index);
    if (button == nullptr || button->state == state)
        return;
    // Checking one radio button clears each other checked radio button on the bar, wherever it
    // stands: separators do not divide the bar into groups here.
    if (radioGroup && (button->type & kButtonRadio) && (state & kButtonChecked)) {
        for (auto& other : buttons_) {
            if (other.get() != button && (other->type & kButtonRadio) && (other->state & kButtonChecked)) {
                other->state &= static_cast<uint8_t>(~kButtonChecked);
                // The buttons lie in one block of memory, so the distance from the first element
                // is the index.
                update(CurrentRect(static_cast<int>(&other - &buttons_.front())));
            }
        }
    }
    button->state = state;
    if (!(state & kButtonPressed))
        update(CurrentRect(index));
}

// ---- sizes and layout ----

void CVORNToolBar::SetSizes(int buttonWidth, int buttonHeight, int pictureWidth, int pictureHeight) {
    buttonWidth_ = buttonWidth, buttonHeight_ = buttonHeight;
    pictureWidth_ = pictureWidth, pictureHeight_ = pictureHeight;
    // The strips are shared at one picture size: another size makes them again.
    CToolBarImages::SetPictureSize(QSize(pictureWidth, pictureHeight));
    // Rectangles made for the former sizes no longer hold; they are made again at once, before the
    // repaint is asked for.
    layoutDirty_ = true;
    LayOutButtons();
    update();
}

int CVORNToolBar::CalcBarThickness(bool horizontal) const {
    return horizontal ? kTopBorder + buttonHeight_ + kBottomBorder : kLeftBorder + buttonWidth_ + kRightBorder;
}

void CVORNToolBar::LayOutButtons() {
    // Laying out creates controls and places them; a call that comes back in meanwhile returns at
    // once and leaves the rectangles to the outer one.
    if (inLayout_)
        return;
    inLayout_ = true;
    // The controls come first because Measure takes a control's own width once it exists.
    for (auto& button : buttons_)
        if (auto* control = dynamic_cast<CControlToolButton*>(button.get()); control != nullptr && !control->IsSeparator())
            control->CreateControl(*this);
    // The row and the column are laid out in the same pass, x running along one and y along the
    // other.
    int x = kLeftBorder, y = kTopBorder;
    const CToolButton* previousH = nullptr;
    for (auto& button : buttons_) {
        const QSize h = button->Measure(*this, false);
        const QSize v = button->Measure(*this, true);
        // Neighbouring buttons share their outline, so each moves back by the overlap; next to a
        // separator it does not. With buttons 22 wide and an overlap of 1, three of them start at
        // 0, 21 and 42 from the border.
        if (previousH != nullptr && !button->IsSeparator() && !previousH->IsSeparator())
            x -= overlap_, y -= overlap_;
        const QRect horizontal(x, kTopBorder, h.width(), button->IsSeparator() ? buttonHeight_ : h.height());
        const QRect vertical(kLeftBorder, y, button->IsSeparator() ? buttonWidth_ : v.width(), v.height());
        button->SetRects(horizontal, vertical, nullptr);
        // QRect's right and bottom are the last pixels inside, so the next free one is one
        // further.
        x = horizontal.right() + 1;
        y = vertical.bottom() + 1;
        previousH = button.get();
    }
    // Floating, the bar starts as one row; later it keeps the width it was given.
    if (floatingWidth_ == 0 || GetSizeRect(floatingWidth_, true, nullptr) == 0) {
        // Also reached when the kept width has become too small for some run of buttons:
        // GetSizeRect then answers 0 without having moved anything.
        for (auto& button : buttons_)
            button->floating = button->horizontal;
    }
    layoutDirty_ = false;
    inLayout_ = false;
    PlaceControls();
}

// Places the buttons first to last in one row, and stores the rectangles only when asked to, so a
// size can be tried without changing the bar. Separators move x along but do not count in the
// returned rectangle; one at the end of a row therefore does not widen the bar.
QRect CVORNToolBar::WrapRow(int first, int last, int top, bool apply) {
    int x = kLeftBorder;
    int right = kLeftBorder, bottom = top;
    const CToolButton* previous = nullptr;
    for (int i = first; i <= last; ++i) {
        CToolButton& button = *buttons_[static_cast<size_t>(i)];
        const QSize size = button.Measure(*this, false);
        if (previous != nullptr && !button.IsSeparator() && !previous->IsSeparator())
            x -= overlap_;
        const QRect rect(x, top, size.width(), button.IsSeparator() ? buttonHeight_ : size.height());
        if (apply)
            button.floating = rect;
        x = rect.right() + 1;
        if (!button.IsSeparator())
            right = rect.right() + 1, bottom = std::max(bottom, rect.bottom() + 1);
        previous = &button;
    }
    return {kLeftBorder, top, right - kLeftBorder, bottom - top};
}

int CVORNToolBar::GetSizeRect(int width, bool apply, QRect* rect) {
    // The rows as runs of buttons between separators; a row breaks only at a separator.
    std::vector<std::pair<int, int>> rows;
    const int count = ButtonCount();
    // No new width: the present rows are read back from the floating rectangles. A row ends where
    // a button does not lie to the right of the last real button before it: left edges of 3, 24,
    // 45 and 3 break before the fourth. Separators stay with the row in front of them.
    if (width == kNoNewWidth) {
        int first = 0;
        while (first < count) {
            int last = first, lastTaken = first;
            while (last + 1 < count) {
                const CToolButton& next = *buttons_[static_cast<size_t>(last + 1)];
                if (!next.IsSeparator() &&
                    next.floating.left() <= buttons_[static_cast<size_t>(lastTaken)]->floating.left())
                    break;
                ++last;
                if (!next.IsSeparator())
                    lastTaken = last;
            }
            rows.push_back({first, last});
            first = last + 1;
        }
    } else {
        const int available = width - kLeftBorder - kRightBorder;
        if (width <= kLeftBorder + kRightBorder)
            return 0;
        // A width of -1 says that no run has been placed yet. The first row starts at index 0, so
        // separators at the very front belong to it.
        int rowStart = 0, rowWidth = -1;
        bool skipSeparators = false;
        int i = 0;
        int separatorWidth = 0;
        while (i < count) {
            if (buttons_[static_cast<size_t>(i)]->IsSeparator()) {
                separatorWidth += kSeparatorWidth;
                ++i;
                continue;
            }
            const int runStart = i;
            int runWidth = 0, buttonsInRun = 0;
            while (i < count && !buttons_[static_cast<size_t>(i)]->IsSeparator()) {
                runWidth += buttons_[static_cast<size_t>(i)]->Measure(*this, false).width();
                ++buttonsInRun;
                ++i;
            }
            // A run of n buttons overlaps n - 1 times: three buttons 22 wide with an overlap of 1
            // take 66 - 2 = 64 pixels.
            runWidth -= overlap_ * (buttonsInRun - 1);
            // A run cannot be broken, so one that is too wide makes the width impossible. This is
            // found before any rectangle has been changed.
            if (runWidth > available)
                return 0;
            if (rowWidth < 0) {
                rowWidth = runWidth;
                skipSeparators = true;
            } else if (rowWidth + (skipSeparators ? 0 : separatorWidth) + runWidth - overlap_ <= available) {
                rowWidth += separatorWidth + runWidth - overlap_;
                skipSeparators = false;
            } else {
                // The finished row runs up to the button before this run, separators included, so
                // the rows together cover each index once.
                rows.push_back({rowStart, runStart - 1});
                rowStart = runStart;
                rowWidth = runWidth;
                skipSeparators = true;
            }
            separatorWidth = 0;
        }
        if (count > 0)
            rows.push_back({rowStart, count - 1});
    }
    QRect united(kLeftBorder, kTopBorder, 0, 0);
    int top = kTopBorder;
    for (const auto& [first, last] : rows) {
        const QRect row = WrapRow(first, last, top, apply);
        united = united.united(row);
        top = row.bottom() + 1 + kRowGap;
    }
    // The width is kept only when it is really used; LayOutButtons wraps to it again after later
    // changes.
    if (apply && width != kNoNewWidth)
        floatingWidth_ = width;
    if (apply)
        PlaceControls();
    // The size covers the whole bar from its corner: the rows already start inside the left and
    // top borders, so just the right and bottom ones are added.
    if (rect != nullptr)
        *rect = QRect(0, 0, united.right() + 1 + kRightBorder, united.bottom() + 1 + kBottomBorder);
    return 1;
}

QSize CVORNToolBar::CalcLayoutSize(int layout) const {
    QRect united;
    for (const auto& button : buttons_) {
        if (button->IsSeparator())
            continue;
        // Separators are left out above, so one at the end adds nothing to the size. A bar without
        // real buttons comes out as its borders alone.
        united = united.united(layout == 0 ? button->horizontal : layout == 1 ? button->vertical : button->floating);
    }
    if (united.isNull())
        return {kLeftBorder + kRightBorder, kTopBorder + kBottomBorder};
    return {united.right() + 1 + kRightBorder, united.bottom() + 1 + kBottomBorder};
}

int CVORNToolBar::CurrentLayout() const {
    // Bit 0x0001 goes before the side bits. Otherwise the bar is a column when a bit of 0x5000 is
    // set and none of 0xA000: 0x1000 gives 1, while 0xF000 gives 0, a row.
    if (style_ & 0x0001)
        return 2;
    return (style_ & 0x5000) && !(style_ & 0xA000) ? 1 : 0;
}

QRect CVORNToolBar::CurrentRect(int index) const {
    const CToolButton* button = Button(index);
    if (button == nullptr)
        return {};
    const int layout = CurrentLayout();
    return layout == 0 ? button->horizontal : layout == 1 ? button->vertical : button->floating;
}

void CVORNToolBar::SetAlignment(uint32_t alignment) {
    // Only the bits of 0xF001 are replaced; the rest of the style stays, among it the bit 0x0010
    // that the tips depend on.
    style_ = (style_ & ~0xF001u) | (alignment & 0xF001u);
    // Must come before the resize, since sizeHint reads the rectangles.
    if (layoutDirty_)
        LayOutButtons();
    resize(sizeHint());
    PlaceControls();
    update();
}

void CVORNToolBar::PlaceControls() {
    for (int i = 0; i < ButtonCount(); ++i) {
        auto* control = dynamic_cast<CControlToolButton*>(Button(i));
        if (control == nullptr || control->control == nullptr)
            continue;
        const QRect rect = CurrentRect(i);
        // A control does not suit a narrow column: it is hidden there, and paintEvent draws a
        // picture button in its place.
        control->control->setVisible(CurrentLayout() != 1);
        control->control->move(rect.left(), rect.top() + (rect.height() - control->control->height()) / 2);
    }
}

int CVORNToolBar::HitTest(QPoint point) const {
    // Where two buttons overlap, the shared pixels belong to the one with the lower index.
    for (int i = 0; i < ButtonCount(); ++i) {
        if (!Button(i)->IsSeparator() && CurrentRect(i).contains(point))
            return i;
    }
    return -1;
}

QSize CVORNToolBar::sizeHint() const {
    return CalcLayoutSize(CurrentLayout());
}

// ---- commands ----

void CVORNToolBar::SendCommand(unsigned command) {
    // Without an owner the command goes to the window the bar stands in; a target that is no
    // ui::Wnd receives nothing.
    QWidget* target = owner_ != nullptr ? owner_ : window();
    if (ui::Wnd* wnd = ui::Wnd::FromWidget(target))
        wnd->SendMessage(ui::kWmCommand, command, 0);
}

CVORNToolBar* CVORNToolBar::FlyOutBar(const CToolButton& button) const {
    if (!(button.type & kButtonFlyOut))
        return nullptr;
    // A fly-out button's value counts from 59424 to the control id of its bar: value 3 means the
    // bar 59427.
    const unsigned id = 59424u + static_cast<unsigned>(button.value);
    // A lookup function, when set, has the last word; otherwise the widgets below the owner or the
    // window are searched.
    if (lookup_)
        return lookup_(id);
    QWidget* root = owner_ != nullptr ? owner_ : window();
    for (QWidget* widget : ui::Descendants(root)) {
        if (ui::ControlId(widget) == static_cast<int>(id))
            if (auto* bar = dynamic_cast<CVORNToolBar*>(widget))
                return bar;
    }
    return nullptr;
}

void CVORNToolBar::TakeFlyOutChoice(int index, const CToolButton& chosen) {
    CToolButton* button = Button(index);
    if (button == nullptr)
        return;
    // Release, change, hold: the order matters because HoldStrip goes by the button's picture. The
    // type and value are not touched, so the button still opens the same fly-out bar.
    HoldStrip(*button, false);
    button->image = chosen.image;
    HoldStrip(*button, true);
    button->command = chosen.command;
    button->name = chosen.name;
    update(CurrentRect(index));
}

namespace {

void UpdateButton(ui::CmdTarget* target, CToolButton& button) {
    ButtonCmdUI cmdUi(static_cast<unsigned>(button.command));
    // Asks the target for the state of the command. If nothing answers, a second question finds
    // out whether the command could be carried out at all, and that alone decides whether the
    // button is enabled.
    const bool handled = target->OnCmdMsg(cmdUi.Id(), ui::kCnUpdateCommandUI, &cmdUi) || cmdUi.Handled();
    bool enabled = cmdUi.IsEnabled();
    if (!handled)
        enabled = target->OnCmdMsg(cmdUi.Id(), ui::kCnCommandProbe, nullptr);
    // A fly-out button stays enabled even when its shown command is not, so that the other
    // commands of its bar can still be reached.
    if (enabled || (button.type & kButtonFlyOut))
        button.state &= static_cast<uint8_t>(~kButtonDisabled);
    else
        button.state |= kButtonDisabled;
    // Without an answer the check marks stay as they are, for example those a toggle button got on
    // release.
    if (handled) {
        button.state &= static_cast<uint8_t>(~(kButtonChecked | kButtonIndeterminate));
        if (cmdUi.Checked() == 1)
            button.state |= kButtonChecked;
        else if (cmdUi.Checked() == 2)
            button.state |= kButtonIndeterminate;
    }
}

} // namespace

void CVORNToolBar::UpdateCmdUI(ui::CmdTarget* target) {
    if (target == nullptr)
        return;
    for (int i = 0; i < ButtonCount(); ++i) {
        CToolButton& button = *buttons_[static_cast<size_t>(i)];
        // While a button is held down its state belongs to the mouse handlers; an update now could
        // undo what they set.
        if (button.IsSeparator() || (button.state & kButtonPressed))
            continue;
        const uint8_t before = button.state;
        UpdateButton(target, button);
        // A fly-out button should show the command that is in force. If its own is not checked,
        // the first checked button of its bar takes its place, and its state is asked for again
        // because the command is now another one.
        if ((button.type & kButtonFlyOut) && !(button.state & kButtonChecked)) {
            if (CVORNToolBar* bar = FlyOutBar(button)) {
                for (int j = 0; j < bar->ButtonCount(); ++j) {
                    CToolButton& other = *bar->buttons_[static_cast<size_t>(j)];
                    if (other.IsSeparator() || (other.state & kButtonPressed))
                        continue;
                    UpdateButton(target, other);
                    if (other.state & kButtonChecked) {
                        TakeFlyOutChoice(i, other);
                        UpdateButton(target, button);
                        break;
                    }
                }
            }
        }
        if (button.state != before)
            update(CurrentRect(i));
    }
    // A control whose list closed gives the focus back to the view (the size field always does).
    if (QWidget* control = focusReturn_) {
        // Set by OnCommand when a list closes, and cleared before use, so one closing moves the
        // focus at most once.
        focusReturn_ = nullptr;
        const QWidget* focus = QApplication::focusWidget();
        const bool focused = focus != nullptr && (focus == control || control->isAncestorOf(focus));
        CKD25App* app = KdwApp();
        ui::View* view = app != nullptr ? app->GetActiveView() : nullptr;
        if (view != nullptr && (focused || ui::ControlId(control) == kIdFontSizeControl))
            view->setFocus(Qt::OtherFocusReason);
    }
}

// ---- the embedded controls ----

bool CVORNToolBar::OnCommand(uintptr_t wparam, intptr_t lparam) {
    // The arguments follow the Windows command message: the notification code in the high word of
    // the first, the id in its low word, and the control in the second, null for a menu or key
    // command.
    auto* control = reinterpret_cast<QWidget*>(lparam);
    const unsigned code = ui::HighWord(wparam);
    const bool ours = control != nullptr && control->parentWidget() == this;
    CKD25App* app = KdwApp();
    if (ours && code == ui::kCbnCloseUp) {
        // Only noted here; UpdateCmdUI moves the focus later. The message itself still goes on to
        // the owner below.
        focusReturn_ = control;
    } else if (ours && code == ui::kCbnSelEndCancel) {
        // A cancelled list may show a value that was never applied, so the control is set from the
        // document again and the owner is not told.
        if (app != nullptr)
            app->UpdatePropertyControl(control, app->GetActiveDocument());
        return true;
    } else if (ours && code == ui::kCbnDropDown) {
        if (auto* combo = dynamic_cast<CComboControl*>(control))
            combo->SetDropDownHeight();
    } else if (control == nullptr && ui::LowWord(wparam) == kIdCancelCommand) {
        // Cancel while a control holds the focus hands the focus to the view first.
        const QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && isAncestorOf(focus) && app != nullptr && app->GetActiveView() != nullptr)
            app->GetActiveView()->setFocus(Qt::OtherFocusReason);
    }
    QWidget* target = owner_ != nullptr ? owner_ : window();
    // A bar with no owner that is its own window would otherwise send the message back to itself
    // without end.
    ui::Wnd* wnd = target != this ? ui::Wnd::FromWidget(target) : nullptr;
    return wnd != nullptr && wnd->SendMessage(ui::kWmCommand, wparam, lparam) != 0;
}

void CVORNToolBar::RefreshControls() {
    CKD25App* app = KdwApp();
    if (app == nullptr)
        return;
    for (auto& button : buttons_)
        if (auto* control = dynamic_cast<CControlToolButton*>(button.get()); control != nullptr && control->control)
            app->UpdatePropertyControl(control->control, app->GetActiveDocument());
}

void CVORNToolBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Controls are brought in line with the active document each time the bar appears.
    RefreshControls();
}

void CVORNToolBar::SetFlyOutMenuRunner(FlyOutMenuRunner runner) {
    MenuRunner() = std::move(runner);
}

void CVORNToolBar::OnTimer(unsigned id) {
    if (id != kFlyOutTimer)
        return;
    // The timer would repeat, and OpenFlyOut may stay inside a running menu for a long time, so it
    // is stopped first.
    KillTimer(kFlyOutTimer);
    OpenFlyOut();
}

namespace {

// Lays a fly-out menu's items out as buttons, one under the other, with no margins.
class FlyOutMenuStyle : public QProxyStyle {
public:
    explicit FlyOutMenuStyle(QSize item) : item_(item) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // Each item gets the size of a tool button, whatever its text would need; the text is just
        // the command number and is not drawn.
        return type == CT_MenuItem ? item_ : QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin)
            return 0;
        if (metric == PM_MenuPanelWidth)
            return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    QSize item_;
};

// The menu of a fly-out: the picture buttons of the fly-out bar, drawn as buttons (pressed while
// highlighted). The status prompt follows the highlighted item and its tip shows after 600 ms, at
// once for the items highlighted after it.
class CFlyOutMenu : public QMenu {
public:
    static constexpr int kTipDelay = 600;

    CFlyOutMenu(CVORNToolBar* bar, CVORNToolBar* flyOutBar) : QMenu(bar), bar_(bar), flyOutBar_(flyOutBar) {
        tipTimer_.setSingleShot(true);
        tipTimer_.setInterval(kTipDelay);
        // Once the first tip has been shown, tipsLive_ stays set for the life of this menu, which
        // is what makes later tips appear at once.
        connect(&tipTimer_, &QTimer::timeout, this, [this] {
            tipsLive_ = true;
            ShowTip();
        });
        connect(this, &QMenu::hovered, this, [this](QAction* action) { OnHighlight(action); });
        // Stops a waiting tip and takes back the status prompt, whether a command was chosen or
        // the menu was dismissed.
        connect(this, &QMenu::aboutToHide, this, [this] {
            tipTimer_.stop();
            QToolTip::hideText();
            if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(bar_->Owner())))
                frame->OnMenuSelect(0);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ButtonColours colours = ButtonColours::Of(bar_);
        QImage image(size(), QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Button));
        {
            platform::RasterContext dc(image);
            const platform::BrushPtr frame = platform::CreateSolidBrush(colours.frame);
            dc.FrameRect({0, 0, width(), height()}, frame.get());
            for (QAction* action : actions()) {
                const int index = flyOutBar_->CommandToIndex(action->data().toInt());
                if (index < 0)
                    continue;
                // A copy, so that the pressed look and the removed fly-out mark do not reach the
                // real button. Both bars share the strips, and the opening bar draws the copy with
                // its own picture size.
                CToolButton look = *flyOutBar_->Button(index);
                look.type &= static_cast<uint8_t>(~kButtonFlyOut);
                look.state = action == activeAction() ? kButtonPressed : 0;
                bar_->DrawButton(dc, look, actionGeometry(action), colours);
            }
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    void OnHighlight(QAction* action) {
        const unsigned id = action != nullptr ? action->data().toUInt() : 0;
        if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(bar_->Owner())))
            frame->OnMenuSelect(id);
        if (tipsLive_) {
            // A running timer is not started again when the pointer moves on, so the first tip
            // comes 600 ms after the first highlight and belongs to the item that is active by
            // then.
            ShowTip();
        } else if (!tipTimer_.isActive()) {
            QToolTip::hideText();
            tipTimer_.start();
        }
    }
    void ShowTip() {
        QAction* action = activeAction();
        const unsigned id = action != nullptr ? action->data().toUInt() : 0;
        // Skips the item whose tip was shown last, so repeated highlights do not make it flicker.
        if (id == 0 || id == tipShown_)
            return;
        tipShown_ = id;
        const std::string tip = bar_->TipOfCommand(id);
        const QPoint pointer = QCursor::pos();
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(pointer + QPoint(32 * 2 / 3, 0), ui::ToQString(tip), this);
    }

    CVORNToolBar* bar_;
    CVORNToolBar* flyOutBar_;
    QTimer tipTimer_;
    bool tipsLive_ = false;
    unsigned tipShown_ = 0;
};

} // namespace

void CVORNToolBar::OpenFlyOut() {
    // The timer runs for any pressed button. One without a fly-out bar returns here, still
    // pressed, and acts on release as usual.
    CToolButton* button = Button(pressed_);
    CVORNToolBar* bar = button != nullptr ? FlyOutBar(*button) : nullptr;
    if (bar == nullptr)
        return;
    std::vector<unsigned> ids;
    for (int j = 0; j < bar->ButtonCount(); ++j) {
        const CToolButton& other = *bar->Button(j);
        // Separators, text buttons and controls of the fly-out bar are left out; the menu holds
        // picture buttons only.
        if (!other.IsSeparator() && other.Kind() == 0)
            ids.push_back(static_cast<unsigned>(other.command));
    }
    const QPoint at = mapToGlobal(CurrentRect(pressed_).bottomLeft() + QPoint(0, 1));
    unsigned chosen = 0;
    // Either way the answer is a command, or 0 when nothing was chosen.
    if (MenuRunner()) {
        chosen = MenuRunner()(ids, at);
    } else {
        FlyOutMenuStyle style(ButtonSize());
        CFlyOutMenu menu(this, bar);
        menu.setStyle(&style);
        for (unsigned id : ids)
            menu.addAction(QString::number(id))->setData(id);
        if (QAction* action = menu.exec(at))
            chosen = action->data().toUInt();
    }
    const int index = pressed_;
    button->state &= static_cast<uint8_t>(~kButtonPressed);
    // The press ends here. A mouse release that still arrives finds no pressed button and sends
    // nothing, so the command goes out once.
    pressed_ = previousPressed_ = -1;
    update(CurrentRect(index));
    if (chosen == 0)
        return;
    const int chosenIndex = bar->CommandToIndex(static_cast<int>(chosen));
    // The button takes the choice before the command is sent, so it already shows the new picture
    // while the command runs.
    if (chosenIndex >= 0)
        TakeFlyOutChoice(index, *bar->Button(chosenIndex));
    SendCommand(chosen);
}

// ---- the mouse ----

void CVORNToolBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A timer left from an earlier press must not open a menu for this one.
    KillTimer(kFlyOutTimer);
    const int index = HitTest(event->position().toPoint());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    CToolButton& button = *Button(index);
    if (button.state & kButtonDisabled) {
        // With no pressed button recorded, the following move and release do nothing.
        pressed_ = -1;
        return;
    }
    pressed_ = index;
    // A control standing in a row is not pushed in, but it still counts as pressed, so the prompt
    // appears and release tidies up.
    if (!(button.Kind() == kButtonControl && CurrentLayout() == 0)) {
        button.state |= kButtonPressed;
        repaint(CurrentRect(index));
    }
    if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(owner_)))
        frame->OnMenuSelect(static_cast<unsigned>(button.command));
    // Release and a closed menu both reset previousPressed_ to -1, so the next press after them
    // starts the timer again.
    if (index != previousPressed_)
        SetTimer(kFlyOutTimer, kFlyOutDelay);
    previousPressed_ = index;
}

void CVORNToolBar::mouseMoveEvent(QMouseEvent* event) {
    CToolButton* button = Button(pressed_);
    if (button == nullptr || (button->Kind() == kButtonControl && CurrentLayout() == 0))
        return;
    // Dragging off the button lets it rise and dragging back pushes it in again. pressed_ does not
    // change, so release can decide by the pointer's place.
    const bool over = CurrentRect(pressed_).contains(event->position().toPoint());
    const uint8_t state = over ? (button->state | kButtonPressed) : (button->state & ~kButtonPressed);
    if (state != button->state) {
        button->state = state;
        update(CurrentRect(pressed_));
    }
}

void CVORNToolBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        OnRightClick(event->position().toPoint());
        return;
    }
    CToolButton* button = Button(pressed_);
    if (button == nullptr || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    KillTimer(kFlyOutTimer);
    const int index = pressed_;
    uint8_t state = button->state & static_cast<uint8_t>(~kButtonPressed);
    unsigned command = 0;
    const bool controlInRow = button->Kind() == kButtonControl && CurrentLayout() == 0;
    // Letting go outside the button cancels the press: command stays 0 and no toggle happens.
    if (!controlInRow && CurrentRect(index).contains(event->position().toPoint()) && !(state & kButtonDisabled)) {
        command = static_cast<unsigned>(button->command);
        if (button->type & kButtonToggle) {
            // An indeterminate button loses that mark first; with the checked bit clear, the flip
            // then makes it checked.
            state &= static_cast<uint8_t>(~kButtonIndeterminate);
            state ^= kButtonChecked;
        }
    }
    if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(owner_)))
        frame->OnMenuSelect(0);
    // The press is undone before the command is sent, since the command may run for long, open
    // windows or ask for updates, and UpdateCmdUI passes over pressed buttons.
    pressed_ = previousPressed_ = -1;
    button->state &= static_cast<uint8_t>(~kButtonPressed);
    if (command != 0)
        SendCommand(command);
    // Goes by index and not by the pointer from above: the command may have changed the buttons,
    // and an index out of range is simply ignored.
    SetButtonState(index, state, true);
    update(CurrentRect(index));
}

// ---- tips and the right button ----

void CVORNToolBar::SetTipsEnabled(std::function<bool()> enabled) {
    TipsEnabled() = std::move(enabled);
}

std::string CVORNToolBar::TipText(QPoint point) const {
    // Tips need the style bit 0x0010 and, when a function was set, its consent at this moment.
    if (!(style_ & 0x0010) || (TipsEnabled() && !TipsEnabled()()))
        return {};
    const CToolButton* button = Button(HitTest(point));
    return button != nullptr ? TipOfCommand(static_cast<unsigned>(button->command)) : std::string();
}

std::string CVORNToolBar::TipOfCommand(unsigned command) const {
    if (!(style_ & 0x0010) || (TipsEnabled() && !TipsEnabled()()))
        return {};
    // The string holds the status prompt, then the tip after a line break: "Opens a drawing\nOpen"
    // gives "Open". Without a break the whole string serves as the tip. Either is cut to 80
    // characters.
    const std::string text = ui::LoadResString(command);
    const size_t brk = text.find('\n');
    if (brk == std::string::npos)
        return text.substr(0, 80);
    const size_t end = text.find('\n', brk + 1);
    return text.substr(brk + 1, end == std::string::npos ? std::string::npos : end - brk - 1).substr(0, 80);
}

bool CVORNToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = TipText(help->pos());
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ui::ToQString(tip), this, CurrentRect(HitTest(help->pos())));
        // Counts as handled even without a tip, so the base class does not add one of its own.
        return true;
    }
    return QWidget::event(event);
}

void CVORNToolBar::OnRightClick(QPoint point) {
    const CToolButton* button = Button(HitTest(point));
    if (button == nullptr)
        return;
    const auto command = static_cast<unsigned>(button->command);
    // An installed handler comes first and ends the matter by answering true; the built-in cases
    // below are for what it leaves.
    if (rightClick_ && rightClick_(command))
        return;
    constexpr unsigned kGridSnap = 36007, kGridSetup = 39240, kPenColors = 39238, kLayers = 39246;
    // The right button on 36007 opens another command, 39240, while 39238 and 39246 send
    // themselves as on a left click. Other buttons do nothing.
    if (command == kGridSnap)
        SendCommand(kGridSetup);
    else if (command == kPenColors || command == kLayers)
        SendCommand(command);
}

// ---- painting ----

ButtonColours ButtonColours::Of(const QWidget* widget) {
    const QPalette& colours = widget != nullptr ? widget->palette() : QPalette();
    const auto ref = [](const QColor& c) {
        return platform::Rgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
    };
    return {ref(colours.color(QPalette::Button)), ref(colours.color(QPalette::Dark)),
            ref(colours.color(QPalette::Light)), ref(colours.color(QPalette::Shadow)),
            ref(colours.color(QPalette::ButtonText))};
}

namespace {

void FillSolid(platform::DeviceContext& dc, int left, int top, int right, int bottom, platform::ColorRef colour) {
    // On a very small button the edge strips below can shrink to nothing or turn inside out; such
    // a rectangle is skipped.
    if (right <= left || bottom <= top)
        return;
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    dc.FillRect({left, top, right, bottom}, brush.get());
}

// The 8 x 8 dither of white and the highlight colour that a checked button's face shows.
void FillDither(platform::DeviceContext& dc, const platform::Rect& rect, platform::ColorRef highlight) {
    uint8_t rows[16] = {};
    // Rows of a monochrome bitmap take whole 16-bit words, so row y starts at byte 2 * y and the
    // second byte is unused. 0xAA and 0x55 are opposite patterns, which gives a chequerboard.
    for (int y = 0; y < 8; ++y)
        rows[2 * y] = y % 2 == 0 ? 0xAA : 0x55; // 1 = white
    const platform::BitmapPtr pattern = platform::CreateMonochromeBitmap(8, 8, rows, sizeof rows);
    if (pattern == nullptr)
        return;
    const platform::BrushPtr brush = platform::CreatePatternBrush(pattern);
    // A monochrome pattern is painted with the text colour for its 0 bits and the background
    // colour for its 1 bits. Both are put back afterwards because the other buttons are drawn with
    // the same context.
    const platform::ColorRef text = dc.SetTextColor(highlight);
    const platform::ColorRef back = dc.SetBkColor(platform::Rgb(255, 255, 255));
    dc.FillRect(rect, brush.get());
    dc.SetTextColor(text);
    dc.SetBkColor(back);
}

} // namespace

void CVORNToolBar::DrawButtonFrame(platform::DeviceContext& dc, const platform::Rect& outer, uint8_t state,
                                   const ButtonColours& colours) {
    if (outer.IsEmpty())
        return;
    // The outline the neighbouring buttons share (they overlap by a pixel).
    const platform::BrushPtr frame = platform::CreateSolidBrush(colours.frame);
    dc.FrameRect(outer, frame.get());
    const platform::Rect r{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    if (r.IsEmpty())
        return;
    // Pressed goes before checked: a checked button that is held down looks pressed.
    if (state & kButtonPressed) {
        FillSolid(dc, r.left, r.top, r.right, r.bottom, colours.face);
        FillSolid(dc, r.left, r.top, r.right, r.top + 2, colours.shadow);
        FillSolid(dc, r.left, r.top, r.left + 2, r.bottom, colours.shadow);
    } else if (state & kButtonChecked) {
        // Checked has a shadow one pixel wide where pressed has two, so the two states can be told
        // apart.
        FillDither(dc, r, colours.highlight);
        FillSolid(dc, r.left, r.top, r.right, r.top + 1, colours.shadow);
        FillSolid(dc, r.left, r.top, r.left + 1, r.bottom, colours.shadow);
    } else {
        FillSolid(dc, r.left, r.top, r.right, r.bottom, colours.face);
        // The raised edge: highlight at the top and left, shadow at the bottom and right, and an
        // inner edge of face and shadow.
        FillSolid(dc, r.left, r.top, r.right - 1, r.top + 1, colours.highlight);
        FillSolid(dc, r.left, r.top, r.left + 1, r.bottom - 1, colours.highlight);
        // Drawn after the highlight, which stops one pixel short, so the corners at the lower left
        // and upper right belong to the shadow. The inner pair below makes this edge two pixels
        // wide.
        FillSolid(dc, r.left, r.bottom - 1, r.right, r.bottom, colours.shadow);
        FillSolid(dc, r.right - 1, r.top, r.right, r.bottom, colours.shadow);
        FillSolid(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, colours.shadow);
        FillSolid(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, colours.shadow);
    }
}

QPoint CVORNToolBar::PictureOrigin(const QRect& r, QSize picture, uint8_t state) {
    // The picture moves with the face: 2 pixels down and right when pressed, 1 when checked. A 16
    // x 15 picture in a 22 x 21 button lies at (22 - 16 - 1) / 2 = 2 and (21 - 15) / 2 = 3, or at
    // 4 and 5 when pressed.
    const int shift = (state & kButtonPressed) ? 2 : (state & kButtonChecked) ? 1 : 0;
    return {r.left() + (r.width() - picture.width() - 1) / 2 + shift,
            r.top() + (r.height() - picture.height()) / 2 + shift};
}

void CVORNToolBar::DrawButton(platform::DeviceContext& dc, const CToolButton& button, const QRect& r,
                              const ButtonColours& colours) const {
    const bool pressed = button.state & kButtonPressed;
    // Only pressed or checked reaches the frame and the picture's place, so a disabled button gets
    // the same frame as an enabled one.
    const uint8_t look = pressed ? kButtonPressed : (button.state & kButtonChecked);
    // platform::Rect ends one pixel after the last, QRect on it, hence the added 1.
    DrawButtonFrame(dc, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, look, colours);
    if (button.Kind() != kButtonText) {
        const QPoint at = PictureOrigin(r, PictureSize(), look);
        CToolBarImages::Draw(dc, button.image, at.x(), at.y());
    }
    if ((button.type & kButtonFlyOut) && !pressed) {
        // Loaded at the first use and then shared by the bars. A pressed button does not show it.
        static QImage mark;
        if (mark.isNull())
            mark = kdw::LoadIconResource(kdw::kIdiFlyOutMark);
        ui::DrawIconImage(dc, r.right() + 1 - 8, r.bottom() + 1 - 6, mark);
    }
}

void CVORNToolBar::ResetImages() {
    CToolBarImages::FreeAll();
    update();
}

void CVORNToolBar::paintEvent(QPaintEvent* event) {
    const ButtonColours colours = ButtonColours::Of(this);
    // The strips are shared by the bars, so the face colour is set from this bar's palette before
    // any picture is drawn.
    CToolBarImages::SetFaceColour(qRgb(platform::RedOf(colours.face), platform::GreenOf(colours.face),
                                       platform::BlueOf(colours.face)));
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    std::vector<int> texts;
    {
        // The block ends this context before the painter below reads the image. Text buttons are
        // only noted here; their names are drawn by the painter on top.
        platform::RasterContext dc(image);
        for (int i = 0; i < ButtonCount(); ++i) {
            const CToolButton& button = *buttons_[static_cast<size_t>(i)];
            // In a row or floating, the control itself fills its place; in a column it is hidden
            // and the button is painted.
            if (button.IsSeparator() || (button.Kind() == kButtonControl && CurrentLayout() != 1))
                continue;
            const QRect r = CurrentRect(i);
            if (!event->rect().intersects(r))
                continue;
            DrawButton(dc, button, r, colours);
            if (button.Kind() == kButtonText)
                texts.push_back(i);
        }
    }
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image, event->rect());
    painter.setPen(palette().buttonText().color());
    painter.setFont(ButtonTextFont());
    for (int i : texts) {
        const CToolButton& button = *buttons_[static_cast<size_t>(i)];
        // The text moves by one pixel for pressed and checked alike. The clip keeps a long name
        // out of the neighbouring buttons.
        const int shift = button.state & (kButtonPressed | kButtonChecked) ? 1 : 0;
        const QRect r = CurrentRect(i).adjusted(0, -1, 0, 1);
        painter.setClipRect(r);
        painter.drawText(r.translated(shift, shift), Qt::AlignCenter, QString::fromUtf8(button.name.c_str()));
    }
}

void MarkFlyOutBars(const std::vector<CVORNToolBar*>& bars) {
    for (CVORNToolBar* bar : bars) {
        // Buttons that open nothing give null here. The fly-out bars must already be reachable by
        // FlyOutBar, or they stay unmarked.
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (CVORNToolBar* opened = bar->FlyOutBar(*bar->Button(i)))
                opened->MarkAsFlyOutBar();
    }
}
