// Pens, brushes, fonts, bitmaps and the stock objects.
#include "platform/GdiObjects.h"

#include <array>

namespace platform {

namespace {

// Larger bitmaps are refused rather than allocated (a 1 GiB surface is already far beyond any need).
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 28;

// Both sides must be positive, so an accepted width or height can serve as a loop bound or go into
// a divisor. The product is taken in 64 bits because 65536 by 65536 would overflow an int before
// it could be compared with the limit.
bool SizeAcceptable(int width, int height) {
    return width > 0 && height > 0 && int64_t(width) * height <= kMaxBitmapPixels;
}

QRgb ToQRgb(ColorRef c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

PenPtr CreatePen(PenStyle style, int width, ColorRef color) {
    return std::make_shared<Pen>(style, width, color);
}

// ---- bitmaps ----

Bitmap::Bitmap(int width, int height, bool monochrome)
    : image_(SizeAcceptable(width, height) ? QImage(width, height, QImage::Format_RGB32) : QImage()),
      monochrome_(monochrome) {
    // A refused size leaves a null QImage of width and height 0, so the range tests in GetPixel
    // and SetPixel turn away every coordinate. A new QImage starts with uninitialised pixels,
    // hence the fill.
    if (!image_.isNull()) {
        image_.fill(qRgb(0, 0, 0));
    }
}

ColorRef Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) {
        return kInvalidColor;
    }
    // Format_RGB32 stores one four-byte QRgb per pixel, so a scan line can be indexed by x
    // directly. constScanLine leaves shared image data shared, while the scanLine call in SetPixel
    // detaches it before writing.
    QRgb p = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return Rgb(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

void Bitmap::SetPixel(int x, int y, ColorRef color) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) {
        return;
    }
    if (monochrome_) {
        // Monochrome surfaces keep black and white only: the nearer of the two by brightness.
        int luminance = (RedOf(color) * 30 + GreenOf(color) * 59 + BlueOf(color) * 11) / 100;
        // The weights add up to 100, so the brightness stays within 0 to 255. Pure green gives 255
        // * 59 / 100 = 150 and turns white; pure red gives 76 and turns black.
        color = luminance >= 128 ? 0xFFFFFF : 0;
    }
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToQRgb(color);
}

BitmapPtr CreateCompatibleBitmap(int width, int height) {
    if (!SizeAcceptable(width, height)) {
        return nullptr;
    }
    return std::make_shared<Bitmap>(width, height, false);
}

BitmapPtr CreateMonochromeBitmap(int width, int height, const uint8_t* bits, size_t bitsSize) {
    if (!SizeAcceptable(width, height)) {
        return nullptr;
    }
    // Rows are padded to whole 16-bit words: a width of 17 gives (32 / 16) * 2 = 4 bytes. The
    // width is at least 1 here, so the stride is at least 2 and the division below is defined.
    size_t stride = ((size_t(width) + 15) / 16) * 2;
    // Every row must be present in full. With 4-byte rows, 39 bytes hold 9 rows, so a height of 10
    // is refused. A null pointer skips the test and yields a black bitmap.
    if (bits != nullptr && bitsSize / stride < size_t(height)) {
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>(width, height, true);
    if (bits != nullptr) {
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bits + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and
                // shifts it by 7 - 2 = 5.
                bool white = (row[x / 8] >> (7 - x % 8)) & 1;
                bitmap->SetPixel(x, y, white ? Rgb(255, 255, 255) : 0);
            }
        }
    }
    return bitmap;
}

// ---- brushes ----

Brush::Brush(BrushStyle style, ColorRef color, HatchStyle hatch, BitmapPtr pattern)
    : style_(style), color_(color), hatch_(hatch), pattern_(std::move(pattern)) {}

BrushPtr CreateSolidBrush(ColorRef color) {
    return std::make_shared<Brush>(BrushStyle::Solid, color, HatchStyle::Horizontal, nullptr);
}

BrushPtr CreateHatchBrush(HatchStyle hatch, ColorRef color) {
    return std::make_shared<Brush>(BrushStyle::Hatched, color, hatch, nullptr);
}

BrushPtr CreatePatternBrush(const BitmapPtr& bitmap) {
    if (!bitmap || bitmap->Image().isNull()) {
        return nullptr;
    }
    // Copying the Bitmap copies its QImage, which still shares the pixel data. The detach gives
    // the brush a buffer of its own, so later drawing into the caller's bitmap leaves the pattern
    // alone.
    auto copy = std::make_shared<Bitmap>(*bitmap);
    copy->Image().detach();
    return std::make_shared<Brush>(BrushStyle::Pattern, 0, HatchStyle::Horizontal, std::move(copy));
}

