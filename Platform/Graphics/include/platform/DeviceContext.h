// Device contexts: the drawing surface of windows, bitmaps, printers and metric-only devices.
// Coordinates given to the drawing calls are logical; the map mode turns them into device pixels.
#pragma once

#include "platform/Font.h"
#include "platform/GdiObjects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPaintDevice;
class QPainter;

namespace platform {

// Binary raster operations of pens and fills: the result of pen colour P and destination D.
enum class RasterOp2 {
    Black = 1,
    NotMergePen = 2,
    MaskNotPen = 3,
    NotCopyPen = 4,
    MaskPenNot = 5,
    Not = 6,
    XorPen = 7,
    NotMaskPen = 8,
    MaskPen = 9,
    NotXorPen = 10,
    Nop = 11,
    MergeNotPen = 12,
    CopyPen = 13,
    MergePenNot = 14,
    MergePen = 15,
    White = 16,
};

// Ternary raster operations of the blits: bits 16-23 hold the truth table over pattern (0xF0),
// source (0xCC) and destination (0xAA).
using RasterOp3 = uint32_t;
constexpr RasterOp3 kSrcCopy = 0x00CC0020;
constexpr RasterOp3 kSrcPaint = 0x00EE0086;
constexpr RasterOp3 kSrcAnd = 0x008800C6;
constexpr RasterOp3 kSrcInvert = 0x00660046;
constexpr RasterOp3 kSrcErase = 0x00440328;
constexpr RasterOp3 kNotSrcCopy = 0x00330008;
constexpr RasterOp3 kNotSrcErase = 0x001100A6;
constexpr RasterOp3 kMergeCopy = 0x00C000CA;
constexpr RasterOp3 kMergePaint = 0x00BB0226;
constexpr RasterOp3 kPatCopy = 0x00F00021;
constexpr RasterOp3 kPatPaint = 0x00FB0A09;
constexpr RasterOp3 kPatInvert = 0x005A0049;
constexpr RasterOp3 kDstInvert = 0x00550009;
constexpr RasterOp3 kBlackness = 0x00000042;
constexpr RasterOp3 kWhiteness = 0x00FF0062;

// Applies a binary raster operation to 24-bit colour values (any channel order, the same for both).
uint32_t ApplyRasterOp2(RasterOp2 op, uint32_t pen, uint32_t dest);
// Applies the truth table of a ternary raster operation to pattern, source and destination.
uint32_t ApplyRasterOp3(RasterOp3 op, uint32_t pattern, uint32_t source, uint32_t dest);
bool RasterOp3UsesSource(RasterOp3 op);
bool RasterOp3UsesPattern(RasterOp3 op);

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

enum class MapMode {
    Text = 1,
    LowMetric = 2,
    HighMetric = 3,
    LowEnglish = 4,
    HighEnglish = 5,
    Twips = 6,
    Isotropic = 7,
    Anisotropic = 8,
};

enum class ArcDirection { CounterClockwise = 1, Clockwise = 2 };

// Text alignment flags, kept for the text layer.
constexpr uint32_t kTextAlignLeft = 0;
constexpr uint32_t kTextAlignUpdateCp = 1;
constexpr uint32_t kTextAlignRight = 2;
constexpr uint32_t kTextAlignCenter = 6;
constexpr uint32_t kTextAlignTop = 0;
constexpr uint32_t kTextAlignBottom = 8;
constexpr uint32_t kTextAlignBaseline = 24;
constexpr uint32_t kTextAlignHorizontalMask = 6;
constexpr uint32_t kTextAlignVerticalMask = 24;

// Options of ExtTextOut.
constexpr uint32_t kEtoOpaque = 2;  // the rectangle is filled with the background colour
constexpr uint32_t kEtoClipped = 4; // the text is clipped to the rectangle

enum class DeviceTechnology { RasterDisplay = 1, RasterPrinter = 2, Metafile = 5 };

// Indices of GetDeviceCaps.
enum class DeviceCap {
    Technology = 2,
    HorzSize = 4, // millimetres
    VertSize = 6, // millimetres
    HorzRes = 8,  // pixels
    VertRes = 10, // pixels
    BitsPixel = 12,
    Planes = 14,
    NumColors = 24,
    LogPixelsX = 88,
    LogPixelsY = 90,
    SizePalette = 104,
    PhysicalWidth = 110,
    PhysicalHeight = 111,
    PhysicalOffsetX = 112,
    PhysicalOffsetY = 113,
};

struct DeviceMetrics {
    DeviceTechnology technology = DeviceTechnology::RasterDisplay;
    int widthPixels = 0;
    int heightPixels = 0;
    int pixelsPerInchX = 96;
    int pixelsPerInchY = 96;
    int bitsPerPixel = 32;
    // Millimetres; 0 means computed from the pixels and the resolution.
    int widthMm = 0;
    int heightMm = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// Calls `plot` for each point of the line from (x1, y1) to (x2, y2), leaving the last point out.
void LineDda(int x1, int y1, int x2, int y2, const std::function<void(int x, int y)>& plot);

class DeviceContext {
public:
    explicit DeviceContext(const DeviceMetrics& metrics);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // ---- objects; each Select answers the object that was selected before (null on a null argument) ----
    virtual PenPtr SelectObject(PenPtr pen);
    virtual BrushPtr SelectObject(BrushPtr brush);
    virtual FontPtr SelectObject(FontPtr font);
    // Only a memory context (a raster context without a surface of its own) takes bitmaps; answers
    // null when the bitmap is refused.
    BitmapPtr SelectObject(BitmapPtr bitmap);
    // Selects a copy of the region as the clip region (device coordinates); a null region clears it.
    RegionKind SelectClipRegion(const Region* region);
    RegionKind SelectClipRegion(const Region* region, RegionCombine op);
    virtual PalettePtr SelectPalette(PalettePtr palette, bool forceBackground);
    // Answers how many entries were mapped: the whole palette after it was selected or changed, then 0.
    virtual int RealizePalette();
    const PenPtr& CurrentPen() const { return state_.pen; }
    const BrushPtr& CurrentBrush() const { return state_.brush; }
    const FontPtr& CurrentFont() const { return state_.font; }
    const BitmapPtr& CurrentBitmap() const { return state_.bitmap; }
    const PalettePtr& CurrentPalette() const { return state_.palette; }

