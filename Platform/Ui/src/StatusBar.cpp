/*
 * Draws a status bar made of panes, and a progress bar that also answers window messages. panes_
 * holds what a pane is and rects_ where it lies; Layout rebuilds rects_ from panes_, so a change
 * of the panes, their widths or the bar's size must be followed by it before painting. UpdatePanes
 * asks the frame about the panes with an id, and the answers come back through PaneCmdUI as styles
 * and text. Painting and tips read the two lists by the same index.
 */
#include "platform/StatusBar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "platform/FrameWnd.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace ui {

namespace {

constexpr int kBorder = 1;   // the sunken edge of a pane
constexpr int kPad = 2;      // between the edge and the text
constexpr int kGap = 2;      // between two panes
constexpr int kMargin = 2;   // before the first pane
constexpr int kGripWidth = 16;

// The update of a pane: its text and whether it is enabled.
class PaneCmdUI : public CmdUI {
public:
    PaneCmdUI(unsigned id, StatusBar& bar, int index) : CmdUI(id), bar_(bar), index_(index) {}
    void Enable(bool on) override {
        CmdUI::Enable(on);
        const unsigned style = bar_.GetPaneStyle(index_);
        const unsigned wanted = on ? (style & ~kSbpsDisabled) : (style | kSbpsDisabled);
        if (wanted != style)
            bar_.SetPaneStyle(index_, wanted);
    }
    void SetCheck(int check) override {
        CmdUI::SetCheck(check);
        const unsigned style = bar_.GetPaneStyle(index_);
        // A check is shown by the popout style, which paintEvent draws as a raised edge.
        const unsigned wanted = check != 0 ? (style | kSbpsPopout) : (style & ~kSbpsPopout);
        if (wanted != style)
            bar_.SetPaneStyle(index_, wanted);
    }
    void SetText(const std::string& text) override {
        CmdUI::SetText(text);
        // Passing false queues the repaint instead of forcing it, so several panes can be painted
        // together.
        bar_.SetPaneText(index_, text, false);
    }

private:
    StatusBar& bar_;
    int index_;
};

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), Wnd(this) {
    SetDlgCtrlID(kIdStatusBar);
    setSizeGripEnabled(true);
}

StatusBar::~StatusBar() = default;

// An id of 0 makes a borderless stretching pane; other ids load a string whose width sets the
// pane's width. A string that fails to load makes the result false, but its pane is still added,
// so indexes keep matching the ids.
bool StatusBar::SetIndicators(const std::vector<unsigned>& ids) {
    std::vector<StatusPane> panes;
    bool ok = true;
    for (const unsigned id : ids) {
        StatusPane pane;
        pane.id = id;
        if (id == 0) {
            pane.style = kSbpsNoBorders | kSbpsStretch;
        } else {
            std::string text;
            if (!LoadResString(id, text))
                ok = false;
            pane.width = TextWidth(text);
        }
        panes.push_back(std::move(pane));
    }
    panes_ = std::move(panes);
    Layout();
    update();
    return ok;
}

int StatusBar::CommandToIndex(unsigned id) const {
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// 0 is returned for a bad index too, the same as for a pane without an id.
unsigned StatusBar::GetItemID(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].id : 0;
}

QRect StatusBar::GetItemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(rects_.size()))
        return {};
    return rects_[static_cast<std::size_t>(index)];
}

bool StatusBar::GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const {
    if (index < 0 || index >= PaneCount())
        return false;
    const StatusPane& pane = panes_[static_cast<std::size_t>(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
    return true;
}

void StatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
    if (index < 0 || index >= PaneCount())
        return;
    StatusPane& pane = panes_[static_cast<std::size_t>(index)];
    pane.id = id;
    pane.style = style;
    pane.width = std::max(width, 0);
    Layout();
    update();
}

unsigned StatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].style : 0;
}

void StatusBar::SetPaneStyle(int index, unsigned style) {
    if (index < 0 || index >= PaneCount())
        return;
    StatusPane& pane = panes_[static_cast<std::size_t>(index)];
    if (pane.style == style)
        return;
    // The XOR gives the changed bits; only border and stretch affect the geometry, so other
    // changes just repaint the pane.
    const bool relayout = ((pane.style ^ style) & (kSbpsNoBorders | kSbpsStretch)) != 0;
    pane.style = style;
    if (relayout)
        Layout();
    update(GetItemRect(index));
}

std::string StatusBar::GetPaneText(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].text : std::string();
}

bool StatusBar::SetPaneText(int index, const std::string& text, bool now) {
    if (index < 0 || index >= PaneCount())
        return false;
    StatusPane& pane = panes_[static_cast<std::size_t>(index)];
    if (pane.text != text) {
        pane.text = text;
        update(GetItemRect(index));
    }
    if (now)
        repaint(GetItemRect(index));
    return true;
}

int StatusBar::TextWidth(const std::string& text) const {
    return fontMetrics().horizontalAdvance(ToQString(text));
}

void StatusBar::UpdatePanes(FrameWnd& frame) {
    for (int i = 0; i < PaneCount(); ++i) {
        const unsigned id = panes_[static_cast<std::size_t>(i)].id;
        if (id == 0)
            continue;
        PaneCmdUI ui(id, *this, i);
        ui.SetControl(nullptr);
        frame.OnCmdMsg(id, kCnUpdateCommandUI, &ui);
    }
}

