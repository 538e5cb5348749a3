// Pen setup: working out a graphic's effective colour, layer, line style, dash pattern and pen width
// before it is drawn, and giving the device the matching pen and raster operation.
//
// Colour codes: -1 from the style tree, -3 the colour of the graphic's layer, -2 and -4 the colour
// the parent that draws the graphic resolved; any other value is a colour 0x00BBGGRR (top byte 0x01:
// a palette index). Line-style codes: -1 from the style tree, -2 the layer's, -3 and 0 the parent's,
// -4 every other pixel, -5 three pixels on and one off; positive values are line-style ids.
#pragma once

#include "kddb/KddbTypes.h"

// Draw modes.
enum : int32_t {
    DRAW_MODE_NORMAL = 1,
    DRAW_MODE_SELECTED = 2,
    DRAW_MODE_ERASE = 3, // nothing is drawn; the area is invalidated
    DRAW_MODE_XOR = 4,
    DRAW_MODE_XOR_SELECTED = 5,
    DRAW_MODE_HIGHLIGHT = 6,
};

// Sets the viewport's pen up for one graphic drawn outside a draw operation: 1 when the pen is
// ready, 0 when nothing is to be drawn (viewport not attached, null graphic, data kinds, mode 3).
// Mode 0 keeps the raster operation and draws in colour 0.
KDDB_API int32_t ViewportSetupDC(Viewport* viewport, Graphic* graphic, int32_t mode);

namespace kddb {

// The part of a draw operation that the pen setup reads.
struct PenSetupOptions {
    uint16_t detail = 0;    // the regen detail word; bit 2: quick line styles
    int32_t monochrome = 0; // draw as on a monochrome device: all but white becomes black
    // What the draw operation looked up once for its drawing, used for the graphics of that drawing:
    // the drawing (null: every graphic looks its drawing's values up itself), its layer table (null
    // when it has none) and the id of its layer "0".
    Drawing* drawing = nullptr;
    Table* layers = nullptr;
    TableEntryID layerZero = 0;
};

// Sets the pen up for a graphic drawn by a draw operation; the viewport's current colour, layer and
// line style are the parent's on entry and the graphic's on return. 1 when the graphic is to be
// drawn, 0 in mode 3 or without device context.
int32_t DrawContextSetupGraphic(const PenSetupOptions& options, Viewport* viewport, Graphic* graphic,
                                int32_t mode);

// Makes and selects the viewport's pen and raster operation unless the process-wide cache shows
// them selected already.
void ViewportSelectPen(Viewport* viewport, int32_t monochrome);

} // namespace kddb
