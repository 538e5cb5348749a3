#include "Shell/DockManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "platform/UiText.h"
#include "Shell/EditBar.h"
#include "Shell/ToolBar.h"

namespace {

// How near a side of the frame a dropped bar docks there.
constexpr int kDockReach = 24;

BarRect ToBarRect(const QRect& rect) {
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QRect ToQRect(const BarRect& rect) {
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

QRect GlobalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// ---- CDockBarWnd ----

CDockBarWnd::CDockBarWnd(CDockManager* manager, DockBarModel* model, QWidget* parent)
    : QWidget(parent), manager_(manager), model_(model) {
    ui::SetControlId(this, static_cast<int>(model->id));
}

QSize CDockBarWnd::sizeHint() const {
    if (model_->floating)
        return {model_->origin.Width(), model_->origin.Height()};
    return model_->IsHorizontal() ? QSize(0, model_->origin.Height()) : QSize(model_->origin.Width(), 0);
}

void CDockBarWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    manager_->Relayout();
}

void CDockBarWnd::mousePressEvent(QMouseEvent* event) {
    dragged_ = nullptr;
    QWidget* child = childAt(event->position().toPoint());
    while (child != nullptr && child->parentWidget() != this)
        child = child->parentWidget();
    if (event->button() == Qt::LeftButton && child != nullptr) {
        dragged_ = child;
        dragStart_ = event->globalPosition().toPoint();
    }
}

void CDockBarWnd::mouseReleaseEvent(QMouseEvent* event) {
    QWidget* bar = dragged_;
    dragged_ = nullptr;
    const QPoint at = event->globalPosition().toPoint();
    if (bar == nullptr || (at - dragStart_).manhattanLength() < QApplication::startDragDistance())
        return;
    manager_->DropBar(bar, at, (event->modifiers() & Qt::ControlModifier) != 0);
}

// ---- CVORNDockFrameWnd ----

CVORNDockFrameWnd::CVORNDockFrameWnd(CDockManager* manager, FloatingFrameModel* model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), manager_(manager), model_(model),
      dockBar_(new CDockBarWnd(manager, model->dockBar.get(), this)) {}

void CVORNDockFrameWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().shadow().color());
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
    moving_ = event->button() == Qt::LeftButton;
    grab_ = event->globalPosition().toPoint() - pos();
}

void CVORNDockFrameWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!moving_)
        return;
    move(event->globalPosition().toPoint() - grab_);
    model_->window = ToBarRect(geometry());
}

void CVORNDockFrameWnd::mouseReleaseEvent(QMouseEvent*) {
    moving_ = false;
    manager_->Relayout();
}

// ---- CDockManager ----

CDockManager::CDockManager(QWidget* frame) : frame_(frame) {
    auto* window = dynamic_cast<QMainWindow*>(frame);
    QWidget* center = window != nullptr ? window->takeCentralWidget() : nullptr;
    auto* container = new QWidget(frame);
    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int side = 0; side < 4; ++side)
        sides_[side] = new CDockBarWnd(this, &site_.Side(side), container);
    grid->addWidget(sides_[0], 0, 0, 1, 3);
    grid->addWidget(sides_[1], 1, 0);
    grid->addWidget(sides_[2], 1, 2);
    grid->addWidget(sides_[3], 2, 0, 1, 3);
    if (center != nullptr)
        grid->addWidget(center, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    if (window != nullptr)
        window->setCentralWidget(container);
}

CDockManager::~CDockManager() = default;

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

void CDockManager::ApplyAlignment(ControlBarModel& bar) {
    QWidget* widget = BarWidget(bar.id);
    uint32_t alignment = bar.style & (kBarAlignAny | kBarFloating);
    if (bar.dockBar != nullptr && bar.dockBar->floating)
        alignment = kBarAlignTop | kBarFloating;
    if (auto* toolBar = dynamic_cast<CVORNToolBar*>(widget)) {
        if ((toolBar->Style() & 0xF001) != alignment)
            toolBar->SetAlignment(alignment);
    } else if (auto* editBar = dynamic_cast<CEditBar*>(widget)) {
        editBar->SetFloating(bar.dockBar != nullptr && bar.dockBar->floating);
        if (editBar->Alignment() != (alignment & kBarAlignAny))
            editBar->SetAlignment(alignment);
    }
}

void CDockManager::SyncSizes() {
    for (const auto& bar : site_.Bars()) {
        ApplyAlignment(*bar);
        QWidget* widget = BarWidget(bar->id);
        if (widget == nullptr)
            continue;
        QSize size = widget->sizeHint();
        if (auto* editBar = dynamic_cast<CEditBar*>(widget))
            size = editBar->BarSize();
        bar->rect.right = bar->rect.left + size.width();
        bar->rect.bottom = bar->rect.top + size.height();
    }
}

void CDockManager::PlaceBars(CDockBarWnd* wnd) {
    DockBarModel& dock = *wnd->Model();
    for (ControlBarModel* bar : dock.list) {
        if (bar == nullptr)
            continue;
        QWidget* widget = BarWidget(bar->id);
        if (widget == nullptr)
            continue;
        if (widget->parentWidget() != wnd)
            widget->setParent(wnd);
        widget->setGeometry(ToQRect(bar->rect));
        widget->setVisible(bar->visible && dock.visible);
    }
}

