/*
 * Keeps the widgets of the control bars, dock strips, floating frames and palettes in step with
 * the dock site's model. A press on a strip or a frame reaches the manager, which starts the drag
 * tracker and, as an event filter on the application, feeds it moves and keys until the button is
 * released; the tracker's result is then applied to the model. Model changes reach the bars'
 * windows through Relayout, so code that changes the model has to end with it. A profile section
 * can store the arrangement and bring it back.
 */
#include "Shell/DockManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/UiText.h"
#include "Shell/EditBar.h"
#include "Shell/ToolBar.h"

namespace {

// QRect's right() and bottom() name the last pixel inside, while a BarRect's right and bottom lie
// one past it. A QRect at 10,20 of 100 by 30 has right() 109 and bottom() 49 and becomes {10, 20,
// 110, 50}, whose Width() is again 100.
BarRect ToBarRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QRect ToQRect(const BarRect& rect) {
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

QRect GlobalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The primary screen's whole geometry; the fixed size stands in when there is no screen.
BarRect ScreenRect() {
    const QScreen* screen = QApplication::primaryScreen();
    return screen != nullptr ? ToBarRect(screen->geometry()) : BarRect{0, 0, 1024, 768};
}

} // namespace

// The outline of a dragged bar: a window of the rectangle's size that shows only its border, solid
// over a dock strip, in the half-tone pattern where the bar would float.
class CDragOutline : public QWidget {
public:
    CDragOutline()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const DragShape& Shape() const { return shape_; }
    // A shape with no border or no area hides the window. The stored shape is reset as well, so
    // that the next real shape counts as a new size and gets its mask built again.
    void Show(const DragShape& shape) {
        if (shape.border <= 0 || shape.rect.Width() <= 0 || shape.rect.Height() <= 0) {
            shape_ = {};
            hide();
            return;
        }
        // A mere move keeps the mask and the painting. They are redone only when the size, the
        // border or the pattern changes, since a drag calls this on every mouse move.
        const bool sameSize = shape.rect.Width() == shape_.rect.Width() &&
                              shape.rect.Height() == shape_.rect.Height() && shape.border == shape_.border &&
                              shape.halftone == shape_.halftone;
        shape_ = shape;
        setGeometry(ToQRect(shape.rect));
        if (!sameSize) {
            const QRect all(0, 0, shape.rect.Width(), shape.rect.Height());
            const int b = shape.border;
            // The mask leaves a ring: for 200 by 50 with a border of 3, the hole is 194 by 44 at
            // 3,3. A shape too small for a hole gives an empty inner region and stays filled.
            setMask(QRegion(all).subtracted(QRegion(all.adjusted(b, b, -b, -b))));
            update();
        }
        if (!isVisible())
            show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (shape_.halftone) {
            painter.fillRect(rect(), Qt::white);
            painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
        } else {
            painter.fillRect(rect(), Qt::black);
        }
    }

private:
    DragShape shape_;
};

// Returns 1 when the window was moved and 0 when it was left alone, including when it is null or
// not a top-level window. The area is the reference's frame, or the primary screen without a
// reference.
int KeepWindowInWorkArea(QWidget* window, const QWidget* reference) {
    if (window == nullptr || !window->isWindow())
        return 0;
    const BarRect area = reference != nullptr ? ToBarRect(reference->frameGeometry()) : ScreenRect();
    BarRect rect = ToBarRect(window->frameGeometry());
    if (!ClampRectToWorkArea(&rect, area))
        return 0;
    // For a top-level window, move() places the outer frame, which matches the frameGeometry()
    // that was clamped.
    window->move(rect.left, rect.top);
    return 1;
}

// ---- CDockBarWnd ----

CDockBarWnd::CDockBarWnd(CDockManager* manager, DockBarModel* model, QWidget* parent)
    : QWidget(parent), manager_(manager), model_(model) {
    ui::SetControlId(this, static_cast<int>(model->id));
}

// A docked strip asks only for its thickness, taken from the origin rectangle its model's layout
// leaves; the 0 lets the grid set its length. A floating dock bar asks for both dimensions.
QSize CDockBarWnd::sizeHint() const {
    if (model_->floating)
        return {model_->origin.Width(), model_->origin.Height()};
    return model_->IsHorizontal() ? QSize(0, model_->origin.Height()) : QSize(model_->origin.Width(), 0);
}

// Relayout itself resizes these windows; its inLayout_ guard makes the nested calls return at
// once.
void CDockBarWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    manager_->Relayout();
}

