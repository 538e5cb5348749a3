// Zoom, scrolling and sizing of the drawing view: the first world window, the viewport kept in step
// with the window, the world mapped onto scroll bars of the range 0..32000, scroll codes, arrow keys
// and pans that move the retained image and draw only the strip that came in.
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/AppServices.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "View/KD25View.h"

namespace {

// SetupViewport reads these four as the window to open with: the minimum and maximum of x, then
// those of y.
constexpr uint16_t kVpXMin = 20582;
constexpr uint16_t kVpXMax = 20583;
constexpr uint16_t kVpYMin = 20584;
constexpr uint16_t kVpYMax = 20585;
constexpr uint16_t kZoomFactor = 20742;

// Being a copy in world units, it keeps the old numbers when the viewport is given a new window.
struct WorldWindow {
    double x1, y1, x2, y2;
    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
    double CenterX() const { return (x1 + x2) / 2; }
    double CenterY() const { return (y1 + y2) / 2; }
};

// False for a null viewport, invalid extents or a window without a positive width and height, so
// after true callers can rely on Width() and Height() being above 0.
bool GetWindow(Viewport* viewport, WorldWindow* window) {
    const Extents* e = viewport != nullptr ? ViewportGetExtents(viewport) : nullptr;
    if (e == nullptr || !ExtentsValid(e))
        return false;
    *window = {e->x1, e->y1, e->x2, e->y2};
    return window->x2 > window->x1 && window->y2 > window->y1;
}

void WarningBeep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

// A null document or a missing root counts as empty, so after true the callers use both without
// checking them again.
bool HasGraphics(CKD25Doc* document) {
    Graphic* root = document != nullptr ? document->GetRootGraphic() : nullptr;
    return root != nullptr && GraphicCount(root, 0, 1) != 0;
}

} // namespace

// ---- zoom ----

void CKD25View::ZoomAbout(double cx, double cy, double factor) {
    // The current window is measured between two opposite client corners; fabs makes the order of
    // the world coordinates irrelevant.
    const QRect client = ClientRect();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WindowToWorld(client.left(), client.top(), &x1, &y1);
    WindowToWorld(client.left() + client.width(), client.top() + client.height(), &x2, &y2);
    // The factor scales the window, not the picture: below 1 zooms in, and 1.0 only moves the
    // centre. A window 200 wide with factor 0.5 gives hw = 50, so the new one runs from cx - 50 to
    // cx + 50.
    const double hw = std::fabs(x1 - x2) * factor / 2;
    const double hh = std::fabs(y1 - y2) * factor / 2;
    if (!ViewportSetExtentsEx(viewport_, cx - hw, cy - hh, 0, cx + hw, cy + hh, 0, VIEWPORT_EQUAL_SCALES))
        WarningBeep();
}

// A refused zoom beeps and gives 1.0, with which ZoomAbout keeps the scale. Without a document, a
// paper or a valid window there is nothing to compare with, and the factor passes unchanged.
double CKD25View::ClampZoomFactor(double factor) {
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    WorldWindow window{};
    if (GetKdDocument() == nullptr || !GetPaperWorldRect(&px1, &py1, &px2, &py2) || !GetWindow(viewport_, &window))
        return factor;
    const double pw = px2 - px1, ph = py2 - py1;
    const double vw = window.Width(), vh = window.Height();
    // One axis beyond the limit is enough to refuse. For paper 400 wide, zooming in stops at a
    // window 0.004 wide and zooming out at one 200000000 wide.
    const bool refused = factor <= 1 ? (factor * vw < pw * 0.00001 || factor * vh < ph * 0.00001)
                                     : (pw * 500000 < factor * vw || ph * 500000 < factor * vh);
    if (!refused)
        return factor;
    WarningBeep();
    return 1.0;
}

// Without a paper rectangle the view keeps its window and is not redrawn.
void CKD25View::ZoomToPaper() {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!GetPaperWorldRect(&x1, &y1, &x2, &y2))
        return;
    if (!ViewportSetExtentsEx(viewport_, x1, y1, 0, x2, y2, 0,
                              VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES | VIEWPORT_MARGIN))
        WarningBeep();
    RedrawView(true);
}

