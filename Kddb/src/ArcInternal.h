// Engine-internal geometry shared by the arc, intersection, containment and clipping families.
#pragma once

#include "Records.h"
#include "kddb/Arc.h"

#include <numbers>

namespace kddb {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Bits of a polygon test: some part inside, some part outside.
inline constexpr uint32_t kPolygonInside = 0x20;
inline constexpr uint32_t kPolygonOutside = 0x40;

// The vertex at the 0-based index of the graphic's ring, or null beyond its end.
Vertex* RingVertexAt(const Graphic* graphic, int index);
// The ring successor of the vertex, or null after the last one.
Vertex* RingNext(const Graphic* graphic, const Vertex* vertex);
// The number of vertices in the ring.
int RingCount(const Graphic* graphic);

// The size of an arc's data block; the graphic core allocates a zeroed block of it for every arc.
uint32_t ArcDataSize();
// The arc's data block, or null when the graphic is not an arc with one.
ArcData* ArcDataOf(const Graphic* graphic);

// The shape of an ellipse C + a cos(phi) + b sin(phi), with the end direction d, computed as the
// cached data is (snap = true: near-axis vectors snapped) or as under a matrix (snap = false).
struct ArcShape {
    double major, minor, start, end, rotation;
    bool flipped;
};
ArcShape ArcShapeFromVectors(double ax, double ay, double bx, double by, double dx, double dy, bool snap);

// The exact box of the elliptical arc from its control vertices (whatever the state of the
// cached data); false when the graphic is not an arc with four control vertices.
bool ArcComputeBox(const Graphic* arc, Extents* out);
// Refreshes the arc's own box when it is dirty: 1 done or clean, 0 failure.
int32_t ArcUpdateExtents(Graphic* arc);

// The second-axis vertex under the matrix (see ArcGetXStartVertex).
int32_t ArcGetXAxisVertex(Graphic* arc, const Matrix* matrix, Vertex* out);
// 1 when the point lies on the arc (untransformed), its span widened by 1e-10 for an open arc.
int32_t VertexOnArc(Graphic* arc, const Vertex* point);
// Appends to the arc a link vertex for each link point of the associate that lies on the arc or
// at its centre and is not yet one of its link vertices; the number appended (0 for a generated
// arc). The link record itself is made by the caller.
int32_t ArcAddLinkVertices(Graphic* arc, Graphic* associate);

// The real roots of a x^2 + b x + c = 0: 0, 1 (a double root) or 2.
int32_t SolveQuadratic(double a, double b, double c, double* x1, double* x2);
// The angle raised by whole turns until it is not below the bound (unchanged when not below).
double RaiseAngleTo(double angle, double bound);

// Point tests under a matrix (null = untransformed).
int32_t VertexInPolylineX(const Vertex* point, const Matrix* matrix, Graphic* polyline);
int32_t VertexInTextBox(const Vertex* point, const Matrix* matrix, Graphic* text);
// Where the graphic tree under the matrix lies against the closed polyline: polygon test bits.
uint32_t GraphicPolygonTest(Graphic* graphic, Graphic* polygon, const Matrix* matrix, int32_t whole,
                            const Extents* polygonBox);

} // namespace kddb
