/*
 * Draws small shapes at world points and takes them off again, either by XOR or by putting back
 * saved pixels. Show maps the world point to device coordinates, works out the half-size and calls
 * Paint. In copy mode Paint first stores the pixels underneath, and Hide later writes them back;
 * in XOR mode Hide simply calls Paint again. The size values are file-level state shared by all
 * markers, so SetScreenWidth should run before anything is shown. The handle set owns its handles
 * and relies on erasing them in the reverse of the drawing order.
 */
#include "Tools/Core/PointMarker.h"

#include <cstdlib>

#include "kddb/Kddb.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"

namespace {

// Pixels; HitTest measures against this value, while drawing uses g_halfSize, which is in logical
// units.
int g_baseSize = 4;
int g_halfSize = 4;

// Computes a * b / c in 64 bits, rounded to nearest with halves away from zero: for 5, 1, 2 the
// product 5 gains 1 and 6 / 2 gives 3. A zero divisor answers -1, which Show rejects because it
// only accepts a positive half-size.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>((product + (product >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

void CPointMarker::SetScreenWidth(int pixels) {
    g_baseSize = pixels <= 700 ? 3 : pixels > 1100 ? 5 : 4;
    g_halfSize = g_baseSize;
}

int CPointMarker::BaseSize() {
    return g_baseSize;
}

int CPointMarker::HalfSize() {
    return g_halfSize;
}

CPointMarker::CPointMarker(int kind, uint32_t color, int xorMode)
    : world_(VertexNewEx(0, 0, 0)), xor_(xorMode), kind_(kind), color_(color) {}

// A marker still on screen is erased here, which uses window_, so the viewport must outlive any
// marker shown in it.
CPointMarker::~CPointMarker() {
    if (shown_)
        Hide(1);
    VertexDispose(&world_);
}

void CPointMarker::SetPosition(double x, double y) {
    if (!world_)
        return;
    if (shown_) {
        // Erasing comes first because Hide works from the old device position or the old saved
        // pixels, and Show overwrites both.
        Hide(1);
        VertexSet(world_, x, y, world_->z);
        if (window_)
            Show(window_);
        return;
    }
    VertexSet(world_, x, y, world_->z);
}

void CPointMarker::Show(Viewport* viewport) {
    // Shown again where it stands (a repaint of the view): only what the repaint drew is new
    // background.
    refreshing_ = shown_ && !xor_ && viewport == window_;
    // Cleared before the early returns, so a marker that cannot be drawn counts as hidden, and
    // Paint sees it as new and saves its background.
    shown_ = false;
    if (!viewport || !world_)
        return;
    Vertex* mapped = VertexNewFromEx(world_);
    if (!mapped)
        return;
    ViewportEVtoWV(viewport, world_, mapped);
    int32_t x = 0, y = 0;
    // A nonzero answer from DoubleToInt means the coordinate does not fit an int; the marker then
    // keeps its old device position and is not painted.
    const bool fits = !DoubleToInt(&mapped->x, &x) && !DoubleToInt(&mapped->y, &y);
    const bool inside = VertexInExtentsAtAll(world_, ViewportGetExtents(viewport), 0) != 0;
    VertexDispose(&mapped);
    if (!fits)
        return;
    ViewportAttachDC(viewport);
    platform::DeviceContext* dc = ViewportGetDC(viewport);
    if (dc) {
        const platform::Point windowExt = dc->GetWindowExt(), viewportExt = dc->GetViewportExt();
        // Converts the pixel size to logical units so the marker looks equally large at any scale:
        // base 4 with a window extent of 200 over a viewport extent of 100 gives 8.
        const int half = MulDiv(g_baseSize, windowExt.x & 0xFFFF, viewportExt.x & 0xFFFF);
        g_halfSize = half > 0 ? half : g_baseSize;
    }
    mappedX_ = x;
    mappedY_ = y;
    KddbPoint point{x, y};
    ViewportDPtoLP(viewport, &point, 1);
    deviceX_ = point.x;
    deviceY_ = point.y;
    // Outside the view's extents the device position is still updated, but nothing is painted and
    // shown_ stays false.
    if (inside && dc)
        Paint(viewport, dc);
    ViewportDetachDC(viewport);
}

void CPointMarker::Paint(Viewport* window, platform::DeviceContext* dc) {
    // Set before SaveBackground, which compares the saved view with window_ and then records it.
    window_ = window;
    const int h = g_halfSize, x = deviceX_, y = deviceY_;
    const platform::RasterOp2 rop = dc->SetRop2(xor_ ? platform::RasterOp2::XorPen : platform::RasterOp2::CopyPen);
    // Must precede all drawing, or the saved pixels would contain the marker itself. The flag from
    // Show is good for one paint only.
    if (!xor_ && !shown_)
        SaveBackground(dc, refreshing_);
    refreshing_ = false;
    // XOR with a white pen inverts the pixels, so a second identical pass restores them.
    platform::PenPtr oldPen =
        dc->SelectObject(platform::CreatePen(platform::PenStyle::Solid, 1, xor_ ? 0xFFFFFF : 0x000000));
    const bool filled = kind_ == kFilledSquare || kind_ == kFilledCircle || kind_ == kFilledDiamond;
    platform::BrushPtr oldBrush = dc->SelectObject(
        filled ? platform::CreateSolidBrush(color_) : platform::GetStockBrush(platform::StockObject::NullBrush));
    switch (kind_) {
    case kPlus:
        dc->MoveTo(x - h, y);
        dc->LineTo(x + h, y);
        dc->MoveTo(x, y - h);
        dc->LineTo(x, y + h);
        break;
    case kCross:
        dc->MoveTo(x - h, y - h);
        dc->LineTo(x + h, y + h);
        dc->MoveTo(x - h, y + h);
        dc->LineTo(x + h, y - h);
        break;
    case kFilledSquare:
        dc->Rectangle(x - h, y - h, x + h, y + h);
        break;
    case kSquare: {
        // Polyline does not close a figure, so the first corner is repeated as the fifth point;
        // Polygon below closes the diamond by itself.
        const platform::Point outline[] = {{x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
        dc->Polyline(outline, 5);
        break;
    }
    case kFilledCircle:
    case kCircle:
        dc->Ellipse(x - h, y - h, x + h, y + h);
        break;
    default: {
        const platform::Point diamond[] = {{x - h, y}, {x, y - h}, {x + h, y}, {x, y + h}};
        dc->Polygon(diamond, 4);
        break;
    }
    }
    // The previous brush, pen and raster mode go back because the context belongs to the viewport.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetRop2(rop);
    shown_ = true;
}

void CPointMarker::Hide(int update) {
    (void)update;
    if (!shown_)
        return;
    if (window_) {
        // Paint sets shown_ to true even when it is erasing, so the flag has to be cleared after
        // this block.
        if (xor_) {
            ViewportAttachDC(window_);
            if (platform::DeviceContext* dc = ViewportGetDC(window_))
                Paint(window_, dc);
            ViewportDetachDC(window_);
        } else {
            RestoreBackground();
        }
    }
    shown_ = false;
}

void CPointMarker::CopyPosition(Vertex* vertex) const {
    if (vertex && world_)
        VertexSet(vertex, world_->x, world_->y, world_->z);
}

void CPointMarker::SaveBackground(platform::DeviceContext* dc, bool refresh) {
    // The extra one is the centre pixel: a half-size of 4 needs 9 pixels, from x - 4 to x + 4.
    const int h = g_halfSize, size = 2 * h + 1;
    if (refresh && saved_ && savedSize_ == size && savedX_ == deviceX_ - h && savedY_ == deviceY_ - h &&
        savedWindow_ == window_) {
        // A repaint under the shown marker: what it painted (inside its clip) is the new background;
        // elsewhere the surface still shows the marker, and the saved pixels stay.
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size;) {
                if (!dc->PtVisible(savedX_ + column, savedY_ + row)) {
                    ++column;
                    continue;
                }
                // Extends over neighbouring visible pixels so that each visible run in a row is
                // copied with one BitBlt.
                int end = column + 1;
                while (end < size && dc->PtVisible(savedX_ + end, savedY_ + row))
                    ++end;
                saved_->BitBlt(column, row, end - column, 1, dc, savedX_ + column, savedY_ + row, platform::kSrcCopy);
                column = end;
            }
        }
        return;
    }
    if (!saved_ || savedSize_ != size) {
        saved_ = std::make_unique<platform::RasterContext>();
        if (!saved_->SelectObject(platform::CreateCompatibleBitmap(size, size))) {
            // Without a bitmap there is no saved background, and RestoreBackground then returns
            // false without drawing.
            saved_.reset();
            return;
        }
        savedSize_ = size;
    }
    savedX_ = deviceX_ - h;
    savedY_ = deviceY_ - h;
    saved_->BitBlt(0, 0, size, size, dc, savedX_, savedY_, platform::kSrcCopy);
    savedWindow_ = window_;
}

bool CPointMarker::RestoreBackground() {
    // The pixels are valid only for the view they were taken from.
    if (!saved_ || savedWindow_ != window_ || !window_)
        return false;
    ViewportAttachDC(window_);
    platform::DeviceContext* dc = ViewportGetDC(window_);
    if (dc)
        dc->BitBlt(savedX_, savedY_, savedSize_, savedSize_, saved_.get(), 0, 0, platform::kSrcCopy);
    ViewportDetachDC(window_);
    // Marks the background as used: a second restore does nothing, and the next SaveBackground
    // takes a full copy instead of a refresh.
    savedWindow_ = nullptr;
    return dc != nullptr;
}

// Works in device pixels around the last mapped position. With base 4, a square accepts offsets up
// to 4 on both axes and a diamond accepts a sum up to 4. A circle allows a sum of 5, so (3, 2)
// hits and (3, 3) misses. Plus and cross markers cannot be hit.
int CHandleMarker::HitTest(int x, int y) const {
    const int dx = std::abs(x - deviceX_), dy = std::abs(y - deviceY_), b = BaseSize();
    switch (kind_) {
    case kFilledSquare:
    case kSquare:
        return dx <= b && dy <= b;
    case kFilledCircle:
    case kCircle:
        return dx + dy <= b + 1;
    case kFilledDiamond:
    case kDiamond:
        return dx + dy <= b;
    default:
        return 0;
    }
}

CSelectHandles::~CSelectHandles() {
    Clear();
}

void CSelectHandles::Add(CHandleMarker* handle) {
    handles_.push_back(handle);
}

// Deletes the handles, so pointers obtained from At become invalid; a handle still shown erases
// itself in its destructor.
void CSelectHandles::Clear() {
    for (CHandleMarker* handle : handles_)
        delete handle;
    handles_.clear();
    shownMark_ = false;
}

void CSelectHandles::ShowHandles() {
    if (!viewport_ || handles_.empty())
        return;
    for (CHandleMarker* handle : handles_)
        handle->Show(viewport_);
    shownMark_ = true;
}

void CSelectHandles::EraseHandles() {
    shownMark_ = false;
    if (!viewport_ || handles_.empty())
        return;
    // Where handles overlap, a later one saved pixels that include an earlier one, so undoing them
    // backwards brings back the original picture.
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it)
        (*it)->Hide(std::next(it) == handles_.rend() ? 1 : 0);
}

int CSelectHandles::GetReferencePoint(Vertex* vertex) const {
    if (handles_.empty() || first_ >= Count())
        return 0;
    handles_[first_]->CopyPosition(vertex);
    vertex->z = 0;
    return 1;
}

int CSelectHandles::GetSecondReferencePoint(Vertex* vertex) const {
    // The second index starts as 1, so a set with a single handle answers 0 and leaves the vertex
    // untouched.
    if (handles_.empty() || second_ >= Count())
        return 0;
    handles_[second_]->CopyPosition(vertex);
    vertex->z = 0;
    return 1;
}
