// Viewports: the mapping between a drawing's world window and a device rectangle, the binding to a
// window or device context, and a drawing's viewport list.
#include "kddb/Viewport.h"

#include "AppRecord.h"
#include "Frame.h"
#include "GeometryInternal.h"
#include "Memory.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include "platform/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

using kddb::kTiny;

// Upper limit for device units per world unit, tested by ScaleInRange.
constexpr double kMaxScale = 5000000.0;
// Bound for logical coordinates when ViewportExtentsToLP gets no clip rectangle; it lies inside
// the signed 16-bit range.
constexpr double kClampLimit = 32000.0;
// The GDI number of the copy-pen raster operation, kept in the records beside the matching SetRop2
// call.
constexpr int32_t kCopyPen = 13;
// Ids of the drawing variables that hold the current view's bounds; RememberView reads and writes
// them.
constexpr uint16_t kVpXMin = 20582;
constexpr uint16_t kVpXMax = 20583;
constexpr uint16_t kVpYMin = 20584;
constexpr uint16_t kVpYMax = 20585;

// One set of callbacks for the whole process. They start out null, so the helpers below test each
// one before calling it.
ViewportWindowServices& WindowServices() {
    static ViewportWindowServices services{};
    return services;
}

platform::DeviceContext* WindowDC(void* window) {
    auto get = WindowServices().getDC;
    return get ? get(window) : nullptr;
}

void ReleaseWindowDC(void* window, platform::DeviceContext* dc) {
    if (auto release = WindowServices().releaseDC) {
        release(window, dc);
    }
}

// Without an installed callback no window counts as valid, which sends ViewportCopy down its
// device context branch.
bool IsWindow(void* window) {
    auto isWindow = WindowServices().isWindow;
    return window && isWindow && isWindow(window);
}

// True when the viewport fetches its device context from the window on attach and must give it
// back on detach. A context handed in by the caller is never released here.
bool WindowBound(const Viewport* viewport) {
    return viewport->window && !viewport->dcGiven;
}

// Signed on purpose: a rectangle with right less than left gives a negative width, and the scales
// take over that sign. The subtraction is done in double, so extreme coordinates cannot overflow
// an integer.
double RectWidth(const Viewport* viewport) {
    return static_cast<double>(viewport->rect.right) - viewport->rect.left;
}

double RectHeight(const Viewport* viewport) {
    return static_cast<double>(viewport->rect.bottom) - viewport->rect.top;
}

// A magnitude with the sign the axis asks for.
double Signed(double magnitude, bool negative) {
    return negative ? -std::fabs(magnitude) : std::fabs(magnitude);
}

// Unlinks the viewport from the list that holds it.
void Unlink(Viewport* viewport) {
    // Membership goes by listDrawing, not by drawing, because ViewportSetDrawing can change the
    // latter without touching any list. A viewport in no list just has its links cleared.
    Drawing* drawing = viewport->listDrawing;
    if (drawing) {
        // Walking the links rather than the viewports lets the first entry be removed like the
        // others.
        for (Viewport** link = &drawing->firstViewport; *link; link = &(*link)->next) {
            if (*link == viewport) {
                *link = viewport->next;
                break;
            }
        }
    }
    viewport->listDrawing = nullptr;
    viewport->next = nullptr;
}

// The world window keeps its lower-left corner and takes the size of the device rectangle at the scales,
// so that it is exactly what the device shows.
void WindowFromScales(Viewport* viewport) {
    // Both scales must be nonzero here. With x1 = 10, a device width of 800 and a scale of 4, x2
    // becomes 10 + 200 = 210.
    Extents* window = viewport->worldWindow;
    double x1 = window->x1;
    double y1 = window->y1;
    window->x2 = kddb::ToBound(x1 + std::fabs(RectWidth(viewport) / viewport->scaleX));
    window->y2 = kddb::ToBound(y1 + std::fabs(RectHeight(viewport) / viewport->scaleY));
}

// The drawing's previous view and view variables follow the world window of a viewport in its list.
void RememberView(Viewport* viewport) {
    Drawing* drawing = viewport->drawing;
    // A viewport given its drawing through ViewportSetDrawing does not write to that drawing's
    // variables.
    if (!drawing || viewport->drawingSetDirectly || !drawing->variables) {
        return;
    }
    const Extents* window = viewport->worldWindow;
    if (!window || !ExtentsValid(window)) {
        return; // a window never set holds no view worth keeping
    }
    Table* variables = drawing->variables;
    if (!drawing->previousViewExtents) {
        drawing->previousViewExtents = ExtentsNewEx();
    }
    if (drawing->previousViewExtents) {
        // The old view has to be read before the writes below replace it. A variable that cannot
        // be read counts as 0.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        TableGetNumericVar(variables, kVpXMin, &x1);
        TableGetNumericVar(variables, kVpYMin, &y1);
        TableGetNumericVar(variables, kVpXMax, &x2);
        TableGetNumericVar(variables, kVpYMax, &y2);
        ExtentsSet(drawing->previousViewExtents, x1, y1, 0.0, x2, y2, 0.0);
    }
    TableSetNumericVar(variables, kVpXMin, window->x1);
    TableSetNumericVar(variables, kVpXMax, window->x2);
    TableSetNumericVar(variables, kVpYMin, window->y1);
    TableSetNumericVar(variables, kVpYMax, window->y2);
}

// Whether a box of the spans gives a usable scale on a device of the sizes.
bool ScaleInRange(double width, double dx, double height, double dy) {
    // The two limits are gathered over both axes, and an axis without a span is skipped, so a flat
    // box can still pass. A width of 800 over dx = 100 gives 8 and is enough even when dy is 0;
    // with both spans 0 the result is false.
    bool aboveLow = false;
    bool belowHigh = false;
    auto test = [&](double size, double span) {
        if (std::fabs(span) <= kTiny) {
            return;
        }
        double scale = size / span;
        aboveLow = aboveLow || AbsDoubleVsDouble(&scale, &kTiny) > 0;
        belowHigh = belowHigh || AbsDoubleVsDouble(&scale, &kMaxScale) < 0;
    };
    test(width, dx);
    test(height, dy);
    return aboveLow && belowHigh;
}