void CDockBarWnd::mousePressEvent(QMouseEvent* event) {
    // A press on a bar's empty part (the bar passes it on) starts the bar's drag.
    QWidget* child = childAt(event->position().toPoint());
    // childAt() gives the deepest widget, perhaps a field within a bar, so the loop climbs to the
    // strip's direct child, the one the manager has registered as a bar.
    while (child != nullptr && child->parentWidget() != this)
        child = child->parentWidget();
    if (event->button() == Qt::LeftButton && child != nullptr &&
        manager_->StartDrag(child, event->globalPosition().toPoint(), event->modifiers()))
        return;
    // The base class ignores the press, so inside a floating frame it goes on to the frame's own
    // mousePressEvent.
    QWidget::mousePressEvent(event);
}

// ---- CVORNDockFrameWnd ----

CVORNDockFrameWnd::CVORNDockFrameWnd(CDockManager* manager, FloatingFrameModel* model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), manager_(manager), model_(model),
      dockBar_(new CDockBarWnd(manager, model->dockBar.get(), this)) {
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change over the edges.
    setMouseTracking(true);
}

// The answer is an edge code of CVORNDockContext, 2 for the caption or 0 for a place that grabs
// nothing. The edges are tested before the caption, which therefore covers only what they leave.
int CVORNDockFrameWnd::HitTest(QPoint point) const {
    constexpr int border = DockSiteModel::kFrameBorder;
    const bool left = point.x() < border, right = point.x() >= width() - border;
    // The top edge is one pixel thinner than the others, in line with the caption, which is
    // painted from kFrameBorder - 1.
    const bool top = point.y() < border - 1, bottom = point.y() >= height() - border;
    // Corners are neither edge.
    if ((left || right) && (top || bottom))
        return 0;
    if (left)
        return CVORNDockContext::kHitLeft;
    if (right)
        return CVORNDockContext::kHitRight;
    if (top)
        return CVORNDockContext::kHitTop;
    if (bottom)
        return CVORNDockContext::kHitBottom;
    return point.y() < border + DockSiteModel::kFrameCaption ? 2 : 0;
}

void CVORNDockFrameWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().shadow().color());
    // A one-pixel pen draws a QRect's outline one pixel beyond its right and bottom, hence the
    // adjustment that keeps it inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption(DockSiteModel::kFrameBorder, DockSiteModel::kFrameBorder - 1,
                        width() - 2 * DockSiteModel::kFrameBorder, DockSiteModel::kFrameCaption);
    painter.fillRect(caption, palette().highlight());
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(palette().highlightedText().color());
    painter.drawText(caption.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     ui::ToQString(model_->dockBar->title));
}

void CVORNDockFrameWnd::mousePressEvent(QMouseEvent* event) {
    moving_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    const DockBarModel& dock = *model_->dockBar;
    ControlBarModel* first = nullptr;
    // The list may hold null entries, so the first real bar has to be searched for.
    for (ControlBarModel* entry : dock.list)
        if (first == nullptr && entry != nullptr)
            first = entry;
    // A frame of one bar moves and resizes its bar; a frame of several moves as a window.
    if (!(dock.style & kBarFloatMulti) && first != nullptr) {
        const QPoint at = event->globalPosition().toPoint();
        if (hit == 2) {
            window()->activateWindow();
            // When the drag cannot start, the press falls through to the caption case below and
            // the frame moves as a plain window.
            if (manager_->StartDrag(manager_->BarWidget(first->id), at, event->modifiers()))
                return;
        } else if (hit != 0) {
            if (manager_->StartResize(this, at, hit))
                return;
        }
    }
    if (hit == 2) {
        moving_ = true;
        // The pointer's distance from the window's corner, kept through the move. With the frame
        // at 300,200 and a press at 310,205 it is 10,5, so a pointer at 400,300 puts the frame at
        // 390,295.
        grab_ = event->globalPosition().toPoint() - pos();
    }
}

void CVORNDockFrameWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!moving_) {
        const int hit = HitTest(event->position().toPoint());
        setCursor(hit == CVORNDockContext::kHitLeft || hit == CVORNDockContext::kHitRight ? Qt::SizeHorCursor
                  : hit == CVORNDockContext::kHitTop || hit == CVORNDockContext::kHitBottom
                      ? Qt::SizeVerCursor
                      : Qt::ArrowCursor);
        return;
    }
    move(event->globalPosition().toPoint() - grab_);
    // The model follows each step, because Relayout sets the window's geometry from it and would
    // otherwise put the frame back where it was.
    model_->window = ToBarRect(geometry());
}

