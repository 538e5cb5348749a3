#include "Shell/DockContext.h"

namespace {

// a × b / c rounded, as the platform's MulDiv; 0 when c is 0.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return 0;
    long long product = static_cast<long long>(a) * b, divisor = c;
    if (divisor < 0)
        product = -product, divisor = -divisor;
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor
                                         : -((-product + divisor / 2) / divisor));
}

// A rectangle of the size placed so that the point keeps its proportional position in `from`.
BarRect Proportional(int x, int y, int width, int height, const BarRect& from) {
    const int left = x - MulDiv(width, x - from.left, from.Width());
    const int top = y - MulDiv(height, y - from.top, from.Height());
    return {left, top, left + width, top + height};
}

// The rectangle shifted, when needed, so that the point lies at least the inset inside it.
void AdjustRectToPoint(BarRect* rect, int x, int y) {
    constexpr int inset = CVORNDockContext::kPointInset;
    int dx = 0, dy = 0;
    if (x < rect->left + inset)
        dx = x - inset - rect->left;
    else if (x > rect->right - 1 - inset)
        dx = x + inset + 1 - rect->right;
    if (y < rect->top + inset)
        dy = y - inset - rect->top;
    else if (y > rect->bottom - 1 - inset)
        dy = y + inset + 1 - rect->bottom;
    *rect = rect->Moved(dx, dy);
}

bool Intersects(const BarRect& a, const BarRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The sides in the order they are tried, with their alignment bits.
constexpr struct {
    int side;
    uint32_t alignment;
} kSideOrder[4] = {{0, kBarAlignTop}, {3, kBarAlignBottom}, {1, kBarAlignLeft}, {2, kBarAlignRight}};

constexpr uint32_t kVerticalSides = kBarAlignLeft | kBarAlignRight;

} // namespace

bool CVORNDockContext::IsHorizontal() const {
    return !(startStyle_ & kBarFloating) && (startStyle_ & kBarAlignHorizontal) != 0;
}

bool CVORNDockContext::FloatsInRows() const {
    return IsHorizontal() != flip_;
}

void CVORNDockContext::StartDrag(int x, int y, const DragBarInfo& bar, bool forceFloat, bool flip) {
    info_ = bar;
    startStyle_ = bar.style & (kBarAlignAny | kBarFloating);
    resize_ = false;
    edge_ = 0;
    const BarRect& r = bar.window;
    dragHorz_ = Proportional(x, y, bar.rowWidth, bar.rowHeight, r);
    dragVert_ = Proportional(x, y, bar.columnWidth, bar.columnHeight, r);
    bar_ = r;
    floatHorz_ = DockSiteModel::FloatingFrameRect(dragHorz_);
    floatVert_ = DockSiteModel::FloatingFrameRect(dragVert_);
    frame_ = DockSiteModel::FloatingFrameRect(bar_);
    for (BarRect* rect : {&dragHorz_, &dragVert_, &floatHorz_, &floatVert_, &bar_, &frame_})
        AdjustRectToPoint(rect, x, y);
    lastX_ = x, lastY_ = y;
    tracking_ = true;
    forceFloat_ = forceFloat;
    flip_ = false;
    SetFlip(flip);
    UpdateDockSide();
}

void CVORNDockContext::StartResize(int x, int y, const DragBarInfo& bar, const BarRect& frame, int edge,
                                   SizeRect sizeRect) {
    info_ = bar;
    startStyle_ = bar.style & (kBarAlignAny | kBarFloating);
    resize_ = true;
    edge_ = edge;
    sizeRect_ = std::move(sizeRect);
    // The bar and its frame stay where they are: the point lies on the frame's border, outside
    // the bar, and moving them to it would shift the frame when the resize ends.
    dragHorz_ = bar.window;
    bar_ = bar.window;
    dragVert_ = Proportional(x, y, bar.columnWidth, bar.columnHeight, bar.window);
    floatHorz_ = DockSiteModel::FloatingFrameRect(dragHorz_);
    floatVert_ = DockSiteModel::FloatingFrameRect(dragVert_);
    frame_ = frame;
    frameBorder_ = {frame.left - bar_.left, frame.top - bar_.top, frame.right - bar_.right,
                    frame.bottom - bar_.bottom};
    // The press lies on the frame's border, some pixels off the bar's edge: the edge follows the
    // pointer at that distance, so that the bar keeps its size until the pointer moves.
    grabX_ = edge == kHitLeft ? x - bar_.left : edge == kHitRight ? x - bar_.right : 0;
    grabY_ = edge == kHitTop ? y - bar_.top : edge == kHitBottom ? y - bar_.bottom : 0;
    flip_ = forceFloat_ = false;
    dockSide_ = 0;
    tracking_ = true;
    lastX_ = x, lastY_ = y;
    ResizeMove(x, y);
}

void CVORNDockContext::Move(int x, int y) {
    if (!tracking_)
        return;
    if (resize_) {
        ResizeMove(x, y);
        return;
    }
    const int dx = x - lastX_, dy = y - lastY_;
    for (BarRect* rect : {&dragHorz_, &dragVert_, &floatHorz_, &floatVert_, &bar_, &frame_})
        *rect = rect->Moved(dx, dy);
    lastX_ = x, lastY_ = y;
    UpdateDockSide();
}