// A logical value clamped to [low, high] (true when clamped) or rounded by adding the bias.
int32_t ClampOrRound(double value, double low, double high, double bias, bool& clamped) {
    // NaN fails every ordered comparison and would reach the integer cast, so it is caught here
    // and treated as too low.
    if (std::isnan(value) || value < low) {
        clamped = true;
        return static_cast<int32_t>(low);
    }
    if (value > high) {
        clamped = true;
        return static_cast<int32_t>(high);
    }
    // The cast cuts off the fraction, so the bias decides the result: 10.6 with bias 0.5 gives 11,
    // and with 1.5 gives 12. The flag is never cleared here, which lets one variable collect the
    // outcome of several calls.
    return static_cast<int32_t>(value + bias);
}

} // namespace

namespace kddb {

// One cache shared by all viewports, which is why the first ViewportAttachDC of a viewport resets
// it.
PenCache& ViewportPenCache() {
    static PenCache cache;
    return cache;
}

// Uses the device context as it stands and does not attach one, unlike
// ViewportGetScaleSystemDistance. Scale systems other than 2 just give the magnitude of the
// distance.
double ViewportGetDeviceDistance(Viewport* viewport, double distance, uint8_t scaleSystem) {
    if (!viewport || scaleSystem != 2) {
        return std::fabs(distance);
    }
    // Without a horizontal scale there is nothing to divide by.
    if (std::fabs(viewport->scaleX) <= kTiny) {
        return 0.0;
    }
    int c = viewport->dc ? viewport->dc->GetDeviceCaps(platform::DeviceCap::LogPixelsX) : 0;
    if (c == 0) {
        // With no resolution from the device, the one set on the viewport is used, or else a share
        // of the rectangle's width. A width of 1100 gives c = 100, so distance 0.5 at scaleX 10
        // becomes 0.5 * 100 / 10 = 5.
        c = viewport->logPixelsX >= 1 ? viewport->logPixelsX
                                      : (viewport->rect.right - viewport->rect.left) / 11;
        return std::fabs(distance * c / viewport->scaleX);
    }
    // A span of 100 device pixels is converted to find the logical units per pixel; the longer
    // span loses less to integer rounding, and the division by 100 takes it out again. If the span
    // stays 100, distance 0.5 at c = 96 and scaleX 2 gives 0.5 * 100 * 96 / 200 = 24.
    platform::Point points[2] = {{0, 0}, {100, 0}};
    viewport->dc->DeviceToLogical(points, 2);
    return std::fabs(distance * (points[1].x - points[0].x) * c / (viewport->scaleX * 100.0));
}

const Extents* ViewportWorldWindowOf(const Viewport* viewport) {
    return viewport ? viewport->worldWindow : nullptr;
}

// Falls back to the first viewport in the graphic's drawing. With no viewport at all the distance
// comes back unchanged, sign included.
double ViewportGraphicDeviceDistance(const Graphic* graphic, Viewport* viewport, double distance) {
    if (!viewport) {
        viewport = DrawingViewportFirst(GraphicGetDrawing(graphic), nullptr);
    }
    return viewport ? ViewportGetScaleSystemDistance(viewport, distance, 2) : distance;
}

void DrawingViewportsDispose(Drawing* drawing) {
    while (drawing && drawing->firstViewport) {
        Viewport* viewport = drawing->firstViewport;
        // The viewport is taken off the head before it is disposed of, so the loop advances, and
        // the cleared listDrawing spares Unlink a search.
        drawing->firstViewport = viewport->next;
        viewport->next = nullptr;
        viewport->listDrawing = nullptr;
        ViewportDispose(&viewport);
    }
}

} // namespace kddb

// The callbacks are copied, so the caller's structure need not outlive the call. Null removes all
// of them.
KDDB_API void ViewportSetWindowServices(const ViewportWindowServices* services) {
    WindowServices() = services ? *services : ViewportWindowServices{};
}

KDDB_API Viewport* ViewportNewEx(void) {
    void* memory = kddb::PoolNew(kddb::PoolKind::Viewport, sizeof(Viewport));
    if (!memory) {
        return nullptr;
    }
    // Constructed in place in pool memory, so it must be destroyed by an explicit destructor call
    // followed by KDDBDispose, as the failure path below and ViewportDispose do.
    auto* viewport = new (memory) Viewport{};
    // The world window is a separate allocation owned by the viewport; if it fails, the half-made
    // viewport is undone.
    viewport->worldWindow = ExtentsNewEx();
    if (!viewport->worldWindow) {
        viewport->~Viewport();
        KDDBDispose(memory);
        return nullptr;
    }
    viewport->mapMode = 1;
    // The same value ViewportAttachDC restores and ViewportGetColor reports for a missing
    // viewport.
    viewport->currentColor = -2;
    viewport->cachedPenScale = 1.0;
    viewport->rop = kCopyPen;
    return viewport;
}

KDDB_API void ViewportDispose(Viewport** handle) {
    if (!handle || !*handle) {
        return;
    }
    Viewport* viewport = *handle;
    // Done first so that the drawing's list cannot lead to a viewport that is being torn down.
    Unlink(viewport);
    ExtentsDispose(&viewport->worldWindow);
    if (WindowBound(viewport)) {
        // However deeply attached, the viewport is detached down to zero, because only the last
        // detach returns the window's device context.
        while (viewport->attachCount > 0) {
            ViewportDetachDC(viewport);
        }
    }
    // Fetched before the destructor runs; the object is released once the viewport's memory is
    // gone and the caller's handle is null.
    KddbAttachedObject* attached = viewport->attached;
    viewport->~Viewport();
    KDDBDispose(viewport);
    *handle = nullptr;
    kddb::ReleaseAttachedObject(attached);
}

