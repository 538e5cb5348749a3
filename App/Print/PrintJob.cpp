/*
 * Turns a page layout and a drawing into printed pages. Print runs the framework's loop over a
 * PrintJobView, which clamps the page range, lets CheckMargins adjust the margins to the device
 * and calls PrintPage for the current page. PrintPage asks GetPageGeometry for the pixel rectangle
 * and the matching piece of the drawing, sets up a viewport with both, and draws marks, grid and
 * drawing in that order. FitPrintArea has to come before printing, as it changes the layout that
 * the page count and geometry are computed from. Guard objects undo changes to the device, the
 * viewport and the layer, even when a page throws.
 */
#include "Print/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Model/Grid.h"
#include "Resources/ResourceIds.h"
#include "kddb/Draw.h"
#include "kddb/KddbRecords.h"
#include "kddb/Layer.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/UiResources.h"
#include "platform/View.h"

#ifdef KDW_HAVE_QPRINTER
#include <QPrinter>
#include <QPrinterInfo>
#endif

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kMostPixels = 32000;
// Shared by all jobs in the process. PrintPage throws on the page with this number; 0 matches
// none, as pages count from 1.
int pageFault = 0;

// The framework's print loop drives a view; this one hands each of its steps to the job.
class PrintJobView : public ui::View {
public:
    explicit PrintJobView(CPrintJob& job) : job_(job) {}

    bool OnPreparePrinting(ui::PrintInfo& info) override {
        const int count = job_.Layout().PageCount();
        if (count < 1)
            return false;
        // Cuts the range to the pages that exist: 3 to 9 out of 5 becomes 3 to 5, while 7 to 9
        // becomes 7 to 5 and is refused.
        info.fromPage = std::max(info.fromPage, 1);
        info.toPage = std::min(info.toPage, count);
        return info.fromPage <= info.toPage;
    }
    void OnBeginPrinting(platform::DeviceContext& dc, ui::PrintInfo& info) override {
        // The device's margins are known only once there is a device context. The info goes along
        // because new margins can add pages to the range.
        job_.CheckMargins(dc, &info);
    }
    void OnPrepareDC(platform::DeviceContext&, ui::PrintInfo*) override {}
    void OnPrint(platform::DeviceContext& dc, ui::PrintInfo& info) override { job_.PrintPage(dc, info.currentPage); }

private:
    CPrintJob& job_;
};

// Selects the objects for the duration and puts the previous ones back.
class DrawingObjects {
public:
    // The null brush leaves the crop mark circles unfilled.
    explicit DrawingObjects(platform::DeviceContext& dc)
        : dc_(dc), pen_(dc.SelectObject(platform::GetStockPen(platform::StockObject::BlackPen))),
          brush_(dc.SelectObject(platform::GetStockBrush(platform::StockObject::NullBrush))) {}
    ~DrawingObjects() {
        dc_.SelectObject(pen_);
        dc_.SelectObject(brush_);
    }

private:
    platform::DeviceContext& dc_;
    platform::PenPtr pen_;
    platform::BrushPtr brush_;
};

// Disposes of the viewport on every way out of PrintPage, including an exception.
struct ViewportHolder {
    Viewport* viewport = nullptr;
    ~ViewportHolder() {
        if (viewport != nullptr)
            ViewportDispose(&viewport);
    }
};

} // namespace

CConstructionLayerHider::CConstructionLayerHider(Drawing* drawing, bool printConstruction) : drawing_(drawing) {
    if (printConstruction || drawing == nullptr)
        return;
    const TableEntryID id = LayerGetID(drawing, "$CONSTRUCTION");
    // The layer is remembered only if it was visible, so the destructor does not turn on a layer
    // that was already hidden.
    if (id != 0 && LayerGetVisible(drawing, id) != 0) {
        LayerSetVisible(drawing, id, 0);
        layer_ = id;
    }
}

CConstructionLayerHider::~CConstructionLayerHider() {
    if (layer_ != 0)
        LayerSetVisible(drawing_, layer_, 1);
}

CPrintJob::CPrintJob(Drawing* drawing, const CPageLayout& layout) : drawing_(drawing), layout_(layout) {}