void CKD25View::ZoomToExtents() {
    CKD25Doc* document = GetKdDocument();
    if (!HasGraphics(document)) {
        ZoomToPaper();
        return;
    }
    platform::Host().BeginWaitCursor();
    Extents* extents = GraphicGetExtentsSel(document->GetRootGraphic(), 0);
    if (extents == nullptr || !ViewportSetExtents(viewport_, extents, VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES | VIEWPORT_MARGIN))
        WarningBeep();
    platform::Host().EndWaitCursor();
    RedrawView(true);
}

double CKD25View::ZoomFactorSetting() const {
    // $ZOOMFACTOR; 2 when it cannot be read or could not zoom.
    double factor = 2.0;
    // A zero would make ZoomIn divide by it, and a negative factor would swap the window's edges
    // in ZoomAbout.
    if (services_ == nullptr || !services_->GetSysNumeric(kZoomFactor, &factor) || !std::isfinite(factor) ||
        !(factor > 0))
        factor = 2.0;
    return factor;
}

// The setting is inverted because ZoomAbout scales the window: 2 becomes 0.5, and half the
// previous width fills the client. ZoomOut passes the setting as it is.
void CKD25View::ZoomIn() {
    const QRect client = ClientRect();
    double cx = 0, cy = 0;
    WindowToWorld(client.width() / 2, client.height() / 2, &cx, &cy);
    ZoomAbout(cx, cy, ClampZoomFactor(1.0 / ZoomFactorSetting()));
    RedrawView(true);
}

void CKD25View::ZoomOut() {
    const QRect client = ClientRect();
    double cx = 0, cy = 0;
    WindowToWorld(client.width() / 2, client.height() / 2, &cx, &cy);
    ZoomAbout(cx, cy, ClampZoomFactor(ZoomFactorSetting()));
    RedrawView(true);
}

void CKD25View::ZoomPrevious() {
    Drawing* drawing = GetDrawing();
    Extents* previous = drawing != nullptr ? DrawingGetPreviousViewExtents(drawing) : nullptr;
    if (previous == nullptr || !ExtentsValid(previous) || !(previous->x2 > previous->x1) || !(previous->y2 > previous->y1)) {
        ZoomToPaper();
        return;
    }
    // The previous view is copied: setting the window makes the current one the previous.
    const double x1 = previous->x1, y1 = previous->y1, x2 = previous->x2, y2 = previous->y2;
    platform::Host().BeginWaitCursor();
    if (!ViewportSetExtentsEx(viewport_, x1, y1, 0, x2, y2, 0, VIEWPORT_EQUAL_SCALES))
        WarningBeep();
    platform::Host().EndWaitCursor();
    RedrawView(true);
}

// ---- redraw ----

void CKD25View::RedrawView(bool now) {
    // A redraw asked for during painting is dropped, so a paint cannot invalidate the view again.
    if (painting_)
        return;
    Invalidate();
    WorldWindow window{};
    // Bars and rulers wait until SetupViewport has set viewportReady_ and the window is valid; the
    // invalidation above happens either way.
    if (viewportReady_ && GetWindow(viewport_, &window)) {
        UpdateScrollRanges();
        UpdateRulers();
    }
    if (now) {
        platform::Host().BeginWaitCursor();
        UpdateWindow();
        platform::Host().EndWaitCursor();
    }
}

// ---- sizing ----

QSize CKD25View::MeasureClient(bool* horizontal, bool* vertical) {
    // The size is computed without moving the bars, so this can run before LayoutScrollBars. Both
    // bars are wanted or neither is, and they are wanted when the setting cannot be read. With
    // bars 16 pixels thick, a view of 800 by 600 leaves a client of 784 by 584.
    int32_t bars = 1;
    if (services_ == nullptr || !services_->GetSysInt(var::kScrollBars, &bars))
        bars = 1;
    const int barHeight = hbar_->sizeHint().height();
    const int barWidth = vbar_->sizeHint().width();
    int w = width();
    int h = height();
    bool wanted = bars != 0;
    // A window too small for both bars shows none.
    if (wanted && (w <= barWidth || h <= barHeight) && w > 0 && h > 0)
        wanted = false;
    if (wanted) {
        w -= barWidth;
        h -= barHeight;
    }
    *horizontal = wanted;
    *vertical = wanted;
    return QSize(w, h);
}

