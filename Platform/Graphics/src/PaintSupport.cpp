// Raster operations, the line stepping routine, dash patterns and brush patterns.
#include "PaintSupport.h"

#include <cstdlib>

namespace platform {

// Turns pens, brushes and raster operations into pixel values. The two functions at the top read
// an operation code as a truth table and combine whole 24-bit colours with bitwise logic. StepLine
// does the walking for LineDda and can enter a line midway, so a clipped line keeps its shape and
// its step numbers. BrushCell and PatternSampler both take hatch bits from HatchPixel and bitmap
// pixels from PatternImage: the first builds a whole tile, the second answers for one device pixel
// at a time.
uint32_t ApplyRasterOp2(RasterOp2 op, uint32_t pen, uint32_t dest) {
    // Code - 1 is the truth table: bit 3 for pen 1 / dest 1, bit 2 for 1 / 0, bit 1 for 0 / 1, bit 0 for 0 /
    // 0.
    unsigned table = unsigned(op) - 1;
    // Code 13 gives table 12, bits 3 and 2, so the result is (pen & dest) | (pen & ~dest), which
    // is the pen alone.
    uint32_t r = 0;
    if (table & 8) {
        r |= pen & dest;
    }
    if (table & 4) {
        r |= pen & ~dest;
    }
    if (table & 2) {
        r |= ~pen & dest;
    }
    if (table & 1) {
        r |= ~pen & ~dest;
    }
    // The complements also set the unused top byte, so it is cut off to leave a plain colour.
    return r & 0xFFFFFF;
}

uint32_t ApplyRasterOp3(RasterOp3 op, uint32_t pattern, uint32_t source, uint32_t dest) {
    // Entry i of the table is the result for pattern = bit 2 of i, source = bit 1 and dest = bit
    // 0. A table of 0xCC has entries 2, 3, 6 and 7 set, those with source 1, so it yields the
    // source.
    unsigned table = (op >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((table >> i) & 1)) {
            continue;
        }
        uint32_t term = (i & 4) ? pattern : ~pattern;
        term &= (i & 2) ? source : ~source;
        term &= (i & 1) ? dest : ~dest;
        r |= term;
    }
    return r & 0xFFFFFF;
}

bool RasterOp3UsesSource(RasterOp3 op) {
    unsigned t = (op >> 16) & 0xFF;
    // Entries that differ in the source bit alone are 2 apart. The shift lays entries 2, 3, 6, 7
    // over 0, 1, 4, 5: 0xCC compares 0x33 with 0 and needs the source, 0xF0 compares 0x30 with
    // 0x30 and does not.
    return ((t >> 2) & 0x33) != (t & 0x33);
}

bool RasterOp3UsesPattern(RasterOp3 op) {
    unsigned t = (op >> 16) & 0xFF;
    // The pattern is bit 2 of the entry number, so the two halves of the table are equal exactly
    // when the pattern has no effect.
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

int64_t StepLine(int x1, int y1, int x2, int y2, const QRect* limit,
                 const std::function<void(int x, int y, int64_t step)>& plot) {
    // Pixel i of the line lies i steps along the major axis and round(i * minor / major) along the
    // minor one; the end point (i = major) is left out, so consecutive lines meet once.
    int64_t dx = std::llabs(int64_t(x2) - x1);
    // Taken in 64 bits, since the distance between two int coordinates can exceed an int.
    int64_t dy = std::llabs(int64_t(y2) - y1);
    int sx = x1 < x2 ? 1 : -1;
    int sy = y1 < y2 ? 1 : -1;
    bool xMajor = dx >= dy;
    int64_t major = xMajor ? dx : dy;
    int64_t minor = xMajor ? dy : dx;
    if (major == 0) {
        return 0;
    }
    int64_t first = 0;
    int64_t last = major - 1;
    if (limit != nullptr) {
        // Only the steps whose major coordinate lies inside the limit.
        int64_t start = xMajor ? x1 : y1;
        int step = xMajor ? sx : sy;
        int64_t lo = xMajor ? limit->left() : limit->top();
        int64_t hi = xMajor ? int64_t(limit->left()) + limit->width() - 1
                            : int64_t(limit->top()) + limit->height() - 1;
        // Steps count away from the start, so on a line running backwards the far edge of the
        // limit comes first: from 10 downwards with a limit of 2 to 6, a = 4 and b = 8. A limit
        // that misses the line leaves last below first, and nothing is plotted.
        int64_t a = step > 0 ? lo - start : start - hi;
        int64_t b = step > 0 ? hi - start : start - lo;
        first = std::max(first, a);
        last = std::min(last, b);
    }
    for (int64_t i = first; i <= last; ++i) {
        // With major 4 and minor 2, steps 0 to 3 give offsets 0, 1, 1, 2. Each offset comes from i
        // alone, with no running error, so a limited walk plots the same pixels as the full one.
        // The 128-bit product cannot overflow.
        auto offset = int64_t((static_cast<unsigned __int128>(2 * i) * uint64_t(minor) + uint64_t(major)) /
                              (2 * static_cast<unsigned __int128>(major)));
        int64_t x = xMajor ? x1 + sx * i : x1 + sx * offset;
        int64_t y = xMajor ? y1 + sy * offset : y1 + sy * i;
        plot(int(x), int(y), i);
    }
    return major;
}

void LineDda(int x1, int y1, int x2, int y2, const std::function<void(int x, int y)>& plot) {
    // Calling an empty std::function would throw.
    if (!plot) {
        return;
    }
    StepLine(x1, y1, x2, y2, nullptr, [&](int x, int y, int64_t) { plot(x, y); });
}

const std::vector<int>& DashRuns(PenStyle style) {
    // Static, so the references stay valid and each style keeps one address; the PDF writer
    // compares these addresses to tell whether the dashes have changed.
    static const std::vector<int> none;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PenStyle::Dash:
        return dash;
    case PenStyle::Dot:
        return dot;
    case PenStyle::DashDot:
        return dashDot;
    case PenStyle::DashDotDot:
        return dashDotDot;
    default:
        return none;
    }
}