CPrintJob::~CPrintJob() = default;

void CPrintJob::SetPageFaultForTesting(int page) {
    pageFault = page;
}

int CPrintJob::CropMarkPixels(const platform::DeviceContext& dc) {
    // An eighth of an inch, but at least 10 pixels: 75 at 600 dpi, and 10 rather than 9 at 72 dpi.
    return std::max(dc.GetDeviceCaps(platform::DeviceCap::LogPixelsX) / 8, 10);
}

std::string CPrintJob::PageLabel(int page, int pagesAcross) {
    if (pagesAcross < 1 || page < 1)
        return {};
    char text[32];
    // Pages run across first, then down: page 5 with 3 pages across is in the second row and
    // second column, "R2 C2".
    std::snprintf(text, sizeof text, "R%d C%d", (page - 1) / pagesAcross + 1, (page - 1) % pagesAcross + 1);
    return text;
}

bool CPrintJob::GetPageGeometry(const platform::DeviceContext& dc, int page, PrintPageGeometry* g) const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!layout_.GetPagePrintRect(page, true, true, &x1, &y1, &x2, &y2))
        return false;
    const double dpmmX = dc.GetDeviceCaps(platform::DeviceCap::LogPixelsX) / kMmPerInch;
    const double dpmmY = dc.GetDeviceCaps(platform::DeviceCap::LogPixelsY) / kMmPerInch;
    const double s = layout_.ScaleProduct();
    // The negated tests also turn away NaN, and nothing below can then divide by zero.
    if (!(s > 0) || !(dpmmX > 0) || !(dpmmY > 0))
        return false;
    // Rounded down to whole pixels: 100 mm at 600 dpi is 2362.2 and gives 2362.
    const double w = std::floor((x2 - x1) * s * dpmmX);
    const double h = std::floor((y2 - y1) * s * dpmmY);
    if (!(w > 0) || !(h > 0))
        return false;
    const int width = static_cast<int>(std::min<double>(w, kMostPixels));
    const int height = static_cast<int>(std::min<double>(h, kMostPixels));
    // The margin counts from the edge of the printable area, rounded to the nearest pixel: a 10 mm
    // margin with 4 mm unprintable leaves 6 mm, 142 pixels at 600 dpi. A margin smaller than the
    // unprintable strip gives 0 rather than a negative offset.
    const double left = std::floor(dpmmX * std::max(0.0, layout_.marginLeft - layout_.unprintableLeft) + 0.5);
    const double bottomOffset =
        std::floor(dpmmY * std::max(0.0, layout_.marginBottom - layout_.unprintableBottom) + 0.5);
    g->left = static_cast<int>(std::min<double>(left, kMostPixels));
    g->right = g->left + width;
    // Device y grows downwards, so the area is anchored at its bottom margin and built upwards by
    // its height.
    g->bottom = dc.GetDeviceCaps(platform::DeviceCap::VertRes) - static_cast<int>(bottomOffset);
    g->top = g->bottom - height;
    g->worldX1 = x1;
    g->worldY1 = y1;
    // The far world edges are recomputed from the whole pixel size, not taken from x2 and y2.
    // Otherwise the rounding, or the 32000 pixel limit, would stretch the drawing slightly or
    // squeeze it; this way the scale stays true and the area covers a little less.
    g->worldX2 = x1 + width / (s * dpmmX);
    g->worldY2 = y1 + height / (s * dpmmY);
    return true;
}

void CPrintJob::DrawCropMark(platform::DeviceContext& dc, int x, int y, int dx, int dy, int m) {
    // Each corner gets two circled crosses, one m beside it and one m above or below it; dx and dy
    // give the outward direction. With m = 20 the circle's radius is 10 and the cross arms reach
    // 15, past the circle.
    const int centres[2][2] = {{x + dx * m, y}, {x, y + dy * m}};
    const int r = m / 2;
    const int arm = r + m / 4;
    for (const auto& c : centres) {
        dc.Ellipse(c[0] - r, c[1] - r, c[0] - r + m, c[1] - r + m);
        dc.MoveTo(c[0] - arm, c[1]);
        // The extra 1 evens out the arms where LineTo leaves out its end point, as in GDI.
        dc.LineTo(c[0] + arm + 1, c[1]);
        dc.MoveTo(c[0], c[1] - arm);
        dc.LineTo(c[0], c[1] + arm + 1);
    }
}