void CVORNDockFrameWnd::mouseReleaseEvent(QMouseEvent*) {
    if (!moving_)
        return;
    moving_ = false;
    manager_->Relayout();
}

// ---- CDockManager ----

CDockManager::CDockManager(QWidget* frame) : frame_(frame) {
    site_.barLayout = this;
    auto* window = dynamic_cast<QMainWindow*>(frame);
    // The centre widget is taken out before the container replaces it, since setCentralWidget()
    // deletes the widget it finds in place. If the frame is no QMainWindow, there is no centre and
    // the container stays a plain child.
    QWidget* center = window != nullptr ? window->takeCentralWidget() : nullptr;
    auto* container = new QWidget(frame);
    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int side = 0; side < 4; ++side)
        sides_[side] = new CDockBarWnd(this, &site_.Side(side), container);
    // The sides are numbered top, left, right, bottom. The top and bottom strips span all three
    // columns, so the left and right ones fit between them.
    grid->addWidget(sides_[0], 0, 0, 1, 3);
    grid->addWidget(sides_[1], 1, 0);
    grid->addWidget(sides_[2], 1, 2);
    grid->addWidget(sides_[3], 2, 0, 1, 3);
    if (center != nullptr)
        grid->addWidget(center, 1, 1);
    // Only the middle cell stretches, so the strips keep the thickness of their size hints and the
    // centre takes the rest.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    if (window != nullptr)
        window->setCentralWidget(container);
}

CDockManager::~CDockManager() {
    // Takes the event filter off the application if a drag is still running.
    CancelDrag();
    // The outline has no parent widget, so nothing else deletes it.
    delete outline_;
}

// Registers a bar with the site and remembers its widget by id. The bar starts hidden, in the
// model as in the window, until ShowBar or a loaded layout shows it. When the site returns no bar,
// the widget is neither hidden nor remembered.
ControlBarModel* CDockManager::AddBar(QWidget* widget, unsigned id, const std::string& title, uint32_t style,
                                      uint32_t dockStyle) {
    const QSize size = widget->sizeHint();
    ControlBarModel* bar = site_.AddBar(id, title, style, dockStyle, size.width(), size.height());
    if (bar == nullptr)
        return nullptr;
    bar->visible = false;
    widgets_[id] = widget;
    widget->hide();
    return bar;
}

QWidget* CDockManager::BarWidget(unsigned id) const {
    const auto found = widgets_.find(id);
    return found != widgets_.end() ? found->second : nullptr;
}

// The reverse of BarWidget, by a search through the map; 0 means that the widget is not a
// registered bar.
unsigned CDockManager::BarId(const QWidget* widget) const {
    for (const auto& [id, barWidget] : widgets_)
        if (barWidget == widget)
            return id;
    return 0;
}

// The bar's window takes the alignment of the bar's style word.
void CDockManager::ApplyAlignment(ControlBarModel& bar) {
    QWidget* widget = BarWidget(bar.id);
    const uint32_t alignment = bar.style & (kBarAlignAny | kBarFloating);
    if (auto* toolBar = dynamic_cast<CVORNToolBar*>(widget)) {
        // Each Relayout comes through here for each bar, so SetAlignment is called only when the
        // alignment differs.
        if ((toolBar->Style() & 0xF001) != alignment)
            toolBar->SetAlignment(alignment);
    } else if (auto* editBar = dynamic_cast<CEditBar*>(widget)) {
        editBar->SetFloating(bar.dockBar != nullptr && bar.dockBar->floating);
        if (editBar->Alignment() != (alignment & kBarAlignAny))
            editBar->SetAlignment(alignment);
    }
}

// Brings the model's size up to the widget's, keeping left and top: a bar at left 10 with a hint
// of 240 by 28 gets right 250. The alignment is applied first because the size depends on it. A
// bar without a widget keeps its rectangle.
void CDockManager::SyncSize(ControlBarModel& bar) {
    ApplyAlignment(bar);
    QWidget* widget = BarWidget(bar.id);
    if (widget == nullptr)
        return;
    QSize size = widget->sizeHint();
    if (auto* editBar = dynamic_cast<CEditBar*>(widget))
        size = editBar->BarSize();
    bar.rect.right = bar.rect.left + size.width();
    bar.rect.bottom = bar.rect.top + size.height();
}

