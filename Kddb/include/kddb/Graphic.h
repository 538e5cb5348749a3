// Graphics: the engine's entity records, their trees of children and their rings of vertices.
#pragma once

#include "kddb/KddbRecords.h"

// The entry points of a regen method (defined with the regen-method host).
struct GraphicVtbl;

// Called by GraphicForEach for each graphic visited; returning 0 stops the walk.
typedef int32_t (*GraphicForEachProc)(Graphic* graphic, void* user);

// The fields of the graphic that hosts and plug-ins read and write directly (null for null).
KDDB_API GraphicFields* GraphicGetFields(Graphic* graphic);

// Creation and disposal
// A new graphic of the kind with styles from the source (or the defaults); with makeVertices, arcs
// get 4 and texts 6 vertices at the origin, OLE objects their box vertices. Null and last-result 1
// when memory runs out.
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
// The graphic's parent graphic; null for a root (a drawing's root graphic, or a tree attached to a
// drawing with GraphicAttach: GraphicGetDrawing answers its drawing) and for a free graphic.
KDDB_API Graphic* GraphicGetParent(const Graphic* graphic);
// Attaches a parentless tree to a drawing without putting it in (null detaches it).
KDDB_API void GraphicAttach(Graphic* graphic, Drawing* drawing);
// Makes the child the start of the graphic's child ring; returns it (null when it is no child).
KDDB_API Graphic* GraphicSetFirstChild(Graphic* graphic, Graphic* child);
// The memory the graphic and its live descendants hold, in bytes (an estimate).
KDDB_API uint32_t GraphicSize(const Graphic* graphic);

// Child iteration. The filter passes a child whose flags hold all its bits; GF_NORMAL is added
// unless the filter has GF_DELETED; 0xFFFFFFFF passes every child. The cursor holds the position.
KDDB_API Graphic* GraphicFirst(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);
KDDB_API Graphic* GraphicNext(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);
KDDB_API Graphic* GraphicLast(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);
KDDB_API Graphic* GraphicPrev(Graphic* parent, Graphic** cursor, int32_t reserved, uint32_t filter);
// Calls the function for each child that passes (and, with recurse, right after it for its live
// descendants); stops at the first 0. Returns the last result (0 when nothing was visited).
KDDB_API int32_t GraphicForEach(Graphic* parent, int32_t recurse, uint32_t filter,
                                GraphicForEachProc function, void* user);
// The number of children that pass the filter. The live children (GF_NORMAL), the live selected
// ones (GF_NORMAL | GF_SELECTED) and the live unlimited ones (GF_NORMAL | GF_UNLIMITED, which have
// no box of their own) are counted as the graphic goes, so these three filters answer at once.
KDDB_API uint32_t GraphicCount(Graphic* parent, int32_t reserved, uint32_t filter);
// The vertices of the graphic and of every child in its tree, a block insertion counting as its
// block; with a positive limit, returned once the sum reaches it.
KDDB_API int32_t GraphicPreviewCount(Graphic* graphic, int32_t limit);
// 1 for a general graphic without regen method and vertices that has live children.
KDDB_API int32_t GraphicGetIsGroup(const Graphic* graphic);
// 1 when the graphic or a live descendant is the subject of an associativity link.
KDDB_API int32_t GraphicGetSubjectRecursive(const Graphic* graphic);

