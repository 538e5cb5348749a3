// The device-independent part of device contexts: selected objects, attributes, mapping, clipping,
// the saved-state stack, and the drawing calls that turn logical coordinates into device figures.
#include "platform/DeviceContext.h"

#include "platform/Dib.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Halves round upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2. The limits are tested
// while the value is still a double, because casting a double outside the range of int is
// undefined.
int RoundToInt(double v) {
    double r = std::floor(v + 0.5);
    if (r > 2147483647.0) {
        return 2147483647;
    }
    if (r < -2147483648.0) {
        return -2147483647 - 1;
    }
    return int(r);
}

Rect Normalised(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The pixels a blit covers from corner a towards corner b: a reversed extent counts from the pixel at a
// backwards, so that a mirrored blit covers the same pixels as the unmirrored one that ends at a.
Rect BlitRect(Point a, Point b) {
    Rect r = Normalised(a, b);
    // Going from a = 10 back to b = 6, the ordered edges 6 and 10 become 7 and 11, which covers
    // pixels 7 to 10: still four pixels, now including the one at a.
    if (b.x < a.x) {
        r.left += 1;
        r.right += 1;
    }
    if (b.y < a.y) {
        r.top += 1;
        r.bottom += 1;
    }
    return r;
}

// Built from a corner and a size because QRect's own right() and bottom() are the last pixels
// inside, one less than the exclusive edges of Rect.
QRect ToQRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height()));
}

RegionKind KindOf(const QRegion& region) {
    if (region.isEmpty()) {
        return RegionKind::Null;
    }
    return region.rectCount() == 1 ? RegionKind::Simple : RegionKind::Complex;
}

// Logical units per inch of the fixed map modes.
double UnitsPerInch(MapMode mode) {
    // The metric modes count 0.1 mm and 0.01 mm in an inch of 25.4 mm, and a twip is 1/1440 inch.
    // The 0 for the remaining modes tells ApplyFixedMode that there is no fixed scale to set.
    switch (mode) {
    case MapMode::LowMetric:
        return 254.0;
    case MapMode::HighMetric:
        return 2540.0;
    case MapMode::LowEnglish:
        return 100.0;
    case MapMode::HighEnglish:
        return 1000.0;
    case MapMode::Twips:
        return 1440.0;
    default:
        return 0.0;
    }
}

// ArcFigure takes these as a plain int. The kind decides whether the curve is closed and whether
// it has an interior to fill.
enum ArcKind { kArc = 0, kChord = 1, kPie = 2 };

} // namespace

// A new context starts with a pen, brush, font and palette already selected, so the first
// selection of each has a previous object to hand back. No bitmap is selected here.
DeviceContext::DeviceContext(const DeviceMetrics& metrics) : metrics_(metrics) {
    state_.pen = GetStockPen(StockObject::BlackPen);
    state_.brush = GetStockBrush(StockObject::WhiteBrush);
    state_.font = GetStockFont(StockObject::SystemFont);
    state_.palette = GetStockPalette();
}

DeviceContext::~DeviceContext() = default;

// ---- objects ----

PenPtr DeviceContext::SelectObject(PenPtr pen) {
    if (!pen) {
        return nullptr;
    }
    // A newly selected pen starts its dash pattern from the beginning instead of going on where
    // the last line stopped.
    stylePosition_ = 0;
    // The swap leaves the new pen in the state and the old one in the parameter, so the caller
    // receives the old pen together with its share of ownership. The other selections work the
    // same way; a null argument changes nothing and answers null.
    std::swap(pen, state_.pen);
    return pen;
}

BrushPtr DeviceContext::SelectObject(BrushPtr brush) {
    if (!brush) {
        return nullptr;
    }
    std::swap(brush, state_.brush);
    return brush;
}

FontPtr DeviceContext::SelectObject(FontPtr font) {
    if (!font) {
        return nullptr;
    }
    std::swap(font, state_.font);
    return font;
}

BitmapPtr DeviceContext::SelectObject(BitmapPtr bitmap) {
    // AttachBitmap comes last, so it runs only for a memory context and a bitmap that has pixels,
    // and before the state changes. If it refuses, the previous bitmap stays selected.
    if (!bitmap || !memoryContext_ || bitmap->Image().isNull() || !AttachBitmap(bitmap)) {
        return nullptr;
    }
    std::swap(bitmap, state_.bitmap);
    return bitmap;
}

RegionKind DeviceContext::SelectClipRegion(const Region* region) {
    return SelectClipRegion(region, RegionCombine::Copy);
}