void StatusBar::RepaintNow() {
    repaint();
}

QSize StatusBar::sizeHint() const {
    const int height = fontMetrics().height() + 2 * (kBorder + kPad) + TopInset() + BottomInset();
    return {200, height};
}

QSize StatusBar::minimumSizeHint() const {
    return sizeHint();
}

void StatusBar::Layout() {
    // rects_ is resized along with panes_, as paintEvent and TipText index both with one counter.
    rects_.assign(panes_.size(), QRect());
    const int top = TopInset();
    const int height = std::max(0, this->height() - TopInset() - BottomInset());
    const int right = width() - (isSizeGripEnabled() ? kGripWidth : kMargin);
    auto boxWidth = [](const StatusPane& pane) {
        const int inset = (pane.style & kSbpsNoBorders) ? kPad : kBorder + kPad;
        return pane.width + 2 * inset;
    };
    int fixed = kMargin;
    int stretched = 0;
    for (const StatusPane& pane : panes_) {
        fixed += boxWidth(pane) + kGap;
        if (pane.style & kSbpsStretch)
            ++stretched;
    }
    // The space left for stretching panes; kGap is added back for the gap counted after the last
    // pane. With width 400 and a size grip, right is 384; a borderless stretching pane of width 0
    // and a bordered one of 30 give fixed = 2 + 6 + 38 = 46 and extra = 340. The second pane then
    // ends at 384.
    int extra = std::max(0, right - fixed + kGap);
    int x = kMargin;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        int w = boxWidth(panes_[i]);
        if ((panes_[i].style & kSbpsStretch) && stretched > 0) {
            // Dividing what is left by the panes still to come hands out the rounding rest too:
            // 101 over two panes gives 50 and 51.
            const int share = extra / stretched;
            w += share;
            extra -= share;
            --stretched;
        }
        rects_[i] = QRect(x, top, w, height);
        x += w + kGap;
    }
    OnLayoutPanes();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.window());
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const StatusPane& pane = panes_[i];
        const QRect box = rects_[i];
        if (box.isEmpty())
            continue;
        if ((pane.style & kSbpsNoBorders) == 0) {
            // Swapping the two colours turns the sunken edge into a raised one.
            const bool popout = (pane.style & kSbpsPopout) != 0;
            painter.setPen(popout ? pal.light().color() : pal.mid().color());
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.setPen(popout ? pal.mid().color() : pal.light().color());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomRight());
        }
        // A disabled pane keeps its edge and its stored text; the text is just not drawn.
        if ((pane.style & kSbpsDisabled) || pane.text.empty())
            continue;
        const int inset = (pane.style & kSbpsNoBorders) ? kPad : kBorder + kPad;
        const QRect textRect = box.adjusted(inset, kBorder, -inset, -kBorder);
        painter.setPen(pal.windowText().color());
        // Keeps a text longer than its pane from running into the next one; TipText offers the
        // full text instead.
        painter.setClipRect(textRect);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQString(pane.text));
        painter.setClipping(false);
    }
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The stretching panes and the height depend on the new size.
    Layout();
}

void StatusBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        GuardedCall("status bar", [&] { OnLButtonDown(event->position().toPoint()); });
    QStatusBar::mousePressEvent(event);
}

void StatusBar::OnLButtonDown(QPoint) {}

// Returns the pane's text if it is too wide to show: a bordered pane 36 wide has 36 - 2 * 3 = 30
// for text, so a text 45 wide gets a tip and one of 30 does not. A point outside the panes gives
// an empty string.
std::string StatusBar::TipText(QPoint point) const {
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (!rects_[i].contains(point))
            continue;
        const StatusPane& pane = panes_[i];
        const int inset = (pane.style & kSbpsNoBorders) ? kPad : kBorder + kPad;
        if (TextWidth(pane.text) > rects_[i].width() - 2 * inset)
            return pane.text;
        return {};
    }
    return {};
}

bool StatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text;
        GuardedCall("status bar tip", [&] { text = TipText(help->pos()); });
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ToQString(text), this);
        // Reported as handled even without a text, so the base class does not show a tip of its
        // own.
        return true;
    }
    return QStatusBar::event(event);
}

// ---- the progress control ----

ProgressCtrl::ProgressCtrl(QWidget* parent) : QProgressBar(parent), Wnd(this) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

int ProgressCtrl::SetPos(int position) {
    const int previous = value();
    // QProgressBar ignores a value outside its range, so it is clamped to reach the nearer end
    // instead.
    setValue(std::clamp(position, minimum(), maximum()));
    return previous;
}

void ProgressCtrl::SetRange(int low, int high) {
    // A high end below the low one collapses the range to low.
    setRange(low, std::max(low, high));
}

intptr_t ProgressCtrl::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kPbmSetPos:
        return SetPos(static_cast<int>(wparam));
    case kPbmSetRange: {
        // Packs the old range with the low end in the lower 16 bits: 0 to 100 gives 0x640000.
        const intptr_t previous = (minimum() & 0xFFFF) | ((maximum() & 0xFFFF) << 16);
        // The casts to int16_t keep the sign, so 0xFFFF is read as -1.
        SetRange(static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF));
        return previous;
    }
    default:
        return Wnd::WindowProc(message, wparam, lparam);
    }
}

} // namespace ui