void CDockManager::SyncSizes() {
    for (const auto& bar : site_.Bars())
        SyncSize(*bar);
}

// Asks the bar's widget how it would wrap at a width; `apply` is handed on to it. A widget of
// another kind answers 1 with the bar's present size. The rectangle is written even when the
// result is 0, so callers have to check the result before using it.
int CDockManager::GetSizeRect(ControlBarModel& bar, int width, bool apply, BarRect* rect) {
    QWidget* widget = BarWidget(bar.id);
    QRect fitted(0, 0, bar.rect.Width(), bar.rect.Height());
    int result = 1;
    if (auto* toolBar = dynamic_cast<CVORNToolBar*>(widget)) {
        result = toolBar->GetSizeRect(width, apply, &fitted);
    } else if (auto* editBar = dynamic_cast<CEditBar*>(widget)) {
        result = editBar->GetSizeRect(width, apply, &fitted);
        // The edit bar answers its inside; the docking works with whole windows.
        fitted.setSize(fitted.size() + QSize(CEditBar::kLeftBorder + CEditBar::kRightBorder,
                                             CEditBar::kTopBorder + CEditBar::kBottomBorder));
    }
    if (rect != nullptr)
        *rect = ToBarRect(fitted);
    return result;
}

// The bar is measured again in its new alignment and the site is marked as needing a layout, a
// mark that Relayout clears.
void CDockManager::OnAlignmentChanged(ControlBarModel& bar) {
    SyncSize(bar);
    site_.layoutPending = true;
}

void CDockManager::PlaceBars(CDockBarWnd* wnd) {
    DockBarModel& dock = *wnd->Model();
    for (ControlBarModel* bar : dock.list) {
        if (bar == nullptr)
            continue;
        QWidget* widget = BarWidget(bar->id);
        if (widget == nullptr)
            continue;
        // The bar's rectangle is relative to its dock bar, so the widget has to be its child
        // before it is placed. setParent() also hides a widget, which is why the visibility is set
        // last.
        if (widget->parentWidget() != wnd)
            widget->setParent(wnd);
        widget->setGeometry(ToQRect(bar->rect));
        widget->setVisible(bar->visible && dock.visible);
    }
}

// Carries the whole model over to the widgets: bar sizes first, as the layout works from them,
// then the four strips, then the floating frames. Frame windows are created here for new models
// and dropped for vanished ones.
void CDockManager::Relayout() {
    // Setting geometries below sends resize events that call this again; the guard turns those
    // calls away.
    if (inLayout_)
        return;
    inLayout_ = true;
    SyncSizes();
    for (int side = 0; side < 4; ++side) {
        CDockBarWnd* wnd = sides_[side];
        DockBarModel& dock = site_.Side(side);
        const QPoint origin = wnd->mapToGlobal(QPoint(0, 0));
        // The strip's origin is reset to an empty rectangle at its screen position before the
        // layout, and its thickness is read back in sizeHint afterwards.
        dock.origin = BarRect{origin.x(), origin.y(), origin.x(), origin.y()};
        dock.Layout(dock.IsHorizontal() ? wnd->width() : wnd->height());
        PlaceBars(wnd);
        // Tells the grid that the size hint may have changed, so that it gives the strip its new
        // thickness.
        wnd->updateGeometry();
    }
    site_.RemoveEmptyFrames();
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The key may point to a model that has just been removed, so only its address is
        // compared.
        const bool alive = std::any_of(site_.FloatingFrames().begin(), site_.FloatingFrames().end(),
                                       [&it](const auto& frame) { return frame.get() == it->first; });
        if (!alive) {
            // The frame may be the window whose press started the drag that emptied it.
            it->second->hide();
            it->second->deleteLater();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& frame : site_.FloatingFrames()) {
        CVORNDockFrameWnd*& wnd = frames_[frame.get()];
        if (wnd == nullptr)
            wnd = new CVORNDockFrameWnd(this, frame.get(), frame_);
        DockBarModel& dock = *frame->dockBar;
        // The frame's layout runs before the window and dock bar rectangles are read, since both
        // calls below use its outcome.
        DockSiteModel::LayOutFrame(*frame);
        wnd->setGeometry(ToQRect(frame->window));
        wnd->DockBar()->setGeometry(DockSiteModel::kFrameBorder, DockSiteModel::kFrameBorder + DockSiteModel::kFrameCaption,
                                    dock.origin.Width(), dock.origin.Height());
        PlaceBars(wnd->DockBar());
        const bool anyVisible = std::any_of(dock.list.begin(), dock.list.end(),
                                            [](const ControlBarModel* bar) { return bar != nullptr && bar->visible; });
        // A frame shows only while the main window does and at least one of its bars is visible,
        // so hiding a frame's last bar hides the frame too.
        wnd->setVisible(frame->visible && anyVisible && frame_->isVisible());
    }
    site_.client = ToBarRect(GlobalRect(frame_));
    site_.layoutPending = false;
    inLayout_ = false;
}

