#include "Shell/ToolBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "platform/CmdTarget.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/View.h"
#include "kdprop/ComboControl.h"
#include "Shell/KD25App.h"

namespace {

constexpr int kLastImage = 160;
constexpr int kIdFontSizeControl = 32001;
constexpr unsigned kIdCancelCommand = 38075;

CVORNToolBar::FlyOutMenuRunner& MenuRunner() {
    static CVORNToolBar::FlyOutMenuRunner runner;
    return runner;
}

QFont ButtonTextFont() {
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setBold(true);
    return font;
}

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
    if (IsSeparator())
        return {CVORNToolBar::kSeparatorWidth, CVORNToolBar::kSeparatorWidth};
    return bar.ButtonSize();
}

void CToolButton::SetRects(const QRect& h, const QRect& v, const QRect* f) {
    horizontal = h;
    vertical = v;
    if (f != nullptr)
        floating = *f;
}

QSize CTextToolButton::Measure(const CVORNToolBar& bar, bool vertical) const {
    const QFontMetrics metrics(ButtonTextFont());
    const QString text = QString::fromUtf8(name.c_str());
    if (vertical)
        return {bar.ButtonSize().width(), 2 * metrics.height() + metrics.horizontalAdvance(text)};
    return {2 * metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.horizontalAdvance(text), bar.ButtonSize().height()};
}

QSize CControlToolButton::Measure(const CVORNToolBar& bar, bool vertical) const {
    if (vertical)
        return bar.ButtonSize();
    return {control != nullptr ? control->width() : controlWidth, bar.ButtonSize().height()};
}

void CControlToolButton::SetRects(const QRect& h, const QRect& v, const QRect* f) {
    CToolButton::SetRects(h, v, f);
}

bool CControlToolButton::CreateControl(CVORNToolBar& bar) {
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

CVORNToolBar::~CVORNToolBar() = default;

bool CVORNToolBar::Create(QWidget* parent, uint32_t style, unsigned id) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    style_ = style;
    ui::SetControlId(this, static_cast<int>(id));
    return true;
}

void CVORNToolBar::GetButtonSizes(bool large, QSize* button, QSize* picture) {
    *picture = large ? QSize(24, 23) : QSize(16, 15);
    *button = *picture + QSize(6, 6);
}

bool CVORNToolBar::SetButton(const kdw::ToolButtonRecord& record, int index) {
    if (index < 0 || index > static_cast<int>(buttons_.size()))
        return false;
    std::unique_ptr<CToolButton> button;
    const int kind = record.type & kButtonKindMask;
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
    int image = record.image;
    if (image == 0 && !button->name.empty())
        image = kdw::FindImageName(button->name);
    // A picture button shows strip pictures 1-160 only.
    if (kind != kButtonControl && (image < 1 || image > kLastImage))
        image = 0;
    button->image = image;
    if (index == static_cast<int>(buttons_.size()))
        buttons_.push_back(std::move(button));
    else
        buttons_[static_cast<size_t>(index)] = std::move(button);
    layoutDirty_ = true;
    return true;
}