void CKD25View::LayoutScrollBars() {
    bool horizontal = false, vertical = false;
    const QSize client = MeasureClient(&horizontal, &vertical);
    // While settingBars_ is set OnScrollBarAction returns at once, so placing the bars cannot
    // scroll the view.
    settingBars_ = true;
    if (horizontal) {
        hbar_->setGeometry(0, client.height(), client.width(), height() - client.height());
        hbar_->show();
    } else {
        hbar_->hide();
    }
    if (vertical) {
        vbar_->setGeometry(client.width(), 0, width() - client.width(), client.height());
        vbar_->show();
    } else {
        vbar_->hide();
    }
    settingBars_ = false;
}

// With a null size this does its work once, until viewportReady_ is set; an explicit size is
// applied on each call. The first window is the saved one, the drawing's extents when the saved
// one is unusable, or the paper when there are no graphics.
void CKD25View::SetupViewport(const QSize* size) {
    if (size == nullptr && viewportReady_)
        return;
    Drawing* drawing = GetDrawing();
    if (drawing == nullptr || viewport_ == nullptr)
        return;
    QSize client;
    if (size != nullptr) {
        client = *size;
    } else {
        // Keeps OnSize from updating the bars and ranges while they are being laid out here.
        scrollGuard_ = true;
        bool horizontal = false, vertical = false;
        client = MeasureClient(&horizontal, &vertical);
        LayoutScrollBars();
        scrollGuard_ = false;
    }
    // At least one pixel each way, so that a view still without a size does not give the viewport
    // an empty rectangle.
    const KddbRect rect{0, 0, std::max(client.width(), 1), std::max(client.height(), 1)};
    ViewportSetRect(viewport_, &rect);
    ViewportSetGDIStuff(viewport_, this, nullptr, 1, 0);
    DrawingViewportAdd(drawing, viewport_);
    // Set before the zoom calls below, because their RedrawView updates the scroll bars and rulers
    // only when it is true.
    viewportReady_ = true;
    CKD25Doc* document = GetKdDocument();
    if (!HasGraphics(document)) {
        ZoomToPaper();
        return;
    }
    // Without a variable table the zeros remain, fail the test x2 > x1 and lead to ZoomToExtents.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (Table* variables = document->GetVariableTable()) {
        TableGetNumericVar(variables, kVpXMin, &x1);
        TableGetNumericVar(variables, kVpYMin, &y1);
        TableGetNumericVar(variables, kVpXMax, &x2);
        TableGetNumericVar(variables, kVpYMax, &y2);
    }
    if (!(x2 > x1) || !(y2 > y1) || !std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) ||
        !std::isfinite(y2)) {
        ZoomToExtents();
        return;
    }
    if (!ViewportSetExtentsEx(viewport_, x1, y1, 0, x2, y2, 0, VIEWPORT_EQUAL_SCALES))
        WarningBeep();
    RedrawView(true);
}

void CKD25View::OnSize(int, int) {
    // A context held over the retained image (a tool's) draws within the image's new size.
    if (windowDc_ != nullptr)
        windowDc_->FollowSurfaceSize();
    // UpdateScrollRanges lays out the bars itself; the guard stops a resize raised meanwhile from
    // starting that work again.
    if (scrollBarsPending_ || scrollGuard_)
        return;
    if (viewportReady_) {
        LayoutScrollBars();
        UpdateScrollRanges();
        UpdateRulers();
    }
}

// ---- scroll ranges and positions ----

