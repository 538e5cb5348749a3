// Graphics: the engine's entity records, their trees of children and their rings of vertices.
#pragma once

#include "kddb/KddbTypes.h"

// Creation and disposal
// A new graphic of the kind with styles from the source (or the defaults); with makeVertices, arcs
// get 4 and texts 6 vertices at the origin. Null and last-result 1 when memory runs out.
KDDB_API Graphic* GraphicNewEx(uint8_t kind, Graphic* styleSource, int32_t makeVertices);
// Takes the graphic out of its parent, disposes its children and vertices and frees it.
KDDB_API void GraphicDispose(Graphic** graphic);
// Frees a whole tree at once, without unlinking or bookkeeping; clears the handle.
KDDB_API void GraphicDumpAll(Graphic** graphic);

// Tree building
// Appends the graphic after the parent's last child; returns the graphic (null when refused).
KDDB_API Graphic* GraphicAdd(Graphic* parent, Graphic* graphic);
// Inserts the graphic after the given child of the parent (at the front for null); returns it, or
// null when the graphic already has a parent graphic or would become its own ancestor.
KDDB_API Graphic* GraphicInsert(Graphic* parent, Graphic* after, Graphic* graphic);
// Takes the graphic out of the parent's children; it stays allocated.
KDDB_API void GraphicDelete(Graphic* parent, Graphic* graphic);
// Attaches a parentless tree to a drawing without putting it in (null detaches it).
KDDB_API void GraphicAttach(Graphic* graphic, Drawing* drawing);
// Gives the graphic and its live descendants the drawing's next graphic IDs; returns null.
KDDB_API Graphic* GraphicSetTreeIDs(Graphic* graphic, Drawing* drawing);

// Child iteration. The filter passes a child whose flags hold all its bits; GF_NORMAL is added
// unless the filter has GF_DELETED; 0xFFFFFFFF passes every child.
KDDB_API Graphic* GraphicFirst(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);
KDDB_API Graphic* GraphicNext(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);

// State
KDDB_API int32_t GraphicGetSelected(const Graphic* graphic);
KDDB_API Graphic* GraphicSetDirty(Graphic* graphic, int32_t dirty);
KDDB_API void GraphicSetExtentsDirty(Graphic* graphic, int32_t dirty);
KDDB_API int32_t GraphicIsFlexiExtents(const Graphic* graphic);
KDDB_API Drawing* GraphicGetDrawing(const Graphic* graphic);

// Extents: the graphic itself as a box, brought up to date.
KDDB_API Extents* GraphicGetExtentsSel(Graphic* graphic, int32_t linkPointsOnly);

// Vertex ring
// Appends a copy of the vertex (coordinates and flags); returns the copy, or null.
KDDB_API Vertex* GraphicVertexAdd(Graphic* graphic, const Vertex* vertex);
// Inserts a copy after the given ring vertex, or at the front for null; returns the copy.
KDDB_API Vertex* GraphicVertexInsert(Graphic* graphic, Vertex* after, const Vertex* vertex);
// Takes the vertex out of the ring without freeing it.
KDDB_API void GraphicVertexDelete(Graphic* graphic, Vertex* vertex);
