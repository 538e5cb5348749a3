// Printing a drawing on the pages of its page layout: each page is the layout's world rectangle of
// that page, drawn by the engine at the print scale from the sheet's left and bottom margins, with
// the print options of $PAGEMARGINS (a frame along the page, crop marks with the page label
// "R<row> C<column>", the grid, the $CONSTRUCTION layer). The job runs through the framework's
// print loop on any device with pages (the PDF file printer, an installed printer) and prints one
// page on any device context (the preview, a recording context).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kddb/KddbTypes.h"
#include "Model/PageLayout.h"

namespace platform {
class DeviceContext;
class PagedContext;
} // namespace platform

namespace ui {
struct PrintInfo;
}

class CGrid;

// Bits of $PAGEMARGINS.
inline constexpr int32_t kPageShowOutline = 0x01;
inline constexpr int32_t kPagePaperShadow = 0x02;
inline constexpr int32_t kPagePrintFrame = 0x04;
inline constexpr int32_t kPagePrintCropMarks = 0x08;
inline constexpr int32_t kPagePrintGrid = 0x10;
inline constexpr int32_t kPagePrintConstruction = 0x20;
inline constexpr int32_t kPageKeepCentered = 0x40;
// The print options the Page Setup sheet owns.
inline constexpr int32_t kPagePrintOptions = 0x7C;

// Hides the drawing's "$CONSTRUCTION" layer while it lives when the layer exists and is visible,
// and shows it again when it goes, also when a page fails half-way through.
class CConstructionLayerHider {
public:
    // Nothing is hidden when printConstruction is set.
    CConstructionLayerHider(Drawing* drawing, bool printConstruction);
    ~CConstructionLayerHider();
    CConstructionLayerHider(const CConstructionLayerHider&) = delete;
    CConstructionLayerHider& operator=(const CConstructionLayerHider&) = delete;
    bool Hid() const { return layer_ != 0; }

private:
    Drawing* drawing_;
    TableEntryID layer_ = 0;
};

// The page area of one page on a device, in device pixels, and the world window it shows.
struct PrintPageGeometry {
    int left = 0, top = 0, right = 0, bottom = 0;
    double worldX1 = 0, worldY1 = 0, worldX2 = 0, worldY2 = 0;
};

class CPrintJob {
public:
    CPrintJob(Drawing* drawing, const CPageLayout& layout);
    ~CPrintJob();

    CPageLayout& Layout() { return layout_; }
    const CPageLayout& Layout() const { return layout_; }
    // The print options ($PAGEMARGINS bits).
    void SetPageMargins(int32_t bits) { pageMargins_ = bits; }
    int32_t PageMargins() const { return pageMargins_; }
    // Only the selected graphics, drawn plain.
    void SetSelectionOnly(bool selectionOnly) { selectionOnly_ = selectionOnly; }
    // The grid printed with kPagePrintGrid (none: no grid).
    void SetGrid(CGrid* grid) { grid_ = grid; }

    // The crop-mark size in device pixels: an eighth of an inch, at least 10 pixels.
    static int CropMarkPixels(const platform::DeviceContext& dc);
    // "R<row> C<column>" of a page (1-based) of a layout that many pages across.
    static std::string PageLabel(int page, int pagesAcross);
    // Where page n goes on the device; false when the page has no part of the world or no size.
    bool GetPageGeometry(const platform::DeviceContext& dc, int page, PrintPageGeometry* geometry) const;
    // Prints page n (1-based) onto the context; false when the page prints nothing.
    bool PrintPage(platform::DeviceContext& dc, int page);

    // The printer's unprintable borders from its context; when a margin lies inside them, asks
    // whether to widen the margins to them (the upper page of info follows a larger page count).
    void CheckMargins(const platform::DeviceContext& dc, ui::PrintInfo* info);

    // Prints the pages info names (limited to the layout's pages) through the framework's print
    // loop; false when nothing could be printed or the device failed.
    bool Print(platform::PagedContext& dc, ui::PrintInfo& info);
    // The same onto a PDF file of the layout's sheet size at the resolution.
    bool PrintToPdf(const std::string& path, ui::PrintInfo& info, int dpi = 300);
    // The same onto an installed printer (its settings and names), the copies made by the driver;
    // false when printers cannot be reached or the printer refuses the job.
    bool PrintToPrinter(const platform::PrinterNames& names, const platform::PrinterMode& mode,
                        ui::PrintInfo& info, int copies = 1, bool collate = false);
    // Whether installed printers can be printed on from this build.
    static bool CanPrintToPrinters();

    // The print area made into pages: with fit, one page that the area fills; else, when a view's
    // area was chosen, the world of the layout is placed over it (with centring).
    void FitPrintArea(const Extents* area, bool fit, bool viewRange);

    // For tests: the drawing pass of that page fails (throws) after the layer was hidden; 0 none.
    static void SetPageFaultForTesting(int page);

private:
    void DrawCropMark(platform::DeviceContext& dc, int x, int y, int dx, int dy, int m);

    Drawing* drawing_;
    CPageLayout layout_;
    int32_t pageMargins_ = 0;
    bool selectionOnly_ = false;
    CGrid* grid_ = nullptr;
};
