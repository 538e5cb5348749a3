// Drawing graphics on a viewport: one graphic with its children in a draw mode, or a whole drawing
// (or the part of it inside an invalid rectangle) in layer order with progress reporting.
//
// Draw modes (the modes 1 to 6 are named in kddb/PenSetup.h): 0 by the graphic's state (selected
// graphics as 2, graphics selected through a link as 6, all others as 1), 1 normal, 2 selected,
// 3 invalidate the graphic's area in the viewport's window without drawing, 4 and 5 XOR previews
// (drawing twice restores the picture), 6 highlighted; DRAW_MODE_MONOCHROME added to any mode draws
// as on a monochrome device.
#pragma once

#include "kddb/PenSetup.h"
#include "kddb/Viewport.h"

enum : int32_t {
    DRAW_MODE_BY_STATE = 0,
    DRAW_MODE_MONOCHROME = 0x100,
};

// Flags of DrawingRedraw.
enum : uint32_t {
    REDRAW_UNSELECTED = 0x1, // draw the graphics that are not selected (the selected ones always follow)
    REDRAW_SELECTION_ONLY = 0x4,
};

// Draws the graphic (under the matrix, or none) when its flags hold every bit of the filter (GF_NORMAL
// is added to a filter without GF_DELETED; 0xFFFFFFFF passes all). The viewport must be bound and
// have its world window; the device context is attached and detached here.
KDDB_API void GraphicDrawEx2(Graphic* graphic, const Matrix* matrix, Viewport* viewport, int32_t mode,
                             uint32_t filter);
// Redraws the drawing, or only what meets the invalid rectangle (logical units) when one is given.
KDDB_API void DrawingRedraw(Drawing* drawing, Viewport* viewport, const KddbRect* invalid, uint32_t flags);

// How mode 3 invalidates a rectangle (logical units) of a viewport's window; the editor installs it.
// Without it nothing is invalidated.
typedef void (*ViewportInvalidateProc)(void* window, const KddbRect* rect, int32_t erase);
KDDB_API void ViewportSetInvalidateProc(ViewportInvalidateProc proc);