KDDB_API void ViewportSetGDIStuff(Viewport* viewport, void* window, platform::DeviceContext* dc,
                                  int32_t mapMode, int32_t dcGiven) {
    if (!viewport) {
        return;
    }
    // The old binding is undone before the fields change, since detaching needs the old window and
    // device context.
    if (WindowBound(viewport)) {
        while (viewport->attachCount > 0) {
            ViewportDetachDC(viewport);
        }
    }
    // A context the caller handed in is not detached above, so the count and the saved objects,
    // which belong to the old binding, are simply dropped.
    viewport->attachCount = 0;
    viewport->previousPen.reset();
    viewport->previousBrush.reset();
    viewport->previousPalette.reset();
    viewport->paletteSelected = 0;
    viewport->paletteRealized = 0;
    viewport->window = window;
    // For a window binding without dcGiven this value is temporary: the first attach replaces it
    // with the window's own context.
    viewport->dc = dc;
    viewport->mapMode = mapMode;
    viewport->dcGiven = dcGiven;
}

KDDB_API platform::DeviceContext* ViewportGetDC(Viewport* viewport) {
    return viewport ? viewport->dc : nullptr;
}

KDDB_API void* ViewportGetWindow(Viewport* viewport) {
    return viewport ? viewport->window : nullptr;
}

KDDB_API int32_t ViewportGetMapMode(Viewport* viewport) {
    return viewport ? viewport->mapMode : 0;
}

KDDB_API int32_t ViewportGetAttachCount(Viewport* viewport) {
    return viewport ? viewport->attachCount : 0;
}

// Needs a device, not a metafile, with at least 256 palette entries.
KDDB_API int32_t IsPaletteSupported(platform::DeviceContext* dc) {
    if (!dc) {
        return 0;
    }
    auto technology =
        static_cast<platform::DeviceTechnology>(dc->GetDeviceCaps(platform::DeviceCap::Technology));
    return technology != platform::DeviceTechnology::Metafile &&
                   dc->GetDeviceCaps(platform::DeviceCap::SizePalette) >= 256
               ? 1
               : 0;
}

// Attachments nest: only the first one sets up the device and the drawing state, and each
// successful call needs its own ViewportDetachDC. The count rises even when no device context
// could be had, so callers must still test dc.
KDDB_API int32_t ViewportAttachDC(Viewport* viewport) {
    if (!viewport) {
        return 0;
    }
    if (viewport->attachCount++ > 0) {
        return viewport->attachCount;
    }
    if (viewport->window) {
        if (!viewport->dcGiven) {
            viewport->dc = WindowDC(viewport->window);
        }
        // 1 to 8 are the GDI mapping modes; another value leaves the device's mode alone. A
        // viewport without a window keeps the mode its context already has.
        if (viewport->dc && viewport->mapMode >= 1 && viewport->mapMode <= 8) {
            viewport->dc->SetMapMode(static_cast<platform::MapMode>(viewport->mapMode));
        }
    }
    platform::DeviceContext* dc = viewport->dc;

    viewport->paletteRealized = 0;
    App* app = AppGetCurrentApp();
    if (dc && IsPaletteSupported(dc) && app && app->palette && !viewport->paletteSelected) {
        // The App's palette belongs to the host: select it without taking ownership.
        platform::PalettePtr palette(platform::PalettePtr{}, static_cast<platform::Palette*>(app->palette));
        // The replaced palette is kept so that the last detach can select it back.
        viewport->previousPalette = dc->SelectPalette(palette, false);
        dc->RealizePalette();
        viewport->paletteRealized = 1;
        viewport->paletteSelected = 1;
    }

    if (dc) {
        // The null brush leaves shapes unfilled until something else is selected. The objects
        // replaced here are saved for the last detach.
        viewport->previousBrush = dc->SelectObject(platform::GetStockBrush(platform::StockObject::NullBrush));
        viewport->previousPen = dc->SelectObject(platform::GetStockPen(platform::StockObject::BlackPen));
    }
    viewport->penColor = 0;
    viewport->penStyle = 0;
    viewport->penWidth = 0;

    // The cache may still describe another viewport's pen, so it is reset together with the pen
    // fields to fit the black pen just selected.
    kddb::PenCache& cache = kddb::ViewportPenCache();
    cache.style = 0;
    cache.color = 0;
    cache.width = 0;
    // With a realized palette, black is written in the palette-relative color form, whose high
    // byte is 2; otherwise it is plain black.
    cache.colorValue = viewport->paletteRealized ? 0x02000000u : 0u;
    cache.rop = kCopyPen;
    viewport->rop = kCopyPen;
    if (dc) {
        dc->SetTextColor(cache.colorValue);
        dc->SetRop2(platform::RasterOp2::CopyPen);
        dc->SetBkMode(platform::BackgroundMode::Transparent);
    }

    viewport->allLayersVisible = 0;
    viewport->totallyInside = 0;
    viewport->noLayerOrder = 0;
    Drawing* drawing = viewport->drawing;
    // The table handles and ids below are looked up once per attachment. Calling
    // ViewportSetDrawing while attached does not refresh them; that takes a full detach and a new
    // attach.
    viewport->attachedDrawing = drawing;
    viewport->blocks = drawing ? DrawingGetTable(drawing, "_Blocks_") : nullptr;
    viewport->layers = drawing ? LayerGetHandle(drawing) : nullptr;
    viewport->lineStyles = drawing ? LineStyleGetHandle(drawing) : nullptr;
    // Drawing starts on layer "0" until another layer is made current.
    viewport->currentLayer = drawing ? LayerGetID(drawing, "0") : 0;
    viewport->continuousId = viewport->lineStyles ? LineStyleGetID(viewport->lineStyles, "CONTINUOUS") : 0;
    viewport->reserved[0] = viewport->reserved[1] = 0;

    // State left from the previous drawing pass is cleared, so position, outcode, line style and
    // pen width start afresh.
    viewport->currentX = viewport->currentY = 0.0;
    viewport->currentFlags = 0;
    viewport->currentOutcode = 0;
    viewport->currentLineStyle = 0;
    viewport->styled = 0;
    viewport->halfPenWidth = 0.0;
    viewport->cachedPenWidth = 0.0;
    viewport->cachedScaleSystem = 0;
    viewport->cachedPenScale = 1.0;
    viewport->currentColor = -2;
    // The device batches no calls here, so there is no batch limit to raise.
    return viewport->attachCount;
}

