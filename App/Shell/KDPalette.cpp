/*
 * Runs a frameless floating tool window that draws and hit-tests its own caption, border and close
 * box. Mouse events are turned into hit codes, and box clicks, menu choices and Alt+Space become
 * messages that end in OnSysCommand or OnClose. Create has to run first, as it sets the styles
 * that the geometry functions read. Closing goes through setVisible, whose override passes real
 * changes to OnShowWindow, where the system variable is written. The palettes share the
 * closedByUser flag, the menu runner and one stacking list, which the window search at the end
 * walks from the top.
 */
#include "Shell/KDPalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

#include "Shell/KD25App.h"
#include "platform/UiIds.h"
#include "platform/UiText.h"

namespace {

constexpr int kCaptionHeight = 14;
// Both the width left around the client area and the zone in which BorderEdges finds an edge, so
// the sizing zone matches the visible border.
constexpr int kSizingBorder = 3;
constexpr int kThinBorder = 1;
constexpr int kMinimumSize = 60;

// One flag for all palettes: OnClose sets it, and OnShowWindow of a palette with a show variable
// uses it up.
bool closedByUser = false;
CKDPalette::MenuRunner menuRunner;

// A screen point as a message carries it: y in the high word, x in the low word.
intptr_t PointParam(QPoint point) {
    // The masks keep a negative coordinate inside its own word: x = -5, y = 100 gives 0x0064FFFB.
    // Unmasked, the sign bits of x would overwrite y.
    return static_cast<intptr_t>((static_cast<uint32_t>(point.y() & 0xFFFF) << 16) | (point.x() & 0xFFFF));
}

// Bottom-most first and not owning: Create and RaiseInStack add a palette, and its destructor
// takes it out so that no dead pointer stays.
std::vector<CKDPalette*>& Stack() {
    static std::vector<CKDPalette*> palettes;
    return palettes;
}

// The system's standard items of a window menu.
std::vector<CKDPalette::SystemMenuItem> StandardSystemMenu() {
    return {{kScRestore, "&Restore"},    {kScMove, "&Move"},         {kScSize, "&Size"},
            {kScMinimize, "Mi&nimize"},  {kScMaximize, "Ma&ximize"}, {0, ""},
            {kScClose, "&Close\tAlt+F4"}};
}

unsigned RunMenu(QWidget* owner, const std::vector<CKDPalette::MenuEntry>& entries, QPoint at) {
    if (menuRunner)
        return menuRunner(entries, at);
    QMenu menu(owner);
    for (const CKDPalette::MenuEntry& entry : entries) {
        if (entry.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ui::ToQString(entry.text));
        action->setData(entry.id);
        action->setEnabled(entry.enabled);
    }
    QAction* chosen = menu.exec(at);
    // exec returns null when the menu is dismissed. Reporting that as 0 is unambiguous, because id
    // 0 marks separators, which cannot be chosen.
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

} // namespace

CKDPalette::CKDPalette(uint16_t showVariable, unsigned windowId)
    : QWidget(nullptr), ui::Wnd(this), showVariable_(showVariable), windowId_(windowId),
      systemMenu_(StandardSystemMenu()) {
    // Without tracking, Qt sends move events only while a button is down, and the sizing cursors
    // would not appear over the border.
    setMouseTracking(true);
}

CKDPalette::~CKDPalette() {
    auto& stack = Stack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

bool CKDPalette::Create(const std::string& caption, uint32_t style, const QRect& rect, QWidget* owner) {
    if (created_)
        return true;
    style_ = style | kMfsSyncActive;
    // Qt::Tool keeps the palette a top-level window although it has a parent. As its Qt parent,
    // the owner also deletes it along with itself.
    setParent(owner, Qt::Tool | Qt::FramelessWindowHint);
    // Shown by its command, the palette leaves the keyboard where it is.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowTitle(ui::ToQString(caption));
    SetDlgCtrlID(static_cast<int>(windowId_));
    const int border = (style_ & kWsThickFrame) != 0 ? kSizingBorder : kThinBorder;
    // Leaves at least 20 pixels of client height below a caption: 14 + 6 + 20 = 40 with the sizing
    // border, 14 + 2 + 20 = 36 with the thin one.
    setMinimumSize(kMinimumSize, kCaptionHeight + 2 * border + 20);
    setGeometry(rect);
    created_ = true;
    Stack().push_back(this);
    if (!OnCreate()) {
        created_ = false;
        return false;
    }
    const QRect client = ClientRect();
    // Qt holds back the resize event of a hidden widget until it is shown, so the first size is
    // reported by hand, after OnCreate has had its chance to make the contents.
    OnSize(client.width(), client.height());
    if ((style & ui::kWsVisible) != 0)
        setVisible(true);
    return true;
}

void CKDPalette::OnSize(int, int) {}

// A captioned 200 x 100 window with the sizing border gives (3, 17, 194, 80). A window smaller
// than its frame yields a zero size, not a negative one.
QRect CKDPalette::ClientRect() const {
    const int border = (style_ & kWsThickFrame) != 0 ? kSizingBorder : kThinBorder;
    const int caption = (style_ & ui::kWsCaption) == ui::kWsCaption ? kCaptionHeight : 0;
    return QRect(border, border + caption, std::max(0, width() - 2 * border),
                 std::max(0, height() - 2 * border - caption));
}

QRect CKDPalette::CaptionRect() const {
    if ((style_ & ui::kWsCaption) != ui::kWsCaption)
        return QRect();
    const int border = (style_ & kWsThickFrame) != 0 ? kSizingBorder : kThinBorder;
    return QRect(border, border, std::max(0, width() - 2 * border), kCaptionHeight);
}

QRect CKDPalette::SysMenuBoxRect() const {
    if ((style_ & ui::kWsSysMenu) == 0)
        return QRect();
    const QRect caption = CaptionRect();
    if (caption.isEmpty())
        return QRect();
    const int size = caption.height() - 4;
    // QRect::right() is the last pixel inside. For a caption at (3, 3, 194, 14) it is 196, so the
    // 10-pixel box starts at x = 185 and leaves two free pixels on its right, as above and below.
    return QRect(caption.right() - 1 - size, caption.top() + 2, size, size);
}

// Takes a point in the window's own pixels. The box lies within the caption, so it must be tested
// first; what is inside the window but in none of the parts counts as border.
int CKDPalette::HitTest(QPoint point) const {
    if (!rect().contains(point))
        return kHtNowhere;
    if (SysMenuBoxRect().contains(point))
        return kHtSysMenu;
    if (CaptionRect().contains(point))
        return kHtCaption;
    if (ClientRect().contains(point))
        return kHtClient;
    return kHtBorder;
}

// Empty for a palette without the sizing border, which makes a press on its border do nothing.
// Near a corner two edges are set together, and the drag then changes both directions.
Qt::Edges CKDPalette::BorderEdges(QPoint point) const {
    Qt::Edges edges;
    if ((style_ & kWsThickFrame) == 0)
        return edges;
    if (point.x() < kSizingBorder)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - kSizingBorder)
        edges |= Qt::RightEdge;
    if (point.y() < kSizingBorder)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - kSizingBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

// ---- the system menu ----

bool CKDPalette::IsSystemMenuItemEnabled(unsigned id) const {
    const bool minimized = isMinimized();
    const bool maximized = isMaximized();
    switch (id) {
    case kScRestore:
        return minimized || maximized;
    case kScMove:
        return (style_ & ui::kWsCaption) == ui::kWsCaption;
    case kScSize:
        return (style_ & kWsThickFrame) != 0;
    case kScMinimize:
        return (style_ & kWsMinimizeBox) != 0 && !minimized;
    case kScMaximize:
        return (style_ & kWsMaximizeBox) != 0 && !maximized;
    // Covers Close as well as the items a palette adds itself, which therefore stay enabled
    // whatever the window's state.
    default:
        return true;
    }
}

// The popup runs inside this call. menuOnBox_ is true just while it does and then gets its old
// value back; commandPending_ tells OnCommand that the next plain command is a menu choice.
void CKDPalette::ShowSystemMenu(const QPoint* screenPoint) {
    const bool onBox = menuOnBox_;
    menuOnBox_ = true;
    commandPending_ = true;
    boxTracking_ = false;
    std::vector<MenuEntry> entries;
    for (const SystemMenuItem& item : systemMenu_)
        entries.push_back({item.id, item.text, item.id == 0 || IsSystemMenuItemEnabled(item.id)});
    const QPoint at = screenPoint != nullptr ? *screenPoint : mapToGlobal(ClientRect().topLeft());
    const unsigned chosen = RunMenu(this, entries, at);
    menuOpen_ = false;
    menuOnBox_ = onBox;
    DrawBox(false);
    if (chosen != 0)
        SendMessage(ui::kWmCommand, ui::MakeWParam(chosen, 0), 0);
}

// ---- commands and messages ----

intptr_t CKDPalette::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kWmSysCommand:
        OnSysCommand(static_cast<unsigned>(wparam), lparam);
        return 0;
    case ui::kWmClose:
        OnClose();
        return 0;
    default:
        return ui::Wnd::WindowProc(message, wparam, lparam);
    }
}