bool HatchPixel(HatchStyle hatch, int x, int y) {
    // The 8 by 8 tile must repeat on both sides of the origin, but % keeps the sign of x. Adding 8
    // and reducing again maps -3 to 5 and leaves 5 at 5; without it the diagonals would break at
    // negative coordinates.
    int cx = ((x % 8) + 8) % 8;
    int cy = ((y % 8) + 8) % 8;
    bool horizontal = cy == 0;
    bool vertical = cx == 0;
    bool forward = cx == cy;      // top left to bottom right
    bool backward = cx + cy == 7; // bottom left to top right
    switch (hatch) {
    case HatchStyle::Horizontal:
        return horizontal;
    case HatchStyle::Vertical:
        return vertical;
    case HatchStyle::ForwardDiagonal:
        return forward;
    case HatchStyle::BackwardDiagonal:
        return backward;
    case HatchStyle::Cross:
        return horizontal || vertical;
    case HatchStyle::DiagonalCross:
        return forward || backward;
    }
    return false;
}

// ---- fonts ----

FontPtr CreateFontIndirect(const LogFont& logFont) {
    return std::make_shared<Font>(logFont);
}

// ---- stock objects ----

struct StockObjects {
    std::array<BrushPtr, 6> brushes;
    std::array<PenPtr, 3> pens;
    std::array<FontPtr, 8> fonts; // ids 10 to 17; 15 (the palette) stays null
    PalettePtr palette;

    // Stores the id in the object and hands the same object back, so the constructor can create
    // and mark in one expression.
    template <class T> static std::shared_ptr<T> Mark(std::shared_ptr<T> object, StockObject id) {
        object->stockId_ = int(id);
        return object;
    }

    StockObjects() {
        const ColorRef brushColors[] = {Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(128, 128, 128),
                                        Rgb(64, 64, 64), Rgb(0, 0, 0)};
        // The loop index is both the array position and the stock id, so the order of brushColors
        // decides which id gets which colour. GetStockBrush indexes with the same number.
        for (int i = 0; i < 5; ++i) {
            brushes[i] = Mark(
                std::make_shared<Brush>(BrushStyle::Solid, brushColors[i], HatchStyle::Horizontal, nullptr),
                StockObject(i));
        }
        brushes[5] = Mark(std::make_shared<Brush>(BrushStyle::Null, 0, HatchStyle::Horizontal, nullptr),
                          StockObject::NullBrush);
        pens[0] = Mark(std::make_shared<Pen>(PenStyle::Solid, 0, Rgb(255, 255, 255)), StockObject::WhitePen);
        pens[1] = Mark(std::make_shared<Pen>(PenStyle::Solid, 0, Rgb(0, 0, 0)), StockObject::BlackPen);
        pens[2] = Mark(std::make_shared<Pen>(PenStyle::Null, 0, Rgb(0, 0, 0)), StockObject::NullPen);
        const char* faces[] = {"Terminal", "Courier", "MS Sans Serif", "System",
                               "System",   nullptr,   "Fixedsys",      "MS Shell Dlg"};
        for (int i = 0; i < 8; ++i) {
            // Skipping the entry instead of closing the gap keeps fonts[i] at id 10 + i, which
            // GetStockFont relies on for ids 16 and 17.
            if (faces[i] == nullptr) {
                continue;
            }
            LogFont lf;
            lf.height = i == 7 ? -11 : 16;
            lf.weight = (i == 3 || i == 6) ? 700 : 400;
            lf.faceName = faces[i];
            fonts[i] = Mark(std::make_shared<Font>(lf), StockObject(10 + i));
        }
        // The twenty static colours of a display palette.
        const uint8_t colors[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                       {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                       {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        std::vector<PaletteEntry> entries;
        for (const auto& c : colors) {
            entries.push_back({c[0], c[1], c[2], 0});
        }
        palette = Mark(std::make_shared<Palette>(entries), StockObject::DefaultPalette);
    }

    static const StockObjects& Get() {
        // A function-local static is built once, on the first call, even when several threads
        // arrive together. The getters therefore hand out the same objects each time.
        static const StockObjects stock;
        return stock;
    }
};

PenPtr GetStockPen(StockObject id) {
    int i = int(id);
    // Ids 6 to 8 map to positions 0 to 2. The range is tested first, so a foreign id never indexes
    // the array.
    return i >= 6 && i <= 8 ? StockObjects::Get().pens[i - 6] : nullptr;
}

BrushPtr GetStockBrush(StockObject id) {
    int i = int(id);
    return i >= 0 && i <= 5 ? StockObjects::Get().brushes[i] : nullptr;
}

FontPtr GetStockFont(StockObject id) {
    int i = int(id);
    return i >= 10 && i <= 17 ? StockObjects::Get().fonts[i - 10] : nullptr;
}

PalettePtr GetStockPalette() {
    return StockObjects::Get().palette;
}

// The typed getters return null for ids outside their own ranges, so trying them in turn finds the
// right kind. GetStockFont comes last and also supplies the null for ids that belong to nothing.
std::shared_ptr<const GdiObject> GetStockObject(StockObject id) {
    if (auto pen = GetStockPen(id)) {
        return pen;
    }
    if (auto brush = GetStockBrush(id)) {
        return brush;
    }
    if (id == StockObject::DefaultPalette) {
        return GetStockPalette();
    }
    return GetStockFont(id);
}

} // namespace platform
