// Double lines: custom entities of the method "KDW25DBLLINE" whose plug-in rebuilds two parallel
// outlines from the entity's vertices. The engine keeps their extra geometry as named children:
// the cut lines "Start" and "End" (two vertices each: the line along which that end is cut) and
// the gaps "Gap" (three vertices: first, middle and last point of an opening in the outline, in
// outline order). It also finds gaps on an outline and cuts them into it.
#pragma once

#include "kddb/KddbRecords.h"

// Sets the cut line of the end that the vertex is (the line's first vertex: "Start", its last:
// "End") to run from p1 to p2; a null p1 deletes it. 1, or 0 for any other vertex or when the cut
// line cannot be made. The line is marked for regeneration.
KDDB_API int32_t DoubleLineSetCutLine(Graphic* line, const Vertex* endVertex, const Vertex* p1,
                                      const Vertex* p2);
// 1 and the two points of the cut line at that end when it has one of two vertices, else 0.
KDDB_API int32_t DoubleLineGetCutLine(Graphic* line, const Vertex* endVertex, Vertex* p1, Vertex* p2);
// Removes and disposes the child of that name; 1 when there was one, else 0.
KDDB_API int32_t DoubleLineDeleteCutLine(Graphic* line, const char* name);

// Finds the points A, M and B on the outline, each probed from the point minus D, in the order in
// which the outline passes them. A new three-vertex polyline in that order (A first; when the
// outline passes B first the caller's two pointers are exchanged), or null when the outline does
// not pass them in order or has no vertices.
KDDB_API Graphic* CreateGap(Graphic* outline, Vertex** a, Vertex** b, const Vertex* m, const Vertex* d);
// Cuts the outline between A and B (through M, in outline order): the outline jumps from A to B.
// 1 when done or nothing was to cut, 0 when the points are not found in that order (the outline
// is unchanged) or A and B coincide.
KDDB_API int32_t MakeGap(Graphic* outline, const Vertex* a, const Vertex* b, const Vertex* m);
// CreateGap on the line's generated outline, then DoubleLineSetGap with the result; 1 or 0.
KDDB_API int32_t DoubleLineCreateGap(Graphic* line, const Vertex* a, const Vertex* b, const Vertex* m,
                                     const Vertex* d);
// Attaches the polyline to the line as a "Gap" child (its vertices lose their pen, outline, snap,
// link and node bits) and marks the line for regeneration; 1, or 0 without both.
KDDB_API int32_t DoubleLineSetGap(Graphic* line, Graphic* gap);
// MakeGap(outline, the gap's vertex 0, its vertex 2, its vertex 1); 0 for a gap without three.
KDDB_API int32_t DoubleLineMakeGap(Graphic* outline, Graphic* gap);