// Returns the attachments still open. A call without a matching attach returns 0 and does nothing.
KDDB_API int32_t ViewportDetachDC(Viewport* viewport) {
    if (!viewport || viewport->attachCount <= 0) {
        return 0;
    }
    if (--viewport->attachCount > 0) {
        return viewport->attachCount;
    }
    platform::DeviceContext* dc = viewport->dc;
    if (dc) {
        // Putting back what was selected before lets go of the pen and brush the drawing made.
        if (viewport->previousPen) {
            dc->SelectObject(viewport->previousPen);
        }
        if (viewport->previousBrush) {
            dc->SelectObject(viewport->previousBrush);
        }
        // Only a palette selected by ViewportAttachDC is replaced, so a device without palette
        // support is not touched.
        if (viewport->paletteSelected) {
            dc->SelectPalette(viewport->previousPalette, true);
            dc->RealizePalette();
        }
    }
    // The saved objects are let go even when there was no device, so the next attach starts with
    // none.
    viewport->previousPen.reset();
    viewport->previousBrush.reset();
    viewport->previousPalette.reset();
    viewport->paletteSelected = 0;
    viewport->paletteRealized = 0;
    // Only a window's own device context goes back; one handed in stays with the viewport.
    if (WindowBound(viewport)) {
        ReleaseWindowDC(viewport->window, dc);
        // Cleared because the context now belongs to the window system again; the next attach asks
        // for a new one.
        viewport->dc = nullptr;
    }
    viewport->attachedDrawing = nullptr;
    return 0;
}

// The copy gets the rectangle, the world window and the device binding. It has no drawing, matrix
// or place in a list, and starts unattached.
KDDB_API Viewport* ViewportCopy(Viewport* viewport) {
    if (!viewport) {
        return nullptr;
    }
    Viewport* copy = ViewportNewEx();
    if (!copy) {
        return nullptr;
    }
    // The rectangle has to come first, because the scales are worked out from its size when the
    // extents are set.
    ViewportSetRect(copy, &viewport->rect);
    const Extents* window = viewport->worldWindow;
    ViewportSetExtentsEx(copy, window->x1, window->y1, window->z1, window->x2, window->y2, window->z2, 0);
    // A live window is shared by name only, and the copy fetches its own context on attach.
    // Otherwise the copy uses the same context, marked as given so that its detach does not
    // release it.
    if (IsWindow(viewport->window)) {
        ViewportSetGDIStuff(copy, viewport->window, nullptr, viewport->mapMode, 0);
    } else {
        ViewportSetGDIStuff(copy, nullptr, viewport->dc, viewport->mapMode, 1);
    }
    return copy;
}

KDDB_API Drawing* ViewportGetDrawing(Viewport* viewport) {
    return viewport ? viewport->drawing : nullptr;
}

KDDB_API Viewport* ViewportSetDrawing(Viewport* viewport, Drawing* drawing) {
    if (viewport && viewport->drawing != drawing) {
        viewport->drawing = drawing;
        // Stops RememberView from saving this viewport's view in the drawing. Setting the drawing
        // it already has leaves the mark as it was.
        viewport->drawingSetDirectly = 1;
    }
    return viewport;
}

KDDB_API Matrix* ViewportGetMatrix(Viewport* viewport) {
    return viewport ? viewport->matrix : nullptr;
}

KDDB_API Viewport* ViewportSetMatrix(Viewport* viewport, Matrix* matrix) {
    if (viewport) {
        // Only the pointer is kept, and ViewportDispose does not free the matrix.
        viewport->matrix = matrix;
    }
    return viewport;
}

KDDB_API TableEntryID ViewportGetLineStyle(Viewport* viewport) {
    return viewport ? viewport->currentLineStyle : 0;
}

KDDB_API TableEntryID ViewportGetCID(Viewport* viewport) {
    return viewport ? viewport->continuousId : 0;
}

KDDB_API int32_t ViewportGetColor(Viewport* viewport) {
    return viewport ? viewport->currentColor : -2;
}

KDDB_API int32_t ViewportGetIsStyled(Viewport* viewport) {
    return viewport ? viewport->styled : 0;
}

KDDB_API int32_t ViewportGetIsSet(Viewport* viewport) {
    return viewport ? viewport->drawingSetDirectly : 0;
}

