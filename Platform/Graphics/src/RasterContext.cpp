// The raster context: drawing into 32-bit pixels with exact raster operations.
#include "PaintSupport.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace platform {

namespace {

DeviceMetrics MetricsOf(const QImage& image, int pixelsPerInch) {
    DeviceMetrics m;
    m.technology = DeviceTechnology::RasterDisplay;
    m.widthPixels = image.width();
    m.heightPixels = image.height();
    m.pixelsPerInchX = pixelsPerInch > 0 ? pixelsPerInch : 96;
    m.pixelsPerInchY = m.pixelsPerInchX;
    m.bitsPerPixel = 32;
    return m;
}

// Visibility test for device pixels, quick for a rectangular clip.
class Visibility {
public:
    explicit Visibility(const QRegion& region) : region_(region), simple_(region.rectCount() == 1) {
        box_ = region.boundingRect();
    }
    bool Contains(int x, int y) const {
        if (!box_.contains(x, y)) {
            return false;
        }
        return simple_ || region_.contains(QPoint(x, y));
    }
    const QRect& Box() const { return box_; }

private:
    const QRegion& region_;
    bool simple_;
    QRect box_;
};

uint32_t Quantise(uint32_t rgb) {
    int luminance = (int(qRed(rgb)) * 30 + int(qGreen(rgb)) * 59 + int(qBlue(rgb)) * 11) / 100;
    return luminance >= 128 ? 0xFFFFFF : 0;
}

// A thin solid pen drawing straight into 32-bit pixels inside a clip rectangle. With the pen colour
// fixed, every binary raster operation acts on each bit of the destination as 0, 1, copy or inverse,
// so it is (dest & andMask) ^ xorMask.
struct DirectPen {
    QImage* surface = nullptr;
    uint32_t* bits = nullptr; // taken at the first pixel drawn: a call that draws none detaches nothing
    int64_t stride = 0;       // pixels per scan line
    int64_t left = 0, top = 0, right = -1, bottom = -1; // inclusive
    uint32_t color = 0;
    uint32_t andMask = 0;
    uint32_t xorMask = 0;
    bool copy = false;
};

DirectPen MakeDirectPen(QImage* surface, const QRect& clip, uint32_t color, RasterOp2 rop) {
    DirectPen pen;
    pen.surface = surface;
    pen.stride = surface->bytesPerLine() / 4;
    pen.left = clip.left();
    pen.top = clip.top();
    pen.right = int64_t(clip.left()) + clip.width() - 1;
    pen.bottom = int64_t(clip.top()) + clip.height() - 1;
    pen.color = 0xFF000000u | color;
    pen.copy = rop == RasterOp2::CopyPen;
    if (!pen.copy) {
        pen.xorMask = ApplyRasterOp2(rop, color, 0);
        pen.andMask = pen.xorMask ^ ApplyRasterOp2(rop, color, 0xFFFFFF);
    }
    return pen;
}

// Logical points to device points: by the shift when the mapping is one (as the context answers it),
// else through the general mapping.
class PointMapper {
public:
    explicit PointMapper(const DeviceContext& dc) : dc_(dc) { shift_ = dc.MappingIsShift(&dx_, &dy_); }
    bool Shift() const { return shift_; }
    Point operator()(Point p) const {
        if (!shift_) {
            return dc_.LogicalToDevice(p);
        }
        return {int(std::clamp<int64_t>(p.x + dx_, INT32_MIN, INT32_MAX)),
                int(std::clamp<int64_t>(p.y + dy_, INT32_MIN, INT32_MAX))};
    }

private:
    const DeviceContext& dc_;
    bool shift_ = false;
    int64_t dx_ = 0;
    int64_t dy_ = 0;
};

template <bool kCopy>
void DirectRun(const DirectPen& pen, int64_t index, int64_t count, int64_t majorStep, int64_t minorStep,
               int64_t remainder, int64_t twoMinor, int64_t twoMajor) {
    uint32_t* bits = pen.bits;
    for (; count > 0; --count) {
        if constexpr (kCopy) {
            bits[index] = pen.color;
        } else {
            bits[index] = 0xFF000000u | ((bits[index] & pen.andMask) ^ pen.xorMask);
        }
        index += majorStep;
        remainder += twoMinor;
        if (remainder >= twoMajor) {
            remainder -= twoMajor;
            index += minorStep;
        }
    }
}

// The one pixel that DirectSegment draws of the line from the point one step down.
void DirectPixel(DirectPen& pen, Point p) {
    if (p.x < pen.left || p.x > pen.right || p.y < pen.top || p.y > pen.bottom) {
        return;
    }
    if (pen.bits == nullptr) {
        pen.bits = reinterpret_cast<uint32_t*>(pen.surface->bits());
    }
    uint32_t& pixel = pen.bits[int64_t(p.y) * pen.stride + p.x];
    if (pen.copy) {
        pixel = pen.color; // written without being read
    } else {
        pixel = 0xFF000000u | ((pixel & pen.andMask) ^ pen.xorMask);
    }
}

// Draws the pixels of the line that StepLine visits inside the clip rectangle, in the same order;
// answers the number of pixels of the whole line. The pixels inside form one run of steps, found
// from the clip edges without visiting the others.
int64_t DirectSegment(DirectPen& pen, Point a, Point b) {
    int64_t dx = std::llabs(int64_t(b.x) - a.x);
    int64_t dy = std::llabs(int64_t(b.y) - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    bool xMajor = dx >= dy;
    int64_t major = xMajor ? dx : dy;
    int64_t minor = xMajor ? dy : dx;
    if (major == 0) {
        return 0;
    }
    auto inside = [&pen](Point p) {
        return p.x >= pen.left && p.x <= pen.right && p.y >= pen.top && p.y <= pen.bottom;
    };
    int64_t first = 0;
    int64_t last = major - 1;
    if (!inside(a) || !inside(b)) {
        // Every pixel lies in the box of the end points; otherwise find the steps whose major
        // coordinate, then those whose minor coordinate, lies inside the clip.
        int64_t majorStart = xMajor ? a.x : a.y;
        int majorSign = xMajor ? sx : sy;
        int64_t majorLo = xMajor ? pen.left : pen.top;
        int64_t majorHi = xMajor ? pen.right : pen.bottom;
        first = std::max(first, majorSign > 0 ? majorLo - majorStart : majorStart - majorHi);
        last = std::min(last, majorSign > 0 ? majorHi - majorStart : majorStart - majorLo);

        // Step i lies round(i * minor / major) = floor((2 i minor + major) / (2 major)) along the minor
        // axis, which never decreases with i.
        int64_t minorStart = xMajor ? a.y : a.x;
        int minorSign = xMajor ? sy : sx;
        int64_t minorLo = xMajor ? pen.top : pen.left;
        int64_t minorHi = xMajor ? pen.bottom : pen.right;
        int64_t offsetLo = std::max<int64_t>(0, minorSign > 0 ? minorLo - minorStart : minorStart - minorHi);
        int64_t offsetHi = std::min(minor, minorSign > 0 ? minorHi - minorStart : minorStart - minorLo);
        if (offsetLo > offsetHi || first > last) {
            return major;
        }
        using Wide = unsigned __int128;
        if (offsetLo > 0) {
            // The first step with offset >= offsetLo: 2 i minor >= major (2 offsetLo - 1).
            Wide numerator = Wide(uint64_t(major)) * uint64_t(2 * offsetLo - 1);
            Wide denominator = 2 * Wide(uint64_t(minor));
            first = std::max(first, int64_t((numerator + denominator - 1) / denominator));
        }
        if (offsetHi < minor) {
            // The last step with offset <= offsetHi: 2 i minor <= major (2 offsetHi + 1) - 1.
            Wide numerator = Wide(uint64_t(major)) * uint64_t(2 * offsetHi + 1) - 1;
            last = std::min(last, int64_t(numerator / (2 * Wide(uint64_t(minor)))));
        }
        if (first > last) {
            return major;
        }
    }
    int64_t offset = 0;
    int64_t remainder = major; // 2 i minor + major - 2 major offset, for i = first
    if (first > 0) {
        using Wide = unsigned __int128;
        Wide numerator = 2 * Wide(uint64_t(first)) * uint64_t(minor) + uint64_t(major);
        Wide twoMajorWide = 2 * Wide(uint64_t(major));
        offset = int64_t(numerator / twoMajorWide);
        remainder = int64_t(numerator % twoMajorWide);
    }
    int64_t x = xMajor ? a.x + sx * first : a.x + sx * offset;
    int64_t y = xMajor ? a.y + sy * offset : a.y + sy * first;
    if (pen.bits == nullptr) {
        pen.bits = reinterpret_cast<uint32_t*>(pen.surface->bits());
    }
    int64_t majorStep = xMajor ? sx : sy * pen.stride;
    int64_t minorStep = xMajor ? sy * pen.stride : sx;
    int64_t index = y * pen.stride + x;
    if (pen.copy) {
        DirectRun<true>(pen, index, last - first + 1, majorStep, minorStep, remainder, 2 * minor, 2 * major);
    } else {
        DirectRun<false>(pen, index, last - first + 1, majorStep, minorStep, remainder, 2 * minor, 2 * major);
    }
    return major;
}

// The steps by which a long line fetches its pixels ahead.
constexpr int kLead = 16;

// A segment of which both end points lie inside the clip rectangle: every step of the pixel rule
// lies inside, from the first to the one before the end, as DirectSegment draws them.
template <bool kCopy>
[[gnu::always_inline]] inline void InsideSegment(const DirectPen& pen, uint32_t* bits, Point a, Point b) {
    int dx = b.x - a.x;
    int dy = b.y - a.y;
    int64_t sx = dx > 0 ? 1 : -1;
    int64_t sy = dy > 0 ? pen.stride : -pen.stride;
    int absX = dx < 0 ? -dx : dx;
    int absY = dy < 0 ? -dy : dy;
    bool xMajor = absX >= absY;
    int major = xMajor ? absX : absY;
    int minor = xMajor ? absY : absX;
    int64_t majorStep = xMajor ? sx : sy;
    int64_t minorStep = xMajor ? sy : sx;
    uint32_t* pixel = bits + (int64_t(a.y) * pen.stride + a.x);
    // 2 i minor + major - 2 major offset - 2 major, below zero, for step i.
    int64_t error = -major;
    const int64_t twoMinor = 2 * minor;
    const int64_t twoMajor = 2 * major;
    const uint32_t color = pen.color;
    const uint32_t andMask = pen.andMask;
    const uint32_t xorMask = pen.xorMask;
    // The step along the minor axis is taken without a branch: it comes as often as the slope says,
    // in no order a predictor could follow.
    auto step = [&] {
        if constexpr (kCopy) {
            *pixel = color;
        } else {
            *pixel = 0xFF000000u | ((*pixel & andMask) ^ xorMask);
        }
        error += twoMinor;
        const int64_t minorNow = ~(error >> 63); // all ones when error >= 0
        pixel += majorStep + (minorStep & minorNow);
        error -= twoMajor & minorNow;
    };
    int count = major;
    if (count > kLead) {
        // A long line fetches the pixel some steps on as it goes, each step of a steep one being a
        // scan line of its own. That pixel lies kLead steps along the major axis and, to a pixel,
        // kLead minor / major along the minor one: close enough for a fetch, which cannot fault.
        // (The address is worked out in integers: it may lie a pixel off the raster.)
        const int64_t lead = 4 * (kLead * majorStep + (kLead * minor + major / 2) / major * minorStep);
        for (count -= kLead; count > 0; --count) {
            __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(pixel) + lead), 1);
            step();
        }
        count = kLead;
    }
    for (; count > 0; --count) {
        step();
    }
}