bool CVORNToolBar::SetButtons(std::span<const kdw::ToolButtonRecord> records) {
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
    if (radioGroup && (button->type & kButtonRadio) && (state & kButtonChecked)) {
        for (auto& other : buttons_) {
            if (other.get() != button && (other->type & kButtonRadio) && (other->state & kButtonChecked)) {
                other->state &= static_cast<uint8_t>(~kButtonChecked);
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
    layoutDirty_ = true;
    LayOutButtons();
    update();
}

int CVORNToolBar::CalcBarThickness(bool horizontal) const {
    return horizontal ? kTopBorder + buttonHeight_ + kBottomBorder : kLeftBorder + buttonWidth_ + kRightBorder;
}

void CVORNToolBar::LayOutButtons() {
    if (inLayout_)
        return;
    inLayout_ = true;
    for (auto& button : buttons_)
        if (auto* control = dynamic_cast<CControlToolButton*>(button.get()); control != nullptr && !control->IsSeparator())
            control->CreateControl(*this);
    int x = kLeftBorder, y = kTopBorder;
    const CToolButton* previousH = nullptr;
    for (auto& button : buttons_) {
        const QSize h = button->Measure(*this, false);
        const QSize v = button->Measure(*this, true);
        if (previousH != nullptr && !button->IsSeparator() && !previousH->IsSeparator())
            x -= overlap_, y -= overlap_;
        const QRect horizontal(x, kTopBorder, h.width(), button->IsSeparator() ? buttonHeight_ : h.height());
        const QRect vertical(kLeftBorder, y, button->IsSeparator() ? buttonWidth_ : v.width(), v.height());
        button->SetRects(horizontal, vertical, nullptr);
        x = horizontal.right() + 1;
        y = vertical.bottom() + 1;
        previousH = button.get();
    }
    // Floating, the bar starts as one row; later it keeps the width it was given.
    if (floatingWidth_ == 0 || GetSizeRect(floatingWidth_, true, nullptr) == 0) {
        for (auto& button : buttons_)
            button->floating = button->horizontal;
    }
    layoutDirty_ = false;
    inLayout_ = false;
    PlaceControls();
}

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
            runWidth -= overlap_ * (buttonsInRun - 1);
            if (runWidth > available)
                return 0;
            if (rowWidth < 0) {
                rowWidth = runWidth;
                skipSeparators = true;
            } else if (rowWidth + (skipSeparators ? 0 : separatorWidth) + runWidth - overlap_ <= available) {
                rowWidth += separatorWidth + runWidth - overlap_;
                skipSeparators = false;
            } else {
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
    if (apply && width != kNoNewWidth)
        floatingWidth_ = width;
    if (apply)
        PlaceControls();
    if (rect != nullptr)
        *rect = QRect(0, 0, united.right() + 1 + kRightBorder, united.bottom() + 1 + kBottomBorder);
    return 1;
}

QSize CVORNToolBar::CalcLayoutSize(int layout) const {
    QRect united;
    for (const auto& button : buttons_) {
        if (button->IsSeparator())
            continue;
        united = united.united(layout == 0 ? button->horizontal : layout == 1 ? button->vertical : button->floating);
    }
    if (united.isNull())
        return {kLeftBorder + kRightBorder, kTopBorder + kBottomBorder};
    return {united.right() + 1 + kRightBorder, united.bottom() + 1 + kBottomBorder};
}

int CVORNToolBar::CurrentLayout() const {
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
    style_ = (style_ & ~0xF001u) | (alignment & 0xF001u);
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
        control->control->setVisible(CurrentLayout() != 1);
        control->control->move(rect.left(), rect.top() + (rect.height() - control->control->height()) / 2);
    }
}

int CVORNToolBar::HitTest(QPoint point) const {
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
    QWidget* target = owner_ != nullptr ? owner_ : window();
    if (ui::Wnd* wnd = ui::Wnd::FromWidget(target))
        wnd->SendMessage(ui::kWmCommand, command, 0);
}

CVORNToolBar* CVORNToolBar::FlyOutBar(const CToolButton& button) const {
    if (!(button.type & kButtonFlyOut))
        return nullptr;
    const unsigned id = 59424u + static_cast<unsigned>(button.value);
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
    button->image = chosen.image;
    button->command = chosen.command;
    button->name = chosen.name;
    update(CurrentRect(index));
}

namespace {

void UpdateButton(ui::CmdTarget* target, CToolButton& button) {
    ButtonCmdUI cmdUi(static_cast<unsigned>(button.command));
    const bool handled = target->OnCmdMsg(cmdUi.Id(), ui::kCnUpdateCommandUI, &cmdUi) || cmdUi.Handled();
    bool enabled = cmdUi.IsEnabled();
    if (!handled)
        enabled = target->OnCmdMsg(cmdUi.Id(), ui::kCnCommandProbe, nullptr);
    if (enabled || (button.type & kButtonFlyOut))
        button.state &= static_cast<uint8_t>(~kButtonDisabled);
    else
        button.state |= kButtonDisabled;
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
        if (button.IsSeparator() || (button.state & kButtonPressed))
            continue;
        const uint8_t before = button.state;
        UpdateButton(target, button);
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
    auto* control = reinterpret_cast<QWidget*>(lparam);
    const unsigned code = ui::HighWord(wparam);
    const bool ours = control != nullptr && control->parentWidget() == this;
    CKD25App* app = KdwApp();
    if (ours && code == ui::kCbnCloseUp) {
        focusReturn_ = control;
    } else if (ours && code == ui::kCbnSelEndCancel) {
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
    RefreshControls();
}

void CVORNToolBar::SetFlyOutMenuRunner(FlyOutMenuRunner runner) {
    MenuRunner() = std::move(runner);
}

void CVORNToolBar::OnTimer(unsigned id) {
    if (id != kFlyOutTimer)
        return;
    KillTimer(kFlyOutTimer);
    OpenFlyOut();
}

void CVORNToolBar::OpenFlyOut() {
    CToolButton* button = Button(pressed_);
    CVORNToolBar* bar = button != nullptr ? FlyOutBar(*button) : nullptr;
    if (bar == nullptr)
        return;
    std::vector<unsigned> ids;
    for (int j = 0; j < bar->ButtonCount(); ++j) {
        const CToolButton& other = *bar->Button(j);
        if (!other.IsSeparator() && other.Kind() == 0)
            ids.push_back(static_cast<unsigned>(other.command));
    }
    const QPoint at = mapToGlobal(CurrentRect(pressed_).bottomLeft() + QPoint(0, 1));
    unsigned chosen = 0;
    if (MenuRunner()) {
        chosen = MenuRunner()(ids, at);
    } else {
        QMenu menu(this);
        for (unsigned id : ids)
            menu.addAction(QString::number(id))->setData(id);
        if (QAction* action = menu.exec(at))
            chosen = action->data().toUInt();
    }
    const int index = pressed_;
    button->state &= static_cast<uint8_t>(~kButtonPressed);
    pressed_ = previousPressed_ = -1;
    update(CurrentRect(index));
    if (chosen == 0)
        return;
    const int chosenIndex = bar->CommandToIndex(static_cast<int>(chosen));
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
    KillTimer(kFlyOutTimer);
    const int index = HitTest(event->position().toPoint());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    CToolButton& button = *Button(index);
    if (button.state & kButtonDisabled) {
        pressed_ = -1;
        return;
    }
    pressed_ = index;
    if (!(button.Kind() == kButtonControl && CurrentLayout() == 0)) {
        button.state |= kButtonPressed;
        repaint(CurrentRect(index));
    }
    if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(owner_)))
        frame->OnMenuSelect(static_cast<unsigned>(button.command));
    if (index != previousPressed_)
        SetTimer(kFlyOutTimer, kFlyOutDelay);
    previousPressed_ = index;
}

void CVORNToolBar::mouseMoveEvent(QMouseEvent* event) {
    CToolButton* button = Button(pressed_);
    if (button == nullptr || (button->Kind() == kButtonControl && CurrentLayout() == 0))
        return;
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
    if (!controlInRow && CurrentRect(index).contains(event->position().toPoint()) && !(state & kButtonDisabled)) {
        command = static_cast<unsigned>(button->command);
        if (button->type & kButtonToggle) {
            state &= static_cast<uint8_t>(~kButtonIndeterminate);
            state ^= kButtonChecked;
        }
    }
    if (auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Wnd::FromWidget(owner_)))
        frame->OnMenuSelect(0);
    pressed_ = previousPressed_ = -1;
    button->state &= static_cast<uint8_t>(~kButtonPressed);
    if (command != 0)
        SendCommand(command);
    SetButtonState(index, state, true);
    update(CurrentRect(index));
}

// ---- tips and the right button ----

void CVORNToolBar::SetTipsEnabled(std::function<bool()> enabled) {
    TipsEnabled() = std::move(enabled);
}

std::string CVORNToolBar::TipText(QPoint point) const {
    if (!(style_ & 0x0010) || (TipsEnabled() && !TipsEnabled()()))
        return {};
    const CToolButton* button = Button(HitTest(point));
    if (button == nullptr)
        return {};
    const std::string text = ui::LoadResString(static_cast<unsigned>(button->command));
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
        return true;
    }
    return QWidget::event(event);
}