// Returns the style that was current before, so a caller can put it back. Style 0 is ignored
// unless force is set, which is how the current style is cleared.
KDDB_API TableEntryID ViewportSetLineStyle(Viewport* viewport, TableEntryID lineStyle, int32_t force) {
    if (!viewport) {
        return 0;
    }
    TableEntryID previous = viewport->currentLineStyle;
    if (!viewport->lineStyles) {
        viewport->currentLineStyle = 0;
        return previous;
    }
    if (lineStyle == viewport->currentLineStyle || (!force && lineStyle == 0)) {
        return previous;
    }
    viewport->currentLineStyle = lineStyle;
    if (lineStyle == 0) {
        return previous;
    }
    const auto* data = static_cast<const LineStyleData*>(TableEntryGetData(viewport->lineStyles, lineStyle));
    // An id without data falls back to no style, so currentLineStyle does not name a style whose
    // dashes were never loaded.
    if (!data) {
        viewport->currentLineStyle = 0;
        return previous;
    }
    viewport->alignment = data->alignment;
    // Limited to the size of the viewport's fixed dash array, which the copy below fills.
    viewport->dashCount = std::min<uint16_t>(data->dashCount, kLineStyleMaxDashes);
    if (viewport->dashCount) {
        std::copy(data->dashes, data->dashes + viewport->dashCount, viewport->dashes);
        viewport->dashLength = data->patternLength;
        // A new style starts its pattern from the first dash. A style without dashes leaves the
        // old dash data in place, so dashCount has to be tested before it is used.
        viewport->dashConsumed = 0.0;
        viewport->dashIndex = 0;
    }
    return previous;
}

KDDB_API void ViewportGetRect(Viewport* viewport, KddbRect* rect) {
    if (viewport && rect) {
        *rect = viewport->rect;
    }
}

KDDB_API void ViewportSetRect(Viewport* viewport, const KddbRect* rect) {
    if (!viewport || !rect) {
        return;
    }
    KddbRect copy = *rect;
    // An empty side is stretched to one unit, so that width and height are never zero for the
    // scale calculations.
    if (copy.right == copy.left) {
        copy.right = copy.left + 1;
    }
    if (copy.bottom == copy.top) {
        copy.bottom = copy.top + 1;
    }
    viewport->rect = copy;
    Extents* window = viewport->worldWindow;
    // Without a mapping yet, only the rectangle is stored.
    if (!window || viewport->scaleX == 0.0 || viewport->scaleY == 0.0) {
        return;
    }
    double width = static_cast<double>(window->x2) - window->x1;
    double height = static_cast<double>(window->y2) - window->y1;
    // One side with a size is enough; a window with no size at all or with infinite or NaN bounds
    // is left alone.
    if (!(std::fabs(width) > kTiny || std::fabs(height) > kTiny) || !std::isfinite(width) ||
        !std::isfinite(height)) {
        return;
    }
    // Resizing keeps the scales and the upper-left world corner, and moves the right and lower
    // bounds. At scale 2 with x1 = 0 and y2 = 50, a 400 by 100 rectangle gives x2 = 200 and y1 =
    // 0.
    double x1 = window->x1;
    double y2 = window->y2;
    window->x2 = kddb::ToBound(x1 + std::fabs(RectWidth(viewport) / viewport->scaleX));
    window->y1 = kddb::ToBound(y2 - std::fabs(RectHeight(viewport) / viewport->scaleY));
}

// This is the viewport's own window, not a copy; changing its bounds directly does not update the
// scales or the origin.
KDDB_API Extents* ViewportGetExtents(Viewport* viewport) {
    return viewport ? viewport->worldWindow : nullptr;
}

// Returns 1 when a new mapping was set and 0 when the box was refused, in which case the old
// mapping stays.
KDDB_API int32_t ViewportSetExtentsEx(Viewport* viewport, double x1, double y1, double z1, double x2,
                                      double y2, double z2, uint16_t flags) {
    if (!viewport) {
        return 0;
    }
    int32_t result = 0;
    double width = RectWidth(viewport);
    double height = RectHeight(viewport);
    if (viewport->worldWindow && width != 0.0 && height != 0.0) {
        double dx = x2 - x1;
        double dy = y2 - y1;
        // Adds one percent on each side and works out the spans again: 0 to 100 becomes -1 to 101,
        // a span of 102.
        if (flags & VIEWPORT_MARGIN) {
            x1 -= dx * 0.01;
            x2 += dx * 0.01;
            y1 -= dy * 0.01;
            y2 += dy * 0.01;
            dx = x2 - x1;
            dy = y2 - y1;
        }
        // Tested before anything is stored, so a box that is too small, too large or flat in both
        // directions changes nothing.
        if (ScaleInRange(width, dx, height, dy)) {
            Extents* window = viewport->worldWindow;
            ExtentsSet(window, x1, y1, z1, x2, y2, z2);
            viewport->extentsFlags = flags & (VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES);
            const KddbRect& r = viewport->rect;
            if (flags & VIEWPORT_FIT_ASPECT) {
                kddb::ExtentsFitAspect(window, r.left, r.top, r.right, r.bottom);
            }
            // Top minus bottom is negative on a device whose y grows downward, which makes scaleY
            // negative and keeps world up pointing up. A rectangle 0,0 to 800,600 over a box of
            // 400 by 300 gives scaleX = 2 and scaleY = -2.
            double topToBottom = static_cast<double>(r.top) - r.bottom;
            double scaleX = std::fabs(dx) > kTiny ? width / dx : 0.0;
            // A box without height takes the horizontal scale, and the next test does the same for
            // one without width, so a straight horizontal or vertical line can still be shown.
            double scaleY = std::fabs(dy) > kTiny ? topToBottom / dy : Signed(scaleX, topToBottom < 0);
            if (std::fabs(scaleX) <= kTiny) {
                scaleX = Signed(scaleY, width < 0);
            }
            if (flags & VIEWPORT_EQUAL_SCALES) {
                // The smaller magnitude is used for both axes so that neither span outgrows the
                // device; each axis keeps its own direction.
                double smaller = std::min(std::fabs(scaleX), std::fabs(scaleY));
                scaleX = Signed(smaller, width < 0);
                scaleY = Signed(smaller, topToBottom < 0);
            }
            viewport->scaleX = scaleX;
            viewport->scaleY = scaleY;
            // The origin is placed so that the window's lower-left corner lands on the rectangle's
            // left and bottom. With bottom = 600, scaleY = -2 and y1 = 0, originY is 300, and (0 -
            // 300) * -2 gives 600 again.
            viewport->originX = window->x1 - r.left / scaleX;
            viewport->originY = window->y1 - r.bottom / scaleY;
            WindowFromScales(viewport);
            result = 1;
        }
    }
    // Runs for a refused box as well; the window saved is then the one already in force.
    RememberView(viewport);
    return result;
}