void CKD25View::UpdateScrollRanges() {
    if (scrollGuard_ || !viewportReady_ || GetKdDocument() == nullptr)
        return;
    // Each return from here on has to clear the guard, or OnSize and later range updates would
    // stay blocked.
    scrollGuard_ = true;
    bool horizontal = false, vertical = false;
    const QSize client = MeasureClient(&horizontal, &vertical);
    LayoutScrollBars();
    // A unit of 0 marks an axis without a mapping; UpdateScrollPositions skips it instead of
    // dividing by it.
    scrollRefX_ = scrollRefY_ = scrollUnitX_ = scrollUnitY_ = 0;
    if (client.width() <= 0 || client.height() <= 0) {
        scrollGuard_ = false;
        return;
    }
    const KddbRect rect{0, 0, client.width(), client.height()};
    ViewportSetRect(viewport_, &rect);
    WorldWindow window{};
    if (!GetWindow(viewport_, &window)) {
        scrollGuard_ = false;
        return;
    }
    const double w = window.Width(), h = window.Height();
    // The scrollable world starts as three window sizes to each side of the centre and then grows
    // to hold the paper and the graphics, so there is room to scroll even when the whole drawing
    // is in view.
    double lox = window.CenterX() - 3 * w, hix = window.CenterX() + 3 * w;
    double loy = window.CenterY() - 3 * h, hiy = window.CenterY() + 3 * h;
    double px1 = 0, py1 = 0, px2 = 1, py2 = 1;
    if (!GetPaperWorldRect(&px1, &py1, &px2, &py2))
        px1 = 0, py1 = 0, px2 = 1, py2 = 1;
    scrollRefX_ = (px1 + px2) / 2;
    scrollRefY_ = (py1 + py2) / 2;
    lox = std::min({lox, px1, px2}), hix = std::max({hix, px1, px2});
    loy = std::min({loy, py1, py2}), hiy = std::max({hiy, py1, py2});
    CKD25Doc* document = GetKdDocument();
    if (HasGraphics(document)) {
        const Extents* e = GraphicGetExtentsSel(document->GetRootGraphic(), 0);
        if (e != nullptr && ExtentsValid(e)) {
            lox = std::min(lox, static_cast<double>(e->x1)), hix = std::max(hix, static_cast<double>(e->x2));
            loy = std::min(loy, static_cast<double>(e->y1)), hiy = std::max(hiy, static_cast<double>(e->y2));
        }
    }
    // The unit is the world length of the full scroll range, taken symmetric about the paper's
    // centre. For paper from 0 to 400 and a window from 100 to 300, the world runs from -400 to
    // 800, the reference is 200 and the unit 2 * 600 = 1200.
    scrollUnitX_ = 2 * std::max(std::fabs(hix - scrollRefX_), std::fabs(scrollRefX_ - lox));
    scrollUnitY_ = 2 * std::max(std::fabs(hiy - scrollRefY_), std::fabs(scrollRefY_ - loy));
    settingBars_ = true;
    if (horizontal && scrollUnitX_ > 0) {
        // The thumb's length is the window's share of the unit: 200 / 1200 of 32000 is 5333, which
        // leaves the values 0 to 26667.
        const int page = static_cast<int>(std::min<double>(kScrollRange, w / scrollUnitX_ * kScrollRange));
        hbar_->setPageStep(page);
        hbar_->setRange(0, std::max(0, kScrollRange - page));
    }
    if (vertical && scrollUnitY_ > 0) {
        const int page = static_cast<int>(std::min<double>(kScrollRange, h / scrollUnitY_ * kScrollRange));
        vbar_->setPageStep(page);
        vbar_->setRange(0, std::max(0, kScrollRange - page));
    }
    settingBars_ = false;
    // Comes after setRange, because a Qt slider holds its value within the current range.
    UpdateScrollPositions();
    scrollGuard_ = false;
}

void CKD25View::UpdateScrollPositions() {
    WorldWindow window{};
    if (!GetWindow(viewport_, &window))
        return;
    settingBars_ = true;
    if (scrollUnitX_ != 0) {
        // p is the middle of the thumb, while setValue takes its start, hence half a page less. A
        // window centred on the reference gives p = 16000 and, with a page of 5333, the value
        // 13333.
        const double p = std::clamp((window.CenterX() - scrollRefX_) / scrollUnitX_ * kScrollRange + kScrollRange / 2,
                                    0.0, static_cast<double>(kScrollRange));
        const double page = std::min<double>(kScrollRange, window.Width() / scrollUnitX_ * kScrollRange);
        hbar_->setValue(static_cast<int>(std::max(0.0, p - page / 2)));
    }
    if (scrollUnitY_ != 0) {
        // The sign is reversed because world y rises upwards while the bar's values grow
        // downwards: a centre a quarter of the unit above the reference gives 8000.
        const double p = std::clamp((window.CenterY() - scrollRefY_) / scrollUnitY_ * -kScrollRange + kScrollRange / 2,
                                    0.0, static_cast<double>(kScrollRange));
        const double page = std::min<double>(kScrollRange, window.Height() / scrollUnitY_ * kScrollRange);
        vbar_->setValue(static_cast<int>(std::max(0.0, p - page / 2)));
    }
    settingBars_ = false;
}