// Docks a bar to side 0 to 3 (top, left, right, bottom). An unknown id or another side changes
// nothing.
void CDockManager::DockBar(unsigned id, int side, const BarRect* screenRect) {
    ControlBarModel* bar = site_.FindBar(id);
    if (bar == nullptr || side < 0 || side > 3)
        return;
    DockBarInsertBar(site_.Side(side), bar, screenRect, false);
    bar->style &= ~kBarFloating;
    site_.RemoveEmptyFrames();
    Relayout();
}

void CDockManager::FloatBar(unsigned id, QPoint screenPoint) {
    ControlBarModel* bar = site_.FindBar(id);
    if (bar == nullptr)
        return;
    bar->style &= ~kBarFloating;
    // The bar floats laid out in rows, whichever side it was docked to.
    site_.SetAlignment(*bar, kBarAlignTop);
    site_.FloatBar(bar, screenPoint.x(), screenPoint.y());
    Relayout();
}

// A bar shown in a floating frame has the frame's rectangle clamped to the screen. A docked one is
// laid out first, so that its position and the client area are current when the bars are kept in
// view; the last Relayout then moves the widgets.
void CDockManager::ShowBar(unsigned id, bool show) {
    ControlBarModel* bar = site_.FindBar(id);
    if (bar == nullptr)
        return;
    bar->visible = show;
    if (show && bar->dockBar != nullptr) {
        if (bar->dockBar->floating) {
            if (FloatingFrameModel* frame = site_.FrameOf(bar->dockBar)) {
                frame->visible = true;
                ClampRectToWorkArea(&frame->window, site_.screen);
            }
        } else {
            Relayout();
            DockBarKeepBarsInView(*bar->dockBar, site_.client, bar->dockBar->IsHorizontal()
                                                                     ? site_.client.Width()
                                                                     : site_.client.Height());
        }
    }
    Relayout();
}

bool CDockManager::IsBarVisible(unsigned id) {
    const ControlBarModel* bar = site_.FindBar(id);
    return bar != nullptr && bar->visible;
}

void CDockManager::RedockFloatingBars() {
    for (const auto& bar : site_.Bars()) {
        if (bar->dockBar != nullptr && bar->dockBar->floating) {
            // Floating bars go to the top strip with no wanted position. The emptied frames are
            // removed only after the loop.
            DockBarInsertBar(site_.Side(0), bar.get(), nullptr, false);
            bar->style &= ~kBarFloating;
        }
    }
    site_.RemoveEmptyFrames();
    Relayout();
}

CVORNDockFrameWnd* CDockManager::FrameWnd(const FloatingFrameModel* model) const {
    const auto found = frames_.find(model);
    return found != frames_.end() ? found->second : nullptr;
}

// ---- the drag tracker ----

DragBarInfo CDockManager::DragInfo(ControlBarModel& bar, QWidget* widget) const {
    DragBarInfo info;
    info.style = bar.style;
    info.dockStyle = bar.dockStyle;
    info.window = ToBarRect(GlobalRect(widget));
    // Toolbars and edit bars are measured once as a row and once as a column; a bar of another
    // kind has one size for both.
    QSize row = widget->sizeHint(), column = row;
    if (auto* toolBar = dynamic_cast<CVORNToolBar*>(widget)) {
        toolBar->LayOutButtons();
        row = toolBar->CalcLayoutSize(0);
        column = toolBar->CalcLayoutSize(1);
    } else if (auto* editBar = dynamic_cast<CEditBar*>(widget)) {
        // The outline shows the fields as they would be laid out, not the docked bar's stretch.
        row = editBar->Layout(true, false);
        column = editBar->Layout(false, false);
    }
    info.rowWidth = row.width(), info.rowHeight = row.height();
    info.columnWidth = column.width(), info.columnHeight = column.height();
    for (int side = 0; side < 4; ++side)
        info.sides[side] = ToBarRect(GlobalRect(sides_[side]));
    return info;
}