KDDB_API int32_t ViewportSetExtents(Viewport* viewport, const Extents* box, uint16_t flags) {
    if (!box) {
        return 0;
    }
    return ViewportSetExtentsEx(viewport, box->x1, box->y1, box->z1, box->x2, box->y2, box->z2, flags);
}

// Shrinks the world window to the box and leaves the scales and origin alone. Returns 0 when
// nothing changed, 2 when an area remains and 3 when none does.
KDDB_API int32_t ViewportClipExtents(Viewport* viewport, const Extents* box) {
    if (!viewport || !viewport->worldWindow || !box) {
        return 0;
    }
    Extents* window = viewport->worldWindow;
    bool changed = false;
    // Lower bounds may only rise and upper bounds only fall, so the window never grows.
    auto narrow = [&](float& bound, float limit, bool raise) {
        if (raise ? limit > bound : limit < bound) {
            bound = limit;
            changed = true;
        }
    };
    narrow(window->x1, box->x1, true);
    narrow(window->y1, box->y1, true);
    narrow(window->x2, box->x2, false);
    narrow(window->y2, box->y2, false);
    if (!changed) {
        return 0;
    }
    // A box beside the window leaves crossed bounds: 0 to 10 clipped by 20 to 30 has x1 = 20 and
    // x2 = 10, which gives 3.
    bool open = FloatVsFloat(&window->x1, &window->x2) < 0 && FloatVsFloat(&window->y1, &window->y2) < 0;
    return open ? 2 : 3;
}

KDDB_API void ViewportEVtoWV(Viewport* viewport, const Vertex* source, Vertex* target) {
    if (!viewport || !source || !target) {
        return;
    }
    // Both results are worked out before the target is written, so source and target may be the
    // same vertex, as in ViewportExtentsToLP.
    double x = (source->x - viewport->originX) * viewport->scaleX;
    double y = (source->y - viewport->originY) * viewport->scaleY;
    target->x = x;
    target->y = y;
    target->z = 0.0;
}

KDDB_API void ViewportWVtoEV(Viewport* viewport, const Vertex* source, Vertex* target) {
    if (!viewport || !source || !target) {
        return;
    }
    // A viewport without a mapping shows everything at its origin.
    double x = viewport->scaleX != 0.0 ? source->x / viewport->scaleX : 0.0;
    double y = viewport->scaleY != 0.0 ? source->y / viewport->scaleY : 0.0;
    // The exact reverse of ViewportEVtoWV where both scales are set; z is dropped in both
    // directions.
    target->x = x + viewport->originX;
    target->y = y + viewport->originY;
    target->z = 0.0;
}

namespace {

int32_t ConvertPoints(Viewport* viewport, KddbPoint* points, int32_t count, bool toLogical) {
    if (!viewport || !points || count < 0) {
        return 0;
    }
    // A window's context exists only while attached, so the conversion is wrapped in its own
    // attachment. Inside an outer attachment this only raises the count.
    ViewportAttachDC(viewport);
    int32_t result = 0;
    if (platform::DeviceContext* dc = viewport->dc) {
        // The points pass through the platform's own point type and are written back only after
        // the whole batch is converted. A count of 0 still succeeds when there is a device.
        std::vector<platform::Point> converted(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            converted[i] = {points[i].x, points[i].y};
        }
        if (toLogical) {
            dc->DeviceToLogical(converted.data(), converted.size());
        } else {
            dc->LogicalToDevice(converted.data(), converted.size());
        }
        for (int32_t i = 0; i < count; ++i) {
            points[i] = {converted[i].x, converted[i].y};
        }
        result = 1;
    }
    ViewportDetachDC(viewport);
    return result;
}

} // namespace

KDDB_API int32_t ViewportDPtoLP(Viewport* viewport, KddbPoint* points, int32_t count) {
    return ConvertPoints(viewport, points, count, true);
}

KDDB_API int32_t ViewportLPtoDP(Viewport* viewport, KddbPoint* points, int32_t count) {
    return ConvertPoints(viewport, points, count, false);
}

// An axis letter other than X or x selects the vertical scale. The result is a magnitude, so the
// negative vertical scale does not show.
KDDB_API double ViewportDistanceEtoW(Viewport* viewport, double distance, char axis) {
    if (!viewport) {
        return 0.0;
    }
    double scale = axis == 'X' || axis == 'x' ? viewport->scaleX : viewport->scaleY;
    return std::fabs(distance * scale);
}

KDDB_API double ViewportDistanceWtoE(Viewport* viewport, double length, char axis) {
    if (!viewport) {
        return 0.0;
    }
    double scale = axis == 'X' || axis == 'x' ? viewport->scaleX : viewport->scaleY;
    // Without a scale the length is enlarged by 1e10 instead of being divided by zero.
    return scale == 0.0 ? std::fabs(length * 1e10) : std::fabs(length / scale);
}