RegionKind DeviceContext::SelectClipRegion(const Region* region, RegionCombine op) {
    // A null region removes the clip, which makes sense only for Copy. The other operations need a
    // second operand and answer Error, leaving the clip as it was.
    if (region == nullptr) {
        if (op != RegionCombine::Copy) {
            return RegionKind::Error;
        }
        state_.clip.reset();
        return KindOf(VisibleRegion());
    }
    // Having no clip means that the whole device is visible, so combining starts from the device
    // bounds. Without this, Diff would have nothing to cut a hole out of.
    QRegion current = state_.clip ? *state_.clip : QRegion(ToQRect(DeviceBounds()));
    switch (op) {
    case RegionCombine::And:
        current &= region->Area();
        break;
    case RegionCombine::Or:
        current |= region->Area();
        break;
    case RegionCombine::Xor:
        current ^= region->Area();
        break;
    case RegionCombine::Diff:
        current -= region->Area();
        break;
    case RegionCombine::Copy:
        current = region->Area();
        break;
    default:
        return RegionKind::Error;
    }
    state_.clip = current;
    // The answer describes what can be seen, not the clip just stored: a region lying wholly off
    // the device is kept as the clip but answers Null.
    return KindOf(VisibleRegion());
}

// The second argument is ignored here; selecting a palette only swaps it in, and RealizePalette
// does the rest.
PalettePtr DeviceContext::SelectPalette(PalettePtr palette, bool) {
    if (!palette) {
        return nullptr;
    }
    std::swap(palette, state_.palette);
    return palette;
}

int DeviceContext::RealizePalette() {
    const Palette* palette = state_.palette.get();
    if (palette == nullptr || palette->StockId() >= 0) {
        // The static colours are always mapped.
        return 0;
    }
    // The pointer and the generation together tell whether anything changed. A 16-entry palette
    // answers 16 the first time and then 0, until a change to its entries bumps the generation or
    // another palette is realized in between.
    if (palette == realizedPalette_ && palette->Generation() == realizedGeneration_) {
        return 0;
    }
    realizedPalette_ = palette;
    realizedGeneration_ = palette->Generation();
    return int(palette->Size());
}

// ---- attributes ----

RasterOp2 DeviceContext::SetRop2(RasterOp2 op) {
    // A value outside 1 to 16 is ignored, yet the current operation is still returned, so the
    // caller cannot tell a refusal from the result.
    RasterOp2 old = state_.rop2;
    if (int(op) >= 1 && int(op) <= 16) {
        state_.rop2 = op;
    }
    return old;
}

BackgroundMode DeviceContext::SetBkMode(BackgroundMode mode) {
    BackgroundMode old = state_.bkMode;
    if (mode == BackgroundMode::Opaque || mode == BackgroundMode::Transparent) {
        state_.bkMode = mode;
    }
    return old;
}

ColorRef DeviceContext::SetBkColor(ColorRef color) {
    // The colour is stored as given, palette index included. It is turned into RGB only by
    // ResolveColor when used, so it follows whichever palette is selected at that time.
    std::swap(color, state_.bkColor);
    return color;
}

ColorRef DeviceContext::SetTextColor(ColorRef color) {
    std::swap(color, state_.textColor);
    return color;
}

uint32_t DeviceContext::SetTextAlign(uint32_t flags) {
    std::swap(flags, state_.textAlign);
    return flags;
}

FillMode DeviceContext::SetPolyFillMode(FillMode mode) {
    FillMode old = state_.fillMode;
    if (mode == FillMode::Alternate || mode == FillMode::Winding) {
        state_.fillMode = mode;
    }
    return old;
}

ArcDirection DeviceContext::SetArcDirection(ArcDirection direction) {
    ArcDirection old = state_.arcDirection;
    if (direction == ArcDirection::Clockwise || direction == ArcDirection::CounterClockwise) {
        state_.arcDirection = direction;
    }
    return old;
}

Point DeviceContext::SetBrushOrigin(int x, int y) {
    Point old = state_.brushOrigin;
    state_.brushOrigin = {x, y};
    return old;
}

ColorRef DeviceContext::ResolveColor(ColorRef color) const {
    // 0x01000005 looks up entry 5 of the selected palette, while 0x020000FF simply loses its top
    // byte and becomes red, 0x0000FF.
    if (IsPaletteIndexColor(color)) {
        return state_.palette ? state_.palette->EntryColor(color & 0xFFFF) : 0;
    }
    return color & 0xFFFFFF;
}

// ---- mapping ----

void DeviceContext::ApplyFixedMode() {
    // With LowMetric at 96 pixels per inch the window extent is 254 and the viewport extent 96 by
    // -96, so 254 units span 96 pixels. For Isotropic and Anisotropic the units are 0 and the
    // extents stay untouched. Holding the resolution at 1 or more keeps the viewport extents from
    // being zero, since DeviceToLogical divides by them.
    double units = UnitsPerInch(state_.mapMode);
    if (state_.mapMode == MapMode::Text) {
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
    } else if (units > 0) {
        // One logical unit is units-per-inch of the device's resolution; y grows upwards.
        state_.windowExt = {int(units), int(units)};
        state_.viewportExt = {std::max(1, metrics_.pixelsPerInchX), -std::max(1, metrics_.pixelsPerInchY)};
    }
}