// Fetches the pixel some points on from `at` (or the pixel of the clip rectangle nearest to it) to
// be written: `corner` is the address of the rectangle's first pixel. (Inlined by force: GCC 12
// drops a prefetch from a helper that it inlines of its own accord.)
[[gnu::always_inline]] inline void FetchAhead(const DirectPen& pen, const char* corner, const Point* at,
                                              const Point* fetchEnd, int64_t shiftX, int64_t shiftY) {
    constexpr ptrdiff_t kAhead = 32;
    if (fetchEnd - at > kAhead) {
        const Point& p = at[kAhead];
        uint64_t column = std::min(uint64_t(p.x + shiftX - pen.left), uint64_t(pen.right - pen.left));
        uint64_t row = std::min(uint64_t(p.y + shiftY - pen.top), uint64_t(pen.bottom - pen.top));
        __builtin_prefetch(corner + 4 * (int64_t(row) * pen.stride + int64_t(column)), 1);
    }
}

// Runs under a mapping that is a shift, the common case of a redraw: segments inside the clip
// rectangle take the short way, the others DirectSegment's. The first pixel of a run some way ahead
// is fetched at the start of each run, the raster being far larger than the caches.
template <bool kCopy>
bool ShiftedRuns(DirectPen& pen, int64_t shiftX, int64_t shiftY, const Point* points, const uint32_t* counts,
                 size_t runCount) {
    const uint64_t width = uint64_t(pen.right - pen.left);
    const uint64_t height = uint64_t(pen.bottom - pen.top);
    // A point on the device, in 64 bits, and whether it lies inside the clip rectangle.
    struct Mapped {
        int64_t x, y;
        bool inside;
    };
    auto map = [=, &pen](Point p) {
        int64_t x = p.x + shiftX;
        int64_t y = p.y + shiftY;
        return Mapped{x, y, uint64_t(x - pen.left) <= width && uint64_t(y - pen.top) <= height};
    };
    auto device = [](const Mapped& m) {
        return Point{int(std::clamp<int64_t>(m.x, INT32_MIN, INT32_MAX)),
                     int(std::clamp<int64_t>(m.y, INT32_MIN, INT32_MAX))};
    };
    size_t total = 0;
    for (size_t i = 0; i < runCount; ++i) {
        total += counts[i];
    }
    const Point* const fetchEnd = points + total;
    // Where the prefetches go: the pixel of the clip rectangle nearest to the point.
    const char* corner = nullptr;
    auto setCorner = [&](const void* bits) {
        corner = static_cast<const char*>(bits) + 4 * (pen.top * pen.stride + pen.left);
    };
    setCorner(pen.surface->constBits());
    auto takeBits = [&] {
        if (pen.bits == nullptr) {
            pen.bits = reinterpret_cast<uint32_t*>(pen.surface->bits());
            setCorner(pen.bits);
        }
        return pen.bits;
    };
    auto segment = [&](const Mapped& a, const Mapped& b) {
        if (a.inside && b.inside) {
            InsideSegment<kCopy>(pen, takeBits(), Point{int(a.x), int(a.y)}, Point{int(b.x), int(b.y)});
        } else {
            bool had = pen.bits != nullptr;
            DirectSegment(pen, device(a), device(b));
            if (!had && pen.bits != nullptr) {
                setCorner(pen.bits);
            }
        }
    };
    bool ok = true;
    for (size_t i = 0; i < runCount; points += counts[i], ++i) {
        const uint32_t count = counts[i];
        if (count < 2) {
            ok = false;
            continue;
        }
        FetchAhead(pen, corner, points, fetchEnd, shiftX, shiftY);
        // Most runs are single lines: their two points need no loop.
        Mapped last = map(points[1]);
        segment(map(points[0]), last);
        for (uint32_t j = 2; j < count; ++j) {
            Mapped next = map(points[j]);
            segment(last, next);
            last = next;
        }
        // The last pixel: the one-pixel line from the last point to the logical point below it,
        // which under a shift is the pixel of the last point itself (held to the range of int, the
        // point below the last row is the last point again: nothing is drawn).
        if (last.inside) {
            uint32_t& pixel = takeBits()[last.y * pen.stride + last.x];
            if constexpr (kCopy) {
                pixel = pen.color; // written without being read
            } else {
                pixel = 0xFF000000u | ((pixel & pen.andMask) ^ pen.xorMask);
            }
        }
    }
    return ok;
}

} // namespace

