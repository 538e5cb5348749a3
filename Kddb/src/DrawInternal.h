// The drawers that the draw pipeline hands graphics to, by kind.
#pragma once

#include "kddb/Arc.h"
#include "kddb/KddbRecords.h"

namespace kddb {

struct DrawContext; // the record of one draw operation

// Puts an arc on the viewport's device context: device primitives when exact, else segments.
void ArcDraw(DrawContext* context, Graphic* arc, const Matrix* matrix, Viewport* viewport);
// Fills the graphic's vertex ring (at most limit vertices) with its brush.
void GraphicFillPolygon(Viewport* viewport, Graphic* graphic, const Matrix* matrix, int32_t limit);
// Fills a complete arc drawn with the device's ellipse primitive.
void ArcFill(Viewport* viewport, Graphic* graphic, const ArcParams& params);

} // namespace kddb