MapMode DeviceContext::SetMapMode(MapMode mode) {
    MapMode old = state_.mapMode;
    if (int(mode) < 1 || int(mode) > 8) {
        return old;
    }
    state_.mapMode = mode;
    if (mode == MapMode::Isotropic) {
        // Isotropic mapping starts from the low-metric extents.
        state_.mapMode = MapMode::LowMetric;
        // ApplyFixedMode reads the mode from the state and does nothing for Isotropic, so
        // LowMetric is put there just for this call.
        ApplyFixedMode();
        state_.mapMode = MapMode::Isotropic;
    } else if (mode != MapMode::Anisotropic) {
        // Anisotropic is left out on purpose: it keeps the extents of the mode before it until the
        // caller sets others. The origins survive every change of mode.
        ApplyFixedMode();
    }
    return old;
}

void DeviceContext::FixIsotropic() {
    if (state_.mapMode != MapMode::Isotropic) {
        return;
    }
    // Make one logical unit equally long on both axes (in millimetres of the device), keeping the signs;
    // the viewport extent of the axis that would be longer shrinks.
    double mmPerPixelX = 25.4 / std::max(1, metrics_.pixelsPerInchX);
    double mmPerPixelY = 25.4 / std::max(1, metrics_.pixelsPerInchY);
    // These are the signed lengths in millimetres of one logical unit on each axis. At 96 pixels
    // per inch, a 100 x 100 window on a 200 x 100 viewport gives about 0.53 and 0.26, so the
    // viewport width is halved to 100.
    double xdim = double(state_.viewportExt.x) * mmPerPixelX / state_.windowExt.x;
    double ydim = double(state_.viewportExt.y) * mmPerPixelY / state_.windowExt.y;
    if (xdim == 0 || ydim == 0) {
        return;
    }
    if (std::fabs(xdim) > std::fabs(ydim)) {
        state_.viewportExt.x = RoundToInt(state_.viewportExt.x * std::fabs(ydim / xdim));
    } else {
        state_.viewportExt.y = RoundToInt(state_.viewportExt.y * std::fabs(xdim / ydim));
    }
    // Rounding can shrink a small extent to 0, which would later be a zero divisor in
    // DeviceToLogical, so at least one pixel is kept.
    if (state_.viewportExt.x == 0) {
        state_.viewportExt.x = xdim < 0 ? -1 : 1;
    }
    if (state_.viewportExt.y == 0) {
        state_.viewportExt.y = ydim < 0 ? -1 : 1;
    }
}

bool DeviceContext::SetWindowExt(int cx, int cy, Point* previous) {
    // The old extent is reported before any check, so the caller gets it even when the call is
    // refused or has no effect.
    if (previous != nullptr) {
        *previous = state_.windowExt;
    }
    // The fixed modes own their extents: the call succeeds without changing anything. Only
    // Isotropic and Anisotropic take new ones.
    if (state_.mapMode != MapMode::Isotropic && state_.mapMode != MapMode::Anisotropic) {
        return true;
    }
    // LogicalToDevice and FixIsotropic divide by the window extent, so zero must never get into
    // the state.
    if (cx == 0 || cy == 0) {
        return false;
    }
    state_.windowExt = {cx, cy};
    FixIsotropic();
    return true;
}

bool DeviceContext::SetViewportExt(int cx, int cy, Point* previous) {
    if (previous != nullptr) {
        *previous = state_.viewportExt;
    }
    if (state_.mapMode != MapMode::Isotropic && state_.mapMode != MapMode::Anisotropic) {
        return true;
    }
    if (cx == 0 || cy == 0) {
        return false;
    }
    state_.viewportExt = {cx, cy};
    // In Isotropic mode set the window extent before this one, because each call may shrink the
    // viewport and the size asked for is not remembered. On square pixels with a 100 x 100 window,
    // asking for a 200 x 100 viewport and then a 200 x 100 window ends with a 100 x 50 viewport;
    // the other order keeps 200 x 100.
    FixIsotropic();
    return true;
}

bool DeviceContext::SetWindowOrg(int x, int y, Point* previous) {
    if (previous != nullptr) {
        *previous = state_.windowOrg;
    }
    state_.windowOrg = {x, y};
    return true;
}

bool DeviceContext::SetViewportOrg(int x, int y, Point* previous) {
    if (previous != nullptr) {
        *previous = state_.viewportOrg;
    }
    state_.viewportOrg = {x, y};
    return true;
}

bool DeviceContext::OffsetWindowOrg(int dx, int dy, Point* previous) {
    // The window origin moves in logical units and the viewport origin in device pixels.
    // `previous` receives the origin from before the shift.
    return SetWindowOrg(state_.windowOrg.x + dx, state_.windowOrg.y + dy, previous);
}