RasterContext::RasterContext(QImage& image, int pixelsPerInch)
    : DeviceContext(MetricsOf(image, pixelsPerInch)) {
    if (!image.isNull() && image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    surface_ = &image;
}

void RasterContext::FollowSurfaceSize() {
    if (surface_ != nullptr && !memoryContext_) {
        metrics_.widthPixels = surface_->width();
        metrics_.heightPixels = surface_->height();
    }
}

RasterContext::RasterContext() : DeviceContext(DeviceMetrics{}) {
    memoryContext_ = true;
    auto initial = std::make_shared<Bitmap>(1, 1, true);
    state_.bitmap = initial;
    AttachBitmap(initial);
    metrics_.bitsPerPixel = 32; // what the context is compatible with: the true colour display
}

RasterContext::~RasterContext() = default;

bool RasterContext::AttachBitmap(const BitmapPtr& bitmap) {
    if (!bitmap || bitmap->Image().isNull()) {
        return false;
    }
    surface_ = &bitmap->Image();
    monochrome_ = bitmap->IsMonochrome();
    metrics_.widthPixels = surface_->width();
    metrics_.heightPixels = surface_->height();
    return true;
}

ColorRef RasterContext::SetPixel(int x, int y, ColorRef color) {
    Point d = LogicalToDevice(Point{x, y});
    if (surface_ == nullptr || !VisibleRegion().contains(QPoint(d.x, d.y))) {
        return kInvalidColor;
    }
    uint32_t rgb = ToQRgb(ResolveColor(color)) & 0xFFFFFF;
    if (monochrome_) {
        rgb = Quantise(rgb);
    }
    reinterpret_cast<QRgb*>(surface_->scanLine(d.y))[d.x] = 0xFF000000u | rgb;
    return FromQRgb(rgb);
}

ColorRef RasterContext::GetPixel(int x, int y) const {
    Point d = LogicalToDevice(Point{x, y});
    if (surface_ == nullptr || !VisibleRegion().contains(QPoint(d.x, d.y))) {
        return kInvalidColor;
    }
    return FromQRgb(reinterpret_cast<const QRgb*>(surface_->constScanLine(d.y))[d.x]);
}

bool RasterContext::DirectPenUsable() const {
    const Pen* pen = state_.pen.get();
    if (pen == nullptr || monochrome_ || surface_->depth() != 32 || DevicePenWidth() > 1) {
        return false;
    }
    switch (pen->Style()) {
    case PenStyle::Dash:
    case PenStyle::Dot:
    case PenStyle::DashDot:
    case PenStyle::DashDotDot:
    case PenStyle::Null:
        return false;
    default:
        return true; // solid: no dash runs
    }
}

RasterContext::LinePath RasterContext::ChooseLinePath(QRect* clip) const {
    if (surface_ == nullptr || surface_->isNull()) {
        return LinePath::Failed;
    }
    // The visible rectangle without building a region: the surface, or a clip of one rectangle.
    QRect bounds(0, 0, metrics_.widthPixels, metrics_.heightPixels);
    if (!state_.clip) {
        *clip = bounds;
    } else if (state_.clip->rectCount() <= 1) {
        *clip = state_.clip->boundingRect() & bounds;
    } else {
        return LinePath::Figure;
    }
    const Pen* pen = state_.pen.get();
    if (clip->isEmpty() || state_.rop2 == RasterOp2::Nop || pen == nullptr ||
        pen->Style() == PenStyle::Null) {
        return LinePath::Nothing;
    }
    return DirectPenUsable() ? LinePath::Direct : LinePath::Figure;
}

bool RasterContext::LineTo(int x, int y) {
    QRect clip;
    LinePath path = ChooseLinePath(&clip);
    if (path == LinePath::Figure) {
        return DeviceContext::LineTo(x, y);
    }
    Point from = state_.currentPosition;
    state_.currentPosition = {x, y};
    if (path != LinePath::Direct) {
        return path == LinePath::Nothing;
    }
    DirectPen pen =
        MakeDirectPen(surface_, clip, ToQRgb(ResolveColor(state_.pen->Color())) & 0xFFFFFF, state_.rop2);
    int64_t n = DirectSegment(pen, LogicalToDevice(from), LogicalToDevice(Point{x, y}));
    stylePosition_ = int(stylePosition_ + n);
    return true;
}

bool RasterContext::Polyline(const Point* points, size_t count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    QRect clip;
    LinePath path = ChooseLinePath(&clip);
    if (path == LinePath::Figure) {
        return DeviceContext::Polyline(points, count);
    }
    if (path != LinePath::Direct) {
        return path == LinePath::Nothing;
    }
    DirectPen pen =
        MakeDirectPen(surface_, clip, ToQRgb(ResolveColor(state_.pen->Color())) & 0xFFFFFF, state_.rop2);
    PointMapper map(*this);
    Point a = map(points[0]);
    for (size_t i = 1; i < count; ++i) {
        Point b = map(points[i]);
        DirectSegment(pen, a, b);
        a = b;
    }
    return true;
}

bool RasterContext::PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) {
    if (points == nullptr || counts == nullptr) {
        return false;
    }
    QRect clip;
    LinePath path = ChooseLinePath(&clip);
    if (path == LinePath::Figure) {
        return DeviceContext::PolylineRuns(points, counts, runCount);
    }
    if (path != LinePath::Direct) {
        return path == LinePath::Nothing;
    }
    DirectPen pen =
        MakeDirectPen(surface_, clip, ToQRgb(ResolveColor(state_.pen->Color())) & 0xFFFFFF, state_.rop2);
    int64_t shiftX = 0;
    int64_t shiftY = 0;
    if (MappingIsShift(&shiftX, &shiftY)) {
        return pen.copy ? ShiftedRuns<true>(pen, shiftX, shiftY, points, counts, runCount)
                        : ShiftedRuns<false>(pen, shiftX, shiftY, points, counts, runCount);
    }
    PointMapper map(*this);
    bool ok = true;
    for (size_t i = 0; i < runCount; points += counts[i], ++i) {
        if (counts[i] < 2) {
            ok = false;
            continue;
        }
        Point a = map(points[0]);
        for (uint32_t j = 1; j < counts[i]; ++j) {
            Point b = map(points[j]);
            DirectSegment(pen, a, b);
            a = b;
        }
        // The last pixel: the one-pixel line from the last point to the logical point below it,
        // which under a shift is the pixel of the last point itself.
        const Point& last = points[counts[i] - 1];
        if (map.Shift() && a.y < INT32_MAX) {
            DirectPixel(pen, a);
        } else {
            DirectSegment(pen, a, map(Point{last.x, last.y + 1}));
        }
    }
    return ok;
}

