// Arc drawing: the segment counts and the clipping of large arcs to the world window.
#pragma once

#include "kddb/Arc.h"
#include "kddb/KddbRecords.h"

#include <cstdint>

namespace kddb {

// The segments of a full ellipse whose semi-axes sum to `size` logical units: 2.22 sqrt(size) + 21
// with the two low bits cleared (a multiple of 4, at least 20).
int64_t ArcFullSegmentCount(double size);

// Writes the visible pieces of the arc into the scratch graphic (jumps between pieces have the
// pen-down flag cleared) and sets the vertex count; 1, or 0 when nothing is visible or the window
// is degenerate.
int32_t ArcClipToWindow(const ArcParams& params, int64_t fullCount, Viewport* viewport, int32_t* count);

} // namespace kddb