bool DeviceContext::OffsetViewportOrg(int dx, int dy, Point* previous) {
    return SetViewportOrg(state_.viewportOrg.x + dx, state_.viewportOrg.y + dy, previous);
}

namespace {

// Clamps at the same limits as RoundToInt, so the shift path and the general formula agree for
// points far outside the device as well.
int Saturated(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Equal window and viewport extents map by a shift alone. Up to this size of extent the product in
// the general formula is exact in doubles, so the shift gives the very same result.
constexpr int kShiftExtentLimit = 1 << 20;

// The difference of two ints stays below 2^32 and the extent is at most 2^20, so their product is
// at most 2^52 and fits the 53-bit mantissa of a double. Equal negative extents count too, as
// their ratio is also 1.
bool ShiftOnly(int windowExt, int viewportExt) {
    return windowExt == viewportExt && windowExt >= -kShiftExtentLimit && windowExt <= kShiftExtentLimit;
}

} // namespace

// Gives the offsets that LogicalToDevice would add on each axis. They are 64-bit because the
// difference of two origins can exceed an int, and they are left unset when the answer is false.
bool DeviceContext::MappingIsShift(int64_t* dx, int64_t* dy) const {
    const State& s = state_;
    if (!ShiftOnly(s.windowExt.x, s.viewportExt.x) || !ShiftOnly(s.windowExt.y, s.viewportExt.y)) {
        return false;
    }
    *dx = int64_t(s.viewportOrg.x) - s.windowOrg.x;
    *dy = int64_t(s.viewportOrg.y) - s.windowOrg.y;
    return true;
}

Point DeviceContext::LogicalToDevice(Point p) const {
    const State& s = state_;
    if (ShiftOnly(s.windowExt.x, s.viewportExt.x) && ShiftOnly(s.windowExt.y, s.viewportExt.y)) {
        // The arithmetic is done in 64 bits, where adding and subtracting three ints cannot
        // overflow, and is clamped only at the end.
        return {Saturated(int64_t(p.x) - s.windowOrg.x + s.viewportOrg.x),
                Saturated(int64_t(p.y) - s.windowOrg.y + s.viewportOrg.y)};
    }
    // Multiplying before dividing leaves the rounding to whole pixels to the very end. With
    // extents 254 and 96 and both origins 0, x = 254 gives pixel 96 and x = 100 gives 37.8, which
    // rounds to 38.
    double x = (double(p.x) - s.windowOrg.x) * s.viewportExt.x / s.windowExt.x + s.viewportOrg.x;
    double y = (double(p.y) - s.windowOrg.y) * s.viewportExt.y / s.windowExt.y + s.viewportOrg.y;
    return {RoundToInt(x), RoundToInt(y)};
}

Point DeviceContext::DeviceToLogical(Point p) const {
    const State& s = state_;
    // This inverts the mapping only up to rounding: with extents 254 and 96, logical 100 maps to
    // pixel 38, which comes back as 101. It relies on the viewport extents never being zero.
    double x = (double(p.x) - s.viewportOrg.x) * s.windowExt.x / s.viewportExt.x + s.windowOrg.x;
    double y = (double(p.y) - s.viewportOrg.y) * s.windowExt.y / s.viewportExt.y + s.windowOrg.y;
    return {RoundToInt(x), RoundToInt(y)};
}

void DeviceContext::LogicalToDevice(Point* points, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
        points[i] = LogicalToDevice(points[i]);
    }
}

void DeviceContext::DeviceToLogical(Point* points, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
        points[i] = DeviceToLogical(points[i]);
    }
}

Rect DeviceContext::ToDeviceRect(int left, int top, int right, int bottom) const {
    // The corners are ordered only after mapping, since in the modes where y grows upwards the
    // logical top can land below the bottom.
    return Normalised(LogicalToDevice(Point{left, top}), LogicalToDevice(Point{right, bottom}));
}

int DeviceContext::DevicePenWidth() const {
    if (!state_.pen || state_.pen->Width() <= 1) {
        return 1;
    }
    // Only the horizontal scale counts, even when the axes differ. At 96 pixels for 254 units, a
    // width of 10 gives 3.8 and so 4 pixels; the result never drops below 1.
    double scale = std::fabs(double(state_.viewportExt.x) / state_.windowExt.x);
    return std::max(1, RoundToInt(state_.pen->Width() * scale));
}

// ---- clipping ----

QRegion DeviceContext::VisibleRegion() const {
    // The stored clip is in device coordinates and may reach beyond the device, so it is cut to
    // the current bounds each time it is asked for.
    QRegion bounds(ToQRect(DeviceBounds()));
    return state_.clip ? (*state_.clip & bounds) : bounds;
}