bool RasterContext::PolylineTo(const Point* points, size_t count) {
    if (points == nullptr || count < 1) {
        return false;
    }
    QRect clip;
    LinePath path = ChooseLinePath(&clip);
    if (path == LinePath::Figure) {
        return DeviceContext::PolylineTo(points, count);
    }
    Point from = state_.currentPosition;
    state_.currentPosition = points[count - 1];
    if (path != LinePath::Direct) {
        return path == LinePath::Nothing;
    }
    DirectPen pen =
        MakeDirectPen(surface_, clip, ToQRgb(ResolveColor(state_.pen->Color())) & 0xFFFFFF, state_.rop2);
    int64_t base = stylePosition_;
    PointMapper map(*this);
    Point a = map(from);
    for (size_t i = 0; i < count; ++i) {
        Point b = map(points[i]);
        base += DirectSegment(pen, a, b);
        a = b;
    }
    stylePosition_ = int(base);
    return true;
}

void RasterContext::PlotThinLines(const Figure& figure, const QRegion& visible, QImage* layer,
                                  QPoint layerOrigin) {
    const Pen& pen = *state_.pen;
    if (layer == nullptr && visible.rectCount() == 1 && DirectPenUsable()) {
        DirectPen direct = MakeDirectPen(surface_, visible.boundingRect(),
                                         ToQRgb(ResolveColor(pen.Color())) & 0xFFFFFF, state_.rop2);
        int64_t base = figure.continuesStyle ? stylePosition_ : 0;
        for (size_t i = 0; i < figure.lines.size(); ++i) {
            const std::vector<Point>& line = figure.lines[i];
            for (size_t j = 0; j + 1 < line.size(); ++j) {
                base += DirectSegment(direct, line[j], line[j + 1]);
            }
            if (figure.closed[i] && line.size() >= 2) {
                base += DirectSegment(direct, line.back(), line.front());
            }
        }
        if (figure.continuesStyle) {
            stylePosition_ = int(base);
        }
        return;
    }
    const std::vector<int>& runs = DashRuns(pen.Style());
    int64_t period = 0;
    for (int r : runs) {
        period += r;
    }
    uint32_t color = ToQRgb(ResolveColor(pen.Color())) & 0xFFFFFF;
    uint32_t bk = ToQRgb(ResolveColor(state_.bkColor)) & 0xFFFFFF;
    bool opaque = state_.bkMode == BackgroundMode::Opaque;
    RasterOp2 rop = state_.rop2;
    Visibility visibility(visible);
    QRect limit = visibility.Box();
    int64_t base = figure.continuesStyle ? stylePosition_ : 0;

    auto plotSegment = [&](Point a, Point b) {
        int64_t n = StepLine(a.x, a.y, b.x, b.y, &limit, [&](int x, int y, int64_t step) {
            bool on = true;
            if (period > 0) {
                int64_t k = (base + step) % period;
                size_t run = 0;
                while (k >= runs[run]) {
                    k -= runs[run];
                    ++run;
                }
                on = run % 2 == 0;
            }
            if ((!on && !opaque) || !visibility.Contains(x, y)) {
                return;
            }
            uint32_t c = on ? color : bk;
            if (layer != nullptr) {
                int lx = x - layerOrigin.x();
                int ly = y - layerOrigin.y();
                if (lx >= 0 && ly >= 0 && lx < layer->width() && ly < layer->height()) {
                    reinterpret_cast<QRgb*>(layer->scanLine(ly))[lx] = 0xFF000000u | c;
                }
                return;
            }
            QRgb* p = reinterpret_cast<QRgb*>(surface_->scanLine(y)) + x;
            uint32_t result = ApplyRasterOp2(rop, c, *p & 0xFFFFFF);
            *p = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
        });
        base += n;
        if (period > 0) {
            base %= period;
        }
    };
    for (size_t i = 0; i < figure.lines.size(); ++i) {
        const std::vector<Point>& line = figure.lines[i];
        for (size_t j = 0; j + 1 < line.size(); ++j) {
            plotSegment(line[j], line[j + 1]);
        }
        if (figure.closed[i] && line.size() >= 2) {
            plotSegment(line.back(), line.front());
        }
    }
    if (figure.continuesStyle) {
        stylePosition_ = int(base);
    }
}