// Starts dragging a registered bar. False means that no drag began and the caller may handle the
// press itself.
bool CDockManager::StartDrag(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) {
    ControlBarModel* bar = site_.FindBar(BarId(widget));
    if (bar == nullptr || tracker_.IsTracking())
        return false;
    // Another window holding the mouse keeps the drag from starting.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber != widget)
        return false;
    // Brings the windows up to date first, because DragInfo takes the bar's and the strips'
    // rectangles from them.
    Relayout();
    tracker_.StartDrag(at.x(), at.y(), DragInfo(*bar, widget), (modifiers & Qt::ControlModifier) != 0,
                       (modifiers & Qt::ShiftModifier) != 0);
    trackedBar_ = bar->id;
    BeginTracking();
    return true;
}

// Resizing works on the first bar in the frame's list. False is returned if there is none, if it
// has no widget, or if another drag or mouse grab is in progress.
bool CDockManager::StartResize(CVORNDockFrameWnd* frame, QPoint at, int edge) {
    if (frame == nullptr || tracker_.IsTracking())
        return false;
    ControlBarModel* bar = nullptr;
    for (ControlBarModel* entry : frame->Model()->dockBar->list)
        if (bar == nullptr && entry != nullptr)
            bar = entry;
    QWidget* widget = bar != nullptr ? BarWidget(bar->id) : nullptr;
    if (widget == nullptr)
        return false;
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber != frame)
        return false;
    // The callback keeps the id rather than the bar and looks it up at each call; its 0 for a
    // vanished bar tells the tracker that the width cannot be laid out.
    const unsigned id = bar->id;
    tracker_.StartResize(at.x(), at.y(), DragInfo(*bar, widget), ToBarRect(frame->geometry()), edge,
                         [this, id](int width, BarRect* rect) {
                             ControlBarModel* sized = site_.FindBar(id);
                             return sized != nullptr ? GetSizeRect(*sized, width, false, rect) : 0;
                         });
    trackedBar_ = id;
    BeginTracking();
    return true;
}

QWidget* CDockManager::Outline() const {
    return outline_;
}

void CDockManager::BeginTracking() {
    // Moves, keys and the release reach the tracker before any window (and any accelerator).
    qApp->installEventFilter(this);
    ShowOutline();
}

// Also forgets the tracked bar's id, so a caller that still needs it has to copy it beforehand.
void CDockManager::EndTracking() {
    qApp->removeEventFilter(this);
    if (outline_ != nullptr)
        outline_->Show({});
    trackedBar_ = 0;
}

void CDockManager::ShowOutline() {
    if (outline_ == nullptr)
        outline_ = new CDragOutline();
    outline_->Show(tracker_.Shape());
}

void CDockManager::CancelDrag() {
    if (!tracker_.IsTracking())
        return;
    tracker_.Cancel();
    EndTracking();
}