RegionKind DeviceContext::GetClipBox(Rect* box) const {
    QRegion visible = VisibleRegion();
    if (box != nullptr) {
        // The far corner is computed as left plus width because QRect::right() is the last pixel
        // inside, which would make the box one pixel short. The corners are ordered again after
        // mapping back, for the modes where y grows upwards.
        QRect r = visible.boundingRect();
        if (r.isEmpty()) {
            *box = {};
        } else {
            *box = Normalised(DeviceToLogical(Point{r.left(), r.top()}),
                              DeviceToLogical(Point{r.left() + r.width(), r.top() + r.height()}));
        }
    }
    return KindOf(visible);
}

RegionKind DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    QRegion rect(ToQRect(ToDeviceRect(left, top, right, bottom)));
    // With no clip yet, the rectangle itself becomes the clip. It is kept in device pixels, so
    // later changes of the mapping do not move it.
    state_.clip = state_.clip ? (*state_.clip & rect) : rect;
    return KindOf(VisibleRegion());
}

RegionKind DeviceContext::ExcludeClipRect(int left, int top, int right, int bottom) {
    QRegion rect(ToQRect(ToDeviceRect(left, top, right, bottom)));
    // Excluding needs something to subtract from, so without a clip it starts from the whole
    // device, unlike IntersectClipRect.
    QRegion current = state_.clip ? *state_.clip : QRegion(ToQRect(DeviceBounds()));
    state_.clip = current - rect;
    return KindOf(VisibleRegion());
}

bool DeviceContext::PtVisible(int x, int y) const {
    Point d = LogicalToDevice(Point{x, y});
    return VisibleRegion().contains(QPoint(d.x, d.y));
}

// ---- save and restore ----

int DeviceContext::SaveDC() {
    // Pushes a copy of the whole state, whose shared pointers keep the selected objects alive
    // while it is saved. The answer is the depth of the stack, counted from 1, which RestoreDC
    // accepts as a level.
    saved_.push_back(state_);
    return int(saved_.size());
}

bool DeviceContext::RestoreDC(int saved) {
    int64_t index;
    // A negative number counts back from the newest level and a positive one names a level. With
    // three saved, -1 and 3 both give index 2, 1 gives index 0, and -4 is refused.
    if (saved < 0) {
        index = int64_t(saved_.size()) + saved;
    } else {
        index = int64_t(saved) - 1;
    }
    if (saved == 0 || index < 0 || index >= int64_t(saved_.size())) {
        return false;
    }
    BitmapPtr before = state_.bitmap;
    state_ = saved_[size_t(index)];
    // The restored level is dropped along with every newer one, so the same number cannot be
    // restored twice without saving again.
    saved_.resize(size_t(index));
    // Replacing the state bypasses SelectObject, so a bitmap that differs from the one selected
    // before must be attached here. When it is the same one, the attachment still holds.
    if (state_.bitmap && state_.bitmap != before) {
        AttachBitmap(state_.bitmap);
    }
    stylePosition_ = 0;
    return true;
}

// ---- lines ----

Point DeviceContext::MoveTo(int x, int y) {
    // The position is kept in logical units, so a change of mapping between MoveTo and LineTo also
    // moves the start of the line. The dash pattern restarts here, while LineTo lets it run on.
    Point old = state_.currentPosition;
    state_.currentPosition = {x, y};
    stylePosition_ = 0;
    return old;
}

bool DeviceContext::LineTo(int x, int y) {
    Figure figure;
    figure.lines.push_back({LogicalToDevice(state_.currentPosition), LogicalToDevice(Point{x, y})});
    figure.closed.push_back(false);
    // Marks the line as a continuation, so that a chain of LineTo calls carries one dash pattern
    // around its corners.
    figure.continuesStyle = true;
    // The start point has already been converted into the figure, so the position can move now; it
    // moves even when drawing fails.
    state_.currentPosition = {x, y};
    return DrawFigure(figure);
}

bool DeviceContext::Polyline(const Point* points, size_t count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    Figure figure;
    // The points are copied because the conversion to device pixels works in place and the
    // caller's array is const. The current position is neither used nor changed.
    figure.lines.emplace_back(points, points + count);
    LogicalToDevice(figure.lines[0].data(), count);
    figure.closed.push_back(false);
    return DrawFigure(figure);
}

bool DeviceContext::PolylineTo(const Point* points, size_t count) {
    if (points == nullptr || count < 1) {
        return false;
    }
    Figure figure;
    // The current position is the first vertex, so a single given point is enough for a line.
    std::vector<Point> line{state_.currentPosition};
    line.insert(line.end(), points, points + count);
    LogicalToDevice(line.data(), line.size());
    figure.lines.push_back(std::move(line));
    figure.closed.push_back(false);
    figure.continuesStyle = true;
    state_.currentPosition = points[count - 1];
    return DrawFigure(figure);
}