bool RasterContext::DrawFigure(const Figure& figure) {
    if (surface_ == nullptr || surface_->isNull()) {
        return false;
    }
    RasterOp2 rop = state_.rop2;
    QRegion visible = VisibleRegion();
    if (visible.isEmpty() || rop == RasterOp2::Nop) {
        return true;
    }
    const Pen* pen = state_.pen.get();
    const Brush* brush = state_.brush.get();
    bool hasPen = pen != nullptr && pen->Style() != PenStyle::Null;
    bool hasFill = figure.fill != nullptr && brush != nullptr && brush->Style() != BrushStyle::Null;
    int penWidth = DevicePenWidth();
    bool thin = penWidth <= 1;
    bool thinLines = hasPen && thin && !figure.lines.empty();
    bool paintedLines = hasPen && !thin && !figure.lines.empty();
    bool paintedCurve = hasPen && figure.curve != nullptr;

    if (!hasFill && !paintedLines && !paintedCurve) {
        if (thinLines) {
            PlotThinLines(figure, visible, nullptr, QPoint());
        }
        return true;
    }

    // What QPainter draws: the fill, wide lines and curves.
    auto paint = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRegion(visible);
        painter.setBrushOrigin(state_.brushOrigin.x, state_.brushOrigin.y);
        if (hasFill) {
            BrushColors colors{ResolveColor(brush->Color()), ResolveColor(state_.bkColor),
                               ResolveColor(state_.textColor), state_.bkMode == BackgroundMode::Opaque};
            painter.fillPath(*figure.fill, MakeQBrush(*brush, colors));
        }
        if (!paintedLines && !paintedCurve) {
            return;
        }
        QPen qpen(ToQColor(ResolveColor(pen->Color())));
        if (thin) {
            qpen.setWidth(0);
            const std::vector<int>& runs = DashRuns(pen->Style());
            if (!runs.empty()) {
                QList<qreal> pattern;
                for (int r : runs) {
                    pattern.append(r);
                }
                qpen.setDashPattern(pattern);
                painter.setBackgroundMode(state_.bkMode == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                                  : Qt::TransparentMode);
                painter.setBackground(ToQColor(ResolveColor(state_.bkColor)));
            }
        } else {
            // Wide pens are solid, with round ends and joins.
            qpen.setWidth(penWidth);
            qpen.setCapStyle(Qt::RoundCap);
            qpen.setJoinStyle(Qt::RoundJoin);
        }
        if (paintedLines) {
            QPainterPath path;
            for (size_t i = 0; i < figure.lines.size(); ++i) {
                const std::vector<Point>& line = figure.lines[i];
                path.moveTo(line[0].x + 0.5, line[0].y + 0.5);
                for (size_t j = 1; j < line.size(); ++j) {
                    path.lineTo(line[j].x + 0.5, line[j].y + 0.5);
                }
                if (figure.closed[i]) {
                    path.closeSubpath();
                }
            }
            painter.strokePath(path, qpen);
        }
        if (paintedCurve) {
            painter.strokePath(*figure.curve, qpen);
        }
    };

    if (rop == RasterOp2::CopyPen && !monochrome_) {
        {
            QPainter painter(surface_);
            paint(painter);
        }
        if (thinLines) {
            PlotThinLines(figure, visible, nullptr, QPoint());
        }
        return true;
    }

    // Any other operation: draw the figure into a layer, then apply the operation once per covered pixel.
    QRectF extent;
    if (figure.fill != nullptr) {
        extent |= figure.fill->boundingRect();
    }
    if (figure.curve != nullptr) {
        extent |= figure.curve->boundingRect();
    }
    for (const auto& line : figure.lines) {
        for (const Point& p : line) {
            extent |= QRectF(p.x, p.y, 1, 1);
        }
    }
    int margin = penWidth + 2;
    QRect bounds = extent.toAlignedRect().adjusted(-margin, -margin, margin, margin) & visible.boundingRect();
    if (bounds.isEmpty()) {
        return true;
    }
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter painter(&layer);
        painter.translate(-bounds.topLeft());
        paint(painter);
    }
    if (thinLines) {
        PlotThinLines(figure, visible, &layer, bounds.topLeft());
    }
    for (int y = 0; y < layer.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(surface_->scanLine(y + bounds.top())) + bounds.left();
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(src[x]) == 0) {
                continue;
            }
            uint32_t result = ApplyRasterOp2(rop, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
            dst[x] = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
        }
    }
    return true;
}