bool CPrintJob::PrintPage(platform::DeviceContext& dc, int page) {
    if (drawing_ == nullptr)
        return false;
    PrintPageGeometry g;
    if (!GetPageGeometry(dc, page, &g))
        return false;
    ViewportHolder holder;
    holder.viewport = ViewportNewEx();
    if (holder.viewport == nullptr)
        throw std::bad_alloc();
    Viewport* viewport = holder.viewport;

    // The geometry is in device pixels, while the drawing calls and the viewport work in the
    // context's logical units.
    platform::Point corners[2] = {{g.left, g.top}, {g.right, g.bottom}};
    dc.DeviceToLogical(corners, 2);
    const platform::Rect area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    const KddbRect rect{area.left, area.top, area.right, area.bottom};
    ViewportSetRect(viewport, &rect);
    ViewportSetGDIStuff(viewport, nullptr, &dc, static_cast<int32_t>(dc.GetMapMode()), 1);
    ViewportSetDrawing(viewport, drawing_);
    ViewportSetExtentsEx(viewport, g.worldX1, g.worldY1, 0, g.worldX2, g.worldY2, 0, 0);

    int m = 0;
    std::string label;
    if ((pageMargins_ & kPagePrintCropMarks) != 0) {
        // Two points are converted and subtracted, so a shifted logical origin cancels out and m
        // is a plain length; the absolute value covers a mirrored axis.
        platform::Point size[2] = {{0, 0}, {CropMarkPixels(dc), CropMarkPixels(dc)}};
        dc.DeviceToLogical(size, 2);
        m = std::abs(size[1].x - size[0].x);
        label = PageLabel(page, layout_.pagesAcross);
    }

    // No band escape here: every device takes the page area in one band.
    const platform::Rect band = area;
    {
        // The inner block ends the pen and brush selection before the drawing itself is drawn.
        DrawingObjects objects(dc);
        if ((pageMargins_ & kPagePrintFrame) != 0) {
            // One unit inside the area, so the frame is not on its very edge.
            dc.MoveTo(area.left + 1, area.top + 1);
            dc.LineTo(area.left + 1, area.bottom - 1);
            dc.LineTo(area.right - 1, area.bottom - 1);
            dc.LineTo(area.right - 1, area.top + 1);
            dc.LineTo(area.left + 1, area.top + 1);
        }
        if ((pageMargins_ & kPagePrintCropMarks) != 0) {
            DrawCropMark(dc, area.left, area.top, -1, -1, m);
            DrawCropMark(dc, area.left, area.bottom, -1, 1, m);
            DrawCropMark(dc, area.right, area.top, 1, -1, m);
            DrawCropMark(dc, area.right, area.bottom, 1, 1, m);
            const uint32_t align = dc.SetTextAlign(platform::kTextAlignCenter | platform::kTextAlignTop);
            dc.TextOut((area.left + area.right) / 2, area.bottom + m / 4, label.data(), label.size());
            dc.SetTextAlign(align);
        }
    }

    // Clipping starts only after the crop marks and label, which lie outside the page area and
    // would be cut off by it.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(band.left, band.top, band.right, band.bottom);
    struct Restore {
        platform::DeviceContext& dc;
        int saved;
        ~Restore() { dc.RestoreDC(saved); }
    } restore{dc, saved};
    // Drawn before the drawing, so that the drawing's lines lie over the grid.
    if ((pageMargins_ & kPagePrintGrid) != 0 && grid_ != nullptr) {
        const int32_t printing = grid_->printing;
        grid_->printing = 1;
        grid_->Draw(drawing_, viewport);
        grid_->printing = printing;
    }
    // Has to live until the redraw is done. As the last guard made it is the first undone, so the
    // layer is visible again before the context is restored and the viewport disposed of.
    CConstructionLayerHider hider(drawing_, (pageMargins_ & kPagePrintConstruction) != 0);
    if (pageFault == page)
        throw std::runtime_error("the page failed");
    const KddbRect invalid{band.left, band.top, band.right, band.bottom};
    DrawingRedraw(drawing_, viewport, &invalid, selectionOnly_ ? REDRAW_SELECTION_ONLY : REDRAW_UNSELECTED);
    return true;
}