KDDB_API double ViewportGetScaleSystemDistance(Viewport* viewport, double distance, uint8_t scaleSystem) {
    if (!viewport) {
        return std::fabs(distance);
    }
    // The attachment makes the window's device context available for the resolution query; it is
    // closed on the single way out below.
    ViewportAttachDC(viewport);
    double result = distance;
    if (scaleSystem == 2) {
        if (std::fabs(viewport->scaleX) <= kTiny) {
            result = 0.0;
        } else {
            platform::DeviceContext* dc = viewport->dc;
            int c = dc ? dc->GetDeviceCaps(platform::DeviceCap::LogPixelsX) : 0;
            if (c == 0) {
                result = distance * RectWidth(viewport) / viewport->scaleX;
            } else {
                platform::Point points[2] = {{0, 0}, {100, 0}};
                dc->DeviceToLogical(points, 2);
                // The 100-pixel span gives the logical units per pixel, as in
                // ViewportGetDeviceDistance. A span of 100, c = 96, distance 1 and scaleX 4 give
                // 9600 / 400 = 24.
                result = distance * (points[1].x - points[0].x) * c / (viewport->scaleX * 100.0);
            }
        }
    }
    ViewportDetachDC(viewport);
    return std::fabs(result);
}

// Returns 1 when the box fitted within the limits and 0 when a side was clamped; the rectangle is
// filled in either way, unless an argument is missing.
KDDB_API int32_t ViewportExtentsToLP(Viewport* viewport, const Extents* box, KddbRect* out,
                                     const KddbRect* clip) {
    if (!viewport || !box || !out) {
        return 0;
    }
    Vertex low{};
    Vertex high{};
    low.x = box->x1;
    low.y = box->y1;
    high.x = box->x2;
    high.y = box->y2;
    ViewportEVtoWV(viewport, &low, &low);
    ViewportEVtoWV(viewport, &high, &high);
    double minX = clip ? clip->left : -kClampLimit;
    double maxX = clip ? clip->right : kClampLimit;
    double minY = clip ? clip->top : -kClampLimit;
    double maxY = clip ? clip->bottom : kClampLimit;
    bool clamped = false;
    // The world's upper bound becomes the top because y is turned over. Right and bottom get a
    // bias of 1.5, one unit further, so that the edge lies beyond the last covered unit: 10.2 to
    // 20.2 gives left 10 and right 21.
    out->left = ClampOrRound(low.x, minX, maxX, 0.5, clamped);
    out->top = ClampOrRound(high.y, minY, maxY, 0.5, clamped);
    out->right = ClampOrRound(high.x, minX, maxX, 1.5, clamped);
    out->bottom = ClampOrRound(low.y, minY, maxY, 1.5, clamped);
    return clamped ? 0 : 1;
}

KDDB_API int32_t ViewportGraphicToLP(Viewport* viewport, Graphic* graphic, const Matrix* matrix,
                                     KddbRect* out) {
    if (!viewport || !graphic || !out) {
        return 0;
    }
    const Extents* own = GraphicGetExtentsSel(graphic, 0);
    if (!own || !ExtentsValid(own)) {
        return 0;
    }
    // The graphic's own extents are only read; the matrix is applied to a local copy.
    Extents box{};
    ExtentsCopyFrom(&box, own);
    ExtentsTransform(&box, matrix);
    if (!ExtentsValid(&box)) {
        return 0;
    }
    // A 0 from here means a clamped but filled rectangle, while the earlier returns of 0 leave the
    // output untouched.
    return ViewportExtentsToLP(viewport, &box, out, nullptr);
}

KDDB_API void ViewportDrawGrayRect(Viewport* viewport, const Extents* box) {
    if (!viewport || !box) {
        return;
    }
    ViewportAttachDC(viewport);
    if (platform::DeviceContext* dc = viewport->dc) {
        // The visible area serves as the limit, so a box far larger than the device still gives
        // coordinates it can draw.
        platform::Rect clipBox;
        dc->GetClipBox(&clipBox);
        KddbRect clip{clipBox.left, clipBox.top, clipBox.right, clipBox.bottom};
        KddbRect r{};
        // The result is ignored because clamping to the visible area is expected; the size test
        // below drops boxes that end up empty.
        ViewportExtentsToLP(viewport, box, &r, &clip);
        if (r.right > r.left && r.bottom > r.top) {
            platform::BrushPtr brush =
                dc->SelectObject(platform::GetStockBrush(platform::StockObject::GrayBrush));
            platform::PenPtr pen = dc->SelectObject(platform::GetStockPen(platform::StockObject::NullPen));
            dc->Rectangle(r.left, r.top, r.right, r.bottom);
            // The earlier pen and brush go back, since an outer attachment may still be drawing
            // with them.
            dc->SelectObject(pen);
            dc->SelectObject(brush);
        }
    }
    ViewportDetachDC(viewport);
}

namespace {

// Zooms by the factor about the logical point; the window keeps the world point at the device's
// top-left corner and takes its new size.
void Zoom(Viewport* viewport, int32_t x, int32_t y, double factor) {
    // The given point moves to the middle of the device rectangle. With a rectangle from 0 to 800,
    // scale 1, origin 0, x = 600 and factor 1.5, the origin becomes (900 - 400) / 1.5 = 333.3, and
    // the point then maps to (600 - 333.3) * 1.5 = 400.
    if (!viewport || viewport->scaleX == 0.0 || viewport->scaleY == 0.0) {
        return;
    }
    const KddbRect& r = viewport->rect;
    int32_t cx = (r.left + r.right) / 2;
    int32_t cy = (r.top + r.bottom) / 2;
    // The scales change first because the origin shift below is measured at the new scale.
    viewport->scaleX *= factor;
    viewport->scaleY *= factor;
    viewport->originX += (factor * x - cx) / viewport->scaleX;
    viewport->originY += (factor * y - cy) / viewport->scaleY;
    Extents* window = viewport->worldWindow;
    if (!window) {
        return;
    }
    // The visible span shrinks as the scale grows, so it is divided by the factor.
    double width = (static_cast<double>(window->x2) - window->x1) / factor;
    double height = (static_cast<double>(window->y2) - window->y1) / factor;
    double left = viewport->originX + r.left / viewport->scaleX;
    double top = viewport->originY + r.top / viewport->scaleY;
    window->x1 = kddb::ToBound(left);
    window->x2 = kddb::ToBound(left + width);
    window->y2 = kddb::ToBound(top);
    window->y1 = kddb::ToBound(top - height);
}

} // namespace

