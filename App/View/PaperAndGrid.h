// Where the drawing view meets the page layout and the grid. The paper is the drawing's limits
// ($LIMMIN to $LIMMAX, which the page layout keeps) or, without limits, its paper size at its scale
// from the origin; over the drawing come the page outline and the grid of the document.
#pragma once

#include "kddb/KddbTypes.h"
#include "kddb/Viewport.h"

class CKD25Doc;

namespace platform {
class DeviceContext;
}

// The paper of the drawing in world units; false when it has none.
bool GetPaperExtents(Drawing* drawing, double* x1, double* y1, double* x2, double* y2);
// The document's grid and page outline in the viewport, the grid clipped to the rectangle.
void DrawPageLayoutAndGrid(CKD25Doc* document, Viewport* viewport, platform::DeviceContext& dc, const KddbRect& clip);