void CPrintJob::CheckMargins(const platform::DeviceContext& dc, ui::PrintInfo* info) {
    layout_.ReadDeviceMargins(&dc);
    if (!layout_.MarginsOutsidePrintable())
        return;
    const std::string question = ui::LoadResString(kdw::kIdsMarginsOutside);
    // Any answer but Yes keeps the margins, and printing goes on with them.
    if (ui::MessageBox(question, "", platform::kMbYesNo | platform::kMbIconQuestion) !=
        platform::kIdYes)
        return;
    const int oldCount = layout_.PageCount();
    layout_.AdjustMarginsToPrintable(true);
    // Smaller usable pages can mean more of them. A range that ended at the old last page grows
    // along, say from 4 to 6; one that ended earlier, such as 2 to 3, is left alone.
    if (info != nullptr && info->toPage == oldCount && layout_.PageCount() > oldCount)
        info->toPage = layout_.PageCount();
}

void CPrintJob::FitPrintArea(const Extents* area, bool fit, bool viewRange) {
    if (area == nullptr)
        return;
    // Fitting takes precedence over the view range. The layout is cut to a single page before
    // FitToExtents, so the area is fitted to one sheet and not to the former page grid.
    if (fit) {
        layout_.pagesAcross = 1;
        layout_.pagesDown = 1;
        layout_.ResetWorldToPages();
        layout_.FitToExtents(area->x1, area->y1, area->x2, area->y2, true);
    } else if (viewRange) {
        layout_.SetWorldFromExtents(area, true, true);
    }
}

bool CPrintJob::Print(platform::PagedContext& dc, ui::PrintInfo& info) {
    PrintJobView view(*this);
    // A loop that ends well without printing a page still counts as failure.
    return ui::RunPrintLoop(view, dc, info) && info.pagesPrinted > 0;
}

bool CPrintJob::PrintToPdf(const std::string& path, ui::PrintInfo& info, int dpi) {
    // The layout keeps paper sizes in tenths of a millimetre; the PDF context is given
    // millimetres.
    platform::PdfContext pdf(path, layout_.paperWidth * 0.1, layout_.paperHeight * 0.1, dpi);
    return Print(pdf, info);
}

bool CPrintJob::CanPrintToPrinters() {
#ifdef KDW_HAVE_QPRINTER
    return true;
#else
    return false;
#endif
}

bool CPrintJob::PrintToPrinter(const platform::PrinterNames& names, const platform::PrinterMode& mode,
                               ui::PrintInfo& info, int copies, bool collate) {
#ifdef KDW_HAVE_QPRINTER
    const QPrinterInfo printerInfo = QPrinterInfo::printerInfo(QString::fromStdString(names.device));
    // No installed printer has this name.
    if (printerInfo.isNull())
        return false;
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setCopyCount(std::max(copies, 1));
    printer.setCollateCopies(collate);
    printer.setPageOrientation(mode.orientation == platform::kDmOrientLandscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    // The layout's paper is already turned for landscape, while QPageSize is given upright and the
    // orientation is set separately. A landscape 2970 x 2100 is swapped back to 210 x 297 mm;
    // without the swap it would be turned twice.
    const double w = (mode.orientation == platform::kDmOrientLandscape ? layout_.paperHeight : layout_.paperWidth);
    const double h = (mode.orientation == platform::kDmOrientLandscape ? layout_.paperWidth : layout_.paperHeight);
    printer.setPageSize(QPageSize(QSizeF(w * 0.1, h * 0.1), QPageSize::Millimeter));
    // The callback holds a reference to printer, which is declared first and so outlives the
    // context.
    platform::PrinterContext dc(printer, [&printer] { return printer.newPage(); });
    return Print(dc, info);
#else
    (void)names;
    (void)mode;
    (void)info;
    (void)copies;
    (void)collate;
    return false;
#endif
}