// State and flags
KDDB_API uint32_t prGraphicGetFlags(const Graphic* graphic);
// Stores the flag word; live, deleted, selected and unlimited states change through their own
// operations, so the parent's counts follow.
KDDB_API Graphic* prGraphicSetFlags(Graphic* graphic, uint32_t flags);
KDDB_API Graphic* GraphicCopyFlags(Graphic* target, const Graphic* source);
// Makes the graphic live (nonzero) or deleted, keeping its parent's counts and boxes.
KDDB_API void GraphicSetNormal(Graphic* graphic, int32_t normal);
// 1 when the graphic or an ancestor up to its root is selected.
KDDB_API int32_t GraphicGetSelected(const Graphic* graphic);
KDDB_API void GraphicSetSelected(Graphic* graphic, int32_t selected);
// Counts one selection through an associativity link in (nonzero) or out.
KDDB_API void GraphicSetSelectedByAssoc(Graphic* graphic, int32_t selected);
KDDB_API Graphic* GraphicSetDirty(Graphic* graphic, int32_t dirty);
KDDB_API void GraphicSetExtentsDirty(Graphic* graphic, int32_t dirty);
KDDB_API void GraphicSetUnlimited(Graphic* graphic, int32_t unlimited);
KDDB_API int32_t GraphicGetSegmentsOnly(const Graphic* graphic);
KDDB_API void GraphicSetSegmentsOnly(Graphic* graphic, int32_t segmentsOnly);
KDDB_API uint32_t GraphicGetID(const Graphic* graphic);
KDDB_API void GraphicSetID(Graphic* graphic, uint32_t id);
// The dialog id of the property page that last applied data to the graphic (0 when none has).
KDDB_API uint16_t GraphicGetLastPage(const Graphic* graphic);
KDDB_API void GraphicSetLastPage(Graphic* graphic, uint16_t pageId);
// Gives the graphic and its live descendants the drawing's next graphic IDs; returns null.
KDDB_API Graphic* GraphicSetTreeIDs(Graphic* graphic, Drawing* drawing);
KDDB_API int32_t GraphicIsShowable(const Graphic* graphic);
KDDB_API int32_t GraphicIsSelectable(const Graphic* graphic);
KDDB_API int32_t GraphicIsChangable(const Graphic* graphic);
KDDB_API int32_t GraphicIsChangableOrUnlimited(const Graphic* graphic);
// 1 when the graphic's box depends on the viewport (a width given in a scale system).
KDDB_API int32_t GraphicIsFlexiExtents(const Graphic* graphic);
KDDB_API Drawing* GraphicGetDrawing(const Graphic* graphic);
KDDB_API App* GraphicGetApp(const Graphic* graphic);
// Regenerates the graphic when it is marked for it; returns its regen method id.
KDDB_API uint16_t GraphicRegen(Graphic* graphic);
// The method table of the graphic's regen method (the engine's own for null or no method).
KDDB_API GraphicVtbl* GraphicGetVtbl(const Graphic* graphic);
// Copies every style value of the source and its regen method id.
KDDB_API void GraphicSetStyles(Graphic* graphic, const Graphic* source);

// Extents
// The graphic itself as a box, brought up to date.
KDDB_API Extents* GraphicGetExtentsSel(Graphic* graphic, int32_t linkPointsOnly);
// The graphic's box (filter 1 or -1, or own flags sharing a bit with the filter) or the union of
// its children that pass, under the matrix, into the target; 1 when the target is valid.
KDDB_API int32_t GraphicGetExtentsExSel(Graphic* graphic, const Matrix* matrix, uint32_t filter,
                                        Extents* target, int32_t linkPointsOnly);
// Outcode of the graphic's box against the box: mode 1 where it sticks out, else where it lies
// wholly outside (0x1 left, 0x2 right, 0x8 below, 0x4 above); 0 without a valid box.
KDDB_API uint16_t GraphicInExtents(Graphic* graphic, const Matrix* matrix, const Extents* box, int32_t mode);
// The same against the viewport's world window.
KDDB_API uint16_t GraphicInViewport(Graphic* graphic, const Matrix* matrix, const Viewport* viewport,
                                    int32_t mode);

// Vertex ring. Vertex filters pass a vertex whose flags hold all the filter's bits; 0xFFFF passes all.
// Appends a copy of the vertex (coordinates and flags); returns the copy, or null.
KDDB_API Vertex* GraphicVertexAdd(Graphic* graphic, const Vertex* vertex);
// Inserts a copy after the given ring vertex, or at the front for null; returns the copy.
KDDB_API Vertex* GraphicVertexInsert(Graphic* graphic, Vertex* after, const Vertex* vertex);
// Takes the vertex out of the ring without freeing it.
KDDB_API void GraphicVertexDelete(Graphic* graphic, Vertex* vertex);
// With the filter 0xFFFF the graphic's own count answers at once, as does GraphicVertexAt for 0.
KDDB_API uint32_t GraphicVertexCount(const Graphic* graphic, int32_t reserved, uint16_t filter);
// The vertex at the 0-based index in ring order, or null beyond the end.
KDDB_API Vertex* GraphicVertexAt(const Graphic* graphic, int32_t index);
KDDB_API Vertex* GraphicVertexFirst(Graphic* graphic, Vertex** cursor, int32_t reserved, uint16_t filter);
KDDB_API Vertex* GraphicVertexNext(Graphic* graphic, Vertex** cursor, int32_t reserved, uint16_t filter);
KDDB_API Vertex* GraphicVertexLast(Graphic* graphic, Vertex** cursor, int32_t reserved, uint16_t filter);
KDDB_API Vertex* GraphicVertexPrev(Graphic* graphic, Vertex** cursor, int32_t reserved, uint16_t filter);
