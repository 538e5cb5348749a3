// Painting of the drawing view: the background with the paper and its shadow, the grid and page
// outline, the drawing, the tool's preview, the magnetic-point marker and the XOR cursor marks.
#include <QRegion>

#include <algorithm>

#include "Common/AppServices.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "Tools/Core/ToolManager.h"
#include "View/KD25View.h"
#include "View/PaperAndGrid.h"

namespace {

// Pixels to the right and down, the same at every zoom because it is applied to the device
// rectangle.
constexpr int kShadowOffset = 10;
// The system's button-shadow colour.
constexpr platform::ColorRef kShadowColor = platform::Rgb(128, 128, 128);

// Gives the fallback both when there are no services and when the variable cannot be read, so
// callers need no error path.
int SysInt(const AppServices* services, uint16_t id, int fallback) {
    int32_t value = fallback;
    if (services == nullptr || !services->GetSysInt(id, &value))
        return fallback;
    return value;
}

// The platform rectangle's right and bottom lie just outside it, while QRect::right() is the last
// column inside. Left 10 and right 20 become width 10 with right() equal to 19.
QRect ToQRect(const platform::Rect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

bool CKD25View::GetPaperWorldRect(double* x1, double* y1, double* x2, double* y2) {
    return GetPaperExtents(GetDrawing(), x1, y1, x2, y2);
}

bool CKD25View::GetPaperDeviceRect(QRect* rect) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (viewport_ == nullptr || !GetPaperWorldRect(&x1, &y1, &x2, &y2))
        return false;
    // The corners may swap places on the way to window coordinates, so each side is chosen by min
    // and max. The two-point QRect constructor includes its second point, hence the -1: corners at
    // x 100 and 300 give columns 100 to 299. On failure the caller's rectangle is left untouched.
    const QPoint a = WorldToWindow(x1, y1);
    const QPoint b = WorldToWindow(x2, y2);
    *rect = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
    return true;
}

void CKD25View::EraseBackground(platform::DeviceContext& dc, const QRect& area) {
    // Only the part being painted (the context's clip) is filled.
    const QRegion visible = dc.GetClipRegion() ? dc.GetClipRegion()->intersected(area) : QRegion(area);
    // When the context draws on the view's own retained image, the fill goes through FillImage.
    // That call does not receive the context and so knows nothing of its clip, which is why the
    // region is cut to the visible part by hand.
    const bool ownImage = dc.SourceImage() == &RetainedImage();
    const auto FillRegion = [&](platform::DeviceContext& target, const QRegion& region, platform::ColorRef color) {
        if (ownImage) {
            FillImage(region.intersected(visible), color);
            return;
        }
        const platform::BrushPtr brush = platform::CreateSolidBrush(color);
        for (const QRect& r : region)
            target.FillRect({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, brush.get());
    };
    const int margins = SysInt(services_, var::kPageMargins, 3);
    const platform::ColorRef page =
        static_cast<platform::ColorRef>(SysInt(services_, var::kPageColor, 0xFFFFFF));
    QRect paper;
    // Bit 0x02 of the page margins variable turns the paper on, and the fallback 3 includes it.
    // Without paper the whole area takes the page colour, with no shadow.
    if ((margins & 0x02) == 0 || !GetPaperDeviceRect(&paper)) {
        FillRegion(dc, QRegion(area), page);
        return;
    }
    const platform::ColorRef back =
        static_cast<platform::ColorRef>(SysInt(services_, var::kBackColor, 0xFFFFFF));
    const QRect shadow = paper.translated(kShadowOffset, kShadowOffset);
    // The three fills do not overlap, so no pixel is painted twice. With paper in columns 100 to
    // 299 the shadow covers 110 to 309, and only its part outside the paper, such as columns 300
    // to 309 on the right, gets the shadow colour.
    FillRegion(dc, QRegion(area).subtracted(QRegion(paper)).subtracted(QRegion(shadow)), back);
    FillRegion(dc, QRegion(area.intersected(paper)), page);
    FillRegion(dc, QRegion(area.intersected(shadow)).subtracted(QRegion(paper)), kShadowColor);
}

void CKD25View::DrawGridAndOutline(platform::DeviceContext& dc, const QRect& area) {
    QRect clip = area;
    QRect paper;
    // The same bit as in EraseBackground: when the paper is shown, the grid is confined to it.
    if ((SysInt(services_, var::kPageMargins, 3) & 0x02) != 0 && GetPaperDeviceRect(&paper))
        clip = area.intersected(paper);
    DrawPageLayoutAndGrid(GetKdDocument(), viewport_, dc, {clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1});
}

void CKD25View::OnDraw(platform::DeviceContext& dc) {
    if (scrollBarsPending_) {
        // The first paint after the initial update sets the viewport up; its own redraw request is
        // this paint.
        scrollBarsPending_ = false;
        painting_ = true;
        SetupViewport();
        painting_ = false;
        // Comes after SetupViewport, because the scroll ranges depend on the viewport it prepares.
        UpdateScrollRanges();
    }
    if (!viewportReady_ || viewport_ == nullptr)
        return;
    CKD25Doc* document = GetKdDocument();
    Drawing* drawing = document != nullptr ? document->GetDrawing() : nullptr;
    if (drawing == nullptr)
        return;
    painting_ = true;
    // Map mode and attach count are read before the next call points the viewport at the paint
    // context; the end of the paint needs them to put the viewport back.
    const int32_t mapMode = ViewportGetMapMode(viewport_);
    const int32_t attached = ViewportGetAttachCount(viewport_);
    ViewportSetGDIStuff(viewport_, this, &dc, 1, 1);

    platform::Rect box;
    const platform::RegionKind kind = dc.GetClipBox(&box);
    QRect area = ToQRect(box);
    // With an empty clip the background and grid are still painted over the whole client area, but
    // a Null region skips the drawing's own redraw below.
    if (kind == platform::RegionKind::Null || area.isEmpty())
        area = ClientRect();
    // The order is the stacking order: background, grid, drawing, tool preview, then the markers.
    // The XOR marks come last, since they must invert the finished pixels.
    EraseBackground(dc, area);
    DrawGridAndOutline(dc, area);
    if (kind == platform::RegionKind::Simple || kind == platform::RegionKind::Complex) {
        const KddbRect invalid{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        DrawingRedraw(drawing, viewport_, &invalid, REDRAW_UNSELECTED);
    }
    CToolManager* tools = Tools();
    if (tools != nullptr && tools->GetCurrentTool() != nullptr)
        tools->GetCurrentTool()->RedrawPreviewIn(drawing);
    DrawMagneticPoint(dc);
    if (services_ != nullptr)
        services_->DrawCoordinateMarker(viewport_);
    // The marks that were on the painted part are drawn again there.
    if (marks_ > 0)
        DrawCursorMarksInto(dc);

    ViewportSetGDIStuff(viewport_, this, nullptr, mapMode, 0);
    // Each earlier attachment is made again by one call, so a viewport that came in with a count
    // of 2 is attached twice.
    for (int32_t i = 0; i < attached; ++i)
        ViewportAttachDC(viewport_);
    painting_ = false;
}

// ---- magnetic point ----

QRect CKD25View::MagneticPointRect() {
    CKD25Doc* document = GetKdDocument();
    Vertex* point = document != nullptr ? document->GetMagneticPoint() : nullptr;
    // An empty rectangle stands for no marker: no point set, no viewport, or a point outside the
    // visible extents.
    if (point == nullptr || viewport_ == nullptr || !VertexInExtentsAtAll(point, ViewportGetExtents(viewport_), 0))
        return QRect();
    const QPoint p = WorldToWindow(point->x, point->y);
    // Three pixels to each side, both ends included: a point at x 50 gives columns 47 to 53, with
    // the point itself in the middle.
    return QRect(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 3, p.y() + 3));
}

void CKD25View::DrawMagneticPoint(platform::DeviceContext& dc) {
    if (!magneticPoint_)
        return;
    const QRect rect = MagneticPointRect();
    if (rect.isEmpty())
        return;
    // The raster operation, pen and brush are saved and put back at the end, because the rest of
    // the paint goes on using this context.
    const platform::RasterOp2 rop = dc.SetRop2(platform::RasterOp2::CopyPen);
    const platform::PenPtr oldPen = dc.SelectObject(platform::GetStockPen(platform::StockObject::BlackPen));
    const platform::BrushPtr oldBrush = dc.SelectObject(platform::CreateSolidBrush(platform::Rgb(255, 0, 0)));
    dc.Rectangle(rect.left(), rect.top(), rect.right() + 2, rect.bottom() + 2);
    dc.SetPixel(rect.center().x(), rect.center().y(), platform::Rgb(0, 0, 0));
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SetRop2(rop);
}

// ---- cursor marks ----

QRegion CKD25View::DrawCursorMarksInto(platform::DeviceContext& dc) {
    QRegion changed;
    const bool crosshair = services_ != nullptr && services_->IsCrosshairShown();
    const bool aperture = services_ != nullptr && services_->IsApertureShown();
    // A negative x means there is no pointer position to mark.
    if ((!crosshair && !aperture) || cursor_.x() < 0)
        return changed;
    const QRect client = ClientRect();
    // XOR with white inverts each pixel, so the same drawing repeated restores what was there.
    // EraseCursorMarks depends on this.
    const platform::RasterOp2 rop = dc.SetRop2(platform::RasterOp2::XorPen);
    const platform::PenPtr oldPen = dc.SelectObject(platform::CreatePen(platform::PenStyle::Solid, 0, platform::Rgb(255, 255, 255)));
    const platform::BrushPtr oldBrush = dc.SelectObject(platform::GetStockBrush(platform::StockObject::NullBrush));
    if (crosshair) {
        dc.MoveTo(0, cursor_.y());
        dc.LineTo(client.width(), cursor_.y());
        dc.MoveTo(cursor_.x(), 0);
        dc.LineTo(cursor_.x(), client.height());
        // Only the strips touched are returned, so DrawCursorMarks updates two thin lines and not
        // the whole client area.
        changed += QRect(0, cursor_.y(), client.width(), 1);
        changed += QRect(cursor_.x(), 0, 1, client.height());
    }
    if (aperture) {
        const int r = apertureRadius_;
        dc.Ellipse(cursor_.x() - r, cursor_.y() - r, cursor_.x() + r, cursor_.y() + r);
        // One more than the diameter, to take in both edges: radius 5 around x 50 covers columns
        // 45 to 55, which is 11.
        changed += QRect(cursor_.x() - r, cursor_.y() - r, 2 * r + 1, 2 * r + 1);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SetRop2(rop);
    return changed;
}

void CKD25View::DrawCursorMarks() {
    // Tested here as well as in DrawCursorMarksInto, so that marks_ does not count marks that were
    // never drawn.
    if (services_ == nullptr || (!services_->IsCrosshairShown() && !services_->IsApertureShown()) ||
        cursor_.x() < 0)
        return;
    std::unique_ptr<platform::RasterContext> dc = GetClientDC();
    const QRegion changed = DrawCursorMarksInto(*dc);
    // The context is released before the changed parts are updated, so the drawing on it is
    // finished by then.
    dc.reset();
    ++marks_;
    for (const QRect& r : changed)
        UpdateRect(r);
}

void CKD25View::EraseCursorMarks() {
    if (marks_ <= 0)
        return;
    // Erasing is drawing once more at the same place, so cursor_, the radius and the shown marks
    // must not have changed since they were drawn. The call raises marks_ again, which is why it
    // is set to 0 afterwards and not counted down.
    DrawCursorMarks();
    marks_ = 0;
}

ToolGrid* CKD25View::GetGrid() {
    CKD25Doc* document = GetKdDocument();
    return document != nullptr ? document->GetGrid() : nullptr;
}
