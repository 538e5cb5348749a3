// How a drawing is put on paper: the printer's paper and orientation, the margins, the part of the
// drawing to print (the world rectangle, in drawing units), the print scale and the sheets across
// and down that part needs. Paper sizes are tenths of a millimetre, margins and borders millimetres;
// scale value x unit value turns drawing units into millimetres on paper. Pages are numbered row by
// row from the bottom left: page n = row x pages across + column + 1.
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"
#include "platform/Printers.h"

namespace platform {
class DeviceContext;
}

// A standard paper: id and upright size in tenths of a millimetre.
struct BuiltinPaperSize {
    int id;
    int width;
    int height;
};
// The 69 standard papers in search order (ids 1 to 68, then 256 of size 0 x 0).
extern const BuiltinPaperSize BuiltinPaperSizes[69];
inline constexpr int kBuiltinPaperCount = 69;

// The most pages across and down a layout takes.
inline constexpr int kMostPages = 99;

class CPageLayout {
public:
    CPageLayout() = default;

    // ---- drawing ----
    // Reads the whole layout from the drawing and the default printer.
    void LoadFromDrawing(Drawing* drawing);
    // Writes paper size, margins, $LIMMIN/$LIMMAX and the scale string into the drawing.
    void SaveToDrawing(Drawing* drawing) const;
    void RefreshScale(Drawing* drawing);
    void RefreshUnitValue(Drawing* drawing, uint16_t unitVariable);

    // ---- scale, paper and world ----
    // Store the new value; when both are positive and differ the world size is rescaled by old / new
    // (its size on paper stays) and the answer is true.
    bool SetScale(double oldValue, double newValue);
    bool SetUnitValue(double oldValue, double newValue);
    void SetPaperSize(int width, int height, bool recalc);
    void SetLandscape(bool landscape, bool recalc);
    void SetWorldSize(double width, double height, bool recalc);
    void SetWorldOrientation(bool landscape, bool recalc);
    void SetWorldFromExtents(const Extents* extents, bool recalc, bool center);
    void CenterOnExtents(const Extents* extents);
    void ResetWorldToPages();
    // Changes the scale so that the box fits the printable area of the current pages.
    void FitToExtents(double x1, double y1, double x2, double y2, bool center);
    // The centre of the printable area (or of the whole set of sheets); false on an invalid layout.
    bool GetCenter(double* x, double* y, bool wholeSheets) const;
    bool SetCenter(double x, double y, bool wholeSheets);
    void RecalcPages(int mostAcross = kMostPages, int mostDown = kMostPages);
    void ClampMargins();
    bool IsValid() const;
    void SetOriginFromVertex(const Vertex* vertex);
    void SetWorldSizeFromCorner(const Vertex* vertex, bool recalc);

    // ---- pages (drawing units) ----
    bool PageToColumnRow(int page, int* column, int* row) const;
    int PageCount() const { return pagesAcross * pagesDown; }
    bool GetPagePrintRect(int page, bool usePrinterBorders, bool clipToWorld, double* x1, double* y1,
                          double* x2, double* y2) const;
    bool GetPagePaperRect(int page, double* x1, double* y1, double* x2, double* y2) const;
    bool GetPrintableRect(double* x1, double* y1, double* x2, double* y2) const;
    bool GetSheetSetRect(double* x1, double* y1, double* x2, double* y2) const;
    void GetWorldRect(double* x1, double* y1, double* x2, double* y2) const;
    // Paper millimetres per drawing unit.
    double ScaleProduct() const { return scaleValue * unitValue; }
    // The printable width and height of one sheet in millimetres (paper less margins).
    double PrintableWidth() const { return paperWidth * 0.1 - (marginLeft + marginRight); }
    double PrintableHeight() const { return paperHeight * 0.1 - (marginTop + marginBottom); }

    // ---- printer ----
    // Takes paper and orientation from the printer (its borders too when a context is given).
    bool SetFromPrinter(const platform::PrinterMode* mode, const platform::PrinterNames* names,
                        const platform::DeviceContext* printerDc, bool takeAsIs, bool recalc);
    // Finds the paper id of the layout's sheet among the standard papers and the printer's.
    bool MatchPrinterPaper(const platform::PrinterMode* mode, const platform::PrinterNames* names);
    // Replaces *mode by the printer's full settings with the layout's paper and orientation.
    bool ApplyToDevMode(platform::PrinterMode* mode, const platform::PrinterNames* names) const;
    bool ReadDeviceMargins(const platform::DeviceContext* printerDc);
    bool MarginsOutsidePrintable() const;
    void AdjustMarginsToPrintable(bool recalc);
    void RaiseToDeviceMargins(double* left, double* top, double* right, double* bottom) const;

    // ---- fields ----
    int paperId = 0;
    int paperWidth = 2159;
    int paperHeight = 2794;
    int landscape = 1;
    double worldWidth = 0.1;
    double worldHeight = 0.1;
    double originX = 0;
    double originY = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
    double unprintableLeft = 0;
    double unprintableTop = 0;
    double unprintableRight = 0;
    double unprintableBottom = 0;
    double scaleValue = 1.0;
    double unitValue = 1.0;
    std::string scaleString = "1 : 1";
    int pagesAcross = 1;
    int pagesDown = 1;
    int keepCentered = 0;

private:
    int CountPages(double world, double available, double margins, int most) const;
};

// The printer's paper as the sheet lies (0.1 mm), its orientation (1 portrait) and paper id (256 its
// own size); false when the settings give no size.
bool GetPrinterPaperSize(const platform::PrinterMode* mode, const platform::PrinterNames* names, int* width,
                         int* height, int* orientation, int* paperId);
// The printer's unprintable borders in millimetres (0 without a context).
void GetDevicePrintMargins(const platform::DeviceContext* printerDc, double* left, double* top, double* right,
                           double* bottom);
// Each value becomes its device border when the border is larger.
void RaiseMarginsToDevice(double* left, double* top, double* right, double* bottom, double deviceLeft,
                          double deviceTop, double deviceRight, double deviceBottom);
// The factor that makes the box fit into the target (the smaller of the two axes), 0 when none.
double GetFitFactor(double x1, double y1, double x2, double y2, double tx1, double ty1, double tx2, double ty2);
// The page outline of the layout: a group graphic attached to the drawing (the old outline is
// disposed) with the world rectangle, the set of sheets, the cut-off edges and the pages.
Graphic* BuildPaperOutline(const CPageLayout& layout, Graphic* oldOutline, Drawing* drawing);
void AddOutlineRectangle(Graphic* group, double x1, double y1, double x2, double y2, bool firstPen, bool close,
                         bool addFirstCorner, bool rightEdge, bool topEdge);
// Draws the graphic of any drawing in this drawing's viewport (draw mode 0).
void DrawGraphicInViewport(Graphic* graphic, Drawing* drawing, Viewport* viewport);
// The driver's file name: the driver name followed by ".DRV".
std::string GetDriverFileName(const platform::PrinterNames* names);
// The default printer's paper (GetPrinterPaperSize of its settings); false without a printer.
bool GetDefaultPrinterPaperSize(int* width, int* height, int* orientation, int* paperId);
