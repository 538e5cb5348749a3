// What the dimension tools measure: picks of the graphic nearest to a click within the aperture (a
// segment or arc, an arc, circle or ellipse, a linear dimension) and the extent searches that find on
// an entity the two points farthest apart across a direction. Temporary graphics they answer belong
// to the caller (GraphicDispose). Refusals beep once (except DimPickArc) and answer null; a failed
// allocation sets the engine result to out of memory.
#pragma once

#include "kddb/KddbRecords.h"

// A temporary kind-11 graphic holding a copy of the nearest segment (two vertices) or arc (it then
// has kind 2); *picked is the drawing's graphic that was hit.
Graphic* DimPickSegment(Drawing* drawing, Viewport* viewport, const Vertex* point, Graphic** picked);
// A copy of the nearest arc, circle or ellipse; a copy taken from a generated child of a custom
// entity that is the same circle carries the entity's id.
Graphic* DimPickArc(Drawing* drawing, Viewport* viewport, const Vertex* point);
// The drawing's linear dimension nearest to the point within the aperture.
Graphic* DimPickLinearDimension(Drawing* drawing, Viewport* viewport, const Vertex* point);
// A temporary kind-11 graphic of the two extension-line origins found on the picked entity for the
// direction angle; mode 0 along the angle, 1 aligned with the entity.
Graphic* DimPickEntityExtent(Drawing* drawing, Viewport* viewport, const Vertex* point, Graphic** picked,
                             double angle, int mode);
// The extremes across the angle over the graphic's tree, accumulated into low and high; whether a
// candidate was seen.
int DimEntityExtentAlong(Graphic* graphic, double angle, Vertex* low, Vertex* high, int mode);
// The same with the direction chosen by the side of the reference point (mode 0) or aligned with the
// entity by iteration (mode 1).
int DimEntityExtentNear(Graphic* graphic, const Vertex* reference, double angle, Vertex* low, Vertex* high,
                        int mode);