    // ---- attributes; each setter answers the previous value ----
    virtual RasterOp2 SetRop2(RasterOp2 op);
    RasterOp2 GetRop2() const { return state_.rop2; }
    virtual BackgroundMode SetBkMode(BackgroundMode mode);
    BackgroundMode GetBkMode() const { return state_.bkMode; }
    virtual ColorRef SetBkColor(ColorRef color);
    ColorRef GetBkColor() const { return state_.bkColor; }
    virtual ColorRef SetTextColor(ColorRef color);
    ColorRef GetTextColor() const { return state_.textColor; }
    virtual uint32_t SetTextAlign(uint32_t flags);
    uint32_t GetTextAlign() const { return state_.textAlign; }
    virtual FillMode SetPolyFillMode(FillMode mode);
    FillMode GetPolyFillMode() const { return state_.fillMode; }
    ArcDirection SetArcDirection(ArcDirection direction);
    ArcDirection GetArcDirection() const { return state_.arcDirection; }
    Point SetBrushOrigin(int x, int y);
    // The direct colour a colour value draws with (palette indices through the selected palette).
    ColorRef ResolveColor(ColorRef color) const;

    // ---- mapping ----
    virtual MapMode SetMapMode(MapMode mode);
    MapMode GetMapMode() const { return state_.mapMode; }
    // Extents are taken in the isotropic and anisotropic modes only (a zero extent is refused);
    // the previous value goes to `previous` when given.
    virtual bool SetWindowExt(int cx, int cy, Point* previous = nullptr);
    virtual bool SetViewportExt(int cx, int cy, Point* previous = nullptr);
    virtual bool SetWindowOrg(int x, int y, Point* previous = nullptr);
    virtual bool SetViewportOrg(int x, int y, Point* previous = nullptr);
    virtual bool OffsetWindowOrg(int dx, int dy, Point* previous = nullptr);
    virtual bool OffsetViewportOrg(int dx, int dy, Point* previous = nullptr);
    Point GetWindowExt() const { return state_.windowExt; }
    Point GetViewportExt() const { return state_.viewportExt; }
    Point GetWindowOrg() const { return state_.windowOrg; }
    Point GetViewportOrg() const { return state_.viewportOrg; }
    void LogicalToDevice(Point* points, size_t count) const;
    // Whether LogicalToDevice is a shift alone: a device point is then the logical one plus (dx, dy),
    // held to the range of int.
    bool MappingIsShift(int64_t* dx, int64_t* dy) const;
    void DeviceToLogical(Point* points, size_t count) const;
    Point LogicalToDevice(Point p) const;
    Point DeviceToLogical(Point p) const;