bool CKDPalette::OnCommand(uintptr_t wparam, intptr_t lparam) {
    // A choice of the popup system menu is a system command.
    if (commandPending_ && lparam == 0 && ui::HighWord(wparam) == 0) {
        // Cleared before the message goes out, so a command raised while the system command runs
        // is handled as an ordinary one.
        commandPending_ = false;
        SendMessage(kWmSysCommand, ui::LowWord(wparam), 0);
        return true;
    }
    return ui::Wnd::OnCommand(wparam, lparam);
}

void CKDPalette::OnSysCommand(unsigned id, intptr_t) {
    // The mouse handlers add 3 to the command: 0xF093 & 0xFFF0 is 0xF090, which then matches
    // kScMouseMenu.
    const unsigned command = id & 0xFFF0;
    if ((style_ & ui::kWsSysMenu) != 0 && (command == kScKeyMenu || command == kScMouseMenu) &&
        !isMinimized()) {
        ShowSystemMenu(nullptr);
        return;
    }
    switch (command) {
    case kScClose:
        OnClose();
        return;
    case kScMove:
        if (windowHandle() != nullptr)
            windowHandle()->startSystemMove();
        return;
    case kScSize:
        // The menu choice names no edge, so the bottom right corner is the one that follows the
        // pointer. The window handle is null until Qt has made the native window.
        if (windowHandle() != nullptr)
            windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        return;
    case kScMinimize:
        showMinimized();
        return;
    case kScMaximize:
        showMaximized();
        return;
    case kScRestore:
        showNormal();
        return;
    // The whole id is passed on, not the masked command, since a palette's own ids may differ in
    // just the low four bits.
    default:
        // Items a palette added to its menu are its commands.
        OnCmdMsg(id, 0, nullptr);
        return;
    }
}