// ---- scrolling ----

bool CKD25View::OnScroll(unsigned code, int thumb, bool doScroll) {
    QPoint remembered(-1, -1);
    // With keyScroll_ clear, the cursor's place is noted and passed to OnMouseMove after the move,
    // since a cursor at rest then lies over another world point.
    const bool byKey = doScroll && !keyScroll_;
    if (byKey)
        remembered = mapFromGlobal(QCursor::pos());
    WorldWindow window{};
    if (!GetWindow(viewport_, &window))
        return false;
    const double W = window.Width(), H = window.Height();
    const double cx = window.CenterX(), cy = window.CenterY();
    const double t = thumb / static_cast<double>(kScrollRange) - 0.5;
    double nx = cx;
    // The low byte moves x and the high byte y, so one call can do both. A line is an eighth of
    // the window and a page half of it: 25 and 100 for W = 200.
    switch (code & 0xFF) {
    case kScrollLineUp: nx = cx - W / 8; break;
    case kScrollLineDown: nx = cx + W / 8; break;
    case kScrollPageUp: nx = cx - W / 2; break;
    case kScrollPageDown: nx = cx + W / 2; break;
    case kScrollThumbTrack: nx = scrollRefX_ + t * scrollUnitX_ * 0.5; break;
    case kScrollTop: nx = cx - scrollUnitX_ / 2; break;
    case kScrollBottom: nx = cx + scrollUnitX_ / 2; break;
    case kScrollHome: nx = scrollRefX_; break;
    default: break;
    }
    double ny = cy;
    switch ((code >> 8) & 0xFF) {
    case kScrollLineUp: ny = cy + H / 8; break;
    case kScrollLineDown: ny = cy - H / 8; break;
    case kScrollPageUp: ny = cy + H / 2; break;
    case kScrollPageDown: ny = cy - H / 2; break;
    case kScrollThumbTrack: ny = scrollRefY_ - t * scrollUnitY_ * 0.5; break;
    case kScrollTop: ny = cy + scrollUnitY_ / 2; break;
    case kScrollBottom: ny = cy - scrollUnitY_ / 2; break;
    case kScrollHome: ny = scrollRefY_; break;
    default: break;
    }
    const bool moved = ScrollByWorld(nx - cx, ny - cy, doScroll);
    if (moved && doScroll) {
        if (byKey && ClientRect().contains(remembered))
            OnMouseMove(0, remembered);
        UpdateWindow();
    }
    return moved;
}

bool CKD25View::ScrollByWorld(double dx, double dy, bool doScroll) {
    WorldWindow window{};
    if (!GetWindow(viewport_, &window))
        return false;
    const double cx = window.CenterX(), cy = window.CenterY();
    // Comparing the sums also catches a distance too small to change the centre as a double.
    if (cx + dx == cx && cy + dy == cy)
        return false;
    // With doScroll false the call only answers whether the view would move.
    if (!doScroll)
        return true;
    // Where a world point lay before and lies after: a move of whole pixels moves the image.
    double bx = 0, by = 0;
    WindowToWorld(0, 0, &bx, &by);
    const double sx = ViewportDistanceEtoW(viewport_, 1.0, 'X');
    const double sy = ViewportDistanceEtoW(viewport_, 1.0, 'Y');
    ZoomAbout(cx + dx, cy + dy, 1.0);
    // The old corner's new pixel position is the shift of the image. At 4 pixels per unit, a move
    // of 25 to the right puts it at x = -100.
    const QPoint after = WorldToWindow(bx, by);
    scratch_->x = bx, scratch_->y = by, scratch_->z = 0;
    ViewportEVtoWV(viewport_, scratch_, scratch_);
    const double ex = scratch_->x, ey = scratch_->y;
    const bool sameScale = ViewportDistanceEtoW(viewport_, 1.0, 'X') == sx && ViewportDistanceEtoW(viewport_, 1.0, 'Y') == sy;
    // Copying pixels fits only an unchanged scale and a whole-pixel shift. In a client 790 wide a
    // line step is 98.75 pixels, so the view is redrawn. ScrollImage stands last because it alters
    // the image.
    if (!painting_ && sameScale && std::fabs(ex - after.x()) < 0.01 && std::fabs(ey - after.y()) < 0.01 &&
        ScrollImage(after.x(), after.y())) {
        UpdateScrollRanges();
        UpdateRulers();
        UpdateWindow();
        return true;
    }
    RedrawView(true);
    return true;
}