    // ---- clipping ----
    // The smallest logical rectangle around the visible part of the surface; answers the kind of clip.
    RegionKind GetClipBox(Rect* box) const;
    // The clip region (device coordinates), or nullopt when there is none.
    std::optional<QRegion> GetClipRegion() const { return state_.clip; }
    virtual RegionKind IntersectClipRect(int left, int top, int right, int bottom);
    virtual RegionKind ExcludeClipRect(int left, int top, int right, int bottom);
    // Whether the logical point lies in the clip area.
    bool PtVisible(int x, int y) const;

    // ---- save and restore ----
    // Answers the new depth of the stack (1 for the first save), 0 on failure.
    virtual int SaveDC();
    // -1 restores the last saved state, -n the n-th from the top; a positive n restores the state that
    // SaveDC answered with n and drops every later one.
    virtual bool RestoreDC(int saved);

    // ---- lines ----
    virtual Point MoveTo(int x, int y);
    Point GetCurrentPosition() const { return state_.currentPosition; }
    virtual bool LineTo(int x, int y);
    virtual bool Polyline(const Point* points, size_t count);
    virtual bool PolylineTo(const Point* points, size_t count);
    // Thin lines in runs: run i is a polyline through the next counts[i] points (at least two) that
    // ends on its last point, which is drawn too. A raster device lights that pixel as the one-pixel
    // line from it to the logical point below it would; this default draws each run as exactly that
    // polyline, the extra point appended. Devices that draw vectors end each run on its last point.
    virtual bool PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount);
    virtual bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // ---- figures (outlined with the pen, filled with the brush) ----
    virtual bool Polygon(const Point* points, size_t count);
    virtual bool PolyPolygon(const Point* points, const int* counts, size_t polygonCount);
    virtual bool Rectangle(int left, int top, int right, int bottom);
    virtual bool Ellipse(int left, int top, int right, int bottom);
    virtual bool Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    virtual bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    // ---- pixels, rectangles and blits ----
    // Answers the colour that was set, kInvalidColor when the point is outside the surface or clip.
    virtual ColorRef SetPixel(int x, int y, ColorRef color);
    virtual ColorRef GetPixel(int x, int y) const;
    virtual bool FillRect(const Rect& rect, const Brush* brush);
    bool FrameRect(const Rect& rect, const Brush* brush);
    virtual bool InvertRect(const Rect& rect);
    virtual bool PatBlt(int x, int y, int width, int height, RasterOp3 rop);
    bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
                RasterOp3 rop);
    virtual bool StretchBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                            int ySrc, int srcWidth, int srcHeight, RasterOp3 rop);
    // Draws part of a packed DIB; the source rectangle of a bottom-up DIB counts from its bottom row.
    // Answers the number of scan lines drawn, 0 on failure (a bad DIB included).
    virtual int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                              int srcHeight, const uint8_t* packedDib, size_t size, RasterOp3 rop);

    // ---- text (8-bit Windows-1252, the selected font, logical units) ----
    // Draws the characters at the reference point that the text alignment names (with update-CP: at the
    // current position, which then moves past the text), in the text colour, on the background colour
    // when the background mode is opaque; the font's escapement rotates the base line.
    virtual bool TextOut(int x, int y, const char* text, size_t count);
    // As TextOut; kEtoOpaque fills `rect` with the background colour, kEtoClipped clips the text to it;
    // `dx`, when given, holds the distance from each character's origin to the next one's.
    virtual bool ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text, size_t count,
                            const int* dx);
    // The width of the characters and the height of the font; false when the font has no face.
    bool GetTextExtentPoint(const char* text, size_t count, TextSize* size) const;
    bool GetTextMetrics(TextMetrics* metrics) const;
    // Advances of the characters first..last (at most 256 values).
    bool GetCharWidth(uint32_t first, uint32_t last, int* widths) const;
    bool GetCharABCWidths(uint32_t first, uint32_t last, AbcWidth* widths) const;
    // The native outline of a character of the selected font, unrotated and unstretched by the mapping.
    bool GetGlyphOutline(uint8_t c, OutlineUnits units, GlyphMetrics* metrics, GlyphOutline* outline) const;
    // The family that draws the selected font.
    std::string GetTextFace() const;
    // The selected font made real at this context's mapping (target units: device pixels); null when it
    // has no face.
    RealizedFontPtr SelectedRealizedFont() const;

    // ---- capabilities ----
    int GetDeviceCaps(DeviceCap index) const;
    const DeviceMetrics& Metrics() const { return metrics_; }

    // The pixels of a raster surface, null for other devices.
    virtual const QImage* SourceImage() const { return nullptr; }