bool CKDPalette::PreTranslateMessage(ui::Msg& msg) {
    if (msg.message == ui::kWmSysKeyDown && msg.wparam == ui::kVkSpace) {
        SendMessage(kWmSysCommand, kScKeyMenu, ' ');
        return true;
    }
    return ui::Wnd::PreTranslateMessage(msg);
}

void CKDPalette::OnClose() {
    // Must be set before the window is hidden: OnShowWindow runs inside that call and writes the
    // variable only when it finds the flag. QWidget::hide() also ends in the setVisible override,
    // so both branches get there.
    closedByUser = true;
    if (destroyOnClose_) {
        hide();
        // Deletion waits for the event loop because the close may come from this palette's own
        // handlers, which still read members after SendMessage returns.
        deleteLater();
        return;
    }
    setVisible(false);
}

// Comparing the state before and after keeps repeated calls from reporting a change. Before Create
// has set created_, nothing is reported at all.
void CKDPalette::setVisible(bool visible) {
    const bool was = isVisible();
    QWidget::setVisible(visible);
    if (created_ && was != isVisible())
        OnShowWindow(isVisible());
}

void CKDPalette::OnShowWindow(bool shown) {
    if (shown)
        RaiseInStack();
    // Showing or hiding without the flag leaves the variable alone. A palette with no variable
    // leaves the flag set for the next palette that has one.
    if (showVariable_ == 0 || !closedByUser)
        return;
    // Reset ahead of SetSysInt, so a visibility change made while the variable is being written
    // does not write it a second time.
    closedByUser = false;
    if (CKD25App* app = KdwApp())
        app->SetSysInt(showVariable_, shown ? 1 : 0);
}

bool CKDPalette::ClosedByUser() {
    return closedByUser;
}

void CKDPalette::SetClosedByUser(bool closed) {
    closedByUser = closed;
}

std::vector<CKDPalette*> CKDPalette::StackingOrder() {
    return Stack();
}

void CKDPalette::SetMenuRunner(MenuRunner runner) {
    menuRunner = std::move(runner);
}

// Removing before adding keeps a single entry for each palette, so raising the top-most one again
// changes nothing.
void CKDPalette::RaiseInStack() {
    auto& stack = Stack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    stack.push_back(this);
}

// ---- the mouse in the non-client area ----

