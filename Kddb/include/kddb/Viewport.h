// Viewports: one drawing shown on one device context. A viewport holds the world window (the part of
// the drawing shown, in drawing units), the device rectangle it maps to (logical units), the
// world-to-logical coefficients
//     logical x = (world x - origin x) * scale x,   logical y = (world y - origin y) * scale y
// (scale y is negative on devices whose y axis points down), the binding to a window or a device
// context, and the state the draw pipeline keeps while it draws.
#pragma once

#include "kddb/KddbTypes.h"

namespace platform {
class DeviceContext;
}

// A point and a rectangle in logical units, laid out as the system's POINT and RECT.
struct KddbPoint {
    int32_t x;
    int32_t y;
};
struct KddbRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Flags of ViewportSetExtentsEx.
enum : uint16_t {
    VIEWPORT_FIT_ASPECT = 0x1,   // widen the shorter side of the window to the device's aspect
    VIEWPORT_EQUAL_SCALES = 0x2, // both axes take the smaller scale
    VIEWPORT_MARGIN = 0x4,       // widen the box by 1 % on every side first
};

// How a viewport bound to a window obtains the window's device context at its first attach, gives it
// back at its last detach, and tells whether a window still exists. The editor installs these; without
// them a window has no device context and no window counts as existing.
struct ViewportWindowServices {
    platform::DeviceContext* (*getDC)(void* window);
    void (*releaseDC)(void* window, platform::DeviceContext* dc);
    int32_t (*isWindow)(void* window);
};
// Installs the services (copied); null removes them.
KDDB_API void ViewportSetWindowServices(const ViewportWindowServices* services);

// Creation: an empty world window, map mode 1, no drawing, not attached. Null when memory runs out.
KDDB_API Viewport* ViewportNewEx(void);
// Unlinks the viewport from its drawing's list, detaches a window-bound viewport completely, frees it
// and clears the handle.
KDDB_API void ViewportDispose(Viewport** viewport);
// Binds to a window (its device context is obtained at attach) or to a given device context (dcGiven
// 1: never obtained nor released by the viewport).
KDDB_API void ViewportSetGDIStuff(Viewport* viewport, void* window, platform::DeviceContext* dc,
                                  int32_t mapMode, int32_t dcGiven);
KDDB_API platform::DeviceContext* ViewportGetDC(Viewport* viewport);
KDDB_API void* ViewportGetWindow(Viewport* viewport);
KDDB_API int32_t ViewportGetMapMode(Viewport* viewport);
KDDB_API int32_t ViewportGetAttachCount(Viewport* viewport);
// 1 when the device is not a metafile and has a palette of at least 256 entries.
KDDB_API int32_t IsPaletteSupported(platform::DeviceContext* dc);
// Attach and detach nest; only the outermost pair prepares and restores the device context.
KDDB_API int32_t ViewportAttachDC(Viewport* viewport);
KDDB_API int32_t ViewportDetachDC(Viewport* viewport);
// A new viewport with the same rectangle, world window (set with flags 0), binding and map mode.
KDDB_API Viewport* ViewportCopy(Viewport* viewport);

KDDB_API Drawing* ViewportGetDrawing(Viewport* viewport);
KDDB_API Viewport* ViewportSetDrawing(Viewport* viewport, Drawing* drawing);
// A matrix the viewport only keeps for its users.
KDDB_API Matrix* ViewportGetMatrix(Viewport* viewport);
KDDB_API Viewport* ViewportSetMatrix(Viewport* viewport, Matrix* matrix);
KDDB_API TableEntryID ViewportGetLineStyle(Viewport* viewport);
// The id of the line style "CONTINUOUS" in the attached drawing (0 when none).
KDDB_API TableEntryID ViewportGetCID(Viewport* viewport);
// The colour that graphics coloured by block take; -2 when none is set.
KDDB_API int32_t ViewportGetColor(Viewport* viewport);
KDDB_API int32_t ViewportGetIsStyled(Viewport* viewport);
// 1 once the drawing was set with ViewportSetDrawing (0 for a viewport only in the drawing's list).
KDDB_API int32_t ViewportGetIsSet(Viewport* viewport);
// Makes the line style current and loads its dash pattern; returns the previous current style.
KDDB_API TableEntryID ViewportSetLineStyle(Viewport* viewport, TableEntryID lineStyle, int32_t force);