protected:
    struct State {
        PenPtr pen;
        BrushPtr brush;
        FontPtr font;
        BitmapPtr bitmap;
        PalettePtr palette;
        RasterOp2 rop2 = RasterOp2::CopyPen;
        BackgroundMode bkMode = BackgroundMode::Opaque;
        ColorRef bkColor = Rgb(255, 255, 255);
        ColorRef textColor = Rgb(0, 0, 0);
        uint32_t textAlign = 0;
        FillMode fillMode = FillMode::Alternate;
        ArcDirection arcDirection = ArcDirection::CounterClockwise;
        Point brushOrigin;
        MapMode mapMode = MapMode::Text;
        Point windowOrg;
        Point windowExt{1, 1};
        Point viewportOrg;
        Point viewportExt{1, 1};
        std::optional<QRegion> clip;
        Point currentPosition;
    };

    // What the drawing calls hand to a device, in device pixels.
    struct Figure {
        std::vector<std::vector<Point>> lines; // polylines drawn with the pen
        std::vector<bool> closed;              // per polyline: joined back to its first point
        bool continuesStyle = false;           // a line from the current position: the dash pattern goes on
        const QPainterPath* curve = nullptr;   // curves drawn with the pen (pixel centres), or null
        const QPainterPath* fill = nullptr;    // the area filled with the brush (pixel edges), or null
    };
    // A blit on device pixels: dest and src are normalised, mirroring is given apart.
    struct Blit {
        Rect dest;
        const QImage* source = nullptr; // null when the operation takes no source
        Rect src;
        bool mirrorX = false;
        bool mirrorY = false;
        bool sourceMonochrome = false; // black source pixels take the text colour, white the background
        ColorRef sourceBkColor = 0;    // pixels of this colour become white on a monochrome target
        bool honourBkMode = false;     // a transparent hatch background leaves the target alone
        const Brush* brush = nullptr;  // the pattern
        RasterOp3 rop = kSrcCopy;
    };

    // Text in device pixels: the background first (when given), then the glyphs in the text colour.
    struct TextRun {
        const QPainterPath* glyphs = nullptr;
        const QPainterPath* background = nullptr;
        const QRegion* clip = nullptr; // further clipping of the run, or null
        ColorRef textColor = 0;        // resolved
        ColorRef bkColor = 0;          // resolved
    };

    // Devices draw here; the information context draws nothing.
    virtual bool DrawFigure(const Figure&) { return true; }
    virtual bool DrawTextRun(const TextRun&) { return true; }
    virtual bool DeviceBlit(const Blit&) { return true; }
    // A bitmap was selected into a memory context; answers false when this context takes none.
    virtual bool AttachBitmap(const BitmapPtr&) { return false; }
    // What a blit paints on a device that cannot read back what it printed: the image of its
    // pixels (at source resolution, or one cell of the pattern when it takes no source), the device
    // area it covers, and whether that area is tiled with the image from the brush origin. False
    // when the operation needs the destination; true with a null image when it paints nothing.
    struct PrintedBlit {
        QImage image;
        QRectF target;
        bool tiled = false;
    };
    bool PrintableBlit(const Blit& blit, PrintedBlit* printed) const;
    // The visible device area without clipping.
    Rect DeviceBounds() const { return {0, 0, metrics_.widthPixels, metrics_.heightPixels}; }
    // The clip area as a region (the device bounds when there is no clip region).
    QRegion VisibleRegion() const;
    // The pen's width in device pixels (0 and 1 both give 1 pixel: a thin pen).
    int DevicePenWidth() const;
    Rect ToDeviceRect(int left, int top, int right, int bottom) const;

    DeviceMetrics metrics_;
    State state_;
    bool memoryContext_ = false;
    int stylePosition_ = 0; // where the dash pattern of the pen stands after the last line

private:
    bool ArcFigure(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    void FixIsotropic();
    void ApplyFixedMode();
    bool DrawText(int x, int y, uint32_t options, const Rect* rect, const char* text, size_t count,
                  const int* dx);
    mutable RealizedFontPtr realizedFont_;
    mutable double realizedScaleX_ = 0;
    mutable double realizedScaleY_ = 0;
    std::vector<State> saved_;
    uint64_t realizedGeneration_ = 0;
    const Palette* realizedPalette_ = nullptr;
};