bool RasterContext::DeviceBlit(const Blit& blit) {
    if (surface_ == nullptr || surface_->isNull()) {
        return false;
    }
    bool usesSource = RasterOp3UsesSource(blit.rop);
    bool usesPattern = RasterOp3UsesPattern(blit.rop);
    BrushColors colors{blit.brush ? ResolveColor(blit.brush->Color()) : 0, ResolveColor(state_.bkColor),
                       ResolveColor(state_.textColor),
                       !blit.honourBkMode || state_.bkMode == BackgroundMode::Opaque};
    PatternSampler pattern(blit.brush, colors, state_.brushOrigin);
    if (usesPattern && pattern.IsNull()) {
        return true; // a null brush paints nothing
    }
    if (usesSource && (blit.source == nullptr || blit.src.IsEmpty())) {
        return false;
    }
    // Copy the part of the source inside its surface first: it may be this very surface.
    QImage source;
    QRect sourceArea;
    if (usesSource) {
        sourceArea =
            QRect(blit.src.left, blit.src.top, blit.src.Width(), blit.src.Height()) & blit.source->rect();
        if (sourceArea.isEmpty()) {
            return true;
        }
        source = blit.source->copy(sourceArea);
        if (source.format() != QImage::Format_RGB32) {
            source.convertTo(QImage::Format_RGB32);
        }
    }
    uint32_t textRgb = ToQRgb(colors.textColor) & 0xFFFFFF;
    uint32_t bkRgb = ToQRgb(colors.bkColor) & 0xFFFFFF;
    uint32_t sourceBkRgb = ToQRgb(blit.sourceBkColor) & 0xFFFFFF;

    QRegion visible =
        VisibleRegion() & QRect(blit.dest.left, blit.dest.top, blit.dest.Width(), blit.dest.Height());
    int64_t dw = blit.dest.Width();
    int64_t dh = blit.dest.Height();
    int64_t sw = blit.src.Width();
    int64_t sh = blit.src.Height();
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(surface_->scanLine(y));
            const QRgb* sourceRow = nullptr;
            if (usesSource) {
                // The source pixel whose span holds the centre of the destination pixel.
                int64_t v = ((int64_t(y) - blit.dest.top) * 2 + 1) * sh / (2 * dh);
                int64_t sy = blit.src.top + (blit.mirrorY ? sh - 1 - v : v);
                if (sy < sourceArea.top() || sy > sourceArea.bottom()) {
                    continue;
                }
                sourceRow = reinterpret_cast<const QRgb*>(source.constScanLine(int(sy - sourceArea.top())));
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t s = 0;
                if (usesSource) {
                    int64_t u = ((int64_t(x) - blit.dest.left) * 2 + 1) * sw / (2 * dw);
                    int64_t sx = blit.src.left + (blit.mirrorX ? sw - 1 - u : u);
                    if (sx < sourceArea.left() || sx > sourceArea.right()) {
                        continue;
                    }
                    s = sourceRow[sx - sourceArea.left()] & 0xFFFFFF;
                    if (blit.sourceMonochrome && !monochrome_) {
                        s = s == 0 ? textRgb : bkRgb;
                    } else if (monochrome_ && !blit.sourceMonochrome) {
                        s = s == sourceBkRgb ? 0xFFFFFF : 0;
                    }
                }
                uint32_t p = 0;
                if (usesPattern && !pattern.Sample(x, y, &p)) {
                    continue; // a transparent hatch background
                }
                uint32_t result = ApplyRasterOp3(blit.rop, p, s, row[x] & 0xFFFFFF);
                row[x] = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
            }
        }
    }
    return true;
}

} // namespace platform
