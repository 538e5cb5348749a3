// Vertices: the engine's points (three doubles and a 16-bit flag word), free or in a graphic's ring.
#pragma once

#include "kddb/KddbRecords.h"

// A new free vertex with the default flags (VF_DEFAULT); null and last-result 1 when memory runs out.
KDDB_API Vertex* VertexNewEx(double x, double y, double z);
// A new free vertex at the source's position ((0, 0, 0) for null) with the default flags.
KDDB_API Vertex* VertexNewFromEx(const Vertex* source);
// Takes a ring vertex out of its graphic first; frees the vertex and clears the handle.
KDDB_API void VertexDispose(Vertex** vertex);

// Moves the vertex; a real change marks its graphic and the graphic's ancestors for new extents.
KDDB_API void VertexSet(Vertex* vertex, double x, double y, double z);
// VertexSet to origin + (dx, dy, dz), or to (dx, dy, dz) when the origin is null.
KDDB_API void VertexSetFrom(Vertex* vertex, const Vertex* origin, double dx, double dy, double dz);

// 1 when x, y and z are each equal within the engine's tolerance, else 0.
KDDB_API int32_t VertexEqual(const Vertex* a, const Vertex* b);
// Outcode against the box widened by the margin: 0x1 left, 0x2 right, 0x8 below, 0x4 above, 0 inside.
KDDB_API uint16_t VertexInExtents(const Vertex* vertex, const Extents* box, double margin);
// 1 when the vertex lies inside the box widened by the margin, else 0.
KDDB_API int32_t VertexInExtentsAtAll(const Vertex* vertex, const Extents* box, double margin);

// Flag word operations; each returns the vertex it changed.
KDDB_API Vertex* VertexCopyFlags(Vertex* target, const Vertex* source);
KDDB_API Vertex* prVertexSetFlags(Vertex* vertex, uint16_t flags);
KDDB_API Vertex* prVertexSetSomeFlags(Vertex* vertex, uint16_t bits, uint16_t mask);

// Moves the vertex by the matrix (no change for null); returns the vertex.
KDDB_API Vertex* VertexTransform(Vertex* vertex, const Matrix* matrix);
// A new free vertex at the transformed position with the source's flags.
KDDB_API Vertex* VertexCopy(const Vertex* vertex, const Matrix* matrix);