// A context that answers metrics and draws nothing (every drawing call succeeds).
class InformationContext : public DeviceContext {
public:
    explicit InformationContext(const DeviceMetrics& metrics) : DeviceContext(metrics) {}
};

// A context over 32-bit pixels. Thin pens are rasterised pixel by pixel with the last pixel of each
// line left out, so that every raster operation applies once per pixel and XOR drawing twice restores.
class RasterContext : public DeviceContext {
public:
    // Draws into `image` (converted to Format_RGB32 if needed); the image must outlive the context.
    explicit RasterContext(QImage& image, int pixelsPerInch = 96);
    // A memory context: it draws into the bitmap selected into it (a 1 x 1 monochrome one at first).
    RasterContext();
    ~RasterContext() override;

    ColorRef SetPixel(int x, int y, ColorRef color) override;
    ColorRef GetPixel(int x, int y) const override;
    const QImage* SourceImage() const override { return surface_; }
    // The image drawn into was given another size (the window it holds was resized): the context
    // draws within the new size from here on.
    void FollowSurfaceSize();
    // Lines of a thin solid pen under a rectangular clip go straight to the pixels; the rest are drawn
    // as figures. Both give the same pixels.
    bool LineTo(int x, int y) override;
    bool Polyline(const Point* points, size_t count) override;
    bool PolylineTo(const Point* points, size_t count) override;
    bool PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) override;

protected:
    bool DrawFigure(const Figure& figure) override;
    bool DrawTextRun(const TextRun& run) override;
    bool DeviceBlit(const Blit& blit) override;
    bool AttachBitmap(const BitmapPtr& bitmap) override;

private:
    void PlotThinLines(const Figure& figure, const QRegion& visible, QImage* layer, QPoint layerOrigin);
    // How a line call draws: straight to the pixels (with the visible rectangle in `clip`), as a
    // figure, not at all (true), or not at all (false: no surface).
    enum class LinePath { Direct, Figure, Nothing, Failed };
    LinePath ChooseLinePath(QRect* clip) const;
    // Whether the selected thin pen can be drawn straight to the pixels (the clip aside).
    bool DirectPenUsable() const;
    QImage* surface_ = nullptr;
    bool monochrome_ = false;
};

// A device with pages: printers and PDF files.
class PagedContext : public DeviceContext {
public:
    using DeviceContext::DeviceContext;
    // Opens the document; false when it cannot be opened or a document is open.
    virtual bool StartDoc() = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    // Finishes the document (the file is complete afterwards).
    virtual bool EndDoc() = 0;
    virtual int PageCount() const = 0;
};

// A context over any paint device, drawn through QPainter, with pages. For printers.
class PrinterContext : public PagedContext {
public:
    // `newPage` starts every page after the first on the device (QPrinter::newPage and alike).
    PrinterContext(QPaintDevice& device, std::function<bool()> newPage);
    ~PrinterContext() override;

    bool StartDoc() override;
    bool StartPage() override;
    bool EndPage() override;
    bool EndDoc() override;
    int PageCount() const override { return pageCount_; }
    // The runs are stroked as one path, each ending on its last point.
    bool PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) override;

protected:
    bool DrawFigure(const Figure& figure) override;
    bool DrawTextRun(const TextRun& run) override;
    bool DeviceBlit(const Blit& blit) override;

private:
    QPaintDevice& device_;
    std::function<bool()> newPage_;
    std::unique_ptr<QPainter> painter_;
    int pageCount_ = 0;
    bool inPage_ = false;
};

// A context that writes a PDF file of its pages: paths, fills, glyph outlines and images, in the
// device pixels of the resolution given. The page content names a pen, a colour or a clip only
// when what is drawn needs another than the one in force, and thin lines handed over in runs go
// into one path per pen, each run ending on its last point. The file is written beside the target
// and renamed over it when the document ends.
class PdfContext : public PagedContext {
public:
    // Page size in millimetres, resolution in dots per inch.
    PdfContext(const std::string& path, double widthMm, double heightMm, int dpi = 300);
    ~PdfContext() override;

    bool StartDoc() override;
    bool StartPage() override;
    bool EndPage() override;
    bool EndDoc() override;
    int PageCount() const override;
    bool PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) override;

protected:
    bool DrawFigure(const Figure& figure) override;
    bool DrawTextRun(const TextRun& run) override;
    bool DeviceBlit(const Blit& blit) override;

private:
    class Writer;
    std::unique_ptr<Writer> writer_;
};

} // namespace platform
