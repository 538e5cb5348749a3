// Intersections of segments, circular arcs and the ellipses of arc graphics, in x and y.
// A segment P to Q is P + t (Q - P); a circular arc is a centre, a radius and a span
// [start, end] of polar angles (end >= start).
#pragma once

#include "kddb/KddbRecords.h"

// 1 when the segments meet with 1e-14 <= t, u <= 1 + 1e-14 (a meeting at either start does not
// count); t and u are written unless the segments are (near) parallel.
KDDB_API int32_t SegmentsIntersection(const Vertex* p1, const Vertex* p2, const Vertex* q1, const Vertex* q2,
                                      double* t, double* u);
// Points of the segment on the arc (0, 1 or 2); t1 (and t2) their segment parameters. A tangent
// counts as no intersection.
KDDB_API int32_t SegmentArcIntersection(const Vertex* p1, const Vertex* p2, const Vertex* centre,
                                        double radius, double start, double end, double* t1, double* t2);
// As SegmentArcIntersection; a1 (and a2) the points' angles, raised into [start, start + 2 pi).
KDDB_API int32_t ArcSegmentIntersection(const Vertex* centre, double radius, double start, double end,
                                        const Vertex* p1, const Vertex* p2, double* a1, double* a2);
// The infinite line through (x1, y1) and (x2, y2) with the arc's full ellipse; each point is two
// doubles. 0 none, 1 one (tangent, point 1), 3 two.
KDDB_API int32_t lineXell(const double* x1, const double* y1, const double* x2, const double* y2,
                          Graphic* arc, double* point1, double* point2);
// As lineXell; the mask keeps bit 1 (point 1) and bit 2 (point 2) for points on the arc's span.
KDDB_API int32_t lineXarc(const double* x1, const double* y1, const double* x2, const double* y2,
                          Graphic* arc, double* point1, double* point2);
