// Polylines and styled lines: a graphic's vertex ring drawn on a viewport whose pen is set up, either
// handed to the device in batches or clipped against the world window (widened by half the pen width)
// with the dash pattern laid along the segments, its phase carried from segment to segment or
// centred on each segment for aligned line styles.
#pragma once

#include "kddb/KddbTypes.h"

#include <cstdint>

namespace platform {
class DeviceContext;
}

namespace kddb {

// The pixel dot styles (-4, -5) draw unlimited lines pixel by pixel with this pattern.
struct PixelPattern {
    uint16_t counter = 0;
    uint32_t bits = 0;   // bit n set: pixel n of the period is drawn
    uint16_t period = 0; // 0: no pixel pattern
    platform::DeviceContext* dc = nullptr;
    uint32_t colorValue = 0;
};
PixelPattern& ViewportPixelPattern();

// Draws the graphic's vertex ring (the first `limit` vertices, all for 0) through the matrix (or
// none), a closed graphic with a brush filled first. `clip` is nonzero when the graphic is not wholly
// inside the world window. Answers 0 when a hatch-pattern entity was filled solid because its
// pattern would be too dense (its pattern lines are then not to be drawn), else 1.
int32_t GraphicDrawPolyline(Viewport* viewport, Graphic* graphic, const Matrix* matrix, int32_t clip,
                            uint32_t limit);
// Moves the styled current point (world coordinates); restarts the dash pattern.
void ViewportStyledMoveTo(Viewport* viewport, const Vertex* vertex, uint32_t graphicFlags);
// A styled, clipped line from the current point to the vertex.
void ViewportStyledLineTo(Viewport* viewport, const Vertex* vertex, uint32_t graphicFlags);
// A dot of the pen's width at the logical point.
void ViewportDrawPointMarker(Viewport* viewport, int32_t x, int32_t y);

} // namespace kddb