bool DeviceContext::PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) {
    if (points == nullptr || counts == nullptr) {
        return false;
    }
    bool ok = true;
    std::vector<Point> run;
    // The step expression also runs after `continue`, so a run that is too short is still passed
    // over and the next one starts at its own points. The pointer must advance before the index
    // does.
    for (size_t i = 0; i < runCount; points += counts[i], ++i) {
        if (counts[i] < 2) {
            ok = false;
            continue;
        }
        run.assign(points, points + counts[i]);
        // Adds a point one logical unit below the last, so the line passes through the run's own
        // last point instead of ending there.
        run.push_back({run.back().x, run.back().y + 1});
        ok = Polyline(run.data(), run.size()) && ok;
    }
    return ok;
}

// ---- figures ----

bool DeviceContext::PolyPolygon(const Point* points, const int* counts, size_t polygonCount) {
    if (points == nullptr || counts == nullptr || polygonCount == 0) {
        return false;
    }
    Figure figure;
    QPainterPath fill;
    // All polygons share one path, so the fill rule works across them: with Alternate, a square
    // inside another leaves a hole.
    fill.setFillRule(state_.fillMode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    size_t offset = 0;
    for (size_t i = 0; i < polygonCount; ++i) {
        // This also rejects negative counts before they are cast to size_t. As the figure is drawn
        // only once at the end, a bad count in any polygon means that nothing is drawn.
        if (counts[i] < 2) {
            return false;
        }
        std::vector<Point> line(points + offset, points + offset + size_t(counts[i]));
        offset += size_t(counts[i]);
        LogicalToDevice(line.data(), line.size());
        QPolygonF polygon;
        for (const Point& p : line) {
            polygon.append(QPointF(p.x, p.y));
        }
        fill.addPolygon(polygon);
        fill.closeSubpath();
        figure.lines.push_back(std::move(line));
        figure.closed.push_back(true);
    }
    // The figure only points at the path, so the path must live until DrawFigure returns; the
    // other figures rely on the same.
    figure.fill = &fill;
    return DrawFigure(figure);
}

bool DeviceContext::Polygon(const Point* points, size_t count) {
    // A count that does not fit an int becomes 0, which PolyPolygon refuses because it is below 2.
    int n = count > 0x7FFFFFFF ? 0 : int(count);
    return PolyPolygon(points, &n, 1);
}

bool DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    Rect r = ToDeviceRect(left, top, right, bottom);
    // A rectangle without pixels counts as drawn, so callers see success and not an error.
    if (r.Width() < 1 || r.Height() < 1) {
        return true;
    }
    // The outline runs on the outermost pixels; the right and bottom edges are outside.
    Figure figure;
    figure.lines.push_back(
        {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
    figure.closed.push_back(true);
    QPainterPath fill;
    // The path uses the same whole-number coordinates as the outline: for edges 10 and 20, both
    // run from 10 to 19.
    fill.addRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1));
    figure.fill = &fill;
    return DrawFigure(figure);
}

bool DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    Rect r = ToDeviceRect(left, top, right, bottom);
    if (r.Width() < 1 || r.Height() < 1) {
        return true;
    }
    QPainterPath curve;
    // The curve runs through pixel centres: edges 10 and 20 give 10.5 to 19.5. The fill is moved
    // back by half a pixel to 10 to 19, matching the whole-number fill coordinates of Rectangle
    // and PolyPolygon.
    curve.addEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
    QPainterPath fill = curve.translated(-0.5, -0.5);
    Figure figure;
    figure.curve = &curve;
    figure.fill = &fill;
    return DrawFigure(figure);
}

bool DeviceContext::ArcFigure(int kind, int left, int top, int right, int bottom, int xs, int ys, int xe,
                              int ye) {
    Rect r = ToDeviceRect(left, top, right, bottom);
    if (r.Width() < 1 || r.Height() < 1) {
        return true;
    }
    Point s = LogicalToDevice(Point{xs, ys});
    Point e = LogicalToDevice(Point{xe, ye});
    QRectF box(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    QPointF c = box.center();
    // A box one pixel wide or high has a radius of 0, and the angle computation divides by it.
    double rx = std::max(box.width() / 2, 1e-9);
    double ry = std::max(box.height() / 2, 1e-9);
    // Angles of the radial lines through the two points, counter-clockwise as seen on the device,
    // as the ellipse's parameter.
    auto angleOf = [&](Point p) {
        // The vertical difference is negated because device y grows downwards: a point straight
        // above the centre gives 90 degrees. The half pixel lines the point up with the centre of
        // the box.
        double a = std::atan2(-(p.y + 0.5 - c.y()) / ry, (p.x + 0.5 - c.x()) / rx) * 180.0 / M_PI;
        return a;
    };
    double start = angleOf(s);
    double end = angleOf(e);
    double sweep;
    if (state_.arcDirection == ArcDirection::CounterClockwise) {
        // The angles lie between -180 and 180, so adding 720 keeps the fmod argument positive.
        // From 90 to 0 degrees this gives 270 counter-clockwise, and the other branch gives -90.
        sweep = std::fmod(end - start + 720.0, 360.0);
        // Equal start and end angles mean the whole ellipse, not an empty arc. The tolerance
        // catches differences that are only rounding noise.
        if (sweep <= 1e-9) {
            sweep = 360.0;
        }
    } else {
        sweep = -std::fmod(start - end + 720.0, 360.0);
        if (sweep >= -1e-9) {
            sweep = -360.0;
        }
    }
    QPainterPath curve;
    // Starting at the centre makes arcTo add the first radius and closeSubpath the second. The
    // other kinds use arcMoveTo so that no line leads to the start of the arc.
    if (kind == kPie) {
        curve.moveTo(c);
        curve.arcTo(box, start, sweep);
        curve.closeSubpath();
    } else {
        curve.arcMoveTo(box, start);
        curve.arcTo(box, start, sweep);
        if (kind == kChord) {
            curve.closeSubpath();
        }
    }
    Figure figure;
    figure.curve = &curve;
    QPainterPath fill = curve.translated(-0.5, -0.5);
    // An arc has no interior, so its figure keeps no fill; chord and pie are filled up to their
    // closing lines.
    if (kind != kArc) {
        figure.fill = &fill;
    }
    return DrawFigure(figure);
}

bool DeviceContext::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcFigure(kArc, left, top, right, bottom, xs, ys, xe, ye);
}