bool CKD25View::ScrollImage(int dx, int dy) {
    const QRect client = ClientRect();
    if (dx == 0 && dy == 0)
        return true;
    // A shift of the client's size or more leaves nothing to reuse, and areas still waiting to be
    // drawn would be moved with old contents; false makes ScrollByWorld redraw everything.
    if (std::abs(dx) >= client.width() || std::abs(dy) >= client.height() || !InvalidRegion().isEmpty())
        return false;
    QImage& image = const_cast<QImage&>(Image());
    // The rows below are copied as 32-bit pixels, so another format or size is refused.
    if (image.size() != size() || image.format() != QImage::Format_RGB32)
        return false;
    // The marks come off before the copy, which would otherwise carry them along, and return once
    // the new strip is painted.
    const bool marks = marks_ > 0;
    EraseCursorMarks();
    // Rows move in the order that never reads a row already written.
    const int w = client.width() - std::abs(dx);
    // For dx = -100 in a client 800 wide, w is 700, fromX 100 and toX 0.
    const int fromX = std::max(0, -dx), toX = std::max(0, dx);
    const int rows = client.height() - std::abs(dy);
    for (int i = 0; i < rows; ++i) {
        // For dy = 20 and a height of 600, row 579 goes to 599 first and row 0 to 20 last. With dy
        // = 0 source and target share a row, which is why memmove is used.
        const int row = dy > 0 ? rows - 1 - i : i;
        const int from = row + std::max(0, -dy);
        const int to = row + std::max(0, dy);
        auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(from)) + fromX;
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(to)) + toX;
        std::memmove(dst, src, static_cast<size_t>(w) * sizeof(uint32_t));
    }
    QRegion strip(client);
    // For dx = -100 this leaves the 100 columns at the right; a move on both axes leaves an L
    // shape, invalidated rectangle by rectangle.
    strip -= client.translated(dx, dy).intersected(client);
    for (const QRect& r : strip)
        InvalidateRect(r);
    UpdateRect(client);
    if (marks) {
        UpdateWindow();
        DrawCursorMarks();
    }
    return true;
}

void CKD25View::OnScrollBarAction(bool horizontal, int action) {
    if (settingBars_)
        return;
    QScrollBar* bar = horizontal ? hbar_ : vbar_;
    unsigned code = kScrollNone;
    int thumb = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = kScrollLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = kScrollLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = kScrollPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = kScrollPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = kScrollTop; break;
    case QAbstractSlider::SliderToMaximum: code = kScrollBottom; break;
    case QAbstractSlider::SliderMove:
        code = kScrollThumbTrack;
        // Qt reports an action before value() follows, so the dragged place is read from
        // sliderPosition().
        thumb = bar->sliderPosition();
        break;
    default: return;
    }
    // OnScroll takes x from the low byte and y from the high one; the axis that does not scroll
    // gets 0xFF.
    const unsigned packed = horizontal ? (0xFF00u | code) : ((code << 8) | 0xFFu);
    ui::GuardedCall("scroll", [&] { OnScroll(packed, thumb, true); });
    // The bar shows where the view went, not where the action alone would put it.
    bar->setSliderPosition(bar->value());
}

void CKD25View::EnsureGraphicVisible(Graphic* graphic, bool) {
    if (graphic == nullptr || viewport_ == nullptr)
        return;
    KddbRect rect{};
    if (!ViewportGraphicToLP(viewport_, graphic, nullptr, &rect))
        return;
    const QRect client = ClientRect();
    // Two opposite corners inside the client are enough. Otherwise the view is centred on the
    // graphic at the current scale, so one larger than the client still reaches past its edges.
    if (client.contains(rect.left, rect.top) && client.contains(rect.right, rect.bottom))
        return;
    const Extents* e = GraphicGetExtentsSel(graphic, 0);
    if (e == nullptr || !ExtentsValid(e))
        return;
    ZoomAbout((e->x1 + e->x2) / 2.0, (e->y1 + e->y2) / 2.0, 1.0);
}
