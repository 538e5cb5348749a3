// Drawing objects that a device context selects: pens, brushes, fonts, bitmaps, regions and palettes.
// Objects are immutable-by-convention value handles (shared pointers); selecting one into a device
// context keeps it alive for as long as it is selected.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A colour as 0x00BBGGRR. With the top byte 0x01 the low word is an index into the selected palette;
// with 0x02 the value is an RGB that would be matched in the palette (drawn as the RGB on true colour).
using ColorRef = uint32_t;

constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

constexpr ColorRef Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr uint8_t RedOf(ColorRef c) {
    return uint8_t(c & 0xFF);
}
constexpr uint8_t GreenOf(ColorRef c) {
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(ColorRef c) {
    return uint8_t((c >> 16) & 0xFF);
}
constexpr ColorRef PaletteIndexColor(uint16_t index) {
    return 0x01000000u | index;
}
constexpr ColorRef PaletteRgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return 0x02000000u | Rgb(r, g, b);
}
constexpr bool IsPaletteIndexColor(ColorRef c) {
    return (c >> 24) == 0x01;
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Left, top, right, bottom; the right and bottom edges are outside the rectangle.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class GdiObjectKind { Pen, Brush, Font, Bitmap, Region, Palette };

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual GdiObjectKind Kind() const = 0;
    // The stock object id when this is a stock object, else -1.
    int StockId() const { return stockId_; }

protected:
    friend struct StockObjects;
    int stockId_ = -1;
};

// ---- Pens ----

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

class Pen : public GdiObject {
public:
    Pen(PenStyle style, int width, ColorRef color)
        : style_(style), width_(width < 0 ? 0 : width), color_(color) {}
    GdiObjectKind Kind() const override { return GdiObjectKind::Pen; }
    PenStyle Style() const { return style_; }
    // Width in logical units; 0 means one device pixel whatever the mapping.
    int Width() const { return width_; }
    ColorRef Color() const { return color_; }

private:
    PenStyle style_;
    int width_;
    ColorRef color_;
};
using PenPtr = std::shared_ptr<const Pen>;

PenPtr CreatePen(PenStyle style, int width, ColorRef color);

// ---- Bitmaps ----

// A device-dependent bitmap: 32-bit true colour pixels, or monochrome (pixels black or white; as a
// source or pattern its black pixels take the text colour and its white pixels the background colour).
class Bitmap : public GdiObject {
public:
    Bitmap(int width, int height, bool monochrome);
    GdiObjectKind Kind() const override { return GdiObjectKind::Bitmap; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool IsMonochrome() const { return monochrome_; }
    // kInvalidColor outside the bitmap.
    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef color);
    // The pixels, Format_RGB32.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    bool monochrome_;
};
using BitmapPtr = std::shared_ptr<Bitmap>;

// A colour bitmap filled with black; null for a non-positive or huge size.
BitmapPtr CreateCompatibleBitmap(int width, int height);
// A monochrome bitmap from rows of bits (most significant bit first, 1 = white), each row padded to
// 16 bits, top row first; `bits` may be null (all black). Null when the size or the data is wrong.
BitmapPtr CreateMonochromeBitmap(int width, int height, const uint8_t* bits, size_t bitsSize);

// ---- Brushes ----

enum class BrushStyle { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
enum class HatchStyle {
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    Cross = 4,
    DiagonalCross = 5
};

class Brush : public GdiObject {
public:
    Brush(BrushStyle style, ColorRef color, HatchStyle hatch, BitmapPtr pattern);
    GdiObjectKind Kind() const override { return GdiObjectKind::Brush; }
    BrushStyle Style() const { return style_; }
    ColorRef Color() const { return color_; }
    HatchStyle Hatch() const { return hatch_; }
    // The pattern of a pattern brush (a private copy, so later drawing into the source bitmap does not
    // change the brush).
    const BitmapPtr& PatternBitmap() const { return pattern_; }

private:
    BrushStyle style_;
    ColorRef color_;
    HatchStyle hatch_;
    BitmapPtr pattern_;
};
using BrushPtr = std::shared_ptr<const Brush>;

BrushPtr CreateSolidBrush(ColorRef color);
BrushPtr CreateHatchBrush(HatchStyle hatch, ColorRef color);
// Null for a null or empty bitmap.
BrushPtr CreatePatternBrush(const BitmapPtr& bitmap);

// Whether pixel (x, y) of a hatch's 8 x 8 cell, aligned to the device origin, is a hatch line.
bool HatchPixel(HatchStyle hatch, int x, int y);

// ---- Fonts (a handle with its description; glyphs come with the text layer) ----

struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string faceName;
};