KDDB_API void ViewportGetRect(Viewport* viewport, KddbRect* rect);
// A zero width or height becomes 1; the world window keeps its top-left corner and its scale.
KDDB_API void ViewportSetRect(Viewport* viewport, const KddbRect* rect);
// The world window itself.
KDDB_API Extents* ViewportGetExtents(Viewport* viewport);
// Maps the box onto the device rectangle; 1 accepted, 0 refused (empty rectangle, scale out of range).
KDDB_API int32_t ViewportSetExtentsEx(Viewport* viewport, double x1, double y1, double z1, double x2,
                                      double y2, double z2, uint16_t flags);
KDDB_API int32_t ViewportSetExtents(Viewport* viewport, const Extents* box, uint16_t flags);
// Narrows the world window to the box: 0 unchanged, 2 narrowed, 3 narrowed to nothing.
KDDB_API int32_t ViewportClipExtents(Viewport* viewport, const Extents* box);

// World to logical and back (z becomes 0); source and target may be the same vertex.
KDDB_API void ViewportEVtoWV(Viewport* viewport, const Vertex* source, Vertex* target);
KDDB_API void ViewportWVtoEV(Viewport* viewport, const Vertex* source, Vertex* target);
// Device to logical and back through the device context's own mapping.
KDDB_API int32_t ViewportDPtoLP(Viewport* viewport, KddbPoint* points, int32_t count);
KDDB_API int32_t ViewportLPtoDP(Viewport* viewport, KddbPoint* points, int32_t count);
// Lengths between drawing units and logical units along an axis ('X' or 'x', else y).
KDDB_API double ViewportDistanceEtoW(Viewport* viewport, double distance, char axis);
KDDB_API double ViewportDistanceWtoE(Viewport* viewport, double length, char axis);
// A length of the scale system in drawing units: for system 2 (inches on the output device) through
// the device's resolution; other systems are drawing units already.
KDDB_API double ViewportGetScaleSystemDistance(Viewport* viewport, double distance, uint8_t scaleSystem);

// The box in logical units, clamped to the clip rectangle (or to +-32000); 1 when nothing was clamped.
KDDB_API int32_t ViewportExtentsToLP(Viewport* viewport, const Extents* box, KddbRect* out,
                                     const KddbRect* clip);
// The graphic's box under the matrix in logical units; 0 also when the graphic has no box.
KDDB_API int32_t ViewportGraphicToLP(Viewport* viewport, Graphic* graphic, const Matrix* matrix,
                                     KddbRect* out);
// Fills the box in grey on the device.
KDDB_API void ViewportDrawGrayRect(Viewport* viewport, const Extents* box);
// Zoom by 1.5 about the logical point, which moves to the centre of the device rectangle.
KDDB_API void ViewportZoomIn(Viewport* viewport, int32_t x, int32_t y);
KDDB_API void ViewportZoomOut(Viewport* viewport, int32_t x, int32_t y);
// Folds the translation and axis scaling of the matrix into the mapping, after copying the four
// coefficients out; 0 (nothing folded) for a matrix that flattens an axis.
KDDB_API int32_t ViewportTransform(Viewport* viewport, const Matrix* matrix, double* originX, double* scaleX,
                                   double* originY, double* scaleY);
KDDB_API void ViewportResetCoeffs(Viewport* viewport, double originX, double scaleX, double originY,
                                  double scaleY);
// Pixels per inch used for device distances when the device reports none.
KDDB_API int32_t ViewportGetLOGPIXELSX(Viewport* viewport);
KDDB_API Viewport* ViewportSetLOGPIXELSX(Viewport* viewport, int32_t pixelsPerInch);

// A drawing's viewport list.
// The first viewport (null when none); the cursor, when given, gets the one after it.
KDDB_API Viewport* DrawingViewportFirst(Drawing* drawing, Viewport** cursor);
// The viewport at the cursor (null at the end or without cursor); the cursor moves on.
KDDB_API Viewport* DrawingViewportNext(Drawing* drawing, Viewport** cursor);
// Appends the viewport unless it is in the list already and makes the drawing its drawing.
KDDB_API Viewport* DrawingViewportAdd(Drawing* drawing, Viewport* viewport);