bool CDockManager::eventFilter(QObject* watched, QEvent* event) {
    if (!tracker_.IsTracking())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        tracker_.Move(at.x(), at.y());
        ShowOutline();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The id is copied before EndTracking clears it. The last Move makes the release point
            // count, and the result is applied only once the filter is off and the outline hidden.
            const unsigned id = trackedBar_;
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            tracker_.Move(at.x(), at.y());
            const CVORNDockContext::Result result = tracker_.End();
            EndTracking();
            ApplyDrag(id, result);
        }
        // Releases of other buttons are swallowed and the drag goes on.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The right button abandons the drag; presses of other buttons are swallowed.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            CancelDrag();
        return true;
    case QEvent::ShortcutOverride:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        if (down && key->key() == Qt::Key_Escape) {
            CancelDrag();
            return true;
        }
        // Resizing takes no keys; their releases go their way.
        if (tracker_.IsResizing())
            return down;
        if (key->key() == Qt::Key_Control)
            tracker_.SetForceFloat(down);
        else if (key->key() == Qt::Key_Shift)
            tracker_.SetFlip(down);
        // Ctrl and Shift can change the outline while the pointer rests, so it is redrawn without
        // waiting for a move.
        ShowOutline();
        return true;
    }
    case QEvent::Quit:
        CancelDrag();
        // The event is let through, so that the application still quits.
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Turns the tracker's result into model changes. An unknown bar, an unknown dock bar or an empty
// result leaves all as it was.
void CDockManager::ApplyDrag(unsigned id, const CVORNDockContext::Result& result) {
    ControlBarModel* bar = site_.FindBar(id);
    if (bar == nullptr)
        return;
    switch (result.kind) {
    case CVORNDockContext::Result::kDock: {
        DockBarModel* dock = site_.FindDockBar(result.dockBar);
        if (dock == nullptr)
            return;
        // The bar takes the dock bar's alignment, and its borders, before it is put in.
        bar->style =
            (bar->style & ~(kBarFloating | kBarAlignAny)) | (dock->style & kBarAlignAny) | kBarBorderAll;
        // Measures the bar in its new alignment, so that it goes into the strip with the right
        // size: a column dragged to the top strip is inserted as a row.
        OnAlignmentChanged(*bar);
        DockBarInsertBar(*dock, bar, &result.rect, false);
        site_.RemoveEmptyFrames();
        // The strip is laid out with the new bar before the bars are kept in view; the Relayout at
        // the end then shows any shift.
        Relayout();
        DockBarKeepBarsInView(*dock, site_.client,
                              dock->IsHorizontal() ? site_.client.Width() : site_.client.Height());
        break;
    }
    case CVORNDockContext::Result::kFloat:
        // The tracker gives top for a float in rows, left for one in columns, and 0 for a bar that
        // was already floating.
        site_.SetAlignment(*bar, result.alignment);
        site_.FloatAt(bar, result.x, result.y, 0);
        break;
    case CVORNDockContext::Result::kRefloat:
        // The width is the one the tracker measured during the resize; the measuring itself did
        // not apply it to the bar.
        site_.FloatAt(bar, result.x, result.y, result.width);
        break;
    case CVORNDockContext::Result::kNothing:
        return;
    }
    Relayout();
}

// Registers a palette window under an id from kFirstPalette to kLastPalette, both included. A null
// window, an id outside the range or one already registered is ignored.
void CDockManager::AddPalette(QWidget* window, unsigned id) {
    if (window == nullptr || id < kFirstPalette || id > kLastPalette || site_.FindPalette(id) != nullptr)
        return;
    site_.Palettes().push_back(
        {id, ui::ToCp1252(window->windowTitle()), window->isVisible(), ToBarRect(window->geometry())});
    palettes_[id] = window;
}

QWidget* CDockManager::PaletteWindow(unsigned id) const {
    const auto found = palettes_.find(id);
    return found != palettes_.end() ? found->second : nullptr;
}

// Reads the stored layout into the site, then moves the palette windows and, through the closing
// Relayout, the bars. The main window's placement is only kept in the site here, not applied.
void CDockManager::LoadDesktop(DesktopProfile& profile, const std::string& section, const ShowSetting& showSetting) {
    site_.screen = ScreenRect();
    CVORNDockState state;
    state.LoadState(profile, section);
    site_.placement = state.placement;
    for (PaletteModel& palette : site_.Palettes())
        palette.visible = false; // shown below only when the layout says so
    SetDockState(site_, state, showSetting);
    // The palette windows take their places; a window not to be shown is not hidden either.
    for (const PaletteModel& palette : site_.Palettes()) {
        QWidget* window = PaletteWindow(palette.id);
        if (window == nullptr)
            continue;
        window->setGeometry(ToQRect(palette.rect));
        if (palette.visible)
            window->show();
    }
    Relayout();
}

// The reverse of LoadDesktop. Relayout settles the bars' rectangles, then the palettes' titles,
// visibility and places are read from their windows before the state is collected. A palette
// without a window keeps the values its model has.
void CDockManager::SaveDesktop(DesktopProfile& profile, const std::string& section) {
    Relayout();
    for (PaletteModel& palette : site_.Palettes()) {
        if (const QWidget* window = PaletteWindow(palette.id)) {
            palette.title = ui::ToCp1252(window->windowTitle());
            palette.visible = window->isVisible();
            palette.rect = ToBarRect(window->geometry());
        }
    }
    CVORNDockState state;
    GetDockState(site_, state);
    state.SaveState(profile, section);
}