KDDB_API void ViewportZoomIn(Viewport* viewport, int32_t x, int32_t y) {
    Zoom(viewport, x, y, 1.5);
}

KDDB_API void ViewportZoomOut(Viewport* viewport, int32_t x, int32_t y) {
    // The reciprocal of the zoom-in factor, so one step in and one step out return to the same
    // scale apart from rounding.
    Zoom(viewport, x, y, 2.0 / 3.0);
}

// Folds a matrix into the mapping, so that untransformed points land where the matrix and the old
// mapping would have put them. The old coefficients are handed out first, even when the result is
// 0, for ViewportResetCoeffs to restore.
KDDB_API int32_t ViewportTransform(Viewport* viewport, const Matrix* matrix, double* originX, double* scaleX,
                                   double* originY, double* scaleY) {
    if (!viewport) {
        return 0;
    }
    if (originX) {
        *originX = viewport->originX;
    }
    if (scaleX) {
        *scaleX = viewport->scaleX;
    }
    if (originY) {
        *originY = viewport->originY;
    }
    if (scaleY) {
        *scaleY = viewport->scaleY;
    }
    // The images of (0, 0) and (1, 1) give the offset and the factor of each axis. This describes
    // scaling and shifting only; a rotation cannot be held by the two scales.
    double tx = 0, ty = 0, tz = 0;
    double ax = 1, ay = 1, az = 0;
    kddb::TransformPoint(matrix, tx, ty, tz);
    kddb::TransformPoint(matrix, ax, ay, az);
    double kx = ax - tx;
    double ky = ay - ty;
    // A matrix that flattens an axis has no mapping to fold into.
    if (std::fabs(kx) <= kTiny || std::fabs(ky) <= kTiny) {
        return 0;
    }
    // With tx = 10, kx = 2, origin 30 and scale 4, the new scale is 8 and the origin 10. The point
    // 15 then maps to (15 - 10) * 8 = 40, the same as (2 * 15 + 10 - 30) * 4.
    viewport->scaleX *= kx;
    viewport->originX = (viewport->originX - tx) / kx;
    viewport->scaleY *= ky;
    viewport->originY = (viewport->originY - ty) / ky;
    // The window goes through the inverse, so it describes the same visible area in untransformed
    // coordinates.
    if (Extents* window = viewport->worldWindow) {
        window->x1 = kddb::ToBound((window->x1 - tx) / kx);
        window->x2 = kddb::ToBound((window->x2 - tx) / kx);
        window->y1 = kddb::ToBound((window->y1 - ty) / ky);
        window->y2 = kddb::ToBound((window->y2 - ty) / ky);
        window->z1 = 0.0f;
        window->z2 = 0.0f;
    }
    return 1;
}

// Puts back the four values saved by ViewportTransform; the world window is not changed here.
KDDB_API void ViewportResetCoeffs(Viewport* viewport, double originX, double scaleX, double originY,
                                  double scaleY) {
    if (viewport) {
        viewport->originX = originX;
        viewport->scaleX = scaleX;
        viewport->originY = originY;
        viewport->scaleY = scaleY;
    }
}

KDDB_API int32_t ViewportGetLOGPIXELSX(Viewport* viewport) {
    return viewport ? viewport->logPixelsX : 0;
}

// Read by ViewportGetDeviceDistance when the device reports no resolution; a value below 1 makes
// it use the rectangle's width instead.
KDDB_API Viewport* ViewportSetLOGPIXELSX(Viewport* viewport, int32_t pixelsPerInch) {
    if (viewport) {
        viewport->logPixelsX = pixelsPerInch;
    }
    return viewport;
}

// The cursor already points past the returned viewport, so the caller may dispose of that one and
// carry on with DrawingViewportNext. A null cursor just asks for the first.
KDDB_API Viewport* DrawingViewportFirst(Drawing* drawing, Viewport** cursor) {
    Viewport* first = drawing ? drawing->firstViewport : nullptr;
    if (cursor) {
        *cursor = first ? first->next : nullptr;
    }
    return first;
}

// The cursor alone holds the position, so the drawing is not needed. At the end null is returned
// and the cursor stays null.
KDDB_API Viewport* DrawingViewportNext(Drawing*, Viewport** cursor) {
    if (!cursor) {
        return nullptr;
    }
    Viewport* viewport = *cursor;
    if (viewport) {
        *cursor = viewport->next;
    }
    return viewport;
}

// Hands back the viewport in every case, so the return value does not tell whether it was added.
KDDB_API Viewport* DrawingViewportAdd(Drawing* drawing, Viewport* viewport) {
    if (!drawing || !viewport) {
        return viewport;
    }
    // Already in this list: it keeps its place instead of moving to the end.
    if (viewport->listDrawing == drawing) {
        return viewport;
    }
    // A viewport is in one list at a time.
    Unlink(viewport);
    Viewport** link = &drawing->firstViewport;
    // New viewports go to the end, so the first one added stays the one DrawingViewportFirst
    // finds.
    while (*link) {
        link = &(*link)->next;
    }
    *link = viewport;
    viewport->next = nullptr;
    // Set without the mark that ViewportSetDrawing leaves, so a viewport that never had it saves
    // its view in this drawing.
    viewport->drawing = drawing;
    viewport->listDrawing = drawing;
    return viewport;
}