void CVORNToolBar::OnRightClick(QPoint point) {
    const CToolButton* button = Button(HitTest(point));
    if (button == nullptr)
        return;
    const auto command = static_cast<unsigned>(button->command);
    if (rightClick_ && rightClick_(command))
        return;
    constexpr unsigned kGridSnap = 36007, kGridSetup = 39240, kPenColors = 39238, kLayers = 39246;
    if (command == kGridSnap)
        SendCommand(kGridSetup);
    else if (command == kPenColors || command == kLayers)
        SendCommand(command);
}

// ---- painting ----

void CVORNToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.button());
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(std::max(7, pictureHeight_ / 2));
    for (int i = 0; i < ButtonCount(); ++i) {
        const CToolButton& button = *buttons_[static_cast<size_t>(i)];
        if (button.IsSeparator())
            continue;
        if (button.Kind() == kButtonControl && CurrentLayout() != 1)
            continue;
        const QRect r = CurrentRect(i);
        const bool pressed = button.state & kButtonPressed;
        const bool checked = (button.state & kButtonChecked) && !pressed;
        painter.fillRect(r, checked ? colours.light() : colours.button());
        painter.setPen(pressed || checked ? colours.shadow().color() : colours.light().color());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(pressed || checked ? colours.light().color() : colours.shadow().color());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        const int shift = pressed ? 2 : checked ? 1 : 0;
        const QRect picture(r.left() + (r.width() - pictureWidth_ - 1) / 2 + shift,
                            r.top() + (r.height() - pictureHeight_) / 2 + shift, pictureWidth_, pictureHeight_);
        painter.setPen(colours.buttonText().color());
        if (button.Kind() == kButtonText) {
            painter.setFont(ButtonTextFont());
            painter.drawText(r.translated(shift ? 1 : 0, shift ? 1 : 0), Qt::AlignCenter,
                             QString::fromUtf8(button.name.c_str()));
        } else if (button.image != 0) {
            painter.setFont(small);
            painter.drawText(picture, Qt::AlignCenter, QString::fromUtf8(kdw::ImageName(button.image).substr(0, 2).c_str()));
        }
        if ((button.type & kButtonFlyOut) && !pressed)
            painter.fillRect(QRect(r.right() - 8, r.bottom() - 6, 4, 3), colours.buttonText());
    }
}

void MarkFlyOutBars(const std::vector<CVORNToolBar*>& bars) {
    for (CVORNToolBar* bar : bars) {
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (CVORNToolBar* opened = bar->FlyOutBar(*bar->Button(i)))
                opened->MarkAsFlyOutBar();
    }
}