void CKDPalette::OnNcLButtonDown(int hit, QPoint screenPoint) {
    if (hit != kHtSysMenu)
        return;
    boxTracking_ = true;
    DrawBox(true);
    // menuOnBox_ is false unless the popup is running, so a press normally ends here and the
    // release in OnLButtonUp closes the palette.
    if (!menuOnBox_)
        return;
    menuOpen_ = true;
    commandPending_ = true;
    SendMessage(kWmSysCommand, kScMouseMenu | 3, PointParam(screenPoint));
    if (commandPending_ && HitTest(mapFromGlobal(QCursor::pos())) == kHtSysMenu)
        SendMessage(kWmSysCommand, kScKeyMenu | 3, 0);
}

void CKDPalette::OnNcRButtonDown(int hit, QPoint screenPoint) {
    if (hit != kHtCaption && hit != kHtSysMenu)
        return;
    boxTracking_ = true;
    menuOpen_ = true;
    commandPending_ = true;
    DrawBox(true);
    SendMessage(kWmSysCommand, kScMouseMenu | 3, PointParam(screenPoint));
    // A choice made in the popup has cleared commandPending_ through OnCommand by now, so the
    // second command is sent only when none was made and the pointer is still on the caption or
    // box.
    const int over = HitTest(mapFromGlobal(QCursor::pos()));
    if (commandPending_ && (over == kHtCaption || over == kHtSysMenu))
        SendMessage(kWmSysCommand, kScKeyMenu | 3, 0);
}

// The press counts only if it is released on the box; dragging off it cancels the close. The box
// needs no redraw in that case, as mouseMoveEvent has already raised it on the way out.
void CKDPalette::OnLButtonUp(QPoint screenPoint) {
    if (!boxTracking_)
        return;
    boxTracking_ = false;
    if (HitTest(mapFromGlobal(screenPoint)) != kHtSysMenu)
        return;
    DrawBox(false);
    if (!menuOnBox_)
        SendMessage(ui::kWmClose);
}

void CKDPalette::OnRButtonUp() {
    boxTracking_ = false;
    DrawBox(false);
}

// Paints nothing itself: it records the state that paintEvent reads and asks for a repaint of the
// box alone, and only when the state changes.
void CKDPalette::DrawBox(bool pressed) {
    if (boxPressed_ == pressed)
        return;
    boxPressed_ = pressed;
    update(SysMenuBoxRect());
}

void CKDPalette::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint screen = event->globalPosition().toPoint();
    const int hit = HitTest(at);
    if (event->button() == Qt::RightButton) {
        OnNcRButtonDown(hit, screen);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (hit == kHtSysMenu) {
        OnNcLButtonDown(hit, screen);
    } else if (hit == kHtCaption) {
        moving_ = true;
        // While moving, grab_ is the pointer's offset from the window's corner; while sizing, it
        // is the pointer's starting point on the screen.
        grab_ = screen - pos();
    } else if (hit == kHtBorder) {
        sizing_ = BorderEdges(at);
        grab_ = screen;
        startGeometry_ = geometry();
    }
}