namespace {

QImage PatternImage(const Brush& brush, const BrushColors& colors) {
    const BitmapPtr& bitmap = brush.PatternBitmap();
    if (!bitmap || bitmap->Image().isNull()) {
        return {};
    }
    // One QRgb per pixel, which the pointer casts here and in PatternSampler::Sample rely on.
    QImage image = bitmap->Image().convertToFormat(QImage::Format_RGB32);
    if (bitmap->IsMonochrome()) {
        QRgb fore = ToQRgb(colors.textColor);
        QRgb back = ToQRgb(colors.bkColor);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The alpha byte is masked off, as this format sets it to 0xFF even for black.
                row[x] = (row[x] & 0xFFFFFF) == 0 ? fore : back;
            }
        }
    }
    return image;
}

} // namespace

QImage BrushCell(const Brush& brush, const BrushColors& colors) {
    switch (brush.Style()) {
    case BrushStyle::Hatched: {
        QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
        QRgb line = ToQRgb(colors.color);
        // Zero is a fully transparent pixel in the premultiplied format.
        QRgb back = colors.opaque ? ToQRgb(colors.bkColor) : 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                cell.setPixel(x, y, HatchPixel(brush.Hatch(), x, y) ? line : back);
            }
        }
        return cell;
    }
    case BrushStyle::Pattern:
        return PatternImage(brush, colors);
    default:
        return {};
    }
}

QBrush MakeQBrush(const Brush& brush, const BrushColors& colors) {
    switch (brush.Style()) {
    case BrushStyle::Null:
        return Qt::NoBrush;
    case BrushStyle::Solid:
        return QBrush(ToQColor(colors.color));
    default: {
        QImage cell = BrushCell(brush, colors);
        return cell.isNull() ? QBrush(Qt::NoBrush) : QBrush(cell);
    }
    }
}

// The sampler starts null and becomes usable in the last statement, so a missing brush, a Null
// brush or a pattern without a bitmap leaves Sample answering false. The pattern image is
// recoloured once here rather than for each sample.
PatternSampler::PatternSampler(const Brush* brush, const BrushColors& colors, Point origin)
    : origin_(origin) {
    if (brush == nullptr || brush->Style() == BrushStyle::Null) {
        return;
    }
    style_ = brush->Style();
    hatch_ = brush->Hatch();
    color_ = ToQRgb(colors.color) & 0xFFFFFF;
    bk_ = ToQRgb(colors.bkColor) & 0xFFFFFF;
    opaque_ = colors.opaque;
    if (style_ == BrushStyle::Pattern) {
        pattern_ = PatternImage(*brush, colors);
        if (pattern_.isNull()) {
            return;
        }
    }
    null_ = false;
}

bool PatternSampler::Sample(int x, int y, uint32_t* rgb) const {
    if (null_) {
        return false;
    }
    switch (style_) {
    case BrushStyle::Solid:
        *rgb = color_;
        return true;
    case BrushStyle::Hatched:
        if (HatchPixel(hatch_, x - origin_.x, y - origin_.y)) {
            *rgb = color_;
            return true;
        }
        *rgb = bk_;
        // The background colour is stored even when the answer is false.
        return opaque_;
    case BrushStyle::Pattern: {
        int w = pattern_.width();
        int h = pattern_.height();
        // The remainder takes the sign of the dividend, hence the added width: 3 pixels left of
        // the origin with a width of 8, -3 % 8 is -3, and (-3 + 8) % 8 is 5.
        int px = int(((int64_t(x) - origin_.x) % w + w) % w);
        int py = int(((int64_t(y) - origin_.y) % h + h) % h);
        *rgb = reinterpret_cast<const QRgb*>(pattern_.constScanLine(py))[px] & 0xFFFFFF;
        return true;
    }
    case BrushStyle::Null:
        break;
    }
    return false;
}

} // namespace platform
