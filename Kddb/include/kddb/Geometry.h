// Containment, clipping and small numeric routines. Only x and y take part.
// A closed polyline is a kind-11 graphic with its closed flag set whose last vertex repeats its
// first; a text box is the six vertices of a text graphic (0 anchor, 1 to 5 the outline, 5 = 1).
#pragma once

#include "kddb/KddbRecords.h"

// 1 when the point lies strictly inside the triangle (a point on an edge is outside).
KDDB_API int32_t VertexInTriangle(const Vertex* point, const Vertex* a, const Vertex* b, const Vertex* c);
// 1 when the point lies inside the closed polyline by the even-odd rule (a point on the outline is
// outside); 0 for a graphic that is not a closed kind-11 polyline of at least four vertices.
KDDB_API int32_t VertexInPolyline(const Vertex* point, Graphic* polyline);
// 1 when the graphic lies inside the closed polyline: wholly (whole set) or in part.
KDDB_API int32_t GraphicInPolyline(Graphic* graphic, Graphic* polyline, int32_t whole);
// 0 when the graphic under the matrix lies inside the box (mode 1) or touches it (other modes),
// else a nonzero code.
KDDB_API uint16_t GraphicInExtentsEx(Graphic* graphic, const Matrix* matrix, Extents* box, int32_t mode);

// 1 when the segment passes through the text's box; tmin and tmax bound the line's part inside.
KDDB_API int32_t SegmentClipToText(const Vertex* p1, const Vertex* p2, Graphic* text, double* tmin,
                                   double* tmax);
// The number of crossings of the circular arc with the text box's sides; amin and amax the least
// and greatest crossing angle.
KDDB_API int32_t ArcClipToText(const Vertex* centre, double radius, double start, double end, Graphic* text,
                               double* amin, double* amax);
// Cuts pen-up gaps into the line work of the graphic tree where it passes through the text's box.
KDDB_API void GraphicClipToText(Graphic* graphic, Graphic* text);
// Cuts the graphic's segments where they pass through the cutting outline; the number of changes.
KDDB_API int32_t GraphicClipToGraphic(Graphic* graphic, Graphic* cutter);

// The foot of the perpendicular from the point on the line A-B: t along A-B (not clamped; 1 when
// A = B) and, when given, foot = A + t (B - A) with A's z.
KDDB_API void Perpendicular(const Vertex* point, const Vertex* a, const Vertex* b, double* t, Vertex* foot);

// A function of one variable for the quadrature: called with the context and the abscissa.
typedef double (*KddbIntegrand)(void* context, const double* x);
// The six-point Gauss-Legendre rule over [a, b].
KDDB_API double Integral6(KddbIntegrand function, void* context, const double* a, const double* b);
// Reduces the angle in place into [0, 2 pi] (2 pi stays 2 pi) and returns it; an angle that is not
// a finite number becomes 0.
KDDB_API double NumericPositiveAngle(double* angle);
// 6-byte reals.
KDDB_API void Numeric6to8(const unsigned char* real6, double* value);
// 1, or 0 with the output untouched when the value does not fit.
KDDB_API int32_t Numeric8to6(const double* value, unsigned char* real6);