void CDockManager::Relayout() {
    if (inLayout_)
        return;
    inLayout_ = true;
    SyncSizes();
    for (int side = 0; side < 4; ++side) {
        CDockBarWnd* wnd = sides_[side];
        DockBarModel& dock = site_.Side(side);
        const QPoint origin = wnd->mapToGlobal(QPoint(0, 0));
        dock.origin = BarRect{origin.x(), origin.y(), origin.x(), origin.y()};
        dock.Layout(dock.IsHorizontal() ? wnd->width() : wnd->height());
        PlaceBars(wnd);
        wnd->updateGeometry();
    }
    site_.RemoveEmptyFrames();
    for (auto it = frames_.begin(); it != frames_.end();) {
        const bool alive = std::any_of(site_.FloatingFrames().begin(), site_.FloatingFrames().end(),
                                       [&it](const auto& frame) { return frame.get() == it->first; });
        if (!alive) {
            delete it->second;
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
        dock.origin = {frame->window.left + DockSiteModel::kFrameBorder,
                       frame->window.top + DockSiteModel::kFrameBorder + DockSiteModel::kFrameCaption,
                       frame->window.left + DockSiteModel::kFrameBorder,
                       frame->window.top + DockSiteModel::kFrameBorder + DockSiteModel::kFrameCaption};
        dock.Layout(0);
        frame->window.right = dock.origin.right + DockSiteModel::kFrameBorder;
        frame->window.bottom = dock.origin.bottom + DockSiteModel::kFrameBorder;
        wnd->setGeometry(ToQRect(frame->window));
        wnd->DockBar()->setGeometry(DockSiteModel::kFrameBorder, DockSiteModel::kFrameBorder + DockSiteModel::kFrameCaption,
                                    dock.origin.Width(), dock.origin.Height());
        PlaceBars(wnd->DockBar());
        const bool anyVisible = std::any_of(dock.list.begin(), dock.list.end(),
                                            [](const ControlBarModel* bar) { return bar != nullptr && bar->visible; });
        wnd->setVisible(frame->visible && anyVisible && frame_->isVisible());
    }
    site_.client = ToBarRect(GlobalRect(frame_));
    site_.layoutPending = false;
    inLayout_ = false;
}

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
    site_.FloatBar(bar, screenPoint.x(), screenPoint.y());
    Relayout();
}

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

void CDockManager::DropBar(QWidget* widget, QPoint at, bool forceFloat) {
    unsigned id = 0;
    for (const auto& [barId, barWidget] : widgets_)
        if (barWidget == widget)
            id = barId;
    ControlBarModel* bar = site_.FindBar(id);
    if (bar == nullptr)
        return;
    if (!forceFloat) {
        const QRect frame = GlobalRect(frame_);
        const uint32_t allowed[4] = {kBarAlignTop, kBarAlignLeft, kBarAlignRight, kBarAlignBottom};
        for (int side = 0; side < 4; ++side) {
            if (!(bar->dockStyle & allowed[side]))
                continue;
            QRect zone = GlobalRect(sides_[side]);
            switch (side) {
            case 0: zone.setBottom(std::max(zone.bottom(), frame.top() + kDockReach)); zone.setTop(frame.top()); break;
            case 1: zone.setRight(std::max(zone.right(), frame.left() + kDockReach)); break;
            case 2: zone.setLeft(std::min(zone.left(), frame.right() - kDockReach)); break;
            default: zone.setTop(std::min(zone.top(), frame.bottom() - kDockReach)); break;
            }
            if (!zone.contains(at))
                continue;
            const QSize size = widget->sizeHint();
            const bool horizontal = side == 0 || side == 3;
            const int w = horizontal ? size.width() : size.height(), h = horizontal ? size.height() : size.width();
            const BarRect rect{at.x() - w / 2, at.y() - h / 2, at.x() - w / 2 + w, at.y() - h / 2 + h};
            DockBar(id, side, &rect);
            return;
        }
    }
    FloatBar(id, at);
}

void CDockManager::LoadDesktop(DesktopProfile& profile, const std::string& section, const ShowSetting& showSetting) {
    if (const QScreen* screen = QApplication::primaryScreen())
        site_.screen = ToBarRect(screen->geometry());
    CVORNDockState state;
    state.LoadState(profile, section);
    site_.placement = state.placement;
    SetDockState(site_, state, showSetting);
    Relayout();
}

void CDockManager::SaveDesktop(DesktopProfile& profile, const std::string& section) {
    Relayout();
    site_.placement.length = 44;
    site_.placement.showCommand = frame_->isMaximized() ? 3 : 1;
    site_.placement.normal = ToBarRect(frame_->normalGeometry().isValid() ? frame_->normalGeometry() : frame_->geometry());
    CVORNDockState state;
    GetDockState(site_, state);
    state.SaveState(profile, section);
}