bool DeviceContext::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcFigure(kChord, left, top, right, bottom, xs, ys, xe, ye);
}

bool DeviceContext::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return ArcFigure(kPie, left, top, right, bottom, xs, ys, xe, ye);
}

// ---- pixels, rectangles and blits ----

ColorRef DeviceContext::SetPixel(int, int, ColorRef color) {
    // Draws nothing here and answers the colour as resolved against the selected palette.
    return ResolveColor(color);
}

ColorRef DeviceContext::GetPixel(int, int) const {
    return kInvalidColor;
}

bool DeviceContext::FillRect(const Rect& rect, const Brush* brush) {
    if (brush == nullptr) {
        return false;
    }
    Blit blit;
    blit.dest = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    blit.brush = brush;
    // FillRect sets this and PatBlt does not, so a brush given here is drawn with regard to the
    // background mode.
    blit.honourBkMode = true;
    blit.rop = kPatCopy;
    return blit.dest.IsEmpty() || DeviceBlit(blit);
}

bool DeviceContext::FrameRect(const Rect& rect, const Brush* brush) {
    if (brush == nullptr) {
        return false;
    }
    if (rect.IsEmpty()) {
        return true;
    }
    // A border one logical unit wide along each side.
    const Rect sides[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                          {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                          {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1},
                          {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}};
    bool ok = true;
    for (const Rect& side : sides) {
        // For a rectangle one unit high, the left and right sides would run from top + 1 to top.
        // ToDeviceRect would turn such a reversed side round and paint it, so it has to be skipped
        // here.
        if (!side.IsEmpty()) {
            // FillRect stands before `ok` so that the remaining sides are still drawn after one
            // fails.
            ok = FillRect(side, brush) && ok;
        }
    }
    return ok;
}

bool DeviceContext::InvertRect(const Rect& rect) {
    Blit blit;
    blit.dest = ToDeviceRect(rect.left, rect.top, rect.right, rect.bottom);
    blit.rop = kDstInvert;
    return blit.dest.IsEmpty() || DeviceBlit(blit);
}

bool DeviceContext::PatBlt(int x, int y, int width, int height, RasterOp3 rop) {
    // There is no source in this call, so operations that read one are refused before anything is
    // set up.
    if (RasterOp3UsesSource(rop)) {
        return false;
    }
    Blit blit;
    blit.dest = ToDeviceRect(x, y, x + width, y + height);
    blit.brush = state_.brush.get();
    blit.rop = rop;
    return blit.dest.IsEmpty() || DeviceBlit(blit);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                           int ySrc, RasterOp3 rop) {
    // Equal logical extents do not rule out stretching: each context maps them with its own scale.
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                               int ySrc, int srcWidth, int srcHeight, RasterOp3 rop) {
    Blit blit;
    Point d0 = LogicalToDevice(Point{x, y});
    Point d1 = LogicalToDevice(Point{x + width, y + height});
    blit.dest = BlitRect(d0, d1);
    blit.brush = state_.brush.get();
    blit.rop = rop;
    // The source is looked at only when the operation reads it, so a null source is fine for the
    // others. It fails when the source context has no image to offer.
    if (RasterOp3UsesSource(rop)) {
        if (source == nullptr) {
            return false;
        }
        blit.source = source->SourceImage();
        if (blit.source == nullptr) {
            return false;
        }
        // The source rectangle goes through the source context's own mapping, not the one of this
        // context.
        Point s0 = source->LogicalToDevice(Point{xSrc, ySrc});
        Point s1 = source->LogicalToDevice(Point{xSrc + srcWidth, ySrc + srcHeight});
        blit.src = BlitRect(s0, s1);
        // Mirrored only when the directions differ: if both source and destination run backwards,
        // the two reversals cancel out.
        blit.mirrorX = (d1.x < d0.x) != (s1.x < s0.x);
        blit.mirrorY = (d1.y < d0.y) != (s1.y < s0.y);
        blit.sourceMonochrome = source->state_.bitmap && source->state_.bitmap->IsMonochrome();
        // Resolved through the source's palette, because a palette index has its meaning only in
        // the context that holds it.
        blit.sourceBkColor = source->ResolveColor(source->state_.bkColor);
        if (blit.src.IsEmpty()) {
            return true;
        }
    }
    return blit.dest.IsEmpty() || DeviceBlit(blit);
}

int DeviceContext::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                                 int srcHeight, const uint8_t* packedDib, size_t size, RasterOp3 rop) {
    DibReadResult dib = ReadPackedDib(packedDib, size);
    if (!dib.bitmap) {
        return 0;
    }
    // For a bottom-up image 100 rows high, ySrc 10 and srcHeight 20 count from the bottom and
    // select rows 70 to 89 from the top.
    int h = dib.bitmap->Height();
    // A bottom-up DIB counts its source rectangle from the bottom row.
    int top = dib.topDown ? ySrc : h - ySrc - srcHeight;
    Blit blit;
    Point d0 = LogicalToDevice(Point{x, y});
    Point d1 = LogicalToDevice(Point{x + width, y + height});
    blit.dest = BlitRect(d0, d1);
    // Points into the decoded bitmap held by `dib`, which must therefore stay in scope until
    // DeviceBlit returns.
    blit.source = &dib.bitmap->Image();
    Point s0{xSrc, top};
    Point s1{xSrc + srcWidth, top + srcHeight};
    // With a negative height the rectangle extends from ySrc towards the bottom row: for 100 rows,
    // ySrc 30 and srcHeight -20 select rows 70 to 89.
    if (srcHeight < 0 && !dib.topDown) {
        s0.y = h - ySrc;
        s1.y = s0.y - srcHeight;
    }
    blit.src = Normalised(s0, s1);
    blit.mirrorX = (d1.x < d0.x) != (srcWidth < 0);
    blit.mirrorY = (d1.y < d0.y) != (srcHeight < 0);
    blit.brush = state_.brush.get();
    blit.rop = rop;
    // Here an empty rectangle answers 0, as a failure does, because the result is a count of rows
    // and not a success flag.
    if (blit.dest.IsEmpty() || blit.src.IsEmpty()) {
        return 0;
    }
    if (!DeviceBlit(blit)) {
        return 0;
    }
    return std::abs(srcHeight);
}

