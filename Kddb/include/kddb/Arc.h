// Arcs: circles, circular arcs, ellipses and elliptical arcs (graphics of kind GK_ARC). Their shape
// is held in four control vertices (centre, start, end, second axis); the cached description of
// the ellipse lives in the graphic's data block and is refreshed lazily from the vertices.
#pragma once

#include "kddb/KddbRecords.h"

// The cached description of an arc, the data block of every arc graphic. Packed: 41 bytes.
struct __attribute__((packed)) ArcData {
    double major;    // semi-axis along (cos rotation, sin rotation); not necessarily the longer one
    double minor;    // semi-axis along (-sin rotation, cos rotation)
    double start;    // parametric angle of the start vertex, in (-pi, pi]
    double end;      // parametric angle of the end vertex, in (-pi, pi]
    double rotation; // direction of the major semi-axis, in [0, pi/2)
    uint8_t flipped; // 1 when the second axis does not turn counter-clockwise from the first
};

// An arc described in one record, optionally under a matrix (ArcGetCRRSERotF).
struct ArcParams {
    double centerX, centerY;
    double startX, startY;
    double endX, endY;
    double major;
    double minor;
    double startAngle; // parametric angles; the arc runs counter-clockwise from start to end
    double endAngle;
    double rotation;
    int32_t flipped;  // always 0 on return: a flipped arc comes back reversed
    int32_t complete; // start and end point coincide within 1e-7 in x and y
};

// Refreshes the cached data when a control vertex changed: 1 when the data is current, 0 when a
// refresh is due and the arc lacks its four control vertices or is not an arc.
KDDB_API int32_t ArcUpdate(Graphic* arc);
// The arc's own centre vertex (owned by the graphic); null when it has none or is not an arc.
KDDB_API Vertex* ArcGetCenter(Graphic* arc);
// The cached values; HUGE_VAL when the graphic is not an arc or cannot be refreshed.
KDDB_API double ArcGetMajor(Graphic* arc);
KDDB_API double ArcGetMinor(Graphic* arc);
KDDB_API double ArcGetRotation(Graphic* arc);
KDDB_API double ArcGetStart(Graphic* arc);
KDDB_API double ArcGetEnd(Graphic* arc);
// 1 when the semi-axes agree within a relative 1e-4.
KDDB_API int32_t ArcIsCircular(Graphic* arc);
// 1 when start and end angle agree within 1e-7, or differ by 2 pi within 1e-7.
KDDB_API int32_t ArcIsComplete(Graphic* arc);
// The flipped flag; 0 when the graphic is not an arc or cannot be refreshed.
KDDB_API int32_t ArcIsFlipped(Graphic* arc);

// Setters: place the four control vertices (adding them when missing) and refresh the data.
// 0 without change for a radius of magnitude 1e-7 or less, or a radius, angle or rotation that
// is not a finite number. Angles are in radians.
KDDB_API int32_t ArcSetXYR(Graphic* arc, double x, double y, double z, double radius);
KDDB_API int32_t ArcSetXYRSE(Graphic* arc, double x, double y, double z, double radius, double start,
                             double end);
// Start and end are polar angles of the axis-aligned (respectively unrotated) ellipse.
KDDB_API int32_t ArcSetXYRRSE(Graphic* arc, double x, double y, double z, double xRadius, double yRadius,
                              double start, double end);
KDDB_API int32_t ArcSetXYRRSERot(Graphic* arc, double x, double y, double z, double xRadius, double yRadius,
                                 double start, double end, double rotation);

// The arc as it lies under a matrix (null = untransformed). The vertex getters copy the control
// vertex into out and transform it; 1, or 0 without change when the arc lacks the vertex.
KDDB_API int32_t ArcGetXCenterVertex(Graphic* arc, const Matrix* matrix, Vertex* out);
KDDB_API int32_t ArcGetXStartVertex(Graphic* arc, const Matrix* matrix, Vertex* out);
KDDB_API int32_t ArcGetXEndVertex(Graphic* arc, const Matrix* matrix, Vertex* out);
// Measures of the transformed ellipse; with a null matrix the cached values above.
KDDB_API int32_t ArcGetXFlipped(Graphic* arc, const Matrix* matrix);
KDDB_API double ArcGetXRotation(Graphic* arc, const Matrix* matrix);
KDDB_API double ArcGetXMajor(Graphic* arc, const Matrix* matrix);
KDDB_API double ArcGetXMinor(Graphic* arc, const Matrix* matrix);
KDDB_API double ArcGetXStartAngle(Graphic* arc, const Matrix* matrix);
KDDB_API double ArcGetXEndAngle(Graphic* arc, const Matrix* matrix);
// Fills the record with the arc under the matrix; a flipped arc is returned reversed. 1, or 0.
KDDB_API int32_t ArcGetCRRSERotF(Graphic* arc, const Matrix* matrix, ArcParams* out);

// Carries the arc's link vertices (those after the four control vertices) onto its current
// shape: each moves to the ellipse point in its direction from the centre, or is removed.
KDDB_API void ArcUpdateLinkVertices(Graphic* arc);