void CVORNDockContext::ResizeMove(int pointX, int pointY) {
    const int x = pointX - grabX_, y = pointY - grabY_;
    const BarRect& b = bar_;
    int width = 0;
    switch (edge_) {
    case kHitLeft:
        width = b.right - x;
        break;
    case kHitRight:
        width = x - b.left;
        break;
    case kHitTop:
        width = b.Width() + (y - b.top);
        break;
    case kHitBottom:
        width = b.Width() - (y - b.bottom);
        break;
    default:
        return;
    }
    const bool unmoved = (edge_ == kHitLeft && x == b.left) || (edge_ == kHitRight && x == b.right) ||
                         (edge_ == kHitTop && y == b.top) || (edge_ == kHitBottom && y == b.bottom);
    if (unmoved) {
        lastX_ = pointX, lastY_ = pointY;
        return;
    }
    int newWidth = b.Width(), newHeight = b.Height();
    BarRect fitted;
    if (width >= 1 && sizeRect_ && sizeRect_(width, &fitted)) {
        newWidth = fitted.Width(), newHeight = fitted.Height();
    } else if (info_.dockStyle & kVerticalSides) {
        newWidth = dragVert_.Width(), newHeight = dragVert_.Height();
    }
    switch (edge_) {
    case kHitLeft:
        bar_.left = bar_.right - newWidth;
        bar_.bottom = bar_.top + newHeight;
        break;
    case kHitTop:
        bar_.right = bar_.left + newWidth;
        bar_.top = bar_.bottom - newHeight;
        break;
    default:
        bar_.right = bar_.left + newWidth;
        bar_.bottom = bar_.top + newHeight;
        break;
    }
    lastX_ = pointX, lastY_ = pointY;
    frame_ = {bar_.left + frameBorder_.left, bar_.top + frameBorder_.top, bar_.right + frameBorder_.right,
              bar_.bottom + frameBorder_.bottom};
}

void CVORNDockContext::SetForceFloat(bool down) {
    if (!tracking_ || resize_)
        return;
    forceFloat_ = down;
    UpdateDockSide();
}

void CVORNDockContext::SetFlip(bool down) {
    if (!tracking_ || resize_)
        return;
    // Only a bar that may dock both ways turns over.
    const bool both = (info_.dockStyle & kBarAlignHorizontal) && (info_.dockStyle & kVerticalSides);
    flip_ = down && both && !(info_.dockStyle & kBarFloating);
    UpdateDockSide();
}

unsigned CVORNDockContext::DockTest(const BarRect& rect, uint32_t sides) const {
    for (const auto& [side, alignment] : kSideOrder) {
        if (!(sides & alignment))
            continue;
        // An empty dock bar still has its edge of the frame.
        BarRect area = info_.sides[side];
        if (area.Width() == 0)
            ++area.right;
        if (area.Height() == 0)
            ++area.bottom;
        if (Intersects(area, rect))
            return kDockBarTop + static_cast<unsigned>(side);
    }
    return 0;
}

void CVORNDockContext::UpdateDockSide() {
    dockSide_ = 0;
    if (forceFloat_ || resize_)
        return;
    const uint32_t rows = info_.dockStyle & kBarAlignHorizontal;
    const uint32_t columns = info_.dockStyle & kVerticalSides;
    // First in the orientation the bar has (or, with Shift, the other one); without Shift the
    // other orientation is tried too, so that a row dragged to a side docks there as a column.
    const bool inRows = FloatsInRows();
    dockSide_ = inRows ? DockTest(dragHorz_, rows) : DockTest(dragVert_, columns);
    if (dockSide_ == 0 && !flip_)
        dockSide_ = inRows ? DockTest(dragVert_, columns) : DockTest(dragHorz_, rows);
}

DragShape CVORNDockContext::Shape() const {
    if (!tracking_)
        return {};
    if (dockSide_ != 0) {
        const bool sideInRows = dockSide_ == kDockBarTop || dockSide_ == kDockBarBottom;
        return {sideInRows ? dragHorz_ : dragVert_, 1, false};
    }
    if ((startStyle_ & kBarFloating) || resize_)
        return {frame_, kFloatBorder, true};
    return {FloatsInRows() ? floatHorz_ : floatVert_, kFloatBorder, true};
}

CVORNDockContext::Result CVORNDockContext::End() {
    Result result;
    if (!tracking_)
        return result;
    tracking_ = false;
    if (resize_) {
        resize_ = false;
        result.kind = Result::kRefloat;
        result.x = frame_.left, result.y = frame_.top;
        result.width = bar_.Width();
        return result;
    }
    if (dockSide_ != 0) {
        const bool sideInRows = dockSide_ == kDockBarTop || dockSide_ == kDockBarBottom;
        result.kind = Result::kDock;
        result.dockBar = dockSide_;
        result.rect = sideInRows ? dragHorz_ : dragVert_;
        return result;
    }
    result.kind = Result::kFloat;
    if (startStyle_ & kBarFloating) {
        result.alignment = 0;
        result.x = frame_.left, result.y = frame_.top;
    } else {
        const BarRect& rect = FloatsInRows() ? floatHorz_ : floatVert_;
        result.alignment = FloatsInRows() ? kBarAlignTop : kBarAlignLeft;
        result.x = rect.left, result.y = rect.top;
    }
    return result;
}

void CVORNDockContext::Cancel() {
    tracking_ = false;
    resize_ = false;
    dockSide_ = 0;
}