// ---- capabilities ----

int DeviceContext::GetDeviceCaps(DeviceCap index) const {
    const DeviceMetrics& m = metrics_;
    // Derives a size in millimetres when the metrics give none: 1920 pixels at 96 per inch make
    // 508 mm.
    auto mm = [](int pixels, int dpi) { return RoundToInt(pixels * 25.4 / std::max(1, dpi)); };
    switch (index) {
    case DeviceCap::Technology:
        return int(m.technology);
    case DeviceCap::HorzSize:
        return m.widthMm > 0 ? m.widthMm : mm(m.widthPixels, m.pixelsPerInchX);
    case DeviceCap::VertSize:
        return m.heightMm > 0 ? m.heightMm : mm(m.heightPixels, m.pixelsPerInchY);
    case DeviceCap::HorzRes:
    case DeviceCap::PhysicalWidth:
        // The physical sheet is the printable width plus the offset on both sides: 2400 pixels
        // with an offset of 50 make 2500. Height follows the same rule.
        return m.widthPixels + (index == DeviceCap::PhysicalWidth ? 2 * m.offsetX : 0);
    case DeviceCap::VertRes:
    case DeviceCap::PhysicalHeight:
        return m.heightPixels + (index == DeviceCap::PhysicalHeight ? 2 * m.offsetY : 0);
    case DeviceCap::BitsPixel:
        return m.bitsPerPixel;
    case DeviceCap::Planes:
        return 1;
    case DeviceCap::NumColors:
        // A depth of 8 bits gives 256 colours; deeper devices answer -1.
        return m.bitsPerPixel <= 8 ? (1 << m.bitsPerPixel) : -1;
    case DeviceCap::LogPixelsX:
        return m.pixelsPerInchX;
    case DeviceCap::LogPixelsY:
        return m.pixelsPerInchY;
    case DeviceCap::SizePalette:
        return 0;
    case DeviceCap::PhysicalOffsetX:
        return m.offsetX;
    case DeviceCap::PhysicalOffsetY:
        return m.offsetY;
    }
    return 0;
}

} // namespace platform