void CKDPalette::mouseMoveEvent(QMouseEvent* event) {
    const QPoint screen = event->globalPosition().toPoint();
    if (boxTracking_) {
        DrawBox(HitTest(event->position().toPoint()) == kHtSysMenu);
        return;
    }
    if (moving_) {
        move(screen - grab_);
        return;
    }
    if (sizing_) {
        // Each step starts from the geometry at the press and the whole distance since then, so
        // after the pointer overshoots the minimum size the edge picks it up again at the right
        // place.
        QRect r = startGeometry_;
        const QPoint d = screen - grab_;
        // The dragged edge stops short of the fixed one: with left 100, right 299 and a minimum
        // width of 60, left goes no further than 239. Otherwise Qt would hold the size but let the
        // window slide along.
        if (sizing_ & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + d.x(), r.right() - minimumWidth()));
        if (sizing_ & Qt::RightEdge)
            r.setRight(std::max(r.right() + d.x(), r.left() + minimumWidth()));
        if (sizing_ & Qt::TopEdge)
            r.setTop(std::min(r.top() + d.y(), r.bottom() - minimumHeight()));
        if (sizing_ & Qt::BottomEdge)
            r.setBottom(std::max(r.bottom() + d.y(), r.top() + minimumHeight()));
        setGeometry(r);
        return;
    }
    const Qt::Edges edges = BorderEdges(event->position().toPoint());
    // Opposite corners share a diagonal: top left and bottom right take one cursor, the other two
    // corners its mirror image.
    if ((edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge)))
        setCursor((edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                      ? Qt::SizeFDiagCursor
                      : Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CKDPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        OnRButtonUp();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The drag state is cleared before OnLButtonUp, which may close the palette; a later show must
    // not go on with the old drag.
    moving_ = false;
    sizing_ = {};
    OnLButtonUp(event->globalPosition().toPoint());
}

// ---- painting and window changes ----

void CKDPalette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.button());
    painter.setPen(colours.shadow().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption = CaptionRect();
    if (caption.isEmpty())
        return;
    // A palette seldom has the focus itself, so its caption is also drawn active while the owner
    // given to Create is the active window.
    const bool active = isActiveWindow() || ((style_ & kMfsSyncActive) != 0 && parentWidget() != nullptr &&
                                             parentWidget()->isActiveWindow());
    painter.fillRect(caption, active ? colours.highlight() : colours.dark());
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(active ? colours.highlightedText().color() : colours.window().color());
    const QRect box = SysMenuBoxRect();
    // The title stops four pixels before the space taken by the 10-pixel box, so 14 pixels are
    // kept free on the right.
    const QRect text = caption.adjusted(3, 0, box.isEmpty() ? 0 : -(box.width() + 4), 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
    if (box.isEmpty())
        return;
    // The close box: a raised button with a cross, sunken while pressed.
    painter.fillRect(box, colours.button());
    painter.setPen(boxPressed_ ? colours.shadow().color() : colours.light().color());
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(boxPressed_ ? colours.light().color() : colours.shadow().color());
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    const QRect cross = box.adjusted(3, 3, -3, -3).translated(boxPressed_ ? 1 : 0, boxPressed_ ? 1 : 0);
    painter.setPen(QPen(colours.buttonText().color(), 1.5));
    // Turned on only for the slanted strokes of the cross; the straight lines drawn before it stay
    // sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

void CKDPalette::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect client = ClientRect();
    OnSize(client.width(), client.height());
}

void CKDPalette::closeEvent(QCloseEvent* event) {
    // An accepted event would let Qt hide the window by itself. Ignoring it leaves the decision to
    // OnClose, whose setVisible call makes the variable follow.
    event->ignore();
    OnClose();
}

void CKDPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            RaiseInStack();
        update(CaptionRect());
    }
    QWidget::changeEvent(event);
}

// Also raises the palette when Qt shows it without a setVisible call, as OnShowWindow would not
// run then.
void CKDPalette::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RaiseInStack();
}

// ---- palette windows of the program ----

bool IsProcessPaletteWindow(const QWidget* frameWindow, const QWidget* window, int item) {
    if (window == nullptr || window == frameWindow || !window->isWindow() ||
        ui::Wnd::FromWidget(window) == nullptr)
        return false;
    bool owned = false;
    // Climbs the whole parent chain, so a window owned by another palette of the frame counts too.
    for (const QWidget* owner = window->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
        if (owner == frameWindow) {
            owned = true;
            break;
        }
    }
    if (!owned)
        return false;
    if (item != 0)
        return ui::FindControl(window, item) != nullptr;
    for (const unsigned id : {kIdSelectionInfoWindow, kIdSymbolsWindow, kIdBlocksWindow})
        if (ui::FindControl(window, static_cast<int>(id)) != nullptr)
            return true;
    return false;
}

// Hidden palettes stay in the stacking list and visibility is not tested, so the window returned
// may be one that is not on the screen.
QWidget* FindProcessWindowWithItem(const QWidget* frameWindow, int item, QWidget** paneView) {
    // The palettes in their stacking order (the top-most first), then the program's other windows.
    std::vector<QWidget*> windows;
    const std::vector<CKDPalette*> stack = CKDPalette::StackingOrder();
    for (auto palette = stack.rbegin(); palette != stack.rend(); ++palette)
        windows.push_back(*palette);
    // Windows taken from the stacking list are skipped here, which keeps their order ahead of the
    // rest and avoids testing them twice.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    for (QWidget* window : windows) {
        if (!IsProcessPaletteWindow(frameWindow, window, item))
            continue;
        if (paneView != nullptr)
            *paneView = ui::FindControl(window, kPaletteViewPane);
        return window;
    }
    // Written on failure too, so a caller's old pointer does not survive a search that found
    // nothing.
    if (paneView != nullptr)
        *paneView = nullptr;
    return nullptr;
}