class Font : public GdiObject {
public:
    explicit Font(LogFont logFont) : logFont_(std::move(logFont)) {}
    GdiObjectKind Kind() const override { return GdiObjectKind::Font; }
    const LogFont& Description() const { return logFont_; }

private:
    LogFont logFont_;
};
using FontPtr = std::shared_ptr<const Font>;

FontPtr CreateFontIndirect(const LogFont& logFont);

// ---- Regions (device coordinates) ----

enum class RegionCombine { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
// What region operations answer: error, empty, one rectangle, more than one rectangle.
enum class RegionKind { Error = 0, Null = 1, Simple = 2, Complex = 3 };
enum class FillMode { Alternate = 1, Winding = 2 };

class Region : public GdiObject {
public:
    Region() = default;
    explicit Region(QRegion region) : region_(std::move(region)) {}
    GdiObjectKind Kind() const override { return GdiObjectKind::Region; }
    const QRegion& Area() const { return region_; }
    void SetArea(QRegion region) { region_ = std::move(region); }
    RegionKind KindOfArea() const;
    Rect Box() const;
    bool Contains(int x, int y) const { return region_.contains(QPoint(x, y)); }
    void Offset(int dx, int dy) { region_.translate(dx, dy); }
    bool Equals(const Region& other) const { return region_ == other.region_; }

private:
    QRegion region_;
};
using RegionPtr = std::shared_ptr<Region>;

RegionPtr CreateRectRegion(int left, int top, int right, int bottom);
RegionPtr CreateEllipticRegion(int left, int top, int right, int bottom);
RegionPtr CreatePolygonRegion(const std::vector<Point>& points, FillMode mode);
RegionPtr CreatePolyPolygonRegion(const std::vector<std::vector<Point>>& polygons, FillMode mode);
// dest = a op b (b is not used by Copy); answers the kind of the result, Error for a null argument.
RegionKind CombineRegion(Region& dest, const Region& a, const Region* b, RegionCombine op);

// ---- Palettes ----

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

class Palette : public GdiObject {
public:
    explicit Palette(std::vector<PaletteEntry> entries) : entries_(std::move(entries)) {}
    GdiObjectKind Kind() const override { return GdiObjectKind::Palette; }
    size_t Size() const { return entries_.size(); }
    const std::vector<PaletteEntry>& Entries() const { return entries_; }
    // Copies entries [start, start + count) out; answers how many were copied.
    size_t GetEntries(size_t start, size_t count, PaletteEntry* out) const;
    // Replaces entries from `start`; answers how many were set (none past the end).
    size_t SetEntries(size_t start, const std::vector<PaletteEntry>& entries);
    void Resize(size_t count);
    // The index of the entry nearest to the colour (Euclidean in RGB); kInvalidIndex when empty.
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;
    uint32_t NearestIndex(ColorRef color) const;
    // The direct colour of an entry; entry 0 for an index past the end; black for an empty palette.
    ColorRef EntryColor(uint32_t index) const;
    // Bumped by every change; a device context realizes the palette again after a change.
    uint64_t Generation() const { return generation_; }

private:
    std::vector<PaletteEntry> entries_;
    uint64_t generation_ = 1;
};
using PalettePtr = std::shared_ptr<Palette>;

// Null for an empty palette or more than 65536 entries.
PalettePtr CreatePalette(const std::vector<PaletteEntry>& entries);

// ---- Stock objects ----

enum class StockObject {
    WhiteBrush = 0,
    LightGrayBrush = 1,
    GrayBrush = 2,
    DarkGrayBrush = 3,
    BlackBrush = 4,
    NullBrush = 5,
    WhitePen = 6,
    BlackPen = 7,
    NullPen = 8,
    OemFixedFont = 10,
    AnsiFixedFont = 11,
    AnsiVarFont = 12,
    SystemFont = 13,
    DeviceDefaultFont = 14,
    DefaultPalette = 15,
    SystemFixedFont = 16,
    DefaultGuiFont = 17,
};

// The shared stock object; null for an id of another family.
PenPtr GetStockPen(StockObject id);
BrushPtr GetStockBrush(StockObject id);
FontPtr GetStockFont(StockObject id);
PalettePtr GetStockPalette();
std::shared_ptr<const GdiObject> GetStockObject(StockObject id);

} // namespace platform
